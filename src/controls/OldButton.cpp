/*
 * Builds a button from its XML children, then maps its state to a picture, a font and queued
 * messages. The base widget supplies the hover and pressed flags, which drawing reads together
 * with the button's own active flag. The press and release handlers check those flags first and
 * pass the event on to the base afterwards.
 */
#include "controls/OldButton.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Texture.h"

#include <cstdio>

namespace {

// Reads a leading whole number, so "12abc" gives 12; a missing or unreadable attribute gives 0.
int IntAttribute(TiXmlElement* element, const char* name)
{
    int value = 0;
    const char* text = element->Attribute(name);
    if (!text || std::sscanf(text, "%d", &value) != 1)
        value = 0;
    return value;
}

// A missing attribute leaves the font as it was, so the defaults of the class hold.
void ReadFontName(TiXmlElement* element, const char* attribute, std::string& font)
{
    if (const char* text = element->Attribute(attribute))
        font = text;
}

void ReadTexture(TiXmlElement* element, const char* attribute, Render::Texture*& texture)
{
    if (const char* text = element->Attribute(attribute))
        texture = Core::resourceManager.GetTexture(text, true);
}

} // namespace

// The base gets only the name, so the layout is read here, child by child in document order. The
// position is added to the rectangle whether it comes before or after "state" or "rectangle": at
// (100, 50) an 80 by 20 picture with its origin at 0 gives (100, 50, 80, 20) both ways.
OldButton::OldButton(const std::string& name, TiXmlElement* element) : GUI::Widget(name)
{
    // Only the press is wanted from the base: the button never follows the
    // mouse.
    setFreeze(true);
    IRect rect;
    for (TiXmlElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const std::string tag = child->ValueStr();
        if (tag == "position") {
            position = IPoint(IntAttribute(child, "x"), IntAttribute(child, "y"));
            rect.x += position.x;
            rect.y += position.y;
        } else if (tag == "font") {
            if (const char* scale = child->Attribute("scale"))
                if (std::sscanf(scale, "%f", &textScale) != 1)
                    textScale = 0.0f;
            ReadFontName(child, "normal", normalFont);
            ReadFontName(child, "active", activeFont);
            ReadFontName(child, "pressed", pressedFont);
            ReadFontName(child, "deactive", deactiveFont);
        } else if (tag == "text") {
            caption = child->GetText() ? child->GetText() : "";
        } else if (tag == "textPosition") {
            // This must come after "state" or "rectangle" to take effect, since both of those
            // reset the text point to the middle, (40, 10) for an 80 by 20 picture.
            if (TiXmlElement* point = child->FirstChildElement())
                textPosition = IPoint(IntAttribute(point, "x"), IntAttribute(point, "y"));
            else
                appLog.WriteError("OldButton", "\"" + name + "\": \"textPosition\" without a point element; kept at " +
                                                   std::to_string(textPosition.x) + ", " +
                                                   std::to_string(textPosition.y));
        } else if (tag == "state") {
            ReadTexture(child, "normal", normalTexture);
            ReadTexture(child, "active", activeTexture);
            ReadTexture(child, "pressed", pressedTexture);
            ReadTexture(child, "deactive", deactiveTexture);
            if (child->Attribute("normal") && normalTexture) {
                const IRect image = normalTexture->GetBitmapRect();
                rect = IRect(image.x + position.x, image.y + position.y, image.width, image.height);
                textPosition = IPoint(image.width / 2, image.height / 2);
            }
        } else if (tag == "rectangle") {
            const IRect r(child);
            rect = IRect(r.x + position.x, r.y + position.y, r.width, r.height);
            textPosition = IPoint(r.width / 2, r.height / 2);
        } else if (tag == "orient") {
            switch (IntAttribute(child, "angle")) {
            case 90: orient = 1; break;
            case 180: orient = 2; break;
            case 270: orient = 3; break;
            default: break;
            }
        }
    }
    // Applied after the loop, when the rectangle is final, so "orient" may stand anywhere among
    // the children.
    rect.ApplyOrientation(orient);
    SetRect(rect);
}

bool OldButton::MouseDown(const IPoint& point)
{
    GUI::Services& s = GUI::services();
    if (s.IsRightButtonDown())
        return false;
    // Tested before the base sees the press, while _pressed still tells the earlier state; a
    // button already held does not queue a second "down".
    if (active && _hitRect.Contains(point) && !_pressed)
        Core::messageManager.putMessage(Message(_name, "down"));
    return GUI::Widget::MouseDown(point);
}

void OldButton::MouseUp(const IPoint& point)
{
    // The flags are read before the base handles the release. Letting go away from the button
    // queues nothing.
    if (_hovered && _pressed)
        Core::messageManager.putMessage(Message(_name, "press"));
    GUI::Widget::MouseUp(point);
}

void OldButton::AcceptMessage(const Message& message)
{
    if (!message.is("Active"))
        return;
    active = message.getIntegerParam() > 0;
    // The hover state is brought up to date at once.
    if (active)
        GUI::Widget::MouseMove(GUI::services().GetMousePos());
}

// The inactive state outranks the others, and a held button with the mouse elsewhere shows its
// normal picture. The result may be null, in which case Draw prints only the caption. CurrentFont
// follows the same order and must match it.
Render::Texture* OldButton::CurrentTexture() const
{
    if (!active)
        return deactiveTexture;
    if (!_hovered)
        return normalTexture;
    return _pressed ? pressedTexture : activeTexture;
}

const std::string& OldButton::CurrentFont() const
{
    if (!active)
        return deactiveFont;
    if (!_hovered)
        return normalFont;
    return _pressed ? pressedFont : activeFont;
}

void OldButton::Draw()
{
    PushColor(_color);
    if (Render::Texture* texture = CurrentTexture())
        texture->DrawOriented(position, orient);
    if (!caption.empty()) {
        SetCurrentFont(CurrentFont());
        // The caption sinks by one unit while the button is held down.
        const int sink = active && _hovered && _pressed ? 1 : 0;
        // With the text at (40, 10) and the button at (100, 50) the caption goes to (140, 60), or
        // to (141, 59) while held.
        PrintText(textPosition.x + position.x + sink, textPosition.y + position.y - sink, caption, textScale, 2,
                  true);
    }
    PopColor();
}

GUI::Widget* CreateOldButton(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<OldButton>(element);
}
