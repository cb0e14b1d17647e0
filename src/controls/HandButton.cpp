/*
 * Draws picture buttons, tracks the pointer over them and reports clicks by putting messages under
 * the button's name. Draw stores the screen rectangle, MouseMove tests the pointer against that
 * rectangle and the shown picture to set hovered, MouseDown relies on hovered to set pressed, and
 * MouseUp reports a press when both are set. A button therefore has to be drawn, and then see a
 * mouse move, before it can be clicked. Update runs the picture's state change, the blink and the
 * glint. The list at the end owns its buttons and passes each call on to them.
 */
#include "controls/HandButton.h"

#include "base/GameGlobals.h"
#include "controls/MyCursor.h"
#include "controls/TextureBlick.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/SmoothStateVisual.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

void Queue(const std::string& name, const char* data)
{
    Core::messageManager.putMessage(Message(name, data));
}

void PointerCursor()
{
    if (myCursor)
        myCursor->SetCursorKind(MyCursor::KindDefault);
}

// The check keeps a mouse move from turning a pressed cursor back into the active one.
void ShowActiveCursor()
{
    Core::Cursor* cursor = Core::GetCurrentCursor();
    if (cursor && !cursor->IsActiveOrPressed())
        cursor->ShowActive();
}

void ShowPressedCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowPressed();
}

void Filtered(Render::Texture* texture)
{
    if (texture)
        texture->SetFilter(1);
}

} // namespace

// ---- HandButton ----------------------------------------------------------------------------

HandButton::HandButton(const std::string& name, void* owner, int x, int y)
    : name(name), owner(owner), position(x, y)
{
}

HandButton::~HandButton() = default;

// The hit rectangle keeps its old place until the next Draw works it out again from the new
// position.
void HandButton::SetPosition(const IPoint& centre)
{
    position = centre;
}

// This and the other empty bodies below are defaults, so a button type overrides just the
// operations it supports. HandButtonSimple replaces SetTextures and SetBlink.
void HandButton::AcceptMessage(const Message&)
{
}

Message HandButton::QueryState(const Message&)
{
    return Message();
}

void HandButton::SetParams(float, float, const std::string&, const std::string&)
{
}

void HandButton::SetTextures(Render::Texture*, Render::Texture*, Render::Texture*)
{
}

IPoint HandButton::GetPosition() const
{
    return position;
}

void HandButton::SetBlink(bool, float, float, float, int, float, int, int)
{
}

// The rectangle test comes first, so the texture is asked only about offsets inside hitRect. With
// a rectangle at (100, 50) of 40 by 20, the point (139, 69) is tested as pixel (39, 19), while
// (140, 50) is already outside. An empty rectangle rejects every point.
bool HandButton::IsOverPicture(const IPoint& p, Render::Texture* texture) const
{
    if (!texture)
        return false;
    const IRect& r = hitRect;
    if (p.x < r.x || p.y < r.y || p.x - r.x >= r.width || p.y - r.y >= r.height)
        return false;
    return !texture->IsTransparent(p.x - r.x, p.y - r.y);
}

// ---- HandButtonSimple ----------------------------------------------------------------------

HandButtonSimple::HandButtonSimple(const std::string& name, void* owner, int x, int y, Render::Texture* normal,
                                   Render::Texture* active, Render::Texture* pressed)
    : HandButton(name, owner, x, y), normalTexture(normal), activeTexture(active), pressedTexture(pressed)
{
    Filtered(normal);
    Filtered(active);
    Filtered(pressed);
    // Created here because the drawing, mouse and update methods use the visual without a null
    // check.
    visual.reset(new SmoothStateVisual(normal));
}

// Defined here, where SmoothStateVisual is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
HandButtonSimple::~HandButtonSimple() = default;

Render::Texture* HandButtonSimple::GetCurrentTexture() const
{
    return visual->GetTexture();
}

// The normal picture alone sets the size, so the centring and the hit rectangle do not jump when
// another state is shown.
void HandButtonSimple::PictureSize(int& width, int& height) const
{
    width = normalTexture ? normalTexture->GetBitmapRect().width : 0;
    height = normalTexture ? normalTexture->GetBitmapRect().height : 0;
}

// Turns the centre into a lower-left corner, then scales and shifts it to the screen. Position
// (100, 60), size 41 by 20, offset (10, 0) and scale 0.5 give the corner (80, 50) and the
// rectangle (50, 25, 20, 10); fractions are cut off.
void HandButtonSimple::SetHitRect(const IPoint& offset, float scale, int width, int height)
{
    const int left = position.x - width / 2;
    const int bottom = position.y - height / 2;
    hitRect = IRect(offset.x + int(scale * float(left)), offset.y + int(scale * float(bottom)),
                    int(scale * float(width)), int(scale * float(height)));
}

void HandButtonSimple::Draw(const IPoint& offset, float scale)
{
    if (!visible) {
        // Without this the rectangle of the last visible Draw would remain and GetHitRect would
        // still return it.
        hitRect = IRect();
        return;
    }
    int w, h;
    PictureSize(w, h);
    // The blink leaves out the picture only. The hit rectangle is still updated below, so the
    // button keeps reacting to the mouse while blinked out.
    if (!IsBlinkHidden()) {
        visual->SetAlpha(alpha);
        visual->Draw(IPoint(position.x - w / 2, position.y - h / 2));
    }
    SetHitRect(offset, scale, w, h);
}

void HandButtonSimple::MouseMove(const IPoint& point, bool* handled)
{
    if (!visible)
        return;
    if (handled && *handled) {
        hovered = false;
        visual->SetState(normalTexture);
        repeat = true;
    }
    if (IsOverPicture(point, GetCurrentTexture())) {
        PointerCursor();
        if (!hovered && !pressed)
            GUI::services().PlaySample("ButtonOnMouse");
        hovered = true;
        ShowActiveCursor();
        // Keeps the picture in view under the pointer. A blink at phase 0.4 runs on to 1.0 and
        // stays there, while one still waiting at -0.5 jumps straight to 1.0; the picture is
        // hidden only strictly between 0 and 1.
        if (blinkOn) {
            repeat = false;
            if (blinkPhase <= 0.0f)
                blinkPhase = 1.0f;
        }
        // pressed survives leaving the picture with the mouse held down, so coming back shows the
        // pressed picture again.
        visual->SetState(pressed ? pressedTexture : activeTexture);
        if (handled)
            *handled = true;
    } else {
        hovered = false;
        visual->SetState(normalTexture);
        repeat = true;
    }
}

// Ignores the point and trusts hovered from the last MouseMove. Returning true is what ends the
// walk in HandButtonList::MouseDown.
bool HandButtonSimple::MouseDown(const IPoint&)
{
    if (!visible || !hovered)
        return false;
    pressed = true;
    Queue(name, "down");
    GUI::services().PlaySample("ButtonClick");
    visual->SetState(pressedTexture);
    ShowPressedCursor();
    return true;
}

void HandButtonSimple::MouseUp(const IPoint&)
{
    if (!visible)
        return;
    // Both flags are needed: releasing away from the picture after a press cancels the click, and
    // releasing over a button that was not pressed does nothing. "press" goes out before "up".
    if (hovered && pressed) {
        Queue(name, "press");
        Queue(name, "up");
        visual->SetState(activeTexture);
    }
    pressed = false;
}

// The phase grows by blinkSpeed per second. On reaching 1.0 it goes back to restartPhase, or is
// held at 1.0, where the picture is visible, when repeat is off.
void HandButtonSimple::Update(float dt)
{
    visual->Update(dt);
    if (!blinkOn)
        return;
    blinkPhase += blinkSpeed * dt;
    if (blinkPhase >= 1.0f)
        blinkPhase = repeat ? restartPhase : 1.0f;
}

// Only the pointers change here. The visual takes up a new picture at the next mouse call that
// sets its state, while PictureSize follows the new normal picture at once.
void HandButtonSimple::SetTextures(Render::Texture* normal, Render::Texture* active, Render::Texture* pressed)
{
    normalTexture = normal;
    activeTexture = active;
    pressedTexture = pressed;
}

void HandButtonSimple::SetBlink(bool on, float speed, float pause, float startPhase, int extraInt, float extraFloat,
                                int extraSecond, int extraThird)
{
    if (!on) {
        repeat = false;
        return;
    }
    blinkOn = true;
    repeat = true;
    blinkPhase = startPhase;
    blinkSpeed = speed;
    // Sets the visible stretch between blinks. With speed 2 and pause 1 the phase restarts at -2,
    // so the picture shows for 1 second, is hidden for 0.5 second while the phase goes from 0 to
    // 1, and the cycle lasts 1.5 seconds.
    restartPhase = -pause - 1.0f;
    blinkExtraInt = extraInt;
    blinkExtraFloat = extraFloat;
    blinkExtraSecond = extraSecond;
    blinkExtraThird = extraThird;
}

// ---- HandButtonWithBlick -------------------------------------------------------------------

HandButtonWithBlick::HandButtonWithBlick(const std::string& name, void* owner, int x, int y,
                                         Render::Texture* normal, Render::Texture* active, Render::Texture* pressed)
    : HandButtonSimple(name, owner, x, y, normal, active, pressed)
{
}

namespace {
std::string NameOf(TiXmlElement* element)
{
    return GetXmlAttributeString(element, "name");
}

// Without a "position" child the result is a default point, so the constructor below can call this
// in its initializer list without a check of its own.
IPoint CentreOf(TiXmlElement* element)
{
    TiXmlElement* position = element ? element->FirstChildElement("position") : nullptr;
    return position ? IPoint(position) : IPoint();
}

Render::Texture* TextureOf(TiXmlElement* element, const char* attribute)
{
    return HandButtonTexture(element ? element->FirstChildElement("texture") : nullptr, attribute);
}
} // namespace

HandButtonWithBlick::HandButtonWithBlick(TiXmlElement* element)
    : HandButtonWithBlick(NameOf(element), nullptr, CentreOf(element).x, CentreOf(element).y,
                          TextureOf(element, "normal"), TextureOf(element, "active"), TextureOf(element, "pressed"))
{
}

// glintLevel climbs from 0 to 1 in one second while the name matches and drops back in half a
// second once it no longer does. The clamps keep it within 0 to 1, which Draw needs for its
// opacity.
void HandButtonWithBlick::Update(float dt)
{
    HandButtonSimple::Update(dt);
    // An empty name asks for no glint, so nameless buttons never glint.
    const bool wanted = !BlickButtonName.empty() && name == BlickButtonName;
    if (glintLevel < 1.0f && wanted)
        glintLevel = std::min(1.0f, glintLevel + dt);
    else if (glintLevel > 0.0f)
        glintLevel = std::max(0.0f, glintLevel - 2.0f * dt);
}

void HandButtonWithBlick::Draw(const IPoint& offset, float scale)
{
    if (!visible) {
        hitRect = IRect();
        return;
    }
    int w, h;
    PictureSize(w, h);
    renderDevice.PushMatrix();
    // Moves the origin to the picture's lower-left corner, so the visual and the glint can both be
    // drawn from (0, 0).
    renderDevice.Translate(Vector3(float(position.x - w / 2), float(position.y - h / 2), 0.0f));
    visual->SetAlpha(alpha);
    visual->Draw(IPoint(0, 0));
    if (glintLevel > 0.0f) {
        PushAlpha(alpha);
        // Keeps the fraction of the clock, so 12.75 gives 0.75 and the glint's sweep starts over
        // with each whole unit.
        const float phase = SceneClock - std::trunc(SceneClock);
        DrawTextureBlick(GetCurrentTexture(), w / 5, h / 5, 10.0f, phase, int(glintLevel * 255.0f),
                         Color(255, 255, 255));
        PopAlpha();
    }
    renderDevice.PopMatrix();
    SetHitRect(offset, scale, w, h);
}

// ---- element helpers -----------------------------------------------------------------------

bool CheckHandButtonElement(TiXmlElement* element, const char* what)
{
    if (!element)
        return false;
    // Stops at the first missing child, so an element lacking both gets one log line, about
    // "texture".
    for (const char* child : {"texture", "position"}) {
        if (!element->FirstChildElement(child)) {
            appLog.LogError(std::string(what) + ": button \"" + GetXmlAttributeString(element, "name") +
                            "\" has no \"" + child + "\" element; skipped");
            return false;
        }
    }
    return true;
}

Render::Texture* HandButtonTexture(TiXmlElement* textureElement, const char* attribute)
{
    const char* name = textureElement ? textureElement->Attribute(attribute) : nullptr;
    if (!name)
        return nullptr;
    return Core::resourceManager.GetTexture(name, true);
}

// ---- HandButtonList ------------------------------------------------------------------------

HandButtonList::~HandButtonList()
{
    Clear();
}

// Dropping null here lets the loops below use each entry unchecked. Add a button once only and
// create it with new, because Clear deletes every entry.
void HandButtonList::Add(HandButton* button)
{
    if (button)
        buttons.push_back(button);
}

void HandButtonList::Update(float dt)
{
    for (HandButton* b : buttons)
        b->Update(dt);
}

void HandButtonList::Draw(const IPoint& offset, float alpha)
{
    for (HandButton* b : buttons)
        b->Draw(offset, alpha);
}

void HandButtonList::MouseMove(const IPoint& point, bool* handled)
{
    for (HandButton* b : buttons)
        b->MouseMove(point, handled);
}

// Where several buttons are hovered, the one added first takes the press and the later ones never
// see it.
bool HandButtonList::MouseDown(const IPoint& point)
{
    for (HandButton* b : buttons)
        if (b->MouseDown(point))
            return true;
    return false;
}

// Goes to every button, not just the hovered one, so a button that was pressed and then left also
// gets to clear its pressed flag.
void HandButtonList::MouseUp(const IPoint& point)
{
    for (HandButton* b : buttons)
        b->MouseUp(point);
}

// With duplicate names the first one added is found, and the later ones cannot be reached by name.
HandButton* HandButtonList::Find(const std::string& name) const
{
    for (HandButton* b : buttons)
        if (b->name == name)
            return b;
    return nullptr;
}

unsigned char HandButtonList::GetButtonState(const std::string& name) const
{
    HandButton* b = Find(name);
    return b && b->pressed ? 1 : 0;
}

void HandButtonList::SetButtonPosition(const std::string& name, const IPoint& point)
{
    if (HandButton* b = Find(name))
        b->SetPosition(point);
}

// Pointers obtained from Find or GetButtons are dead after this. It must not run during one of the
// loops above, since it destroys the entries being walked. The list can be filled again
// afterwards.
void HandButtonList::Clear()
{
    for (HandButton* b : buttons)
        delete b;
    buttons.clear();
    buttons.shrink_to_fit();
}
