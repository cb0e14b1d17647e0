// The game's check box (layer type "CheckBoxQuillet"): a box picture with a
// tick over it while checked, and a label. A click toggles it and queues
// (name, "press") with 1 or 0; "SetState" and "Switch" change it and
// "GetState" asks for it.
#pragma once

#include "gui/Widget.h"
#include "render/Text.h"

#include <memory>

class SmoothStateVisual;
class TiXmlElement;

class CheckBox : public GUI::Widget
{
public:
    CheckBox(const std::string& name, TiXmlElement* element);
    ~CheckBox() override;

    bool HitTest(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    bool IsChecked() const { return checked; }
    SmoothStateVisual& GetTickVisual() { return *tickVisual; }
    SmoothStateVisual& GetBoxVisual() { return *boxVisual; }
    const IPoint& GetLabelOffset() const { return labelOffset; }
    TText& GetLabel() { return label; }

private:
    TText label;
    IPoint labelOffset;
    bool checked = false;
    Render::Texture* tickNormal = nullptr;
    Render::Texture* tickActive = nullptr;
    Render::Texture* boxNormal = nullptr;
    Render::Texture* boxActive = nullptr;
    std::unique_ptr<SmoothStateVisual> tickVisual;
    std::unique_ptr<SmoothStateVisual> boxVisual;
};

GUI::Widget* CreateCheckBoxQuillet(TiXmlElement* element);
