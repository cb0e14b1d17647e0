// A small framed picture of the extras screen (widget type
// "SmoothTextureIconWidget"): it lies dimmed until the pointer rests on the
// opaque pixels of its first picture, then brightens and shows its pictures
// one a second in file order, each change cross-faded. From its layer
// element: "BorderPos" ("x", "y", where the frame "ExtrasScreenSaverBorder"
// stands) and "Pictures" with "Picture" children ("textureId").
//
// In developer mode "KeyPress" "114" ("r") reloads "BonuseWidget_GUI.xml".
#pragma once

#include "gui/Widget.h"

#include <memory>
#include <vector>

class SmoothStateVisual;
class TiXmlElement;

namespace Render {
class Texture;
}

class SmoothTextureIconWidget : public GUI::Widget
{
public:
    SmoothTextureIconWidget(const std::string& name, TiXmlElement* element);
    ~SmoothTextureIconWidget() override;

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;

    static const char* const kLayerFile;

    std::vector<Render::Texture*> pictures;
    int pictureIndex = 0;
    std::unique_ptr<SmoothStateVisual> look;
    Render::Texture* frame = nullptr;
    bool hovered = false;
    float brightness = 0.0f;
    float slideTimer = 0.0f;
    IPoint framePosition;
};

GUI::Widget* CreateSmoothTextureIconWidget(TiXmlElement* element);
