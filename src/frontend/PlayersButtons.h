#pragma once
// The three hanging signs of the players screen, "New" at the top, "Rename"
// below it and "Delete" at the bottom (layer type "PlayersButtons"). Each
// hangs by two cords from the one above, sways gently, grows under the
// mouse, shrinks while pressed and lifts the signs below it. A release over
// the pressed sign posts (sign name, "press"); "Rand" starts a new sway.

#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"

#include <string>

class TiXmlElement;

namespace Render {
class Texture;
}

class PlayersButtons : public GUI::Widget
{
public:
    enum SignIndex { DeleteSign = 0, RenameSign = 1, NewSign = 2, SignCount = 3 };

    struct Sign
    {
        Sign();

        std::string name;
        FPoint rest;
        FPoint attach[4];
        Render::Texture* normal = nullptr;
        Render::Texture* active = nullptr;
        Render::Texture* pressed = nullptr;
        SmoothStateVisual visual;
        float halfWidth = 0.0f;
        float halfHeight = 0.0f;
        float scale = 1.0f;
        bool hovered = false;
        bool isPressed = false;
        float hoverTime = 0.0f;
        float pressTime = 0.0f;
        float swingTime = 0.0f;
        float amplitudeX = 0.0f, amplitudeY = 0.0f;
        float frequencyX = 0.0f, frequencyY = 0.0f;
        float phaseX = 0.0f, phaseY = 0.0f;
        FPoint swing;

        void Update(float dt);
        void Reshuffle();
        // Its swing plus the rise its scale gives the signs below.
        FPoint Lift() const;
        // Where attachment point i has moved from its rest.
        FPoint PointShift(int i, const FPoint& carried) const;
    };

    struct Cord
    {
        Render::Texture* texture = nullptr;
        FPoint reference;
        int sign = 0;
        bool left = true;
        bool front = true;
    };

    PlayersButtons(const std::string& name, TiXmlElement* element);

    void Update(float dt) override;
    void Draw() override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;

    const Sign& GetSign(int index) const { return signs[index]; }
    // The displacement the sign carries from the signs above it.
    FPoint Carried(int index) const;
    // The sign's drawn centre (widget coordinates).
    FPoint Centre(int index) const;

    static constexpr float kHoverTime = 0.1f;
    static constexpr float kHoverScale = 1.075f;
    static constexpr float kPressTime = 0.07f;
    static constexpr float kPressScale = 0.95f;
    static constexpr float kSettleTime = 4.0f;
    static constexpr float kSettleFactor = 3.2f;
    static constexpr float kLift = 25.0f;

private:
    bool Hit(const Sign& sign, const IPoint& point) const;
    void DrawCord(const Cord& cord) const;
    void ShowLook(Sign& sign);

    Sign signs[SignCount];
    Cord cords[12];
};

GUI::Widget* CreatePlayersButtons(TiXmlElement* element);
