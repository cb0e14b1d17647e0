// The hub's messages of quests, histories, letters and dialogues: the
// quest's script and panel, item fetches and uses, the quest's ending with a
// photo or a newspaper page, the ends of histories, the dialogues before a
// hidden-object level and the end of the game.
#include "hub/Shop.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"

#include <boost/variant/get.hpp>

namespace {

// The quests of the five iterations and their script functions.
const char* QuestFunctionOf(const std::string& history)
{
    // Names are compared whole: "Iter3History1" gives "Q000", and a name outside the table gives a
    // null pointer.
    static const char* const table[][2] = {{"Iter1History2", "Q0"},
                                           {"Iter2History1", "Q00"},
                                           {"Iter3History1", "Q000"},
                                           {"Iter4History1", "Q0000"},
                                           {"Iter5History1", "Q00000"}};
    for (const auto& row : table)
        if (history == row[0])
            return row[1];
    return nullptr;
}

} // namespace

// The pointer form of boost::get returns null for another kind instead of throwing, so a missing
// value and a wrong kind take the same path: an error in the log and an empty text.
std::string Shop::TextValue(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    const auto at = values.find(name);
    const std::string* text = at == values.end() ? nullptr : boost::get<std::string>(&at->second);
    if (!text) {
        appLog.WriteError("Shop", "\"" + message.getPublisher() + "\" has no text \"" + name + "\"");
        return std::string();
    }
    return *text;
}

// Each person may be absent from the scene, so each is checked on its own and the message reaches
// whoever is there.
void Shop::ToPersons(const Message& message, bool withLinda)
{
    if (RanchHandHere())
        littlePeopleInstance->AcceptMessage(message);
    if (TomHere())
        tomInstance->AcceptMessage(message);
    if (withLinda && lindaInstance)
        lindaInstance->AcceptMessage(message);
}

// ---- quests --------------------------------------------------------------------------

void Shop::OnInitQuest(const Message& message)
{
    // A quest outside the table leaves questLuaFunction as it was; the pending flag is set and the
    // script is called either way.
    if (const char* function = QuestFunctionOf(message.getData()))
        questLuaFunction = function;
    questStartPending = true;
    CallQuestFunction(Message("OnInitQuest"));
}

void Shop::OnCrosFadeOut(const Message&)
{
    // Second half of a quest's start: OnInitQuest has set the flag, and the first fade outside the
    // main menu uses it up. The flag is cleared before the call, so a fade caused by the script
    // itself does not start the quest twice.
    if (!questLuaFunction.empty() && questStartPending && mode != MainMenu) {
        questStartPending = false;
        CallQuestFunction(Message("OnStartQuest"));
    }
    // The hub offers its own tutorials only when nothing else claims the player: no story,
    // dialogue or running step, and the plain shop mode.
    if (historyKind == 0 && historyName.empty() && !dialogs.IsActive() && CurrentTrainStep.empty() &&
        mode == RanchShop)
        TryAfterFadeTutorials();
}

void Shop::OnShowQuestPanel(const Message&)
{
    questLocked = false;
    // Leaving the quest by way of savedMode leads to the shop, whatever mode was stored before.
    savedMode = RanchShop;
    mode = Quest;
    historyKind = 0;
    SendToRanch(Message("ShopStartQuest"));
    SendToRanch(Message("ConsiderMouse"));
    shopQuest.AcceptMessage(Message("In"));
    // Panels already in place are passed over here, while OnEndHistory slides both without asking.
    for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
        if (p && p->GetStateName() != "in")
            SlideCounted(p, "in", "End move");
    FinishSlides();
}

void Shop::OnLockQuest(const Message&) { questLocked = true; }

void Shop::OnUnLockQuest(const Message&) { questLocked = false; }

void Shop::OnGoToFindItem(const Message& message)
{
    // A fetch locks the quest; OnUnLockQuest lifts the lock again.
    questLocked = true;
    questLockTime = 30.0f;
    SendToRanch(message);
    if (message.getData() != "Bush")
        GUI::services().PlaySample("CklickQuestTrue");
}

void Shop::OnFindItem(const Message& message)
{
    shopQuest.AcceptMessage(message);
    SendToRanch(Message("QuestUpdateTimer"));
}

void Shop::OnQuestCommand(const Message& message)
{
    // Letters are the hub's own affair, everything else is the quest's. A message without this
    // text logs an error, compares as empty and so goes to shopQuest.
    if (TextValue(message, "Quest Message") == "Start Letter")
        letter.Start(TextValue(message, "Letter Name"), 0.0f);
    else
        shopQuest.AcceptMessage(message);
}

void Shop::OnToShopQuest(const Message& message) { shopQuest.AcceptMessage(message); }

void Shop::OnShowWindow(const Message&)
{
    if (mode == Quest)
        SendToRanch(Message("HideAllQuestToolTipsNow"));
}

// ---- histories and letters ----------------------------------------------------------------

void Shop::OnStartLetter(const Message&)
{
    // The letter announced by StartStoryFromResult becomes history only now that it is opened.
    // Clearing the name keeps a second opening from recording it again.
    if (!unreadLetterHistory.empty() && letter.GetName() == unreadLetterHistory) {
        gameInfo.AddHistory(unreadLetterHistory);
        unreadLetterHistory.clear();
    }
    // Has to come before mode changes to Story, or the mode to return to would be lost.
    savedMode = mode;
    if (mode != Quest) {
        mode = Story;
        historyKind = 4;
        SlidePanelsOut();
    } else {
        // In a quest mode stays Quest, and OnCloseLetter and OnEndHistory rely on that: the first
        // calls the quest's script, the second brings the quest's panel back.
        historyKind = 4;
        shopQuest.AcceptMessage(Message("Out"));
        if (guidePanel)
            guidePanel->Slide("out", nullptr, nullptr);
    }
    SetShade(true, 0.0f, 0.5f);
}

void Shop::OnCloseLetter(const Message&)
{
    if (mode == Quest && !questLuaFunction.empty())
        CallQuestFunction(Message("OnCloseLetter", letter.GetName()));
}

void Shop::OnEndHistoryMode(const Message&)
{
    // A ranch search is not ended through the skip panel.
    if (mode == RanchISpy)
        return;
    if (skipHistoryPanel) {
        const Message end("EndHistory");
        skipHistoryPanel->Slide("out", &end, this);
    }
    if (dialogs.IsActive())
        ToPersons(Message("EndTutorial"), false);
}

void Shop::OnSkipHistoryButtonPress(const Message&)
{
    // A phone call has to be broken off by the person who speaks it; for kind 3 sliding the panel
    // out is enough. Other kinds cannot be skipped here.
    if (historyKind == 2) {
        if (RanchHandHere())
            littlePeopleInstance->AcceptMessage(Message("SkipDialog"));
    } else if (historyKind != 3) {
        return;
    }
    if (skipHistoryPanel) {
        // The word "skip" makes OnEndHistory call the script's SkipHistory instead of
        // AfterHistory.
        const Message end("EndHistory", "skip");
        skipHistoryPanel->Slide("out", &end, this);
    }
}

void Shop::OnEndHistory(const Message& message)
{
    const std::string text = message.getData();
    if (text == "Foto_MegaTree")
        AcceptMessage(Message("StartTuturialAfterFirstQuest"));
    // Inside a quest only the letter or scene on top has ended. The panels return, while
    // historyName stays and no history script is called, because the quest itself goes on.
    if (mode == Quest) {
        historyKind = 0;
        shopQuest.AcceptMessage(Message("In"));
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
            if (p)
                SlideCounted(p, "in", "End move");
        FinishSlides();
        return;
    }
    mode = RanchShop;
    SlidePanelsIn();
    historyKind = 0;
    if (historyName != "Iter2History1" && historyName != "Iter3History1")
        SendToRanch(Message("EndHistory"));
    if (text == "skip") {
        CallLuaFunctionWithString("SkipHistory", historyName);
        historyName.clear();
    } else if (!historyName.empty()) {
        // The name is copied and cleared before the script runs, so if AfterHistory leads to a new
        // story, its name is not wiped afterwards.
        const std::string name = historyName;
        historyName.clear();
        gameInfo.setLocalString("QuestHistory", "");
        CallLuaFunctionWithString("AfterHistory", name);
    }
    gameInfo.setLocalString("RanchISpy", "");
}

// ---- dialogues ---------------------------------------------------------------------------

void Shop::OnStartQuestDialog(const Message& message)
{
    MouseMove(IPoint(-1, -1));
    dialogs.StartDialog(message.getData(), "", 0);
}

void Shop::StartISpyLevel()
{
    VariableSet settings;
    settings.setString("savedLevelType", "");
    settings.setString("type", "ISpy");
    settings.setBool("isSavedLevel", false);
    CallLuaFunctionWithVariables("StartGame", settings);
}

void Shop::OnStartISpyDialog(const Message&)
{
    dialogBeforeISpy = false;
    const std::string name = gameInfo.getLocalString("CurISpyLevelName", "Ch1");
    // The level starts at once if another dialogue is running or if StartDialog opens none for
    // this name, which the second IsActive shows. Only with a dialogue really open is
    // dialogBeforeISpy set, and then OnKillDialog starts the level.
    if (!dialogs.IsActive()) {
        dialogs.StartDialog(name, "", 100);
        if (dialogs.IsActive()) {
            dialogBeforeISpy = true;
            ToPersons(Message("StartTutorial", name), false);
            for (SlidePanel* p : {trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(), menuPanel.get(),
                                  shopPanel.get(), designPanel.get()})
                if (p)
                    p->Slide("out", nullptr, nullptr);
            return;
        }
    }
    StartISpyLevel();
}

void Shop::OnKillDialog(const Message&)
{
    if (dialogBeforeISpy) {
        StartISpyLevel();
        dialogBeforeISpy = false;
        ToPersons(Message("EndTutorial"), false);
        for (SlidePanel* p :
             {trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(), menuPanel.get(), shopPanel.get()})
            if (p)
                p->Slide("in", nullptr, nullptr);
    } else if (letter.IsWaitingForClick()) {
        // OnLetterStand does nothing while a dialogue is active, so the waiting letter is
        // announced again now that it has closed.
        AcceptMessage(Message("LetterStand"));
    }
}

// ---- the end of the game ---------------------------------------------------------------------

void Shop::OnStartEndGameDialog(const Message&)
{
    // Linda is included here, unlike in the other calls of this file.
    ToPersons(Message("StartTutorial", "EndOfGame"), true);
    dialogs.StartDialog("OnEndRestoresRanch", "OnEndRestoresRanchEndHandler", 100);
}

void Shop::OnFinishEndGameEffect(const Message&)
{
    // Ends the closing story the usual way: without "skip" the script's AfterHistory gets the name
    // still held in historyName.
    AcceptMessage(Message("EndHistory"));
    fireworks.Stop();
    ToPersons(Message("EndTutorial"), false);
    Core::GUIManager& manager = Core::guiManager();
    // The layer is asked for only after HasLayer confirms it; the player may get here before the
    // panel was ever loaded.
    GUI::Widget* manors = manager.HasLayer("MyManors") ? manager.getLayer("MyManors")->getWidget("MyManors") : nullptr;
    if (manors)
        manors->AcceptMessage(Message("Reset"));
    else
        appLog.Write("Shop: no manors panel loaded yet; it is reset when it comes up", "Gray");
    Core::messageManager.putMessage(Message("PushManorsPanel"));
}
