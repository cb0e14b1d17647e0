/*
 * Moves one cell of a purchase along a path from the slot to its target and back, and answers the
 * mouse on the way. Update counts the delay down, then drives `appear` between 0 and 1, and the
 * path turns that into a position. Draw shows the cell there and records `hitRect`, which Reacts
 * tests for the mouse methods, so hits follow the last drawn frame. The tool-tip and the price
 * output belong to the caller and are filled when the mouse enters.
 */
#include "hub/PurchaseCell.h"

#include "controls/HintWindow.h"
#include "controls/Lock.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "gui/GuiServices.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>

PurchaseCell::PurchaseCell(const SlotIcons& icons, const FPoint& start, int purchase, int iconColumn, float delayTime,
                           int priceKind, HintWindow& hint, int& shownPrice, const IPoint& targetPoint)
    : delay(delayTime), position(start), index(purchase), variant(iconColumn), toolTip(hint), priceOut(shownPrice)
{
    icon = icons.GetIconTexture(index, variant);
    cell = Core::resourceManager.GetTexture("#Cell", true);
    if (cell)
        cell->SetAddressMode(1);
    const IPoint base = targetPoint.x == -1 && targetPoint.y == -1 ? icons.GetIconsPosition(index) : targetPoint;
    // The variants stand side by side around the base: variant 0 lies 105 to the left, 1 on it and
    // 2 lies 105 to the right.
    target = IPoint(base.x + 105 * (variant - 1), base.y);
    pathX.addKey(start.x);
    pathX.addKey(float(target.x));
    pathX.CalculateGradient(false);
    pathY.addKey(start.y);
    pathY.addKey(float(target.y));
    pathY.CalculateGradient(false);
    // Used by Draw for a chosen cell flying off: it swells to 1.05 before it shrinks to nothing.
    scalePath.addKey(1.0f);
    scalePath.addKey(1.05f);
    scalePath.addKey(0.0f);
    scalePath.CalculateGradient(false);
    price = icons.GetIconParam(index, variant, priceKind);
    textId = icons.GetIconName(index, variant);
    textWidth = icons.GetTextWidth(index);
    placement = icons.GetName(index);
    placementValue = icons.GetTrianglePos(index, variant);
}

void PurchaseCell::Update(float dt)
{
    // The delay holds back all states. The frame that uses it up moves nothing, so the motion
    // begins with the next Update.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    // Taken before the switch changes the state, so the frame that ends the motion still puts the
    // cell exactly on the end of its path.
    const bool moving = state == Appearing || state == Leaving;
    switch (state) {
    case Appearing:
        appear += dt;
        if (appear >= 1.0f) {
            appear = 1.0f;
            state = Shown;
        }
        break;
    case Leaving:
        appear -= dt;
        if (appear < 0.0f) {
            appear = 0.0f;
            state = Done;
        }
        break;
    case Flying:
        appear += speed * dt;
        if (appear > 1.0f) {
            appear = 0.0f;
            state = Done;
        }
        break;
    default:
        break;
    }
    if (moving)
        position = FPoint(pathX.getGlobalFrame(appear), pathY.getGlobalFrame(appear));
}

void PurchaseCell::Draw()
{
    if (!cell || state == Done)
        return;
    const int w = cell->imageWidth, h = cell->imageHeight;
    hitRect = IRect(int(position.x) - w / 2, int(position.y) - h / 2, w, h);
    float scale = 1.0f, alpha = 1.0f;
    if (state == Flying) {
        // A chosen cell that is not the current one keeps full alpha and follows the swelling
        // curve. Others shrink and fade together: `appear` 0.25 gives 0.75 for both.
        if (chosen && !current)
            scale = scalePath.getGlobalFrame(ease(appear, 0.2f, 0.2f));
        else
            scale = alpha = 1.0f - appear;
    }
    // The shadow fades in over the first part of the path: `appear` 0.2 gives 100 * 0.1 / 0.2 =
    // 50. Leaving runs the same ramp backwards.
    float shadowAlpha = 100.0f;
    if (state != Flying) {
        if (appear < 0.1f)
            shadowAlpha = 0.0f;
        else if (appear < 0.3f)
            shadowAlpha = 100.0f * (appear - 0.1f) / 0.2f;
    }
    float lift = 0.0f;
    if (hovered && !current && state != Flying)
        lift = pressed ? -1.0f : 2.0f;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    renderDevice.Scale(scale, scale, 1.0f);
    PushAlpha(alpha);
    PushColor(Color(0, 0, 0, (unsigned char)(shadowAlpha)));
    const float shadowShift = state == Flying ? 7.0f * scale : 0.0f;
    cell->Draw(IPoint(int(shadowShift) - w / 2, -int(shadowShift) - h / 2));
    PopColor();
    // Moved after the shadow is drawn, so the shadow stays put while the cell rises 2 up and left,
    // or sinks 1 when pressed.
    renderDevice.Translate(Vector3(-lift, lift, 0.0f));
    if (pressed && hovered)
        PushColor(Color(230, 230, 230));
    cell->Draw(IPoint(-w / 2, -h / 2));
    if (icon)
        icon->Draw(IPoint(-icon->imageWidth / 2, -icon->imageHeight / 2));
    if (pressed && hovered)
        PopColor();
    PopAlpha();
    renderDevice.PopMatrix();
}

bool PurchaseCell::Reacts(const IPoint& point) const
{
    // A cell on its way in answers once it is past the middle of its path.
    return state != Leaving && (state == Appearing || state == Shown) && appear > 0.5f && hitRect.Contains(point);
}

bool PurchaseCell::MouseMove(const IPoint& point, bool earlierTook, bool* sendLeave)
{
    if (sendLeave)
        *sendLeave = false;
    if (!earlierTook && Reacts(point)) {
        if (!current) {
            Core::Cursor* cursor = Core::GetCurrentCursor();
            if (cursor && !cursor->IsActiveOrPressed())
                cursor->ShowActive();
        }
        // The shared tool-tip is filled on entry, not on each move. The current variant reports -1
        // in place of a price.
        if (!hovered) {
            Core::TextTable& table = Core::GetTextTable();
            toolTip.SetText(table.GetText(textId));
            if (textWidth > 0)
                toolTip.width = textWidth;
            toolTip.SetPlacement(placement, placementValue);
            toolTip.extraBottom = 40;
            toolTip.Show(false);
            priceOut = current ? -1 : price;
        }
        hovered = true;
        return true;
    }
    if (hovered) {
        toolTip.Hide(0.5f);
        if (sendLeave && (state == Appearing || state == Shown) && !earlierTook)
            *sendLeave = true;
    }
    hovered = false;
    return false;
}

bool PurchaseCell::MouseDown(const IPoint& point)
{
    if (current || !Reacts(point))
        return false;
    pressed = true;
    return true;
}

bool PurchaseCell::MouseUp(const IPoint& point)
{
    if (current || !Reacts(point) || !pressed)
        return false;
    pressed = false;
    return true;
}

void PurchaseCell::Hide(bool restart, float delayTime)
{
    // A cell already leaving ignores the whole call, restart and delay included. Otherwise leaving
    // starts from the present `appear`, so a cell half way out turns back from there.
    if (state == Leaving)
        return;
    if (restart && state != Appearing) {
        bought = false;
        appear = 0.0f;
        state = Appearing;
    } else {
        state = Leaving;
    }
    delay = delayTime;
}
