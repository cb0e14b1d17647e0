/*
 * Shows the player's ranches as a row of slots, each with a screenshot and a name, followed by
 * free or locked slots. Settings text goes through InitPanel and InitPanelText to Build, which
 * reads the layout and creates the slots from the ranches known at that moment. Mouse events are
 * turned into panel coordinates and handed to the cancel button and the slots; a slot acts on
 * release, by a message to the panel or to the message manager. The panel answers by storing the
 * picture size, drawing the ranch scene into a JPEG and passing the start message on. That order
 * matters, because the picture is named after the ranch active when it is taken.
 */
#include "frontend/MyManorsPanel.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "controls/HandButton.h"

#include "core/DiskFiles.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <set>

const char* const MyManorsPanel::kSettingsFile = "MyManorsPanel_Settings.xml";

namespace {

const char* const kLogTitle = "Manors";
// The largest screenshot a script may ask for, in pixels a side.
const int kMaxScreenshotSide = 4096;
// Bound for coordinates taken from the settings. It is small enough for int subtraction of mouse
// points and for exact storage in a float.
const long long kFarPlace = 1000000;

typedef rapidxml::xml_node<char> Node;

Render::Texture* TextureById(const std::string& id) { return Core::resourceManager.GetTexture(id, true); }

// Ranch data and local values are read here only after this check, so the panel can also be built
// with no active player.
bool HasPlayer() { return gameInfo.GetActivePlayerShared() != nullptr; }

// The id becomes a file name, so only the digits 0 to 9 pass: "12" does, while "", "-1" and "1.5"
// do not.
bool IsDecimalId(const std::string& id)
{
    if (id.empty())
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Logs the missing parts of the settings file once, after reading it.
struct Gaps
{
    // Collected while Build reads, so that Report can write a single log line for the whole file
    // instead of one per gap.
    void Note(const std::string& what) { missing.push_back(what); }
    void Report(const std::string& file) const
    {
        if (missing.empty())
            return;
        std::string list;
        for (const std::string& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        appLog.WriteError(kLogTitle, file + " lacks " + list + "; defaults taken");
    }
    std::vector<std::string> missing;
};

// Returns null and notes the gap when the element is missing. Text and Int accept that null, so
// callers can pass the result straight on.
const Node* Child(const Node* parent, const char* name, const std::string& path, Gaps& gaps)
{
    const Node* child = parent ? parent->first_node(name) : nullptr;
    if (!child)
        gaps.Note("\"" + path + "\"");
    return child;
}

std::string Text(const Node* e, const char* name, const std::string& path, Gaps& gaps)
{
    const rapidxml::xml_attribute<char>* a = e ? e->first_attribute(name) : nullptr;
    if (!a) {
        // Noted only when the element itself exists. A missing "ClippingRect" is thus listed once,
        // without its four attributes as well.
        if (e)
            gaps.Note(path + "@" + name);
        return std::string();
    }
    return std::string(a->value(), a->value_size());
}

// The default stands only for a missing element or attribute. One that is present but holds no
// digits gives 0, so shiftBetweenSlots="abc" yields 0 and not 10.
int Int(const Node* e, const char* name, int def, const std::string& path, Gaps& gaps)
{
    const rapidxml::xml_attribute<char>* a = e ? e->first_attribute(name) : nullptr;
    if (!a) {
        if (e)
            gaps.Note(path + "@" + name);
        return def;
    }
    // As "%d" reads it, a number beyond int held to its ends.
    const long long value = std::strtoll(std::string(a->value(), a->value_size()).c_str(), nullptr, 10);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int Near(long long v) { return int(std::clamp(v, -kFarPlace, kFarPlace)); }

// An empty rectangle when the picture is missing; Build then spaces the slots by shiftBetweenSlots
// alone.
IRect EmptySlotRect()
{
    Render::Texture* t = TextureById("MyManorsPanel_EmptySlot");
    return t ? t->GetBitmapRect() : IRect();
}

IPoint StandardSize()
{
    Render::Texture* t = TextureById("MyManorsPanel_StandartScreenShot");
    return t ? IPoint(t->GetBitmapRect().width, t->GetBitmapRect().height) : IPoint();
}

void DrawAt(Render::Texture* texture, int x, int y)
{
    if (texture)
        texture->Draw(IPoint(x, y));
}

// Adds the standard screenshot's size, which StoreSize reads back in AcceptMessage. Without that
// picture the size is 0 x 0, and SaveScreenshot then refuses to take one.
Message SizedMessage(const std::string& name, const std::string& data)
{
    Message message(name, data);
    const IPoint size = StandardSize();
    message.getVariables().setInt("Width", size.x);
    message.getVariables().setInt("Height", size.y);
    return message;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast would give 2 and
// -2.
int RoundHalfAway(float v) { return int(std::lround(v)); }

} // namespace

// ---- MyManorsLock ---------------------------------------------------------------------------

namespace {

Render::Texture* SmoothClamped(const char* id)
{
    Render::Texture* t = TextureById(id);
    if (t) {
        t->SetFilter(1);
        t->SetAddressMode(1);
    }
    return t;
}

} // namespace

// Also puts the lock back to rest, so a slot that runs Init starts with a lock that is not
// swinging.
void MyManorsLock::LoadTextures()
{
    lockTexture = SmoothClamped("#MyManorsLock");
    frontTexture = SmoothClamped("#MyManorsLock1");
    backTexture = SmoothClamped("#MyManorsLock2");
    pivot = IPoint(56, 81);
    position = IPoint(0, 17);
    angle = 0.0f;
    speed = 0.0f;
}

// Draws back, lock and front in that order, so the turning piece lies between two still ones. The
// inner matrix pair confines the rotation to the middle picture.
void MyManorsLock::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    DrawAt(backTexture, -54, -80);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0.0f, -2.0f, 0.0f));
    // One angle drives all three axes: an angle of 10 turns the lock by 4.4 about x, 3.3 about y
    // and 10 about z.
    renderDevice.Rotate(Vector3(1.0f, 0.0f, 0.0f), 0.44f * angle);
    renderDevice.Rotate(Vector3(0.0f, 1.0f, 0.0f), 0.33f * angle);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    // Drawn back by the pivot so that this point of the picture sits at the origin and stays put
    // while the rest turns.
    DrawAt(lockTexture, -pivot.x, -pivot.y);
    renderDevice.PopMatrix();
    DrawAt(frontTexture, -54, -80);
    renderDevice.PopMatrix();
}

// ---- MyManorsPanel::Slot --------------------------------------------------------------------

MyManorsPanel::Slot::Slot(MyManorsPanel* panel) : panel(panel)
{
    backTexture = TextureById("MyManorsPanel_SlotBack");
    frontTexture = TextureById("MyManorsPanel_SlotForw");
    emptyTexture = TextureById("MyManorsPanel_EmptySlot");
    standardScreenshot = TextureById("MyManorsPanel_StandartScreenShot");
}

MyManorsPanel::Slot::~Slot() = default;

// Sets the slot's state, which drawing and clicks go by: 2 is an existing ranch, 1 a free slot, 0
// a locked one. An empty id means no ranch; such a slot is free only with an active player whose
// "EndOfGameShowed" is set.
void MyManorsPanel::Slot::Init(const IPoint& at, const std::string& id)
{
    position = at;
    ranchId = id;
    if (const TText* text = GUI::services().GetText("EmptyFarmText"))
        emptyFarmText = *text;
    if (!id.empty()) {
        state = 2;
        ranchName = HasPlayer() ? gameInfo.GetRanch(id).ranchName : std::string();
        // Asked for without logging: an id that cannot name a file just leaves the standard
        // screenshot in place.
        const std::string path = ScreenshotPath(id, false);
        if (!path.empty() && DiskFileExists(path)) {
            std::unique_ptr<Render::Texture> picture(new Render::Texture(path, false, 0));
            // A file that exists may still not decode. The size is checked before the upload, and
            // a rejected picture is freed here, leaving `screenshot` unset so that Draw falls
            // back.
            if (picture->GetBitmapRect().width > 0 && picture->GetBitmapRect().height > 0) {
                picture->Upload();
                screenshot = std::move(picture);
            } else {
                appLog.WriteError(kLogTitle, path + " is no picture; the standard one is shown");
            }
        }
    } else {
        ranchName.clear();
        state = HasPlayer() && gameInfo.getLocalBool("EndOfGameShowed", false) ? 1 : 0;
    }
    lock.LoadTextures();
}

// Hover and press run as two timers held between 0 and their maximum, so both effects fade in and
// out instead of jumping. Leaving the slot with the button down fades the press but keeps
// `pressed`, so coming back before the release resumes it.
void MyManorsPanel::Slot::Update(float dt)
{
    lock.Update(dt);
    if (hovered) {
        hoverTime = std::min(hoverTimeMax, hoverTime + dt);
        if (pressed)
            pressTime = std::min(pressTimeMax, pressTime + dt);
        else
            pressTime = std::max(0.0f, pressTime - dt);
    } else {
        hoverTime = std::max(0.0f, hoverTime - dt);
        pressTime = std::max(0.0f, pressTime - dt);
    }
    // The offsets follow the timers linearly: half the hover time gives (-1.5, 2.5). Fully hovered
    // and pressed, Draw adds both to (-1, 2).
    hoverOffset = LerpPoint(FPoint(0.0f, 0.0f), FPoint(-3.0f, 5.0f), hoverTime / hoverTimeMax);
    pressOffset = LerpPoint(FPoint(0.0f, 0.0f), FPoint(2.0f, -3.0f), pressTime / pressTimeMax);
}

// Fills the empty slot's rectangle with black; v is the opacity and must stay within 0 to 255 to
// survive the cast to a byte.
void MyManorsPanel::Slot::DrawShade(float v)
{
    if (!emptyTexture)
        return;
    const IRect r = emptyTexture->GetBitmapRect();
    GUI::services().PushColor(Color(0, 0, 0, uint8_t(int(v))));
    GUI::services().DrawTextureRect(nullptr, 0.0f, 0.0f, float(r.width), float(r.height), 0.0f, 1.0f, 0.0f, 1.0f);
    GUI::services().PopColor();
}

void MyManorsPanel::Slot::Draw()
{
    const IRect size = emptyTexture ? emptyTexture->GetBitmapRect() : IRect();
    const int halfW = size.width / 2, halfH = size.height / 2;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x) + offset.x, float(position.y) + offset.y, 0.0f));
    // Drawn before the hover and press shift, so this shade stays in place while the slot moves
    // off it. The one at the end of Draw comes after the shift and darkens the slot itself while
    // pressed.
    DrawShade(float(Math::Lerp(0.0f, 100.0f, hoverTime / hoverTimeMax)));
    renderDevice.Translate(Vector3(hoverOffset.x + pressOffset.x, hoverOffset.y + pressOffset.y, 0.0f));
    if (state == 0) {
        DrawAt(emptyTexture, 0, 0);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(lockPosition.x), float(lockPosition.y), 0.0f));
        lock.Draw();
        renderDevice.PopMatrix();
    } else if (state == 1) {
        DrawAt(backTexture, 0, 0);
        emptyFarmText.Draw(float(halfW), float(halfH));
        SetCurrentFont("HintFont");
        const TText* newFarm = GUI::services().GetText("NewFarmText");
        PrintText(halfW, captionY, newFarm ? newFarm->GetText() : std::string(), 1.0f, 2, false);
    } else {
        DrawAt(backTexture, 0, 0);
        // Lies between the back and front pictures, so the front one covers its edges. The slot's
        // own picture wins over the standard one.
        DrawAt(screenshot ? screenshot.get() : standardScreenshot, screenshotPosition.x, screenshotPosition.y);
        DrawAt(frontTexture, 0, 0);
        SetCurrentFont("HintFont");
        PrintText(halfW, captionY, ranchName, 1.0f, 2, false);
    }
    DrawShade(float(Math::Lerp(0.0f, 20.0f, pressTime / pressTimeMax)));
    renderDevice.PopMatrix();
}

void MyManorsPanel::Slot::MouseMove(const IPoint& point)
{
    // Leaves out the hover and press offsets on purpose of a steady hit area: the slot shifts when
    // hovered, and counting that could move its edge from under the pointer and make it flicker.
    const IPoint local(point.x - RoundHalfAway(float(position.x) + offset.x),
                       point.y - RoundHalfAway(float(position.y) + offset.y));
    const bool was = hovered;
    // The empty slot's picture is the hit mask in all three states. Without that texture the slot
    // can never be hovered, and so never picked.
    hovered = emptyTexture && !emptyTexture->IsTransparent(local.x, local.y);
    if (hovered && !was) {
        GUI::services().PlaySample("ButtonOnMouse");
        GUI::services().CursorShowActive();
    }
}

bool MyManorsPanel::Slot::MouseDown(const IPoint& point)
{
    lock.MouseMove(point);
    if (!hovered)
        return false;
    // Set in each state, before the return value is decided, so a free slot can still be picked on
    // release although false is returned for it.
    pressed = true;
    if (state == 2) {
        GUI::services().PlaySample("ButtonClick");
        GUI::services().CursorShowPressed();
        return true;
    }
    // The first draw sets the strength, the second the direction. A first draw of 16384 gives 0.5
    // * 6 + 4 = 7; a second draw below 16384 makes it -7.
    const float r1 = float(RandomDraw()) / 32768.0f;
    const float r2 = float(RandomDraw()) / 32768.0f;
    float impulse = r1 * 6.0f + 4.0f;
    if (int(r2 * 2.0f) == 0)
        impulse = -impulse;
    lock.Push(impulse);
    return false;
}

// A pick needs press and release over the same slot. Releasing elsewhere only clears `pressed`.
void MyManorsPanel::Slot::MouseUp()
{
    if (!hovered) {
        pressed = false;
        return;
    }
    GUI::services().CursorShowActive();
    if (!pressed)
        return;
    pressed = false;
    if (!HasPlayer())
        return;
    // Tested before the state, so picking the ranch already being played closes the panel instead
    // of starting that ranch again.
    if (ranchId == gameInfo.GetActiveRanchId()) {
        Core::messageManager.putMessage(Message("CancelButton", "press"));
    } else if (state == 2) {
        // Handed to the panel directly rather than to the message manager, so the screenshot is
        // taken before the panel passes the message on.
        panel->AcceptMessage(SizedMessage("StartRanch", ranchId));
    } else if (state == 1) {
        const std::string id = NewRanchId();
        gameInfo.AddRanch(id);
        // The picture is filed under the active ranch, not under the id carried here. It is
        // requested before "NewFarm" goes out, while the garden scene is still the one to keep.
        panel->AcceptMessage(SizedMessage("CreateScreenshot", id));
        Core::messageManager.putMessage(Message("NewFarm", id));
    }
}

// ---- MyManorsPanel --------------------------------------------------------------------------

MyManorsPanel::MyManorsPanel(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    // The slots reflect the player and ranches at construction; later changes show only after an
    // "InitPanel" message.
    InitPanel();
}

MyManorsPanel::~MyManorsPanel() = default;

// Makes a player name usable as one folder name: "A/b" becomes "A%2Fb" and ".." becomes "%2E%2E".
// The percent sign is encoded too, so two different names never give the same text.
std::string MyManorsPanel::EncodeName(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '_' || c == '-';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string MyManorsPanel::ScreenshotFolder()
{
    const std::string player = HasPlayer() ? gameInfo.getLocalString("ActivePlayer", "") : std::string();
    return userFolder + "ScreenShots/" + EncodeName(player);
}

// Returns an empty path for an id that is not all digits; callers must test for that. `log`
// chooses whether the refusal is written down.
std::string MyManorsPanel::ScreenshotPath(const std::string& ranchId, bool log)
{
    if (!IsDecimalId(ranchId)) {
        if (log)
            appLog.WriteError(kLogTitle, "the ranch id \"" + ranchId + "\" is no number; no screenshot is kept");
        return std::string();
    }
    return ScreenshotFolder() + "/" + ranchId + ".jpg";
}

// Takes the lowest unused number, so gaps are filled: with "0", "1" and "3" in use the result is
// "2". The id is not reserved until AddRanch is called with it.
std::string MyManorsPanel::NewRanchId()
{
    std::set<std::string> used;
    const int n = HasPlayer() ? gameInfo.GetNumberOfRanches() : 0;
    for (int i = 0; i < n; ++i)
        if (std::optional<std::string> id = gameInfo.GetRanchIdByIndex(i))
            used.insert(*id);
    // n ids cannot fill all of 0..n.
    for (int i = 0;; ++i) {
        const std::string id = std::to_string(i);
        if (!used.count(id))
            return id;
    }
}

void MyManorsPanel::InitPanel()
{
    // Emptied before reading, so a failed reload leaves an empty panel and not the old slots.
    slots.clear();
    cancelButton.reset();
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kSettingsFile, text, kMaxSettingsSize, kMaxSettingsDepth, found)) {
        if (!found)
            ReportAssertion("Assertion failed", "File MyManorsPanel_Settings.xml not found!!", ".\\src\\MyManorsPanel",
                            371);
        return;
    }
    InitPanelText(text, kSettingsFile);
}

// The parsed nodes live in `document` and may point into `text`, so Build has to finish inside
// this call and copy whatever it keeps.
void MyManorsPanel::InitPanelText(std::vector<char>& text, const std::string& file)
{
    slots.clear();
    cancelButton.reset();
    rapidxml::xml_document<char> document;
    const Node* root = ParseSettingsText(document, text, kLogTitle, file, "the panel stays empty");
    if (!root)
        return;
    Build(root, file);
}

void MyManorsPanel::Build(const Node* root, const std::string& file)
{
    Gaps gaps;
    const Node* buttons = Child(root, "Buttons", "Buttons", gaps);
    // Looked up only when "Buttons" exists, so a missing parent is not reported together with its
    // child.
    const Node* cancel = buttons ? Child(buttons, "CancelButton", "Buttons/CancelButton", gaps) : nullptr;
    if (cancel) {
        const char* path = "CancelButton";
        cancelButton.reset(new HandButtonSimple(
            Text(cancel, "name", path, gaps), this, Near(Int(cancel, "x", 0, path, gaps)), Near(Int(cancel, "y", 0, path, gaps)),
            TextureById(Text(cancel, "textureNormal", path, gaps)), TextureById(Text(cancel, "textureActive", path, gaps)),
            TextureById(Text(cancel, "texturePressed", path, gaps))));
    }
    shiftBetweenSlots = Int(Child(root, "MoveOptions", "MoveOptions", gaps), "shiftBetweenSlots", 10, "MoveOptions",
                            gaps);
    const Node* shift = Child(root, "ShiftSlots", "ShiftSlots", gaps);
    shiftSlots = IPoint(Int(shift, "x", 0, "ShiftSlots", gaps), Int(shift, "y", 0, "ShiftSlots", gaps));
    const Node* clip = Child(root, "ClippingRect", "ClippingRect", gaps);
    clippingRect = IRect(Int(clip, "x", 0, "ClippingRect", gaps), Int(clip, "y", 0, "ClippingRect", gaps),
                         Int(clip, "width", 0, "ClippingRect", gaps), Int(clip, "height", 0, "ClippingRect", gaps));
    gaps.Report(file);

    const int width = EmptySlotRect().width;
    const int n = HasPlayer() ? gameInfo.GetNumberOfRanches() : 0;
    // Rounds up to whole rows and always leaves at least one slot without a ranch. With
    // slotsPerRow at 3, 4 ranches give 4 - 1 + 3 = 6 slots, and 3 ranches also give 6.
    const int total = n - n % slotsPerRow + slotsPerRow;
    for (int i = 0; i < total; ++i) {
        std::string id;
        // An index without an id yields an empty string, and the slot is then set up as one
        // without a ranch.
        if (i < n)
            id = gameInfo.GetRanchIdByIndex(i).value_or(std::string());
        auto slot = std::make_shared<Slot>(this);
        // Places far beyond any screen are held back so that mouse points
        // can still be taken relative to them.
        const long long x = (long long)shiftSlots.x + ((long long)width + shiftBetweenSlots) * i;
        // All slots share one y and run to the right. With a shift of 20, a width of 200 and a gap
        // of 10, slot 2 lies at 20 + 210 * 2 = 440.
        slot->Init(IPoint(Near(x), Near(shiftSlots.y)), id);
        slots.push_back(slot);
    }
}

// A missing or non-numeric value becomes 0, which SaveScreenshot later refuses; a malformed
// message therefore costs the picture but nothing else.
void MyManorsPanel::StoreSize(const Message& message)
{
    VariableSet variables = message.getVariables();
    auto size = [&variables](const char* name) {
        try {
            return variables.findName(name) ? variables.getInt(name) : 0;
        } catch (const std::exception&) {
            appLog.WriteError(kLogTitle, std::string("the screenshot's \"") + name + "\" is no number");
            return 0;
        }
    };
    screenshotWidth = size("Width");
    screenshotHeight = size("Height");
}

// The result of the save is not passed on, so a ranch still starts when no picture could be made.
void MyManorsPanel::CreateScreenshot()
{
    Layer* layer = Core::guiManager().HasLayer("Garden") ? Core::guiManager().getLayer("Garden") : nullptr;
    GUI::Widget* garden = layer && layer->HasWidget("Garden") ? layer->getWidget("Garden") : nullptr;
    if (!garden) {
        appLog.WriteError(kLogTitle, "no ranch widget \"Garden\" on a layer \"Garden\"; no screenshot is taken");
        return;
    }
    // The ranch's ground lies on the layer below the scene: the layer's
    // visible top-level widgets before the scene are drawn first.
    std::vector<GUI::Widget*> backdrop;
    for (GUI::Widget* widget : layer->GetWidgets()) {
        // Widgets from the scene onward are left out, which keeps whatever the layer draws over
        // the garden off the picture.
        if (widget == garden)
            break;
        if (widget->getParentName().empty() && widget->isVisible())
            backdrop.push_back(widget);
    }
    SaveScreenshot(*garden, backdrop);
}

// Draws the backdrop and then the scene into a temporary target and writes it as the active
// ranch's JPEG. False means no file was written: no player, an unusable id, a side outside 1 to
// 4096, no target, or a failed write.
bool MyManorsPanel::SaveScreenshot(GUI::Widget& scene, const std::vector<GUI::Widget*>& backdrop)
{
    if (!HasPlayer())
        return false;
    const std::string path = ScreenshotPath(gameInfo.GetActiveRanchId(), true);
    if (path.empty())
        return false;
    const int w = screenshotWidth, h = screenshotHeight;
    if (w < 1 || h < 1 || w > kMaxScreenshotSide || h > kMaxScreenshotSide) {
        appLog.WriteError(kLogTitle, "a screenshot of " + std::to_string(w) + " x " + std::to_string(h) +
                                         " pixels is not taken");
        return false;
    }
    // Widgets draw in screen coordinates, so the whole screen is shrunk to the picture: 256 pixels
    // for a 1024-pixel screen give 0.25. The axes scale separately, so a different aspect ratio
    // stretches the image.
    const float sx = float(w) / float(renderDevice.GetScreenWidth());
    const float sy = float(h) / float(renderDevice.GetScreenHeight());
    Render::Target* target = Render::CreateTarget(w, h);
    if (!target)
        return false;
    Render::BeginRenderToTarget(target, Color(255, 0, 0, 255));
    renderDevice.PushMatrix();
    renderDevice.Scale(sx, sy, 1.0f);
    for (GUI::Widget* widget : backdrop)
        widget->DrawAll();
    scene.DrawAll();
    renderDevice.PopMatrix();
    Render::EndRenderToTarget();
    CreateDirectories(ScreenshotFolder());
    const bool saved = target->SaveJpeg(path, 80);
    if (!saved)
        appLog.WriteError(kLogTitle, "the screenshot " + path + " could not be written");
    // Reached whether or not the write succeeded, so the target is released in both cases.
    Render::DeleteTarget(target);
    return saved;
}

void MyManorsPanel::AcceptMessage(const Message& message)
{
    if (message.is("InitPanel")) {
        InitPanel();
    } else if (message.is("StartRanch")) {
        // The size has to be stored first because the screenshot uses it, and the message goes on
        // last so that the old ranch is pictured before anything reacts to the start.
        StoreSize(message);
        CreateScreenshot();
        Core::messageManager.putMessage(message);
    } else if (message.is("CreateScreenshot")) {
        StoreSize(message);
        CreateScreenshot();
    } else if (message.is("KeyPress") && gameInfo.getGlobalBool("DevMode", false)) {
        const std::string& key = message.getData();
        if (key == "114") {
            InitPanel();
        } else if ((key == "101" || key == "119") && HasPlayer()) {
            // Key "101" sets the flag and "119" clears it; the rebuild then shows the slots
            // without a ranch as free or locked.
            gameInfo.setLocalBool("EndOfGameShowed", key == "101");
            InitPanel();
        }
    }
}

void MyManorsPanel::Update(float dt)
{
    if (cancelButton)
        cancelButton->Update(dt);
    for (auto& slot : slots)
        slot->Update(dt);
}

void MyManorsPanel::Draw()
{
    const IPoint at = getPosition();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(at.x), float(at.y), 0.0f));
    renderDevice.PushClipRect(float(clippingRect.x), float(clippingRect.y), float(clippingRect.width),
                              float(clippingRect.height), 0x01010101u);
    for (auto& slot : slots)
        slot->Draw();
    // Ended before the cancel button is drawn, so the button is not cut off by the slots' clipping
    // rectangle and lies above them.
    renderDevice.PopClipRect();
    if (cancelButton)
        cancelButton->Draw(IPoint(0, 0), 1.0f);
    renderDevice.PopMatrix();
}

void MyManorsPanel::MouseMove(const IPoint& point)
{
    const IPoint q(point.x - getPosition().x, point.y - getPosition().y);
    if (cancelButton) {
        bool handled = false;
        cancelButton->MouseMove(q, &handled);
    }
    for (auto& slot : slots)
        slot->MouseMove(q);
}

bool MyManorsPanel::MouseDown(const IPoint& point)
{
    const IPoint q(point.x - getPosition().x, point.y - getPosition().y);
    // A press taken by the cancel button stops here and never reaches a slot lying under it.
    if (cancelButton && cancelButton->MouseDown(q))
        return true;
    for (auto& slot : slots)
        slot->MouseDown(q);
    // The slots' answers are dropped, so a press on a slot is not reported as handled.
    return false;
}

void MyManorsPanel::MouseUp(const IPoint& point)
{
    const IPoint q(point.x - getPosition().x, point.y - getPosition().y);
    if (cancelButton)
        cancelButton->MouseUp(q);
    // A pick may rebuild the slots (a script answering at once): walk a copy.
    const std::vector<std::shared_ptr<Slot>> current = slots;
    // The copied pointers also keep each slot alive while its own MouseUp is running, even if
    // `slots` is cleared meanwhile. Every slot is told, since each has to drop its own `pressed`.
    for (auto& slot : current)
        slot->MouseUp();
}

GUI::Widget* CreateMyManorsPanel(TiXmlElement* element)
{
    return new MyManorsPanel(GUI::WidgetNameOf(element), element);
}
