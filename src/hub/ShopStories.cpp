// The hub's start for an iteration: the slots from the saved progress, the
// shop's own reset, and the story the scripts name for the iteration.
#include "hub/Shop.h"

#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "controls/JingleController.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "people/Tom.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"

#include <boost/variant/get.hpp>

namespace {

// The Windows virtual-key codes of F2 and F3. StartHistory polls them to choose the story number
// it hands to the script.
const int kKeyF2 = 0x71;
const int kKeyF3 = 0x72;

// A named text of a script result; empty when absent or of another kind.
std::string ResultText(Message& result, const char* name)
{
    // The name is looked up first, so an absent value quietly gives an empty text; a value of
    // another kind ends in the catch below and is logged. Callers compare the text, so in both
    // cases it simply matches no story type.
    VariableSet& values = result.getVariables();
    if (!values.findName(name))
        return std::string();
    try {
        return values.getString(name);
    } catch (const boost::bad_get&) {
        appLog.WriteError("Shop", std::string("The script's \"") + name + "\" is not a text");
        return std::string();
    }
}

} // namespace

std::string GetFirstStringMember(const std::vector<std::string>& record)
{
    // front() on an empty vector is undefined, so an empty record gives an empty text instead.
    return record.empty() ? std::string() : record.front();
}

// Puts the strips, the fade and the two stored modes back to their starting values but leaves mode
// itself to the callers. It has to run before a saved quest or search is resumed: those put their
// own mode into savedMode, which this would overwrite with RanchShop.
void Shop::ResetShopState()
{
    nextMode = savedMode = RanchShop;
    fadeState = 0;
    scrollKind = 3;
    scrollCellsLeft = 0;
    scrollShift = 0.0f;
    scrollFraction = 0.0f;
    firstDesignSlot = -1;
    DisableArrowButton(designLeftButton);
    scrollSpeedNow = scrollSpeed = 2.0f;
}

// Character i of the progress is the level of slot i. Level 0 is not bought, so the shop slot is
// for sale and the design slot is not; from 1 up the two change places. With "03", slot 0 is on
// sale in the shop, while slot 1 is open in the design strip with icon index 2. attractOpen is a
// local copy which the first affordable slot clears, so at most one slot per call attracts the
// player.
void Shop::ApplyProgress(bool attractOpen, float attractStart, float timerEnd)
{
    const std::string progress = gameInfo.GetGardenProgress();
    for (std::size_t i = 0; i < progress.size(); ++i) {
        PurchaseSlot* shopSlot = SlotAt(shopSlots, int(i));
        PurchaseSlot* designSlot = SlotAt(designSlots, int(i));
        if (!shopSlot && !designSlot)
            continue; // a digit past the slots
        const char digit = progress[i];
        // Tested before the two Reset calls, so a slot with a bad character keeps its whole state
        // and the loop goes on with the next one.
        if (digit < '0' || digit > '9') {
            appLog.WriteError("Shop", "Ranch progress \"" + progress + "\": character " + std::to_string(i) +
                                          " is no digit; slot left as it is");
            continue;
        }
        const int level = digit - '0';
        if (shopSlot)
            shopSlot->Reset();
        if (designSlot)
            designSlot->Reset();
        if (level == 0) {
            if (shopSlot) {
                shopSlot->forSale = true;
                shopSlot->tickFade = 0.0f;
                // The purse must exceed the price: for a price of 100, a purse of 100 does not
                // qualify and 101 does.
                if (attractOpen && money.GetMoney() > shopSlot->price) {
                    attractOpen = false;
                    // A start of 0, as StartHistory passes, shows no attraction, yet the slot
                    // still uses up the offer and draws slotEffectTimer between 25 and timerEnd.
                    if (attractStart > 0.0f)
                        shopSlot->Attract(attractStart);
                    slotEffectTimer = RandomFloat(25.0f, timerEnd);
                }
            }
            if (designSlot) {
                designSlot->forSale = false;
                designSlot->tickFade = 1.0f;
            }
        } else {
            // Levels count from 1 here and icons from 0, hence the minus one; level 0 was handled
            // above.
            Render::Texture* icon = slotIcons.GetIconTexture(int(i), level - 1);
            if (shopSlot) {
                shopSlot->forSale = false;
                shopSlot->tickFade = 1.0f;
                shopSlot->icon = icon;
            }
            if (designSlot) {
                designSlot->forSale = true;
                designSlot->tickFade = 0.0f;
                designSlot->icon = icon;
            }
        }
    }
}

void Shop::ResetGardenTime(bool keep)
{
    gardenTime = 0.0f;
    // With keep only the clock restarts. FirstInNewIter stays as it is, so OnInitShop can still
    // ask the script for the new iteration's quest.
    if (keep)
        return;
    gameInfo.setLocalBool("FirstInNewIter", false);
    money.AddMoney(0, 0.0f);
}

// Prepares a quest without touching mode: Quest goes into savedMode, so the main menu can stay up
// meanwhile. The script gets only OnInitQuest here. Its OnStartQuest waits for OnCrosFadeOut,
// which sends it once mode is no longer MainMenu.
void Shop::StartSavedQuest(const std::string& quest)
{
    SendToRanch(Message("StartQuest", quest));
    shopQuest.LoadSettings(quest, getParent());
    historyName = quest;
    savedMode = Quest;
    AcceptMessage(Message("OnInitQuest", historyName));
}

// ---- re-initialisation for the iteration --------------------------------------------

void Shop::ReinitQuestState()
{
    MouseMove(IPoint(-1, -1));
    hotHelpWords.clear();
    SendToRanch(Message("InitMegatree"));
    gameInfo.setLocalString("HistoryRead", "");
    idleTime = 0.0f;
    // The strip starts four slots further for each iteration: iteration 1 at slot 0, iteration 3
    // at slot 8.
    firstShopSlot = 4 * (gameInfo.getGardenIter() - 1);
    if (mode != MainMenu)
        mode = RanchShop;
    if (RanchHandHere())
        littlePeopleInstance->AcceptMessage(Message("DropLeyka"));
    ResetShopState();
    // The purse is loaded before ApplyProgress, which weighs it against the prices.
    money.LoadMoney();
    // The draw is scaled to a percentage and cut to a whole number: 19660 gives 59 and keeps the
    // offer closed, 19661 gives 60 and opens it.
    const bool open = int(100.0f * float(RandomDraw()) / 32768.0f) >= 60;
    ApplyProgress(open, 1.5f, 50.0f);
    helpHint->Hide(0.0f);

    gameInfo.setLocalString("RanchISpy", "");
    SendToRanch(Message("ToAllClearAction"));
    const std::string quest = gameInfo.GetSavedQuestName();
    const std::string search = gameInfo.GetSavedRanchISpyName();
    // A saved quest goes before a saved search, which is looked at only when there is no quest.
    // Unlike StartSavedQuest, this branch sets mode itself and tells the ranch at once that the
    // quest runs.
    if (!quest.empty()) {
        SendToRanch(Message("StartQuest", quest));
        shopQuest.LoadSettings(quest, getParent());
        historyName = quest;
        mode = Quest;
        AcceptMessage(Message("OnInitQuest", quest));
        SendToRanch(Message("ShopStartQuest"));
        SendToRanch(Message("ConsiderMouse"));
    } else if (!search.empty()) {
        historyName = search;
        gameInfo.setLocalString("RanchISpy", search);
        savedMode = RanchISpy;
        SendToRanch(Message("StartRanchISpyWithoutPers", search));
    }
    designStrip.Reset();
    ResetGardenTime(false);
}

// Makes much the same reset as ReinitQuestState, but resumes nothing saved: outside the main menu
// the script is asked for a story, and under the menu none is started.
void Shop::StartHistory()
{
    gameInfo.setLocalString("HistoryRead", "");
    idleTime = 0.0f;
    firstShopSlot = 4 * (gameInfo.getGardenIter() - 1);
    if (mode != MainMenu)
        mode = RanchShop;
    if (RanchHandHere())
        littlePeopleInstance->AcceptMessage(Message("DropLeyka"));
    ResetShopState();
    money.LoadMoney();
    ApplyProgress(true, 0.0f, 50.0f);
    helpHint->Hide(0.0f);

    SendToRanch(Message("ToAllClearAction"));
    designStrip.Reset();
    if (mode != MainMenu) {
        SendToRanch(Message("EndMainMenuMode"));
        // F2 is tested first, so holding both keys gives story 2; with neither held the script
        // gets 1.
        const int story = Core::InputState::IsKeyDown(kKeyF2) ? 2 : Core::InputState::IsKeyDown(kKeyF3) ? 3 : 1;
        StartStoryFromResult(CallLuaFunctionWithArgForResult("StartQuest", story), false);
    }
    ResetGardenTime(false);
}

// Turns the script's answer into a running story: typeHistory picks the branch and nameHistory the
// content. With an empty name nothing starts, and historyName is left empty. fromShopStart tells
// OnInitShop's call from StartHistory's; the end-of-game page and the ranch search start only with
// it.
void Shop::StartStoryFromResult(const Message& answer, bool fromShopStart)
{
    // ResultText takes a message it may change, so the constant answer is copied.
    Message result = answer;
    const std::string type = ResultText(result, "typeHistory");
    historyName = ResultText(result, "nameHistory");
    if (historyName.empty())
        return;
    // A letter is not yet history when it arrives. Its name waits here until OnStartLetter sees
    // that very letter opened and records it.
    if (type == "letter")
        unreadLetterHistory = historyName;
    else
        gameInfo.AddHistory(historyName);
    // An alias, not a copy: assigning historyName further down changes name too, so name must be
    // compared before that.
    const std::string& name = historyName;
    if (type == "newspaper") {
        appLog.Write("GetNewspaper " + name, "Green");
        newspaper.Start(name, 4.7f);
        idleTime = 0.0f;
        SetShade(true, 4.7f, 0.5f);
        mode = Story;
        // historyKind tells later handlers what is running: 1 a newspaper, 2 a phone call, 3 a
        // mult or quest, 4 an opened letter, 0 nothing. OnSkipHistoryButtonPress acts on 2 and 3
        // only.
        historyKind = 1;
        SendToRanch(Message("StartNewspaper"));
        if (fromShopStart)
            HideAllPanelsNow();
    } else if (type == "mult" && fromShopStart && name == "EndOfGameNewsPaper") {
        // This case has to stand before the general "mult" branch, which would otherwise take it.
        mode = Story;
        historyKind = 3;
        CallLuaFunction("OskelDialog");
        historyName = "OskelHistory";
        fireworks.Start();
        gameInfo.setLocalBool("FireShowShowed", true);
        PlayJingle("end_game_jingle", 0.4f, 0.5f);
        HideAllPanelsNow();
    } else if (type == "mult") {
        appLog.Write("StartMult " + name, "Green");
        mode = Story;
        historyKind = 3;
        if (skipHistoryPanel)
            skipHistoryPanel->Slide("in", nullptr, nullptr);
        HideAllPanelsNow();
    } else if (type == "quest") {
        // Stored so that OnInitShop finds the quest the next time and resumes it through
        // StartSavedQuest.
        gameInfo.setLocalString("StartPlayQuest", name);
        SendToRanch(Message("StartQuest", name));
        shopQuest.LoadSettings(name, getParent());
        appLog.Write("StartQuest " + name, "Green");
        mode = Story;
        historyKind = 3;
        AcceptMessage(Message("OnInitQuest", name));
        // On the shop's start the script's OnStartQuest is left to OnCrosFadeOut, for which
        // OnInitQuest has just set questStartPending; otherwise it is called at once.
        if (fromShopStart)
            HideAllPanelsNow();
        else
            CallQuestFunction(Message("OnStartQuest"));
    } else if (type == "letter") {
        appLog.Write("StartLetter " + name, "Letter");
        // Neither mode nor historyKind changes yet; OnStartLetter sets them when the letter is
        // opened.
        letter.Start(name, fromShopStart ? 2.0f : 5.0f);
        SendToRanch(Message("LetterReady"));
    } else if (type == "phone") {
        appLog.Write("StartPhone " + name, "Green");
        if (RanchHandHere())
            littlePeopleInstance->ShowAtRandomPlace(name, 1.0f);
        if (TomHere())
            tomInstance->AddWaitAction(1.0f, 0, false, 0, 1.0f);
        idleTime = 0.0f;
        mode = Story;
        historyKind = 2;
        if (fromShopStart)
            HideAllPanelsNow();
        if (skipHistoryPanel)
            skipHistoryPanel->Slide("in", nullptr, nullptr);
    } else if (type == "ranch_ispy" && fromShopStart) {
        gameInfo.setLocalString("RanchISpy", name);
        appLog.Write("StartRanchISpy " + name, "Green");
        mode = RanchISpy;
        HideAllPanelsNow();
        SendToRanch(Message("StartRanchISpy", name));
    }
}

// ---- shop start messages ------------------------------------------------------------

void Shop::OnStartInitShop(const Message&)
{
    idleTime = 0.0f;
    firstShopSlot = (gameInfo.getGardenIter() - 1) * 4;
    ResetShopState();
    ApplyProgress(true, 1.5f, 30.0f);
    helpHint->Hide(0.0f);
    money.LoadMoney();
    designStrip.Reset();
}

void Shop::OnInitShop(const Message&)
{
    dialogBeforeISpy = false;
    startGameGlintTimer = RandomFloat(30.0f, 50.0f);
    SendToRanch(Message("StartAnimationPurchase"));
    MouseMove(IPoint(-1, -1));
    hotHelpWords.clear();
    SendToRanch(Message("InitMegatree"));
    gameInfo.setLocalString("HistoryRead", "");
    idleTime = 0.0f;
    firstShopSlot = (gameInfo.getGardenIter() - 1) * 4;
    if (mode != MainMenu)
        mode = RanchShop;
    if (RanchHandHere())
        littlePeopleInstance->AcceptMessage(Message("DropLeyka"));
    ResetShopState();
    money.LoadMoney();
    // TryAfterFadeTutorials brings the bed step only above level 1; below level 2 this timer is
    // set instead.
    if (gameInfo.getLocalInt("GardenLevelNumber", 0) < 2 && BedTutorialDue())
        bedTutorialTimer = 60.0f;
    // The attract offer is closed when the draw is below 60.
    const bool open = !(RandomIntBelow(100) < 60);
    ApplyProgress(open, 1.5f, 50.0f);
    helpHint->Hide(0.0f);
    gameInfo.setLocalString("RanchISpy", "");
    SendToRanch(Message("ToAllClearAction"));
    designStrip.Reset();

    const std::string quest = gameInfo.getLocalString("StartPlayQuest", "");
    // A quest under way is resumed before any search or script is considered. The early return
    // also skips ResetGardenTime, so FirstInNewIter and gardenTime keep their values.
    if (!quest.empty()) {
        StartSavedQuest(quest);
        return;
    }
    const std::string search = gameInfo.GetSavedRanchISpyName();
    // The search is prepared only behind the main menu. Outside it the script names the story
    // below.
    if (!search.empty() && mode == MainMenu) {
        historyName = search;
        gameInfo.setLocalString("RanchISpy", search);
        savedMode = RanchISpy;
        SendToRanch(Message("StartRanchISpyWithoutPers", search));
    }
    if (mode != MainMenu) {
        SendToRanch(Message("EndMainMenuMode"));
        StartStoryFromResult(CallLuaFunctionForResult("StartRanch"), true);
    } else if (gameInfo.getLocalBool("FirstInNewIter", false)) {
        // Under the main menu only a quest is taken from the answer; another type is dropped.
        // ResetGardenTime then clears FirstInNewIter, so the script is not asked again for this
        // iteration.
        Message result = CallLuaFunctionForResult("StartRanch");
        if (ResultText(result, "typeHistory") == "quest") {
            historyName = ResultText(result, "nameHistory");
            gameInfo.setLocalString("StartPlayQuest", historyName);
            StartSavedQuest(historyName);
        }
    }
    ResetGardenTime(false);
}

void Shop::OnInitCounter(const Message&) { money.LoadMoney(); }

void Shop::OnClearShop(const Message&)
{
    money.LoadMoney();
    letter.SetState(0);
    historyName.clear();
    ranchISpyPanel.AcceptMessage(Message("Reset"));
    hotLevelLines.clear();
    hotHelpWords.clear();
    // The function name and the pending flag go together. OnCrosFadeOut and OnKillTrainWindow test
    // the name, and a leftover one would send them to the script of a quest that is gone.
    questLuaFunction.clear();
    questStartPending = false;
    fireworks.Stop();
    endIterHelpTimer = -10000.0f;
    dialogs.CloseDialog();
}

void Shop::OnReleaseResources(const Message&)
{
    AcceptMessage(Message("DeleteLetter"));
    moneyChangeText.Clear();
    if (gameInfo.getGlobalBool("IsSaveStat", false)) {
        gameInfo.NewStatRow("Time");
        gameInfo.SetStatValue("Time", "TotalT", gameInfo.GetTotalTime());
    }
}

void Shop::OnDeleteLetter(const Message&) { letter.SetState(0); }

void Shop::OnUnFadeGarden(const Message&) { SetShade(false, 0.0f, 0.5f); }
