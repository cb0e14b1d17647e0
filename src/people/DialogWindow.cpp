/*
 * Draws one speaker's bubble and portrait and moves them through a small state machine. Build
 * reads the widget's XML once; afterwards messages set the text and the state, Update turns the
 * state and its clock into scales and opacity, and Draw only reads those values. Two measures run
 * side by side: stateTime drives popping in and out, while activity (0 to 1) drives the change
 * between speaking and listening. Layout derives the size and centreX from the text and position,
 * and both drawing and mouse handling rely on them, so it has to follow a change of either.
 */
#include "people/DialogWindow.h"

#include "people/AvatarFace.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/TextCheck.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <boost/variant/get.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kPi = 3.14159265f;
// More buttons than a bubble has room for; the rest are left out.
const int kMaxButtons = 16;

// Gradients are worked out from the finished set of keys, so CalculateGradient comes after the
// last addKey.
void MakeCurve(SplinePath<float>& curve, std::initializer_list<float> keys)
{
    for (float key : keys)
        curve.addKey(key);
    curve.CalculateGradient(false);
}

Render::Texture* Texture(const std::string& name, bool filtered)
{
    Render::Texture* texture = Core::resourceManager.GetTexture(name, filtered);
    if (texture && filtered)
        texture->SetFilter(1);
    return texture;
}

// Guards drawing against a picture that did not load and against an empty one; DrawFrame divides
// by the texture's width and height.
bool Usable(Render::Texture* t)
{
    return t && t->GetTextureRect().width > 0 && t->GetTextureRect().height > 0;
}

// A variable of the message, when it has that kind.
template <class T> const T* Variable(const Message& message, const char* name)
{
    // The pointer form of boost::get gives null for another type instead of throwing, so callers
    // see a missing variable and one of the wrong kind alike.
    const auto& values = message.getVariables().values();
    auto at = values.find(name);
    return at == values.end() ? nullptr : boost::get<T>(&at->second);
}

// "KeyPress" data as a key code; false for anything but a whole number.
bool KeyCode(const std::string& text, int& code)
{
    // Twelve characters hold any int with its sign ("-2147483648" has 11), so longer text is
    // turned away before conversion.
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so the end must be the terminator: "-32"
    // gives -32, while "32x" fails and leaves code untouched.
    if (end == nullptr || *end != '\0')
        return false;
    code = int(value);
    return true;
}

bool Flag(TiXmlElement* element, const char* name)
{
    bool value = false;
    ReadBoolAttribute(element, name, value);
    return value;
}

} // namespace

DialogWindow::DialogWindow(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    setUpdate(true);
    Build(element);
}

// Defined here rather than in the header because the unique_ptr needs the complete AvatarFace to
// delete it, and the header only declares that class.
DialogWindow::~DialogWindow() = default;

void DialogWindow::Build(TiXmlElement* element)
{
    ring = Texture("#circle_frame", false);
    frame = Texture("#HintWindow", true);
    frameShadow = Texture("#HintWindowShade", true);
    // Each curve ends on 1, the size Update holds once a motion is over, so the picture settles
    // without a jump. Keys above 1 make it overshoot first; sinkCurve has none, so a window that
    // stops speaking shrinks without a bounce.
    MakeCurve(appearCurve, {0.3f, 0.6f, 0.9f, 1.1f, 1.0f});
    MakeCurve(sinkCurve, {0.3f, 0.6f, 0.9f, 1.0f});
    MakeCurve(popCurve, {0.3f, 0.6f, 0.9f, 1.1f, 1.0f});
    MakeCurve(bubbleCurve, {0.0f, 0.5f, 0.9f, 1.1f, 1.2f, 1.0f});
    if (!element)
        return;
    const std::string who = "\"" + getName() + "\"";
    if (!element->Attribute("continue"))
        appLog.WriteError("DialogWindow", who + " has no \"continue\"; it has no continue button");
    hasContinueButton = Flag(element, "continue");
    continueWithoutButton = Flag(element, "continueWithoutButton");
    if (TiXmlElement* pos = element->FirstChildElement("pos")) {
        // A position counts only when both coordinates are there; otherwise the default (-1, -1)
        // stays.
        if (pos->Attribute("x") && pos->Attribute("y")) {
            ReadIntAttribute(pos, "x", position.x);
            ReadIntAttribute(pos, "y", position.y);
        }
    }
    TiXmlElement* avatar = element->FirstChildElement("Avatar");
    if (avatar) {
        if (!avatar->Attribute("Left"))
            appLog.WriteError("DialogWindow", who + ": \"Avatar\" has no \"Left\"; the portrait stands left");
        // Only the exact text "true" means left; any other value present puts the portrait on the
        // right, and Draw then mirrors the window.
        left = !avatar->Attribute("Left") || GetXmlAttributeString(avatar, "Left") == "true";
        face.reset(new AvatarFace);
        // A face that fails to load is dropped again, and hasAvatar stays false, so neither ring
        // nor face is drawn. The chosen side still holds for the bubble.
        if (face->Load(GetXmlAttributeString(avatar, "name"), left,
                       GetXmlAttributeString(avatar, "Phone") == "true"))
            hasAvatar = true;
        else
            face.reset();
    }
    int buttonCount = 0;
    for (TiXmlElement* b = element->FirstChildElement("Button"); b; b = b->NextSiblingElement("Button"))
        ++buttonCount;
    // The row is added to the height once, however many buttons share it.
    if (hasContinueButton || buttonCount > 0)
        buttonRowHeight = 35;
    const std::string textId = GetXmlAttributeString(element, "textId");
    if (!element->Attribute("textId"))
        appLog.WriteError("DialogWindow", who + " has no \"textId\"; it starts without a text");
    if (!textId.empty())
        SetText(textId);
    if (avatar) {
        useSpeak = GetXmlAttributeString(avatar, "use_speak") == "true";
        if (avatar->Attribute("speechPause")) {
            ReadFloatAttribute(avatar, "speechPause", speechPause);
            // An infinite or NaN pause would reach the face's timing, so it becomes 0.
            if (!std::isfinite(speechPause))
                speechPause = 0.0f;
        } else {
            appLog.WriteError("DialogWindow", who + ": \"Avatar\" has no \"speechPause\"; it talks at once");
        }
    }
    if (hasContinueButton) {
        IPoint at(0, 0);
        TiXmlElement* ok = element->FirstChildElement("posOk");
        ReadIntAttribute(ok, "x", at.x);
        ReadIntAttribute(ok, "y", at.y);
        buttons.Add(new HandButtonSimple(continueName, this, at.x, at.y, Texture("#ContinueNormal", true),
                                         Texture("#ContinueActive", true), Texture("#ContinuePressed", true)));
    }
    int added = 0;
    for (TiXmlElement* b = element->FirstChildElement("Button"); b; b = b->NextSiblingElement("Button")) {
        TiXmlElement* look = b->FirstChildElement("state");
        TiXmlElement* place = b->FirstChildElement("position");
        if (!look || !place) {
            appLog.WriteError("DialogWindow", who + ": a \"Button\" without \"state\" or \"position\" is left out");
            continue;
        }
        // Counted after the check for "state" and "position", so an element left out there takes
        // none of the 16 places. The continue button isn't counted either.
        if (++added > kMaxButtons) {
            appLog.WriteError("DialogWindow", who + ": more than 16 buttons; the rest are left out");
            break;
        }
        IPoint at(0, 0);
        ReadIntAttribute(place, "x", at.x);
        ReadIntAttribute(place, "y", at.y);
        // An attribute that is absent or empty gives the button a null picture for that state,
        // without asking the resource manager.
        auto picture = [&](const char* attribute) {
            const std::string id = GetXmlAttributeString(look, attribute);
            return id.empty() ? nullptr : Texture(id, true);
        };
        buttons.Add(new HandButtonSimple(GetXmlAttributeString(b, "name"), this, at.x, at.y, picture("normal"),
                                         picture("active"), picture("pressed")));
    }
    Layout();
}

// Fits the bubble around the text. A 240 x 60 text with a button row gives a width of 240 + 76 +
// 25 = 341 and a height of 60 + 25 + 25 + 35 = 145. The height never drops below 90 + 35 = 125,
// the frame's two fixed rows, or the middle row would turn negative; the least width, 201, already
// exceeds the fixed columns' 118.
void DialogWindow::Layout()
{
    int tw = 0, th = 0;
    if (text) {
        tw = text->GetSize().width;
        th = text->GetSize().height;
    }
    width = std::max(tw, 100) + marginSide + marginOpposite;
    height = std::max(th + marginFirst + marginLast + buttonRowHeight, sliceFirst + sliceLast);
    centreX = position.x + width / 2;
}

void DialogWindow::SetPos(const IPoint& point)
{
    position = point;
    Layout();
}

void DialogWindow::SetText(const std::string& textId)
{
    text = Core::GetTextTable().GetText(textId);
    Layout();
}

void DialogWindow::Show(float speakingTime)
{
    GUI::services().PlaySample("TrainIn");
    // A window popping out starts its pop-in from the beginning. Activity goes straight to 1, so
    // the bubble has full opacity at once and stays unseen only while its scale is 0.
    if (state == Hidden || state == Hiding) {
        state = Showing;
        stateTime = 0.0f;
        alpha = 0.0f;
        activity = 1.0f;
    } else {
        state = Activating;
        // When "SetNoActive" and the next phrase arrive with no Update between them, the same
        // speaker goes on: activity is kept and the bubble doesn't sink and rise again. Otherwise
        // it rises from 0.
        if (updatedSinceNoActive)
            activity = 0.0f;
    }
    // "SetParam" stores its text without a layout, so the size is brought up to date here.
    if (text)
        Layout();
    if (face)
        face->Start(useSpeak, speechPause, speakingTime);
}

void DialogWindow::PressContinue()
{
    Core::messageManager.putMessage(Message(continueName, "press"));
}

void DialogWindow::AcceptMessage(const Message& message)
{
    if (message.is("Hide")) {
        if (face)
            face->StopTalk();
        // A repeated "Hide" must not restart the clock, or the window would jump back to full
        // size.
        if (state != Hiding) {
            state = Hiding;
            stateTime = 0.0f;
        }
    } else if (message.is("TrainSkipPressed") || message.is("TrainSkip") || message.is("TrainNoSkip")) {
        // The skip messages take the same way out as "Hide".
        AcceptMessage(Message("Hide"));
    } else if (message.is("KillMe")) {
        if (face)
            face->StopTalk();
    } else if (message.is("KeyPress")) {
        int code = 0;
        if (KeyCode(message.getData(), code) && (code == -32 || code == -13) && hasContinueButton)
            PressContinue();
    } else if (message.is("Init")) {
        Show(timeSpeak);
    } else if (message.is("SetTextId")) {
        SetText(message.getData());
    } else if (message.is("SetPos")) {
        if (const IPoint* point = Variable<IPoint>(message, "Pos"))
            SetPos(*point);
    } else if (message.is("SetParam")) {
        // The text, time and pause must be stored before Show, which lays out the bubble and
        // starts the face with them. The pause of 1 s replaces the one from the XML; a missing or
        // non-finite time becomes 0.
        useSpeak = true;
        const std::string* id = Variable<std::string>(message, "text");
        text = Core::GetTextTable().GetText(id ? *id : std::string());
        const float* time = Variable<float>(message, "timeSpeak");
        timeSpeak = time && std::isfinite(*time) ? *time : 0.0f;
        speechPause = 1.0f;
        Show(timeSpeak);
    } else if (message.is("SetActive")) {
        // Activity isn't reset, so the window rises from wherever it stands.
        state = Activating;
    } else if (message.is("SetNoActive")) {
        // Deactivating doesn't touch alpha, so a portrait still fading in is made fully opaque
        // here; otherwise it would stay half faded.
        alpha = 1.0f;
        state = Deactivating;
        updatedSinceNoActive = false;
        if (face)
            face->StopTalk();
    }
}

// The answer is the portrait's opacity, which doesn't follow the bubble's own fading. Other
// queries get an empty Message.
Message DialogWindow::QueryState(const Message& query)
{
    if (query.is("GetAlpha")) {
        Message answer("Alpha");
        answer.getVariables().setFloat("alpha", alpha);
        return answer;
    }
    return Message();
}

bool DialogWindow::MouseDown(const IPoint& point)
{
    // The face sees points relative to the window's corner, the buttons relative to centreX. The
    // face's reaction doesn't use up the click.
    if (face)
        face->MouseDown(IPoint(point.x - position.x, point.y - position.y));
    if (buttons.MouseDown(IPoint(point.x - centreX, point.y - position.y)))
        return true;
    const bool inside = point.x >= position.x && point.x <= position.x + width && point.y >= position.y &&
                        point.y <= position.y + height;
    // stateTime restarts when the window pops in, not when a standing window gets its next phrase,
    // so the half second holds back clicks after the pop-in only.
    if (!inside && continueWithoutButton && stateTime > clickDelay) {
        PressContinue();
        return true;
    }
    return false;
}

void DialogWindow::MouseUp(const IPoint& point)
{
    buttons.MouseUp(IPoint(point.x - centreX, point.y - position.y));
}

void DialogWindow::MouseMove(const IPoint& point)
{
    if (face)
        face->MouseMove(IPoint(point.x - position.x, point.y - position.y));
    buttons.MouseMove(IPoint(point.x - centreX, point.y - position.y), nullptr);
}

void DialogWindow::Update(float dt)
{
    buttons.Update(dt);
    if (face)
        face->Update(dt);
    updatedSinceNoActive = true;
    float d = 0.0f;
    switch (state) {
    case Activating:
        // A full change takes 1 / 2.5 = 0.4 s. Both speaker changes return early because the pop
        // timing below would overwrite their scales.
        activity += 2.5f * dt;
        if (activity > 1.0f) {
            activity = 1.0f;
            state = Active;
        }
        bubbleScale = appearCurve.getGlobalFrame(activity);
        ringScale = faceScale = 1.0f;
        stateTime += dt;
        return;
    case Deactivating:
        activity -= 2.5f * dt;
        if (activity < 0.0f) {
            activity = 0.0f;
            state = Inactive;
        }
        bubbleScale = sinkCurve.getGlobalFrame(activity);
        ringScale = faceScale = 1.0f;
        stateTime += dt;
        return;
    case Hiding:
        // Hiding plays the pop-in backwards: d runs from 0.65 down to 0, at 0.7 of the speed, so
        // it takes about 0.93 s and the bubble goes before the portrait.
        stateTime += 0.7f * dt;
        if (stateTime > bubbleTime + bubbleDelay) {
            state = Hidden;
            return;
        }
        d = bubbleTime + bubbleDelay - stateTime;
        break;
    // Showing has no end of its own: past 0.65 s the scales and alpha rest at 1 until a message
    // changes the state.
    case Showing:
        stateTime += dt;
        d = stateTime;
        break;
    default:
        stateTime += dt;
        return;
    }
    // Gives the resting value outside a curve's span: 0 before its start, 1 after its end.
    auto on = [this](float value) { return state != Hidden && value > 0.0f ? 1.0f : 0.0f; };
    ringScale = d < popTime ? popCurve.getGlobalFrame(d / popTime) : on(d);
    if (d > 0.0f && d < fadeTime) {
        faceScale = popCurve.getGlobalFrame(d / fadeTime);
        alpha = d / fadeTime;
    } else {
        faceScale = alpha = on(d);
    }
    // The bubble follows the portrait by 0.25 s. At d = 0.15 the portrait is half faded in and the
    // bubble still 0; at d = 0.45 the portrait is done and the bubble is at 0.2 / 0.4, halfway
    // along its curve.
    const float d2 = d - bubbleDelay;
    bubbleScale = d2 > 0.0f && d2 < bubbleTime ? bubbleCurve.getGlobalFrame(d2 / bubbleTime) : on(d2);
}

void DialogWindow::DrawFrame(Render::Texture* t, float x, float y, float w, float h)
{
    if (!Usable(t))
        return;
    t->Bind(0, 0);
    // The bitmap may fill only part of its texture, so edges are measured on the bitmap but
    // divided by the texture's size. For a 200 wide bitmap in a 256 wide texture, the columns end
    // at 83/256, 165/256 and 200/256. Over a width of 341 they end at 83, 306 and 341: the outer
    // columns keep their size and the middle one stretches.
    const float bw = float(t->GetBitmapRect().width), bh = float(t->GetBitmapRect().height);
    const float tw = float(t->GetTextureRect().width), th = float(t->GetTextureRect().height);
    const float l = float(sliceSide), r = float(sliceOpposite), top = float(sliceFirst), b = float(sliceLast);
    const float xs[4] = {x, x + l, x + w - r, x + w};
    const float us[4] = {0.0f, l / tw, (bw - r) / tw, bw / tw};
    const float ys[4] = {y, y + top, y + h - b, y + h};
    const float vs[4] = {0.0f, top / th, (bh - b) / th, bh / th};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            DrawFloatRectUV(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], us[column],
                            us[column + 1], vs[row], vs[row + 1]);
}

void DialogWindow::Draw()
{
    const float t = std::max(0.0f, std::min(1.0f, activity));
    const float s = sinkCurve.getGlobalFrame(t);
    const float liftX = 16.0f * s, liftY = 19.0f * s;
    // The tint runs from 229 for a listener to 255 for the speaker; halfway it is 242.
    const float grey = t <= 0.0f ? 0.9f : t >= 1.0f ? 1.0f : 0.9f + 0.1f * t;
    const int g = int(grey * 255.0f);
    const float mirror = left ? 1.0f : -1.0f;

    // The bubble and the portrait lie over whatever is under them: no
    // other text may stand there (the layout check's covers).
    TextCheck::CoverScope cover(this);
    renderDevice.PushMatrix();
    PushColor(Color(g, g, g, 255));
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));

    // The portrait's ring and its shadow.
    renderDevice.PushMatrix();
    PushAlpha(alpha);
    renderDevice.Scale(mirror, 1.0f, 1.0f);
    if (hasAvatar && Usable(ring)) {
        const IRect rect = ring->GetTextureRect();
        renderDevice.Translate(Vector3(-88.0f, 88.0f, 0.0f));
        renderDevice.Scale(ringScale, ringScale, 1.0f);
        renderDevice.Translate(Vector3(-float(rect.width) / 2.0f, -float(rect.height) / 2.0f, 0.0f));
        // The shadow is drawn first, at the resting place; the ring then moves by the lift, so the
        // gap between them widens as the speaker rises.
        PushColor(Color(30, 30, 30, 77));
        ring->Draw(IPoint(0, 0));
        PopColor();
        renderDevice.Translate(Vector3(liftX, liftY, 0.0f));
        ring->Draw(IPoint(0, 0));
        if (TextCheck::IsOn() && alpha > 0.05f && ringScale > 0.0f)
            TextCheck::RecordCover("the portrait of dialogue window \"" + getName() + "\"", 0.0f, 0.0f,
                                   float(ring->GetBitmapRect().width), float(ring->GetBitmapRect().height));
    }
    PopAlpha();
    renderDevice.PopMatrix();

    // The face.
    renderDevice.PushMatrix();
    PushAlpha(alpha);
    renderDevice.Scale(mirror, 1.0f, 1.0f);
    if (hasAvatar && face) {
        renderDevice.Translate(Vector3(-88.0f + liftX, 88.0f + liftY, 0.0f));
        renderDevice.Scale(faceScale, faceScale, 1.0f);
        face->Draw();
    }
    PopAlpha();
    renderDevice.PopMatrix();

    // The bubble, its shadow and the text; an inactive window's vanish.
    renderDevice.PushMatrix();
    // Opacity follows a quarter sine: 0 for a listener, about 0.71 halfway, 1 for the speaker.
    PushAlpha(std::sin(t * kPi / 2.0f));
    renderDevice.Scale(mirror, 1.0f, 1.0f);
    renderDevice.Translate(Vector3(-46.0f, 34.0f, 0.0f));
    // Moving to (11, 47), scaling and moving back keeps that point of the bubble still, so it
    // grows out of its corner near the portrait.
    renderDevice.Translate(Vector3(11.0f, 47.0f, 0.0f));
    renderDevice.Scale(bubbleScale, bubbleScale, 1.0f);
    renderDevice.Translate(Vector3(-11.0f, -47.0f, 0.0f));
    renderDevice.PushMatrix();
    // Here the shadow moves and the bubble stays, the reverse of the ring, with the same widening
    // gap.
    renderDevice.Translate(Vector3(-liftX, -liftY, 0.0f));
    DrawFrame(frameShadow, 0.0f, 0.0f, float(width), float(height));
    renderDevice.PopMatrix();
    DrawFrame(frame, 0.0f, 0.0f, float(width), float(height));
    if (TextCheck::IsOn() && std::sin(t * kPi / 2.0f) > 0.05f && bubbleScale > 0.0f)
        TextCheck::RecordCover("the bubble of dialogue window \"" + getName() + "\"", 0.0f, 0.0f, float(width),
                               float(height));
    if (text) {
        const int th = text->GetSize().height;
        renderDevice.PushMatrix();
        // Across, this is the middle between the side margins: (341 - 25 + 76) / 2 = 196, which is
        // 76 + 240 / 2. Down, it lies half the text's height below the bubble's middle.
        renderDevice.Translate(Vector3(float((width - marginOpposite + marginSide) / 2),
                                       float((height - marginLast + marginFirst + th) / 2), 0.0f));
        // A second mirroring cancels the first, so the text stays readable in a right-hand window.
        renderDevice.Scale(mirror, 1.0f, 1.0f);
        text->Draw(0.0f, 0.0f);
        renderDevice.PopMatrix();
    }
    // The continue button is the bubble's sign that a click goes on: it
    // stands in the bubble's button row, "posOk" from the row's middle, and
    // pops, sinks and fades with the bubble, so only the speaker shows it.
    const HandButtonSimple* next = dynamic_cast<const HandButtonSimple*>(buttons.Find(continueName));
    if (hasContinueButton && next && Usable(next->normalTexture)) {
        const IRect r = next->normalTexture->GetBitmapRect();
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(width / 2), 0.0f, 0.0f));
        renderDevice.Scale(mirror, 1.0f, 1.0f);
        // Only the normal picture is used, centred on the button's position, so hovering and
        // pressing don't change its look.
        next->normalTexture->Draw(IPoint(next->position.x - r.width / 2, next->position.y - r.height / 2));
        renderDevice.PopMatrix();
    }
    PopAlpha();
    renderDevice.PopMatrix();

    // The other buttons where their mouse is, over the text, while shown.
    if (state != Hidden) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(centreX - position.x), 0.0f, 0.0f));
        // The continue button is skipped because it was drawn with the bubble above; a second copy
        // here would ignore the bubble's scale and fading.
        for (HandButton* button : buttons.GetButtons())
            if (!hasContinueButton || button != next)
                button->Draw(IPoint(centreX, position.y), 1.0f);
        renderDevice.PopMatrix();
    }

    PopColor();
    renderDevice.PopMatrix();
}

GUI::Widget* CreateDialogWindow(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<DialogWindow>(element);
}
