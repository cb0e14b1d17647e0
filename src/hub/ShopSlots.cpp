// The hub's purchase slots: the shop slots shown, their prices, what the
// feed's "slots" reports of them, and buy mode, where a slot's variant cells
// fly out, follow the pointer and one of them is bought.
#include "hub/Shop.h"

#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "core/Random.h"
#include "gui/EffectsContainer.h"
#include "gui/GuiServices.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <limits>

namespace {

// The line number passed on is that of this helper, the same for each caller, so the text itself
// has to say which value was wrong.
void Report(const std::string& text)
{
    ReportAssertion("Assertion failed", text, "Shop", __LINE__);
}

// A named result of the ranch's answer: the fallback when it is absent, and
// reported when it has another kind.
std::string AnswerString(VariableSet& answer, const std::string& name)
{
    // An absent result is a normal case and gives an empty string without a report. Only a value
    // of another kind reaches the catch below.
    if (!answer.findName(name))
        return std::string();
    try {
        return answer.getString(name);
    } catch (const boost::bad_get&) {
        Report("the ranch's \"" + name + "\" is not a text");
        return std::string();
    }
}

// Works like AnswerString, but the caller picks the fallback, which stands in both for an absent
// result and for one of the wrong kind.
int AnswerInt(VariableSet& answer, const std::string& name, int fallback)
{
    if (!answer.findName(name))
        return fallback;
    try {
        return answer.getInt(name);
    } catch (const boost::bad_get&) {
        Report("the ranch's \"" + name + "\" is not a number");
        return fallback;
    }
}

} // namespace

void Shop::LogSlotsForFeed() const
{
    appLog.WriteBlack("Input feed: the shop is in mode " + std::to_string(mode) + " with $" +
                      std::to_string(gameInfo.getLocalInt("Cash", 0)) + ", its jar shows $" +
                      std::to_string(money.GetMoney()) + "; fade " + std::to_string(fadeState) + ", tutorial step \"" +
                      CurrentTrainStep + "\"" + (TrainWindowShown ? " shown" : "") +
                      (dialogs.IsActive() ? ", a dialogue runs" : "") +
                      (fireworks.IsRunning() || !fireworks.GetEffects().IsEmpty()
                           ? ", " + std::to_string(fireworks.GetEffects().Size()) + " fireworks in the air"
                           : ""));
    // Slot positions are kept relative to the panel, so its current position is added to report
    // places on the screen. Without a panel the bare offsets are written.
    const FPoint at = shopPanel ? shopPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    for (int k = 0; k < 4; ++k)
        if (const PurchaseSlot* slot = ShownShopSlot(k))
            appLog.WriteBlack("Input feed: slot " + std::to_string(k) + " at (" + std::to_string(int(at.x) + slot->x) +
                              ", " + std::to_string(int(at.y) + slot->y) + ") costs " + std::to_string(slot->price) +
                              (slot->forSale && !slot->bare ? " for sale" : " not for sale"));
    // For a variant the centre of its hit rectangle is reported: x 100 with width 60 gives 130.
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const IRect& r = cells[k]->hitRect;
        appLog.WriteBlack("Input feed: variant " + std::to_string(k) + " at (" + std::to_string(r.x + r.width / 2) +
                          ", " + std::to_string(r.y + r.height / 2) + ")");
    }
}

// Gives null for a negative index or one past the end, so callers can pass an unchecked number and
// test the result.
PurchaseSlot* Shop::SlotAt(const std::vector<std::unique_ptr<PurchaseSlot>>& slots, int i) const
{
    return i >= 0 && i < int(slots.size()) ? slots[std::size_t(i)].get() : nullptr;
}

// A missing slot costs the largest int, so that a comparison with the money at hand finds it too
// dear instead of free.
int Shop::ShopSlotPrice(int i) const
{
    const PurchaseSlot* slot = SlotAt(shopSlots, i);
    return slot ? slot->price : std::numeric_limits<int>::max();
}

// Looks at slot 0 of the whole list, not at the first one shown. Money equal to the price is
// enough.
bool Shop::BedTutorialDue()
{
    const PurchaseSlot* slot = SlotAt(shopSlots, 0);
    return !gameInfo.HintWasShowed("TrainShopBuyBed_2_Fermer") && slot && slot->forSale &&
           money.GetMoney() >= slot->price;
}

// Here i counts from the first slot shown: with firstShopSlot at 4, i = 1 is slot 5. Past the end
// of the list the result is null.
PurchaseSlot* Shop::ShownShopSlot(int i) const
{
    return SlotAt(shopSlots, firstShopSlot + i);
}

// The end is exclusive and at most six slots are shown: with 8 slots and firstDesignSlot at 6 it
// is 8, not 12.
int Shop::GetShownDesignSlotsEnd() const
{
    return std::min(int(designSlots.size()), firstDesignSlot + 6);
}

// From first slot 6 on the button shows in any case; at 4 or 5 it also needs purchase 4 to have a
// level above zero in the garden.
bool Shop::IsDogButtonShown() const
{
    if (firstShopSlot >= 6)
        return true;
    return firstShopSlot >= 4 && gardenInstance && gardenInstance->GetPurchaseLevel(4) > 0;
}

// The part shared by both ways into buy mode. It appends one cell for each icon of the slot to
// whatever is still in cells; the callers then tell the ranch and call FinishSlides.
void Shop::OpenBuyModeFrom(int slot, bool design, SlidePanel* panel, const IPoint& hintAt, const IPoint& target,
                           int priceKind)
{
    PurchaseSlot* s = SlotAt(design ? designSlots : shopSlots, slot);
    if (!s)
        return;
    movingPanels = 0;
    for (SlidePanel* p : {trophyPanel.get(), shopPanelRight.get(), menuPanel.get(), panel})
        SlideCounted(p, "out", "CrossBuyMode");
    fadeState = 2;
    // The mode to come back to. BuyModeMouseDown reads it to tell design from shop and swaps it
    // back on leaving; mode itself is not changed here.
    savedMode = mode;
    nextMode = Buy;
    const FPoint panelAt = panel ? panel->GetPosition("") : FPoint(0.0f, 0.0f);
    const FPoint start(float(s->x) + s->shift + panelAt.x, float(s->y) + panelAt.y);
    marketHint->SetPosition(hintAt);
    const int n = slotIcons.GetIconCount(slot);
    // The stagger falls with the variant number: with four icons the values are 0.45, 0.3, 0.15
    // and 0, so the last variant has the shortest wait.
    for (int k = 0; k < n; ++k)
        cells.emplace_back(new PurchaseCell(slotIcons, start, slot, k, 0.15f * float(n - 1 - k), priceKind, *marketHint,
                                            activePrice, target));
}

void Shop::OpenBuyMode(int slot)
{
    // Checked here as well as in OpenBuyModeFrom, which returns nothing to tell a failure by;
    // otherwise the ranch would get messages about a slot that does not exist.
    if (!SlotAt(shopSlots, slot))
        return;
    OpenBuyModeFrom(slot, false, shopPanel.get(), slotIcons.GetToolTipPosition(slot), IPoint(-1, -1), 0);
    SendToRanch(Message("SetActivePurchase", std::to_string(slot)));
    SendToRanch(Message("StopAnimationPurchase"));
    FinishSlides();
}

void Shop::OpenDesignBuyMode(int slot)
{
    if (!SlotAt(designSlots, slot))
        return;
    // The ranch says which object is picked. A num of -1 means none is, and the price kind and the
    // marked look below both depend on that.
    Message answer = gardenInstance ? gardenInstance->QueryState(Message("GetDesignActiveObject")) : Message("");
    const std::string purchase = AnswerString(answer.getVariables(), "namePurchase");
    const int num = AnswerInt(answer.getVariables(), "num", -1);
    IPoint hintAt = slotIcons.GetToolTipPosition(slot), target(-1, -1);
    // These three objects have fixed places for the hint and the target; for others the target
    // stays (-1, -1).
    if (purchase == "Lantern" && num == 4) {
        hintAt = IPoint(520, 385);
        target = IPoint(520, 350);
    } else if (purchase == "Gazone" && num == 9) {
        hintAt = IPoint(400, 195);
        target = IPoint(400, 230);
    } else if (purchase == "Gazone" && num == 8) {
        hintAt = IPoint(210, 265);
        target = IPoint(210, 250);
    }
    // Cells of an earlier opening may still be in the list, so the new ones start at this index.
    // With 2 left over and level 3, the cell to mark is cells[4].
    const std::size_t before = cells.size();
    OpenBuyModeFrom(slot, true, designPanel.get(), hintAt, target, num == -1 ? 1 : 2);
    // The look in place: the picked object's own, else the purchase's.
    int shownLevel = gardenInstance ? gardenInstance->GetPurchaseLevel(slot) : 0;
    if (num != -1)
        shownLevel = AnswerInt(answer.getVariables(), "level", shownLevel);
    // Levels count from 1 and variants from 0, so level 0 gives -1 and no cell is marked.
    currentVariantCell = shownLevel - 1;
    if (currentVariantCell >= 0 && before + std::size_t(currentVariantCell) < cells.size())
        cells[before + std::size_t(currentVariantCell)]->current = true;
    SendToRanch(Message("SetActivePurchase", std::to_string(slot)));
    FinishSlides();
}

// Moves the cells on, then removes those that are done and settles the purchase they carried.
void Shop::UpdateCells(float dt)
{
    for (auto& cell : cells)
        cell->Update(dt);
    bool removed = false;
    for (std::size_t i = 0; i < cells.size();) {
        PurchaseCell& cell = *cells[i];
        if (cell.state != PurchaseCell::Done) {
            ++i;
            continue;
        }
        PurchaseSlot* shopSlot = SlotAt(shopSlots, cell.index);
        PurchaseSlot* designSlot = SlotAt(designSlots, cell.index);
        Render::Texture* icon = slotIcons.GetIconTexture(cell.index, cell.variant);
        if (shopSlot)
            shopSlot->icon = icon;
        if (designSlot)
            designSlot->icon = icon;
        // After a purchase each flying cell has bought set, so the forSale test lets the first one
        // to finish do this step and the rest skip it. The slot then goes on sale in the design
        // list.
        if (cell.bought && shopSlot && shopSlot->forSale) {
            shopSlot->forSale = false;
            shopSlot->attract = 0.0f;
            shopSlot->tickFade = -0.4f;
            if (designSlot) {
                designSlot->forSale = true;
                designSlot->attract = 0.0f;
            }
            // Only the four slots on show count here, not the whole list.
            bool anyForSale = false;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    anyForSale = anyForSale || s->forSale;
            if (!anyForSale) {
                gameInfo.setLocalBool("FirstInNewIter", true);
                endIterHelpTimer = -10.0f;
                // The wait starts at 10 and grows with the draw: 16384 gives 20.
                startGameGlintTimer = 10.0f + 20.0f * float(RandomDraw()) / 32768.0f;
            }
        }
        draggedDesignSlot = -1;
        // The next cell moves into index i, so i is not advanced. The reference cell is dead from
        // here on.
        cells.erase(cells.begin() + std::ptrdiff_t(i));
        removed = true;
    }
    // Sent once, when the last cell goes, to undo the StopAnimationPurchase of OpenBuyMode.
    if (removed && cells.empty() && mode != Design)
        SendToRanch(Message("StartAnimationPurchase"));
}

void Shop::BuyModeMouseMove(const IPoint& point)
{
    bool took = false;
    for (auto& cell : cells) {
        bool leave = false;
        const bool wasHovered = cell->hovered;
        if (cell->MouseMove(point, took, &leave)) {
            // The ranch is told on entering a cell, not on each move within it.
            if (!wasHovered) {
                SendToRanch(Message("ChangeTexOfPurchase", std::to_string(cell->variant)));
                noMoneyFlash = 0.0f;
                pricePulse = 1.0f;
            }
            took = true;
        } else if (leave) {
            SendToRanch(Message("ChangeTexOfPurchase", "-1"));
        }
    }
}

// True means the press belonged to the cells. A press beside them leaves buy mode and still
// returns false.
bool Shop::BuyModeMouseDown(const IPoint& point)
{
    for (auto& cell : cells) {
        // The look already in place cannot be bought again in design; a press on it just pulses
        // the price.
        if (cell->current && cell->Reacts(point) && savedMode == Design) {
            pricePulse = 1.0f;
            return true;
        }
        if (cell->MouseDown(point)) {
            // A press on a cell that is too dear is still taken, so it does not close buy mode.
            // The purchase itself waits for the release.
            if (money.GetMoney() < cell->price) {
                GUI::services().PlaySample("ClickNoMoney");
                noMoneyFlash = 1.0f;
            } else {
                GUI::services().PlaySample("ClickOnVariant");
            }
            return true;
        }
    }
    if (modeSwitchTimer >= 0.0f)
        return false;
    // A press on a cell still flying in is a press on the cells, not beside
    // them: it does not leave buy mode.
    for (auto& cell : cells)
        if (cell->state == PurchaseCell::Appearing && !(cell->delay > 0.0f) && cell->hitRect.Contains(point))
            return true;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i]->state != PurchaseCell::Leaving) {
            // Cells leave one after another, after 0.19, 0.29, 0.39 and so on. Those already
            // leaving keep their delay.
            cells[i]->state = PurchaseCell::Leaving;
            cells[i]->delay = 0.19f + 0.1f * float(i);
        }
    SendToRanch(Message("SetDisActivePurchase"));
    std::swap(mode, savedMode);
    SlidePanelsInAfterBuy();
    return false;
}

bool Shop::BuyModeMouseUp(const IPoint& point)
{
    for (auto& c : cells) {
        PurchaseCell& cell = *c;
        // MouseUp comes first in the test so that the cell sees the release even when the money
        // does not suffice.
        if (!cell.MouseUp(point) || money.GetMoney() < cell.price)
            continue;
        money.SpendMoney(cell.price, 0.0f);
        for (auto& other : cells) {
            if (other.get() == &cell)
                continue;
            if (other->state == PurchaseCell::Flying)
                continue;
            // The other cells fly off too and count as bought, but chosen stays with the one
            // picked.
            other->state = PurchaseCell::Flying;
            other->chosen = false;
            other->bought = true;
            other->delay = 0.0f;
            other->appear = 0.0f;
            other->speed = 2.0f;
        }
        cell.state = PurchaseCell::Flying;
        cell.chosen = cell.bought = true;
        cell.delay = 0.0f;
        cell.appear = 0.0f;
        cell.speed = 1.35f;
        const int variant = cell.variant, price = cell.price;
        const IPoint target = cell.target;
        // The sort moves the owning pointers, not the cells, but it reorders the list the outer
        // loop is walking, so the function must return without another turn of that loop.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const std::unique_ptr<PurchaseCell>& a, const std::unique_ptr<PurchaseCell>& b) {
                             return a->delay < b->delay;
                         });
        Message buy("Buy", std::to_string(variant));
        buy.getVariables().setBool("from_designe", mode == Design);
        SendToRanch(buy);
        moneyChangeText.Show(price, target, 0.5f);
        return true;
    }
    return false;
}
