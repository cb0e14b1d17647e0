// The hub's panel buttons that change what the ranch shop shows: the eye
// view (the panels out, the ranch alone), design mode (the design strip in
// place of the shop slots) and its way back, the back button of buy mode,
// and the help overlay's start and end.
#include "hub/Shop.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "match3/Match3Tutorial.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "gui/GuiServices.h"

#include <algorithm>
#include <string>

void Shop::WriteClickStatistics(const char* button)
{
    // Every statistics call does nothing while "IsSaveStat" is off.
    const char* const row = "ClickButton";
    gameInfo.NewStatRow(row);
    gameInfo.SetStatValue(row, "Click", button);
    gameInfo.SetStatValue(row, "Lvl", std::to_string(gameInfo.getLocalInt("GardenLevelNumber", 0)));
    gameInfo.SetStatValue(row, "Iter", std::to_string(gameInfo.getGardenIter()));
    gameInfo.SetStatValue(row, "GardenT", gameInfo.GetStatValue("Time", "GardenT"));
}

// The tutorial steps of design mode come with the hub's tutorials; until
// then design mode opens none.
void Shop::TryDesignTutorials(int) {}

bool Shop::SlideToCrossDesign(SlidePanel* panel, const char* state)
{
    if (!panel)
        return false;
    const Message end("CrossDesignMode");
    crossDesignHeld = false;
    crossDesignCalling = true;
    const bool started = panel->Slide(state, &end, this);
    crossDesignCalling = false;
    return started && !crossDesignHeld;
}

void Shop::OnStartEyeMode(const Message&)
{
    if (mode == EyeView) {
        // A second press while the panels go: the mode to return to stays.
        appLog.Write("Shop: \"StartEyeMode\" in the eye view is ignored", "Gray");
        return;
    }
    if (mode == Quest)
        shopQuest.AcceptMessage(Message("Out"));
    else if (mode == RanchISpy)
        ranchISpyPanel.AcceptMessage(Message("Out"));
    idleTime = 0.0f;
    fadeState = 2;
    savedMode = mode;
    mode = EyeView;
    SlidePanelsOut();
    WriteClickStatistics("Eye");
}

void Shop::OnStartDesignMode(const Message&)
{
    nextMode = Design;
    const bool crossComes = SlideToCrossDesign(shopPanel.get(), "out");
    GUI::services().PlaySample("RanchPanelOut");
    for (auto& slot : shopSlots) {
        slot->mouseBlocked = true;
        if (slot->toolTip)
            slot->toolTip->HideNow();
    }
    WriteClickStatistics("Design");
    SendToRanch(Message("StopAnimationPurchase"));
    const int bought = gardenInstance ? gardenInstance->CountBoughtPurchases() : 0;
    if (CurrentTrainStep == "TrainDesignButton")
        HideTrainWindowLayer(CurrentTrainStep, "");
    else
        TryDesignTutorials(bought);
    if (!crossComes)
        AcceptMessage(Message("CrossDesignMode"));
}

void Shop::OnCrossDesignMode(const Message&)
{
    savedMode = mode;
    mode = nextMode;
    idleTime = 0.0f;
    GUI::services().PlaySample("RanchPanelIn");
    if (mode == Design) {
        if (designPanel)
            designPanel->Slide("in", nullptr, nullptr);
        ShowButton(shopPanelLeft.get(), "Design", false);
        ShowButton(shopPanelLeft.get(), "Back", true);
        SendToRanch(Message("SetDesignMode"));
    } else if (mode == RanchShop) {
        if (shopPanel)
            shopPanel->Slide("in", nullptr, nullptr);
        ShowButton(shopPanelLeft.get(), "Design", true);
        ShowButton(shopPanelLeft.get(), "Back", false);
        SendToRanch(Message("SetNormalMode"));
    }
}

void Shop::OnStartPressed(const Message&)
{
    if (mode == Design || mode == Buy)
        AcceptMessage(Message("BackButtonPress"));
}

void Shop::OnBackButtonPress(const Message&)
{
    GUI::services().PlaySample("RanchPanelOut");
    if (mode == Buy) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i]->Hide(false, 0.19f + 0.1f * float(i));
        SendToRanch(Message("SetDisActivePurchase"));
        if (savedMode == Buy)
            savedMode = RanchShop;
        std::swap(mode, savedMode);
        SlidePanelsInAfterBuy();
    } else if (mode == Design) {
        nextMode = RanchShop;
        const bool crossComes = SlideToCrossDesign(designPanel.get(), "out");
        for (auto& slot : shopSlots)
            slot->mouseBlocked = false;
        SendToRanch(Message("StartAnimationPurchase"));
        if (!crossComes)
            AcceptMessage(Message("CrossDesignMode"));
    } else {
        appLog.Write("Assertion failed", "Green");
    }
}

void Shop::OnHelpMode(const Message&)
{
    idleTime = 0.0f;
    helpMode = true;
    SendToRanch(Message("HelpMode"));
    WriteClickStatistics("Help");
}

void Shop::OnEndHelpMode(const Message&)
{
    helpMode = false;
    SendToRanch(Message("EndHelpMode"));
    helpFade = std::min(helpFade, 1.0f);
}
