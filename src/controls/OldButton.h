#pragma once
// A picture button with an optional caption (layer type "OldOldButton"). It
// shows its normal, hovered, pressed or disabled picture, prints the caption
// in the matching font, queues (name, "down") on a press and (name, "press")
// on a release over it, and is switched off and on by "Active" (its integer
// parameter above 0 enables it). It cannot be dragged.

#include "gui/Widget.h"

#include <string>

namespace Render {
class Texture;
}

class OldButton : public GUI::Widget
{
public:
    OldButton(const std::string& name, TiXmlElement* element);

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    // The picture and the font of the current state.
    Render::Texture* CurrentTexture() const;
    const std::string& CurrentFont() const;

    std::string normalFont = "ButtonNormal";
    std::string pressedFont = "ButtonPress";
    std::string activeFont = "ButtonActive";
    std::string deactiveFont = "ButtonNormalBW";
    float textScale = 1.0f;
    IPoint textPosition;
    int orient = 0;
    Render::Texture* normalTexture = nullptr;
    Render::Texture* pressedTexture = nullptr;
    Render::Texture* activeTexture = nullptr;
    Render::Texture* deactiveTexture = nullptr;
    bool active = true;
    std::string caption;
    IPoint position;
};

GUI::Widget* CreateOldButton(TiXmlElement* element);
