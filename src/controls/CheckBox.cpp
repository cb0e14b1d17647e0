/*
 * Draws a check box from two picture visuals and a label, and turns pointer events into a toggled
 * state. MouseMove decides whether the pointer is over the box, and MouseDown and MouseUp rely on
 * that stored answer instead of testing their own point. The new state goes out as a queued
 * message after a click, while AcceptMessage changes it without announcing anything. Update must
 * run each frame for the visuals to move towards the pictures that MouseMove chose.
 */
#include "controls/CheckBox.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "gui/GuiServices.h"
#include "gui/SmoothStateVisual.h"
#include "gui/WidgetFactory.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cstdio>

namespace {

Render::Texture* TextureOf(TiXmlElement* textures, const char* attribute, const std::string& widget)
{
    const char* name = textures ? textures->Attribute(attribute) : nullptr;
    if (!name) {
        // A missing element is logged once by the constructor, so only a missing attribute is
        // reported here; the caller gets null in both cases.
        if (textures)
            appLog.WriteError("CheckBoxQuillet", "\"" + widget + "\": \"texture\" has no \"" + attribute +
                                                     "\"; that picture is left out");
        return nullptr;
    }
    return Core::resourceManager.GetTexture(name, true);
}

void ShowCursor(bool pressed)
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor()) {
        if (pressed)
            cursor->ShowPressed();
        else
            cursor->ShowActive();
    }
}

int IntOf(const std::string& text)
{
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1)
        value = 0;
    return value;
}

} // namespace

CheckBox::CheckBox(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    const char* def = element ? element->Attribute("default") : nullptr;
    // Only the exact text "true" starts the box checked; "True" or "1" leaves it unchecked.
    checked = def && std::string(def) == "true";

    TiXmlElement* text = element ? element->FirstChildElement("text") : nullptr;
    if (text) {
        if (const char* id = text->Attribute("id"))
            label.Assign(*Core::GetTextTable().GetText(id));
        int x = 0, y = 0;
        if (const char* t = text->Attribute("x"))
            std::sscanf(t, "%d", &x);
        if (const char* t = text->Attribute("y"))
            std::sscanf(t, "%d", &y);
        labelOffset = IPoint(x, y);
    } else {
        appLog.WriteError("CheckBoxQuillet", "\"" + name + "\" has no \"text\"; it has no label");
    }
    TiXmlElement* textures = element ? element->FirstChildElement("texture") : nullptr;
    if (!textures)
        appLog.WriteError("CheckBoxQuillet", "\"" + name + "\" has no \"texture\"; nothing is drawn or hovered");
    tickNormal = TextureOf(textures, "tickNormal", name);
    tickActive = TextureOf(textures, "tickActive", name);
    boxNormal = TextureOf(textures, "boxNormal", name);
    boxActive = TextureOf(textures, "boxActive", name);
    tickVisual.reset(new SmoothStateVisual(tickNormal, 10.0f));
    boxVisual.reset(new SmoothStateVisual(boxNormal, 5.0f));
}

CheckBox::~CheckBox() = default;

bool CheckBox::HitTest(const IPoint& p)
{
    return tickNormal && tickNormal->HitTest(IPoint(p.x - _position.x, p.y - _position.y));
}

void CheckBox::MouseMove(const IPoint& p)
{
    // Hovering needs an opaque pixel of the normal box picture, so the label and transparent
    // corners don't count, and a box without that picture can't be clicked.
    if (!boxNormal || !boxNormal->IsOpaque(p.x - _position.x, p.y - _position.y)) {
        boxVisual->SetState(boxNormal);
        tickVisual->SetState(tickNormal);
        _hovered = false;
        return;
    }
    // The sound marks the pointer's entry only. Dragging off and back with the button held stays
    // silent, because _pressed is still set.
    if (!_hovered && !_pressed)
        GUI::services().PlaySample("ButtonOnMouse");
    _hovered = true;
    ShowCursor(_pressed);
    boxVisual->SetState(boxActive);
    tickVisual->SetState(tickActive);
}

bool CheckBox::MouseDown(const IPoint&)
{
    _pressed = _hovered;
    if (!_hovered)
        return false;
    ShowCursor(true);
    Core::messageManager.putMessage(Message(_name, "down"));
    GUI::services().PlaySample("ButtonClick");
    return true;
}

void CheckBox::MouseUp(const IPoint&)
{
    // A press dragged off the box is dropped without a toggle. The flip comes before the message,
    // so the message carries the new state.
    if (_pressed && _hovered) {
        checked = !checked;
        Core::messageManager.putMessage(Message(_name, "press", checked ? 1 : 0));
    }
    _pressed = false;
    if (_hovered)
        ShowCursor(false);
}

void CheckBox::Update(float dt)
{
    // The tick is updated even while unchecked, so it already has the right look when a click
    // reveals it.
    boxVisual->Update(dt);
    tickVisual->Update(dt);
}

void CheckBox::Draw()
{
    boxVisual->Draw(_position);
    if (checked)
        tickVisual->Draw(_position);
    label.Draw(float(_position.x + labelOffset.x), float(_position.y + labelOffset.y));
}

void CheckBox::AcceptMessage(const Message& message)
{
    // Text that is no number reads as 0, so it unchecks the box, as do "0" and "-1".
    if (message.is("SetState"))
        checked = IntOf(message.getData()) > 0;
    else if (message.is("Switch"))
        checked = !checked;
}

Message CheckBox::QueryState(const Message& query)
{
    if (query.is("GetState"))
        return Message(_name, checked ? "1" : "0");
    return Message();
}

GUI::Widget* CreateCheckBoxQuillet(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<CheckBox>(element);
}
