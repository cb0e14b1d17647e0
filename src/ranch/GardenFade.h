// The cover of the change to the ranch: a still picture of the screen taken
// before the ranch loads, shown while its resources upload, then opened from
// the centre like a window onto the ranch, with a small green panel sliding
// in at the top. The layer's script drives it with "Init", "UPLOADING",
// "Finishing" and "ReleaseResource" and with the widget's alpha.
#pragma once

#include "gui/Widget.h"

#include <functional>

class TiXmlElement;
class RenderTargetHolder;
namespace Render {
class Texture;
}

class GardenFade : public GUI::Widget
{
public:
    enum State { Init = 1, Uploading = 2, Finishing = 3, Idle = 4 };
    // One state for every fade widget; construction sets it to Idle.
    static int state;

    explicit GardenFade(const std::string& name, TiXmlElement* element = nullptr);
    ~GardenFade() override;

    void Draw() override;
    void Update(float) override {}
    void AcceptMessage(const Message& message) override;

    // The widget's alpha as a fraction, within 0..1.
    float Fraction() const;
    // The green panel with its slide fraction t.
    void DrawPanel(float t);

    Render::Texture* panel = nullptr;

private:
    void DrawGrowing(float f);
    void DrawOpening(float f);
};

GUI::Widget* CreateGardenFade(TiXmlElement* element);

// The snapshot the fade shows: 1024 x 768 of the screen in a render target.
// Drawing `draw` into it (made when missing); false when no target could be
// made.
bool DrawGardenFadeSnapshot(const std::function<void()>& draw);
// The screen's layers as they stand, drawn into the snapshot.
bool TakeGardenFadeSnapshot();
// Frees the snapshot; the fade draws nothing until the next one.
void ReleaseGardenFadeSnapshot();
// The snapshot, or null when none is taken.
RenderTargetHolder* GardenFadeSnapshot();
