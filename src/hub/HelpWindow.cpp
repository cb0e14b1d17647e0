/*
 * Turns a layer's entry in the settings file into hint boxes and drives them by messages. The
 * first "Init" loads the entry, Rebuild makes a HelpFade from each hint element, and each HelpFade
 * lays itself out; a later "Init" only restarts the show. A press moves the state from Shown to
 * Closing, "Hide" starts the hints' own clocks running out, and Update reports the end when both
 * have happened. Drawing nests matrices and alpha values, so each push needs its pop.
 */
#include "hub/HelpWindow.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "controls/WideScreen.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const HelpWindow::kSettingsFile = "Help_GUI.xml";

namespace {

// Settings positions and lengths beyond this are cut to it, so that sums of
// pixel values stay far from overflowing.
const float kPixelLimit = 1 << 20;

int Pixel(float value)
{
    // NaN is the one value that differs from itself. It is caught first because converting it to
    // int is undefined; the cut below does the same for huge values, so 5e9 becomes 1048576.
    if (!(value == value))
        return 0;
    return int(std::max(-kPixelLimit, std::min(kPixelLimit, value)));
}

const char* Attr(const rapidxml::xml_node<char>* node, const char* name)
{
    // The returned text lies in the parsed document's buffer and is valid only as long as that
    // buffer.
    const rapidxml::xml_attribute<char>* a = node ? node->first_attribute(name) : nullptr;
    return a ? a->value() : nullptr;
}

// A "%f" number; false when absent, unreadable or not finite.
bool FloatAttr(const rapidxml::xml_node<char>* node, const char* name, float& value)
{
    const char* text = Attr(node, name);
    float read = 0.0f;
    // On failure value is left alone, so callers can preset a default and use the result to learn
    // whether the attribute was given.
    if (!text || !Core::ScanFloat(text, read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

int IntAttr(const rapidxml::xml_node<char>* node, const char* name, int fallback = 0)
{
    const char* text = Attr(node, name);
    int read = 0;
    if (!text || !Core::ScanInt(text, read))
        return fallback;
    // The detour through float loses nothing within the limit, since a float holds whole numbers
    // exactly up to 2^24 and the cut is at 2^20.
    return Pixel(float(read));
}

int ImageWidth(const Render::Texture* t) { return t ? t->GetBitmapRect().width : 0; }
int ImageHeight(const Render::Texture* t) { return t ? t->GetBitmapRect().height : 0; }
int PaddedWidth(const Render::Texture* t) { return t ? t->GetTextureRect().width : 0; }
int PaddedHeight(const Render::Texture* t) { return t ? t->GetTextureRect().height : 0; }

// The texture's image stretched into the rectangle.
void Stretch(Render::Texture* t, const IRect& r)
{
    // Zero sizes are turned away because the texture coordinates below divide by them.
    if (!t || t->GetTextureRect().width <= 0 || t->GetTextureRect().height <= 0)
        return;
    t->Bind(0, 0);
    // The coordinates end where the picture ends inside its texture: a picture 100 wide in a
    // texture 128 wide stops at 100 / 128, about 0.78, which leaves the padding out.
    DrawIRectUV(r, 0.0f, float(ImageWidth(t)) / float(PaddedWidth(t)), 0.0f,
                float(ImageHeight(t)) / float(PaddedHeight(t)));
}

void AtOwnSize(Render::Texture* t, const IPoint& p)
{
    if (t)
        t->Draw(p);
}

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

void Turn(float degrees) { renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees); }

// A turn about a point of the current frame.
void TurnAbout(float x, float y, float degrees)
{
    // The transforms act on drawn points in reverse order: the last line moves the point to the
    // origin, the turn happens there, and the first line moves it back.
    Translate(x, y);
    Turn(degrees);
    Translate(-x, -y);
}

} // namespace

// ---- arrows ------------------------------------------------------------------------

HelpArrow::HelpArrow()
{
    for (int i = 0; i < 4; ++i) {
        textures[i] = Core::resourceManager.GetTexture("#HelpArrow" + std::to_string(i + 1));
        if (textures[i])
            textures[i]->SetAddressMode(1);
    }
}

HelpArrow::HelpArrow(const rapidxml::xml_node<char>* element) : HelpArrow()
{
    if (const char* d = Attr(element, "direction"))
        direction = d;
    if (FloatAttr(element, "lenght1", length1))
        kind = 2;
    // Tested after "lenght1" so that it wins when both are given: a second length makes the arrow
    // bent. With neither, kind stays -1 and Draw takes the straight path.
    if (FloatAttr(element, "lenght2", length2))
        kind = 1;
    FloatAttr(element, "xOffset", xOffset);
    FloatAttr(element, "yOffset", yOffset);
}

void HelpArrow::Draw(int width, int height) const
{
    if (kind == 1)
        DrawBent(width, height);
    else
        DrawStraight(width, height);
}

void HelpArrow::DrawStraight(int W, int H) const
{
    Render::Texture* shaft = textures[0];
    Render::Texture* head = textures[2];
    Render::Texture* cap = textures[3];
    const int tw = PaddedWidth(shaft), th = PaddedHeight(shaft);
    const int cx = W / 2 - tw / 2, cy = H / 2 - tw / 2;
    const int length = Pixel(length1);
    renderDevice.PushMatrix();
    // The direction picks the edge to start from: "up" at y = H, "down" at y = 0 and mirrored,
    // "left" at x = 0, "right" at x = W. Any other text moves nothing, so the arrow starts at the
    // box's origin without its offsets.
    if (direction == "up") {
        Translate(float(cx) + xOffset, float(H) + yOffset);
    } else if (direction == "down") {
        Translate(float(cx) + xOffset, yOffset);
        renderDevice.Scale(1.0f, -1.0f, 1.0f);
    } else if (direction == "left") {
        Translate(xOffset, float(cy) + yOffset);
        Turn(90.0f);
    } else if (direction == "right") {
        Translate(float(W) + xOffset, float(H / 2 + th / 2) + yOffset);
        Turn(-90.0f);
    }
    // After this quarter turn the shaft runs along local x, so its length is simply the width of
    // the rectangle. The cap sits just before x = 0.
    TurnAbout(float(tw) / 2.0f, float(th) / 2.0f, 90.0f);
    Stretch(shaft, IRect(0, 0, length, th));
    AtOwnSize(cap, IPoint(-PaddedWidth(cap), 0));
    // The half turn makes the head face the other way, and its x is counted backwards from the
    // shaft. With tw and th 32 and length 100 the head starts at -84, which is 84 to 116 along the
    // shaft, centred on its end.
    TurnAbout(float(tw) / 2.0f, float(th) / 2.0f, -180.0f);
    Stretch(head, IRect(th / 2 - length, 0, tw, th));
    renderDevice.PopMatrix();
}

void HelpArrow::DrawBent(int W, int H) const
{
    Render::Texture* shaft = textures[0];
    Render::Texture* corner = textures[1];
    Render::Texture* head = textures[2];
    Render::Texture* cap = textures[3];
    const int cy = H / 2 - ImageHeight(shaft) / 2;
    const int w1 = ImageWidth(corner), h1 = ImageHeight(corner), hc = PaddedHeight(corner);
    const int first = Pixel(length1), second = Pixel(length2);
    renderDevice.PushMatrix();
    // The two "up" arrows are the "down" ones mirrored about the box's middle height, so the
    // drawing below handles a single shape.
    if (direction == "right-up" || direction == "left-up") {
        const float x = direction == "right-up" ? float(W) : 0.0f;
        Translate(x, float(H) / 2.0f);
        renderDevice.Scale(1.0f, -1.0f, 1.0f);
        Translate(-x, -float(H) / 2.0f);
    }
    if (direction == "right-down" || direction == "right-up") {
        Translate(float(W), float(cy));
    } else if (direction == "left-down" || direction == "left-up") {
        // Left arrows start at the box's left edge with x mirrored, so the first leg still runs
        // away from the box.
        Translate(0.0f, float(cy));
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    }
    Stretch(shaft, IRect(0, 0, first, hc));
    AtOwnSize(cap, IPoint(-PaddedWidth(cap), 0));
    renderDevice.PushMatrix();
    // The corner piece is turned by half about the middle of its own cell, which begins where the
    // first leg ends.
    Translate(float(first) + float(w1) / 2.0f, float(h1) / 2.0f);
    Turn(180.0f);
    Translate(-float(w1) / 2.0f, -float(h1) / 2.0f);
    AtOwnSize(corner, IPoint(3, 0));
    renderDevice.PopMatrix();
    // The second leg is drawn in a frame turned a quarter about the corner's size. Its rectangle
    // ends at local x = h1 whatever its length: with h1 and w1 40 and second 100 it spans -60 to
    // 40, and the head spans -80 to -40, centred on the far end.
    Translate(float(first), -float(h1));
    TurnAbout(float(w1) / 2.0f, float(h1) / 2.0f, 90.0f);
    Stretch(shaft, IRect(h1 - second, 3, second, h1));
    Stretch(head, IRect(h1 / 2 - second, 3, w1, h1));
    renderDevice.PopMatrix();
}

// ---- hints ------------------------------------------------------------------------

HelpFade::HelpFade()
{
    frame = Core::resourceManager.GetTexture("#HelpWindow");
    if (frame)
        frame->SetFilter(1);
    // A hint grows from half size, overshoots to 1.1 and settles at its full size. Hiding reads
    // the same curve backwards.
    scaleCurve.addKey(0.5f);
    scaleCurve.addKey(1.1f);
    scaleCurve.addKey(1.0f);
    scaleCurve.CalculateGradient(false);
    scale = scaleCurve.getGlobalFrame(0.0f);
}

HelpFade::HelpFade(const rapidxml::xml_node<char>* element) : HelpFade()
{
    int arrowCount = 0, imageCount = 0;
    for (auto* child = element->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        const char* name = child->name();
        if (!std::strcmp(name, "arrow")) {
            // The counter runs on past the limit while the extra parts are dropped, which is how
            // the check after the loop knows to log.
            if (++arrowCount <= HelpWindow::kMaxParts)
                arrows.emplace_back(child);
        } else if (!std::strcmp(name, "image")) {
            if (++imageCount > HelpWindow::kMaxParts)
                continue;
            HelpImage image;
            if (const char* id = Attr(child, "textureId"))
                image.texture = Core::resourceManager.GetTexture(std::string("#") + id);
            if (const char* side = Attr(child, "state"))
                image.side = side;
            image.position = IPoint(IntAttr(child, "x"), IntAttr(child, "y"));
            images.push_back(image);
        } else if (!std::strcmp(name, "pos")) {
            // A "pos" lacking either coordinate is ignored whole, and of several complete ones the
            // last wins.
            if (Attr(child, "x") && Attr(child, "y"))
                anchor = IPoint(IntAttr(child, "x"), IntAttr(child, "y"));
        }
    }
    if (arrowCount > HelpWindow::kMaxParts || imageCount > HelpWindow::kMaxParts)
        appLog.WriteError("HelpWindow", "a hint has more than " + std::to_string(HelpWindow::kMaxParts) +
                                            " arrows or pictures; the rest are left out");
    minWidth = IntAttr(element, "minWidth");
    const char* textId = Attr(element, "textId");
    if (textId && *textId)
        text = Core::GetTextTable().GetText(textId);
    // Has to come last: the margins depend on the pictures, the size on the text and the place on
    // the anchor.
    Layout();
}

IPoint HelpFade::TextExtent() const
{
    if (!text)
        return IPoint(0, 0);
    const TextSize size = text->GetSize();
    return IPoint(size.width, size.height);
}

void HelpFade::Layout()
{
    // Only the largest picture on a side counts: two "up" pictures 30 and 50 high give an upper
    // margin of 40 + 50 = 90.
    int up = 0, down = 0, right = 0, left = 0;
    for (const HelpImage& image : images) {
        if (image.side == "up")
            up = std::max(up, ImageHeight(image.texture));
        else if (image.side == "down")
            down = std::max(down, ImageHeight(image.texture));
        else if (image.side == "right")
            right = std::max(right, ImageWidth(image.texture));
        else if (image.side == "left")
            left = std::max(left, ImageWidth(image.texture));
    }
    marginLeft = kMarginLeft + left;
    marginRight = kMarginRight + right;
    marginLower = kMarginLower + down;
    marginUpper = kMarginUpper + up;
    const IPoint textSize = TextExtent();
    // A text of 200 by 40 without pictures makes a box of 250 by 80, and an anchor at 400, 300
    // puts its corner at 275, 260. A minWidth of 300 then leaves that corner and moves the right
    // edge from 525 to 575.
    width = textSize.x + marginLeft + marginRight;
    height = std::max(textSize.y + marginLower + marginUpper, kMinHeight);
    position = IPoint(anchor.x - width / 2, anchor.y - height / 2);
    // Widened only now: the box grows away from its corner.
    width = std::max(width, minWidth);
}

void HelpFade::AcceptMessage(const Message& message)
{
    if (message.is("Hide")) {
        // A repeated "Hide" keeps the first start time, so it cannot prolong the shrinking.
        if (!hiding) {
            hiding = true;
            hideStart = time;
        }
    } else if (message.is("Init")) {
        time = 0.0f;
        hiding = false;
        hideStart = -1.0f;
        finished = false;
        // With alpha 0 nothing shows until the next Update sets scale and alpha from the clock.
        scale = 1.0f;
        alpha = 0.0f;
        Layout();
    }
}

void HelpFade::Update(float dt)
{
    time += dt;
    float t;
    if (hiding && !finished) {
        const float end = hideStart + kDuration;
        if (time > end) {
            // This frame keeps the last scale and alpha. The next Update takes the other branch,
            // where the clock is already past kDuration, and sets both to 0.
            finished = true;
            return;
        }
        // Runs from 1 down to 0: with hideStart 2.0 and time 2.1 it is 0.2 / 0.3, about 0.67.
        t = (end - time) / kDuration;
    } else {
        t = time / kDuration;
    }
    if (t < 1.0f) {
        scale = scaleCurve.getGlobalFrame(t);
        alpha = t;
    } else {
        scale = alpha = finished ? 0.0f : 1.0f;
    }
}

void HelpFade::DrawFrame()
{
    Render::Texture* t = frame;
    if (!t || PaddedWidth(t) <= 0 || PaddedHeight(t) <= 0)
        return;
    t->Bind(0, 0);
    const float tw = float(PaddedWidth(t)), th = float(PaddedHeight(t));
    const float iw = float(ImageWidth(t)), ih = float(ImageHeight(t));
    // Cuts the picture into three columns and three rows, so that the corners keep their size and
    // only the middle parts stretch. A box 250 wide has its columns at 0, 28, 220 and 250. The two
    // row borders add up to 59, which is kMinHeight, so the middle row's height does not go
    // negative.
    const float imageX[4] = {0.0f, float(kBorderLeft), iw - float(kBorderRight), iw};
    const float imageY[4] = {0.0f, float(kBorderBottom), ih - float(kBorderTop), ih};
    const IRect& r = frameRect;
    const int boxX[4] = {r.x, r.x + kBorderLeft, r.x + r.width - kBorderRight, r.x + r.width};
    const int boxY[4] = {r.y, r.y + kBorderBottom, r.y + r.height - kBorderTop, r.y + r.height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            DrawRectUV(boxX[column], boxY[row], boxX[column + 1] - boxX[column], boxY[row + 1] - boxY[row],
                       imageX[column] / tw, imageX[column + 1] / tw, imageY[row] / th, imageY[row + 1] / th);
}

void HelpFade::Draw()
{
    PushAlpha(alpha);
    renderDevice.PushMatrix();
    // Scales about the anchor, then moves to the box's corner, so the hint grows out of the point
    // it is anchored to. With anchor x 400, position x 275 and scale 0.5 the left edge is drawn at
    // 400 - 62.5 = 337.5.
    const auto place = [this] {
        Translate(float(anchor.x), float(anchor.y));
        renderDevice.ScaleUniform(scale);
        Translate(-float(anchor.x), -float(anchor.y));
        Translate(float(position.x), float(position.y));
    };
    place();
    frameRect = IRect(0, 0, width, height);
    DrawFrame();
    for (const HelpArrow& arrow : arrows)
        arrow.Draw(width, height);
    for (const HelpImage& image : images) {
        // Pictures shift by the fixed margins, not by those Layout widened for them. A picture
        // with an unknown side goes to the box's origin, and its own x and y are ignored.
        IPoint at = image.position;
        if (image.side == "up")
            at.y -= kMarginUpper;
        else if (image.side == "down")
            at.y += kMarginLower;
        else if (image.side == "right")
            at.x -= kMarginRight;
        else if (image.side == "left")
            at.x += kMarginLeft;
        else
            at = IPoint(0, 0);
        AtOwnSize(image.texture, at);
    }
    renderDevice.PopMatrix();
    if (text) {
        renderDevice.PushMatrix();
        place();
        const int textHeight = TextExtent().y;
        // The x is the middle of the space between the margins: with width 290, left margin 65 and
        // right margin 25 it is 165, halfway between 65 and 265.
        text->Draw(float((width - marginRight + marginLeft) / 2), float(textHeight / 2 + height / 2));
        renderDevice.PopMatrix();
    }
    PopAlpha();
}

// ---- the window --------------------------------------------------------------------

HelpWindow::HelpWindow(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element) {}

bool HelpWindow::LoadSettings()
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedGameXmlText(kSettingsFile, text, kMaxSettingsSize, kMaxSettingsDepth, found))
        return false;
    // The document and its text end with this call, so Rebuild must copy whatever it keeps from
    // the nodes.
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("HelpWindow", std::string(kSettingsFile) + ": Error while parsing XML-file: " + e.what());
        return false;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    const std::string& layer = getLayerName();
    for (auto* entry = root ? root->first_node("Layer") : nullptr; entry; entry = entry->next_sibling("Layer")) {
        const char* name = Attr(entry, "name");
        if (!name || layer != name)
            continue;
        const rapidxml::xml_node<char>* controls = entry->first_node("Controls");
        const rapidxml::xml_node<char>* window = controls ? controls->first_node("HelpWindow") : nullptr;
        // A matching entry without the window element does not end the search; a later entry of
        // the same name can still be used.
        if (!window) {
            appLog.WriteError("HelpWindow", "the entry \"" + layer + "\" of " + kSettingsFile +
                                                " has no Controls/HelpWindow; it is skipped");
            continue;
        }
        Rebuild(window);
        return true;
    }
    appLog.WriteError("HelpWindow", "no entry \"" + layer + "\" in " + kSettingsFile);
    return false;
}

void HelpWindow::Rebuild(const rapidxml::xml_node<char>* element)
{
    hints.clear();
    dim = 0.0f;
    int count = 0;
    for (auto* child = element->first_node("HelpFade"); child; child = child->next_sibling("HelpFade")) {
        if (++count > kMaxHints) {
            appLog.WriteError("HelpWindow", "more than " + std::to_string(kMaxHints) + " hints; the rest are left out");
            break;
        }
        hints.emplace_back(child);
    }
    shade.Load(element->first_node("Rects"));
}

void HelpWindow::AcceptMessage(const Message& message)
{
    if (message.is("Init")) {
        if (settingsPending) {
            // Cleared before loading, so the "Init" sent again below passes this branch instead of
            // recursing without end.
            settingsPending = false;
            if (!LoadSettings()) {
                // Nothing to show: the script hears at once that the overlay
                // is gone, so it does not wait for a click on nothing.
                ReportHidden();
            } else {
                AcceptMessage(Message("Init"));
            }
            return;
        }
        dim = 0.0f;
        state = Shown;
        for (HelpFade& hint : hints)
            hint.AcceptMessage(message);
    } else if (message.is("Hide")) {
        for (HelpFade& hint : hints)
            hint.AcceptMessage(message);
    } else if (message.is("LoadSettings")) {
        // A failed reload leaves the present hints as they are, because Rebuild runs only once an
        // entry has been found.
        if (LoadSettings())
            AcceptMessage(Message("Init"));
    } else if (message.is("KeyPress") && gameInfo.getGlobalBool("DevMode", false)) {
        int key = 0;
        if (Core::ScanInt(message.getData().c_str(), key) && key == -112)
            AcceptMessage(Message("LoadSettings"));
    }
}

void HelpWindow::ReportHidden()
{
    // Leaving Closing is what makes Update report the end only once.
    state = Hidden;
    Core::messageManager.putMessage(Message("HelpWindow", "hidden"));
}

void HelpWindow::Update(float dt)
{
    if (state == Shown)
        dim = std::min(1.0f, dim + 3.0f * dt);
    else if (state == Closing)
        dim = std::max(0.0f, dim - 3.0f * dt);
    bool anyFinished = false;
    for (HelpFade& hint : hints) {
        hint.Update(dt);
        anyFinished = anyFinished || hint.IsFinished();
    }
    // Without hints nothing would ever finish: the faded shade ends it.
    const bool over = anyFinished || (hints.empty() && dim <= 0.0f);
    // Both conditions are needed: hints hidden before a press leave the state at Shown, and the
    // report waits until MouseDown sets Closing. One finished hint is enough, as "Hide" goes to
    // all of them together.
    if (over && state == Closing) {
        ReportHidden();
        if (Layer* below = Core::screen().GetUnderTopLayer())
            below->MouseMove(IPoint(-1, -1));
    }
}

bool HelpWindow::MouseDown(const IPoint&)
{
    // Only the first press is reported. Later ones are still taken, whatever the state, so this
    // widget returns true for each.
    if (state == Shown) {
        Core::messageManager.putMessage(Message("HelpWindow", "press"));
        state = Closing;
    }
    return true;
}

void HelpWindow::Draw()
{
    BeginWideScreenDraw();
    PushAlpha(std::max(0.0f, std::min(1.0f, dim)));
    shade.Draw();
    if (IsWideScreen()) {
        const IPoint screen = GUI::services().GetScreenSize();
        // The side bars are plain fills, so texturing is off for them and must be on again for the
        // hints' pictures. They lie outside the normal screen, from -208 to 0 and from screen.x
        // on, and fade with dim.
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, 128));
        DrawIRect(IRect(-208, 0, 208, screen.y));
        DrawIRect(IRect(screen.x, 0, 208, screen.y));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    PopAlpha();
    EndWideScreenDraw();
    // Drawn after the shade's alpha is popped, so hints fade by their own alpha and not by dim.
    for (HelpFade& hint : hints)
        hint.Draw();
}

GUI::Widget* CreateHelpWindow(TiXmlElement* element) { return GUI::CreateWidgetOf<HelpWindow>(element); }
