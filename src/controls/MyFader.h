#pragma once
// The full-screen black cover of the screen changes: a square hole shaped by
// the picture "FaderShade" (clear in its middle) inside a black surround,
// under a black veil. "Fade_In" closes the hole and thickens the veil until
// the display is black; "Fade_Out" opens it again. Each fade runs 0.8 s of
// update time; the game waits for IsFinished before it changes screens.

#include "gui/Widget.h"

class TiXmlElement;

namespace Render {
class Texture;
}

class MyFader : public GUI::Widget
{
public:
    enum Mode { Closing = 0, Opening = 1, Idle = 2 };

    MyFader(const std::string& name, TiXmlElement* element);

    void AcceptMessage(const Message& message) override;
    void Update(float dt) override;
    void Draw() override;

    bool IsFinished() const { return finished; }
    int GetMode() const { return mode; }
    float GetElapsed() const { return elapsed; }

    // The hole's half size and the veil's alpha at this moment.
    int HoleHalfSize() const;
    float VeilAlpha() const;

    static constexpr int kOpenSize = 1500;
    static constexpr float kDuration = 0.8f;

private:
    Render::Texture* shade = nullptr;
    float elapsed = 0.0f;
    bool finished = false;
    int mode = Idle;
};

GUI::Widget* CreateMyFader(TiXmlElement* element);
