/*
 * Runs the picture items of a quest: builds them from XML, fades and draws them, tests the mouse
 * against their opaque pixels and reports finds. SHOW and HIDE messages set showState, and Update
 * then moves showProgress towards 1 or 0, which drawing, hit tests and IsShown read. MouseMove has
 * to come before a press, because MouseDown relies on the mouseOver it leaves behind. A press on a
 * findable item sends GoToFindItem to the hub; a find message coming back makes Found report the
 * item, run its commands and call the Lua script. While locked is 0 the item is being edited, and
 * an open panel's values overwrite its own in Update.
 */
#include "quests/QuestItems.h"

#include "quests/ContentItems.h"
#include "quests/QuestController.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/HintWindow.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The fallback counts for a missing attribute alone. One that is present must read exactly "true":
// "True", "1" and an empty text are all false, even where the fallback is true.
bool IsTrue(const GardenXmlNode* element, const char* name, bool fallback)
{
    if (!HasGardenAttribute(element, name))
        return fallback;
    return GardenAttribute(element, name) == "true";
}

// A number the item needs: missing altogether it reads 0 with a log line,
// like an empty or unreadable one.
float RequiredFloat(const GardenXmlNode* element, const char* name, const std::string& itemName)
{
    if (!HasGardenAttribute(element, name))
        appLog.Write("QuestItem: the item " + itemName + " has no attribute " + name + "; it reads 0", "Gray");
    return GardenFloatAttribute(element, name, 0.0f);
}

// The low byte of the truncated number.
int LowByte(float value)
{
    if (!std::isfinite(value))
        return 0;
    // fmod comes before the cast because casting a float too big for int is undefined. The mask
    // then brings negatives into range: 300.7 gives 44 and -1 gives 255.
    return static_cast<int>(std::fmod(std::trunc(static_cast<double>(value)), 256.0)) & 0xFF;
}

// %g keeps six significant digits and drops trailing zeros: 3.0 becomes "3" and 1234567 becomes
// "1.23457e+06".
std::string SixDigits(float value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value returned for a point out of
// range is the one HitTestPixel compares with, so the two must change together.
int RoundAway(float value)
{
    // Far outside any picture: any such point misses.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f)
        return -1000000000;
    return static_cast<int>(std::lround(value));
}

} // namespace

// The element may be null, so child nodes are looked up behind a check. The controller is kept as
// a plain pointer that may also be null; the methods test it before use.
QuestItem::QuestItem(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                     QuestController* owner)
    : GardenObject(element, itemName), controller(owner), scriptName(script)
{
    // A place far off the screen is held to a million either way (no
    // overflow where it is turned into pixels); one that is no number is 0.
    for (float* c : {&x, &y})
        *c = std::isfinite(*c) ? std::clamp(*c, -1.0e6f, 1.0e6f) : 0.0f;
    // A StarPos node fixes the hint point: GetHintPoint then returns it as it stands, without
    // looking for an opaque pixel.
    if (const GardenXmlNode* star = element ? element->first_node("StarPos") : nullptr) {
        hasHintPoint = true;
        hintPoint = IPoint(GardenIntAttribute(star, "x", 0), GardenIntAttribute(star, "y", 0));
    }
    ignoreHint = IsTrue(element, "IgnoreHint", false);
    playSample = IsTrue(element, "playSample", true);
    playSampleWrong = IsTrue(element, "playSampleWrong", true);
    cursorType = GardenAttribute(element, "cursor_type");
    drawSelf = IsTrue(element, "drawSelf", true);
    if (const GardenXmlNode* tip = element ? element->first_node("ToolTip") : nullptr) {
        // A missing attribute is logged but the tool-tip is still made, with 0 for a missing
        // coordinate.
        for (const char* required : {"x", "y", "textId"})
            if (!HasGardenAttribute(tip, required))
                appLog.Write("QuestItem: the tool-tip of " + itemName + " has no attribute " + required, "Gray");
        const IPoint at(GardenIntAttribute(tip, "x", 0), GardenIntAttribute(tip, "y", 0));
        toolTip.reset(new HintWindow(GardenAttribute(tip, "textId"), at, IPoint(0, 0), 100, "#QuestTooltipTexture",
                                     true));
    }
    textureName = GardenAttribute(element, "texID");
    if (!textureName.empty())
        texture = Core::resourceManager.GetTexture(textureName);
    // Since a missing number reads 0, an item without "size" gets scale 0, and HitTestPixel then
    // refuses every point on it.
    angle = RequiredFloat(element, "angle", itemName);
    scale = RequiredFloat(element, "size", itemName);
    yBound = RequiredFloat(element, "yBound", itemName);
    alpha = RequiredFloat(element, "alpha", itemName);
    // Channels wrap instead of being clamped: 255 stays 255, but 256 becomes 0.
    color = Color(LowByte(RequiredFloat(element, "r", itemName)), LowByte(RequiredFloat(element, "g", itemName)),
                  LowByte(RequiredFloat(element, "b", itemName)));
    showState = GardenAttribute(element, "state");
    if (const GardenXmlNode* timing = element ? element->first_node("attributes") : nullptr) {
        appearPause = RequiredFloat(timing, "appearencePause", itemName);
        disappearPause = RequiredFloat(timing, "disappearencePause", itemName);
        appearTimeScale = RequiredFloat(timing, "appTimeScale", itemName);
        disappearTimeScale = RequiredFloat(timing, "disappTimeScale", itemName);
    }

    // Such an item starts fully visible, with no pause or fade. The script is called from inside
    // the base constructor, when the derived part of the item does not exist yet. Setting
    // showNotified keeps Update from announcing it again. An empty state is drawn like SHOW, but
    // IsShown still answers false for it until a SHOW message arrives.
    if (showState == "SHOW" || showState.empty()) {
        NotifyShown();
        showProgress = 1.0f;
        showNotified = true;
    }
    lastMousePos = IPoint(GardenTrunc(x), GardenTrunc(y));
}

QuestItem::~QuestItem() = default;

// Tells the item's Lua function that the item is visible; without a script name nothing is called.
// The callers set showNotified afterwards, so the flag and not this method prevents repeats.
void QuestItem::NotifyShown()
{
    Message shown("OnShowQuestItem");
    shown.getVariables().setString("name", name);
    shown.getVariables().setBool("OnShow", true);
    if (!scriptName.empty())
        CallLuaFunctionWithMessage(scriptName.c_str(), shown);
}

// ---- drawing ------------------------------------------------------------------------------------

void QuestItem::Draw()
{
    // An item with drawSelf off is skipped in play but still drawn while unlocked, so that it can
    // be seen and moved in editing.
    if (locked == 1 && !drawSelf)
        return;
    // While unlocked the fade is ignored, so an item that is hidden or still waiting for its pause
    // can be edited too.
    const float fade = locked == 0 ? 1.0f : std::min(1.0f, std::max(0.0f, showProgress));
    PushAlpha(fade);
    const int w = GetWidth();
    const int h = GetHeight();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.PushMatrix();
    // Moves the origin to the picture's centre, turns and scales there, then moves back, so the
    // top-left corner stays the reference for x and y. The halves are integer divisions in both
    // steps: a width of 101 moves by 50 and back by 50. HitTestPixel undoes the same steps around
    // the same centre, so a change here needs one there.
    renderDevice.Translate(Vector3(static_cast<float>(w / 2), static_cast<float>(h / 2), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.Scale(scale, scale, 1.0f);
    renderDevice.Translate(Vector3(static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), 0.0f));
    PushAlpha(alpha / 255.0f);
    PushColor(color);
    if (texture) {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    PopColor();
    PopAlpha();
    // Drawn before the matrices are popped, so the outline turns and scales with the picture.
    // Texturing goes off for the plain lines and must come back on for whatever is drawn next.
    if (locked == 0) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 100, 0));
        DrawRectOutline(0, 0, w, h);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
    PopAlpha();
    // Comes after the pops, so the panel is neither turned, scaled nor faded with the item.
    DrawContentPanel();
}

// Drawing and hover tests share this origin; if one of them used another, the panel would react
// beside the place where it is seen.
IPoint QuestItem::ContentPanelOrigin() const { return IPoint(GardenTrunc(x) - 100, GardenTrunc(y)); }

void QuestItem::DrawContentPanel()
{
    if (locked != 0 || !contentPanelOpen)
        return;
    if (contentPanel)
        contentPanel->Draw(ContentPanelOrigin());
    SetCurrentFont("arial");
    PrintText(GardenTrunc(x) - 100, GardenTrunc(y) + 60, SixDigits(yBound), 1.0f, 0, false);
}

// The panel starts with the item's current numbers, because ApplyContentPanel copies the panel
// back in the next Update; without them the item could change merely by opening it. The open flag
// is set last, so a panel that could not be made does not count as open.
void QuestItem::OpenContentPanel()
{
    contentPanel = ContentItems::Open();
    if (!contentPanel)
        return;
    contentPanel->SetValue("scale", scale);
    contentPanel->SetValue("alpha", alpha);
    contentPanel->SetValue("angle", angle);
    contentPanel->SetValue("colorRed", static_cast<float>(color.red));
    contentPanel->SetValue("colorGreen", static_cast<float>(color.green));
    contentPanel->SetValue("colorBlue", static_cast<float>(color.blue));
    contentPanel->SetValue("yBound", yBound);
    contentPanelOpen = true;
}

// Runs at the start of Update. While the panel is open it is the source of these values: a scale
// set elsewhere is overwritten by the next Update if the panel holds one. Values the panel lacks
// are left alone.
void QuestItem::ApplyContentPanel()
{
    if (!contentPanelOpen || !contentPanel)
        return;
    const ContentItems& p = *contentPanel;
    if (p.Has("alpha"))
        alpha = p.GetValue("alpha");
    if (p.Has("scale"))
        scale = p.GetValue("scale");
    if (p.Has("angle"))
        angle = p.GetValue("angle");
    // Goes through LowByte like the colours read from XML, so a panel value of 256 gives 0 and -1
    // gives 255.
    if (p.Has("colorRed"))
        color.red = static_cast<unsigned char>(LowByte(p.GetValue("colorRed")));
    if (p.Has("colorGreen"))
        color.green = static_cast<unsigned char>(LowByte(p.GetValue("colorGreen")));
    if (p.Has("colorBlue"))
        color.blue = static_cast<unsigned char>(LowByte(p.GetValue("colorBlue")));
    if (p.Has("yBound"))
        yBound = p.GetValue("yBound");
}

void QuestItem::DrawAura(float time)
{
    if (!texture)
        return;
    // Repeats the transform of Draw so that the aura lies exactly over the turned and scaled
    // picture.
    const int w = GetWidth();
    const int h = GetHeight();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(w / 2), static_cast<float>(h / 2), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.Scale(scale, scale, 1.0f);
    renderDevice.Translate(Vector3(static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), 0.0f));
    // Folds the time into a cycle of length 2. For 5.3 the half, 2.65, is cut to 2, and 5.3 - 4
    // leaves 1.3; a time that is not negative gives a phase from 0 up to, but not including, 2.
    const float phase = time - 2.0f * static_cast<float>(static_cast<int>(time * 0.5f));
    DrawTextureGrid(texture, w / 10, h / 10, 8.0f, phase, 255, Color(255, 255, 255));
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

// Places the picture at x and y without the item's angle, scale, alpha or colour. It pushes no
// tint of its own, so whatever the caller has set applies.
void QuestItem::DrawBlinking()
{
    if (!texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    texture->Bind();
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

void QuestItem::DrawHint()
{
    if (toolTip)
        toolTip->Draw();
}

// ---- time ---------------------------------------------------------------------------------------

void QuestItem::Update(float dt)
{
    ApplyContentPanel();
    if (toolTip)
        toolTip->Update(dt);
    if (showState == "SHOW") {
        // The pause runs down first. With a pause of 0.5 and steps of 0.2 it goes 0.3, 0.1, -0.1,
        // so the fade starts in the third Update, using that whole step.
        appearPause -= dt;
        if (appearPause < 0.0f) {
            // Pinned below zero so the test above keeps passing. A later SHOW therefore finds the
            // pause already used up and fades in at once.
            appearPause = -1.0f;
            showProgress += dt * appearTimeScale;
            // The clamp to exactly 1 matters: IsShown compares with 1.0f for equality. Reaching
            // exactly 1 does not count yet; the next step goes past it and brings the
            // notification.
            if (showProgress > 1.0f) {
                showProgress = 1.0f;
                // HIDE does not clear the flag, so an item that is hidden and shown again does not
                // notify or find itself a second time.
                if (!showNotified) {
                    // An item that finds itself does so when its fade-in ends, through the virtual
                    // AcceptMessage, so that a findable item reaches Found. This comes before
                    // NotifyShown, so the script hears of the find before it hears of the showing.
                    if (findSelf)
                        AcceptMessage(Message("Find Quest Item"));
                    NotifyShown();
                    showNotified = true;
                }
            }
        }
    } else if (showState == "HIDE") {
        // Mirrors the fade-in with its own pause and speed. At 0 the item stays in place, merely
        // invisible; nothing here removes it.
        disappearPause -= dt;
        if (disappearPause < 0.0f) {
            disappearPause = -1.0f;
            showProgress -= dt * disappearTimeScale;
            if (showProgress < 0.0f)
                showProgress = 0.0f;
        }
    }
}

// ---- the picture's geometry --------------------------------------------------------------------

IRect QuestItem::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 100, 100); }

// Without a texture both sizes are 0, so code that halves them falls back to the item's corner.
int QuestItem::GetWidth() const { return texture ? texture->GetBitmapRect().width : 0; }
int QuestItem::GetHeight() const { return texture ? texture->GetBitmapRect().height : 0; }

// Takes the screen point back into the picture by undoing Draw: relative to the centre, it turns
// by the opposite angle and divides by the scale, then asks whether that pixel is opaque. For a
// 100 by 100 picture at (0, 0) with scale 2 and no angle, the point (90, 50) lies 40 right of the
// centre, becomes 20, and pixel (70, 50) is tested.
bool QuestItem::HitTestPixel(const IPoint& p)
{
    if (!texture)
        return false;
    // In play an item can be hit only when fully faded in, and stops being hit as soon as HIDE
    // arrives, before its fade-out ends. An unlocked item can be hit in any state, so a hidden one
    // can still be picked up for editing.
    if (locked == 1 && !(showState == "SHOW" && showProgress >= 1.0f))
        return false;
    // QuestItemFind sets this cursor type on a press, so from then on the item lets the mouse
    // through.
    if (cursorType == "AlreadyTakeItem")
        return false;
    // A picture scaled to nothing (or beyond any size) covers no pixel.
    if (!(scale != 0.0f) || !std::isfinite(scale) || !std::isfinite(angle))
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    const IPoint corner(GardenTrunc(x), GardenTrunc(y));
    const float cx = static_cast<float>(corner.x + w / 2);
    const float cy = static_cast<float>(corner.y + h / 2);
    // Negative because Draw turned the picture by +angle. At 90 degrees a point 10 right of the
    // centre maps to 10 above it in the picture.
    const float radians = -angle * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float dx = static_cast<float>(p.x) - cx;
    const float dy = static_cast<float>(p.y) - cy;
    float qx = dx * c - dy * s + cx;
    float qy = dx * s + dy * c + cy;
    qx = (qx - cx) * (1.0f / scale) + cx;
    qy = (qy - cy) * (1.0f / scale) + cy;
    const int px = RoundAway(qx);
    const int py = RoundAway(qy);
    if (px == -1000000000 || py == -1000000000)
        return false;
    return texture->IsOpaque(px - corner.x, py - corner.y);
}

// Prefers the fixed point, then the picture's centre if it can be hit, then a pixel found by
// scanning, and at last the corner. An item that cannot be hit at the moment, such as a hidden one
// in play, goes through the whole scan and ends at the corner.
IPoint QuestItem::GetHintPoint()
{
    if (hasHintPoint)
        return hintPoint;
    const IPoint corner(GardenTrunc(x), GardenTrunc(y));
    const int w = GetWidth();
    const int h = GetHeight();
    const IPoint centre(corner.x + w / 2, corner.y + h / 2);
    if (HitTestPixel(centre))
        return centre;
    const long long square = static_cast<long long>(h) * h + 2LL * w;
    const int l = static_cast<int>(std::sqrt(static_cast<double>(square))) / 2;
    // Goes column by column from the left and top to bottom within a column, so it gives the first
    // hit in that order and not the one nearest the centre. Each step is a full HitTestPixel, so
    // the cost grows with the square of l.
    for (int dx = -l; dx < l; ++dx)
        for (int dy = -l; dy < l; ++dy)
            if (HitTestPixel(IPoint(centre.x + dx, centre.y + dy)))
                return IPoint(centre.x + dx, centre.y + dy);
    return corner;
}

// ---- the item's own questions ------------------------------------------------------------------

void QuestItem::StepContentValue(int step)
{
    if (locked == 0 && contentPanelOpen && contentPanel)
        contentPanel->Step(step);
}

bool QuestItem::HasContentPanel() const { return contentPanelOpen; }

// There is no undo: values that earlier Updates copied from the panel stay on the item.
void QuestItem::CloseContentPanel()
{
    contentPanel.reset();
    contentPanelOpen = false;
}
void QuestItem::OnLeaveEditMode() {}
bool QuestItem::IsTaken() const { return taken; }
// The exact comparison works because Update clamps the progress to 1.0f and the constructor sets
// that same value.
bool QuestItem::IsShown() const { return showState == "SHOW" && showProgress == 1.0f; }
std::string QuestItem::GetTypeName() const { return "QuestItem"; }
std::string QuestItem::GetCursorType() const { return cursorType.empty() ? "none" : cursorType; }

// Position, fade progress and the taken flag are not written, so a loaded item has those from its
// construction.
void QuestItem::SaveState(TiXmlElement* element)
{
    if (!element)
        return;
    element->SetAttribute("name", name);
    element->SetAttribute("showState", showState);
}

void QuestItem::LoadState(TiXmlElement* element)
{
    if (!element)
        return;
    const char* state = element->Attribute("showState");
    // A missing attribute empties the state. The progress is left alone, so a loaded SHOW on an
    // item built hidden still goes through the pause and fade in Update.
    showState = state ? state : "";
}

// ---- messages -----------------------------------------------------------------------------------

void QuestItem::AcceptMessage(const Message& message)
{
    const std::string what = message.getPublisher();
    const auto& values = message.getVariables().values();
    if (what == "SHOW") {
        // The place is optional. The pointer form of boost::get gives null for a value of another
        // type, so a wrongly typed InPoint is ignored instead of throwing.
        const auto inPoint = values.find("InPoint");
        if (inPoint != values.end()) {
            if (const IPoint* p = boost::get<IPoint>(&inPoint->second)) {
                x = static_cast<float>(p->x);
                y = static_cast<float>(p->y);
            }
        }
        if (controller)
            controller->SetItemStatus(name, "show");
        // Read after InPoint, so the mouse wins when both are given. The picture is centred on the
        // cursor: 80 wide with the mouse at x 400, it starts at 360.
        const auto inMouse = values.find("inMousePos");
        if (inMouse != values.end()) {
            const bool* on = boost::get<bool>(&inMouse->second);
            if (on && *on) {
                const IPoint mouse = Core::InputState::GetMousePos();
                x = static_cast<float>(mouse.x - (texture ? GetWidth() / 2 : 0));
                y = static_cast<float>(mouse.y - (texture ? GetHeight() / 2 : 0));
            }
        }
        showState = "SHOW";
        if (findSelf && controller) {
            // Locks the quest time for as long as the item takes to appear: the pause plus a full
            // fade. A pause of 1 and a time scale of 0.5 give 1 / 0.5 + 1 = 3. The test keeps a
            // zero or tiny scale from sending an infinite time.
            if (appearTimeScale != 0.0f && std::isfinite(1.0f / appearTimeScale + appearPause))
                controller->SendToHub(Message("SetLockQuestTime", SixDigits(1.0f / appearTimeScale + appearPause)));
            else
                appLog.Write("QuestItem: " + name + " never fades in; the quest time is not locked", "Gray");
        }
        return;
    }
    if (what == "HIDE") {
        if (controller)
            controller->SetItemStatus(name, "hide");
        // Only the state changes here; Update does the pause and the fade.
        showState = "HIDE";
        return;
    }
    // Stands in for a mouse release over the item it names. mouseOver is forced on first, and
    // MouseUp is virtual, so the derived item's own handling runs as if the cursor were there.
    if (what == "ClickUpHot") {
        if (message.getData() == name) {
            mouseOver = true;
            MouseUp(Core::InputState::GetMousePos());
        }
        return;
    }
    if (gameInfo.getGlobalBool("DevMode", false)) {
        if (what == "KeyPress" && message.getData() == "-117") {
            if (locked == 1) {
                locked = 0;
            } else {
                // The hook runs while locked is still 0 and the panel still exists, so an override
                // can use both.
                OnLeaveEditMode();
                locked = 1;
                CloseContentPanel();
            }
        }
        // Tested after the toggle above, so a message that has just closed the panel is not passed
        // to it.
        if (locked == 0 && contentPanelOpen && contentPanel)
            contentPanel->AcceptMessage(message);
    }
}

// ---- the mouse ----------------------------------------------------------------------------------

bool QuestItem::MouseDown(const IPoint& point)
{
    // In editing, a right press over the item opens the panel or closes it again, and is used up
    // either way.
    if (locked == 0 && Core::InputState::IsRightButtonDown() && mouseOver) {
        if (contentPanelOpen)
            CloseContentPanel();
        else
            OpenContentPanel();
        return true;
    }
    if (locked == 0 && contentPanelOpen && contentPanel) {
        // Click takes no point and works from the last hover, so the hover has to be brought to
        // the press position first.
        contentPanel->UpdateHover(point - ContentPanelOrigin());
        if (contentPanel->Click())
            return true;
    }
    if (mouseOver)
        pressed = true;
    return pressed;
}

void QuestItem::MouseMove(const IPoint& point)
{
    // Tested before a drag moves the picture, so the hover refers to the place where it was last
    // drawn.
    mouseOver = HitTestPixel(point);
    if (locked == 0 && contentPanelOpen && contentPanel)
        contentPanel->UpdateHover(point - ContentPanelOrigin());
    // Adds the mouse's movement instead of setting the position, so the picture keeps the spot
    // where it was grabbed.
    if (pressed && locked == 0) {
        x += static_cast<float>(point.x - lastMousePos.x);
        y += static_cast<float>(point.y - lastMousePos.y);
    }
    // Updated on moves without a press too; otherwise the first step of a drag would jump by the
    // whole distance since the last one.
    lastMousePos = point;
}

void QuestItem::MouseUp(const IPoint&) { pressed = false; }

// ---- the script and the tool-tip ---------------------------------------------------------------

void QuestItem::SendPersMessage(const std::string& itemName, const std::string& auraName, bool foundItem,
                                bool acceptChoose)
{
    Message pers("PersMessage");
    pers.getVariables().setString("itemName", itemName);
    pers.getVariables().setString("auraName", auraName);
    pers.getVariables().setBool("FoundItem", foundItem);
    pers.getVariables().setBool("AcceptChoose", acceptChoose);
    if (!scriptName.empty())
        CallLuaFunctionWithMessage(scriptName.c_str(), pers);
}

// True means that the item has its tip up. Show is called only while the tip is not shown, so
// repeated calls are fine. IsShown is virtual, so a findable item already pressed gives no tip.
bool QuestItem::ShowToolTip()
{
    if (!mouseOver || !toolTip || !IsShown())
        return false;
    if (!toolTip->shown)
        toolTip->Show(false);
    return true;
}

void QuestItem::HideToolTip()
{
    if (toolTip)
        toolTip->Hide(0.0f);
}

void QuestItem::HideToolTipNow()
{
    if (toolTip)
        toolTip->HideNow();
}

bool QuestItem::IsMouseUpHandled() const { return clickHandled; }

// ---- findable items -----------------------------------------------------------------------------

namespace {

// Marks a coordinate absent from the XML. A command cannot carry a real coordinate of -1000, since
// it would be left out.
const int kNoFoundCoordinate = -1000;

// The ranch scene (the widget "Garden" of the layer "Garden"), or null.
GUI::Widget* QuestRanch()
{
    Core::GUIManager& manager = Core::guiManager();
    Layer* layer = manager.HasLayer("Garden") ? manager.getLayer("Garden") : nullptr;
    return layer ? layer->getWidget("Garden") : nullptr;
}

void SendToQuestRanch(const Message& message)
{
    if (GUI::Widget* ranch = QuestRanch())
        ranch->AcceptMessage(message);
    else
        appLog.Write("QuestItem: no ranch scene for " + message.getPublisher(), "Gray");
}

} // namespace

// Hands the command to the controller, which passes it on. x and y are left out separately when
// absent, so the receiver can tell "no place given" from 0.
void SendQuestCommand(QuestController* controller, const OnFoundMessage& c)
{
    if (!controller)
        return;
    Message command("Quest Command");
    command.getVariables().setString("to", c.to);
    command.getVariables().setString("message", c.message);
    if (c.x != kNoFoundCoordinate)
        command.getVariables().setInt("x", c.x);
    if (c.y != kNoFoundCoordinate)
        command.getVariables().setInt("y", c.y);
    if (c.inMousePos)
        command.getVariables().setBool("inMousePos", true);
    controller->AcceptMessage(command);
}

// Missing attributes are logged, yet the command is still returned, with whatever is there. With
// readInMousePos false the result has inMousePos off, whatever the XML says.
OnFoundMessage ReadQuestCommand(const GardenXmlNode* m, const std::string& itemName, bool readInMousePos)
{
    for (const char* required : {"to", "message"})
        if (!HasGardenAttribute(m, required))
            appLog.Write("QuestItem: a command of " + itemName + " has no attribute " + required, "Gray");
    OnFoundMessage command;
    command.to = GardenAttribute(m, "to");
    command.message = GardenAttribute(m, "message");
    command.x = GardenIntAttribute(m, "x", kNoFoundCoordinate);
    command.y = GardenIntAttribute(m, "y", kNoFoundCoordinate);
    command.inMousePos = readInMousePos && IsTrue(m, "inMousePos", false);
    return command;
}

// Gives 0 for a null element, a missing attribute or a text that does not start with a number;
// "12abc" still reads 12.
int SavedQuestInt(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    int value = 0;
    if (!text || std::sscanf(text, "%d", &value) != 1)
        return 0;
    return value;
}

QuestItemFind::QuestItemFind(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                             QuestController* owner)
    : QuestItem(element, itemName, script, owner)
{
    findSelf = IsTrue(element, "FindSelf", false);
    countClicks = GardenIntAttribute(element, "CountClicks", 1);
    const std::string effect = GardenAttribute(element, "effectName");
    // An empty or missing effect name leaves the member's default in place.
    if (!effect.empty())
        effectName = effect;
    if (const GardenXmlNode* list = element ? element->first_node("OnFoundMessages") : nullptr) {
        for (const GardenXmlNode* m = list->first_node("message"); m; m = m->next_sibling("message"))
            onFoundMessages.push_back(ReadQuestCommand(m, itemName, true));
    }
    if (controller)
        controller->RegisterItemStatus(name, "find item", "not found");
}

bool QuestItemFind::MouseDown(const IPoint& point)
{
    // Called for its effect on pressed and the editing panel; its result is dropped, because the
    // checks below decide whether the press is used.
    QuestItem::MouseDown(point);
    if (!mouseOver || !IsShown() || taken || locked != 1 || !controller)
        return false;
    GUI::Widget* hub = controller->Hub();
    if (!hub)
        return false;
    Message query("Quest Command");
    query.getVariables().setString("Quest Message", "Get Active Item");
    // An empty reply means that the cursor holds nothing. With something in hand the press is
    // refused, so no second item can be picked up.
    if (!hub->QueryState(query).getPublisher().empty())
        return false;
    // Set before the hub is told: HitTestPixel and IsShown refuse the item from here on, so
    // another press cannot send GoToFindItem again. The taken flag follows later, in Found.
    cursorType = "AlreadyTakeItem";
    controller->SendToHub(Message("GoToFindItem", name));
    return true;
}

void QuestItemFind::MouseUp(const IPoint&) { pressed = false; }

void QuestItemFind::AcceptMessage(const Message& message)
{
    // "Find Quest Item" is obeyed without a name check, so it has to be sent to the right item;
    // "OnFindQuestItem" carries a name and is matched against it.
    if (message.is("Find Quest Item") || (message.is("OnFindQuestItem") && message.getData() == name))
        Found(message);
    else
        QuestItem::AcceptMessage(message);
}

void QuestItemFind::Found(const Message& message)
{
    clickHandled = false;
    const IPoint centre(GardenTrunc(x) + GetWidth() / 2, GardenTrunc(y) + GetHeight() / 2);
    Message found("Find Item");
    VariableSet& values = found.getVariables();
    values.setString("type", GetTypeName());
    values.setString("name", name);
    values.setString("nameTex", textureName);
    values.setFloat("size", scale);
    values.setFloat("angle", angle);
    values.setPoint("posCenter", centre);
    values.setInt("CountClicks", countClicks);
    values.setString("effectName", effectName);
    // Lets a derived kind add its values while the message is still being built; it has to come
    // before the send.
    AddFoundValues(found);
    if (controller)
        controller->SendToHub(found);
    taken = true;
    // The commands run once: the list is emptied before they run, so a
    // find that a command causes does not repeat them. They run before the
    // script hears of the find: a script that saves the quest then saves
    // the items they showed.
    std::vector<OnFoundMessage> commands;
    commands.swap(onFoundMessages);
    for (const OnFoundMessage& c : commands)
        SendQuestCommand(controller, c);
    if (controller)
        controller->SetItemStatus(name, "find");
    SendPersMessage(name, "", true, false);
    if (playSample)
        gameSounds().PlaySample("quest_item_found", false);
    QuestItem::AcceptMessage(message);
}

Message QuestItemFind::QueryState(const Message& query)
{
    if (query.is("Get Hint Parametres"))
        return Message("name", name);
    return Message();
}

// Narrower than the base: the item counts as gone from the press on, even though it is still drawn
// until it is hidden.
bool QuestItemFind::IsShown() const { return QuestItem::IsShown() && cursorType != "AlreadyTakeItem"; }
std::string QuestItemFind::GetTypeName() const { return "QuestItemFind"; }
std::string QuestItemFind::GetCursorType() const { return cursorType.empty() ? "cursor_take" : cursorType; }

void QuestItemFind::SaveState(TiXmlElement* element)
{
    QuestItem::SaveState(element);
    if (element)
        element->SetAttribute("countClicks", std::to_string(countClicks));
}

// A save without the attribute sets the count to 0, not back to the value from the XML.
void QuestItemFind::LoadState(TiXmlElement* element)
{
    QuestItem::LoadState(element);
    countClicks = SavedQuestInt(element, "countClicks");
}

// Reads a two-level list: each Action node holds options, and each option names the item it waits
// for and what comes next. Without ChangeOptions the item works as a plain findable one with an
// empty list.
QuestItemFindWithAura::QuestItemFindWithAura(const GardenXmlNode* element, const std::string& itemName,
                                             const std::string& script, QuestController* owner)
    : QuestItemFind(element, itemName, script, owner)
{
    const GardenXmlNode* options = element ? element->first_node("ChangeOptions") : nullptr;
    if (!options) {
        appLog.Write("QuestItem: " + itemName + " has no ChangeOptions; it changes into nothing", "Gray");
        return;
    }
    for (const GardenXmlNode* a = options->first_node("Action"); a; a = a->next_sibling("Action")) {
        std::vector<AuraOption> action;
        for (const GardenXmlNode* o = a->first_node("options"); o; o = o->next_sibling("options")) {
            for (const char* required : {"nameWaitItem", "nextName", "nextTex"})
                if (!HasGardenAttribute(o, required))
                    appLog.Write("QuestItem: an option of " + itemName + " has no attribute " + required, "Gray");
            AuraOption option;
            option.nameWaitItem = GardenAttribute(o, "nameWaitItem");
            option.nextName = GardenAttribute(o, "nextName");
            option.nextTex = GardenAttribute(o, "nextTex");
            option.nextEffect = GardenAttribute(o, "nextEffect");
            option.countClick = GardenIntAttribute(o, "CountClick", -1);
            // The aura that may follow is registered as hidden right away, so the controller has a
            // status for it before the change happens.
            if (controller)
                controller->RegisterItemStatus(option.nextName, "aura", "hide");
            action.push_back(option);
        }
        // An Action without options is kept as an empty list, so the numbers in AddFoundValues
        // still match the order in the XML.
        actions.push_back(action);
    }
}

// Goes past QuestItemFind to the base, so "OnFindQuestItem" does not start a find for this kind;
// only "Find Quest Item" does.
void QuestItemFindWithAura::AcceptMessage(const Message& message)
{
    if (message.is("Find Quest Item"))
        Found(message);
    else
        QuestItem::AcceptMessage(message);
}

std::string QuestItemFindWithAura::GetTypeName() const { return "FindQuestItemWithAura"; }

void QuestItemFindWithAura::AddFoundValues(Message& found)
{
    VariableSet& values = found.getVariables();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        for (std::size_t j = 0; j < actions[i].size(); ++j) {
            const AuraOption& option = actions[i][j];
            // Flattens the two levels into key names: the second option of the first Action is
            // stored as "Action0nameWaitItem1", "Action0nextName1" and so on. No counts are sent,
            // and the receiver depends on this exact spelling.
            const std::string a = "Action" + std::to_string(i);
            const std::string n = std::to_string(j);
            values.setString(a + "nameWaitItem" + n, option.nameWaitItem);
            values.setString(a + "nextName" + n, option.nextName);
            values.setString(a + "nextTex" + n, option.nextTex);
            values.setString(a + "effectName" + n, option.nextEffect);
            values.setInt(a + "countClick" + n, option.countClick);
        }
    }
}

QuestBench::QuestBench(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                       QuestController* owner)
    : QuestItemFind(element, itemName, script, owner)
{
    // Sent on construction whatever the item's state, so a bench that was saved as hidden has to
    // be taken away again by LoadState.
    SendToQuestRanch(Message("QuestAppearBench"));
}

void QuestBench::AcceptMessage(const Message& message)
{
    // Calls the base and not QuestItemFind, so find messages do not reach Found for a bench. The
    // base handles HIDE first, so the item's own state has changed before the ranch hears of it.
    QuestItem::AcceptMessage(message);
    if (message.is("HIDE"))
        SendToQuestRanch(Message("QuestBenchDisappear"));
}

void QuestBench::SaveState(TiXmlElement* element) { QuestItem::SaveState(element); }

// Replays HIDE as a message instead of setting the state, so that the controller's status and the
// ranch follow as well. Any other saved state is ignored and the one from construction stays.
void QuestBench::LoadState(TiXmlElement* element)
{
    const char* state = element ? element->Attribute("showState") : nullptr;
    if (state && std::string(state) == "HIDE")
        AcceptMessage(Message("HIDE"));
}

// This factory and the two below return a new object through a plain pointer; the caller takes
// ownership and has to delete it.
QuestItem* CreateQuestItemFind(const GardenXmlNode* element, const std::string& name, const std::string& script,
                               QuestController* controller)
{
    return new QuestItemFind(element, name, script, controller);
}

QuestItem* CreateQuestItemFindWithAura(const GardenXmlNode* element, const std::string& name,
                                       const std::string& script, QuestController* controller)
{
    return new QuestItemFindWithAura(element, name, script, controller);
}

QuestItem* CreateQuestBench(const GardenXmlNode* element, const std::string& name, const std::string& script,
                            QuestController* controller)
{
    return new QuestBench(element, name, script, controller);
}
