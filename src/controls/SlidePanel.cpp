/*
 * Slides a panel of pictures, text and buttons along a keyed path between an "in" and an "out"
 * place. One clock, elapsed, runs between 0 (in) and the slide time (out); Update moves it, turns
 * it into an eased fraction and looks up the offset used for drawing and hit tests. Slide starts a
 * movement and may store a message, which Update delivers when the movement ends. The buttons take
 * mouse input only while the panel is fully in.
 */
#include "controls/SlidePanel.h"

#include "controls/MyCursor.h"
#include "controls/WideScreen.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Xml.h"
#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const char kWhat[] = "SlidePanel";
// Below this slide time a slide is a jump.
const float kNoSlideTime = 0.0001f;

void LogPanel(const std::string& text)
{
    appLog.LogError(std::string(kWhat) + ": " + text);
}

Render::Texture* TextureNamed(const std::string& name)
{
    return name.empty() ? nullptr : Core::resourceManager.GetTexture(name, true);
}

// Truncation toward zero that stays defined for any float (NaN gives 0).
int TruncateToInt(float v)
{
    if (std::isnan(v))
        return 0;
    // Converting a float outside the range of int is undefined in C++, hence the limits. Within
    // them -3.7 becomes -3.
    return int(std::max(-1.0e9f, std::min(1.0e9f, v)));
}

} // namespace

// ---- EyeButton --------------------------------------------------------------------------------

EyeButton::EyeButton(const std::string& name, void* owner, int x, int y, const std::string& normal,
                     const std::string& active, const std::string& pressed, const std::string& disable)
    : HandButtonWithBlick(name, owner, x, y, TextureNamed(normal), TextureNamed(active), TextureNamed(pressed)),
      disableTexture(TextureNamed(disable))
{
}

// A disabled button does not take the press, so SlidePanel::MouseDown goes on to the next button.
bool EyeButton::MouseDown(const IPoint& point)
{
    if (!enabled)
        return false;
    return HandButtonSimple::MouseDown(point);
}

void EyeButton::MouseMove(const IPoint& point, bool* handled)
{
    if (enabled)
        HandButtonSimple::MouseMove(point, handled);
}

void EyeButton::MouseUp(const IPoint&)
{
    if (!enabled || !visible)
        return;
    // One release queues two messages, "press" and then "up", and only if the press began here and
    // the mouse is still over the button.
    if (hovered && pressed) {
        Core::messageManager.putMessage(Message(name, "press"));
        Core::messageManager.putMessage(Message(name, "up"));
    }
    pressed = false;
}

void EyeButton::Update(float dt)
{
    UpdateWithoutGlint(dt);
}

// The picture is swapped at once. Without a "disable" name the disabled picture is null.
void EyeButton::SetEnabled(bool on)
{
    visual->SetState(on ? normalTexture : disableTexture);
    enabled = on;
}

// ---- reading ----------------------------------------------------------------------------------

SlidePanel* CreateSlidePanel(void* owner, TiXmlElement* element)
{
    return new SlidePanel(owner, element);
}

// The path is read before the starting state is set, since PathAt needs its keys. Any "state"
// other than "in" starts the panel out, with the clock at its far end.
SlidePanel::SlidePanel(void* owner, TiXmlElement* element)
{
    if (element) {
        ReadFloatAttribute(element, "time", slideTime);
        // An infinite or NaN time would spoil the division in Fraction; 0 makes Slide jump
        // instead.
        if (!std::isfinite(slideTime)) {
            LogPanel("\"time\" is not a number; the panel does not slide");
            slideTime = 0.0f;
        }
        ReadPictures(element);
        ReadPath(element);
        ReadButtons(owner, element);
        ReadText(element);
    }
    if (GetXmlAttributeString(element, "state") == "in") {
        state = In;
        elapsed = 0.0f;
        offset = PathAt(0.0f);
    } else {
        state = Out;
        elapsed = slideTime;
        offset = PathAt(1.0f);
    }
}

void SlidePanel::ReadPictures(TiXmlElement* element)
{
    TiXmlElement* textures = element->FirstChildElement("Textures");
    if (!textures)
        return;
    for (TiXmlElement* t = textures->FirstChildElement("Texture"); t; t = t->NextSiblingElement("Texture")) {
        const char* name = t->Attribute("texture");
        if (!name) {
            LogPanel("a \"Texture\" element without \"texture\" is skipped");
            continue;
        }
        Picture picture;
        picture.texture = Core::resourceManager.GetTexture(name, true);
        // Both coordinates must be present; with just one of them the picture keeps its default
        // place.
        if (t->Attribute("x") && t->Attribute("y")) {
            // A place far off the screen is held to a million either way, so
            // that adding the slide's offset cannot overflow.
            const IPoint read(t);
            picture.position = IPoint(std::clamp(read.x, -1000000, 1000000), std::clamp(read.y, -1000000, 1000000));
        }
        picture.drawOnlyIfWideScreen = GetXmlAttributeString(t, "drawOnlyIfWideScreen") == "true";
        pictures.push_back(picture);
    }
}

// The key times are fractions of the slide, not seconds: PathAt is asked for 0 at the "in" end and
// 1 at the "out" end, and slideTime alone sets the speed.
void SlidePanel::ReadPath(TiXmlElement* element)
{
    TiXmlElement* path = element->FirstChildElement("path");
    if (!path)
        return;
    for (TiXmlElement* key = path->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        float time = 0.0f, x = 0.0f, y = 0.0f;
        ReadFloatAttribute(key, "time", time);
        ReadFloatAttribute(key, "x", x);
        ReadFloatAttribute(key, "y", y);
        pathX.AddKey(time, x);
        pathY.AddKey(time, y);
    }
    // The gradients depend on the neighbouring keys, so they are worked out after the last key has
    // been added.
    pathX.CalculateGradient();
    pathY.CalculateGradient();
}

// The panel owns the buttons made here and deletes them in its destructor. An element with an
// unknown type or one that fails the check is left out, and the rest are still read.
void SlidePanel::ReadButtons(void* owner, TiXmlElement* element)
{
    for (TiXmlElement* b = element->FirstChildElement("button"); b; b = b->NextSiblingElement("button")) {
        const std::string type = GetXmlAttributeString(b, "type");
        if (type != "simple" && type != "withblick" && type != "eye") {
            LogPanel("button \"" + GetXmlAttributeString(b, "name") + "\" of unknown type \"" + type +
                     "\" is skipped");
            continue;
        }
        if (!CheckHandButtonElement(b, kWhat))
            continue;
        if (type == "withblick") {
            // This type reads all it needs from the element itself, so the owner is not passed on.
            buttons.push_back(new HandButtonWithBlick(b));
            continue;
        }
        TiXmlElement* textures = b->FirstChildElement("texture");
        const IPoint centre(b->FirstChildElement("position"));
        const std::string name = GetXmlAttributeString(b, "name");
        if (type == "simple") {
            buttons.push_back(new HandButtonSimple(name, owner, centre.x, centre.y,
                                                   HandButtonTexture(textures, "normal"),
                                                   HandButtonTexture(textures, "active"),
                                                   HandButtonTexture(textures, "pressed")));
        } else {
            buttons.push_back(new EyeButton(name, owner, centre.x, centre.y,
                                            GetXmlAttributeString(textures, "normal"),
                                            GetXmlAttributeString(textures, "active"),
                                            GetXmlAttributeString(textures, "pressed"),
                                            GetXmlAttributeString(textures, "disable")));
        }
    }
}

// Only the first "Text" child counts. The text object comes from the shared table and is not
// deleted by the panel.
void SlidePanel::ReadText(TiXmlElement* element)
{
    TiXmlElement* t = element->FirstChildElement("Text");
    if (!t)
        return;
    const char* id = t->Attribute("name");
    if (!id) {
        LogPanel("a \"Text\" element without \"name\" shows no text");
        return;
    }
    text = Core::GetTextTable().GetText(id);
    if (TiXmlElement* position = t->FirstChildElement("position"))
        textPosition = IPoint(position);
}

SlidePanel::~SlidePanel()
{
    for (HandButton* b : buttons)
        delete b;
}

// ---- sliding ----------------------------------------------------------------------------------

FPoint SlidePanel::PathAt(float u) const
{
    return FPoint(pathX.GetValue(u), pathY.GetValue(u));
}

// 0 means fully in and 1 fully out: 0.125 s on the clock of a 0.5 s slide gives 0.25. For a jump
// the state alone decides, which avoids dividing by a time near zero.
float SlidePanel::Fraction() const
{
    if (slideTime < kNoSlideTime)
        return state == In || state == GoingIn ? 0.0f : 1.0f;
    return elapsed / slideTime;
}

IPoint SlidePanel::OffsetPoint() const
{
    return IPoint(TruncateToInt(offset.x), TruncateToInt(offset.y));
}

// A given receiver handles the message at once, inside this call; without one the message waits in
// the global queue.
void SlidePanel::Deliver(const Message& message, GUI::Widget* receiver)
{
    if (receiver)
        receiver->AcceptMessage(message);
    else
        Core::messageManager.putMessage(message);
}

// Returns true when a slide starts or, for a panel that jumps, when the state changes. In the jump
// case every name other than "in" and "inIfNeed" means out.
bool SlidePanel::Slide(const std::string& name, const Message* message, GUI::Widget* receiver)
{
    if (slideTime < kNoSlideTime) {
        const int before = state;
        // "inIfNeed" asks for the panel to be in, so it jumps in too.
        if (name == "in" || name == "inIfNeed") {
            state = In;
            elapsed = 0.0f;
        } else {
            state = Out;
            elapsed = slideTime;
        }
        offset = PathAt(Fraction());
        // Kept in a local so that the return does not read a panel the receiver may have deleted.
        const bool changed = state != before;
        // Last: the receiver may slide or even delete the panel.
        if (message)
            Deliver(*message, receiver);
        return changed;
    }

    // Each timed call drops a message still waiting from an earlier slide, even when the call
    // itself starts nothing.
    pendingMessage.reset();
    messageReceiver = nullptr;
    if (message) {
        pendingMessage.reset(new Message(*message));
        messageReceiver = receiver;
    }
    // "in" always starts again from the far end, while "inIfNeed" turns round where the panel is.
    // Going out with 0.2 of 0.5 s on the clock, "in" sets it back to 0.5 and "inIfNeed" counts
    // down from 0.2.
    if (name == "in") {
        state = GoingIn;
        elapsed = slideTime;
        return true;
    }
    if (name == "out") {
        if (state == Out)
            return false;
        state = GoingOut;
        return true;
    }
    if (name == "inIfNeed") {
        if (state == In)
            return false;
        state = GoingIn;
        return true;
    }
    return false;
}

// Places the panel without a slide and delivers no message; an unknown name changes nothing.
void SlidePanel::SetStateNow(const std::string& name)
{
    if (name == "in") {
        elapsed = 0.0f;
        state = In;
        offset = PathAt(0.0f);
    } else if (name == "out") {
        elapsed = slideTime;
        state = Out;
        offset = PathAt(1.0f);
    }
}

void SlidePanel::Update(float dt)
{
    // Noted before the state can change, so the update that ends a slide still moves the offset to
    // its final place.
    const bool sliding = state == GoingIn || state == GoingOut;
    bool ended = false;
    if (state == GoingIn) {
        elapsed -= dt;
        if (elapsed <= 0.0f) {
            elapsed = 0.0f;
            state = In;
            ended = true;
        }
    } else if (state == GoingOut) {
        elapsed += dt;
        // The clock is held at the end: 0.4 plus a dt of 0.2 passes 0.5 and is set to 0.5, which
        // makes the fraction exactly 1.
        if (elapsed >= slideTime) {
            elapsed = slideTime;
            state = Out;
            ended = true;
        }
    }
    if (sliding)
        offset = PathAt(ease(Fraction(), 0.2f, 0.2f));
    if (state != Out)
        for (HandButton* b : buttons)
            b->Update(dt);
    if (ended && pendingMessage) {
        // Taken off the panel and delivered last: the receiver may start
        // another slide or even delete the panel.
        std::unique_ptr<Message> message = std::move(pendingMessage);
        GUI::Widget* receiver = messageReceiver;
        messageReceiver = nullptr;
        Deliver(*message, receiver);
    }
}

// ---- mouse ------------------------------------------------------------------------------------

void SlidePanel::MouseMove(const IPoint& point, bool* handled)
{
    if (state != In) {
        mouseOverPicture = false;
        // A point off the screen ends any hover on the buttons. The separate flag, set anew for
        // each button, leaves the caller's handled flag untouched.
        for (HandButton* b : buttons) {
            bool away = true;
            b->MouseMove(IPoint(-1, -1), &away);
        }
        return;
    }
    for (HandButton* b : buttons)
        b->MouseMove(point, handled);
    mouseOverPicture = false;
    const IPoint shift = OffsetPoint();
    for (const Picture& picture : pictures) {
        // The hit test wants a point relative to the picture: mouse (250, 130), picture (200, 100)
        // and shift (10, 0) give (40, 30).
        if (picture.texture && picture.texture->HitTest(point - (picture.position + shift))) {
            if (myCursor)
                myCursor->SetCursorKind(MyCursor::KindDefault);
            mouseOverPicture = true;
            if (handled)
                *handled = true;
        }
    }
}

// The first button that accepts the press ends the search. Otherwise the answer comes from the
// last MouseMove, not from this point, so a press on a panel picture is reported as taken.
bool SlidePanel::MouseDown(const IPoint& point)
{
    if (state == In)
        for (HandButton* b : buttons)
            if (b->MouseDown(point))
                return true;
    return mouseOverPicture;
}

void SlidePanel::MouseUp(const IPoint& point)
{
    if (state != In)
        return;
    // Every button hears of the release, so one pressed earlier can reset itself wherever the
    // mouse is now.
    for (HandButton* b : buttons)
        b->MouseUp(point);
}

// ---- drawing ----------------------------------------------------------------------------------

void SlidePanel::DrawPictures()
{
    // Positions are relative to the panel, so the caller must have moved the matrix by the offset
    // first.
    const bool wide = IsWideScreen();
    for (const Picture& picture : pictures) {
        if (!picture.texture || (picture.drawOnlyIfWideScreen && !wide))
            continue;
        picture.texture->Bind(0, 0);
        picture.texture->Draw(picture.position);
    }
}

void SlidePanel::DrawButtons()
{
    if (state == Out)
        return;
    BeginWideScreenDraw();
    const float alpha = std::min(1.0f, std::max(0.0f, 1.0f - Fraction()));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
    PushAlpha(alpha);
    DrawPictures();
    if (text)
        text->Draw(float(textPosition.x), float(textPosition.y));
    const IPoint shift = OffsetPoint();
    for (HandButton* b : buttons)
        b->Draw(shift, 1.0f);
    PopAlpha();
    renderDevice.PopMatrix();
    EndWideScreenDraw();
}

// Draws just the pictures at full strength; DrawOverlay adds the buttons in a separate pass, so
// other things can be drawn in between.
void SlidePanel::Draw()
{
    if (state == Out)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
    DrawPictures();
    renderDevice.PopMatrix();
}

void SlidePanel::DrawOverlay()
{
    if (state == Out)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
    const IPoint shift = OffsetPoint();
    for (HandButton* b : buttons)
        b->Draw(shift, 1.0f);
    renderDevice.PopMatrix();
}

// ---- queries ----------------------------------------------------------------------------------

FPoint SlidePanel::GetPosition(const std::string& name) const
{
    // Gives the two ends of the path whatever the state; any other name gives the current offset.
    if (name == "in")
        return PathAt(0.0f);
    if (name == "out")
        return PathAt(1.0f);
    return offset;
}

float SlidePanel::GetSlideFraction() const
{
    // Under this limit only In counts as 0; a panel on its way in reports 1.
    if (slideTime < 0.001f)
        return state == In ? 0.0f : 1.0f;
    return elapsed / slideTime;
}

std::string SlidePanel::GetStateName() const
{
    // Indexed by the state value, so the order of the names must match the order of the states.
    static const char* const kNames[] = {"out", "go in", "in", "go out"};
    return state >= Out && state <= GoingOut ? kNames[state] : "";
}

HandButton* SlidePanel::FindButton(const std::string& name) const
{
    // With equal names the first button read is found. The panel keeps ownership of the result.
    for (HandButton* b : buttons)
        if (b->name == name)
            return b;
    return nullptr;
}
