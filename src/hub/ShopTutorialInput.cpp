// The hub's mouse while a tutorial step runs: each step lets through only
// what its window asks the player to use.
#include "hub/Shop.h"

#include "base/GameGlobals.h"
#include "match3/Match3Tutorial.h"

#include "gui/GuiServices.h"

// Takes a press while a tutorial step runs and returns whether the step's own control accepted it.
// CurrentTrainStep picks the branch, and a step without a branch lets nothing through.
// TutorialMouseMove and TutorialMouseUp branch on the same names, so a new step that needs the
// mouse usually needs a case in all three. Presses mostly only arm a control, and the release
// completes the action.
bool Shop::TutorialMouseDown(const IPoint& point)
{
    const std::string& step = CurrentTrainStep;
    if (step == "TrainShopBuyBed_2_Fermer") {
        // Until the window is up, the bed's slot does not react to press or release.
        if (!TrainWindowShown)
            return false;
        PurchaseSlot* s = SlotAt(shopSlots, 0);
        return s && s->MouseDown();
    }
    if (step == "TrainShopBuyBed_3_Fermer") {
        for (auto& cell : cells)
            if (cell->MouseDown(point)) {
                // Too little money still counts as a press taken, but answers with a sound and a
                // flash. An exact sum is enough: 100 against a price of 100 passes.
                if (money.GetMoney() < cell->price) {
                    GUI::services().PlaySample("ClickNoMoney");
                    noMoneyFlash = 1.0f;
                }
                return true;
            }
        return false;
    }
    if (step == "EndQuestIter1History24") {
        if (shopPanelRight && shopPanelRight->MouseDown(point)) {
            HideTrainWindowLayer("", "");
            // The new name sends RunStepFollowUp to its branch for the pressed button, which
            // starts the game or, if a letter is waiting, the letter's step.
            CurrentTrainStep = "TrainShopBuyPlayPressed";
            return true;
        }
        return false;
    }
    if (step == "TrainMoreGames")
        return morePanel && morePanel->MouseDown(point);
    if (step == "TrainScreenSaver")
        return menuPanelLeft && menuPanelLeft->MouseDown(point);
    // The area begins at (870, 10) and is 120 wide and 90 high: a press at (900, 50) reaches the
    // quest, one at (800, 50) does not.
    if (step == "TrainQuestDialog21")
        return IRect(870, 10, 120, 90).Contains(point) && shopQuest.MouseDown(point);
    if (step == "TrainLetter_3_Fermer") {
        if (mode != Quest && letter.StartFromPoint(point)) {
            HideTrainWindowLayer("", "");
            return true;
        }
        return false;
    }
    if (step == "TrainDesignButton") {
        if (shopPanelLeft)
            shopPanelLeft->MouseDown(point);
        return false;
    }
    if (step == "TrainDesignFirst") {
        // A press counts only in the settled design mode, with nothing being dragged and x from
        // 146 to 799, both ends included.
        if (mode == Design && fadeState == 0 && draggedDesignSlot < 0 && point.x >= 146 && point.x <= 799) {
            DesignMouseDown(point);
            return true;
        }
        return false;
    }
    return false;
}

void Shop::TutorialMouseMove(const IPoint& point)
{
    const std::string& step = CurrentTrainStep;
    bool ignored = false;
    // Under a tip about one button only that button follows the pointer,
    // wherever the panel puts it.
    auto tipButton = [&](SlidePanel* panel, const char* name) {
        // A panel that is missing or still sliding yields no button, so nothing is highlighted.
        if (HandButton* b = panel && panel->GetStateName() == "in" ? panel->FindButton(name) : nullptr)
            b->MouseMove(point, &ignored);
    };
    if (step == "TrainShopBuyBed_2_Fermer") {
        if (PurchaseSlot* s = SlotAt(shopSlots, 0)) {
            // The slot works in the panel's own coordinates, so the panel's position is taken off:
            // with the panel at (10, 600), the point (60, 650) becomes (50, 50).
            const FPoint at = shopPanel ? shopPanel->GetPosition("") : FPoint(0.0f, 0.0f);
            s->MouseMove(IPoint(point.x - int(at.x), point.y - int(at.y)), &ignored);
        }
    } else if (step == "TrainShopBuyBed_3_Fermer") {
        BuyModeMouseMove(point);
    } else if (step == "EndQuestIter1History24") {
        if (shopPanelRight)
            shopPanelRight->MouseMove(point, &ignored);
    } else if (step == "TrainMoreGames") {
        tipButton(morePanel.get(), "MoreGames");
    } else if (step == "TrainScreenSaver") {
        tipButton(menuPanelLeft.get(), "MainMenuOptions");
    } else if (step == "TrainQuestDialog21") {
        if (IRect(870, 10, 120, 90).Contains(point))
            shopQuest.MouseMove(point);
    } else if (step == "TrainLetter_3_Fermer") {
        if (mode != Quest)
            letter.MouseMove(point);
    } else if (step == "TrainDesignButton") {
        tipButton(shopPanelLeft.get(), "Design");
    } else if (step == "TrainDesignFirst") {
        if (mode == Design && fadeState == 0 && draggedDesignSlot < 0)
            DesignMouseMove(point, false);
    }
}

void Shop::TutorialMouseUp(const IPoint& point)
{
    const std::string& step = CurrentTrainStep;
    if (step == "TrainShopBuyBed_2_Fermer") {
        if (!TrainWindowShown)
            return;
        if (PurchaseSlot* s = SlotAt(shopSlots, 0))
            if (s->MouseUp()) {
                // Opening the buy mode comes first, so the cells are there when the closing window
                // leads on to the step that asks for one.
                OpenBuyMode(0);
                HideTrainWindowLayer("", "");
            }
    } else if (step == "TrainShopBuyBed_3_Fermer") {
        // A release while the right button is held does not choose a cell.
        if (GUI::services().IsRightButtonDown())
            return;
        if (BuyModeMouseUp(point)) {
            AcceptMessage(Message("BackUpPanel", "1"));
            HideTrainWindowLayer("", "");
        }
    } else if (step == "EndQuestIter1History24") {
        if (shopPanelRight)
            shopPanelRight->MouseUp(point);
    } else if (step == "TrainMoreGames") {
        if (morePanel)
            morePanel->MouseUp(point);
    } else if (step == "TrainScreenSaver") {
        if (menuPanelLeft)
            menuPanelLeft->MouseUp(point);
    } else if (step == "TrainQuestDialog21") {
        if (IRect(870, 10, 120, 90).Contains(point))
            shopQuest.MouseUp(point);
    } else if (step == "TrainDesignButton") {
        if (shopPanelLeft)
            shopPanelLeft->MouseUp(point);
    } else if (step == "TrainDesignFirst") {
        // A dragged slot does not bar the release as it bars press and move: DesignMouseUp has to
        // receive the end of the drag. TrainLetter_3_Fermer has no case here because the letter
        // opens on the press.
        if (mode == Design && fadeState == 0)
            DesignMouseUp(point);
    }
}
