// One purchase's slot in the hub: the shop slot of the ranch shop (four shown
// per iteration) or the design slot of the design strip. It shows the
// purchase's icon, its price box and tool-tip, the bought mark or the lock,
// the no-money animation and the attract effect that invites a purchase.
#pragma once

#include "controls/HintWindow.h"
#include "controls/Lock.h"

#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <functional>
#include <memory>
#include <string>

class MoneyCounter;
class SlotIcons;

namespace Render {
class Texture;
}

// The no-money animation shared by the slots and the market tool-tip: the
// price fades out, "NoMoney" grows in, stays, shrinks out and the price
// returns, over the phase p = 7 x flash. `raise` is how far above the anchor
// the text stands.
void DrawNoMoneyPhase(float flash, const std::string& noMoneyText, const IPoint& anchor, int raise, float alpha,
                      const std::function<void(float)>& drawPrice);

// The price in the band under a tool-tip's text, centred on the box as
// drawn (wherever its placement and the screen's edges put it), at the
// tool-tip's alpha; while `flash` runs, the no-money animation in its place.
void DrawPriceUnderBox(const IRect& box, float flash, const std::string& noMoneyText, float alpha,
                       const std::function<void()>& drawPrice);

// A price as the shop's tool-tips show it, in the band each keeps free under
// its text: the coin "#TooltipMoney", then the amount, the two centred on
// x 0, the coin at y kPriceCoinY and the text at kPriceTextY; in dark ink on
// the tool-tip's paper, red in the font "NoMoney" when the money does not
// reach it. The font is chosen after the coin is drawn: a text is drawn with
// the texture bound last.
const int kPriceCoinY = 16;
const int kPriceTextY = 20;
void DrawCoinPrice(bool affordable, Render::Texture* coin, const std::string& text);
// The width a tool-tip needs for such a price, margins included.
int CoinPriceWidth(Render::Texture* coin, const std::string& text);

class PurchaseSlot
{
public:
    // Shop slots take the tick mark and the shop prices; design slots the
    // design prices and a lock.
    PurchaseSlot(const SlotIcons& icons, MoneyCounter& money, Render::Texture* cellTexture,
                 Render::Texture* shadowTexture, const IPoint& position, int index, bool design);
    ~PurchaseSlot();

    PurchaseSlot(const PurchaseSlot&) = delete;
    PurchaseSlot& operator=(const PurchaseSlot&) = delete;

    // Back to the start place, for sale, no mark, shift or effect, no hover.
    void Reset();
    // The point relative to the panel; `taken` is shared by the slots of
    // one panel: set by the slot that takes the hover.
    void MouseMove(const IPoint& point, bool* taken);
    // True when a hovered slot for sale took the press.
    bool MouseDown();
    // True when a pressed, hovered slot for sale is released.
    bool MouseUp();
    void ShowNoMoney();
    // Only a slot for sale whose price is below the money.
    void Attract(float start);
    void Update(float dt);
    void Draw(int pass);
    void DrawIcon(const IPoint& offset);
    void DrawPrice();
    void DrawNoMoney();
    // Takes the running shift into the position and swings the lock by 2
    // to 3 in its direction.
    void ApplyShift();

    // Whether the point (relative to the panel) is over the slot: 1..97 by
    // 1..77 from the corner, on an opaque pixel of the shadow.
    bool IsInside(const IPoint& point) const;
    int ShadowWidth() const;
    int ShadowHeight() const;

    const SlotIcons& slotIcons;
    bool bare = false;
    Render::Texture* icon = nullptr;
    Render::Texture* tickShadow = nullptr;
    Render::Texture* cell = nullptr;
    Render::Texture* shadow = nullptr;
    Render::Texture* moneyPlate = nullptr;
    std::unique_ptr<HintWindow> toolTip;
    MoneyCounter& money;
    std::string noMoneyText;
    float flash = 0.0f;
    int x = 0, y = 0, baseX = 0, baseY = 0;
    EffectsContainer effects;
    bool effectStarted = false;
    int index = 0;
    bool forSale = true;
    bool hovered = false;
    bool pressed = false;
    float tickFade = 0.0f;
    bool mouseBlocked = false;
    float shift = 0.0f;
    int price = 0;
    Lock lock;
    bool isDesign = false;
    float attract = 0.0f;
    float attractSpeed = 0.605f;
    std::string priceText;
    float wobblePhase = 0.0f;
};
