/*
 * Runs one slot of the purchase panel: its icon, tool-tip with price, lock or tick, and the
 * reactions to the mouse. MouseMove decides `hovered`, on which MouseDown and MouseUp rely, so it
 * has to come first. Update runs the timers `attract`, `tickFade` and `flash`, and the drawing
 * methods turn them into wobble, overlay and the message that replaces the price for a moment.
 * Draw paints the slot in passes, while DrawNoMoney paints the tool-tip and price separately. The
 * free functions lay out a price with its coin and play the message for any box given to them.
 */
#include "hub/PurchaseSlot.h"

#include "controls/Lock.h"
#include "controls/MoneyCounter.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Math.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "gui/GuiServices.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;

// Filtered and clamped, like every picture of the hub.
Render::Texture* Clamped(const std::string& name)
{
    Render::Texture* texture = Core::resourceManager.GetTexture(name, true);
    if (texture)
        texture->SetAddressMode(1);
    return texture;
}

std::string LocalText(const std::string& id)
{
    Core::TextTable& table = Core::GetTextTable();
    // An unknown id yields the table's own `emptyText`, recognised by its address and turned into
    // an empty string.
    TText* t = table.GetText(id);
    return t == &table.emptyText ? std::string() : t->GetText();
}

void ActiveCursor()
{
    Core::Cursor* cursor = Core::GetCurrentCursor();
    if (cursor && !cursor->IsActiveOrPressed())
        cursor->ShowActive();
}

void PressedCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowPressed();
}

void DrawBlackShadow(Render::Texture* texture, const IPoint& at)
{
    if (!texture)
        return;
    PushColor(Color(0, 0, 0, 100));
    texture->Draw(at);
    PopColor();
}

const Color kPriceInk(74, 52, 24);
const Color kNoMoneyInk(176, 36, 24);

} // namespace

void DrawNoMoneyPhase(float flash, const std::string& noMoneyText, const IPoint& anchor, int raise, float alpha,
                      const std::function<void(float)>& drawPrice)
{
    // As `flash` falls from 1 to 0, `p` runs from 7 to 0. The price fades out from 7 to 6, the
    // message grows in until 5, stands until 2, shrinks away until 1, and the price returns. With
    // `flash` 0.5, `p` is 3.5 and the message is fully visible.
    const float p = 7.0f * flash;
    if (p > 6.0f) {
        drawPrice(alpha * std::min(1.0f, p - 6.0f));
        return;
    }
    if (p <= 1.0f) {
        drawPrice(alpha * (1.0f - p));
        return;
    }
    float scale = 1.0f, a = 1.0f;
    if (p >= 5.0f) {
        scale = 0.5f + 0.5f * (6.0f - p);
        a = 6.0f - p;
    } else if (p < 2.0f) {
        scale = 0.5f + 0.5f * (p - 1.0f);
        a = p - 1.0f;
    }
    // The sine is zero at whole values of `p`, so this gentle pulse causes no jump where one phase
    // meets the next. At `p` 3.5 it takes the scale from 1 to 0.97.
    scale += 0.03f * std::sin(kPi * (p - 6.0f));
    SetCurrentFont("NoMoney");
    PushAlpha(alpha * a);
    PushColor(kNoMoneyInk);
    PrintTextAt(float(anchor.x), float(anchor.y + raise), noMoneyText, scale, 2, true);
    PopColor();
    PopAlpha();
}

void DrawPriceUnderBox(const IRect& box, float flash, const std::string& noMoneyText, float alpha,
                       const std::function<void()>& drawPrice)
{
    const auto faded = [&drawPrice](float a) {
        PushAlpha(a);
        drawPrice();
        PopAlpha();
    };
    renderDevice.PushMatrix();
    // Puts the origin at the middle of the box, 5 above its `y`, because the callback draws the
    // price around zero.
    renderDevice.Translate(Vector3(float(box.x + box.width / 2), float(box.y + 5), 0.0f));
    if (flash > 0.0f)
        DrawNoMoneyPhase(flash, noMoneyText, IPoint(0, 0), kPriceTextY, alpha, faded);
    else
        faded(alpha);
    renderDevice.PopMatrix();
}

PurchaseSlot::PurchaseSlot(const SlotIcons& icons, MoneyCounter& moneyCounter, Render::Texture* cellTexture,
                           Render::Texture* shadowTexture, const IPoint& position, int purchase, bool design)
    : slotIcons(icons), money(moneyCounter), index(purchase), isDesign(design)
{
    // With more than two variants the third one stands for the purchase, otherwise the last: two
    // variants give number 1, a single one number 0.
    icon = slotIcons.GetIconCount(index) > 2 ? slotIcons.GetIconTexture(index, 2)
                                             : slotIcons.GetIconTexture(index, slotIcons.GetIconCount(index) - 1);
    if (!design)
        tickShadow = Clamped("#ShadowSlotTick");
    cell = cellTexture;
    // Has to be set before the tool-tip is built, whose place comes from ShadowHeight(). Without a
    // shadow picture that is 78 / 2 - 10 = 29.
    shadow = shadowTexture;
    moneyPlate = Clamped("#TooltipMoney");
    toolTip.reset(new HintWindow(slotIcons.GetStateToolTip(index), IPoint(0, ShadowHeight() / 2 - 10), IPoint(0, 0),
                                 200, "#HintMarket", false));
    if (moneyPlate)
        toolTip->extraBottom = moneyPlate->imageHeight;
    noMoneyText = LocalText("NoMoney");
    // The base position is kept apart because ApplyShift changes `x`; Reset returns to it.
    x = baseX = position.x;
    y = baseY = position.y;
    price = slotIcons.GetMinPrice(index, design);
    const SlotIconsPurchase* row = index >= 0 && index < slotIcons.GetPurchaseCount() ? &slotIcons.purchases[index]
                                                                                      : nullptr;
    priceText = row ? row->GetPriceRange(design) : std::string();
    // The box holds the price under its text, however short the text.
    toolTip->minWidth = CoinPriceWidth(moneyPlate, priceText);
    toolTip->Layout();
    if (design)
        lock.LoadTextures();
}

PurchaseSlot::~PurchaseSlot() = default;

int PurchaseSlot::ShadowWidth() const
{
    return shadow ? shadow->imageWidth : 98;
}

int PurchaseSlot::ShadowHeight() const
{
    return shadow ? shadow->imageHeight : 78;
}

void PurchaseSlot::Reset()
{
    x = baseX;
    y = baseY;
    forSale = true;
    tickFade = 0.0f;
    shift = 0.0f;
    attract = 0.0f;
    effectStarted = false;
    effects.KillAll();
    hovered = false;
    pressed = false;
    mouseBlocked = false;
}

bool PurchaseSlot::IsInside(const IPoint& point) const
{
    // The point relative to the corner of the shadow picture, whose centre is the slot's position.
    // With `x` 100 and width 98 the corner is at 51, so a point at 60 gives 9.
    const int cx = point.x - (x - ShadowWidth() / 2);
    const int cy = point.y - (y - ShadowHeight() / 2);
    if (cx < 1 || cx > 97 || cy < 1 || cy > 77)
        return false;
    if (!shadow)
        return true;
    // The fixed limits above may exceed a smaller picture, so the pixel is looked up after this
    // check. Transparent parts of the shadow do not count as the slot.
    if (cx >= shadow->imageWidth || cy >= shadow->imageHeight)
        return false;
    return shadow->IsOpaque(cx, cy);
}

void PurchaseSlot::MouseMove(const IPoint& point, bool* taken)
{
    // An earlier slot has the mouse, so this one gives up its hover and tool-tip. `taken` may be
    // null, and then no such order is kept.
    if (taken && *taken) {
        toolTip->Hide(0.0f);
        hovered = false;
        return;
    }
    const bool inside = IsInside(point);
    if (forSale && shift == 0.0f && !mouseBlocked) {
        if (inside) {
            ActiveCursor();
            if (!hovered)
                toolTip->Show(false);
            hovered = true;
            if (taken)
                *taken = true;
        } else {
            toolTip->Hide(0.0f);
            hovered = false;
        }
        return;
    }
    if (hovered)
        toolTip->Hide(0.0f);
    // A sold, locked, shifting or blocked slot shows no tool-tip but still takes the hover.
    // MouseDown needs that to answer with the lock or the refusal sound.
    hovered = inside;
    if (inside && taken)
        *taken = true;
}

bool PurchaseSlot::MouseDown()
{
    if (!hovered)
        return false;
    if (forSale) {
        pressed = true;
        GUI::services().PlaySample("ClickOnSlot");
        PressedCursor();
        return true;
    }
    if (isDesign) {
        const float size = RandomFloat(4.0f, 10.0f);
        // The lock swings by 4 to 10 to a random side. False tells the caller that no purchase was
        // pressed.
        lock.Push(RandomIntBelow(2) ? size : -size);
        GUI::services().PlaySample("ClickLock");
        return false;
    }
    GUI::services().PlaySample("ClickNoActiveSlot");
    return false;
}

bool PurchaseSlot::MouseUp()
{
    const bool released = pressed && hovered && forSale;
    // While the message runs the tool-tip stays, since DrawNoMoney paints the message under its
    // text.
    if (released && flash <= 0.0f)
        toolTip->Hide(0.0f);
    pressed = false;
    return released;
}

void PurchaseSlot::ShowNoMoney()
{
    // Starts the message over even if one is running. Update lets it fall by 0.6 a second, so it
    // lasts about 1.7 seconds.
    flash = 1.0f;
    GUI::services().PlaySample("ClickNoMoney");
}

void PurchaseSlot::Attract(float start)
{
    // Slots that are not for sale or too dear do not call for attention.
    if (!forSale || price >= money.GetMoney())
        return;
    effectStarted = false;
    attract = start;
}

void PurchaseSlot::Update(float dt)
{
    wobblePhase += 32.0f * dt;
    if (attract > 0.0f) {
        // The part of `attract` above 1 is a wait in seconds, the rest is the wobble at
        // `attractSpeed`. A start of 1.5 waits half a second.
        attract -= attract >= 1.0f ? dt : attractSpeed * dt;
        // The flag lets the effect start once per call of Attract, in the frame when the wait
        // ends.
        if (attract < 1.0f && !effectStarted) {
            effectStarted = true;
            if (ParticleEffect* effect = effects.AddEffect("SlotEffect")) {
                // Relative to the slot's centre, because Draw paints the effects inside the slot's
                // own matrix.
                effect->SetPosition(FPoint(float(3 - ShadowWidth() / 2), float(5 - ShadowHeight() / 2)));
                effect->Reset();
            }
        }
        if (attract < 0.0f)
            attract = 0.0f;
    }
    if (!forSale) {
        tickFade = std::min(1.0f, tickFade + dt);
        if (isDesign)
            lock.Update(dt);
    }
    toolTip->Update(dt);
    if (flash > 0.0f)
        flash = std::max(0.0f, flash - 0.6f * dt);
}

void PurchaseSlot::DrawIcon(const IPoint& offset)
{
    if (!icon)
        return;
    const IPoint at(offset.x - icon->imageWidth / 2, offset.y - icon->imageHeight / 2);
    if (attract > 0.0f && attract < 1.0f && !hovered) {
        // Two swells, at rest when `attract` is 1, 0.5 and 0, so the icon leaves and regains its
        // flat place without a jump. At 0.75 the swing is full: a turn of up to 6 and a lift of 2.
        const float swing = std::fabs(std::sin(2.0f * kPi * attract));
        const float angle = 6.0f * std::sin(wobblePhase) * swing;
        const float lift = 2.0f * swing;
        DrawBlackShadow(icon, at);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(offset.x) - lift, float(offset.y) + lift, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
        icon->Draw(IPoint(-icon->imageWidth / 2, -icon->imageHeight / 2));
        renderDevice.PopMatrix();
        return;
    }
    icon->Draw(at);
}

void PurchaseSlot::Draw(int pass)
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(x) + shift, float(y), 0.0f));
    // A bare slot splits its parts over the passes, cell and lock in pass 0 and the icon in the
    // other, so a caller can put something between them.
    if (bare) {
        if (pass == 0) {
            if (cell)
                cell->Draw(IPoint(-cell->imageWidth / 2, -cell->imageHeight / 2));
            if (isDesign && !forSale)
                lock.Draw();
        } else {
            DrawIcon(IPoint(0, 0));
        }
        renderDevice.PopMatrix();
        return;
    }
    const bool affordable = money.GetMoney() >= price;
    if (!affordable && icon)
        DrawBlackShadow(icon, IPoint(-icon->imageWidth / 2, -icon->imageHeight / 2));
    PushAlpha(affordable ? 1.0f : 0.75f);
    // The pressed icon moves down and right and darkens, the hovered one rises up and left over a
    // shadow shifted the opposite way.
    if (forSale && hovered && affordable) {
        if (pressed) {
            PushColor(Color(230, 230, 230));
            DrawIcon(IPoint(1, -1));
            PopColor();
        } else {
            if (icon)
                DrawBlackShadow(icon, IPoint(2 - icon->imageWidth / 2, -2 - icon->imageHeight / 2));
            DrawIcon(IPoint(-2, 2));
        }
    } else {
        DrawIcon(IPoint(0, 0));
    }
    PopAlpha();
    if (!forSale) {
        if (!isDesign || tickFade == 0.0f)
            DrawIcon(IPoint(0, 0));
        // The overlay is fully visible when `tickFade` reaches 2/3. The tick is uncovered in the
        // second half: at 0.75, half of it is drawn.
        PushAlpha(std::min(1.0f, 1.5f * std::max(0.0f, tickFade)));
        if (pass == 1 && cell)
            cell->Draw(IPoint(-cell->imageWidth / 2, -cell->imageHeight / 2));
        if (isDesign)
            lock.Draw();
        else if (pass == 1 && tickShadow)
            tickShadow->DrawPart(IPoint(-tickShadow->imageWidth / 2, -tickShadow->imageHeight / 2),
                                 std::max(0.0f, 2.0f * (tickFade - 0.5f)));
        PopAlpha();
    }
    effects.Draw();
    renderDevice.PopMatrix();
}

void DrawCoinPrice(bool affordable, Render::Texture* coin, const std::string& text)
{
    const char* font = affordable ? "BigMoney" : "NoMoney";
    const int textWidth = GetStringWidth(text, font);
    const int coinWidth = coin ? coin->imageWidth : 0;
    if (coin)
        coin->Draw(IPoint(-(coinWidth + textWidth) / 2, kPriceCoinY));
    SetCurrentFont(font);
    PushColor(affordable ? kPriceInk : kNoMoneyInk);
    // Coin and text are centred as one piece. With a coin 40 wide and text 60 wide, the coin
    // starts at -50 and ends at -10, and the text starts at -14, drawn 4 closer.
    PrintText((coinWidth - textWidth) / 2 - 4, kPriceTextY, text, 1.0f, 0, false);
    PopColor();
}

int CoinPriceWidth(Render::Texture* coin, const std::string& text)
{
    // Measured in the "BigMoney" font whatever the player can afford, plus 24 of margin: a coin of
    // 40 and text of 60 ask for 124.
    return (coin ? coin->imageWidth : 0) + GetStringWidth(text, "BigMoney") + 24;
}

void PurchaseSlot::DrawPrice()
{
    DrawCoinPrice(money.GetMoney() >= price, moneyPlate, priceText);
}

void PurchaseSlot::DrawNoMoney()
{
    if (!forSale)
        return;
    // The price takes the tool-tip's own appear fraction as its alpha, so both fade together.
    const float a = toolTip->GetAppearFraction();
    if (a <= 0.0f)
        return;
    // The tool-tip stands over the slot, and the price in the band under its
    // text, centred on the box as drawn (the screen's edges may move it).
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(x) + shift, float(y), 0.0f));
    toolTip->Draw();
    DrawPriceUnderBox(toolTip->drawnRect, flash, noMoneyText, a, [this] { DrawPrice(); });
    renderDevice.PopMatrix();
}

void PurchaseSlot::ApplyShift()
{
    if (shift == 0.0f)
        return;
    const float size = RandomFloat(2.0f, 3.0f);
    lock.Push(shift > 0.0f ? size : -size);
    // Makes the sliding offset part of the position, dropping its fraction: 12.7 moves the slot by
    // 12. With `shift` back at zero MouseMove can show the tool-tip again.
    x += int(shift);
    shift = 0.0f;
}
