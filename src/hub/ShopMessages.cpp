// The hub's message handler: the pre-handlers every message passes, a map
// from name to handler, and the screen transitions between the main menu,
// the ranch shop, the quest and the ranch hidden-object game.
#include "hub/Shop.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "gui/GuiServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {

// A plain member-function pointer, so a handler gets just the message and works on the hub's own
// fields. A handler that needs the sender's name or data reads them from that message.
typedef void (Shop::*Handler)(const Message&);

// These names belong to handlers that lower movingPanels by one. A new handler that counts down
// must be listed here too; otherwise its message could arrive inside a Slide call before the panel
// was counted, or take the count below 0.
bool IsCountedEnd(const std::string& name)
{
    return name == "CrossBuyMode" || name == "End move" || name == "CrossMenuMode";
}

// While historyName is one of these, leaving the main menu leads to the quest, ahead of a saved
// hidden-object game or the shop.
bool IsIterationQuest(const std::string& name)
{
    return name == "Iter1History2" || name == "Iter2History1" || name == "Iter3History1" ||
           name == "Iter4History1" || name == "Iter5History1";
}

// The table is built on the first call and lives until the program ends. Names must match exactly,
// including case and spaces ("End move"). An entry with OnTaken swallows its message: without the
// entry the name would fall through to the quest and the ranch.
const std::unordered_map<std::string, Handler>& Handlers()
{
    static const std::unordered_map<std::string, Handler> table = {
        {"InitMainMenu", &Shop::OnInitMainMenu},
        {"InitMainMenu2", &Shop::OnInitMainMenu2},
        {"StartMainMenuPanel", &Shop::OnStartMainMenuPanel},
        {"FromMainMenuToShop", &Shop::OnFromMainMenuToShop},
        {"CrossMenuMode", &Shop::OnCrossMenuMode},
        {"FromShopToMainMenu", &Shop::OnFromShopToMainMenu},
        {"FromISpyToMainMenu", &Shop::OnFromISpyToMainMenu},
        {"FromEnterNameToQuest", &Shop::OnFromEnterNameToQuest},
        {"RestartLevel", &Shop::OnRestartLevel},
        {"End move", &Shop::OnEndMove},
        {"SaveGameInfo", &Shop::OnTaken},
        {"CheckShopOnThridIter", &Shop::OnTaken},
        {"TutorialReset", &Shop::OnTaken},
        {"ShowTrainSkipPanel", &Shop::OnTaken},
        {"HideTrainSkipPanel", &Shop::OnTaken},
        {"StartInitShop", &Shop::OnStartInitShop},
        {"InitShop", &Shop::OnInitShop},
        {"InitCounter", &Shop::OnInitCounter},
        {"ClearShop", &Shop::OnClearShop},
        {"ReleaseResources", &Shop::OnReleaseResources},
        {"DeleteLetter", &Shop::OnDeleteLetter},
        {"UnFadeGarden", &Shop::OnUnFadeGarden},
        {"CrossBuyMode", &Shop::OnCrossBuyMode},
        {"BackUpPanel", &Shop::OnBackUpPanel},
        {"SaveQuestProgress", &Shop::OnSaveQuestProgress},
        {"FinishQuest", &Shop::OnFinishQuest},
        {"FromQuestMode", &Shop::OnFromQuestMode},
        {"GoToUseItem", &Shop::OnGoToUseItem},
        {"RanchISpyPanelIn", &Shop::OnRanchISpyPanelIn},
        {"RanchISpyPanelOut", &Shop::OnRanchISpyPanelOut},
        {"FinishRanchISpy", &Shop::OnFinishRanchISpy},
        {"StartEyeMode", &Shop::OnStartEyeMode},
        {"StartDesignMode", &Shop::OnStartDesignMode},
        {"CrossDesignMode", &Shop::OnCrossDesignMode},
        {"OnStartPressed", &Shop::OnStartPressed},
        {"BackButtonPress", &Shop::OnBackButtonPress},
        {"HelpMode", &Shop::OnHelpMode},
        {"EndHelpMode", &Shop::OnEndHelpMode},
    };
    return table;
}

} // namespace

// Asks the table alone. "KeyPress" and "SetLockQuestTime" are dealt with in AcceptMessage ahead of
// the table, so the answer for them is false.
bool Shop::HandlesMessage(const std::string& name) { return Handlers().count(name) != 0; }

// The order matters: end messages sent from inside a Slide call are held first, then the listeners
// see the message, then the quest lock, and last the table. A held message reaches no listener
// until it is sent again after the slides.
void Shop::AcceptMessage(const Message& message)
{
    const std::string name = message.getPublisher();
    // The design cross-over a slide of no time delivers inside its own call:
    // its starter sends it once it has done everything else.
    if (crossDesignCalling && name == "CrossDesignMode") {
        // SlideToCrossDesign reads this flag after Slide returns and answers false, which tells
        // the starter to send "CrossDesignMode" itself.
        crossDesignHeld = true;
        return;
    }
    // A counted end message that a slide of no time delivers inside its own
    // Slide call: held back for FinishSlides.
    if (slideCalling && IsCountedEnd(name)) {
        // One name is enough: when several panels end inside their own calls, the transition still
        // gets a single end message. heldDelivered tells SlideCounted not to count this panel.
        heldEndMessage = name;
        heldDelivered = true;
        return;
    }
    // There is no return here, so a key press goes on to the two panels below and, having no table
    // entry, to the quest and the ranch as well.
    if (name == "KeyPress") {
        logo.AcceptMessage(message);
        letter.AcceptMessage(message);
        if (mode == Story && historyKind == 1)
            newspaper.AcceptMessage(message);
    }
    ranchISpyPanel.AcceptMessage(message);
    levelTypeSelector.AcceptMessage(message);

    if (name == "SetLockQuestTime") {
        // The quest waits the given seconds (Tom's use of an item); the
        // persons pass this message on to the hub, so it ends here.
        float seconds = 0.0f;
        questLocked = true;
        // Unreadable, infinite or NaN data gives a time of 0, though questLocked is set all the
        // same.
        questLockTime = Core::ScanFloat(message.getData().c_str(), seconds) && std::isfinite(seconds) ? seconds : 0.0f;
        return;
    }
    const auto& table = Handlers();
    const auto found = table.find(name);
    // A name without an entry goes to both the quest and the ranch. A handled message stops at its
    // handler, so one the ranch must also see has to be forwarded there, as OnGoToUseItem does.
    if (found == table.end()) {
        shopQuest.AcceptMessage(message);
        SendToRanch(message);
        return;
    }
    if (IsCountedEnd(name) && movingPanels <= 0) {
        // Nothing is moving: counting it would take the count below 0 and
        // no later transition could reach 0 again.
        appLog.WriteError("Shop", "\"" + name + "\" arrived while no panel moves; ignored");
        return;
    }
    (this->*found->second)(message);
}

// ---- helpers -------------------------------------------------------------------

bool Shop::RanchHandHere()
{
    if (littlePeopleInstance)
        return true;
    // A note: the ranch's persons come with the ranch's objects file, and
    // one whose class is not made yet is not there.
    if (missingPersonsLogged.insert("LittlePeople").second)
        appLog.Write("Shop: No ranch hand: his part is skipped", "Gray");
    // The insert succeeds only the first time, so callers may ask as often as they like and the
    // log gets one note.
    return false;
}

bool Shop::TomHere()
{
    if (tomInstance)
        return true;
    if (missingPersonsLogged.insert("Tom").second)
        appLog.Write("Shop: No Tom: his part is skipped", "Gray");
    return false;
}

void Shop::CallQuestFunction(const Message& message)
{
    // Without a function name there is no script to call; the error names the message that was
    // lost and the transition goes on.
    if (questLuaFunction.empty()) {
        appLog.WriteError("Shop", "No quest function for \"" + message.getPublisher() + "\"");
        return;
    }
    CallLuaFunctionWithMessage(questLuaFunction.c_str(), message);
}

// An empty endMessage slides the panels without counting them. With a name, each started slide
// raises movingPanels, so the caller must begin with a count of 0 and call FinishSlides
// afterwards.
void Shop::SlideMainMenuPanels(const std::string& state, const std::string& endMessage)
{
    for (SlidePanel* p : {extrasPanel.get(), morePanel.get(), menuPanelLeft.get(), menuPanelRight.get(),
                          usersPanel.get()}) {
        if (!p)
            continue;
        if (endMessage.empty())
            p->Slide(state, nullptr, nullptr);
        else
            SlideCounted(p, state, endMessage);
    }
}

// ---- transitions -------------------------------------------------------------------

void Shop::OnTaken(const Message&) {}

void Shop::OnEndMove(const Message&)
{
    // Each counted panel sends its own message. With three panels the count goes 3, 2, 1, 0, and
    // the code below runs on the third alone.
    if (--movingPanels != 0)
        return;
    fadeState = 0;
    // Leaving design mode for the eye view or buy mode sends nothing, since the player comes back
    // from those to the same design mode.
    if (savedMode == Design && mode != EyeView && mode != Design && mode != Buy)
        SendToRanch(Message("SetNormalMode"));
    // The way back from the eye view or buy mode: the slots take the mouse again only now that the
    // panels have stopped, and design mode is announced to the ranch anew.
    if (savedMode == EyeView || savedMode == Buy) {
        if (mode == Design) {
            for (auto& slot : designSlots)
                slot->mouseBlocked = false;
            SendToRanch(Message("SetDesignMode"));
        } else if (mode == RanchShop) {
            for (auto& slot : shopSlots)
                slot->mouseBlocked = false;
        }
    }
}

// The second half of a menu transition. The starter chose nextMode and slid the old panels out;
// when the last one is gone, the mode switches here and the new mode's panels come in.
void Shop::OnCrossMenuMode(const Message&)
{
    if (--movingPanels != 0)
        return;
    GUI::services().PlaySample("RanchPanelIn");
    mode = nextMode;
    if (mode == MainMenu) {
        logo.Show();
        // movingPanels is 0 at this point, so the count starts afresh. FinishSlides then sends
        // "End move" even if no panel had to move, and so fadeState is still reset.
        SlideMainMenuPanels("in", "End move");
        FinishSlides("End move");
    } else if (mode == Quest) {
        // A quest waiting for its start gets the script's OnStartQuest in place of the panels'
        // slide. The flag is cleared before the call, so that a later return to the quest takes
        // the other branch.
        if (questStartPending) {
            questStartPending = false;
            CallQuestFunction(Message("OnStartQuest"));
        } else {
            SlidePanelsIn();
            SendToRanch(Message("ConsiderMouse"));
        }
        SendToRanch(Message("ShopStartQuest"));
    } else if (mode == RanchISpy) {
        SlidePanelsIn();
        SendToRanch(Message("ShopStartISpyInRanch"));
    } else {
        SlidePanelsIn();
    }
}

void Shop::OnCrossBuyMode(const Message&)
{
    GUI::services().PlaySample("RanchPanelIn");
    // The mode changes with the last panel. The sound and the two buttons below follow every end
    // message, and setting the buttons again gives the same result.
    if (--movingPanels == 0) {
        mode = nextMode;
        fadeState = 0;
    }
    ShowButton(shopPanelLeft.get(), "Design", false);
    ShowButton(shopPanelLeft.get(), "Back", true);
}

void Shop::OnInitMainMenu(const Message&)
{
    mode = nextMode = savedMode = MainMenu;
    fadeState = 0;
    // The panels are put out without a slide, so no end message is owed and the count needs no
    // change.
    HideAllPanelsNow();
    SendToRanch(Message("StartMainMenuMode"));
}

void Shop::OnInitMainMenu2(const Message&)
{
    mode = nextMode = MainMenu;
    savedMode = Quest;
    SendToRanch(Message("StartMainMenuMode"));
    if (RanchHandHere())
        littlePeopleInstance->AddWaitAction(1.0f, 0, false, 0, 1.0f);
    if (TomHere())
        tomInstance->AddWaitAction(1.0f, 0, false, 0, 1.0f);
}

void Shop::OnStartMainMenuPanel(const Message&)
{
    idleTime = 0.0f;
    logo.StartAppear();
    // Uncounted, as the menu is already the current mode and nothing waits for the panels to
    // arrive.
    SlideMainMenuPanels("in", "");
}

// Picks the mode behind the menu in this order: an iteration quest, a saved hidden-object game, a
// level still named in the hidden-object panel, then the shop. nextMode must be settled before
// FinishSlides, which may run OnCrossMenuMode inside its own call.
void Shop::OnFromMainMenuToShop(const Message&)
{
    GUI::services().PlaySample("RanchPanelOut");
    idleTime = 0.0f;
    savedMode = mode;
    fadeState = 2;
    // SlideCounted adds to this count and FinishSlides compares it with 0, so a leftover from an
    // earlier transition would keep the switch from happening.
    movingPanels = 0;
    logo.Hide();
    SlideMainMenuPanels("out", "CrossMenuMode");
    SendToRanch(Message("EndMainMenuMode"));
    ResetGardenTime(true);
    if (IsIterationQuest(historyName)) {
        questLocked = false;
        nextMode = Quest;
        // The flag is cleared as soon as its message is queued, so one setting sends one message.
        if (gameInfo.getLocalBool("FromMainMenuToISpy", false)) {
            Core::messageManager.putMessage(Message("FromMainMenuToISpy"));
            gameInfo.setLocalBool("FromMainMenuToISpy", false);
        }
    } else if (gameInfo.GetSavedRanchISpy()) {
        nextMode = RanchISpy;
        gameInfo.SetSavedRanchISpy(nullptr);
    } else if (!ranchISpyPanel.GetLevelName().empty()) {
        nextMode = RanchISpy;
    } else {
        // savedMode was set to the current mode above. If that is the menu itself there is no mode
        // to go back to, and the shop opens with its slots taking the mouse.
        nextMode = savedMode == MainMenu ? RanchShop : savedMode;
        if (nextMode == RanchShop)
            for (auto& slot : shopSlots)
                slot->mouseBlocked = false;
    }
    // With every menu panel already out nothing moves: the switch follows now.
    FinishSlides("CrossMenuMode");
}

void Shop::OnFromShopToMainMenu(const Message&)
{
    // Reset before the quest branch, because the guide panel's slide is already part of the count.
    movingPanels = 0;
    if (mode == Quest) {
        shopQuest.AcceptMessage(Message("Out"));
        SlideCounted(guidePanel.get(), "out", "CrossMenuMode");
    } else if (mode == RanchISpy) {
        ranchISpyPanel.AcceptMessage(Message("Out"));
    }
    GUI::services().PlaySample("RanchPanelOut");
    fadeState = 2;
    savedMode = mode;
    nextMode = MainMenu;
    for (SlidePanel* p : {trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(), menuPanel.get(),
                          shopPanel.get(), designPanel.get()})
        SlideCounted(p, "out", "CrossMenuMode");
    SendToRanch(Message("StartMainMenuMode"));
    FinishSlides("CrossMenuMode");
}

// The counterpart of OnFromShopToMainMenu without movement: the panels jump to their end states,
// so mode changes at once and no end message follows.
void Shop::OnFromISpyToMainMenu(const Message&)
{
    savedMode = mode;
    mode = MainMenu;
    movingPanels = 0;
    for (SlidePanel* p : {trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(), menuPanel.get(),
                          guidePanel.get(), shopPanel.get(), designPanel.get()})
        if (p)
            p->SetStateNow("out");
    for (SlidePanel* p : {extrasPanel.get(), morePanel.get(), menuPanelLeft.get(), menuPanelRight.get()})
        if (p)
            p->SetStateNow("in");
    logo.Show();
    if (usersPanel)
        usersPanel->SetStateNow("in");
    shopQuest.AcceptMessage(Message("Out"));
    questLockTime = 0.0f;
    questLocked = false;
    SendToRanch(Message("StartMainMenuMode"));
    SendToRanch(Message("HideAllQuestToolTips"));
    const std::string quest = gameInfo.getLocalString("StartPlayQuest", "");
    // savedMode still tells which game was left. An unfinished quest is started again behind the
    // menu, while an empty name means none is running.
    if (savedMode == Quest && !quest.empty()) {
        StartSavedQuest(quest);
        if (quest == "Iter1History2" && gameInfo.HintWasShowed("StartQuestIter1History20"))
            shopQuest.AcceptMessage(Message("Add Task", "Q1MainTask"));
    }
    if (savedMode == RanchISpy) {
        SendToRanch(Message("RestartRanchISpy"));
        ranchISpyPanel.AcceptMessage(Message("Out"));
    }
}

void Shop::OnFromEnterNameToQuest(const Message&)
{
    idleTime = 0.0f;
    savedMode = mode;
    mode = Quest;
    fadeState = 2;
    movingPanels = 0;
    SendToRanch(Message("EndMainMenuMode"));
    ResetGardenTime(true);
    questLocked = false;
    questStartPending = false;
    // OnRestartLevel and OnFromISpyToMainMenu read this name to start the quest again, and
    // OnFinishQuest empties it.
    gameInfo.setLocalString("StartPlayQuest", historyName);
    SendToRanch(Message("StartQuest", historyName));
    appLog.Write("StartQuest " + historyName, "Green");
    CallQuestFunction(Message("OnStartQuest"));
}

void Shop::OnRestartLevel(const Message&)
{
    if (mode == Quest) {
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
            if (p)
                p->SetStateNow("out");
        shopQuest.AcceptMessage(Message("Out"));
        questLockTime = 0.0f;
        questLocked = false;
        SendToRanch(Message("HideAllQuestToolTips"));
        const std::string quest = gameInfo.getLocalString("StartPlayQuest", "");
        // An empty name means the quest was finished or never begun; the panels stay out and no
        // script runs.
        if (!quest.empty()) {
            StartSavedQuest(quest);
            CallQuestFunction(Message("OnStartQuest"));
        }
    } else if (mode == RanchISpy) {
        if (menuPanel)
            menuPanel->SetStateNow("out");
        SendToRanch(Message("RestartRanchISpy"));
    }
}

// ---- the quest panel ---------------------------------------------------------------------

void Shop::OnSaveQuestProgress(const Message&) { shopQuest.SaveQuestProgress(); }

void Shop::OnFinishQuest(const Message&)
{
    gameInfo.setLocalString("StartPlayQuest", "");
    GUI::services().PlaySample("FinishQuest");
    // This only starts the fade. The quest row sends "FromQuestMode" once it is hidden, and
    // OnFromQuestMode then brings the shop back.
    shopQuest.FinishQuest();
    // A finished quest is never resumed.
    gameInfo.SetSavedQuest(nullptr);
}

void Shop::OnFromQuestMode(const Message&)
{
    // The kind whose key presses go to the newspaper in story mode; the hub then does not open the
    // shop from here.
    if (historyKind == 1)
        return;
    savedMode = Quest;
    mode = RanchShop;
    SlidePanelsIn();
}

// The player sent the farmer to use a carried item: the ranch starts his
// walk and the item's use is spent from the panel.
void Shop::OnGoToUseItem(const Message& message)
{
    questLockTime = 30.0f;
    SendToRanch(message);
    VariableSet values = message.getVariables();
    // "from" carries the item's name, which the quest row looks up to spend one use. A name that
    // is not in the row changes nothing there.
    shopQuest.AcceptMessage(Message("ItemUsed", values.getString("from")));
}

// ---- buy mode's return --------------------------------------------------------------

void Shop::OnRanchISpyPanelIn(const Message&)
{
    // Slid without an end message, so it does not disturb the count of a transition still under
    // way.
    if (menuPanel)
        menuPanel->Slide("in", nullptr, nullptr);
}

void Shop::OnRanchISpyPanelOut(const Message&)
{
    if (menuPanel)
        menuPanel->Slide("out", nullptr, nullptr);
}

void Shop::OnFinishRanchISpy(const Message&)
{
    // With both modes set to the shop, the "End move" after this slide resets the fade and touches
    // neither the slots nor the ranch.
    savedMode = RanchShop;
    mode = RanchShop;
    SendToRanch(Message("FinishRanchISpy"));
    SlidePanelsIn();
}

void Shop::OnBackUpPanel(const Message& message)
{
    float seconds = 0.0f;
    // NaN is the one value unequal to itself, so the second test catches it. Text that does not
    // begin with a number gives 0 as well.
    if (std::sscanf(message.getData().c_str(), "%f", &seconds) != 1 || !(seconds == seconds))
        seconds = 0.0f;
    modeSwitchTimer = seconds;
    // Just the left panel leaves, and nextMode points back to the mode before the purchase. In
    // another mode nextMode equals mode, so a later switch changes nothing.
    if (mode == Buy) {
        SlideCounted(shopPanelLeft.get(), "out", "End move");
        nextMode = savedMode;
        FinishSlides();
    } else {
        nextMode = mode;
    }
}
