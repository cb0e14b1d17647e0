/*
 * Runs a tutorial bubble with an optional portrait, text, buttons, arrows and a clickable aura,
 * all read from one XML element. "Init" finds the game screen below and restarts the show clock;
 * Update turns that clock into scales and alphas, which Draw, QueryState and parts of the mouse
 * handling read. The clock starts at minus the delay, and below zero nothing is drawn. "Hide"
 * plays the opening backwards and then posts "KillMe", whose handling reports "KillTrainWindow" to
 * the screen. That screen is remembered by name, so "Init" has to come before anything that must
 * reach it.
 */
#include "people/TrainWindow.h"

#include "people/AvatarFace.h"

#include "base/GameInfo.h"
#include "base/TextShowTime.h"
#include "controls/CheckBox.h"
#include "controls/TestLayer.h"
#include "controls/TrainWindow.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <boost/variant/get.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const float kPi = 3.14159265f;
const int kShiftKey = 16;
// More buttons or arrows than a bubble has room for; the rest are left out.
const int kMaxButtons = 16;
const int kMaxArrows = 64;
// Closing takes this long on the show clock before "KillMe".
const float kCloseTime = 0.4f + 0.25f;

// Keys above 1 make the size overshoot before it settles. The last key should be 1, because Update
// switches to a plain 1 when the curve's time is over and another value would show as a jump.
void MakeCurve(SplinePath<float>& curve, std::initializer_list<float> keys)
{
    for (float key : keys)
        curve.addKey(key);
    curve.CalculateGradient(false);
}

// Returns null when the manager has no such picture; callers check before they draw or set
// anything on it.
Render::Texture* Texture(const std::string& name, bool filtered)
{
    Render::Texture* texture = Core::resourceManager.GetTexture(name, filtered);
    if (texture && filtered)
        texture->SetFilter(1);
    return texture;
}

// The size test also protects DrawFrame, which divides by the texture's width and height.
bool Usable(Render::Texture* t)
{
    return t && t->GetTextureRect().width > 0 && t->GetTextureRect().height > 0;
}

// The pointer form of boost::get does not throw: a variable of another type gives null, just like
// a missing one.
template <class T> const T* Variable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto at = values.find(name);
    return at == values.end() ? nullptr : boost::get<T>(&at->second);
}

// "KeyPress" data as a key code; false for anything but a whole number.
bool KeyCode(const std::string& text, int& code)
{
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "-27" is accepted, "27a" is not.
    if (end == text.c_str() || *end != '\0')
        return false;
    code = int(value);
    return true;
}

// "true" or "1".
bool Flag(const TiXmlElement* element, const char* name)
{
    const std::string value = GetXmlAttributeString(element, name);
    return value == "true" || value == "1";
}

IPoint PointOf(const TiXmlElement* element)
{
    IPoint p(0, 0);
    ReadIntAttribute(element, "x", p.x);
    ReadIntAttribute(element, "y", p.y);
    return p;
}

bool DevMode() { return gameInfo.getGlobalBool("DevMode", false); }

// Goes through the message manager, unlike the direct AcceptMessage calls elsewhere in this class.
void Post(const std::string& name, const std::string& data)
{
    Core::messageManager.putMessage(Message(name, data));
}

} // namespace

TrainWindow::TrainWindow(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    setUpdate(true);
    MakeCurve(popCurve, {0.0f, 0.5f, 0.9f, 1.1f, 1.2f, 1.0f});
    MakeCurve(bubbleCurve, {0.0f, 0.5f, 1.1f, 1.0f});
    ring = Texture("#circle_frame", false);
    frame = Texture("#HintWindow", true);
    frameShadow = Texture("#HintWindowShade", true);
    arrowTexture = Texture("#ARROW", true);
    skipPanel = Texture("#SkipTutorialPanel", true);
    if (skipPanel)
        skipPanel->SetAddressMode(1);
    Build(element);
    // Set after Build, which reads the delay. The clock runs at 1.5 times dt, so a delay of 3 is
    // over once the dt values add up to 2.
    showTimer = -showDelay;
}

TrainWindow::~TrainWindow() = default;

void TrainWindow::Build(TiXmlElement* element)
{
    if (!element)
        return;
    const std::string who = "\"" + getName() + "\"";
    // A missing attribute is only logged; building goes on and the attribute is read as not set.
    for (const char* required : {"continue", "textId", "skip"})
        if (!element->Attribute(required))
            appLog.WriteError("TrainWindow", who + " has no \"" + required + "\"");
    hasOk = Flag(element, "continue");
    continueWithoutButton = Flag(element, "continueWithoutButton");
    // Only "true" counts for this one and for "skip"; the "1" that Flag accepts does not.
    mouseBlock = GetXmlAttributeString(element, "mouse_block") == "true";
    hasSkip = GetXmlAttributeString(element, "skip") == "true";
    ReadIntAttribute(element, "minWidth", minWidth);
    if (element->Attribute("delay_appear")) {
        ReadFloatAttribute(element, "delay_appear", showDelay);
        // A negative delay would start the clock above zero and cut off part of the opening.
        if (!std::isfinite(showDelay) || showDelay < 0.0f) {
            appLog.WriteError("TrainWindow", who + ": \"delay_appear\" is no time; it shows at once");
            showDelay = 0.0f;
        }
    }
    int arrowCount = 0;
    for (TiXmlElement* a = element->FirstChildElement("arrow"); a; a = a->NextSiblingElement("arrow")) {
        if (++arrowCount > kMaxArrows) {
            appLog.WriteError("TrainWindow", who + ": too many arrows; the rest are left out");
            break;
        }
        float size = 1.0f;
        if (a->Attribute("size") && (!ReadFloatAttribute(a, "size", size) || !std::isfinite(size)))
            size = 1.0f;
        // The three lists run in parallel: DrawArrows uses one index for all of them, so each
        // arrow must add exactly one entry to each.
        arrowPoints.push_back(PointOf(a));
        arrowDirections.push_back(a->Attribute("direction") ? GetXmlAttributeString(a, "direction") : "down");
        arrowSizes.push_back(size);
    }
    if (TiXmlElement* avatar = element->FirstChildElement("Avatar")) {
        // Anything but "false" means left. It has to be known before the face is loaded and before
        // "pos" is turned into an anchor.
        left = GetXmlAttributeString(avatar, "Left") != "false";
        face.reset(new AvatarFace);
        // Without its face the window still works; the side chosen above keeps its effect on the
        // bubble.
        if (!face->Load(GetXmlAttributeString(avatar, "name"), left, false))
            face.reset();
        useSpeak = GetXmlAttributeString(avatar, "use_speak") == "true";
        if (avatar->Attribute("speechPause")) {
            ReadFloatAttribute(avatar, "speechPause", speechPause);
            if (!std::isfinite(speechPause))
                speechPause = 0.0f;
        } else {
            appLog.WriteError("TrainWindow", who + ": \"Avatar\" has no \"speechPause\"; it talks at once");
        }
    }
    if (TiXmlElement* pos = element->FirstChildElement("pos")) {
        if (pos->Attribute("x") && pos->Attribute("y")) {
            const IPoint p = PointOf(pos);
            // The point is shifted towards the bubble's side: x = 400, y = 300 gives (544, 267)
            // with the portrait on the left and (256, 267) on the right.
            anchor = IPoint(p.x + (left ? 144 : -144), p.y - 33);
        } else if (pos->Attribute("rel") && pos->Attribute("arrow")) {
            // Needs the arrows read above. The index starts at -1, so a number that cannot be read
            // ends in the error branch. The arrow's point is taken without the shift used for x
            // and y.
            int index = -1;
            ReadIntAttribute(pos, "arrow", index);
            if (index >= 0 && index < int(arrowPoints.size())) {
                anchor = arrowPoints[std::size_t(index)];
            } else {
                appLog.WriteError("TrainWindow", who + ": \"pos\" names arrow " + std::to_string(index) +
                                                     ", which it does not have; it stands at (0, 0)");
            }
        } else {
            appLog.WriteError("TrainWindow", who + ": \"pos\" has neither x and y nor rel and arrow");
        }
    } else {
        appLog.WriteError("TrainWindow", who + " has no \"pos\"; it stands at (0, 0)");
    }
    if (TiXmlElement* ok = element->FirstChildElement("posOk"))
        okPos = PointOf(ok);
    if (TiXmlElement* skip = element->FirstChildElement("posSkip"))
        skipPos = PointOf(skip);
    int buttonCount = 0;
    for (TiXmlElement* b = element->FirstChildElement("Button"); b; b = b->NextSiblingElement("Button"))
        ++buttonCount;
    // Layout adds this row to the height, so it has to be set before the text is laid out at the
    // end.
    if (hasOk || buttonCount > 0)
        buttonRowHeight = 38;
    if (hasOk)
        buttons.Add(new HandButtonSimple(okName, this, okPos.x, okPos.y, Texture("#Ok_Normal", true),
                                         Texture("#Ok_Active", true), Texture("#Ok_Pressed", true)));
    int added = 0;
    for (TiXmlElement* b = element->FirstChildElement("Button"); b; b = b->NextSiblingElement("Button")) {
        TiXmlElement* look = b->FirstChildElement("state");
        TiXmlElement* place = b->FirstChildElement("position");
        if (!look || !place) {
            appLog.WriteError("TrainWindow", who + ": a \"Button\" without \"state\" or \"position\" is left out");
            continue;
        }
        // Counts only buttons that have both parts; the ones skipped above do not use up the
        // limit, and neither does OK.
        if (++added > kMaxButtons) {
            appLog.WriteError("TrainWindow", who + ": more than 16 buttons; the rest are left out");
            break;
        }
        const IPoint at = PointOf(place);
        auto picture = [&](const char* attribute) {
            const std::string id = GetXmlAttributeString(look, attribute);
            return id.empty() ? nullptr : Texture(id, true);
        };
        buttons.Add(new HandButtonSimple(GetXmlAttributeString(b, "name"), this, at.x, at.y, picture("normal"),
                                         picture("active"), picture("pressed")));
    }
    // Built at (0, 0): Draw moves it to skipPos with the matrix, and the mouse methods subtract
    // skipPos from the point.
    if (hasSkip)
        skipButton.reset(new HandButtonSimple(skipName, this, 0, 0, Texture("#SkipTutorialNormal", true),
                                              Texture("#SkipTutorialActive", true),
                                              Texture("#SkipTutorialPressed", true)));
    if (TiXmlElement* a = element->FirstChildElement("Aura")) {
        const std::string id = GetXmlAttributeString(a, "texture");
        // Whether this picture exists changes the mouse rules: with an aura, MouseDown does not
        // get as far as the rules for blocking and for going on without a button.
        aura = id.empty() ? nullptr : Core::resourceManager.GetTexture(id, false);
        if (!aura)
            appLog.WriteError("TrainWindow", who + ": no aura picture \"" + id + "\"; the window has no aura");
        auraPos = PointOf(a);
        auraScript = GetXmlAttributeString(a, "script");
        auraName = GetXmlAttributeString(a, "name");
    }
    if (TiXmlElement* box = element->FirstChildElement("CheckBoxQuillet"))
        checkBox.reset(new CheckBox("TrainCheckBox", box));
    // SetText ends in Layout itself, so the direct call is needed only for a window without text.
    const std::string textId = GetXmlAttributeString(element, "textId");
    if (!textId.empty())
        SetText(textId);
    else
        Layout();
}

void TrainWindow::Layout()
{
    int tw = 0, th = 0;
    if (text) {
        tw = text->GetSize().width;
        th = text->GetSize().height;
    }
    // Draw compares these with the text's current size and calls Layout again when they differ.
    lastTextWidth = tw;
    lastTextHeight = th;
    width = tw + marginSide + marginOpposite;
    // Never less than the two border slices together, otherwise the middle row in DrawFrame would
    // get a negative height.
    height = std::max(th + marginFirst + marginLast + buttonRowHeight + (checkBox ? 20 : 0), sliceFirst + sliceLast);
    // Puts the window back on its anchor, so a position given by "SetPos" lasts only until the
    // next layout.
    position = anchor;
    if (hasOk)
        buttons.SetButtonPosition(okName, okPos);
    width = std::max(width, minWidth);
}

void TrainWindow::SetText(const std::string& textId)
{
    text = Core::GetTextTable().GetText(textId);
    // Kept for the next "Init", which hands it to the face as the speaking time.
    timeSpeak = GetTextShowTime(text);
    Layout();
    showSoundPlayed = false;
}

void TrainWindow::SetArrow(const IPoint& point, const std::string& direction)
{
    // All arrows are replaced by one, which inherits the size of the first.
    const float size = arrowSizes.empty() ? 1.0f : arrowSizes.front();
    arrowPoints.assign(1, point);
    arrowDirections.assign(1, direction);
    arrowSizes.assign(1, size);
}

void TrainWindow::Init(float speakingTime)
{
    // A layer over the screen that holds none of these (the ranch's fading
    // picture as the shop comes back from a level) is looked through: the
    // window tells the screen itself when it closes.
    Layer* below = nullptr;
    // Cleared first, so that when none of these screens is found ScreenWidget answers null instead
    // of finding the one from an earlier "Init".
    screenLayer.clear();
    screenName.clear();
    if (GUI::Widget* screen = ScreenWidgetUnder({"Shop", "ISpyField", "TrophyRoom", "Match3", "BonusWidget", "MyManors"},
                                                &below)) {
        screenLayer = below->GetName();
        screenName = screen->getName();
    }
    closing = false;
    killed = false;
    showSoundPlayed = false;
    // Everything that depends on time goes back to its start here, so the same window can be shown
    // again after it was closed.
    showTimer = -showDelay;
    closeStart = -1.0f;
    ringScale = faceScale = bubbleScale = portraitAlpha = textAlpha = 0.0f;
    if (text)
        Layout();
    if (face)
        face->Start(useSpeak, speechPause, speakingTime);
    if (ring && ring->NeedsUpload())
        Core::resourceManager.UploadGroup("Tutorial");
    // Unattended runs read where the window's buttons stand.
    std::string buttonsText;
    if (hasOk)
        buttonsText += " OK at (" + std::to_string(okPos.x) + ", " + std::to_string(okPos.y) + ")";
    if (skipButton)
        buttonsText += " skip at (" + std::to_string(skipPos.x) + ", " + std::to_string(skipPos.y) + ")";
    if (continueWithoutButton)
        buttonsText += " a click goes on";
    appLog.WriteBlack("Tutorial buttons:" + (buttonsText.empty() ? std::string(" none") : buttonsText));
}

GUI::Widget* TrainWindow::ScreenWidget() const
{
    // Looked up anew on each call because no pointer is kept: if the layer has gone in the
    // meantime, the answer is null and TellScreen drops the message.
    if (screenName.empty() || !Core::guiManager().HasLayer(screenLayer))
        return nullptr;
    return Core::guiManager().getLayer(screenLayer)->getWidget(screenName);
}

void TrainWindow::Close()
{
    // A second "Hide" must not move closeStart, or the closing would begin again.
    if (closing)
        return;
    closing = true;
    // Still waiting for its delay, so there is nothing on screen to shrink and the end is posted
    // at once.
    if (showTimer < 0.0f) {
        Post("KillMe", "");
        killed = true;
    } else {
        // Starts the closing 0.171 into its 0.65, so the first frames already show movement. The
        // remaining 0.479 at 1.3 times dt take about 0.37.
        closeStart = showTimer - 0.171f;
    }
}

void TrainWindow::TellScreen(const Message& message)
{
    if (GUI::Widget* screen = ScreenWidget())
        screen->AcceptMessage(message);
}

void TrainWindow::AcceptMessage(const Message& message)
{
    if (message.is("Hide")) {
        if (face)
            face->StopTalk();
        Close();
    } else if (message.is("TrainSkipPressed") || message.is("TrainSkip") || message.is("TrainNoSkip")) {
        // The screen hears the result before the window begins to close. The message is passed on
        // with its publisher and data unchanged.
        TellScreen(Message(message.getPublisher(), message.getData()));
        AcceptMessage(Message("Hide"));
    } else if (message.is("KillMe")) {
        if (face)
            face->StopTalk();
        // Gone for good: no second "KillMe" follows.
        closing = true;
        killed = true;
        // The data travels along, so the screen can tell a "press_q" end from a normal one.
        TellScreen(Message("KillTrainWindow", message.getData()));
    } else if (message.is("KeyPress")) {
        int code = 0;
        if (!KeyCode(message.getData(), code))
            return;
        if ((code == 83 || code == 115) && DevMode()) {
            TellScreen(Message("TrainSkip"));
            AcceptMessage(Message("Hide"));
        } else if (code == 113 && DevMode()) {
            TellScreen(Message("TrainSkip"));
            AcceptMessage(Message("Hide"));
            // Does not wait for the closing to play out: "Hide" alone would post this only when
            // the animation has ended.
            Post("KillMe", "press_q");
        } else if ((code == -32 || code == -13) && showTimer > keyDelay && hasOk) {
            Post(okName, "press");
        } else if (code == -27 && showTimer > keyDelay) {
            // One key for several kinds of window: skip comes first, then OK, then going on
            // without a button. A window with none of them ignores it.
            if (hasSkip)
                Post(skipName, "press");
            else if (hasOk)
                Post(okName, "press");
            else if (continueWithoutButton)
                Post("SkipWithoutButton", "");
        }
    } else if (message.is("Init")) {
        Init(timeSpeak);
    } else if (message.is("SetTextId")) {
        SetText(message.getData());
    } else if (message.is("SetPosArrow")) {
        // Missing variables fall back to (0, 0) and "down" here, while "SetPos" and "SetAuraPos"
        // without a point change nothing.
        const IPoint* point = Variable<IPoint>(message, "PosArrow");
        const std::string* direction = Variable<std::string>(message, "Direction");
        SetArrow(point ? *point : IPoint(0, 0), direction ? *direction : std::string("down"));
    } else if (message.is("SetPos")) {
        if (const IPoint* point = Variable<IPoint>(message, "Pos"))
            position = *point;
    } else if (message.is("SetAuraPos")) {
        const IPoint* point = Variable<IPoint>(message, "pos");
        if (aura && point) {
            const IRect r = aura->GetBitmapRect();
            // Turns a centre into the corner the picture is drawn from, with a fixed extra shift.
            // For a 200 by 100 picture and the point (500, 400) this gives (358, 314).
            auraPos = IPoint(point->x - (r.width / 2 + 42), point->y - (r.height / 2 + 36));
        }
    }
}

Message TrainWindow::QueryState(const Message& query)
{
    // Start and end swap with the direction: while opening, the range runs from portraitAlpha to
    // 1, while closing from 1 to portraitAlpha. Any other query gets an empty message.
    float alpha = 0.0f;
    if (query.is("GetAlpha"))
        alpha = portraitAlpha;
    else if (query.is("GetStartAlpha"))
        alpha = closing ? 1.0f : portraitAlpha;
    else if (query.is("GetEndAlpha"))
        alpha = closing ? portraitAlpha : 1.0f;
    else
        return Message();
    Message answer("Alpha");
    answer.getVariables().setFloat("alpha", alpha);
    return answer;
}

void TrainWindow::Update(float dt)
{
    // The time into the opening. It grows while the window opens and shrinks while it closes, so
    // the same curves below serve both ways.
    float d = 0.0f;
    if (!closing || killed) {
        showTimer += 1.5f * dt;
        if (showTimer < 0.0f)
            return;
        if (!showSoundPlayed && !killed)
            GUI::services().PlaySample("TrainIn");
        // Set even when no sound was played, so at most one is heard for each "Init" or new text.
        showSoundPlayed = true;
        d = showTimer;
    } else {
        showTimer += 1.3f * dt;
        const float x = showTimer - closeStart;
        if (x > kCloseTime) {
            Post("KillMe", "");
            // Keeps this branch from running again, so "KillMe" is posted once.
            killed = true;
            return;
        }
        d = kCloseTime - x;
    }
    // The value outside a curve's time: 1 when the opening is past it, 0 before it starts or once
    // the window is killed.
    auto on = [this](float value) { return !killed && value > 0.0f ? 1.0f : 0.0f; };
    ringScale = d < ringTime ? popCurve.getGlobalFrame(d / ringTime) : on(d);
    if (d > 0.0f && d < faceTime) {
        faceScale = popCurve.getGlobalFrame(d / faceTime);
        portraitAlpha = d / faceTime;
    } else {
        faceScale = portraitAlpha = on(d);
    }
    // The bubble runs bubbleDelay behind the portrait, so it opens after it and, as d shrinks, is
    // the first to go.
    const float d2 = d - bubbleDelay;
    if (d2 > 0.0f && d2 < bubbleTime) {
        bubbleScale = bubbleCurve.getGlobalFrame(d2 / bubbleTime);
        textAlpha = d2 / bubbleTime;
    } else {
        bubbleScale = textAlpha = on(d2);
    }
    // Not reached during the delay or in the frame that ends the closing, since both return above.
    buttons.Update(dt);
    if (skipButton)
        skipButton->Update(dt);
    if (face)
        face->Update(dt);
    if (checkBox)
        checkBox->Update(dt);
    // Adds this frame's dt to the time already stored in the "Tutorial" row, so the waiting delay
    // does not count. The name is overwritten with that of the window now showing.
    if (gameInfo.getGlobalBool("IsSaveStat", false)) {
        if (gameInfo.IsStatEmpty("Tutorial"))
            gameInfo.NewStatRow("Tutorial");
        float time = 0.0f;
        const std::string stored = gameInfo.GetStatValue("Tutorial", "Time");
        // A row without the value answers -1: the count starts at 0.
        if (std::sscanf(stored.c_str(), "%f", &time) != 1 || !std::isfinite(time) || time < 0.0f)
            time = 0.0f;
        gameInfo.SetStatValue("Tutorial", "Time", time + dt);
        gameInfo.SetStatValue("Tutorial", "Name", getName());
    }
}

// Degrees to turn a picture that points down when not rotated. A direction that is not listed
// therefore points down as well.
float TrainWindow::ArrowAngle(const std::string& direction)
{
    if (direction == "left")
        return -90.0f;
    if (direction == "up-right")
        return 135.0f;
    if (direction == "up-left")
        return 225.0f;
    if (direction == "up")
        return 180.0f;
    if (direction == "down-right")
        return 45.0f;
    if (direction == "down-left")
        return -45.0f;
    if (direction == "right")
        return 90.0f;
    return 0.0f;
}

void TrainWindow::DrawArrows()
{
    if (!Usable(arrowTexture) || showTimer < 0.0f)
        return;
    const float t = showTimer;
    // Stays between 0 and 0.15, so the arrow's width runs from 1.1 to 1.25 while its height falls
    // from 1 to 0.865.
    const float squash = std::fabs(std::sin(4.5f * t + kPi / 4.0f) * 0.15f);
    const float bounce = std::fabs(std::sin(4.5f * t) * 15.0f);
    arrowTexture->Bind(0, 0);
    const float v1 = 0.065625f, v2 = 1.0f;
    for (std::size_t i = 0; i < arrowPoints.size(); ++i) {
        const float angle = ArrowAngle(arrowDirections[i]);
        for (int pass = 0; pass < 2; ++pass) {
            // The shadow goes first, shifted by (4, -4) and taken from the right half of the
            // picture, so that the arrow covers it.
            const bool shadow = pass == 0;
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(float(arrowPoints[i].x) + (shadow ? 4.0f : 0.0f),
                                           float(arrowPoints[i].y) + (shadow ? -4.0f : 0.0f), 0.0f));
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
            // Applied inside the rotation, so the arrow bounces along its own direction: one that
            // points left moves sideways, not up and down.
            renderDevice.Translate(Vector3(0.0f, bounce, 0.0f));
            renderDevice.Scale(1.1f + squash, 1.0f - 0.9f * squash, 1.0f);
            renderDevice.Translate(Vector3(0.0f, -15.0f, 0.0f));
            renderDevice.ScaleUniform(arrowSizes[i]);
            DrawFloatRectUV(-32.0f, 0.0f, 60.0f, 110.0f, shadow ? 0.5f : 0.0f, shadow ? 1.0f : 0.5f, v1, v2);
            renderDevice.PopMatrix();
        }
    }
}

void TrainWindow::DrawFrame(Render::Texture* t, float x, float y, float w, float h)
{
    if (!Usable(t))
        return;
    t->Bind(0, 0);
    const float bw = float(t->GetBitmapRect().width), bh = float(t->GetBitmapRect().height);
    const float tw = float(t->GetTextureRect().width), th = float(t->GetTextureRect().height);
    // Nine pieces: the corners keep their size and the rest stretches. With slices of 30 on both
    // sides and w = 300 the columns are 30, 240 and 30 wide, so w and h must not be smaller than
    // their two slices.
    const float l = float(sliceSide), r = float(sliceOpposite), top = float(sliceFirst), b = float(sliceLast);
    const float xs[4] = {x, x + l, x + w - r, x + w};
    // The picture may fill only part of its texture, so the right edge is bw / tw, not 1: 100
    // pixels in a texture of 128 end at 0.78125.
    const float us[4] = {0.0f, l / tw, (bw - r) / tw, bw / tw};
    const float ys[4] = {y, y + top, y + h - b, y + h};
    const float vs[4] = {0.0f, top / th, (bh - b) / th, bh / th};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            DrawFloatRectUV(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], us[column],
                            us[column + 1], vs[row], vs[row + 1]);
}

void TrainWindow::Draw()
{
    if (showTimer < 0.0f)
        return;
    // The aura is normally an unseen click area; it is drawn only in DevMode while the key is
    // held.
    if (aura && DevMode() && Core::InputState::IsKeyDown(kShiftKey))
        aura->Draw(auraPos);
    // Done before any matrix is pushed, because Layout may change the position and size used
    // below.
    if (text && (text->GetSize().width != lastTextWidth || text->GetSize().height != lastTextHeight))
        Layout();

    // Wraps the portrait, the bubble and the check box. Each push of alpha or matrix needs its pop
    // further down, or the state would leak into whatever is drawn next.
    PushAlpha(portraitAlpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));

    // The portrait: its ring (no shadow) and the face.
    if (face) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(left ? -88.0f : 88.0f, 88.0f, 0.0f));
        if (Usable(ring)) {
            const IRect rect = ring->GetTextureRect();
            renderDevice.PushMatrix();
            renderDevice.Scale(left ? -ringScale : ringScale, ringScale, 1.0f);
            // Shifts the ring by half its size after the scaling, so it grows from its centre.
            renderDevice.Translate(Vector3(-float(rect.width) / 2.0f, -float(rect.height) / 2.0f, 0.0f));
            ring->Draw(IPoint(0, 0));
            renderDevice.PopMatrix();
        }
        renderDevice.Scale(left ? faceScale : -faceScale, faceScale, 1.0f);
        face->Draw();
        renderDevice.PopMatrix();
    }

    // The bubble with its shadow and the text.
    renderDevice.PushMatrix();
    // The bubble's scale overshoots 1, its alpha must not.
    PushAlpha(std::min(1.0f, bubbleScale));
    if (!left)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    // After the offset come three steps that scale around the point (11, 47) of the bubble: it
    // stays in place while the rest grows out of it.
    renderDevice.Translate(Vector3(-46.0f, 34.0f, 0.0f));
    renderDevice.Translate(Vector3(11.0f, 47.0f, 0.0f));
    renderDevice.Scale(bubbleScale, bubbleScale, 1.0f);
    renderDevice.Translate(Vector3(-11.0f, -47.0f, 0.0f));
    DrawFrame(frameShadow, -16.0f, -16.0f, float(width), float(height));
    DrawFrame(frame, 0.0f, 0.0f, float(width), float(height));
    if (text) {
        renderDevice.PushMatrix();
        PushAlpha(textAlpha);
        // The middle between the side margins: a width of 300 with margins of 40 and 20 gives 160,
        // halfway from 40 to 280.
        renderDevice.Translate(Vector3(float((width - marginOpposite + marginSide) / 2),
                                       float(height - marginLast + (checkBox ? 10 : 0)), 0.0f));
        // Undoes the mirroring of the bubble, otherwise the text would read backwards.
        if (!left)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        text->Draw(0.0f, 0.0f);
        PopAlpha();
        renderDevice.PopMatrix();
    }
    PopAlpha();
    renderDevice.PopMatrix();

    if (checkBox)
        checkBox->Draw();
    renderDevice.PopMatrix();
    PopAlpha();

    // The buttons at their points, at full alpha.
    buttons.Draw(IPoint(0, 0), 1.0f);
    DrawArrows();

    if (skipButton) {
        // Runs from 60 to 0 as the portrait fades in, 30 at half alpha, so the panel and the skip
        // button slide in together.
        const float slide = 60.0f - 60.0f * portraitAlpha;
        if (Usable(skipPanel)) {
            const IRect r = skipPanel->GetBitmapRect();
            skipPanel->Draw(IPoint(512 - r.width / 2, 767 - r.height + int(slide)));
        }
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(skipPos.x), float(skipPos.y) + slide, 0.0f));
        skipButton->Draw(IPoint(0, 0), 1.0f);
        renderDevice.PopMatrix();
    }
}

bool TrainWindow::Inside(const IPoint& point) const
{
    // Uses the layout rectangle with its edges included; the scaling during opening and closing is
    // not considered.
    return point.x >= position.x && point.x <= position.x + width && point.y >= position.y &&
           point.y <= position.y + height;
}

bool TrainWindow::PassDown(const IPoint& point)
{
    // Counts on this window's layer being the top one. With no layer below, the click is reported
    // as not taken.
    Layer* below = Core::screen().GetUnderTopLayer();
    return below && below->MouseDown(point);
}

void TrainWindow::PassUpDown(const IPoint& point)
{
    if (Layer* below = Core::screen().GetUnderTopLayer())
        below->MouseUp(point);
}

void TrainWindow::PassMoveDown(const IPoint& point)
{
    if (Layer* below = Core::screen().GetUnderTopLayer())
        below->MouseMove(point);
}

bool TrainWindow::MouseDown(const IPoint& point)
{
    // Once closing has begun, clicks no longer belong to this window.
    if (closing)
        return false;
    if (checkBox && checkBox->MouseDown(point - CheckOrigin()))
        return true;
    if (face)
        face->MouseDown(point - position);
    if (buttons.MouseDown(point))
        return true;
    // Not before the bubble has reached full size; the overshoot above 1 counts too.
    if (skipButton && bubbleScale >= 1.0f && skipButton->MouseDown(point - skipPos))
        return true;
    if (aura) {
        // Only a click on the aura does something. Without a script it goes to the layer below as
        // if the window were not there; with one the window hides first and then the script runs.
        // Clicks beside the aura are swallowed.
        if (aura->HitTest(point - auraPos)) {
            if (auraScript.empty())
                return PassDown(point);
            AcceptMessage(Message("Hide"));
            CallLuaFunctionWithMessage(auraScript.c_str(), Message("OnClickTutorialAura", auraName));
            if (Core::guiManager().HasLayer("Garden"))
                if (GUI::Widget* garden = Core::guiManager().getLayer("Garden")->getWidget("Garden"))
                    garden->AcceptMessage(Message("HideAllQuestToolTips"));
        }
        return true;
    }
    // This strip lets clicks through even when mouseBlock is set. If nothing below takes the
    // click, the rules further down still apply.
    if (point.x > 454 && point.x < 743 && point.y > 713 && PassDown(point))
        return true;
    if (continueWithoutButton) {
        if (showTimer <= keyDelay)
            return false;
        Post("SkipWithoutButton", "");
        // The click that moves the tutorial on also reaches the layer below, so it acts there as
        // well. It counts as handled whatever that layer answers.
        PassDown(point);
        return true;
    }
    if (!mouseBlock)
        return PassDown(point);
    // A blocking window takes a click anywhere as a press on OK, but only after keyDelay; an
    // earlier one is swallowed without effect.
    if (showTimer > keyDelay && hasOk)
        Post(okName, "press");
    return true;
}

void TrainWindow::MouseUp(const IPoint& point)
{
    if (checkBox)
        checkBox->MouseUp(point - CheckOrigin());
    // No early return here: each control hears of the release, even when the mouse has left it
    // since the press.
    buttons.MouseUp(point);
    if (skipButton)
        skipButton->MouseUp(point - skipPos);
    if (!aura && !mouseBlock && !Inside(point))
        PassUpDown(point);
}

void TrainWindow::MouseMove(const IPoint& point)
{
    if (checkBox) {
        checkBox->MouseMove(point - CheckOrigin());
        // Over the check box nothing else is told of the move, neither the buttons nor the layer
        // below.
        if (checkBox->HitTest(point - CheckOrigin()))
            return;
    }
    if (face)
        face->MouseMove(point - position);
    bool overSkip = false;
    buttons.MouseMove(point, nullptr);
    if (skipButton) {
        skipButton->MouseMove(point - skipPos, nullptr);
        overSkip = skipButton->hovered;
    }
    if (overSkip)
        PassMoveDown(IPoint(-1, -1));
    IPoint passed = point;
    if (aura) {
        // With an aura, the layer below hears of moves only while the mouse is on it. Leaving a
        // scripted aura also takes away the garden's quest tooltips.
        if (!aura->HitTest(point - auraPos)) {
            if (!auraScript.empty() && Core::guiManager().HasLayer("Garden"))
                if (GUI::Widget* garden = Core::guiManager().getLayer("Garden")->getWidget("Garden"))
                    garden->AcceptMessage(Message("HideAllQuestToolTips"));
            return;
        }
    } else {
        if (mouseBlock)
            return;
        if (Inside(point))
            passed = IPoint(-1, -1);
    }
    PassMoveDown(passed);
}

GUI::Widget* CreateTrainWindow(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<TrainWindow>(element);
}

// Connects the test layer through a hook instead of a direct call, so this has to run before the
// test layer is asked to show a window.
void InstallTestLayerTrainWindows()
{
    testLayerHooks().showTrainWindow = [](const std::string& layerName, const std::string& textId) {
        ShowTrainWindowLayer(layerName, textId);
    };
}
