// The hub's mouse: what a move, a press, a release and the wheel reach in
// each mode, the panels first; a running tutorial step narrows it.
#include "hub/Shop.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"

#include "app/Input.h"
#include "gui/GuiServices.h"

#include <utility>

namespace {

const int kKeyShift = 16;

} // namespace

void Shop::RanchMouseMove(const IPoint& point)
{
    if (gardenInstance)
        gardenInstance->MouseMove(point);
}

// A step during which questLuaFunction is set does not count; the mouse then works as usual.
bool Shop::TutorialRuns() const
{
    return !CurrentTrainStep.empty() && questLuaFunction.empty();
}

// Passes the point on in order: dialogues, tutorial, letter, panels, then the mode's own parts. An
// active dialogue in a quest or a running tutorial step ends it early.
void Shop::MouseMove(const IPoint& point)
{
    dialogs.MouseMove(point);
    if (dialogs.IsActive() && mode == Quest)
        return;
    if (TutorialRuns()) {
        RanchMouseMove(point);
        bool ignored = false;
        if (trainSkipPanel)
            trainSkipPanel->MouseMove(point, &ignored);
        UpdatePanelToolTip(point);
        TutorialMouseMove(point);
        return;
    }
    // An eye view that came by idling ends at a real move, that is, a point other than the last
    // one. The swap puts the old mode back, so the switch below already serves it.
    if (eyeByIdle && mode == EyeView && fadeState == 0 && point != lastMousePoint) {
        eyeByIdle = false;
        idleTime = 0.0f;
        fadeState = 1;
        std::swap(mode, savedMode);
        SlidePanelsIn();
    }
    levelTypeSelector.MouseMove(point);
    // A closed letter gets the mouse only while the menu panel stands exactly at (0, 676);
    // otherwise it gets (-1, -1), a point off the screen.
    const bool letterAtBase =
        menuPanel && menuPanel->GetPosition("") - FPoint(0.0f, 676.0f) == FPoint(0.0f, 0.0f);
    letter.MouseMove(letter.IsOpen() || letterAtBase ? point : IPoint(-1, -1));
    if (letter.IsOpen())
        RanchMouseMove(IPoint(-1, -1));
    // One flag is handed along the row, so a panel can see whether an earlier one took the point;
    // RanchShop then uses it to keep the ranch from reacting under a panel.
    bool panelsTook = false;
    for (SlidePanel* p : {menuPanelLeft.get(), menuPanelRight.get(), extrasPanel.get(), morePanel.get(),
                          usersPanel.get(), trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(),
                          menuPanel.get(), shopPanel.get(), designPanel.get()})
        if (p)
            p->MouseMove(point, &panelsTook);
    UpdatePanelToolTip(point);
    lastMousePoint = point;
    switch (mode) {
    case MainMenu: logo.MouseMove(point); break;
    case EyeView: RanchMouseMove(point); break;
    case RanchISpy:
        ranchISpyPanel.MouseMove(point);
        RanchMouseMove(point);
        break;
    case Quest: {
        shopQuest.MouseMove(point);
        RanchMouseMove(point);
        bool ignored = false;
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
            if (p)
                p->MouseMove(point, &ignored);
        return;
    }
    case Story:
        if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel) {
            // This panel is not in the row above, so it gets the move here and the tooltip is
            // updated again after it.
            bool ignored = false;
            skipHistoryPanel->MouseMove(point, &ignored);
            UpdatePanelToolTip(point);
        }
        break;
    case RanchShop: {
        if (fadeState == 0) {
            const FPoint at = shopPanel ? shopPanel->GetPosition("") : FPoint(0.0f, 0.0f);
            // The slots work in panel coordinates, as DrawShopPanel draws them: with the panel at
            // (100, 50), the point (130, 70) becomes (30, 20).
            const IPoint local(point.x - int(at.x), point.y - int(at.y));
            bool taken = false;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    s->MouseMove(local, &taken);
            RanchMouseMove(panelsTook ? IPoint(-1, -1) : point);
        } else {
            bool taken = true;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    s->MouseMove(IPoint(-1, -1), &taken);
            RanchMouseMove(IPoint(-1, -1));
        }
        break;
    }
    case Design:
        DesignMouseMove(point, panelsTook);
        break;
    case Buy: BuyModeMouseMove(point); break;
    default: break;
    }
    if (fadeState != 0)
        helpHint->Hide(0.0f);
}

// True means the press is used up. Outside a quest the common panels are asked first and the first
// taker ends the search; what is left goes to the mode's own parts and, where these let it
// through, to the ranch.
bool Shop::MouseDown(const IPoint& point)
{
    dialogs.MouseDown(point);
    if (dialogs.IsActive() && mode == Quest)
        return false;
    if (TutorialRuns()) {
        if (trainSkipPanel && trainSkipPanel->MouseDown(point))
            return true;
        return TutorialMouseDown(point);
    }
    if (mode != Quest && !dialogs.IsActive()) {
        for (SlidePanel* p : {usersPanel.get(), morePanel.get(), extrasPanel.get(), menuPanelLeft.get(),
                              menuPanelRight.get(), trophyPanel.get()})
            if (p && p->MouseDown(point))
                return true;
        if (shopPanelLeft && shopPanelLeft->MouseDown(point)) {
            // The developer's money: a press the left board has taken, with the right button down
            // and strictly inside x 170 to 295 and y 5 to 40, adds 5000, or with Shift sets the
            // money to 0.
            if (gameInfo.getGlobalBool("DevMode", false) && GUI::services().IsRightButtonDown() && point.x > 170 &&
                point.x < 295 && point.y > 5 && point.y < 40) {
                if (Core::InputState::IsKeyDown(kKeyShift))
                    money.SetMoney(0);
                else
                    money.SetMoney(money.GetMoney() + 5000);
            }
            return true;
        }
        if (shopPanelRight && shopPanelRight->MouseDown(point)) {
            if (letter.state == 3 && CurrentTrainStep.empty())
                AcceptMessage(Message("StartTutorialLetterAgain"));
            return true;
        }
        if (menuPanel && menuPanel->MouseDown(point))
            return true;
    }
    if (levelTypeSelector.MouseDown(point))
        return true;
    switch (mode) {
    case RanchISpy:
        ranchISpyPanel.MouseDown(point);
        break;
    case Quest:
        if (questLocked)
            return false;
        if (shopQuest.MouseDown(point)) {
            SendToRanch(Message("QuestUpdateTimer"));
            return true;
        }
        // The chain stops at the first that takes the press. The strip of 66 at the bottom edge
        // comes first, so presses there reach neither the letter nor the ranch.
        if (IRect(0, 0, 1024, 66).Contains(point) || letter.StartFromPoint(point) ||
            (menuPanel && menuPanel->MouseDown(point)) || (guidePanel && guidePanel->MouseDown(point)))
            return true;
        if (gardenInstance)
            gardenInstance->MouseDown(point);
        return false;
    case Story:
        if (historyKind == 1) {
            newspaper.MouseDown(point);
            return false;
        }
        if (historyKind == 4) {
            letter.StartFromPoint(point);
            return false;
        }
        if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel && skipHistoryPanel->MouseDown(point))
            return false;
        break;
    case RanchShop:
        if (fadeState == 0) {
            if (letter.StartFromPoint(point))
                return true;
            if (letter.IsOpen())
                return false;
            // The slot's MouseDown gets no point, so it depends on what the last MouseMove told
            // the slot. With too little money the notice is shown and the press is used up all the
            // same; money equal to the price is enough.
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    if (s->MouseDown()) {
                        if (money.GetMoney() < s->price)
                            s->ShowNoMoney();
                        return true;
                    }
        }
        break;
    case EyeView:
        // The press brings the saved mode back and is not used up by that: it goes on to the
        // ranch, unless the mode is now MainMenu.
        fadeState = 1;
        std::swap(mode, savedMode);
        SlidePanelsIn();
        break;
    case Design:
        if (fadeState == 0 && draggedDesignSlot < 0) {
            DesignMouseDown(point);
            return true;
        }
        break;
    case Buy: return BuyModeMouseDown(point);
    default:
        if (nextMode == EyeView && fadeState == 2) {
            fadeState = 1;
            savedMode = EyeView;
        }
        break;
    }
    if (mode == MainMenu) {
        SendToRanch(Message("PersSkipCurrentPhrase"));
        return false;
    }
    return gardenInstance ? gardenInstance->MouseDown(point) : false;
}

void Shop::MouseUp(const IPoint& point)
{
    if (panelToolTipShown)
        DropPanelToolTip();
    if (dialogs.IsActive() && mode == Quest)
        return;
    if (TutorialRuns()) {
        if (trainSkipPanel)
            trainSkipPanel->MouseUp(point);
        TutorialMouseUp(point);
        return;
    }
    if (mode == RanchISpy) {
        ranchISpyPanel.MouseUp(point);
        if (gardenInstance)
            gardenInstance->MouseUp(point);
    } else if (mode == Quest) {
        if (questLocked)
            return;
        shopQuest.MouseUp(point);
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
            if (p)
                p->MouseUp(point);
        letter.MouseUp(point);
        if (gardenInstance)
            gardenInstance->MouseUp(point);
        return;
    }
    // Unlike a press, a release does not stop at the first taker: each panel in the row hears of
    // it, so a button pressed earlier can let go wherever the mouse is.
    for (SlidePanel* p : {extrasPanel.get(), morePanel.get(), menuPanelLeft.get(), menuPanelRight.get(),
                          usersPanel.get(), trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(),
                          menuPanel.get(), designPanel.get()})
        if (p)
            p->MouseUp(point);
    helpHint->Hide(0.0f);
    // The hint stays while the no-money flash or the price pulse runs, since both belong to the
    // price under it.
    if (noMoneyFlash <= 0.0f && pricePulse <= 0.0f)
        marketHint->Hide(0.0f);
    if (!GUI::services().IsRightButtonDown() && BuyModeMouseUp(point))
        return;
    if (letter.IsOpen())
        letter.MouseUp(point);
    if (mode == RanchShop && fadeState == 0 && cells.empty()) {
        for (int k = 0; k < 4; ++k)
            if (PurchaseSlot* s = ShownShopSlot(k))
                if (s->MouseUp() && money.GetMoney() >= s->price) {
                    // The index counts through the whole list, not the page: firstShopSlot 4 and k
                    // 2 give 6. Returning here keeps the release from the ranch.
                    OpenBuyMode(firstShopSlot + k);
                    return;
                }
    } else if (mode == Story) {
        if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel)
            skipHistoryPanel->MouseUp(point);
        else if (historyKind == 1)
            newspaper.MouseUp(point);
    } else if (mode == Design) {
        DesignMouseUp(point);
    }
    if (gardenInstance)
        gardenInstance->MouseUp(point);
}

// A double click is handled as one more press and release, so quick clicking loses none.
void Shop::MouseDoubleClick(const IPoint& point)
{
    MouseDown(point);
    MouseUp(point);
}

// The ranch gets the wheel in any mode; the design strip moves only in Design and while no slot is
// dragged.
void Shop::MouseWheel(int steps)
{
    if (gardenInstance)
        gardenInstance->MouseWheel(steps);
    if (mode != Design || draggedDesignSlot >= 0)
        return;
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
        designSlots[std::size_t(i)]->toolTip->Hide(0.0f);
    scrollKind = 1;
    designStrip.NearestStop(designStrip.runnerPoint.x, true);
    // What is left of a running scroll is added in the new direction: with 2 cells left, 1 step
    // gives 3 and -1 gives -3. A 0 falls into the first branch and gives -2.
    ScrollDesignStrip(steps <= 0 ? steps - scrollCellsLeft : steps + scrollCellsLeft);
}
