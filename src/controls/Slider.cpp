/*
 * Keeps a whole-number knob position between two limits and turns mouse input and messages into
 * changes of it. The constructor fills the textures, limits and glow settings from the XML
 * children. MouseMove stores the mouse point, Update tests that point to set the hover flag and
 * drive the glow, and MouseDown goes by the flag, so a press needs an earlier move and update over
 * the slider. Presses and drags post the new percentage, while AcceptMessage changes the position
 * without posting. Draw only reads the position and the glow.
 */
#include "controls/Slider.h"

#include "core/Convert.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

namespace {

int Clamp(int value, int low, int high)
{
    if (value < low)
        return low;
    if (high < value)
        return high;
    return value;
}

// The named texture of the state element; a name that finds no texture is
// reported.
Render::Texture* ReadTexture(TiXmlElement* state, const char* attribute, const std::string& slider)
{
    const char* id = state->Attribute(attribute);
    if (!id)
        return nullptr;
    Render::Texture* texture = GUI::services().GetTexture(id);
    if (!texture)
        GUI::services().LogError("Slider " + slider + ": no texture \"" + id + "\" for \"" + attribute + "\"");
    return texture;
}

// Draws the texture normally, then a second time over itself in blend mode 2 with the glow as
// alpha. Alpha and blend mode are put back afterwards, so later drawing is not affected; the mode
// is left at 0.
void DrawGlowing(Render::Texture* texture, const IPoint& point, float glow)
{
    GUI::services().DrawTexture(texture, point);
    if (glow <= 0.0f)
        return;
    renderDevice.SetBlendMode(2);
    GUI::services().PushAlpha(glow);
    GUI::services().DrawTexture(texture, point);
    GUI::services().PopAlpha();
    renderDevice.SetBlendMode(0);
}

} // namespace

Slider::Slider(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    setFreeze(true);
    bool hasInactive = false;
    bool hasManipulator = false;
    for (TiXmlElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const std::string tag = child->ValueStr();
        if (tag == "manipulatorOffset") {
            if (TiXmlElement* point = child->FirstChildElement()) {
                ReadIntAttribute(point, "x", manipulatorOffset.x);
                ReadIntAttribute(point, "y", manipulatorOffset.y);
            }
        } else if (tag == "state") {
            // These flags record that the attribute was present, not that its texture was found. A
            // name without a texture is reported by ReadTexture, so the errors after the loop
            // cover only a slider that never names one.
            hasInactive = hasInactive || child->Attribute("inactive") != nullptr;
            hasManipulator = hasManipulator || child->Attribute("manipulator") != nullptr;
            inactive = ReadTexture(child, "inactive", name);
            manipulator = ReadTexture(child, "manipulator", name);
            if (child->Attribute("active")) {
                active = ReadTexture(child, "active", name);
                // The picture's width serves as length only while both limits are still 0, so
                // limits read earlier are not overwritten; limits read later replace it.
                if (min == 0 && max == 0)
                    length = active ? active->imageWidth : 0;
            }
        } else if (tag == "limitOffsets") {
            if (ReadIntAttribute(child, "min", min))
                pos = min;
            // The lower limit must be read first, because the length is taken from it: min 20 and
            // max 220 give 200.
            if (ReadIntAttribute(child, "max", max))
                length = max - min;
        } else if (tag == "active") {
            ReadFloatAttribute(child, "alpha", maxGlow);
            ReadFloatAttribute(child, "speed", speed);
        }
    }
    if (!hasInactive)
        GUI::services().LogError("Slider " + name + " has no \"inactive\" texture; its track is not drawn");
    if (!hasManipulator)
        GUI::services().LogError("Slider " + name + " has no \"manipulator\" texture; its knob is not drawn");
}

int Slider::GetPercent() const
{
    if (length == 0)
        return 0;
    // Widened before the multiplication so that the factor 100 cannot overflow an int. With min
    // 20, length 200 and pos 87 this is 6700 / 200, cut to 33.
    return static_cast<int>(static_cast<long long>(pos - min) * 100 / length);
}

IPoint Slider::KnobPoint() const
{
    // The position already includes the lower limit, so it is added as it is. Only x follows it;
    // the knob's height is fixed.
    return IPoint(_position.x + manipulatorOffset.x + pos, _position.y + manipulatorOffset.y);
}

bool Slider::IsOver(const IPoint& point) const
{
    if (inactive && inactive->HitTest(IPoint(point.x - _position.x, point.y - _position.y)))
        return true;
    const IPoint knob = KnobPoint();
    return manipulator && manipulator->HitTest(IPoint(point.x - knob.x, point.y - knob.y));
}

void Slider::PostPercent()
{
    Core::messageManager.putMessage(Message(_name, GetPercent()));
}

void Slider::Update(float dt)
{
    const bool over = IsOver(lastMouse);
    // The sound plays only on the step from outside to over, and not when a drag brings the mouse
    // back onto the slider.
    if (over && !_hovered && !_pressed)
        GUI::services().PlaySample("ButtonOnMouse");
    _hovered = over;
    if (_hovered || _pressed) {
        // The glow also rises during a drag that has left the slider. With the default speed 1 and
        // limit 0.3, a full rise takes a total dt of 0.3.
        glow += speed * dt;
        if (glow > maxGlow)
            glow = maxGlow;
    } else {
        glow -= speed * dt;
        if (glow < 0.0f)
            glow = 0.0f;
    }
}

bool Slider::MouseDown(const IPoint& point)
{
    if (_hovered && !_pressed) {
        // The press moves the knob at once, measured from the widget's left edge. With the widget
        // at x 100 and limits 0 to 200, a press at x 350 gives 250, clamped to 200.
        pos = Clamp(point.x - _position.x, min, max);
        PostPercent();
        GUI::services().CursorShowPressed();
        _pressed = true;
        GUI::services().PlaySample("ButtonClick");
    }
    return _pressed;
}

void Slider::MouseMove(const IPoint& point)
{
    if (_pressed) {
        const int at = Clamp(point.x - _position.x, min, max);
        // Posting only on a change keeps vertical moves, and moves beyond a limit, from repeating
        // the same message.
        if (at != pos) {
            pos = at;
            PostPercent();
        }
    }
    if (_hovered) {
        if (_pressed)
            GUI::services().CursorShowPressed();
        else
            GUI::services().CursorShowActive();
    }
    lastMouse = point;
}

void Slider::MouseUp(const IPoint&)
{
    if (_hovered)
        GUI::services().CursorShowActive();
    _pressed = false;
}

void Slider::Draw()
{
    if (inactive)
        DrawGlowing(inactive, _position, glow);
    if (active && inactive && inactive->imageWidth != 0) {
        // The fraction is taken of the track's width, not of the length, since pos counts pixels
        // from the left edge: pos 50 on a track 200 wide gives 0.25.
        const float fraction = static_cast<float>(pos) / static_cast<float>(inactive->imageWidth);
        active->DrawPart(_position, fraction);
        if (glow > 0.0f) {
            renderDevice.SetBlendMode(2);
            GUI::services().PushAlpha(glow);
            active->DrawPart(_position, fraction);
            GUI::services().PopAlpha();
            renderDevice.SetBlendMode(0);
        }
    }
    if (manipulator)
        DrawGlowing(manipulator, KnobPoint(), glow);
}

void Slider::AcceptMessage(const Message& message)
{
    if (!message.is("SetPos"))
        return;
    // The percentage as a fraction of 0..1 of the length, cut towards zero.
    const int percent = Clamp(StringToInt(message.getData()), 0, 100);
    // The inverse of GetPercent: with length 200 and min 20, "33" gives 66 + 20 = 86.
    pos = static_cast<int>(static_cast<long long>(length) * percent / 100) + min;
}

Message Slider::QueryState(const Message& query)
{
    if (!query.is("GetPos"))
        return Message();
    int percent = 0;
    if (length != 0) {
        // (pos - min) / length * 100 + 0.5, cut towards zero, in exact
        // integers so that whole percentages come back as they went in.
        const long long numerator = static_cast<long long>(pos - min) * 200 + length;
        // Adding length to the doubled numerator adds one half before the cut. With min 20, length
        // 200 and pos 87 it is 13600 / 400 = 34, where GetPercent gives 33.
        percent = static_cast<int>(numerator / (2LL * length));
    }
    return Message(_name, std::to_string(percent));
}

GUI::Widget* CreateGameSlider(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<Slider>(element);
}
