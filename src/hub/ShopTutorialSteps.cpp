// The hub's tutorial: the step in progress, its window, what follows when
// a window closes, and the steps the hub starts by itself (main menu, after
// the cross-fade into the ranch, design mode).
#include "hub/Shop.h"

#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "controls/TrainWindow.h"
#include "match3/Match3Tutorial.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"

namespace {

// As the data of StartTrainWindow this shows a step even if the player has seen it before.
const char* const kForced = "ignore_game_info";

void SlideNoEnd(SlidePanel* panel, const char* state)
{
    if (panel)
        panel->Slide(state, nullptr, nullptr);
}

} // namespace

// The step has to be set before the message, because OnStartTrainWindow reads CurrentTrainStep and
// not the message to learn what to show.
void Shop::StartStep(const std::string& step, bool forced)
{
    CurrentTrainStep = step;
    AcceptMessage(Message("StartTrainWindow", forced ? kForced : ""));
}

void Shop::ShowStepWindow()
{
    // A copy, because closing the window changes CurrentTrainStep while the name is still needed
    // here.
    const std::string step = CurrentTrainStep;
    ToPersons(Message("StartTutorial", step), false);
    // Set before the window is tried, so that when showing fails, KillTrainWindow finds an
    // ordinary open step and resets the flag.
    TrainWindowShown = true;
    if (gardenInstance && gardenInstance->IsRaining())
        gardenInstance->FinishRain();
    gameInfo.ShowHint(step);
    MouseMove(IPoint(-1, -1));
    if (!ShowTrainWindowLayer(step, "")) {
        // No window will ever close: a layer pushed without one goes again,
        // and the step ends as a closed one does.
        if (Core::screen().getMainLayerName() == step)
            Core::screen().popLayer();
        appLog.WriteError("Shop", "The tutorial step \"" + step + "\" has no window; it is passed over");
        AcceptMessage(Message("KillTrainWindow"));
    }
}

void Shop::OnStartTrainWindow(const Message& message)
{
    if (TrainWindowShown)
        return;
    // Under a level or its statistics screen the window would stand over a
    // screen that cannot take it: the step is not shown and stays unseen.
    if (HubOnTop() && (message.getData() == kForced || !gameInfo.HintWasShowed(CurrentTrainStep))) {
        ShowStepWindow();
        return;
    }
    // A refused step leaves no name behind, and callers can tell from the empty CurrentTrainStep
    // that nothing runs.
    CurrentTrainStep.clear();
    ToPersons(Message("EndTutorial"), false);
}

// Decides what comes after a closed window: the next step of a chain, a queued message, or
// nothing, with the step cleared. The step is taken by value because the caller passes
// CurrentTrainStep, which the branches overwrite; by reference, the choice between MoreGames and
// MainMenuOptions below would compare an empty text.
void Shop::RunStepFollowUp(std::string step)
{
    if (step == "EndQuestIter1History21") {
        StartStep("EndQuestIter1History22", true);
    } else if (step == "EndQuestIter1History22") {
        StartStep("EndQuestIter1History23", true);
    } else if (step == "EndQuestIter1History23") {
        StartStep("EndQuestIter1History24", true);
    } else if (step == "EndQuestIter1History24" || step == "TrainMoreGames" || step == "TrainScreenSaver") {
        CurrentTrainStep.clear();
        BlickButtonName.clear();
    } else if (step == "TrainShopBuyBed_2_Fermer") {
        StartStep("TrainShopBuyBed_3_Fermer", true);
    } else if (step == "TrainShopBuyBed_3_Fermer") {
        CurrentTrainStep.clear();
        GlintNames.clear();
    } else if (step == "TrainShopBuyPlayPressed") {
        CurrentTrainStep.clear();
        BlickButtonName.clear();
        // A waiting letter goes before the level: the player is sent to it first, and StartGame is
        // not queued.
        if (letter.IsWaitingForClick())
            AcceptMessage(Message("StartTutorialLetterAgain"));
        else
            Core::messageManager.putMessage(Message("StartGame", "press"));
    } else if (step == "TrainEnterDogName") {
        CurrentTrainStep.clear();
        Core::messageManager.putMessage(Message("PushDogName"));
    } else if (step == "TrainLetter_0_Tom") {
        StartStep("TrainLetter_1_Fermer", false);
    } else if (step == "TrainLetter_1_Fermer") {
        StartStep("TrainLetter_2_Tom", false);
    } else if (step == "TrainLetter_2_Tom") {
        GlintNames["SmallLetter"] = 1;
        StartStep("TrainLetter_3_Fermer", false);
    } else if (step == "TrainMoreGames_yes" || step == "TrainScreenSaver_Yes") {
        CurrentTrainStep.clear();
        Core::messageManager.putMessage(
            Message(step == "TrainMoreGames_yes" ? "MoreGames" : "MainMenuOptions", "press"));
        BlickButtonName.clear();
    } else if (step == "TrainDesignButton") {
        BlickButtonName.clear();
        // Cleared before TryDesignTutorials, which may set a new step that a later clear would
        // wipe.
        CurrentTrainStep.clear();
        if (mode == Design)
            TryDesignTutorials(gardenInstance ? gardenInstance->CountBoughtPurchases() : 0);
    } else {
        // The two design steps leave the glints as they are; other steps without a branch of their
        // own clear them.
        if (step != "TrainDesignFirst" && step != "TrainDesignEmpty")
            GlintNames.clear();
        BlickButtonName.clear();
        CurrentTrainStep.clear();
    }
}

void Shop::OnKillTrainWindow(const Message& message)
{
    TrainWindowShown = false;
    SendToRanch(Message("QuestUpdateTimer"));
    // With a quest script set and the main menu left, the script decides what follows, and
    // RunStepFollowUp is not used.
    if (!questLuaFunction.empty() && mode != MainMenu) {
        // The message takes the step's name before it is cleared, and clearing comes before the
        // call, so a step started by the script survives.
        const Message closed("KillTrainWindow", CurrentTrainStep);
        CurrentTrainStep.clear();
        CallQuestFunction(closed);
        BlickButtonName.clear();
        SlideNoEnd(skipHistoryPanel.get(), "out");
        if (message.getData() == "press_q")
            AcceptMessage(Message("KeyPress", "113"));
        return;
    }
    RunStepFollowUp(CurrentTrainStep);
    // Still empty after the follow-up means the chain has ended: the skip panel leaves and the
    // persons stop acting. After EndQuestIter1History21, for example, step 22 is normally set by
    // now and both stay.
    if (CurrentTrainStep.empty()) {
        if (trainSkipPanel &&
            (trainSkipPanel->GetStateName() == "go in" || trainSkipPanel->GetStateName() == "in"))
            SlideNoEnd(trainSkipPanel.get(), "out");
        ToPersons(Message("EndTutorial"), false);
    }
    if (mode == RanchISpy)
        ranchISpyPanel.AcceptMessage(Message("OnKillTrainWindow"));
}

void Shop::OnTrainSkip(const Message&)
{
    CurrentTrainStep.clear();
    ToPersons(Message("EndTutorial"), false);
}

void Shop::OnTrainNoSkip(const Message&)
{
    SlideNoEnd(trainSkipPanel.get(), "in");
    // The player goes on with the step, so the buy mode for slot 0 is opened again.
    if (CurrentTrainStep == "TrainShopBuyBed_3_Fermer")
        OpenBuyMode(0);
}

void Shop::OnTrainSkipPressed(const Message&)
{
    shopQuest.AcceptMessage(Message("DesactiveQuestItem", "skip"));
    SlideNoEnd(trainSkipPanel.get(), "out");
    GlintNames.clear();
    BlickButtonName.clear();
    if (CurrentTrainStep == "TrainShopBuyBed_3_Fermer") {
        // The cells vanish one after another, 0.1 apart: the first after 0.19, the second after
        // 0.29, the third after 0.39.
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i]->Hide(false, 0.19f + 0.1f * float(i));
        SendToRanch(Message("SetDisActivePurchase"));
        // Returns to the mode the purchase was opened from and keeps the left one in savedMode.
        std::swap(mode, savedMode);
        SlidePanelsIn();
    }
}

void Shop::OnHideTrainWindow(const Message& message)
{
    if (!TrainWindowShown)
        return;
    HideTrainWindowLayer(CurrentTrainStep, "");
    // The pressed button becomes a step name of its own, so RunStepFollowUp opens what the tip was
    // about instead of merely ending it. The names must match there letter for letter, including
    // the capital in "_Yes" and the small one in "_yes".
    if (message.getData() == "MainMenuOptions")
        CurrentTrainStep = "TrainScreenSaver_Yes";
    else if (message.getData() == "MoreGames")
        CurrentTrainStep = "TrainMoreGames_yes";
}

void Shop::OnStartTrainButterfly(const Message&) { StartStep("TrainQuestDialog20", false); }

void Shop::OnShowButterflyHintCover(const Message&)
{
    CurrentTrainStep = "TrainQuestDialog22";
    GlintNames["QuestCover"] = 1;
    AcceptMessage(Message("StartTrainWindow"));
}

void Shop::OnRunTrainBox(const Message& message) { StartStep(message.getData(), true); }

void Shop::OnLetterStand(const Message&)
{
    Layer* top = Core::screen().GetTopLayer();
    // The letter's tutorial starts only in a story, with no other step or dialogue running, and
    // with the hub's widget on the top layer. The null test of top has to stand before its use.
    if (mode != Story || !CurrentTrainStep.empty() || gameInfo.HintWasShowed("TrainLetter_0_Tom") || !top ||
        !top->getWidget("Shop") || dialogs.IsActive())
        return;
    CurrentTrainStep = "TrainLetter_0_Tom";
    SlideNoEnd(trainSkipPanel.get(), "in");
    AcceptMessage(Message("StartTrainWindow"));
}

// Shows the window of TrainLetterAgain, then continues under the name TrainLetter_3_Fermer, for
// which the mouse handlers let the player open the letter.
void Shop::OnStartTutorialLetterAgain(const Message&)
{
    MouseMove(IPoint(-1, -1));
    StartStep("TrainLetterAgain", true);
    // The letter's click ends the step; a window that could not be shown
    // leaves no step behind to narrow the hub's input.
    if (TrainWindowShown)
        CurrentTrainStep = "TrainLetter_3_Fermer";
}

void Shop::OnStartTuturialAfterFirstQuest(const Message&)
{
    // First of the chain 21 to 24 that RunStepFollowUp leads through, up to the button that starts
    // the next game. OnEndHistory sends the message after "Foto_MegaTree".
    CurrentTrainStep = "EndQuestIter1History21";
    SlideNoEnd(trainSkipPanel.get(), "in");
    AcceptMessage(Message("StartTrainWindow", kForced));
}

void Shop::OnStartTutorialAboutBed(const Message&)
{
    // The step asks for shop slot 0: nothing to ask when it is bought.
    if (!BedTutorialDue())
        return;
    CurrentTrainStep = "TrainShopBuyBed_2_Fermer";
    if (PurchaseSlot* slot = SlotAt(shopSlots, 0))
        slot->Attract(0.5f);
    AcceptMessage(Message("StartTrainWindow", kForced));
}

void Shop::OnEnterDogName(const Message&)
{
    // The name is not asked for in the middle of another step, whose name would be overwritten.
    if (!CurrentTrainStep.empty()) {
        ReportAssertion("Assertion failed", "NotEnteredDogName", "Shop", 2167);
        return;
    }
    CurrentTrainStep = "TrainEnterDogName";
    // Called directly, so OnStartTrainWindow's tests for a step already seen or a covered hub do
    // not apply.
    ShowStepWindow();
}

// ---- steps the hub starts ------------------------------------------------------------------

void Shop::TryMainMenuTutorials()
{
    // At most one tip per call: the one about more games comes only on a later call, once this one
    // has been seen.
    if (!gameInfo.HintWasShowed("TrainScreenSaver") && CurrentTrainStep.empty()) {
        CurrentTrainStep = "TrainScreenSaver";
        BlickButtonName = "MainMenuOptions";
        AcceptMessage(Message("StartTrainWindow"));
    } else if (!gameInfo.HintWasShowed("TrainMoreGames") && CurrentTrainStep.empty() && gameInfo.HasMoreButton()) {
        CurrentTrainStep = "TrainMoreGames";
        BlickButtonName = "MoreGames";
        AcceptMessage(Message("StartTrainWindow"));
    }
}

// One step at most per fade, tested in this order. At level 7 with the bed still due, the bed
// comes first and the design button waits for a later fade.
void Shop::TryAfterFadeTutorials()
{
    const int level = gameInfo.getLocalInt("GardenLevelNumber", 0);
    if (!gameInfo.HintWasShowed("FirstMatch3ToShop") && level == 1) {
        StartStep("FirstMatch3ToShop", false);
    } else if (level > 1 && BedTutorialDue()) {
        AcceptMessage(Message("StartTutorialAboutBed"));
    } else if (!gameInfo.HintWasShowed("TrainDesignButton") && level > 5) {
        StartStep("TrainDesignButton", false);
        BlickButtonName = "Design";
    }
}

// The first design step needs a purchase and enough money for design slot 0, an exact sum
// included; with no purchase at all the empty strip is explained instead. With two purchases and
// 150 against a price of 200, neither step starts.
void Shop::TryDesignTutorials(int bought)
{
    const PurchaseSlot* designSlot = SlotAt(designSlots, 0);
    if (!gameInfo.HintWasShowed("TrainDesignFirst") && bought > 0 && designSlot &&
        money.GetMoney() >= designSlot->price) {
        CurrentTrainStep = "TrainDesignFirst";
        if (PurchaseSlot* slot = SlotAt(shopSlots, 0))
            slot->Attract(1.0f);
        AcceptMessage(Message("StartTrainWindow"));
    } else if (!gameInfo.HintWasShowed("TrainDesignEmpty") && bought == 0) {
        StartStep("TrainDesignEmpty", false);
    }
}
