// One variant of a purchase in buy mode: a cell that flies out of the slot to
// its place over the ranch, shows the variant's icon and price in the market
// tool-tip, and flies away when bought or when buy mode is left.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"

#include <string>

class HintWindow;
class SlotIcons;

namespace Render {
class Texture;
}

class PurchaseCell
{
public:
    enum State { Appearing = 0, Shown = 1, Leaving = 2, Flying = 3, Done = 4 };

    // Price kinds: 0 the shop price, 1 the design price, 2 one object's
    // share of the design price. A target of (-1, -1) is the purchase's icon
    // place shifted by 105 x (variant - 1).
    PurchaseCell(const SlotIcons& icons, const FPoint& start, int index, int variant, float delay, int priceKind,
                 HintWindow& toolTip, int& priceOut, const IPoint& target);

    void Update(float dt);
    void Draw();
    // True when the cell takes the hover; `earlierTook` when a cell before
    // it took it. Leaving a hovered cell tells `sendLeave` whether the ranch
    // is to be told "-1".
    bool MouseMove(const IPoint& point, bool earlierTook, bool* sendLeave);
    bool MouseDown(const IPoint& point);
    bool MouseUp(const IPoint& point);
    // Restart (from state 1 up) makes it appear again; else it leaves.
    void Hide(bool restart, float delayTime);
    // Whether the cell answers the mouse at this point.
    bool Reacts(const IPoint& point) const;

    Render::Texture* icon = nullptr;
    Render::Texture* cell = nullptr;
    SplinePath<float> pathX, pathY, scalePath;
    float appear = 0.0f;
    float delay = 0.0f;
    FPoint position;
    IPoint target;
    int index = 0, variant = 0;
    bool bought = false, pressed = false, hovered = false, current = false;
    IRect hitRect;
    int price = 0;
    bool chosen = false;
    float speed = 1.0f;
    int state = Appearing;
    HintWindow& toolTip;
    int& priceOut;
    std::string textId;
    int textWidth = 0;
    std::string placement;
    float placementValue = 0.0f;
};
