/*
 * Builds the extras screen from its XML settings and runs it. The widget passes pointer, time and
 * drawing on to its icons; an icon turns the pointer into its own coordinates and hands it to its
 * ropes, layers and sign. Update moves the ropes and stores the tilt and hang point they give,
 * which Draw then uses. A click runs through MouseMove (hover), MouseDown (pressed) and MouseUp,
 * which queues a message; a link press that comes back as a message ends in OpenLink. Layers start
 * hidden, so after a load icons with layers need "Appear" before they react to the mouse.
 */
#include "frontend/ExtrasWidget.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/HandButton.h"
#include "core/DiskIndex.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "platform/Launch.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>

const char* const kExtrasWidgetSettingsFile = "ExtrasWidget_Settings.xml";

namespace {

const float kPi = 3.14159265358979f;

// An empty id gives null without asking the resource manager, so callers test the pointer before
// they use it.
Render::Texture* TextureById(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

int RoundHalfAway(float v) { return int(v < 0.0f ? v - 0.5f : v + 0.5f); }

// A point turned by `degrees` about the origin.
FPoint Rotated(const FPoint& p, float degrees)
{
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return FPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Maps a draw linearly onto a swing to either side: 0 gives -3, 16384 gives 0.
float StartVelocity() { return float(RandomDraw()) / 32768.0f * 6.0f - 3.0f; }

std::string TypeOf(const BonusXmlNode* element)
{
    const rapidxml::xml_attribute<char>* a = element->first_attribute("type");
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

// ---- ExtrasLimon ----------------------------------------------------------------------------

ExtrasLimon::ExtrasLimon(const BonusXmlNode* element, ExtrasIcon* icon, BonusXmlGaps* gaps)
{
    position = IPoint(BonusXmlInt(element, "x", gaps), BonusXmlInt(element, "y", gaps));
    rope.reset(new ExtrasIconRope(BonusXmlChild(element, "Rope", gaps), icon, gaps));
    texture = TextureById("#Bonus_Vegetable_Wallpapers");
    if (texture) {
        width = texture->GetBitmapRect().width;
        height = texture->GetBitmapRect().height;
    }
    // The sign gets a draw of its own, so it does not swing in step with the icon above it.
    rope->velocity = StartVelocity();
}

void ExtrasLimon::StoreTransform()
{
    // The offset below is turned by the tilt of the previous call, so that tilt is kept before
    // angle is overwritten.
    const float previous = angle;
    angle = rope->angle;
    const FPoint end = rope->GetEndPoint();
    // Half the size is taken off here and the other half in Draw. Untilted, a 100 x 40 picture has
    // its lower left corner at the rope's end minus (100, 40), plus position.
    const FPoint offset = Rotated(FPoint(-width / 2.0f, -height / 2.0f), previous);
    hang = FPoint(end.x + offset.x, end.y + offset.y);
}

void ExtrasLimon::Update(float dt)
{
    rope->Update(dt);
    // Runs after the rope has moved, because it reads the rope's new end point and angle.
    StoreTransform();
}

void ExtrasLimon::Draw()
{
    rope->Draw();
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(hang.x, hang.y);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    Translate(-width / 2.0f, -height / 2.0f);
    texture->Bind();
    texture->Draw(position);
    renderDevice.PopMatrix();
}

void ExtrasLimon::MouseMove(const IPoint& p)
{
    // Takes back the shifts that Draw makes, with the hang point rounded to whole pixels; the tilt
    // is not part of this.
    const IPoint h(RoundHalfAway(hang.x), RoundHalfAway(hang.y));
    rope->MouseMove(IPoint(p.x - h.x + width / 2 - position.x, p.y - h.y + height / 2 - position.y));
}

// ---- ExtrasIcon -----------------------------------------------------------------------------

bool ExtrasIcon::HasRope(const BonusXmlNode* element)
{
    // LoadSettingsText asks this before it builds an icon, so that one without a first rope is
    // logged and left out.
    for (const BonusXmlNode* e = element->first_node("Item"); e; e = e->next_sibling("Item"))
        if (e->type() == rapidxml::node_element && TypeOf(e) == "ExtrasIcon_Rope1")
            return true;
    return false;
}

ExtrasIcon::ExtrasIcon(const BonusXmlNode* element, ExtrasWidget* owner, BonusXmlGaps* gaps) : owner(owner)
{
    position = IPoint(BonusXmlInt(element, "x", gaps), BonusXmlInt(element, "y", gaps));
    name = BonusXmlText(element, "name", gaps);
    if (const BonusXmlNode* sign = element->first_node("Limon"))
        limon.reset(new ExtrasLimon(sign, this, gaps));
    // The main texture gives the icon its size and is not kept for drawing; what is seen comes
    // from the layers. Without it the size stays 0 x 0.
    if (Render::Texture* picture = TextureById(BonusXmlText(element, "mainTexture", gaps))) {
        width = picture->GetBitmapRect().width;
        height = picture->GetBitmapRect().height;
    }
    bool tooMany = false;
    for (const BonusXmlNode* e = element->first_node("Item"); e; e = e->next_sibling("Item")) {
        if (e->type() != rapidxml::node_element)
            continue;
        const std::string type = TypeOf(e);
        if (type == "ExtrasIcon_Rope1") {
            rope1 = std::make_shared<ExtrasIconRope>(e, this, gaps);
            // The second rope may stand before the first in the settings; its mode 2 must then
            // survive.
            if (ropeMode != 2)
                ropeMode = 1;
            continue;
        }
        if (type == "ExtrasIcon_Rope2") {
            rope2 = std::make_shared<ExtrasIconRope>(e, this, gaps);
            ropeMode = 2;
            continue;
        }
        ExtrasIconLayerPtr layer;
        const bool known = type == "ExtrasIcon_Layer" || type == "ExtrasIconLayerLight" ||
                           type == "ExtrasIcon_Setka" || type == "IconsLayerWithBlick";
        // Only known types count against the limit; an item of another type is passed over without
        // a log entry.
        if (known && int(layers.size()) >= kMaxLayers) {
            tooMany = true;
            continue;
        }
        if (type == "ExtrasIcon_Layer")
            layer = std::make_shared<ExtrasIconLayer>(e, this, gaps);
        else if (type == "ExtrasIconLayerLight")
            layer = std::make_shared<ExtrasIconLayerLight>(e, this, gaps);
        else if (type == "IconsLayerWithBlick")
            layer = std::make_shared<IconsLayerWithBlick>(e, this, gaps);
        else if (type == "ExtrasIcon_Setka") {
            // Asked after the layer limit, so a net refused there does not use up one of the
            // screen's nets. An icon without an owner is not limited in nets.
            if (owner && !owner->TakeNet()) {
                tooMany = true;
                continue;
            }
            layer = std::make_shared<ExtrasSetka>(e, this, gaps);
        }
        if (layer)
            layers.push_back(layer);
    }
    if (tooMany)
        appLog.WriteError("Extras", "the icon \"" + name + "\" has more layers or nets than are kept (" +
                                        std::to_string(kMaxLayers) + " layers, " +
                                        std::to_string(ExtrasWidget::kMaxNets) + " nets a screen); the rest are left out");
    // The caller makes sure of the first rope; an icon built without one
    // hangs on an empty rope at its origin.
    if (!rope1)
        rope1 = std::make_shared<ExtrasIconRope>(nullptr, this, nullptr);
    // Elsewhere mode 2 is taken to mean that rope2 is set, and the pointer is not tested again.
    if (!rope2)
        ropeMode = 1;
    // Both ropes start with the same velocity, so that an icon on two ropes begins to swing as one
    // piece.
    rope1->velocity = StartVelocity();
    if (ropeMode == 2)
        rope2->velocity = rope1->velocity;
}

ExtrasIcon::~ExtrasIcon() = default;

// Works out tilt and hang point from the ropes as they are now. With two ropes the icon hangs at
// the middle of their ends and takes a quarter of the summed angles: 8 and 4 degrees tilt it by 3.
void ExtrasIcon::HangTransform(float& newAngle, FPoint& newHang) const
{
    FPoint attach = rope1->GetEndPoint();
    newAngle = rope1->angle;
    if (ropeMode == 2) {
        const FPoint second = rope2->GetEndPoint();
        attach = FPoint((attach.x + second.x) / 2.0f, (attach.y + second.y) / 2.0f);
        newAngle = (rope1->angle + rope2->angle) / 4.0f;
    }
    // StoreTransform passes angle itself as newAngle, so there this line already sees the new
    // tilt; LocalPoint passes a scratch variable and gets the stored one. The assignments to
    // newAngle must therefore stay above this line.
    const FPoint offset = Rotated(FPoint(-width / 2.0f, -height / 2.0f), angle);
    newHang = FPoint(attach.x + offset.x, attach.y + offset.y);
}

void ExtrasIcon::StoreTransform() { HangTransform(angle, hang); }

// Undoes the shifts of Draw, but not its tilt or press scale. With position (100, 50), hang (120,
// 80) and size 100 x 60, the point (300, 200) becomes (130, 100).
IPoint ExtrasIcon::LocalPoint(const IPoint& q) const
{
    float unusedAngle = 0.0f;
    FPoint h;
    HangTransform(unusedAngle, h);
    return IPoint(q.x - RoundHalfAway(h.x) + width / 2 - position.x, q.y - RoundHalfAway(h.y) + height / 2 - position.y);
}

// Gates the mouse handlers: while a layer is still hidden or appearing, the icon ignores the
// pointer. An icon without layers passes.
bool ExtrasIcon::AllLayersShown() const
{
    for (const ExtrasIconLayerPtr& layer : layers)
        if (!layer->IsShown())
            return false;
    return true;
}

void ExtrasIcon::Update(float dt)
{
    // The glow takes a quarter of a second from 0 to 1 and the press a fifth; both run back at the
    // same rate. The press also fades while the button is held, once the pointer has left the
    // icon.
    glow = hovered ? std::min(1.0f, glow + 4.0f * dt) : std::max(0.0f, glow - 4.0f * dt);
    press = hovered && pressed ? std::min(1.0f, press + 5.0f * dt) : std::max(0.0f, press - 5.0f * dt);
    for (const ExtrasIconLayerPtr& layer : layers)
        layer->Update(dt);
    rope1->Update(dt);
    if (ropeMode == 2)
        rope2->Update(dt);
    // Must follow the rope updates, or the icon would be drawn one step behind the ropes it hangs
    // on.
    StoreTransform();
    if (limon)
        limon->Update(dt);
}

// Draw calls this up to three times a frame, so it must not change any state. The sign comes first
// and lies behind the layers.
void ExtrasIcon::DrawContent()
{
    if (limon)
        limon->Draw();
    for (const ExtrasIconLayerPtr& layer : layers)
        layer->Draw();
}

void ExtrasIcon::Draw()
{
    renderDevice.PushMatrix();
    Translate(float(position.x), float(position.y));
    // The ropes are drawn before the hang shift and the tilt, since their coordinates start at the
    // icon's position and they bend by themselves.
    rope1->Draw();
    if (ropeMode == 2)
        rope2->Draw();
    Translate(hang.x, hang.y);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    // A full press shrinks the content to 0.98 of its size.
    const float scale = 1.0f - 0.02f * Clamp01(press);
    Translate(height / 2.0f, height / 2.0f);
    renderDevice.Scale(scale, scale, 1.0f);
    Translate(-height / 2.0f, -height / 2.0f);
    Translate(-width / 2.0f, -height / 2.0f);
    DrawContent();
    const float a = 0.2f * Clamp01(glow);
    // The hover glow is the same content drawn once more over itself, with an alpha of at most
    // 0.2. The blend mode is global to the device and is set back to 0 afterwards.
    if (a > 0.0f) {
        renderDevice.SetBlendMode(2);
        PushAlpha(a);
        DrawContent();
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
    // A last pass in black darkens the pressed icon: a press of 0.5 gives an alpha of 20 out of
    // 255, a full one 40.
    if (press > 0.0f) {
        PushColor(Color(0, 0, 0, int(40.0f * press)));
        DrawContent();
        PopColor();
    }
    renderDevice.PopMatrix();
}

// Expects the point in the widget's coordinates and converts it itself. One layer that takes the
// mouse and is hit is enough.
bool ExtrasIcon::HitTest(const IPoint& q)
{
    const IPoint local = LocalPoint(q);
    for (const ExtrasIconLayerPtr& layer : layers)
        if (!layer->mouseIgnore && layer->HitTest(local))
            return true;
    return false;
}

void ExtrasIcon::MouseMove(const IPoint& q)
{
    if (!AllLayersShown())
        return;
    const IPoint local = LocalPoint(q);
    if (limon)
        limon->MouseMove(local);
    rope1->MouseMove(local);
    if (ropeMode == 2)
        rope2->MouseMove(local);
    for (const ExtrasIconLayerPtr& layer : layers)
        layer->MouseMove(local);
    // Gets q and not local, because HitTest does the conversion; a local point would be shifted
    // twice.
    const bool now = HitTest(q);
    // The sound belongs to the step from outside to inside, so moving about on the icon does not
    // repeat it.
    if (now && !hovered)
        gameSounds().PlaySample("ButtonOnMouseBonus", false);
    hovered = now;
}

bool ExtrasIcon::MouseDown(const IPoint&)
{
    if (!AllLayersShown())
        return false;
    // Relies on the hover state of the last MouseMove, not on the point of the press.
    if (hovered) {
        gameSounds().PlaySample("ButtonClick", false);
        pressed = true;
    }
    return false;
}

void ExtrasIcon::MouseUp(const IPoint&)
{
    if (!AllLayersShown())
        return;
    // A click counts only if it began on the icon and the pointer is over it at the release;
    // dragging off and letting go queues nothing.
    if (hovered && pressed)
        Core::messageManager.putMessage(Message(name, "press"));
    pressed = false;
}

void ExtrasIcon::Reset()
{
    glow = press = 0.0f;
    hovered = pressed = false;
    // A point far outside lets ropes and layers see the pointer leave. It has no effect while a
    // layer is not shown, as MouseMove then returns at once.
    MouseMove(IPoint(-1000, -1000));
}

void ExtrasIcon::Appear()
{
    // Comes before the layers are reset: afterwards they count as not shown, and the pointer's
    // leaving would not reach them.
    Reset();
    rope1->Reset();
    if (rope2)
        rope2->Reset();
    for (const ExtrasIconLayerPtr& layer : layers)
        layer->Reset();
    // Brings the hang point up to date, so that a Draw before the next Update already finds it.
    StoreTransform();
}

// ---- ExtrasWidget ---------------------------------------------------------------------------

ExtrasWidget::ExtrasWidget(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    frame.Load();
}

ExtrasWidget::~ExtrasWidget() = default;

bool ExtrasWidget::TakeNet()
{
    // The budget is 0 until LoadSettingsText fills it, so an icon that is built earlier for this
    // widget gets no net.
    if (netsLeft <= 0)
        return false;
    --netsLeft;
    return true;
}

void ExtrasWidget::LoadSettings(const std::string& file)
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(file, text, kMaxSettingsSize, kMaxSettingsDepth, found)) {
        // Of the failures, only a missing file is logged here. Either way nothing has been changed
        // yet.
        if (!found)
            appLog.WriteError("Extras", file + " not found; the extras screen keeps what it had");
        return;
    }
    LoadSettingsText(text, file);
}

void ExtrasWidget::LoadSettingsText(std::vector<char>& text, const std::string& file)
{
    // The nodes of rapidxml point into the text they were parsed from, so text must outlive the
    // document and stay unchanged while it is read.
    rapidxml::xml_document<char> document;
    const BonusXmlNode* root = ParseSettingsText(document, text, "Extras", file, "the extras screen keeps what it had");
    if (!root)
        return;
    BonusXmlGaps gaps;
    // Cleared only once the new text has parsed, which keeps the old screen when it does not.
    items.clear();
    icons.clear();
    // Has to be refilled before the first icon is built, since the icons draw on it while they are
    // constructed.
    netsLeft = kMaxNets;
    bool tooMany = false;
    for (const BonusXmlNode* e = root->first_node("Item"); e; e = e->next_sibling("Item")) {
        if (e->type() != rapidxml::node_element)
            continue;
        const std::string type = TypeOf(e);
        if (type == "ExtrasIcon") {
            if (!ExtrasIcon::HasRope(e)) {
                appLog.WriteError("Extras", file + ": the icon \"" + BonusXmlText(e, "name", nullptr) +
                                                "\" has no \"ExtrasIcon_Rope1\" item to hang on; it is left out");
                continue;
            }
            if (int(icons.size()) >= kMaxIcons) {
                tooMany = true;
                continue;
            }
            icons.push_back(std::make_shared<ExtrasIcon>(e, this, &gaps));
        } else if (type == "ExtrasItem") {
            items.push_back(std::make_shared<BonusItem>(e, this, &gaps));
        } else if (type == "ExtrasTexture") {
            items.push_back(std::make_shared<BonusTexture>(e, this, &gaps));
        } else if (type == "ExtrasCloud") {
            items.push_back(std::make_shared<BonusCloud>(e, this, &gaps));
        } else if (type == "ExtrasVetka") {
            items.push_back(std::make_shared<BonusVetka>(e, this, &gaps));
        }
    }
    if (tooMany)
        appLog.WriteError("Extras", file + " holds more than " + std::to_string(kMaxIcons) +
                                        " icons; the rest are left out");
    if (const BonusXmlNode* linkSettings = root->first_node("LinkSettings")) {
        for (const BonusXmlNode* e = linkSettings->first_node("Link"); e; e = e->next_sibling("Link")) {
            if (e->type() != rapidxml::node_element)
                continue;
            // Links are not cleared by a load: a name from an earlier file stays, and a repeated
            // name takes the last path read.
            links[BonusXmlText(e, "name", &gaps)] = BonusXmlText(e, "path", &gaps);
        }
    }
    backButton.reset(new HandButtonWithBlick("BonusBack", this, 93, 38, TextureById("TrophyBackButtonNormal"),
                                             TextureById("TrophyBackButtonActive"),
                                             TextureById("TrophyBackButtonPressed")));
    // Reported last, when everything that notes its gaps has been read.
    gaps.Report(file);
}

void ExtrasWidget::OpenLink(const std::string& linkName)
{
    auto link = links.find(linkName);
    if (link == links.end())
        return;
    // Content names its paths case-free with either separator.
    const std::string onDisk = FindDiskPath(link->second);
    // A path that is not found and one that is refused both end as an empty string, so one branch
    // below handles the two.
    const std::string resolved = onDisk.empty() ? std::string() : Platform::ResolvePathInWorkingFolder(onDisk);
    std::string error;
    if (resolved.empty()) {
        // The content names a file that is not there, or not in the game's
        // folder: a fault of the game.
        appLog.WriteError("Extras", "the link \"" + linkName + "\" is not opened: \"" + link->second +
                                        "\" is no file or folder inside the game's folder");
        notice.Show(lastMouse);
    } else if (Platform::OpenPath(resolved, &error)) {
        appLog.WriteBlack("Extras: \"" + linkName + "\" opens \"" + link->second + "\"");
    } else {
        // The desktop has no opener for it: the player is told where it is.
        appLog.WriteBlack("Extras: the desktop did not open \"" + linkName + "\" (" + error +
                          "); the notice names its place");
        notice.ShowPlace(lastMouse, resolved);
    }
}

void ExtrasWidget::AcceptMessage(const Message& message)
{
    if (message.is("KeyPress")) {
        if (gameInfo.getGlobalBool("DevMode", false) && message.getData() == "114") {
            LoadSettings();
            // The reload has built new icons whose layers are hidden; without this message they
            // would not come into view.
            AcceptMessage(Message("Appear"));
        }
    } else if (message.is("Appear")) {
        for (const auto& icon : icons)
            icon->Appear();
    } else if (message.is("Reset")) {
        for (const auto& icon : icons)
            icon->Reset();
    } else if (message.is("Init")) {
        LoadSettings();
    } else if (message.is("Wallpapers", "press") || message.is("Soundtracks", "press") ||
               message.is("Screensaver", "press")) {
        // The publisher is the icon's name, which serves as the key into the links.
        OpenLink(message.getPublisher());
    } else if (message.is("StartPause")) {
        // A pause stops the movement in Update; drawing and the pointer go on.
        paused = true;
    } else if (message.is("EndPause")) {
        paused = false;
    }
}

bool ExtrasWidget::MouseDown(const IPoint& point)
{
    // A press where this screen has not seen the pointer (it came back from
    // a screen above it under a pointer at rest): the icons and the back
    // button learn where the pointer is first.
    if (point != lastMouse)
        MouseMove(point);
    // The icons' results are dropped; the return value depends on the back button alone.
    for (const auto& icon : icons)
        icon->MouseDown(point);
    return backButton && backButton->MouseDown(point);
}

void ExtrasWidget::MouseUp(const IPoint& point)
{
    // Kept so that a notice, shown once the queued press has come back, appears where the button
    // was released.
    lastMouse = point;
    for (const auto& icon : icons)
        icon->MouseUp(point);
    if (backButton)
        backButton->MouseUp(point);
}

void ExtrasWidget::MouseMove(const IPoint& point)
{
    lastMouse = point;
    for (const BonusItemPtr& item : items)
        item->MouseMove(point);
    bool overIcon = false;
    for (const auto& icon : icons) {
        icon->MouseMove(point);
        // The move is made before the test, so icons after a hovered one still get theirs and can
        // drop their own hover.
        overIcon = overIcon || icon->IsHovered();
    }
    bool handled = false;
    if (backButton)
        backButton->MouseMove(point, &handled);
    if (overIcon || (backButton && backButton->hovered))
        GUI::services().CursorShowActive();
}

void ExtrasWidget::Update(float dt)
{
    // Runs before the pause test, so a notice goes on while the screen stands still.
    notice.Update(dt);
    if (paused)
        return;
    for (const BonusItemPtr& item : items)
        item->Update(dt);
    for (const auto& icon : icons)
        icon->Update(dt);
    if (backButton)
        backButton->Update(dt);
}

void ExtrasWidget::Draw()
{
    // A copy is sorted, which leaves items in the order of the settings file.
    std::vector<BonusItemPtr> sorted = items;
    SortByLayerIndex(sorted);
    for (const BonusItemPtr& item : sorted)
        item->Draw();
    for (const auto& icon : icons)
        icon->Draw();
    // The frame covers items and icons, and the notice covers the frame. Before the first load the
    // back button passed here is null.
    frame.Draw(backButton.get());
    notice.Draw();
}

GUI::Widget* CreateExtrasWidget(TiXmlElement* element)
{
    // The widget has no items, icons or back button until "Init" makes it read its settings.
    return new ExtrasWidget(GUI::WidgetNameOf(element), element);
}
