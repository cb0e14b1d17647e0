// Design mode's strip of purchase slots: its scroll by the arrows, the
// runner, the wheel or a pick on the ranch, and the pointer over the strip,
// its slots and the dog buttons.
#include "hub/Shop.h"

#include "base/GameGlobals.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "render/TextTable.h"

#include <algorithm>
#include <cstdlib>

// Moves every slot by one whole cell and has it apply that shift; `direction` 1 is to the right,
// -1 to the left. It leaves `firstDesignSlot` alone, so both callers also subtract the direction
// from it, or the indexes and the picture would part.
void Shop::ShiftDesignSlots(int direction)
{
    for (auto& slot : designSlots) {
        slot->shift = float(direction) * cellWidth;
        slot->ApplyShift();
    }
}

// A positive `n` brings in lower slot numbers and moves the slots right; a negative one does the
// opposite. The call only sets direction, distance and target speed; UpdateDesignMode does the
// moving.
void Shop::ScrollDesignStrip(int n)
{
    if (n == 0)
        return;
    const int count = int(designSlots.size());
    // Fewer than six slots fit in the window at once: such a strip stands.
    if (count < 6)
        return;
    // Turning back in mid-cell must not make the slots jump. The cell under way is counted as
    // finished and the rest is run backwards: 0.3 of a cell to the right becomes one whole cell
    // right less 0.7, the same place. Only that one cell is then travelled, whatever `n` asked
    // for.
    if (scrollCellsLeft > 0 && (n > 0) != (scrollDir > 0)) {
        ShiftDesignSlots(scrollDir);
        n = n > 0 ? 1 : -1;
        scrollFraction = 1.0f - scrollFraction;
        firstDesignSlot -= scrollDir;
        if (scrollKind == 1 || scrollKind == 2)
            designStrip.SetIndex(firstDesignSlot + 1);
    }
    scrollDir = n > 0 ? 1 : -1;
    // An arrow goes dead as the last step its way begins: from slot 0 one step leads to -1, from
    // `count` - 6 one leads to `count` - 5.
    if (scrollDir > 0 && firstDesignSlot <= 0)
        DisableArrowButton(designLeftButton);
    if (scrollDir < 0 && firstDesignSlot >= count - 6)
        DisableArrowButton(designRightButton);
    const bool atEnd = scrollDir > 0 ? firstDesignSlot <= -1 : firstDesignSlot >= count - 5;
    if (scrollCellsLeft > 1 && atEnd) {
        scrollSpeed = 2.0f;
        scrollCellsLeft = 1;
        return;
    }
    EnableArrowButton(scrollDir > 0 ? designRightButton : designLeftButton);
    // The strip's first slot stays within -1 .. count - 5.
    const int lowest = -1, highest = count - 5;
    // With 10 slots the range is -1 to 5, so from slot 3 a call with `n` = -4 aims at 7, is cut to
    // 5, and `n` becomes -2.
    int target = firstDesignSlot - n;
    target = std::max(lowest, std::min(target, highest));
    n = firstDesignSlot - target;
    if (n == 0) {
        if (scrollFraction <= 0.0f)
            return;
        n = scrollDir;
    }
    scrollCellsLeft = std::abs(n);
    // In cells per second. Three cells give 6 for an arrow (kind 1) and 18 for the other kinds;
    // one cell gives 2 either way.
    scrollSpeed = scrollKind == 1 ? 2.0f * float(std::abs(n)) : 2.0f * float(n * n);
}

void Shop::UpdateDesignMode(float dt)
{
    if (mode != Design)
        return;
    if (IsDogButtonShown())
        dogButtons.Update(dt);
    // Set when the scroll to a slot picked on the ranch ends, so its buy mode opens 0.2 seconds
    // later, unless variant cells are already there.
    if (designBuyDelay > 0.0f) {
        designBuyDelay -= dt;
        if (designBuyDelay <= 0.0f) {
            designBuyDelay = 0.0f;
            if (cells.empty() && draggedDesignSlot >= 0)
                OpenDesignBuyMode(draggedDesignSlot);
        }
    }
    designStrip.Update(dt);
    if (scrollCellsLeft <= 0 || fadeState != 0)
        return;
    // The speed nears its target by 20 a second, and min and max keep it from overshooting.
    if (scrollSpeedNow < scrollSpeed)
        scrollSpeedNow = std::min(scrollSpeed, scrollSpeedNow + 20.0f * dt);
    else
        scrollSpeedNow = std::max(scrollSpeed, scrollSpeedNow - 20.0f * dt);
    scrollFraction += scrollSpeedNow * dt;
    // The runner goes against the slots, hence the minus. While it is dragged (kind 0) the pointer
    // places it, so it is not set from here.
    if (scrollKind == 1 || scrollKind == 2)
        designStrip.SetScrollFraction(scrollFraction, -scrollDir);
    // A cell is complete. The excess is kept while more cells follow, 1.15 going on as 0.15, so
    // the motion stays even; after the last one it is dropped and the strip rests exactly on a
    // cell.
    if (scrollFraction > 1.0f) {
        ShiftDesignSlots(scrollDir);
        firstDesignSlot -= scrollDir;
        if (scrollKind == 1 || scrollKind == 2)
            designStrip.SetIndex(firstDesignSlot + 1);
        if (--scrollCellsLeft > 0) {
            scrollFraction -= 1.0f;
        } else {
            scrollFraction = 0.0f;
            scrollSpeed = scrollSpeedNow = 2.0f;
            scrollKind = 3;
            if (draggedDesignSlot >= 0)
                designBuyDelay = 0.2f;
        }
    }
    if (scrollCellsLeft >= 2)
        scrollSpeed += 3.0f * dt;
    else if (scrollCellsLeft == 1)
        scrollSpeed = std::max(1.5f, scrollSpeed - 0.7f * dt);
    // Replaces the whole-cell shift ShiftDesignSlots has left with the part still under way: -24.5
    // for a 98 wide cell, a quarter done to the left.
    for (auto& slot : designSlots)
        slot->shift = float(scrollDir) * cellWidth * scrollFraction;
}

void Shop::DesignMouseMove(const IPoint& point, bool panelsTook)
{
    if (scrollKind == 0 && designStrip.dragging) {
        designStrip.MouseMove(point - IPoint(designPanel ? designPanel->GetPosition("").x : 0.0f,
                                             designPanel ? designPanel->GetPosition("").y : 0.0f),
                              nullptr);
        const int stop = designStrip.GetNearestStop();
        // The runner's stop is `firstDesignSlot` + 1, so this aims at slot `stop` - 1: stop 3 with
        // first slot 0 gives -2 and ends at 2.
        ScrollDesignStrip(firstDesignSlot - stop + 1);
    }
    const FPoint at = designPanel ? designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    const IPoint local(point.x - int(at.x), point.y - int(at.y));
    // A copy, so that a point outside the slots' window keeps them from hovering without hiding it
    // from the dog buttons and the ranch.
    bool taken = panelsTook || point.x < 370 || point.x > 760 || point.y > 90;
    designHover = false;
    int changed = -1;
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i) {
        PurchaseSlot& slot = *designSlots[std::size_t(i)];
        const bool was = slot.hovered;
        slot.MouseMove(local, &taken);
        if (slot.hovered != was && slot.hovered)
            changed = i;
        // True when some slot's hover changed in this move, not while the pointer merely rests on
        // one.
        designHover = designHover || slot.hovered != was;
    }
    if (changed >= 0)
        SendToRanch(Message("SetActivePurchase", std::to_string(changed)));
    else if (!designHover && cells.empty())
        SendToRanch(Message("SetDisActivePurchase"));
    if (IsDogButtonShown())
        dogButtons.MouseMove(point, &panelsTook);
    // The ranch finds the object under the point (its kind glows); over a
    // panel, or while a slot's hover changes, it sees none.
    RanchMouseMove(panelsTook || designHover ? IPoint(-1, -1) : point);
}

void Shop::DesignMouseDown(const IPoint& point)
{
    const int count = int(designSlots.size());
    if (designLeftButton && designLeftButton->MouseDown(point)) {
        scrollKind = 1;
        designStrip.NearestStop(designStrip.runnerPoint.x, true);
        // Asks for the whole way to -1; DesignMouseUp cuts it short, so the strip runs as long as
        // the arrow is held.
        ScrollDesignStrip(firstDesignSlot + 1);
        return;
    }
    if (designRightButton && designRightButton->MouseDown(point)) {
        scrollKind = 1;
        designStrip.NearestStop(designStrip.runnerPoint.x, true);
        // The same towards the other end: 12 slots and first slot 2 give -5, which ends at 7.
        ScrollDesignStrip(firstDesignSlot - count + 5);
        return;
    }
    const FPoint at = designPanel ? designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    const IPoint local(point.x - int(at.x), point.y - int(at.y));
    if (point.x > 145 && point.x < 800) {
        for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i) {
            PurchaseSlot& slot = *designSlots[std::size_t(i)];
            if (slot.MouseDown()) {
                // A press only reports missing money; buy mode opens on release, where the price
                // is tested again.
                if (money.GetMoney() < slot.price)
                    slot.ShowNoMoney();
                return;
            }
            if (slot.hovered && !slot.forSale) {
                helpHint->SetText(Core::GetTextTable().GetText("CloseSlot"));
                helpHint->SetPosition(CurrentTrainStep == "TrainDesignFirst" ? IPoint(250, 110) : IPoint(458, 123));
                helpHint->HideAfter(3.0f);
                return;
            }
        }
    }
    if (designStrip.MouseDown(local)) {
        scrollKind = 0;
        ScrollDesignStrip(firstDesignSlot - designStrip.GetNearestStop() + 1);
        return;
    }
    if (IsDogButtonShown() && dogButtons.MouseDown(point))
        return;
    if (!gardenInstance)
        return;
    const Message answer = gardenInstance->QueryState(Message("GetDesignActivePerchase"));
    const int picked = answer.getIntegerParam();
    // An answer with neither data nor publisher counts as none, whatever its number; -1 means no
    // purchase was picked.
    if (answer.getData().empty() && answer.getPublisher().empty())
        return;
    if (picked == -1)
        return;
    draggedDesignSlot = picked;
    appLog.Write("ClickDesignPurchase: " + std::to_string(picked), "GREEN");
    scrollKind = 2;
    const int before = scrollCellsLeft;
    // Brings the picked slot to fourth place from the first: pick 5 makes 2 the first slot, as far
    // as the strip's ends allow.
    ScrollDesignStrip(firstDesignSlot - picked + 3);
    // No scroll was needed or possible, so none will end and start the delay in UpdateDesignMode;
    // buy mode has to open here.
    if (scrollCellsLeft == before && scrollCellsLeft == 0 && cells.empty())
        OpenDesignBuyMode(picked);
}

void Shop::DesignMouseUp(const IPoint& point)
{
    if (IsDogButtonShown())
        dogButtons.MouseUp(point);
    if (cells.empty())
        for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i) {
            PurchaseSlot& slot = *designSlots[std::size_t(i)];
            if (slot.MouseUp() && money.GetMoney() >= slot.price) {
                OpenDesignBuyMode(i);
                break;
            }
        }
    // Letting go of an arrow leaves just the cell under way, so the strip still stops on a whole
    // cell.
    if (scrollKind == 1 && scrollCellsLeft > 1)
        scrollCellsLeft = 1;
    const FPoint at = designPanel ? designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    designStrip.MouseUp(IPoint(point.x - int(at.x), point.y - int(at.y)));
    if (scrollKind == 0)
        scrollKind = 3;
    const int count = int(designSlots.size());
    // Wakes an arrow again once there is more than the last step left its way, the reverse of the
    // tests in ScrollDesignStrip.
    if (firstDesignSlot > 0)
        EnableArrowButton(designLeftButton);
    if (firstDesignSlot < count - 6)
        EnableArrowButton(designRightButton);
}
