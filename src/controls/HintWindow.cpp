/*
 * Shows a text in a stretched frame that fades in and out beside an anchor point. Show, Hide and
 * HideAfter only set up a delay and a fade; Update runs the delay first and then the fade, and
 * leaves the opacity that Draw uses, so Update has to run for any change to be seen. Layout
 * derives the width from the text, margins and borders, and Draw works out the final corner,
 * flipping or shifting the box to fit the screen. The y axis points up, so a box's corner is its
 * lower-left one.
 */
#include "controls/HintWindow.h"

#include "core/IResourceManager.h"
#include "core/Math.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextCheck.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a floating tip leaves the screen.
const int kTopLimit = 760;
const int kRightLimit = 1020;
// Gap between the anchor and a floating tip moved under it.
const int kUnderGap = 15;
// How far under the box GetBelowCentre lies.
const int kBelowCentre = 40;

// One frame picture's measures. The borders are the image strips that keep their size while the
// middle stretches, and the pads are the room left around the text.
struct FrameSettings
{
    const char* name;
    int borders[4];   // left, right, bottom, top
    // In the same order as borders. Pads count from the outer edge of the box, not from the inner
    // edge of the border, so the two are never added together.
    int pads[4];
    bool noDelay;
};

const FrameSettings kFrames[] = {
    {"#HintMarket", {20, 20, 70, 24}, {15, 15, 65, 15}, false},
    {"#tooltipTexture", {28, 30, 29, 30}, {30, 30, 24, 28}, false},
    {"#QuestTooltipTexture", {14, 15, 14, 15}, {15, 15, 12, 14}, true},
};
const FrameSettings kOtherFrame = {"", {28, 30, 29, 30}, {15, 15, 12, 14}, false};

Render::Texture* Lookup(const char* name)
{
    return Core::resourceManager.GetTexture(name);
}

// A part of the image (pixels) drawn over a part of the screen.
void Piece(Render::Texture* t, float x, float y, float w, float h, float ix, float iy, float iw, float ih)
{
    // Divides by the full texture size, so pixel 32 of a 128 wide texture becomes 0.25. Both sizes
    // must be above zero, which DrawFrame checks before calling.
    const float tw = float(t->GetTextureRect().width), th = float(t->GetTextureRect().height);
    DrawFloatRectUV(x, y, w, h, ix / tw, (ix + iw) / tw, iy / th, (iy + ih) / th);
}

} // namespace

HintWindow::HintWindow(const std::string& textId, const IPoint& position, const IPoint& offset, int width,
                       const std::string& frameName, bool floating)
    : anchor(position), offset(offset), width(width), floating(floating)
{
    // Stays in force when no name in the table matches exactly, so an unknown frame name still
    // gets usable borders and pads.
    const FrameSettings* settings = &kOtherFrame;
    for (const FrameSettings& f : kFrames)
        if (frameName == f.name)
            settings = &f;
    borderLeft = settings->borders[0];
    borderRight = settings->borders[1];
    borderBottom = settings->borders[2];
    borderTop = settings->borders[3];
    padLeft = settings->pads[0];
    padRight = settings->pads[1];
    padBottom = settings->pads[2];
    padTop = settings->pads[3];
    // Only a floating tip whose frame does not ask for noDelay waits half a second; call-outs
    // start to appear without a delay.
    showDelay = settings->noDelay || !floating ? 0.0f : 0.5f;

    frameTexture = Core::resourceManager.GetTexture(frameName);
    if (frameTexture)
        frameTexture->SetFilter(1);
    // There is no fourth picture for a pointer on the left edge: DrawPointer mirrors the right
    // one.
    pointerBottom = Lookup("#HintMarketBottomTriangle");
    pointerTop = Lookup("#HintMarketTopTriangle");
    pointerRight = Lookup("#HintMarketRightTriangle");
    if (!textId.empty())
        text = Core::GetTextTable().GetText(textId);
    // Has to come last, because it computes the width from the pads, borders and text set above.
    Layout();
}

HintWindow::~HintWindow() = default;

// Compares pointers, not contents. Setting the same text object again does nothing, and a change
// inside it is picked up in Draw. Null is allowed and counts as an empty text.
void HintWindow::SetText(TText* newText)
{
    if (newText == text)
        return;
    text = newText;
    Layout();
}

void HintWindow::SetPosition(const IPoint& point)
{
    anchor = point;
}

int HintWindow::TextWidth() const
{
    return text ? text->GetSize().width : 0;
}

int HintWindow::TextHeight() const
{
    return text ? text->GetSize().height : 0;
}

// With pads of 15 and 15 and borders of 28 and 30, a 100 wide text gives 130. Without a text the
// sum is 30, which is not above 58, so the width becomes 59 and the stretched middle column keeps
// at least one unit.
void HintWindow::Layout()
{
    width = std::max(padLeft + padRight + TextWidth(), minWidth);
    if (width <= borderLeft + borderRight)
        width = borderLeft + borderRight + 1;
}

// extraBottom is left out, so callers add it themselves. With pads of 12 and 14 and borders of 29
// and 30, a text 20 high needs 46 but gets 59, and one 40 high gets 66.
int HintWindow::BoxHeight() const
{
    return std::max(padBottom + padTop + TextHeight(), borderBottom + borderTop);
}

// ---- showing and hiding ---------------------------------------------------------------------

void HintWindow::Show(bool keepPendingDelay)
{
    // For a hide that is still waiting, this drops the delay while value is still 1. The fade set
    // up below then runs from 1 to 1 and ends at the next Update, so the box stays up without a
    // flicker.
    if (!keepPendingDelay && fading && delayActive) {
        fading = false;
        delayActive = false;
    }
    // Cleared even when the box is already shown, so a Hide that follows any Show is ignored until
    // an Update has run.
    updatedSinceShow = false;
    // A fade under way is left alone. A call during a fade-out has no effect, and the box comes
    // back only with a call made after that fade has ended.
    if (shown || fading)
        return;
    shown = true;
    fading = true;
    fadeFrom = value;
    fadeTo = 1.0f;
    fadeElapsed = 0.0f;
    // The show delay applies only when starting from fully hidden.
    if (value == 0.0f) {
        delayActive = true;
        delayElapsed = 0.0f;
        delayLength = showDelay;
    }
}

void HintWindow::ShowAt(const IPoint& point)
{
    Show(true);
    anchor = point;
}

void HintWindow::Hide(float extraDelay)
{
    if (!shown || !updatedSinceShow)
        return;
    shown = false;
    // Starting from the current value lets a half-shown box fade out from where it is instead of
    // jumping to full opacity first.
    fadeFrom = value;
    fadeTo = 0.0f;
    fadeElapsed = 0.0f;
    fading = true;
    // The exact comparison works because Update assigns the fade's target itself when a fade ends.
    if (value == 1.0f) {
        delayActive = true;
        delayElapsed = 0.0f;
        delayLength = extraDelay;
    } else if (delayElapsed > 0.0f) {
        // Reached when the box is hidden during its show delay. The wait starts over, but value is
        // 0 and so is the new target, so nothing appears when it ends.
        delayElapsed = 0.0f;
    }
}

// Works from any state, without a Show before it, because it sets every value the delay and the
// fade use.
void HintWindow::HideAfter(float seconds)
{
    value = 1.0f;
    shown = false;
    fadeFrom = 1.0f;
    fadeTo = 0.0f;
    fadeElapsed = 0.0f;
    fading = true;
    delayActive = true;
    delayElapsed = 0.0f;
    delayLength = seconds;
}

void HintWindow::HideNow()
{
    value = 0.0f;
    shown = false;
    fading = false;
    delayActive = false;
}

// Changes a delay that is already running. Show, Hide and HideAfter write their own length when
// they start one, so call this after them.
void HintWindow::SetWaitTime(float seconds)
{
    delayLength = seconds;
}

// Read when Show starts from fully hidden; a delay already running keeps its length.
void HintWindow::SetShowDelay(float seconds)
{
    showDelay = seconds;
}

void HintWindow::SetPlacement(const std::string& name, float fraction)
{
    pointerFraction = fraction;
    if (name == "Top")
        placement = Top;
    else if (name == "Bottom")
        placement = Bottom;
    else if (name == "Right")
        placement = Right;
    else
        placement = Left;
}

void HintWindow::Update(float dt)
{
    if (fading) {
        if (delayActive) {
            delayElapsed += dt;
            // The Update that ends the delay does not fade yet, and any time beyond the delay is
            // dropped.
            if (delayElapsed > delayLength) {
                delayElapsed = 0.0f;
                delayActive = false;
            }
        } else {
            fadeElapsed += dt;
            // Equal ends finish at once, which also keeps the division below from dividing by
            // zero.
            bool done = fadeFrom == fadeTo;
            if (!done) {
                // fadeTime is the time for a full change from 0 to 1, and a shorter change takes
                // its share. From 0.4 to 0 with a fadeTime of 0.1 lasts 0.04 seconds, so after
                // 0.02 seconds t is 0.5 and value is 0.2.
                const float t = fadeElapsed / std::fabs(fadeTo - fadeFrom) / fadeTime;
                if (t <= 1.0f)
                    value = fadeFrom + (fadeTo - fadeFrom) * t;
                else
                    done = true;
            }
            if (done) {
                fading = false;
                // Lands on the exact target, which the comparisons with 0 and 1 in Show and Hide
                // depend on.
                value = fadeTo;
            }
        }
    }
    updatedSinceShow = true;
    // Draw reads this copy, so a value set by HideNow or HideAfter becomes visible with the next
    // Update.
    drawAlpha = std::min(1.0f, std::max(0.0f, value));
}

// ---- drawing ----------------------------------------------------------------------------------

IPoint HintWindow::PlacementShift(int height) const
{
    return PlacementShift(height, placement);
}

// Flips only when the other side has room. On a screen 768 high, a box of 100 above y 700 would
// reach 800, while below it would start at 600, so Top becomes Bottom. If neither side fits, the
// placement stays and KeepOnScreen moves the box. Right and Left never flip.
HintWindow::Placement HintWindow::ShownPlacement(const IPoint& origin, const IPoint& screen) const
{
    if (floating)
        return placement;
    const int full = extraBottom + BoxHeight();
    const int y = origin.y + anchor.y + offset.y;
    if (placement == Top && y + full > screen.y && y - full >= 0)
        return Bottom;
    if (placement == Bottom && y - full < 0 && y + full <= screen.y)
        return Top;
    return placement;
}

// Gives the step from the anchor point to the box's lower-left corner. For a width of 200, a full
// height of 100 and a fraction of 0.5 it is (-100, 0) for Top, (-100, -100) for Bottom, (-200,
// -50) for Right and (0, -50) for Left.
IPoint HintWindow::PlacementShift(int height, Placement which) const
{
    const int full = extraBottom + height;
    switch (which) {
    case Top:
        return IPoint(-(width / 2), 0);
    case Bottom:
        return IPoint(-(width / 2), -full);
    case Right:
        return IPoint(-width, -int(float(full) * pointerFraction));
    case Left:
    default:
        return IPoint(0, -int(float(full) * pointerFraction));
    }
}

// The outer max makes zero win when the box is too large. On a screen 1024 wide, a 200 wide box at
// 950 moves to 824, and a 1100 wide one goes to 0 rather than -76.
IPoint HintWindow::KeepOnScreen(const IPoint& corner, const IPoint& size, const IPoint& screen)
{
    return IPoint(std::max(0, std::min(corner.x, screen.x - size.x)), std::max(0, std::min(corner.y, screen.y - size.y)));
}

IPoint HintWindow::DrawnCorner(const IPoint& origin, const IPoint& screen) const
{
    const IPoint p = anchor + offset;
    const int h = BoxHeight();
    IPoint corner = p;
    if (floating) {
        // Puts the box under the anchor, with its upper edge at the anchor less the offset and the
        // gap. Anchor 740, offset 10 and height 60 would reach 810, so the corner goes from 750 to
        // 655 and the upper edge to 715.
        if (p.y + h > kTopLimit)
            corner.y -= 2 * offset.y + extraBottom + h + kUnderGap;
        // Mirrors the tip to the left, so its right edge lies as far left of the anchor as its
        // left edge lay to the right.
        if (p.x + width > kRightLimit)
            corner.x -= 2 * offset.x + width;
    } else {
        corner += PlacementShift(h, ShownPlacement(origin, screen));
    }
    // The limits are screen units, so the origin is added for the check and taken off again to
    // return the owner's coordinates.
    return KeepOnScreen(corner + origin, IPoint(width, h + extraBottom), screen) - origin;
}

void HintWindow::Draw()
{
    if (!(drawAlpha > 0.0f))
        return;
    const IPoint p = anchor + offset;
    const int h = BoxHeight();
    // Owners draw some tips in their own translated coordinates: the screen
    // edges are found through the translation in force.
    const Matrix4 world = renderDevice.GetCurrentMatrix();
    const IPoint origin = world[15] != 0.0f ? IPoint(int(std::lround(world[12])), int(std::lround(world[13]))) : IPoint();
    const IPoint screen(renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight());
    const IPoint corner = DrawnCorner(origin, screen);
    const Placement shown = ShownPlacement(origin, screen);
    // The corner before the box is moved onto the screen. Its distance from corner tells
    // DrawPointer how far to slide the pointer back towards the anchor.
    IPoint placed = p;
    if (!floating)
        placed += PlacementShift(h, shown);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(corner.x - p.x), float(corner.y - p.y), 0.0f));
    PushAlpha(drawAlpha);
    // boxRect stays at the unmoved point because the translation above already carries the frame,
    // pointer and text to corner. Using corner here as well would apply the move twice.
    boxRect = IRect(p.x, p.y, width, h + extraBottom);
    drawnRect = IRect(corner.x, corner.y, width, h + extraBottom);
    const TextCheck::ToolTipScope checked;
    if (TextCheck::IsOn())
        TextCheck::RecordToolTip(text ? text->GetText() : std::string(), float(boxRect.x), float(boxRect.y),
                                 float(boxRect.x + boxRect.width), float(boxRect.y + boxRect.height));
    DrawFrame();
    if (!floating) {
        const bool alongWidth = shown == Top || shown == Bottom;
        DrawPointer(alongWidth ? placed.x - corner.x : placed.y - corner.y, shown);
    }
    if (text && !text->lines.empty()) {
        const int textHeight = TextHeight();
        // The middle of the space between the side pads, not of the whole box.
        const float x = float(p.x + (boxRect.width - padRight + padLeft) / 2);
        // Gives the height of the text's upper edge. boxRect.height already holds extraBottom, and
        // adding it again before halving lifts the text by the full amount: pads 24 and 28, text
        // 40 and extra 20 make a box of 112 and y 84, which leaves the extra room under the text.
        const float y =
            float(p.y + padBottom + (boxRect.height - padBottom - padTop - textHeight + extraBottom) / 2 + textHeight);
        // A text with variables lays itself out again when it draws; the box
        // follows its new size.
        const bool relaid = text->IsDirty();
        // The box for this frame is already fixed, so a width changed by Layout afterwards shows
        // from the next Draw.
        text->Draw(x, y);
        if (relaid)
            Layout();
    }
    PopAlpha();
    renderDevice.PopMatrix();
}

void HintWindow::DrawFrame()
{
    Render::Texture* t = frameTexture;
    if (!t || t->GetTextureRect().width <= 0 || t->GetTextureRect().height <= 0)
        return;
    t->SetFilter(1);
    t->Bind(0, 0);
    const float iw = float(t->GetBitmapRect().width), ih = float(t->GetBitmapRect().height);
    // Columns and rows of the image: corner, stretched middle, corner.
    const float imageX[3] = {0.0f, float(borderLeft), iw - float(borderRight)};
    // The middle takes what the borders leave. With borders of 28 and 30, a 100 wide image has a
    // middle of 42, which is stretched to 102 in a box 160 wide; the corners keep their size.
    const float imageW[3] = {float(borderLeft), iw - float(borderLeft + borderRight), float(borderRight)};
    const float imageY[3] = {0.0f, float(borderBottom), ih - float(borderTop)};
    const float imageH[3] = {float(borderBottom), ih - float(borderBottom + borderTop), float(borderTop)};
    const IRect& b = boxRect;
    const float boxX[3] = {float(b.x), float(b.x + borderLeft), float(b.x + b.width - borderRight)};
    const float boxW[3] = {float(borderLeft), float(b.width - borderLeft - borderRight), float(borderRight)};
    const float boxY[3] = {float(b.y), float(b.y + borderBottom), float(b.y + b.height - borderTop)};
    const float boxH[3] = {float(borderBottom), float(b.height - borderBottom - borderTop), float(borderTop)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Piece(t, boxX[column], boxY[row], boxW[column], boxH[row], imageX[column], imageY[row], imageW[column],
                  imageH[row]);
}

void HintWindow::DrawPointer(int along, Placement which)
{
    Render::Texture* t = which == Top ? pointerTop : which == Bottom ? pointerBottom : pointerRight;
    if (!t || t->GetTextureRect().width <= 0 || t->GetTextureRect().height <= 0)
        return;
    const int tw = t->GetBitmapRect().width, th = t->GetBitmapRect().height;
    const int half = tw / 2;
    const bool alongWidth = which == Top || which == Bottom;
    const int edge = alongWidth ? boxRect.width - borderLeft - borderRight
                                : boxRect.height - borderBottom - borderTop;
    // Centres the pointer at the fraction of the edge and adds the shift. An edge of 102, a
    // fraction of 0.5 and a pointer 20 wide give 41; a shift of 126 makes it 167, which the limit
    // below cuts to 82 so that the pointer stays clear of the corners.
    int pos = int(pointerFraction * float(edge) - float(half)) + along;
    if (pos < 0)
        pos = 0;
    if (pos > edge - 2 * half)
        pos = edge - 2 * half;
    IPoint corner;
    // The pointer lies over the border that faces the anchor: the lower one for Top, since that
    // box stands above its anchor, and the upper one for Bottom.
    switch (which) {
    case Top:
        corner = IPoint(borderLeft + pos, 0);
        break;
    case Bottom:
        corner = IPoint(borderLeft + pos, boxRect.height - borderTop);
        break;
    case Right:
        corner = IPoint(boxRect.width - borderRight, borderBottom + pos);
        break;
    case Left:
        corner = IPoint(borderLeft - tw, borderBottom + pos);
        break;
    }
    t->Bind(0, 0);
    // The picture may fill only part of its texture, so drawing stops at the picture's share of
    // it.
    const float u = float(tw) / float(t->GetTextureRect().width);
    const float v = float(th) / float(t->GetTextureRect().height);
    const IRect r(boxRect.x + corner.x, boxRect.y + corner.y, tw, th);
    if (which == Left)
        DrawIRectUV(r, u, 0.0f, 0.0f, v);   // mirrored left to right
    else
        DrawIRectUV(r, 0.0f, u, 0.0f, v);
}

IPoint HintWindow::GetBelowCentre() const
{
    IPoint p = anchor + offset;
    // Uses the placement as set, not the flipped one Draw may choose, so the point does not follow
    // the box when it is moved to fit the screen.
    if (!floating)
        p += PlacementShift(BoxHeight());
    return IPoint(p.x + width / 2, p.y - kBelowCentre);
}
