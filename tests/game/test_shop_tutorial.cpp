// The hub's quest, history, dialogue and tutorial-step messages on a
// recording ranch, with recording tutorial windows in step layers and the
// script functions recording their calls: a step's window once per player
// and forced, the follow-ups, quest closes and "press_q", the bed step's
// price, the dog's name, the blocked letter step and missing windows; the
// quest's start, item fetches and uses and its endings; histories' ends,
// letters and the dialogue before a hidden-object level. Frames are fixed.
#include "hub/Shop.h"

#include "GameTestSupport.h"
#include "HubTestSupport.h"

#include "base/GameGlobals.h"
#include "ranch/Garden.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace hubtest;

namespace {

typedef std::vector<std::string> Lines;

// A ranch that writes down what the hub tells it.
class TutorialGarden : public Garden
{
public:
    TutorialGarden() : Garden("Garden") {}
    // A line is the message name, a colon and the data, so a message without data still ends in a
    // colon, as in "QuestUpdateTimer:". Expected strings in the tests have to include it.
    void AcceptMessage(const Message& m) override { got.push_back(m.getPublisher() + ":" + m.getData()); }
    bool MouseDown(const IPoint&) override { return false; }
    void MouseUp(const IPoint&) override {}
    void MouseMove(const IPoint&) override {}
    // Matches a whole line anywhere in the record. The record grows until a test clears `got`, so
    // a check that something was not told needs a clear first.
    bool Told(const std::string& line) const { return std::find(got.begin(), got.end(), line) != got.end(); }
    Lines got;
};

// A tutorial window that writes down what it is told.
class StepWindow : public GUI::Widget
{
public:
    // The log is held by reference, not copied. It is the fixture's `windows`, which outlives the
    // widget because TearDown deletes the layers while the fixture still exists.
    StepWindow(const std::string& layer, Lines& log) : GUI::Widget("TrainWindow"), layer(layer), log(log) {}
    // The data is dropped. Since the windows share one widget name, the layer name in front is
    // what tells them apart, as in "S Init".
    void AcceptMessage(const Message& m) override { log.push_back(layer + " " + m.getPublisher()); }
    std::string layer;
    Lines& log;
};

// HubPanel("MenuPanel") gives "<MenuPanel time='0' state='in'></MenuPanel>". The default state
// matters: the quest test expects no panel to be moving after "ShowQuestPanel" because the panels
// begin "in".
std::string HubPanel(const char* name, const char* state = "in")
{
    return std::string("<") + name + " time='0' state='" + state + "'></" + name + ">";
}

std::string HubSettings()
{
    std::string s = "<Shop_Settings>";
    for (const char* name : {"MenuPanelLeft", "MenuPanelRight", "UsersPanel", "TrophyPanel", "MenuPanel", "ShopPanel",
                             "ShopPanelLeft", "ShopPanelRight", "SkipHistoryPanel", "TrainSkipPanel", "designPanel"})
        s += HubPanel(name);
    s += "<Shop><Button></Button></Shop>";
    return s + "</Shop_Settings>";
}

// One purchase with one icon. Its price of 100, with the multiplier of 1 from SetUp, is the limit
// that the bed test probes with 99 and 100.
const char* const kSlots = "<SlotIcons><Purchases><Purchase Name='P0' StateToolTip='T' numObjects='2' widthText='100'>"
                           "<Icon tex='icon' text='I' posTriangle='0.5' price='100' designPrice='200'/>"
                           "<PosIcons x='400' y='300'/><PosToolTip x='500' y='400'/></Purchase></Purchases></SlotIcons>";

// Tests send messages straight to a real Shop and read the results from four places: the ranch's
// record, the step windows' log, the `calls` string in Lua and the shared tutorial globals. SetUp
// and TearDown both reset those globals, since they would otherwise carry over from one test to
// the next.
class ShopTutorial : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        folder.reset(new filestest::ScratchFolder());
        for (const char* n : {"icon", "Cell", "ShadowSlot", "ShadowDesignSlot"})
            shelf.Add(n, controlstest::Solid(40, 20, Color(0, 0, 200)));
        gameInfo.SetMoreButton(false);
        // A multiplier of 1 keeps prices equal to the numbers in kSlots. TearDown erases the entry
        // again.
        gameInfo.globals["priceMul"].setFloat(1.0f);
        gameInfo.ClearShowedHints();
        gameInfo.setHintsEnabled(true);
        gameInfo.SetSavedQuest(nullptr);
        gameInfo.setLocalInt("GardenLevelNumber", 0);
        gameInfo.setLocalString("QuestHistory", "");
        CurrentTrainStep.clear();
        BlickButtonName.clear();
        GlintNames.clear();
        TrainWindowShown = false;
        L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        // Each script function appends one entry ending in a semicolon to `calls`. Q0 notes the
        // message name and data, so empty data leaves a space before the semicolon, as in "Q0
        // OnInitQuest ;", while Q00 notes the name alone. A script function a test wants to
        // observe must be defined here.
        RunLuaString("calls = ''\n"
                     "function Note(s) calls = calls .. s .. ';' end\n"
                     "function Q0(m) Note('Q0 ' .. m:getPublisher() .. ' ' .. m:getData()) end\n"
                     "function Q00(m) Note('Q00 ' .. m:getPublisher()) end\n"
                     "function SkipHistory(n) Note('SkipHistory ' .. n) end\n"
                     "function AfterHistory(n) Note('AfterHistory ' .. n) end\n"
                     "function StartGame(s) Note('StartGame ' .. s:getString('type') .. ' ' .. "
                     "s:getString('savedLevelType') .. tostring(s:getBool('isSavedLevel'))) end\n");
        // Both files are in place before the Shop is built and its layer is pushed, so they are
        // there at whichever point they get read.
        filestest::WriteFile("Shop_Settings.xml", HubSettings());
        filestest::WriteFile("SlotIcons.xml", kSlots);
        garden.reset(new TutorialGarden());
        // The fixture keeps a plain pointer and does not delete the shop. It is reached through
        // its layer, and DeleteAllLayers in TearDown is the cleanup, so `shop` must not be used
        // after that.
        shop = new Shop("Shop");
        auto* hubLayer = new Layer("Shop");
        hubLayer->AddWidget(shop);
        Core::guiManager().AddLayer(hubLayer);
        Core::screen().pushLayer("Shop");
        shop->money.SetMoney(1000);
        // Each step's window sits in a layer that bears the step's name. A step not listed here,
        // such as "TrainDesignFirst", has no window unless a test adds one.
        for (const char* step : {"S", "T", "EndQuestIter1History21", "EndQuestIter1History22",
                                 "EndQuestIter1History23", "EndQuestIter1History24", "TrainShopBuyBed_2_Fermer",
                                 "TrainShopBuyBed_3_Fermer", "TrainEnterDogName", "TrainLetter_0_Tom",
                                 "FirstMatch3ToShop", "TrainDesignButton", "TrainScreenSaver", "TrainQuestDialog20"})
            AddStep(step);
        // Drops anything the windows logged while being set up, so each test starts from an empty
        // list.
        windows.clear();
    }
    void TearDown() override
    {
        // The screen stack is emptied before the layers it shows are deleted, and the ranch and
        // the Lua state go after the widgets. Keep this order, so that nothing on screen or in a
        // layer outlives what it may refer to.
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
        garden.reset();
        Core::CloseLuaState();
        CurrentTrainStep.clear();
        BlickButtonName.clear();
        GlintNames.clear();
        TrainWindowShown = false;
        gameInfo.ClearShowedHints();
        gameInfo.globals.erase("priceMul");
        folder.reset();
        HubTest::TearDown();
    }
    void AddStep(const std::string& step)
    {
        auto* layer = new Layer(step);
        layer->AddWidget(new StepWindow(step, windows));
        Core::guiManager().AddLayer(layer);
    }
    void Send(const std::string& name, const std::string& data = "") { shop->AcceptMessage(Message(name, data)); }
    // The window on top closes: its layer goes, then the hub hears it.
    void CloseWindow(const std::string& data = "")
    {
        // The pop must come first. Closing a step can open the next one at once, and a pop after
        // the message would then take away the new window instead of the closed one.
        Core::screen().popLayer();
        Send("KillTrainWindow", data);
    }
    std::string Calls()
    {
        // Returns the calls noted since the last read and starts afresh. The text is copied into a
        // std::string before the pop, because Lua may free the string once it is off the stack. A
        // value that is not text reads as empty.
        lua_getglobal(L, "calls");
        std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        RunLuaString("calls = ''");
        return s;
    }
    Lines TakeWindows()
    {
        // Swapping hands over the lines and leaves `windows` empty, so each check sees just what
        // was logged since the one before.
        Lines out;
        out.swap(windows);
        return out;
    }

    std::unique_ptr<filestest::ScratchFolder> folder;
    std::unique_ptr<TutorialGarden> garden;
    Shop* shop = nullptr;
    Lines windows;
    lua_State* L = nullptr;
    gametest::ErrorBoxCapture boxes;
};

} // namespace

TEST_F(ShopTutorial, AStepShowsOncePerPlayerUnlessForcedAndNotOverAnotherWindow)
{
    // "StartTrainWindow" carries no step name. The step is read from CurrentTrainStep, which has
    // to be set first.
    CurrentTrainStep = "S";
    Send("StartTrainWindow");
    EXPECT_TRUE(TrainWindowShown);
    EXPECT_EQ(TakeWindows(), (Lines{"S Init"}));
    EXPECT_TRUE(gameInfo.HintWasShowed("S"));
    EXPECT_EQ(Core::screen().getMainLayerName(), "S");

    // Even the forcing data does not open a second window. The refused step stays in
    // CurrentTrainStep, so the close below removes the layer of "S" but ends step "T".
    CurrentTrainStep = "T";
    Send("StartTrainWindow", "ignore_game_info");
    EXPECT_TRUE(TakeWindows().empty()) << "a window is shown already";
    EXPECT_EQ(CurrentTrainStep, "T");
    CloseWindow();
    EXPECT_FALSE(TrainWindowShown);
    EXPECT_EQ(CurrentTrainStep, "");
    EXPECT_TRUE(garden->Told("QuestUpdateTimer:"));

    CurrentTrainStep = "S";
    Send("StartTrainWindow");
    EXPECT_TRUE(TakeWindows().empty()) << "its hint was shown";
    EXPECT_EQ(CurrentTrainStep, "");
    EXPECT_FALSE(TrainWindowShown);
    // "RunTrainBox" brings the step name in its data and forces the window, so neither
    // CurrentTrainStep nor the hint recorded for "S" stands in its way.
    Send("RunTrainBox", "S");
    EXPECT_EQ(TakeWindows(), (Lines{"S Init"})) << "forced";
}

TEST_F(ShopTutorial, AStepWithoutAWindowEndsAtOnce)
{
    // Two ways to lack a window: "Missing" has no layer at all, while "Bare" has a layer without a
    // window in it. In both cases the shop's layer must stay on top and the shown flag must be
    // down, or later steps would be held back.
    auto* bare = new Layer("Bare");
    Core::guiManager().AddLayer(bare);
    for (const char* step : {"Missing", "Bare"}) {
        Send("RunTrainBox", step);
        EXPECT_FALSE(TrainWindowShown) << step;
        EXPECT_EQ(CurrentTrainStep, "") << step;
        EXPECT_EQ(Core::screen().getMainLayerName(), "Shop") << step;
        EXPECT_NE(Log().find(std::string("\"") + step + "\" has no window"), std::string::npos) << step;
    }
    // Later steps still show.
    Send("RunTrainBox", "S");
    EXPECT_TRUE(TrainWindowShown);
}

TEST_F(ShopTutorial, ClosedStepsRunTheirFollowUps)
{
    // The four windows after the first quest run back to back.
    GlintNames["X"] = 1;
    BlickButtonName = "StartGame";
    Send("StartTuturialAfterFirstQuest");
    for (const char* next : {"EndQuestIter1History22", "EndQuestIter1History23", "EndQuestIter1History24"}) {
        // CurrentTrainStep still names the open window here. On the first pass that is
        // "EndQuestIter1History21", and the close then moves it on to 22. Three passes reach 24,
        // and the fourth close below ends the chain.
        EXPECT_EQ(TakeWindows(), Lines{CurrentTrainStep + " Init"});
        CloseWindow();
        EXPECT_EQ(CurrentTrainStep, next);
    }
    CloseWindow();
    EXPECT_EQ(CurrentTrainStep, "");
    EXPECT_EQ(BlickButtonName, "");
    EXPECT_EQ(GlintNames.count("X"), 1u) << "this chain leaves the glints";

    // An empty `posted` means that closing the step posts no message. `glintsKept` tells whether
    // the entry put into GlintNames survives the close.
    struct Case {
        const char* step;
        const char* posted;
        bool glintsKept;
    };
    // The step and the shown flag are set by hand, so these steps need no layer of their own.
    // "Anything" stands for a step without a rule: it posts nothing and clears the glints.
    for (const Case c : {Case{"TrainShopBuyPlayPressed", "StartGame:press", true},
                         Case{"TrainEnterDogName", "PushDogName:", true},
                         Case{"TrainMoreGames_yes", "MoreGames:press", true},
                         Case{"TrainScreenSaver_Yes", "MainMenuOptions:press", true},
                         Case{"TrainShopBuyBed_3_Fermer", "", false}, Case{"TrainDesignFirst", "", true},
                         Case{"TrainDesignEmpty", "", true}, Case{"Anything", "", false}}) {
        GlintNames["X"] = 1;
        BlickButtonName = "B";
        CurrentTrainStep = c.step;
        TrainWindowShown = true;
        // Empties the message queue, so that the check after the close sees nothing left over from
        // the case before.
        controlstest::TakeMessages();
        Send("KillTrainWindow");
        EXPECT_EQ(CurrentTrainStep, "") << c.step;
        EXPECT_EQ(controlstest::TakeMessages(), *c.posted ? Lines{c.posted} : Lines{}) << c.step;
        EXPECT_EQ(GlintNames.count("X"), c.glintsKept ? 1u : 0u) << c.step;
    }
    // "press_q" outside a quest runs the follow-up and sends no key.
    garden->got.clear();
    CurrentTrainStep = "TrainShopBuyBed_2_Fermer";
    Send("SkipWithoutButton", "press_q");
    EXPECT_EQ(CurrentTrainStep, "TrainShopBuyBed_3_Fermer");
    EXPECT_FALSE(garden->Told("KeyPress:113"));
}

TEST_F(ShopTutorial, AClosedStepDuringAQuestGoesToTheQuestScript)
{
    // This history selects the script function Q0. The quest mode is set by hand afterwards, and
    // it is what sends the later close to the script.
    Send("OnInitQuest", "Iter1History2");
    EXPECT_EQ(Calls(), "Q0 OnInitQuest ;");
    shop->mode = Shop::Quest;
    Send("RunTrainBox", "EndQuestIter1History21");
    garden->got.clear();
    // The hub sends itself the "q" key, which only developer mode passes on
    // to the ranch.
    gameInfo.setGlobalBool("DevMode", true);
    // The destructor switches the mode off even if the test is left early. TearDown does not reset
    // it, so without this it would leak into later tests.
    struct DevModeOff {
        ~DevModeOff() { gameInfo.setGlobalBool("DevMode", false); }
    } devModeOff;
    // Outside a quest, closing this step opens "EndQuestIter1History22". Here the script gets the
    // step name instead, and the one window logged is the first step's own. 113 is the character
    // code of "q".
    CloseWindow("press_q");
    EXPECT_EQ(Calls(), "Q0 KillTrainWindow EndQuestIter1History21;");
    EXPECT_EQ(CurrentTrainStep, "") << "no follow-up";
    EXPECT_TRUE(TakeWindows().size() == 1u);
    EXPECT_TRUE(garden->Told("KeyPress:113"));
}

TEST_F(ShopTutorial, TheBedStepNeedsThePriceAndTheDogsNameWaitsForAFreeStep)
{
    // The limit is inclusive for the step: 99 is refused and 100 starts it. The slot's own
    // attraction needs more than the price, so at exactly 100 it stays at 0.
    shop->money.SetMoney(99);
    Send("StartTutorialAboutBed");
    EXPECT_EQ(CurrentTrainStep, "");
    shop->money.SetMoney(100);
    Send("StartTutorialAboutBed");
    EXPECT_EQ(CurrentTrainStep, "TrainShopBuyBed_2_Fermer");
    EXPECT_TRUE(TrainWindowShown);
    // A fatal check, because the next line reads the first slot and would run past the end of an
    // empty list.
    ASSERT_FALSE(shop->shopSlots.empty());
    EXPECT_EQ(shop->shopSlots[0]->attract, 0.0f) << "the slot attracts only above its price";

    // With the bed step open, the request is logged and dropped and the current step stays. It is
    // not kept for later either: after both bed windows close, the step is empty and the message
    // has to be sent again.
    Send("EnterDogName");
    EXPECT_NE(Log().find("NotEnteredDogName"), std::string::npos);
    EXPECT_EQ(CurrentTrainStep, "TrainShopBuyBed_2_Fermer");
    CloseWindow();
    CloseWindow(); // the bed's second window
    EXPECT_EQ(CurrentTrainStep, "");
    // Marks the step as already shown, so the window that opens next proves that the hint is
    // ignored.
    gameInfo.ShowHint("TrainEnterDogName");
    TakeWindows();
    Send("EnterDogName");
    EXPECT_EQ(TakeWindows(), Lines{"TrainEnterDogName Init"}) << "shown whatever the hint";
}

TEST_F(ShopTutorial, TheLetterStepWaitsForTheHubOnTopAndNoDialogue)
{
    shop->mode = Shop::Story;
    AddStep("Other");
    // With another layer on top the request is dropped, not postponed. After the pop the step
    // stays empty until the message is sent again.
    Core::screen().pushLayer("Other");
    Send("LetterStand");
    EXPECT_EQ(CurrentTrainStep, "");
    Core::screen().popLayer();
    TakeWindows();
    Send("LetterStand");
    EXPECT_EQ(CurrentTrainStep, "TrainLetter_0_Tom");
    EXPECT_EQ(TakeWindows(), Lines{"TrainLetter_0_Tom Init"});
    EXPECT_EQ(shop->trainSkipPanel->GetStateName(), "in");
}

TEST_F(ShopTutorial, TheHubStartsStepsAfterTheFadeAndInTheMainMenu)
{
    struct Case {
        int level;
        const char* step;
        const char* glint;
    };
    for (const Case c : {Case{1, "FirstMatch3ToShop", ""}, Case{2, "TrainShopBuyBed_2_Fermer", ""},
                         Case{6, "TrainDesignButton", "Design"}}) {
        // The hints decide how far the player has come. Level 1 starts with none and gets the
        // first step, level 2 has that one shown and gets the bed step, and level 6 has both shown
        // and gets the design button.
        gameInfo.ClearShowedHints();
        gameInfo.ShowHint("FirstMatch3ToShop");
        if (c.level == 1)
            gameInfo.ClearShowedHints();
        if (c.level == 6)
            gameInfo.ShowHint("TrainShopBuyBed_2_Fermer");
        gameInfo.setLocalInt("GardenLevelNumber", c.level);
        CurrentTrainStep.clear();
        TrainWindowShown = false;
        Send("OnCrosFadeOut");
        EXPECT_EQ(CurrentTrainStep, c.step) << c.level;
        EXPECT_EQ(BlickButtonName, c.glint) << c.level;
        // Takes the step's window off the stack and puts the hub back on top, ready for the next
        // case.
        Core::screen().Clear();
        Core::screen().pushLayer("Shop");
        BlickButtonName.clear();
    }
    // Not while a story runs.
    CurrentTrainStep.clear();
    TrainWindowShown = false;
    gameInfo.ClearShowedHints();
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    // The rest of the setup equals the level 1 case above, which did start a step, so the running
    // history alone must be what prevents it.
    shop->historyName = "Letter1";
    Send("OnCrosFadeOut");
    EXPECT_EQ(CurrentTrainStep, "");

    // The main menu's last "End move" after the shop.
    shop->mode = Shop::MainMenu;
    shop->savedMode = Shop::RanchShop;
    // One panel still on its way makes the next "End move" the last one, which is when the step
    // starts.
    shop->movingPanels = 1;
    Send("End move");
    EXPECT_EQ(CurrentTrainStep, "TrainScreenSaver");
    EXPECT_EQ(BlickButtonName, "MainMenuOptions");
}

TEST_F(ShopTutorial, QuestStartsFetchesAndUses)
{
    struct Init {
        const char* history;
        const char* function;
    };
    // Each new quest replaces the function name of the one before. An unknown history gets
    // "Q00000", like "Iter5History1". The script does not define that function, so just the stored
    // name is checked.
    for (const Init i : {Init{"Iter2History1", "Q00"}, Init{"Iter5History1", "Q00000"}, Init{"Other", "Q00000"}}) {
        Send("OnInitQuest", i.history);
        EXPECT_EQ(shop->questLuaFunction, i.function) << i.history;
        EXPECT_TRUE(shop->questStartPending);
    }
    // Goes back to a history whose function the script defines, then discards the recorded init
    // call, so the next read holds the start call alone.
    Send("OnInitQuest", "Iter2History1");
    Calls();
    shop->mode = Shop::MainMenu;
    Send("OnCrosFadeOut");
    EXPECT_TRUE(shop->questStartPending) << "kept in the main menu";
    shop->mode = Shop::RanchShop;
    Send("OnCrosFadeOut");
    EXPECT_FALSE(shop->questStartPending);
    EXPECT_EQ(Calls(), "Q00 OnStartQuest;");

    Send("ShowQuestPanel");
    EXPECT_EQ(shop->mode, Shop::Quest);
    EXPECT_EQ(shop->movingPanels, 0) << "both panels in already";

    sounds.Take();
    for (const char* item : {"Bush", "Rake"}) {
        Send("GoToFindItem", item);
        EXPECT_TRUE(shop->questLocked);
        EXPECT_EQ(shop->questLockTime, 30.0f);
        EXPECT_TRUE(garden->Told(std::string("GoToFindItem:") + item));
    }
    // The sounds of both fetches are read together, so a single entry means that one of the two
    // items was silent.
    EXPECT_EQ(sounds.Take(), Lines{"CklickQuestTrue"}) << "none for the bush";

    struct Use {
        const char* to;
        const char* from;
        bool panelsKept;
    };
    // The panels stay in for a pair, not for one name: "Ochki" keeps them with "Fermer" but not
    // with "Tom", and "Fermer" does not keep them with "Rake".
    for (const Use u : {Use{"Fermer", "Ochki", true}, Use{"Fermer", "Gazeta", true}, Use{"Tom", "Ochki", false},
                        Use{"Fermer", "Rake", false}}) {
        shop->menuPanel->SetStateNow("in");
        shop->questLocked = false;
        shop->questLockTime = 0.0f;
        Message use("GoToUseItem");
        use.getVariables().setString("to", u.to);
        use.getVariables().setString("from", u.from);
        shop->AcceptMessage(use);
        EXPECT_TRUE(shop->questLocked) << u.to << u.from;
        EXPECT_EQ(shop->questLockTime, 30.0f);
        EXPECT_EQ(shop->menuPanel->GetStateName() == "in", u.panelsKept) << u.to << u.from;
    }
    // Values an outside sender left out or gave another kind read empty.
    Message bad("GoToUseItem");
    // "from" is a number and "to" is missing. The wrong kind is logged by name and the message is
    // still handled without stopping the test.
    bad.getVariables().setInt("from", 3);
    shop->AcceptMessage(bad);
    Send("Quest Command");
    EXPECT_TRUE(shop->questLocked);
    EXPECT_NE(Log().find("\"GoToUseItem\" has no text \"from\""), std::string::npos);
    EXPECT_NE(Log().find("\"Quest Command\" has no text \"Quest Message\""), std::string::npos);
    // The quest is locked already at this point, yet one unlock frees it after a second lock. The
    // lock is a flag, not a count.
    Send("LockQuest");
    Send("UnLockQuest");
    EXPECT_FALSE(shop->questLocked);

    // Names for the quest panel alone never reach the ranch.
    garden->got.clear();
    Send("Add Task", "T1");
    Send("CursorDisable");
    EXPECT_TRUE(garden->got.empty());
    // The whole record is compared, so the timer update must be the one thing the ranch hears.
    // Passing on "Find Item" itself would fail the check.
    Send("Find Item");
    EXPECT_EQ(garden->got, Lines{"QuestUpdateTimer:"});
}

TEST_F(ShopTutorial, FinishedQuestsEndWithAPhotoAPageOrNothing)
{
    struct Case {
        const char* history;
        const char* shown;
        bool newspaper;
    };
    for (const Case c : {Case{"Iter1History2", "Foto_MegaTree", false}, Case{"Iter3History1", "AfterQuest3", true},
                         Case{"Iter4History1", "Foto_Gamak", false}, Case{"Other", "", false}}) {
        // The case before may have left the hub in story mode with a history running, so mode,
        // kind, name and script function are all set again.
        shop->mode = Shop::Quest;
        shop->historyKind = 0;
        shop->historyName = c.history;
        shop->questLuaFunction = "Q0";
        garden->got.clear();
        gameInfo.setLocalString("QuestHistory", "");
        Send("FinishQuest");
        EXPECT_EQ(shop->questLuaFunction, "") << c.history;
        EXPECT_EQ(shop->savedMode, Shop::Quest);
        EXPECT_EQ(gameInfo.getLocalString("QuestHistory", ""), c.shown) << c.history;
        EXPECT_EQ(shop->mode, *c.shown ? Shop::Story : Shop::Quest) << c.history;
        EXPECT_EQ(shop->historyKind, *c.shown ? 1 : 0) << c.history;
        EXPECT_EQ(garden->Told("StartQuestNewspaper:"), c.newspaper) << c.history;
        EXPECT_EQ(shop->shadeOn, *c.shown != '\0') << c.history;
        // Lowered by hand because nothing else in the loop does it. The last case expects no shade
        // and would otherwise see the one raised by the case before it.
        shop->shadeOn = false;
    }
}

TEST_F(ShopTutorial, HistoriesEndToTheScripts)
{
    struct Case {
        const char* text;
        const char* history;
        const char* calls;
        bool ranchTold;
        const char* questHistory;
    };
    // "skip" calls SkipHistory even with an empty name, which gives "SkipHistory ;". A normal end
    // calls AfterHistory if there is a name. The ranch goes untold just in the first case, a
    // skipped history with a name, and the saved quest history is cleared just in the second.
    for (const Case c : {Case{"skip", "Iter2History1", "SkipHistory Iter2History1;", false, "kept"},
                         Case{"", "Letter1", "AfterHistory Letter1;", true, ""},
                         Case{"", "", "", true, "kept"},
                         Case{"skip", "", "SkipHistory ;", true, "kept"}}) {
        shop->mode = Shop::Story;
        shop->historyKind = 1;
        shop->historyName = c.history;
        // "kept" and "Bee" are markers. The first shows whether the end cleared the quest history,
        // while the second must be gone in every case.
        gameInfo.setLocalString("QuestHistory", "kept");
        gameInfo.setLocalString("RanchISpy", "Bee");
        garden->got.clear();
        Send("EndHistory", c.text);
        EXPECT_EQ(Calls(), c.calls) << c.history;
        EXPECT_EQ(shop->mode, Shop::RanchShop);
        EXPECT_EQ(shop->historyKind, 0);
        EXPECT_EQ(shop->historyName, "");
        EXPECT_EQ(garden->Told("EndHistory:"), c.ranchTold) << c.history;
        EXPECT_EQ(gameInfo.getLocalString("QuestHistory", ""), c.questHistory) << c.history;
        EXPECT_EQ(gameInfo.getLocalString("RanchISpy", "x"), "");
    }
    // The skip button acts only in a phone call or a film.
    for (int kind : {1, 4}) {
        // 1 is the kind a finished quest leaves behind and 4 the one that "StartLetter" sets
        // below. For both the panel must stay where it was put.
        shop->historyKind = kind;
        shop->skipHistoryPanel->SetStateNow("in");
        Send("SkipHistoryButtonPress");
        EXPECT_EQ(shop->skipHistoryPanel->GetStateName(), "in") << kind;
    }
    shop->mode = Shop::RanchISpy;
    Send("EndHistoryMode");
    EXPECT_EQ(shop->skipHistoryPanel->GetStateName(), "in");

    // A letter during a quest, no guide panel in this edition.
    shop->mode = Shop::Quest;
    shop->historyKind = 0;
    // Set by hand, so that the last check proves the letter moved the quest panel out of this
    // state. Unlike a quest's ending, the letter leaves the mode at Quest and changes just the
    // history kind.
    shop->shopQuest.panelState = ShopQuestController::Shown;
    Send("StartLetter");
    EXPECT_EQ(shop->mode, Shop::Quest);
    EXPECT_EQ(shop->historyKind, 4);
    EXPECT_TRUE(shop->shadeOn);
    EXPECT_NE(shop->shopQuest.panelState, ShopQuestController::Shown);
}

TEST_F(ShopTutorial, AHiddenObjectLevelStartsAtOnceWithoutItsDialogue)
{
    gameInfo.setLocalString("CurISpyLevelName", "Nowhere");
    Send("StartISpyDialog");
    EXPECT_FALSE(shop->dialogBeforeISpy);
    // The saved level type is empty, so "false" follows the space directly. The text would show a
    // saved level as "true".
    EXPECT_EQ(Calls(), "StartGame ISpy false;");
    // If the flag for a waiting level had stayed up, this message could start the game a second
    // time. The earlier read emptied `calls`, so any new call would show.
    Send("OnKillDialog");
    EXPECT_EQ(Calls(), "") << "no dialogue was started for it";
}
