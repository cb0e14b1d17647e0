/*
 * Drives the hidden-object screen by messages, moving a phase from Idle through Started, Dialogue
 * and Playing to Completing and Finished. "init level" restores a saved level or starts a new one,
 * and "OnHideCrossISpy" begins play. A message is handled here first and then passed to the field,
 * the list and the interface unless the handler holds it back. Finds come back as "Find Item"; the
 * count they raise is shared by saving, the list's text and the test for the end. Update moves
 * time on only out of Idle, and gives freed lines their next entries from the field.
 */
#include "ispy/ISpyWidget.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ispy/ISpyItem.h"
#include "controls/JingleController.h"
#include "controls/TrainWindow.h"
#include "controls/WideScreen.h"
#include "ispy/DrawnPoint.h"

#include "app/Input.h"
#include "core/Convert.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "platform/InputFeed.h"
#include "render/Font.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Used for levels without a "count" of their own. Settings without "DefaultCount" leave the value
// as it was, so only the constructor puts it back to 20.
int ISpyDefaultCount = 20;

const char* const ISpyWidget::kSettingsFile = "ISpySettings.xml";
const char* const ISpyWidget::kDialogFile = "DialogWindowBeforeISpy.xml";

namespace {

const char* const kSource = "ISpyWidget";
// Must equal the point the list's GetCustomerPos returns when no line wants an object; QueryState
// and CountFindsOnTheirWay compare against it.
const IPoint kNoPoint(-10000, -10000);

void LogScreen(const std::string& text)
{
    appLog.WriteError(kSource, text);
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    // A missing attribute and an empty one both come back as an empty string. Callers that must
    // tell them apart ask the element itself, as LoadSettings does for "id" and "path".
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

bool DevMode()
{
    return gameInfoInstance != nullptr && gameInfoInstance->getGlobalBool("DevMode", false);
}

// A "KeyPress" code: the decimal text of the message's data.
bool KeyCode(const std::string& text, int& code)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "42" gives 42, while "42x" stops at the x and is refused.
    // The range also catches the clamped result of strtol on overflow and keeps the cast to int
    // exact.
    if (end == nullptr || *end != '\0' || value < -100000 || value > 100000)
        return false;
    code = int(value);
    return true;
}

GUI::Widget* FindWidget(const std::string& layerName, const std::string& widgetName)
{
    // The layer is asked for by HasLayer first, so a screen that runs without that layer gives
    // null here and the caller goes on with its default.
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer(layerName))
        return nullptr;
    Layer* layer = layers.getLayer(layerName);
    return layer ? layer->getWidget(widgetName) : nullptr;
}

// The scripts the developer key 'k' runs again, in order.
const char* const kScripts[] = {"LP_Logic.lua",          "Person_Logic.lua",       "gui.lua",
                                "history.lua",           "Vurir.lua",              "Tom.lua",
                                "Linda.lua",             "Tom_ActiveTalk.lua",     "Vurir_ActiveTalk.lua",
                                "Linda_ActiveTalk.lua",  "TalkAbsent.lua",         "TalkAppear.lua",
                                "TalkGood.lua",          "Dialog_Logic.lua",       "Quests.lua",
                                "RanchISpy_Logic.lua",   "match3.lua"};

const char* const kStatistic = "ISpyFinish";
const char* const kScreenLayer = "ISpyField";

} // namespace

GUI::Widget* CreateISpyWidget(TiXmlElement* element)
{
    return new ISpyWidget(GUI::WidgetNameOf(element));
}

ISpyWidget::ISpyWidget(const std::string& name) : GUI::Widget(name)
{
    ISpyDefaultCount = 20;
    ISpyTutorialStep.clear();
}

ISpyWidget::~ISpyWidget()
{
    // The test actions hold this widget's pointer, so they are taken back before it goes. After
    // that the phase decides about saving: Idle and Finished save nothing, since their level was
    // already kept or is over.
    WithdrawTestWin();
    if (phase == Started || phase == Dialogue || phase == Playing)
        SaveProgressOnClose();
    else if (phase == Completing)
        SaveProgress(); // closed while its end shows: the next Play ends it
    field.ClearResource();
    list.Clear();
}

// ---- settings and levels ---------------------------------------------------------

void ISpyWidget::LoadSettings()
{
    // Loading also resets the running state: the count, the lock, the list and the tutorial step.
    // A caller that wants its own count must set it after this call, as RestoreLevel does.
    foundCount = 0;
    locked = false;
    levels.clear();
    list.Clear();
    ISpyTutorialStep.clear();

    TiXmlDocument doc;
    std::string problem;
    if (!LoadISpyXml(kSettingsFile, doc, &problem)) {
        if (problem != std::string(kSettingsFile) + " not found")
            LogScreen(problem);
        // Returning here leaves the level map empty. StartLevel is ready for that with the copy it
        // took beforehand, while RestoreLevel finds no level and falls back to StartLevel.
        ReportAssertion("Assertion failed", std::string("File ") + kSettingsFile + " not found", kSource, __LINE__);
        return;
    }
    const TiXmlElement* root = doc.RootElement();

    // Read before the levels, because a level without "count" takes this value as it is parsed.
    if (const TiXmlElement* count = root->FirstChildElement("DefaultCount"))
        ISpyDefaultCount = std::max(0, StringToInt(Attribute(count, "value")));
    else
        LogScreen(std::string(kSettingsFile) + " has no \"DefaultCount\"; the count stays " +
                  std::to_string(ISpyDefaultCount));

    const TiXmlElement* map = root->FirstChildElement("LevelMap");
    if (!map)
        LogScreen(std::string(kSettingsFile) + " has no \"LevelMap\"");
    for (const TiXmlElement* level = map ? map->FirstChildElement("level") : nullptr; level;
         level = level->NextSiblingElement("level")) {
        const std::string id = Attribute(level, "id");
        // Only a missing attribute drops the level; an empty one passes. When an id comes twice,
        // the later element replaces the earlier one in the map.
        if (!level->Attribute("id") || !level->Attribute("path")) {
            LogScreen("a level without \"id\" or \"path\" is left out (\"" + id + "\")");
            continue;
        }
        ISpyLevelInfo info;
        info.resourceGroup = Attribute(level, "resourceGroup");
        info.path = Attribute(level, "path");
        info.group = Attribute(level, "group");
        if (!level->Attribute("soundFile"))
            LogScreen("the level \"" + id + "\" has no \"soundFile\"; it plays no ambient sounds");
        info.soundFile = Attribute(level, "soundFile");
        // With a default of 20, count="12" gives 12, count="-5" gives 0 and no attribute gives 20.
        info.count = level->Attribute("count") ? std::max(0, StringToInt(Attribute(level, "count"))) : ISpyDefaultCount;
        info.dialog = Attribute(level, "dialog");
        levels[id] = info;
    }

    if (!root->FirstChildElement("Interface"))
        LogScreen(std::string(kSettingsFile) + " has no \"Interface\"");
    interface.Load(root->FirstChildElement("Interface"), this);
    list.Load(root->FirstChildElement("Customers"));
    dialogs.LoadDialogs(this, kDialogFile);
}

void ISpyWidget::StartSoundCues(const std::string& levelId)
{
    // Looks in the map as it stands. StartLevel and RestoreLevel call this before LoadSettings, so
    // they use the map of the previous load; an unknown level or one without a sound file changes
    // nothing.
    auto level = levels.find(levelId);
    if (level == levels.end() || level->second.soundFile.empty())
        return;
    sounds.Load(level->second.soundFile);
    sounds.PlayAll();
}

void ISpyWidget::TellListTheCount()
{
    Message count("OnFindItem");
    // The list is told what is left, not what was found: with 20 to find and 3 found it gets 17.
    // To be called again whenever either number changes.
    count.getVariables().setInt("count", LevelCount() - foundCount);
    list.AcceptMessage(count);
}

void ISpyWidget::StartLevel(const std::string& levelId)
{
    if (levels.empty()) {
        // Nothing to fall back on: the screen waits for settings.
        ReportAssertion("Assertion failed", "The hidden-object level map is empty; no level \"" + levelId + "\"",
                        kSource, __LINE__);
        // In Idle, Update and the mouse handlers return at once, so nothing runs on a scene that
        // was not loaded.
        phase = Idle;
        return;
    }
    const std::string id = levels.count(levelId) ? levelId : levels.begin()->first;
    // Has to be a copy: LoadSettings below clears the map, and this entry still loads the scene
    // when the reread settings no longer hold the level.
    const ISpyLevelInfo before = levels[id];
    levelName = id;
    restored = false;
    levelEnded = false;
    notHelpMode = true; // a level begins out of the help
    foundCount = 0;
    phase = Idle;
    StartSoundCues(id);
    LoadSettings();

    auto level = levels.find(id);
    field.LoadScene(level != levels.end() ? level->second : before);
    interface.Reset();
    list.AcceptMessage(Message("In"));
    // The entries come from the field, so its scene must be loaded first. The count is told
    // afterwards because handing out entries can change LevelCount, which Update checks for too.
    FillShoppingList();
    TellListTheCount();
}

void ISpyWidget::RestoreLevel()
{
    TiXmlElement* saved = gameInfo.GetSavedLevel();
    if (!saved) {
        StartLevel(levelName);
        return;
    }
    // The player's element is replaced by later saves: work on a copy.
    std::unique_ptr<TiXmlElement> copy(static_cast<TiXmlElement*>(saved->Clone()));
    // BeginPlay reads this flag to skip the tutorial and the opening dialog, which belong to a
    // fresh level only.
    restored = true;
    levelEnded = false;
    notHelpMode = true;
    levelName = Attribute(copy.get(), "currentISpyLevel");
    phase = Idle;
    StartSoundCues(levelName);
    LoadSettings();

    auto level = levels.find(levelName);
    if (level == levels.end()) {
        LogScreen("the saved hidden-object level \"" + levelName + "\" is not in the level map; a fresh level starts");
        // The unusable save is dropped before the fresh start, and the sounds begun above for the
        // saved name are stopped so that they do not run on under the new level.
        gameInfo.SetSavedLevel(nullptr);
        sounds.StopAll();
        StartLevel(gameInfo.getLocalString("CurISpyLevelName", "Ch1"));
        return;
    }
    // Set after LoadSettings, which put the count back to 0. The scene is then loaded before
    // RestoreItems, which applies the saved state to it.
    foundCount = std::max(0, StringToInt(Attribute(copy.get(), "countPurchasesGive")));
    field.LoadScene(level->second);
    field.RestoreItems(copy.get());
    interface.Reset();
    list.AcceptMessage(Message("In"));
    list.Restore(*copy);
    for (ISpyCustomer& line : list.lines)
        if (const PurchaseEntry* group = field.Group(line.current.name))
            line.Complete(*group);
    // Needs both the items and the lines restored, and comes before the list is told. With 7 saved
    // finds, one more on its way and 20 to find, the count becomes 8 and the list hears 12.
    CountFindsOnTheirWay();
    TellListTheCount();
    if (dialogs.IsActive())
        dialogs.CloseDialog();
    // The saved element stays with the player until a save replaces it or
    // the level is finished, so that a crash does not lose the level.
}

void ISpyWidget::CountFindsOnTheirWay()
{
    // A thing is saved as found from the click on; one whose line still
    // wants it was on its way to the list when the level was left, and its
    // find counts on that line.
    for (const std::shared_ptr<ISpyItem>& item : field.items) {
        const IPoint line = list.GetCustomerPos(item->objectId);
        if (!item->IsFound() || (line.x == kNoPoint.x && line.y == kNoPoint.y))
            continue;
        // Ticking the object off first means the line no longer asks for it, so the next time the
        // level is saved and restored this find is not added again.
        list.FindItem(item->objectId);
        ++foundCount;
        appLog.WriteBlack("Hidden-object level " + levelName + ": " + item->objectId +
                          " was found before the level was left, " + std::to_string(foundCount) + " of " +
                          std::to_string(LevelCount()));
    }
}

void ISpyWidget::FillShoppingList()
{
    // The limit on tries ends the loop even when Assign refuses an entry without a name and the
    // line stays free. HasFreeLine is asked before NextPurchase, so no entry is drawn from the
    // scene without a line to take it.
    for (int i = 0; i < ISpyShoppingList::Capacity() && list.HasFreeLine(); ++i)
        list.Assign(field.NextPurchase());
}

void ISpyWidget::BuildSavedLevel(TiXmlElement& saved)
{
    // These attribute names are the ones RestoreLevel reads back, and "ISpy" is the type that
    // "init level" and EndLevel test for. Both sides must change together.
    saved.SetAttribute("type", "ISpy");
    saved.SetAttribute("countPurchasesGive", IntToString(foundCount));
    saved.SetAttribute("currentISpyLevel", levelName);
    field.SaveItems(&saved);
    list.Save(saved);
}

void ISpyWidget::SaveProgress()
{
    // A level played with inQuest set never touches the player's saved level; whatever is stored
    // there stays.
    if (inQuest)
        return;
    TiXmlElement saved("SavedLevel");
    BuildSavedLevel(saved);
    gameInfo.SetSavedLevel(&saved);
}

void ISpyWidget::SaveProgressOnClose()
{
    if (inQuest)
        return;
    SaveProgress();
    // A full count clears the save just made. The destructor calls SaveProgress directly during
    // Completing instead, so that level is kept with its full count and BeginPlay ends it when it
    // is restored.
    if (foundCount >= LevelCount())
        gameInfo.SetSavedLevel(nullptr); // a finished level is not kept
}

void ISpyWidget::AfterLevel()
{
    gameInfo.setLocalBool("AfterISpy", true);
    sounds.StopAll();
    list.Clear();
    Core::messageManager.putMessage(Message("end level"));
}

// ---- messages ------------------------------------------------------------------------

void ISpyWidget::AcceptMessage(const Message& message)
{
    bool forward = true;
    // Handlers may call AcceptMessage again, and the inner message then reaches the field, list
    // and interface before the outer one. For "OnHideCrossISpy" they hear "start level" first.
    HandleMessage(message, forward);
    if (!forward)
        return;
    field.AcceptMessage(message);
    list.AcceptMessage(message);
    interface.AcceptMessage(message);

    int key = 0;
    if (message.is("KeyPress") && DevMode() && KeyCode(message.getData(), key))
        DeveloperKey(key);
}

void ISpyWidget::HandleMessage(const Message& message, bool& forward)
{
    if (message.is("LockField")) {
        locked = true;
    } else if (message.is("FirstStartLayer")) {
        LoadSettings();
    } else if (message.is("UnlockField")) {
        locked = false;
    } else if (message.is("SaveLevel")) {
        // The screen is left; the level is kept. The screen rests until it
        // is opened again, so that closing the game does not save this
        // level over a level of another kind played since.
        SaveProgress();
        WithdrawTestWin();
        phase = Idle;
    } else if (message.is("init level")) {
        ISpyTrainWindowShown = false;
        ISpyTutorialStep.clear();
        levelName = gameInfo.getLocalString("CurISpyLevelName", "Ch1");
        inQuest = false;
        // Without the "Shop" widget the level counts as an ordinary one and is saved. An answer of
        // 4 turns off saving through inQuest.
        if (GUI::Widget* shop = FindWidget("Shop", "Shop"))
            inQuest = shop->QueryState(Message("GetState")).getIntegerParam() == 4;
        // The saved level may be of another kind; then it is left alone here and a new level
        // starts.
        if (gameInfo.GetSavedLevelType() == "ISpy")
            RestoreLevel();
        else
            StartLevel(levelName);
    } else if (message.is("start level")) {
        playTime = 0.0f;
        hintsUsed = 0;
        hintClicks = 0;
        // Leaving Idle is what lets Update and the mouse handlers work; until this message the
        // loaded level stands still.
        phase = Started;
        interface.Start();
        PlayJingle("ispy_level_begin", 0.4f, 0.0f);
    } else if (message.is("ClickOnHint")) {
        // Each press counts as a click, but only one whose data is "true" counts as a hint used.
        // EndLevel writes both numbers to the statistics.
        ++hintClicks;
        if (message.getData() == "true")
            ++hintsUsed;
    } else if (message.is("end level")) {
        EndLevel();
    } else if (message.is("Find Item")) {
        FoundItem(message.getData());
    } else if (message.is("ClearResource")) {
        field.ClearResource();
    } else if (message.is("OnHideCrossISpy")) {
        BeginPlay();
    } else if (message.is("RunTrainBox")) {
        // The step must be set before the nested message, since StartTrainWindow reads the layer's
        // name from it. The data makes the window open even when the player has seen this hint.
        ISpyTutorialStep = message.getData();
        AcceptMessage(Message("StartTrainWindow", "ignore_game_info"));
    } else if (message.is("OnKillDialog")) {
        StartLooking();
    } else if (message.is("StartTrainWindow")) {
        StartTrainWindow(message.getData(), forward);
    } else if (message.is("KillTrainWindow") || message.is("SkipWithoutButton")) {
        // With no tutorial window open the message is stopped here, so the field, list and
        // interface do not react to the closing of a window that was not there.
        if (!ISpyTrainWindowShown) {
            forward = false;
            return;
        }
        ISpyTrainWindowShown = false;
        ISpyTutorialStep.clear();
    } else if (message.is("TrainSkipPressed") || message.is("TrainSkip")) {
        ISpyTutorialStep.clear();
    } else if (message.is("TrainNoSkip")) {
        // passed on only
    } else if (message.is("HelpMode")) {
        notHelpMode = false;
    } else if (message.is("EndHelpMode")) {
        notHelpMode = true;
    } else if (message.is("RestartLevel")) {
        StartLevel(levelName);
        AcceptMessage(Message("OnHideCrossISpy"));
    }
}

void ISpyWidget::StartTrainWindow(const std::string& data, bool& forward)
{
    // One window at a time: a second request is swallowed and not passed on, and the step stays as
    // it is.
    if (ISpyTrainWindowShown) {
        forward = false;
        return;
    }
    // A hint already seen is shown again only with "ignore_game_info". When it is not shown, the
    // step is cleared, because MouseMove keeps moves from the interface as long as a step is set.
    const bool show = !(gameInfo.HintWasShowed(ISpyTutorialStep) && data != "ignore_game_info");
    if (!show) {
        ISpyTutorialStep.clear();
        return;
    }
    if (!Core::guiManager().HasLayer(ISpyTutorialStep)) {
        // No window can open: nothing waits for one.
        LogScreen("no tutorial layer \"" + ISpyTutorialStep + "\"");
        ISpyTutorialStep.clear();
        return;
    }
    ISpyTrainWindowShown = true;
    gameInfo.ShowHint(ISpyTutorialStep);
    ShowTrainWindowLayer(ISpyTutorialStep, std::string());
}

void ISpyWidget::OfferTestWin()
{
    winRequested = false;
    winFlying.clear();
    // The action only sets a flag; Update does the clicking, one thing at a time. Starting over on
    // each BeginPlay drops requests left from the play before.
    Platform::RegisterFeedTestAction("win", [this] {
        if (phase != Started && phase != Dialogue && phase != Playing) {
            appLog.WriteError(kSource, "\"win\": no hidden-object level is being played");
            return;
        }
        winRequested = true;
    });
    take = TakeRequest();
    OfferTakeAction(this, [this] {
        if (phase != Playing || levelEnded) {
            LogTakeError("take: no hidden-object level is being played");
            return;
        }
        take.pending = true;
    });
}

void ISpyWidget::WithdrawTestWin()
{
    winRequested = false;
    winFlying.clear();
    Platform::UnregisterFeedTestAction("win");
    take = TakeRequest();
    WithdrawTakeAction(this);
}

std::string ISpyWidget::NextToTake()
{
    // Goes in list order and gives the first object that its line still wants, that exists in the
    // scene and that is not found yet. The result is empty when there is none.
    for (const ISpyCustomer& line : list.lines)
        for (const std::string& id : line.current.objectIds) {
            ISpyItem* item = field.ItemById(id);
            if (item && line.Wants(id) && !item->IsFound())
                return id;
        }
    return std::string();
}

void ISpyWidget::RunTake()
{
    // The take is spread over many updates, and the waits count updates, not seconds. On each run
    // a finished wait is followed first by the check of the last click, then by a new request if
    // one is pending.
    if (take.wait > 0) {
        --take.wait;
        return;
    }
    if (!take.clicked.empty()) {
        // The press and the release are over: the item must be on its way.
        ISpyItem* item = field.ItemById(take.clicked);
        if (item && !item->IsFound())
            LogTakeError("the click at (" + std::to_string(take.at.x) + ", " + std::to_string(take.at.y) +
                         ") did not take " + take.clicked);
        take.clicked.clear();
    }
    // A request made during play stays pending while the phase is another one; it is cleared only
    // when it is acted on.
    if (!take.pending || phase != Playing)
        return;
    take.pending = false;
    const std::string id = NextToTake();
    ISpyItem* item = field.ItemById(id);
    if (!item) {
        LogTakeError("take: the list of " + levelName + " asks for nothing that is still in its place");
        return;
    }
    auto whereShown = [this](ISpyItem* shown) {
        // The callback puts the item into field.leftOut for a drawing without it and sets null
        // again for one with it, so the item's own visible pixels can be told from the rest.
        return FindDrawnArea([this, shown](bool out) { field.leftOut = out ? shown : nullptr; });
    };
    const DrawnArea area = whereShown(item);
    if (!area.drawn) {
        LogTakeError("take: the screen could not be drawn to find " + id);
        return;
    }
    if (area.pixels == 0) {
        // Shut in a box or behind a door: what hides it is opened first,
        // and the take goes on once it stands open.
        ISpyItem* opener = field.OpenerOf(item);
        // At most three openings go into one take, so things that hide each other cannot keep it
        // clicking for good. The counter returns to 0 once the item is visible or given up.
        const DrawnArea door = opener && take.openings < 3 ? whereShown(opener) : DrawnArea();
        if (door.pixels == 0) {
            // Something passing may hide it for a moment: it is looked for
            // again for two seconds.
            if (++take.looks < 12) {
                take.pending = true;
                take.wait = 10;
                return;
            }
            LogTakeError(id + " has no visible point");
            take.openings = 0;
            take.looks = 0;
            return;
        }
        ++take.openings;
        // On real time the display's pointer opens it, and the test asks again.
        take.pending = !Platform::FeedOnRealTime();
        take.wait = 30;
        LogTakeNote("take " + id + ": open " + opener->objectId + " at (" + std::to_string(door.deepest.x) + ", " +
                    std::to_string(door.deepest.y) + ")");
        Platform::FeedClickAt(door.deepest.x, door.deepest.y);
        return;
    }
    take.openings = 0;
    take.looks = 0;
    if (Platform::FeedOnRealTime()) {
        // The display's pointer clicks it: what it takes is the test's to see.
        LogTake(id, area.deepest);
        return;
    }
    // Remembered so that a later run can check the click. After the 8 updates of waiting, an item
    // that is still not found is logged together with this point.
    take.clicked = id;
    take.at = area.deepest;
    take.wait = 8;
    LogTake(id, area.deepest);
    Platform::FeedClickAt(area.deepest.x, area.deepest.y);
}

void ISpyWidget::StartLooking()
{
    // Can be called while already playing, for example by "OnKillDialog" after a level without a
    // dialog; the line is then not logged twice.
    if (phase != Playing)
        appLog.WriteBlack("Hidden-object level " + levelName + ": the player looks for the things");
    phase = Playing;
}

void ISpyWidget::BeginPlay()
{
    // Sent through AcceptMessage so that the parts hear it too; it sets the phase to Started, and
    // the branches below decide between Playing and Dialogue.
    AcceptMessage(Message("start level"));
    OfferTestWin();
    playTime = 0.0f;
    hintsUsed = 0;
    if (restored) {
        ISpyTutorialStep.clear();
        StartLooking();
        // Everything was found before the level was left: it ends as it
        // comes back.
        if (foundCount >= LevelCount() && !levelEnded) {
            // Set before the message, as in FoundItem, so that the end is sent once for the level
            // even if another find arrives afterwards.
            levelEnded = true;
            AcceptMessage(Message("end level"));
        }
        return;
    }
    if (ISpyTutorialStep == "TrainISpyWay_Wait") {
        ISpyTutorialStep = "TrainISpyWay_0";
        AcceptMessage(Message("StartTrainWindow", "ignore_game_info"));
    }
    const std::string dialog = field.level.dialog;
    if (dialog.empty()) {
        dialogs.CloseDialog();
        StartLooking();
        return;
    }
    dialogs.StartDialog(dialog, std::string(), 20);
    // A dialog that did not open would never send "OnKillDialog", and the phase would stay in
    // Dialogue. Comparing the active name catches that and goes straight to play.
    if (dialogs.GetActiveDialogName() != dialog) {
        dialogs.CloseDialog();
        StartLooking();
    } else {
        phase = Dialogue;
    }
}

void ISpyWidget::FoundItem(const std::string& objectId)
{
    // The thing has arrived, so the "win" action need not keep it out any longer. The line is
    // ticked off and the count raised before the list is told, so its text shows the new
    // remainder: the 20th find of 20 sends 0.
    winFlying.erase(objectId);
    list.FindItem(objectId);
    ++foundCount;
    TellListTheCount();
    appLog.WriteBlack("Hidden-object level " + levelName + ": " + objectId + " found, " + std::to_string(foundCount) +
                      " of " + std::to_string(LevelCount()));
    if (foundCount >= LevelCount() && !levelEnded) {
        levelEnded = true;
        AcceptMessage(Message("end level"));
    }
}

void ISpyWidget::EndLevel()
{
    WithdrawTestWin();
    // The end comes when the list is done: anything it still asks for
    // would be left to the player with the level over.
    int left = 0;
    // Lines being struck through, waiting or empty ask for nothing more. For the others the
    // objects are added up: a line with two left and a line with one give 3. The number is only
    // logged and does not hold up the end.
    for (const ISpyCustomer& line : list.lines)
        if (line.state != Striking && line.state != Waiting && line.state != Empty)
            left += static_cast<int>(line.current.objectIds.size());
    if (left > 0)
        LogScreen("the level " + levelName + " ends with " + std::to_string(left) + " thing(s) still on its list");
    // This way returns before the completion show and the statistics; play simply begins anew.
    if (!Core::guiManager().HasLayer("Garden")) {
        // The screen runs on its own: the level starts again.
        gameInfo.SetSavedLevel(nullptr);
        sounds.StopAll();
        StartLevel(levelName);
        AcceptMessage(Message("OnHideCrossISpy"));
        return;
    }
    // The type is checked so that a saved level of another kind is not thrown away with this one.
    if (gameInfo.GetSavedLevelType() == "ISpy")
        gameInfo.SetSavedLevel(nullptr); // the level is finished
    // From a quest the finish is announced at once. The other way shows the effect first, and
    // Update calls AfterLevel when the completion time has passed.
    if (gameInfo.getLocalBool("FromQuestToISpy", false)) {
        Core::messageManager.putMessage(Message("OnISpyFinish", levelName));
    } else {
        completionTimer = 0.0f;
        phase = Completing;
        if (ParticleEffect* effect = effects.AddEffect("LevelComplete_iSpy")) {
            effect->SetPosition(FPoint(512.0f, 384.0f));
            effect->Reset();
        }
        gameSounds().PlaySample("Match3EndLevelEffect", false);
        PlayJingle("ispy_level_end", 0.4f, 0.5f);
    }
    if (gameInfoInstance && gameInfoInstance->getGlobalBool("IsSaveStat", false)) {
        gameInfo.NewStatRow(kStatistic);
        gameInfo.SetStatValue(kStatistic, "name", levelName);
        // The time leaves out pauses: Update returns before adding to playTime while the field is
        // locked or the help is open.
        gameInfo.SetStatValue(kStatistic, "time", playTime);
        gameInfo.SetStatValue(kStatistic, "hint_used", hintsUsed);
        gameInfo.SetStatValue(kStatistic, "hint_click", hintClicks);
    }
}

void ISpyWidget::DeveloperKey(int key)
{
    switch (key) {
    case '*': {
        std::string next;
        auto at = levels.find(levelName);
        // Takes the next level in the map's order and wraps round: after the last comes the first.
        // A current name that is not in the map also leads to the first.
        if (at != levels.end() && std::next(at) != levels.end())
            next = std::next(at)->first;
        else if (!levels.empty())
            next = levels.begin()->first;
        StartLevel(next);
        AcceptMessage(Message("OnHideCrossISpy"));
        break;
    }
    case '+':
        // Goes to the field alone, past HandleMessage, the list and the interface.
        field.AcceptMessage(Message("HotFind"));
        break;
    case '/':
        AcceptMessage(Message("RestartLevel"));
        break;
    case 'g':
        sounds.StopAll();
        StartSoundCues(levelName);
        break;
    case 'h':
        ISpyTutorialStep.clear();
        ISpyTrainWindowShown = false;
        gameInfo.ClearShowedHints();
        LoadTutorialLayers();
        break;
    case 'k':
        for (const char* script : kScripts)
            RunLuaFile(script);
        break;
    case 'p':
        LoadEffectLibrary("effects\\ISpyLevelEffects.pbi", "Common");
        break;
    case 'r':
        LoadSettings();
        break;
    case 's':
        SaveProgress();
        break;
    case 't':
        ShowTrainWindowLayer("TrainISpyFirstStart", std::string());
        break;
    case 'y':
        dialogs.LoadDialogs(this, kDialogFile);
        break;
    default:
        break;
    }
}

Message ISpyWidget::QueryState(const Message& query)
{
    if (query.is("Get Customer Pos")) {
        Message answer("Customer Pos");
        answer.getVariables().setPoint("pos", list.GetCustomerPos(query.getData()));
        return answer;
    }
    if (query.is("Is Need")) {
        const IPoint pos = list.GetCustomerPos(query.getData());
        // "Is Need" turns the no-line point into its own answer, while "Get Customer Pos" above
        // hands that point on, so its asker must compare it itself.
        if (pos.x == kNoPoint.x && pos.y == kNoPoint.y)
            return Message("ItemNotFound");
        Message answer("ItemFound");
        answer.getVariables().setPoint("pos", pos);
        return answer;
    }
    if (query.is("GetHintPosition"))
        return field.GetHintPosition(query);
    return Message();
}

// ---- time, input and drawing -----------------------------------------------------------

bool ISpyWidget::OnTop() const
{
    Core::ScreenImpl& screen = Core::screen();
    // Also true when the layer is not on the screen at all, so a widget that runs outside it can
    // still finish its level.
    return !screen.isLayerOnScreen(kScreenLayer) || screen.getMainLayerName() == kScreenLayer;
}

void ISpyWidget::Update(float dt)
{
    if (phase == Idle || locked)
        return;
    // Fades by 3 a second, so a full fade takes a third of a second: a dt of 0.1 moves it by 0.3.
    // It stands before the help check below, as it has to grow while the help is open.
    helpFade = std::max(0.0f, std::min(1.0f, helpFade + (notHelpMode ? -3.0f : 3.0f) * dt));
    dialogs.Update(dt);
    if (!notHelpMode)
        return;
    playTime += dt;
    sounds.Update(dt);
    field.Update(dt);
    interface.Update(dt);
    list.Update(dt);
    // One entry at most is handed out per update. Drawing it can change LevelCount, and then the
    // remainder shown by the list would be out of date, hence the comparison.
    if (list.HasFreeLine() && foundCount < LevelCount()) {
        const int before = LevelCount();
        list.Assign(field.NextPurchase());
        if (LevelCount() != before)
            TellListTheCount();
    }
    RunTake();
    if (winRequested && phase == Playing) {
        // The request stays set, so each update in play clicks one more wanted thing. Things
        // already clicked are passed along in winFlying to be left out until FoundItem removes
        // them.
        const std::string clicked = field.FindOneWanted(winFlying);
        if (!clicked.empty())
            winFlying.insert(clicked);
    }
    if (phase == Completing) {
        completionTimer += dt;
        // The end goes to the level's script, which hears only while the
        // level's layer is on top (not under the game menu or a window).
        if (completionTimer > kCompletionTime && OnTop()) {
            // Changed before AfterLevel, so the end goes out once. The timer runs on while another
            // layer is on top, and the end then follows as soon as this one is back.
            phase = Finished;
            AfterLevel();
        }
    }
}

bool ISpyWidget::MouseDown(const IPoint& point)
{
    if (phase == Idle)
        return false;
    // The interface hears each press first, even during a dialog. A dialog then keeps the press
    // from the field, and the result is true only when the field took it.
    interface.MouseDown(point);
    if (phase == Dialogue) {
        dialogs.MouseDown(point);
        return false;
    }
    if (field.MouseDown(point))
        return true;
    list.MouseDown(point);
    return false;
}

void ISpyWidget::MouseUp(const IPoint& point)
{
    if (phase != Idle)
        interface.MouseUp(point);
}

void ISpyWidget::MouseMove(const IPoint& point)
{
    if (phase == Idle)
        return;
    if (phase == Dialogue) {
        dialogs.MouseMove(point);
        interface.MouseMove(point);
        return;
    }
    field.MouseMove(point);
    // While a tutorial step is set the interface gets no moves, though the field still does.
    // During a dialog the branch above passes them on whatever the step is.
    if (ISpyTutorialStep.empty())
        interface.MouseMove(point);
}

void ISpyWidget::Draw()
{
    // The order is the layering, from back to front: shades of found things lie under the frame,
    // while the found things themselves come after the list and so pass over it on their way to a
    // line. Effects and dialogs cover both.
    field.Draw();
    field.DrawFoundShades();
    interface.DrawFrame();
    DrawSideBars();
    interface.DrawBack();
    list.Draw();
    interface.DrawFront();
    field.DrawFound();
    if (DevMode()) {
        const IPoint mouse = Core::InputState::GetMousePos();
        SetCurrentFont("arial");
        PrintText(60, 105, "Level " + levelName, 1.0f, 0, false);
        PrintText(970, 143, "x " + IntToString(mouse.x), 1.0f, 0, false);
        PrintText(970, 130, "y " + IntToString(mouse.y), 1.0f, 0, false);
    }
    effects.Draw();
    dialogs.Draw();
}
