/*
 * Turns XML elements into scene items, animates them and draws them through the render device.
 * Constructors pull their values through the BonusXml readers, which replace what is absent by 0,
 * empty or null and note it in the shared gap list, so the drawing code mostly needs only null
 * checks on pictures and texts. In the quest guide, control runs from mouse to slider handle, from
 * there through GuideWindow::Update to the clipping screen's scroll offset, and on to its Draw.
 * The slider's MouseDown relies on hover flags set by the preceding MouseMove.
 */
#include "frontend/BonusItems.h"

#include "base/GameInfo.h"
#include "controls/HandButton.h"
#include "controls/WideScreen.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "people/LittlePeople.h"
#include "gui/SmoothStateVisual.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

// An empty id gives null without asking the resource manager; the items take a null picture as
// nothing to draw.
Render::Texture* TextureById(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

float Length(const FPoint& a, const FPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The item of a quest or guide element by its exact type; null for others.
BonusItemPtr MakeChild(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps, bool textures,
                       bool guideParts)
{
    // Read directly and not through BonusXmlText, so an element without a type is dropped without
    // a gap being noted.
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute("type");
    const std::string type = attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
    // The two flags limit nesting: a guide window accepts sliders and clipping screens, a clipping
    // screen accepts pictures and texts. A clipping screen therefore cannot contain another one,
    // and construction cannot recurse.
    if (textures && type == "BonusTexture")
        return std::make_shared<BonusTexture>(element, owner, gaps);
    if (textures && type == "BonusText")
        return std::make_shared<BonusText>(element, owner, gaps);
    if (guideParts && type == "BonusSlider")
        return std::make_shared<BonusSlider>(element, owner, gaps);
    if (guideParts && type == "ClippingScreen")
        return std::make_shared<ClippingScreen>(element, owner, gaps);
    return nullptr;
}

// Calls f for the direct children of that name in file order. A null parent visits nothing, which
// ClippingScreen relies on when no quest matches.
template <class F> void ForEachElement(const BonusXmlNode* parent, const char* name, F f)
{
    if (!parent)
        return;
    for (const BonusXmlNode* e = parent->first_node(name); e; e = e->next_sibling(name))
        if (e->type() == rapidxml::node_element)
            f(e);
}

// Returns a button even when the element or its Textures child is absent, with null pictures and
// place (0, 0). BonusSlider depends on this, as it uses both arrows without a null check.
std::unique_ptr<HandButtonSimple> ReadArrowButton(const BonusXmlNode* element, const char* name,
                                                  GUI::Widget* owner, BonusXmlGaps* gaps)
{
    const BonusXmlNode* textures = BonusXmlChild(element, "Textures", gaps);
    Render::Texture* normal = textures ? TextureById(BonusXmlText(textures, "textureNormal", gaps)) : nullptr;
    Render::Texture* active = textures ? TextureById(BonusXmlText(textures, "textureActive", gaps)) : nullptr;
    Render::Texture* pressed = textures ? TextureById(BonusXmlText(textures, "texturePressed", gaps)) : nullptr;
    const int x = element ? BonusXmlInt(element, "x", gaps) : 0;
    const int y = element ? BonusXmlInt(element, "y", gaps) : 0;
    return std::unique_ptr<HandButtonSimple>(new HandButtonSimple(name, owner, x, y, normal, active, pressed));
}

} // namespace

// ---- reading -------------------------------------------------------------------------------

void BonusXmlGaps::Note(const std::string& what)
{
    // The linear search keeps the entries unique and in the order met: ten items lacking "x" leave
    // a single "Item@x".
    if (std::find(gaps.begin(), gaps.end(), what) == gaps.end())
        gaps.push_back(what);
}

// Joins the gaps into one log line, such as "file: missing Item@x, Item/attributes (read as 0 or
// empty)". Clearing the list afterwards lets the same object serve for another file without
// repeating old entries.
void BonusXmlGaps::Report(const std::string& file)
{
    if (gaps.empty())
        return;
    std::string list;
    for (const std::string& gap : gaps)
        list += (list.empty() ? "" : ", ") + gap;
    appLog.WriteError("Bonus", file + ": missing " + list + " (read as 0 or empty)");
    gaps.clear();
}

namespace {

// Names a place in the settings: "Item@x" for an attribute, plain "Item" when name is empty, "@x"
// when the element itself is null. The name must not be null, since its first character is read.
std::string Where(const BonusXmlNode* element, const char* name)
{
    std::string where = element ? std::string(element->name(), element->name_size()) : std::string();
    return where + (name[0] ? std::string("@") + name : std::string());
}

// A null element counts as a missing attribute, so readers can be chained on the result of
// BonusXmlChild. A null gap list makes the lookup silent.
const rapidxml::xml_attribute<char>* Attribute(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = element ? element->first_attribute(name) : nullptr;
    if (!a && gaps)
        gaps->Note(Where(element, name));
    return a;
}

} // namespace

int BonusXmlInt(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = Attribute(element, name, gaps);
    // Starts at 0 so that a missing attribute yields 0.
    int value = 0;
    if (a)
        Core::ScanInt(a->value(), value);
    // Limits both ends: a scanned 5000000 becomes 1000000, and -5000000 becomes -1000000.
    return std::min(kBonusXmlLimit, std::max(-kBonusXmlLimit, value));
}

float BonusXmlFloat(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = Attribute(element, name, gaps);
    float value = 0.0f;
    if (a)
        Core::ScanFloat(a->value(), value);
    // This test has to come before the limits. std::max keeps its first argument when a comparison
    // with NaN fails, so a NaN would otherwise come out as -1000000, and infinity as 1000000.
    if (!std::isfinite(value))
        return 0.0f;
    return std::min(float(kBonusXmlLimit), std::max(-float(kBonusXmlLimit), value));
}

std::string BonusXmlText(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = Attribute(element, name, gaps);
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

const BonusXmlNode* BonusXmlChild(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps)
{
    const BonusXmlNode* child = element ? element->first_node(name) : nullptr;
    // A missing child is noted with a slash, as "Item/Strip", which tells it apart from a missing
    // attribute, "Item@x".
    if (!child && gaps)
        gaps->Note(Where(element, "") + "/" + name);
    return child;
}

void SortByLayerIndex(std::vector<BonusItemPtr>& items)
{
    // The sort is stable so that items on one layer keep their file order; with an unstable sort,
    // overlapping pictures of equal index could swap places.
    std::stable_sort(items.begin(), items.end(), [](const BonusItemPtr& a, const BonusItemPtr& b) {
        return a->GetLayerIndex() < b->GetLayerIndex();
    });
}

// ---- BonusItem ------------------------------------------------------------------------------

BonusItem::BonusItem(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps) : owner(owner)
{
    // Read before the derived constructor's body runs, so subclasses can use the place at once. A
    // missing yBound puts the item on layer 0.
    x = BonusXmlInt(element, "x", gaps);
    y = BonusXmlInt(element, "y", gaps);
    yBound = BonusXmlInt(element, "yBound", gaps);
    type = BonusXmlText(element, "type", gaps);
}

BonusItem::~BonusItem() = default;

void BonusItem::Draw() {}
void BonusItem::Update(float) {}
void BonusItem::MouseMove(const IPoint&) {}
// False means the press was not taken, so GuideWindow offers it to its next child.
bool BonusItem::MouseDown(const IPoint&) { return false; }
void BonusItem::MouseUp(const IPoint&) {}
void BonusItem::Reset(int) {}
int BonusItem::GetLayerIndex() { return yBound; }
std::string BonusItem::GetName() { return type; }
bool BonusItem::HitTest(const IPoint&) { return false; }
// A fixed box that takes no account of x and y; items with a real extent override it.
IRect BonusItem::GetRect() { return IRect(0, 0, 100, 100); }
void BonusItem::MouseWheel(int) {}

// ---- BonusTexture ---------------------------------------------------------------------------

BonusTexture::BonusTexture(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusItem(element, owner, gaps)
{
    texture = TextureById(BonusXmlText(element, "textureId", gaps));
}

void BonusTexture::Draw()
{
    if (texture)
        texture->Draw(IPoint(x, y));
}

// A fixed name, not the "type" attribute. ClippingScreen::MeasureLowestExtent compares against it,
// and subclasses that do not override it report the same name.
std::string BonusTexture::GetName() { return "BonusTexture"; }

IRect BonusTexture::GetRect()
{
    return texture ? IRect(x, y, texture->GetBitmapRect().width, texture->GetBitmapRect().height) : IRect(x, y, 0, 0);
}

// ---- BonusCloud -----------------------------------------------------------------------------

BonusCloud::BonusCloud(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusTexture(element, owner, gaps)
{
    speed = BonusXmlFloat(element, "speed", gaps);
}

void BonusCloud::Update(float dt)
{
    offset -= speed * dt;
    const float width = texture ? float(texture->GetBitmapRect().width) : 0.0f;
    // The picture is gone once its right edge, x + offset + width, is below 0. With x 100 and
    // width 200 that happens when offset falls under -300. On a screen 1024 wide the offset then
    // becomes 1224, so the cloud restarts at 1324, beyond the right edge.
    if (-width > offset + float(x))
        offset = float(renderDevice.GetScreenWidth()) + width;
}

void BonusCloud::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(float(x) + offset, float(y));
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- BonusVetka -----------------------------------------------------------------------------

BonusVetka::BonusVetka(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusTexture(element, owner, gaps)
{
    if (const BonusXmlNode* attributes = BonusXmlChild(element, "attributes", gaps))
        pivot = IPoint(BonusXmlInt(attributes, "x", gaps), BonusXmlInt(attributes, "y", gaps));
    // Each branch draws its own values, so that several do not sway in step. A draw of 16384 gives
    // 0.5, hence a speed of 0.2 and, from another such draw, an amplitude of 2.5.
    speed = float(RandomDraw()) / 32768.0f * 0.2f + 0.1f;
    amplitude = float(RandomDraw()) / 32768.0f + 2.0f;
}

void BonusVetka::Update(float dt) { phase += speed * dt; }

// The product of a fast and a slow sine makes the swing uneven, yet it never exceeds the
// amplitude. The fixed shifts keep a new branch from starting upright: at phase 0 and amplitude
// 2.5 the angle is about 0.84 * 0.48 * 2.5, or 1 degree.
float BonusVetka::Angle() const { return std::sin(4.0f * phase + 1.0f) * std::sin(phase + 0.5f) * amplitude; }

void BonusVetka::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(float(x), float(y));
    // Moving to the pivot, turning and moving back keeps the pivot still on the screen. With pivot
    // (10, 40) the point (x + 10, y + 40) stays put while the rest of the picture turns about it.
    Translate(float(pivot.x), float(pivot.y));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), Angle());
    Translate(float(-pivot.x), float(-pivot.y));
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- BonusCounter ---------------------------------------------------------------------------

BonusCounter::BonusCounter(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusItem(element, owner, gaps)
{
}

void BonusCounter::SetTarget(int n)
{
    // Restarts the wait even when a count is already running; the shown number stays as it is and
    // continues from there.
    delay = 1.5f;
    target = n;
}

void BonusCounter::SetCount(int n)
{
    delay = 1.5f;
    // Target and shown must be set together, or Update would start counting away from n once the
    // delay is over.
    target = n;
    shown = n;
    glow = 0.0f;
}

void BonusCounter::Update(float dt)
{
    // While the delay runs nothing else happens: the glow is frozen and the check for 90 below is
    // not reached either.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    delay = -1.0f;
    // Five per second takes the glow from 0 to 1, or back, in 0.2 s.
    if (shown == target)
        glow = std::max(0.0f, glow - 5.0f * dt);
    else
        glow = std::min(1.0f, glow + 5.0f * dt);
    if (shown != target) {
        timer += dt;
        // The timer restarts from 0 and does not carry the remainder over, so one update moves the
        // number by at most 1 however large dt is. Going from 87 to 90 takes three steps, a little
        // over 0.6 s after the delay.
        if (timer > 0.2f) {
            timer = 0.0f;
            shown += shown < target ? 1 : -1;
        }
    }
    // Looks at the shown number, not the target, so a count passing through 90 triggers it as
    // well. The call repeats on each update at 90 until the hint is recorded as shown.
    if (shown == 90 && !gameInfo.HintWasShowed("EndBonusLevel"))
        CallLuaFunction("RunBonusCollectAllStars");
}

void BonusCounter::Draw()
{
    const std::string text = std::to_string(shown);
    SetCurrentFont("BonusYellow");
    PrintText(x, y, text, 1.0f, 1, false);
    // The same text is drawn over itself in blend mode 2, at an alpha of at most 0.4. The alpha
    // and the blend mode are restored afterwards so that later drawing is not affected.
    if (glow > 0.0f) {
        renderDevice.SetBlendMode(2);
        PushAlpha(glow * 0.4f);
        PrintText(x, y, text, 1.0f, 1, false);
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
}

// ---- BonusText ------------------------------------------------------------------------------

BonusText::BonusText(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusItem(element, owner, gaps)
{
    text = Core::GetTextTable().GetText(BonusXmlText(element, "textId", gaps));
}

void BonusText::Draw()
{
    if (text)
        text->Draw(float(x), float(y));
}

std::string BonusText::GetName() { return "BonusText"; }

IRect BonusText::GetRect()
{
    if (!text)
        return IRect(x, y, 0, 0);
    const TextSize size = text->GetSize();
    return IRect(x, y, size.width, size.height);
}

// ---- BonusSlider ----------------------------------------------------------------------------

BonusSlider::BonusSlider(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusItem(element, owner, gaps)
{
    if (const BonusXmlNode* textures = BonusXmlChild(element, "ButtonTextures", gaps)) {
        handleNormal = TextureById(BonusXmlText(textures, "textureNormal", gaps));
        handleActive = TextureById(BonusXmlText(textures, "textureActive", gaps));
    }
    if (const BonusXmlNode* stripElement = BonusXmlChild(element, "Strip", gaps)) {
        strip = TextureById(BonusXmlText(stripElement, "StripTexture", gaps));
        stripPosition = IPoint(BonusXmlInt(stripElement, "x", gaps), BonusXmlInt(stripElement, "y", gaps));
    }
    // Created after the handle pictures are read and also when ButtonTextures is absent, because
    // Update, Draw and MouseMove use it without a null check.
    look.reset(new SmoothStateVisual(handleNormal));
    if (const BonusXmlNode* e = BonusXmlChild(element, "ManMinPos", gaps))
        manMinPos = FPoint(BonusXmlFloat(e, "x", gaps), BonusXmlFloat(e, "y", gaps));
    if (const BonusXmlNode* e = BonusXmlChild(element, "ManMaxPos", gaps))
        manMaxPos = FPoint(BonusXmlFloat(e, "x", gaps), BonusXmlFloat(e, "y", gaps));
    // Starting at ManMaxPos makes GetPosition 0, so the guide opens at the top of its content.
    handle = manMaxPos;
    upButton = ReadArrowButton(BonusXmlChild(element, "UpButton", gaps), "upButton", owner, gaps);
    downButton = ReadArrowButton(BonusXmlChild(element, "DownButton", gaps), "downButton", owner, gaps);
}

// Defined here, where the button and visual types are complete; the header only declares them, and
// unique_ptr needs the full type to delete its object.
BonusSlider::~BonusSlider() = default;

// The handle's distance from ManMaxPos as a share of the track. With ends at y 500 and 100 and the
// same x, a handle at y 400 gives 100 / 400 = 0.25.
float BonusSlider::GetPosition() const
{
    const float track = Length(manMaxPos, manMinPos);
    // Guards the division when both ends coincide, for example when both elements are missing from
    // the settings.
    if (!(track > 0.0f))
        return 0.0f;
    return Length(manMaxPos, handle) / track;
}

// Limits only y, as the handle moves vertically and keeps the x of ManMaxPos. ManMinPos is handed
// over as the lower bound, so it has to be the lower end. Code that changes handle.y calls this
// afterwards.
void BonusSlider::ClampHandle() { handle.y = Math::Clamp(manMinPos.y, manMaxPos.y, handle.y); }

void BonusSlider::Update(float dt)
{
    glow = stripHovered ? std::min(1.0f, glow + 7.0f * dt) : std::max(0.0f, glow - 7.0f * dt);
    if (upHeld || downHeld) {
        // Speed grows by 300 a second and reaches the limit of 150 after half a second of holding.
        // Release sets it back to 0, so the next hold starts slowly again.
        speed = std::min(kMaxSpeed, speed + 300.0f * dt);
        handle.y += upHeld ? speed * dt : -speed * dt;
        ClampHandle();
    } else {
        speed = 0.0f;
    }
    upButton->Update(dt);
    downButton->Update(dt);
    look->Update(dt);
}

void BonusSlider::Draw()
{
    renderDevice.PushMatrix();
    // Strip, handle and arrows are all placed relative to the item's own position.
    Translate(float(x), float(y));
    if (strip) {
        strip->Draw(stripPosition);
        if (glow > 0.0f) {
            renderDevice.SetBlendMode(2);
            PushAlpha(std::min(glow, 1.0f) * 0.2f);
            strip->Draw(stripPosition);
            PopAlpha();
            renderDevice.SetBlendMode(0);
        }
    }
    look->Draw(IPoint(int(handle.x), int(handle.y)));
    upButton->Draw(IPoint(0, 0), 1.0f);
    downButton->Draw(IPoint(0, 0), 1.0f);
    renderDevice.PopMatrix();
}

void BonusSlider::MouseMove(const IPoint& p)
{
    // Turns the point into the strip picture's own coordinates and counts only pixels that are not
    // transparent. With the item at (700, 100) and the strip at (10, 20), the point (715, 150)
    // tests pixel (5, 30).
    stripHovered = strip && !strip->IsTransparent(p.x - stripPosition.x - x, p.y - stripPosition.y - y);
    handleHovered =
        handleNormal && !handleNormal->IsTransparent(p.x - int(handle.x) - x, p.y - int(handle.y) - y);
    Render::Texture* wanted = (stripHovered || handleHovered) ? handleActive : handleNormal;
    if (look->GetTexture() != wanted)
        look->SetState(wanted);
    if (dragging) {
        // Dragging adds the cursor's movement since the last event instead of setting a position.
        // When the handle has been stopped at an end, it therefore leaves that end as soon as the
        // cursor turns back.
        handle.y += float(p.y - lastPoint.y);
        ClampHandle();
    }
    bool handled = false;
    upButton->MouseMove(IPoint(p.x, p.y - y), &handled);
    // Cleared between the two calls so that the down arrow does not see the move as already taken
    // by the up arrow.
    handled = false;
    downButton->MouseMove(IPoint(p.x, p.y - y), &handled);
    // Stored on every move, also without a drag, so that the first step of a drag is measured from
    // the latest point and the handle does not jump.
    lastPoint = p;
}

bool BonusSlider::MouseDown(const IPoint& p)
{
    const IPoint local(p.x, p.y - y);
    // A press on an arrow moves the handle one step at once, so that a
    // click scrolls too; held, the arrow goes on scrolling ever faster.
    if (upButton->MouseDown(local)) {
        upHeld = true;
        handle.y += kArrowStep;
        ClampHandle();
        return true;
    }
    if (downButton->MouseDown(local)) {
        downHeld = true;
        handle.y -= kArrowStep;
        ClampHandle();
        return true;
    }
    // Uses the hover flags of the last MouseMove, not the pressed point itself. A press elsewhere
    // is left for other items.
    if (!stripHovered && !handleHovered)
        return false;
    const float halfWidth = handleNormal ? float(handleNormal->GetBitmapRect().width) / 2.0f : 0.0f;
    handle.y = float(p.y - y) - halfWidth;
    ClampHandle();
    // From here MouseMove carries the handle along, until MouseUp.
    dragging = true;
    return true;
}

void BonusSlider::MouseUp(const IPoint& p)
{
    // Scrolling and dragging end wherever the button is released, even away from the slider.
    upHeld = false;
    downHeld = false;
    upButton->MouseUp(IPoint(p.x, p.y - y));
    downButton->MouseUp(IPoint(p.x, p.y - y));
    dragging = false;
}

// ---- ClippingScreen -------------------------------------------------------------------------

ClippingScreen::ClippingScreen(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusItem(element, owner, gaps)
{
    width = BonusXmlInt(element, "width", gaps);
    height = BonusXmlInt(element, "height", gaps);
    // The quest name is a per-player value, so it is asked for only when there is an active
    // player; otherwise the default below applies.
    std::string questName = gameInfo.GetActivePlayerShared() ? gameInfo.getLocalString("QuestName", "") : "";
    if (questName.empty())
        questName = "Iter2History1";
    const BonusXmlNode* quest = nullptr;
    ForEachElement(element, "Quest", [&](const BonusXmlNode* e) {
        const rapidxml::xml_attribute<char>* name = e->first_attribute("name");
        // The first quest with the name wins; later duplicates are ignored. When none matches,
        // quest stays null and the screen has no children.
        if (!quest && name && questName == std::string(name->value(), name->value_size()))
            quest = e;
    });
    ForEachElement(quest, "Item", [&](const BonusXmlNode* e) {
        if (BonusItemPtr child = MakeChild(e, owner, gaps, true, false))
            children.push_back(child);
    });
    // Must follow the loop that fills the children, since it measures them.
    MeasureLowestExtent();
}

void ClippingScreen::MeasureLowestExtent()
{
    // Starting from 0 means content lying wholly above the lower edge does not lower the result. A
    // picture at y -300 and a text at y -350 with height 120 give -470, and with the margin -480.
    int lowest = 0;
    for (const BonusItemPtr& child : children) {
        const std::string name = child->GetName();
        const IRect rect = child->GetRect();
        if (name == "BonusTexture")
            lowest = std::min(lowest, rect.y);
        else if (name == "BonusText")
            lowest = std::min(lowest, rect.y - rect.height);
    }
    lowestExtent = lowest - 10;
}

void ClippingScreen::Draw()
{
    renderDevice.PushMatrix();
    Translate(float(x), float(y));
    // Set before the scroll translation, so the window stays in place while the content moves
    // beneath it. The pops at the end follow the reverse order: scroll matrix, clip, item matrix.
    renderDevice.PushClipRect(0.0f, 0.0f, float(width), float(height), 0x01010101u);
    renderDevice.PushMatrix();
    Translate(0.0f, scrollOffset);
    // Sorts a copy, leaving the children in file order for updates and measuring.
    std::vector<BonusItemPtr> sorted = children;
    SortByLayerIndex(sorted);
    for (const BonusItemPtr& child : sorted)
        child->Draw();
    // The developer's outline of the area scrolls with the content and, like
    // it, shows only inside the window.
    if (gameInfo.getGlobalBool("DevMode", false)) {
        // Plain lines need texturing off; it is turned on again for the pictures drawn afterwards.
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(100, 0, 0));
        DrawLine(0.0f, 0.0f, float(width), 0.0f);
        DrawLine(float(width), 0.0f, float(width), float(height));
        DrawLine(float(width), float(height), 0.0f, float(height));
        DrawLine(0.0f, float(height), 0.0f, 0.0f);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    renderDevice.PopMatrix();
    renderDevice.PopClipRect();
    renderDevice.PopMatrix();
}

void ClippingScreen::Update(float dt)
{
    for (const BonusItemPtr& child : children)
        child->Update(dt);
}

// ---- GuideWindow ----------------------------------------------------------------------------

GuideWindow::GuideWindow(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : BonusItem(element, owner, gaps)
{
    ForEachElement(element, "Item", [&](const BonusXmlNode* e) {
        BonusItemPtr child = MakeChild(e, owner, gaps, false, true);
        // Elements of another type are skipped, so the children never hold a null pointer.
        if (!child)
            return;
        // A plain pointer into an object that the children list owns; it stays valid only while
        // that item remains in the list. Further sliders are still drawn and updated but do not
        // scroll the content.
        if (!slider)
            slider = dynamic_cast<BonusSlider*>(child.get());
        if (!clipping)
            clipping = dynamic_cast<ClippingScreen*>(child.get());
        children.push_back(child);
    });
}

void GuideWindow::Update(float dt)
{
    // The extent is at most -10, so the minus sign gives an upward shift. With an extent of -480,
    // position 0.5 shifts by 240 and position 1 by 480, which leaves content ending at -470 10
    // above the window's lower edge. The slider moves in the loop below, so an arrow's step shows
    // from the next update on.
    if (slider && clipping)
        clipping->scrollOffset = -slider->GetPosition() * float(clipping->lowestExtent);
    for (const BonusItemPtr& child : children)
        child->Update(dt);
}

void GuideWindow::Draw()
{
    renderDevice.PushMatrix();
    Translate(float(x), float(y));
    std::vector<BonusItemPtr> sorted = children;
    SortByLayerIndex(sorted);
    for (const BonusItemPtr& child : sorted)
        child->Draw();
    renderDevice.PopMatrix();
}

void GuideWindow::MouseMove(const IPoint& point)
{
    for (const BonusItemPtr& child : children)
        child->MouseMove(point);
}

bool GuideWindow::MouseDown(const IPoint& point)
{
    // Children are asked in file order, not layer order, and the first that takes the press ends
    // the search.
    for (const BonusItemPtr& child : children)
        if (child->MouseDown(point))
            return true;
    return false;
}

void GuideWindow::MouseUp(const IPoint& point)
{
    // Unlike a press, a release goes to every child, so that a held arrow or a drag is ended.
    for (const BonusItemPtr& child : children)
        child->MouseUp(point);
}

void GuideWindow::Reset(int value)
{
    if (clipping)
        clipping->Reset(value);
}

void GuideWindow::MouseWheel(int delta)
{
    if (!slider)
        return;
    // Only the sign of delta counts, and 0 acts like a negative one. A step of 2 on a track of 400
    // changes the position by 0.005, which scrolls an extent of -480 by 2.4.
    slider->handle.y += delta > 0 ? 2.0f : -2.0f;
    slider->ClampHandle();
}

// ---- the screens' frame -------------------------------------------------------------------------

void BonusScreenFrame::Load()
{
    // Fills the pointers that Draw uses; before this call they are null and Draw leaves those
    // pictures out.
    auto texture = [](const char* id) { return Core::resourceManager.GetTexture(id, true); };
    leftPanel = texture("#LeftPanel");
    rightPanel = texture("#RightPanel");
    topPanel = texture("#TopPanel");
    bottomPanel = texture("#BottomPanel");
    stone = texture("#trophy_room_stone");
    sidePanel = texture("#MainMenuLeftPanelZaglushka");
}

void BonusScreenFrame::Draw(HandButtonWithBlick* backButton) const
{
    auto at = [](Render::Texture* texture, int x, int y) {
        if (texture)
            texture->Draw(IPoint(x, y));
    };
    at(leftPanel, 0, 0);
    at(rightPanel, 996, 0);
    at(topPanel, 28, 741);
    at(bottomPanel, 28, 0);
    at(stone, 0, 0);
    DrawSideBars();
    // The panel's negative x lies left of the logical screen, so it is drawn only on a wide screen
    // and between the wide-screen calls. Coming after the side bars, it covers them where they
    // overlap.
    if (IsWideScreen() && sidePanel) {
        BeginWideScreenDraw();
        at(sidePanel, -92, 0);
        EndWideScreenDraw();
    }
    // Drawn after the panels so that they cannot cover it; a screen without a back button passes
    // null.
    if (backButton)
        backButton->Draw(IPoint(0, 0), 1.0f);
    if (gameInfo.getGlobalBool("DevMode", false)) {
        SetCurrentFont("arial");
        PrintText(20, 20, GetUsedMemory(), 1.0f, 0, false);
    }
}
