// The game's slider (layer type "Slider"): a track, an optional filled part
// and a knob. A press on an opaque pixel of the track or the knob puts the
// knob under the mouse, and dragging moves it between its limits; each move
// posts the position as a whole percentage (the message's integer) under the
// slider's name. The slider glows while the mouse is over it and plays the
// button sounds. "SetPos" moves the knob silently; the query "GetPos"
// answers the rounded percentage.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace Render {
class Texture;
}

class Slider : public GUI::Widget
{
public:
    // Children: "manipulatorOffset" (its first child's x, y), "state"
    // (inactive, manipulator, active), "limitOffsets" (min, max) and
    // "active" (alpha, speed). The slider is frozen: it is never dragged.
    Slider(const std::string& name, TiXmlElement* element);

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void Update(float dt) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    int GetPos() const { return pos; }
    int GetMin() const { return min; }
    int GetMax() const { return max; }
    int GetLength() const { return length; }
    float GetGlow() const { return glow; }
    // (pos - min) / length as a whole percentage, cut towards zero; 0 for a
    // slider of length 0.
    int GetPercent() const;

private:
    // Where the knob's picture is drawn (its lower left corner).
    IPoint KnobPoint() const;
    // True on an opaque pixel of the track or of the knob.
    bool IsOver(const IPoint& point) const;
    void PostPercent();

    int min = 0;
    int max = 0;
    int pos = 0;
    int length = 0;
    IPoint manipulatorOffset;
    Render::Texture* inactive = nullptr;
    Render::Texture* active = nullptr;
    Render::Texture* manipulator = nullptr;
    float maxGlow = 0.3f;
    float speed = 1.0f;
    float glow = 0.0f;
    IPoint lastMouse;
};

// The creator of the game's type "Slider".
GUI::Widget* CreateGameSlider(TiXmlElement* element);
