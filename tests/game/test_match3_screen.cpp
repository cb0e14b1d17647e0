// The match-3 screen widget: its parts, starting and ending levels, the
// player's progress, the message chain, developer keys and queries.
#include "match3/Match3Widget.h"

#include "customers/CustomersWidget.h"
#include "GameTestSupport.h"
#include "match3/LevelEditor.h"
#include "Match3TestSupport.h"

#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kSettings = std::string(HM_TEST_DATA) + "/game/match3/match3setting.xml";

// Notes the name of every message it is given.
class RecordingClock : public Match3Clock
{
public:
    RecordingClock() : Match3Clock(nullptr) {}
    void AcceptMessage(const Message& message) override
    {
        seen.push_back(message.getPublisher());
        Match3Clock::AcceptMessage(message);
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : seen)
            n += s == name;
        return n;
    }
    std::vector<std::string> seen;
};

struct Screen : ::testing::Test {
    m3test::FreshSettings fresh;
    m3test::RecordingSounds sounds;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    std::unique_ptr<TiXmlDocument> layout;

    Screen()
    {
        gameInfo.setActivePlayer("");
        gameInfo.setBool("DevMode", false);
        filestest::WriteFile("match3setting.xml", filestest::ReadText(kSettings));
        // Level 0 and 1 have golden cells; level 2 has no time limit.
        filestest::WriteFile("match3Levels.xml", "<Levels>"
                                                 "<Level id='first' time='60'><Line>agaa</Line><Line>aaaa</Line></Level>"
                                                 "<Level id='second' time='80'><Line>aaa</Line><Line>asa</Line></Level>"
                                                 "<Level id='free' time='0'><Line>gg</Line></Level>"
                                                 "</Levels>");
    }
    ~Screen() override
    {
        gameInfo.setBool("DevMode", false);
        gameInfo.setActivePlayer("");
        Core::controllerManager().Clear();
    }

    std::unique_ptr<Match3Widget> MakeScreen(bool withEditor = true)
    {
        layout.reset(new TiXmlDocument());
        const std::string text = std::string("<Match3Widget name='Match3'><Clock name='Clock'/>") +
                                 (withEditor ? "<Editor name='Editor'/>" : "") + "</Match3Widget>";
        layout->Parse(text.c_str());
        return std::unique_ptr<Match3Widget>(
            static_cast<Match3Widget*>(CreateMatch3Widget(layout->RootElement())));
    }
    std::unique_ptr<Match3Widget> StartedScreen()
    {
        std::unique_ptr<Match3Widget> screen = MakeScreen();
        screen->AcceptMessage(Message("FirstStartLayer"));
        return screen;
    }
    static void Key(Match3Widget& screen, int key) { screen.AcceptMessage(Message("KeyPress", std::to_string(key))); }
    static void WriteCustomers(const std::string& levels)
    {
        filestest::WriteFile("CustomersSettings.xml",
                             "<Customers><CustomersCollectorLevels>" + levels + "</CustomersCollectorLevels></Customers>");
    }
};

TEST_F(Screen, ItsPartsComeOnFirstStartLayerAndNothingNeedsThemBefore)
{
    new Match3Tutorial();  // left over from an earlier screen
    std::unique_ptr<Match3Widget> screen = MakeScreen();
    EXPECT_EQ(Match3Tutorial::Instance(), nullptr);
    ASSERT_EQ(screen->getChildren().size(), 2u);
    EXPECT_EQ(screen->getChildren()[0], screen->clock);
    EXPECT_EQ(screen->clock->getName(), "Clock");
    EXPECT_EQ(screen->getChildren()[1], screen->editor);
    EXPECT_EQ(screen->editor->getName(), "Editor");
    EXPECT_TRUE(screen->editor->disabled);
    EXPECT_EQ(screen->field, nullptr);
    EXPECT_EQ(screen->customers, nullptr);
    EXPECT_EQ(screen->mode, Match3Widget::Normal);

    // Input, time, every message and query, before the board exists.
    gameInfo.setBool("DevMode", true);
    EXPECT_FALSE(screen->MouseDown(IPoint(644, 483)));
    screen->MouseMove(IPoint(644, 483));
    screen->MouseUp(IPoint(644, 483));
    screen->MouseDoubleClick(IPoint(644, 483));
    screen->Update(0.1f);
    for (const char* name :
         {"OnSwapChip", "OnChangeStateTutotial", "FieldStartGame", "HideMoney", "LockClock", "UnlockClock",
          "LockField", "UnlockField", "TimeOutBegin", "SaveLevel", "start level", "StartBonusLevel", "continue press",
          "restart bonus level", "restart level", "start next level", "time is over", "last cell dead",
          "ReleaseResource", "last customers served", "start clock", "end level", "HelpMode", "EndHelpMode",
          "Show statistic", "StartMatch3Interface", "something else"})
        screen->AcceptMessage(Message(name));
    for (int key : std::vector<int>{-116, -114, -27, '*', '/', 'k', 'p', 'q', 's', 'x'})
        Key(*screen, key);
    for (const char* query : {"Get Time Parameters", "IsSomeBodyWantsThisVegetable", "IsBonusLevel", "GetScaleTime",
                              "Get Level Name"})
        screen->QueryState(Message(query));
    EXPECT_FALSE(screen->levelRunning);
    EXPECT_EQ(log.Text().find("Start Match3 Level"), std::string::npos);
    Core::messageManager.ClearAll();

    screen->AcceptMessage(Message("FirstStartLayer"));
    ASSERT_NE(screen->field, nullptr);
    ASSERT_NE(screen->customers, nullptr);
    EXPECT_NE(Match3Tutorial::Instance(), nullptr);
    EXPECT_EQ(screen->field->clock, screen->clock);
    EXPECT_EQ(screen->customers->clock, screen->clock);
    EXPECT_EQ(screen->field->levelList.size(), 3u);
    screen.reset();
    EXPECT_EQ(Match3Tutorial::Instance(), nullptr);

    // Without an "Editor" element there is no editor, and F5 is an ordinary key.
    std::unique_ptr<Match3Widget> plain = MakeScreen(false);
    EXPECT_EQ(plain->editor, nullptr);
    Key(*plain, -116);
    EXPECT_FALSE(plain->editorOpen);
}

TEST_F(Screen, StartLevelPlaysTheLevelTheProfileNames)
{
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    gameInfo.setLocalFloat("TimeMult", 1.5f);
    screen->AcceptMessage(Message("LockField"));
    screen->AcceptMessage(Message("start level"));
    EXPECT_NE(log.Text().find("Start Match3 Level 1"), std::string::npos);
    EXPECT_EQ(screen->field->GetLevelId(), 1);
    EXPECT_FLOAT_EQ(screen->clock->levelTime, 120.0f);
    EXPECT_TRUE(screen->clock->IsStopped());
    EXPECT_TRUE(screen->levelRunning);
    EXPECT_FALSE(screen->timeOver);
    EXPECT_FALSE(screen->fieldLocked);
    EXPECT_EQ(screen->interface.GetState(), Match3Interface::Shown);

    // "start clock" runs it; a level without time has no limit from the start.
    screen->AcceptMessage(Message("start clock"));
    EXPECT_FALSE(screen->clock->IsStopped());
    gameInfo.setLocalInt("GardenLevelNumber", 2);
    screen->AcceptMessage(Message("start next level"));
    EXPECT_EQ(screen->field->GetLevelId(), 2);
    EXPECT_TRUE(screen->timeOver);

    // A level the list does not have is refused: the screen stays stopped.
    gameInfo.setLocalInt("GardenLevelNumber", 3);
    screen->AcceptMessage(Message("start next level"));
    EXPECT_FALSE(screen->levelRunning);
    EXPECT_NE(log.Text().find("Level 3 is not started"), std::string::npos);
    EXPECT_EQ(screen->field->GetLevelId(), 2);
}

TEST_F(Screen, TheLevelsEndRecordsTheProgress)
{
    struct Case {
        int number;
        int mode;
        const char* how;  // the message that ends the level
        int after;
        const char* shown;
        bool hints;
    };
    const Case cases[] = {
        {0, Match3Widget::Normal, "q", 1, "2", true},
        {129, Match3Widget::Normal, "q", 29, "2", false},
        {7, Match3Widget::Normal, "TimeOutBegin", 7, "1", false},
        {7, Match3Widget::Collector, "q", 7, "1", false},
    };
    gameInfo.setBool("DevMode", true);
    for (const Case& c : cases) {
        gameInfo.setActivePlayer("");
        std::unique_ptr<Match3Widget> screen = StartedScreen();
        gameInfo.setLocalInt("GardenLevelNumber", c.number);
        screen->mode = c.mode;
        screen->levelRunning = true;
        if (std::string(c.how) == "q")
            Key(*screen, 'q');
        else
            screen->AcceptMessage(Message(c.how));
        EXPECT_FALSE(screen->levelRunning);
        EXPECT_TRUE(screen->lastCellDead);
        EXPECT_EQ(screen->field->state, 4);
        EXPECT_TRUE(screen->clock->IsStopped());
        EXPECT_FLOAT_EQ(screen->customerTimer, 1.0f);
        EXPECT_EQ(gameInfo.getLocalInt("GardenLevelNumber", -1), c.after) << c.number << " " << c.how;
        EXPECT_EQ(gameInfo.getLocalString("Match3LevelNumberForShow", "?"), c.shown);
        EXPECT_EQ(gameInfo.HintWasShowed("FirstMatch31"), c.hints);
        EXPECT_EQ(gameInfo.HintWasShowed("FirstMatch33"), c.hints);
        EXPECT_TRUE(gameInfo.HintWasShowed("FirstMatch34"));
        EXPECT_EQ(gameInfo.getLocalBool("AfterCollector", false), c.mode == Match3Widget::Collector);
    }
    // The won level's jingle.
    EXPECT_GE(Core::controllerManager().Count(), 1u);
}

TEST_F(Screen, TheUpdateEndsANormalLevelOnceItsGoldenCellsAreCleared)
{
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    screen->AcceptMessage(Message("start level"));
    ASSERT_TRUE(screen->levelRunning);
    screen->Update(0.01f);
    EXPECT_TRUE(screen->levelRunning);
    EXPECT_FALSE(screen->lastCellDead);

    screen->field->cellsToClear = 0;
    screen->Update(0.01f);
    EXPECT_TRUE(screen->lastCellDead);
    EXPECT_TRUE(screen->levelRunning);
    screen->Update(0.01f);
    EXPECT_FALSE(screen->levelRunning);
    EXPECT_EQ(gameInfo.getLocalInt("GardenLevelNumber", -1), 1);

    // In a collector level only the last customers end it.
    WriteCustomers("<Level id='1' chipSet='1,2,3' match3Levelid='0'/>");
    gameInfo.setLocalString("next level type", "collector");
    screen->AcceptMessage(Message("start next level"));
    ASSERT_TRUE(screen->levelRunning);
    screen->field->cellsToClear = 0;
    screen->Update(0.01f);
    screen->Update(0.01f);
    EXPECT_TRUE(screen->levelRunning);
    screen->AcceptMessage(Message("last customers served"));
    screen->Update(0.01f);
    EXPECT_FALSE(screen->levelRunning);
    EXPECT_FALSE(screen->lastCustomersServed);
    EXPECT_TRUE(gameInfo.getLocalBool("AfterCollector", false));
}

// A level left while its end plays (Escape in the moment between its last
// golden cell, or its time running out, and the statistics) is over: it is
// not kept, its end is played out at once (its result worked out), and the
// next start brings the profile's next level.
TEST_F(Screen, ALevelLeftWhileItsEndPlaysIsNotKept)
{
    for (const char* end : {"last cell dead", "TimeOutBegin"}) {
        SCOPED_TRACE(end);
        gameInfo.SetSavedLevel(nullptr);
        gameInfo.setLocalInt("GardenLevelNumber", 0);
        std::unique_ptr<Match3Widget> screen = StartedScreen();
        screen->AcceptMessage(Message("start level"));
        ASSERT_TRUE(screen->levelRunning);
        // The won level ends with the next update, the lost one at once.
        screen->AcceptMessage(Message(end));
        if (screen->levelRunning)
            screen->Update(0.01f);
        ASSERT_FALSE(screen->levelRunning);
        ASSERT_EQ(screen->field->state, 4);
        screen->AcceptMessage(Message("SaveLevel"));
        EXPECT_EQ(gameInfo.GetSavedLevel(), nullptr);
        EXPECT_EQ(screen->field->state, 5);
        screen->AcceptMessage(Message("start next level"));
        EXPECT_EQ(screen->field->GetLevelId(), gameInfo.getLocalInt("GardenLevelNumber", -1));
        EXPECT_FLOAT_EQ(screen->clock->GetTimeLeft(), screen->field->GetLevelTime(-1));
    }
}

// Notes the messages the board sends the statistics.
struct NotingStatistic : GUI::Widget {
    using GUI::Widget::Widget;
    void AcceptMessage(const Message& message) override { seen.push_back(message.getPublisher()); }
    int Count(const std::string& name) const { return int(std::count(seen.begin(), seen.end(), name)); }
    std::vector<std::string> seen;
};

// The game closed while a won level's end plays (its number has moved on,
// its result is not worked out yet): the end is played out at once, and the
// statistics work the result and its pay out before they are gone. A level
// in play is left as it is (it is kept for later).
TEST_F(Screen, AGameClosedWhileALevelsEndPlaysWorksTheResultOut)
{
    auto* screenLayer = new Layer("Match3");
    Match3Widget* screen = MakeScreen().release();
    screenLayer->AddWidget(screen);
    auto* statisticLayer = new Layer("Match3Statistic");
    auto* statistic = new NotingStatistic("Statistic");
    statisticLayer->AddWidget(statistic);
    Core::guiManager().AddLayer(screenLayer);
    Core::guiManager().AddLayer(statisticLayer);
    screen->AcceptMessage(Message("FirstStartLayer"));
    gameInfo.setLocalString("next level type", "match3");
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    screen->AcceptMessage(Message("start next level"));
    ASSERT_TRUE(screen->levelRunning);

    screen->AcceptMessage(Message("Game closes"));
    EXPECT_EQ(statistic->Count("calc stat"), 0);
    EXPECT_EQ(screen->field->state, 1);

    screen->field->cellsToClear = 0;
    screen->Update(0.01f);
    screen->Update(0.01f);
    ASSERT_FALSE(screen->levelRunning);
    ASSERT_EQ(screen->field->state, 4);
    EXPECT_EQ(statistic->Count("calc stat"), 0);
    screen->AcceptMessage(Message("Game closes"));
    EXPECT_EQ(screen->field->state, 5);
    EXPECT_EQ(statistic->Count("calc stat"), 1);
    Core::guiManager().DeleteAllLayers();
    gameInfo.SetSavedLevel(nullptr);
}

TEST_F(Screen, CollectorLevelsComeFromTheCustomersRecords)
{
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    gameInfo.setLocalString("next level type", "collector");
    gameInfo.setLocalInt("CurCollectorLevel", 2);

    // No file: the report, and no level.
    screen->AcceptMessage(Message("start level"));
    EXPECT_NE(log.Text().find("Assertion failed: File CustomersSettings.xml not found!"), std::string::npos);
    EXPECT_NE(log.Text().find("Match3Widget, line"), std::string::npos);
    EXPECT_EQ(log.Text().find("Start Match3 Level"), std::string::npos);
    EXPECT_FALSE(screen->levelRunning);

    filestest::WriteFile("CustomersSettings.xml", "<Customers><CustomersCollectorLevels><Level id='2'");
    screen->AcceptMessage(Message("start level"));
    EXPECT_NE(log.Text().find("CustomersSettings.xml: Error while parsing XML-file"), std::string::npos);
    EXPECT_FALSE(screen->levelRunning);

    WriteCustomers("<Level id='1' chipSet='1,2' match3Levelid='0'/>");
    screen->AcceptMessage(Message("start level"));
    EXPECT_NE(log.Text().find("CustomersSettings.xml has no collector level 2; no level starts"), std::string::npos);
    EXPECT_FALSE(screen->levelRunning);

    // The record's chip set, without what is not a colour.
    WriteCustomers("<Level id='1' chipSet='1,2' match3Levelid='0'/>"
                   "<Level id='2' chipSet='4,0,6,x' match3Levelid='1'/>");
    EXPECT_EQ(screen->LoadCollectorLevels(2).getString("chipsSet"), "4,0,6,x");
    screen->AcceptMessage(Message("start level"));
    EXPECT_TRUE(screen->levelRunning);
    EXPECT_EQ(screen->mode, Match3Widget::Collector);
    EXPECT_EQ(screen->field->GetLevelId(), 1);
    EXPECT_EQ(screen->field->normalMode, 0);
    EXPECT_EQ(gameInfo.getLocalString("curChipSet", ""), "4,0,6,x");
    EXPECT_EQ(screen->field->chipColours, (std::vector<int>{4, 6}));

    // Bonus levels are collector levels with their own number.
    gameInfo.setLocalInt("CurBonusLevel", 1);
    screen->AcceptMessage(Message("restart bonus level"));
    EXPECT_TRUE(screen->bonusLevel);
    EXPECT_EQ(screen->field->GetLevelId(), 0);
    EXPECT_EQ(screen->QueryState(Message("IsBonusLevel")).getData(), "True");
}

TEST_F(Screen, DeveloperKeyKCyclesTheCollectorLevelsOneTo46)
{
    WriteCustomers("<Level id='1' chipSet='1,2,3' match3Levelid='1'/>"
                   "<Level id='46' chipSet='1,2,3' match3Levelid='0'/>");
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    gameInfo.setLocalInt("CurCollectorLevel", 45);
    // Outside developer mode the key is only passed on.
    Key(*screen, 'k');
    EXPECT_EQ(gameInfo.getLocalInt("CurCollectorLevel", 0), 45);

    gameInfo.setBool("DevMode", true);
    Key(*screen, 'k');
    EXPECT_EQ(gameInfo.getLocalInt("CurCollectorLevel", 0), 46);
    EXPECT_EQ(gameInfo.getLocalString("next level type", ""), "collector");
    EXPECT_EQ(screen->field->GetLevelId(), 0);
    Key(*screen, 'k');
    EXPECT_EQ(gameInfo.getLocalInt("CurCollectorLevel", 0), 1);
    EXPECT_EQ(screen->field->GetLevelId(), 1);
    EXPECT_TRUE(screen->levelRunning);

    // '*' and '/' step the normal levels, never below 0.
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    Key(*screen, '*');
    EXPECT_EQ(screen->field->GetLevelId(), 2);
    EXPECT_EQ(sounds.fadeOuts, 1);
    Key(*screen, '/');
    Key(*screen, '/');
    Key(*screen, '/');
    EXPECT_EQ(gameInfo.getLocalInt("GardenLevelNumber", -1), 0);
    EXPECT_EQ(screen->field->GetLevelId(), 0);
}

TEST_F(Screen, LockFieldWithFalseLocksTheFieldButNotTheClock)
{
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    screen->AcceptMessage(Message("start level"));
    screen->AcceptMessage(Message("start clock"));
    ASSERT_FALSE(screen->clock->locked);

    screen->AcceptMessage(Message("LockField", "false"));
    EXPECT_TRUE(screen->fieldLocked);
    EXPECT_FALSE(screen->clock->locked);
    // A locked field stands still.
    const float before = screen->field->totalTime;
    screen->Update(0.5f);
    EXPECT_EQ(screen->field->totalTime, before);

    screen->AcceptMessage(Message("LockField"));
    EXPECT_TRUE(screen->clock->locked);
    // "start clock" on a locked field keeps the clock locked.
    screen->AcceptMessage(Message("start clock"));
    EXPECT_TRUE(screen->clock->locked);
    screen->AcceptMessage(Message("UnlockField"));
    EXPECT_FALSE(screen->fieldLocked);
    EXPECT_FALSE(screen->clock->locked);
    screen->Update(0.5f);
    EXPECT_GT(screen->field->totalTime, before);
}

TEST_F(Screen, AMessageNoRowListsReachesTheClockTwice)
{
    std::unique_ptr<Match3Widget> screen = MakeScreen();
    // The clock, first of the children, records what it is given.
    LevelEditor* editor = screen->editor;
    screen->RemoveChild(screen->clock);
    screen->RemoveChild(editor);
    delete screen->clock;
    RecordingClock* clock = new RecordingClock();
    screen->clock = clock;
    screen->AddChild(clock);
    screen->AddChild(editor);
    screen->AcceptMessage(Message("FirstStartLayer"));

    screen->AcceptMessage(Message("no such message"));
    EXPECT_EQ(clock->Count("no such message"), 2);
    // A listed row is passed on once; a row that ends is not passed on.
    screen->AcceptMessage(Message("HideMoney"));
    EXPECT_EQ(clock->Count("HideMoney"), 1);
    EXPECT_FALSE(screen->interface.moneyVisible);
    screen->AcceptMessage(Message("OnSwapChip"));
    EXPECT_EQ(clock->Count("OnSwapChip"), 0);
    // A key outside developer mode is a message like any other; inside, a key
    // that does not end goes to the background and is passed on.
    Key(*screen, 's');
    EXPECT_EQ(clock->Count("KeyPress"), 2);
    gameInfo.setBool("DevMode", true);
    Key(*screen, 's');
    EXPECT_EQ(clock->Count("KeyPress"), 3);
    Key(*screen, 'q');
    EXPECT_EQ(clock->Count("KeyPress"), 3);

    // While the editor is open it gets what the screen does not end.
    Key(*screen, -116);
    EXPECT_TRUE(screen->editorOpen);
    EXPECT_FALSE(screen->editor->disabled);
    EXPECT_TRUE(screen->field->hidden);
    EXPECT_TRUE(screen->customers->IsLocked());
    screen->AcceptMessage(Message("start level"));
    EXPECT_FALSE(screen->editorOpen);
    EXPECT_TRUE(screen->editor->disabled);
    EXPECT_FALSE(screen->field->hidden);
    EXPECT_FALSE(screen->customers->IsLocked());
    EXPECT_TRUE(screen->levelRunning);
    Key(*screen, -114);
    EXPECT_TRUE(screen->editorOpen);
    EXPECT_TRUE(screen->editor->playFromList);
}

TEST_F(Screen, ASavedLevelResumesOrMakesWayForANewOne)
{
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    TiXmlElement saved("SavedLevel");
    saved.SetAttribute("type", "match3");
    saved.SetAttribute("money", "12.5");
    saved.SetAttribute("timePass", "33.25");
    saved.SetAttribute("levelType", "COLLECTORMODE");
    saved.SetAttribute("chipSet", "2,3,4");
    TiXmlDocument levelText;
    levelText.Parse("<Level id='1' time='80'><Line>aaa</Line><Line>asa</Line><Chip>1c3</Chip></Level>");
    saved.InsertEndChild(*levelText.RootElement());
    gameInfo.SetSavedLevel(&saved);
    gameInfo.setLocalString("next level type", "match3");
    gameInfo.setLocalFloat("TimeMult", 2.0f);

    screen->AcceptMessage(Message("start level"));
    EXPECT_NE(log.Text().find("Start Match3 Level 1"), std::string::npos);
    EXPECT_TRUE(screen->levelRunning);
    EXPECT_EQ(screen->mode, Match3Widget::Collector);
    EXPECT_EQ(gameInfo.getLocalString("next level type", ""), "collector");
    EXPECT_FLOAT_EQ(screen->clock->levelTime, 160.0f);
    EXPECT_FLOAT_EQ(screen->clock->GetTimeLeft(), 33.25f);
    EXPECT_EQ(screen->field->chipColours, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(screen->field->GetCell(0, 0)->chip->type, 2);

    // "restart level" takes the saved level's number and kind, and drops it.
    screen->AcceptMessage(Message("restart level"));
    EXPECT_EQ(gameInfo.GetSavedLevel(), nullptr);

    // A saved level that does not fit its level is dropped; the profile's
    // next level starts instead.
    TiXmlDocument misfitText;
    misfitText.Parse("<Level id='1' time='80'><Line>aaaa</Line></Level>");
    TiXmlElement misfit("SavedLevel");
    misfit.SetAttribute("type", "match3");
    misfit.InsertEndChild(*misfitText.RootElement());
    gameInfo.SetSavedLevel(&misfit);
    gameInfo.setLocalString("next level type", "match3");
    gameInfo.setLocalInt("GardenLevelNumber", 0);
    screen->AcceptMessage(Message("start next level"));
    EXPECT_NE(log.Text().find("The saved level is not played"), std::string::npos);
    EXPECT_EQ(gameInfo.GetSavedLevel(), nullptr);
    EXPECT_EQ(screen->field->GetLevelId(), 0);
    EXPECT_EQ(screen->mode, Match3Widget::Normal);
    EXPECT_TRUE(screen->levelRunning);

    // The board writes its level; without a statistics widget the money is
    // 0.
    screen->AcceptMessage(Message("SaveLevel"));
    EXPECT_FALSE(screen->levelRunning);
    ASSERT_NE(gameInfo.GetSavedLevel(), nullptr);
    EXPECT_NE(gameInfo.GetSavedLevel()->FirstChildElement("Level"), nullptr);

    // Taken up again and ended, won or lost, the level is not kept: the
    // next start is a level of its own, never this one once more.
    for (const bool timeOut : {false, true}) {
        screen->AcceptMessage(Message("SaveLevel"));
        screen->AcceptMessage(Message("start next level"));
        ASSERT_TRUE(screen->levelRunning) << timeOut;
        EXPECT_NE(log.Text().find("is laid out as it was left"), std::string::npos);
        screen->EndLevel(timeOut);
        EXPECT_EQ(gameInfo.GetSavedLevel(), nullptr) << timeOut;
        EXPECT_EQ(gameInfo.GetSavedLevelType(), "") << timeOut;
    }
}

TEST_F(Screen, TutorialStepsDecideWhatRunsAndQueriesAreAnswered)
{
    std::unique_ptr<Match3Widget> screen = StartedScreen();
    screen->AcceptMessage(Message("start level"));
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    ASSERT_NE(tutorial, nullptr);
    const float before = screen->field->totalTime;

    screen->AcceptMessage(Message("OnChangeStateTutotial", "TutorialMatch3Eye"));
    EXPECT_TRUE(screen->clock->locked);
    // The screen locks the tutorial; then the board passes the step on to it.
    EXPECT_EQ(tutorial->checkTimer, -20000.0f);
    EXPECT_TRUE(tutorial->hiding);
    EXPECT_EQ(tutorial->playTimer, -1.0f);
    screen->Update(0.25f);
    EXPECT_EQ(screen->field->totalTime, before);
    screen->AcceptMessage(Message("OnChangeStateTutotial", "FirstMatch32"));
    screen->Update(0.25f);
    EXPECT_FLOAT_EQ(screen->field->totalTime, before + 0.25f);
    screen->AcceptMessage(Message("OnChangeStateTutotial", ""));
    EXPECT_FALSE(screen->clock->locked);
    EXPECT_EQ(tutorial->checkTimer, -2.0f);
    EXPECT_EQ(tutorial->mode, 2);
    EXPECT_FALSE(tutorial->hiding);
    EXPECT_FLOAT_EQ(tutorial->playTimer, 0.1f);

    EXPECT_EQ(screen->QueryState(Message("IsBonusLevel")).getData(), "False");
    EXPECT_TRUE(screen->QueryState(Message("IsSomeBodyWantsThisVegetable", "chip3")).is("No"));
    Message scale = screen->QueryState(Message("GetScaleTime"));
    EXPECT_TRUE(scale.is("ScaleTime"));
    EXPECT_FLOAT_EQ(scale.getVariables().getFloat("time"), 1.0f);
    EXPECT_TRUE(screen->QueryState(Message("Get Time Parameters")).is("Time Parameters"));
    EXPECT_EQ(screen->QueryState(Message("Get Level Name")).getData(), "0");
    EXPECT_TRUE(screen->QueryState(Message("no such query")).getPublisher().empty());

    screen->UpdateShownLevelNumber("dec");
    EXPECT_EQ(gameInfo.getLocalString("Match3LevelNumberForShow", "?"), "1");
    gameInfo.setLocalString("Match3LevelNumberForShow", "41");
    screen->UpdateShownLevelNumber("inc");
    EXPECT_EQ(gameInfo.getLocalString("Match3LevelNumberForShow", "?"), "42");
}

} // namespace

namespace {

// Answers "Get Money" like the statistics screen.
struct MoneyStatistic : GUI::Widget {
    using GUI::Widget::Widget;
    Message QueryState(const Message& query) override
    {
        ++questions;
        return query.getPublisher() == "Get Money" ? Message("Money", money) : Message();
    }
    std::string money;
    int questions = 0;
};

TEST_F(Screen, TheSaveAtQuitKeepsTheStatisticsMoney)
{
    // The screen and the statistics widget in their layers, as the game
    // holds them; quitting deletes all layers, the screen's first.
    auto* screenLayer = new Layer("Match3");
    Match3Widget* screen = MakeScreen().release();
    screenLayer->AddWidget(screen);
    auto* statisticLayer = new Layer("Match3Statistic");
    auto* statistic = new MoneyStatistic("Statistic");
    statistic->money = "4.250000e+01";
    statisticLayer->AddWidget(statistic);
    Core::guiManager().AddLayer(screenLayer);
    Core::guiManager().AddLayer(statisticLayer);
    screen->AcceptMessage(Message("FirstStartLayer"));
    gameInfo.setLocalString("next level type", "match3");
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    screen->AcceptMessage(Message("start next level"));
    ASSERT_TRUE(screen->levelRunning);
    screen->Update(0.02f);
    EXPECT_GT(statistic->questions, 0);

    Core::guiManager().DeleteAllLayers();
    const TiXmlElement* saved = gameInfo.GetSavedLevel();
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->Attribute("money"), "4.250000e+01");
    EXPECT_STREQ(saved->Attribute("type"), "match3");
    const TiXmlElement* level = saved->FirstChildElement("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->Attribute("id"), "1");
    EXPECT_STREQ(level->Attribute("time"), "80");
}


// Answers "Get Money" and "Get Counts" like the statistics screen and keeps
// the counts it is given back.
struct CountingStatistic : GUI::Widget {
    using GUI::Widget::Widget;
    Message QueryState(const Message& query) override
    {
        if (query.is("Get Money"))
            return Message("Money", "1.500000e+01");
        if (!query.is("Get Counts"))
            return Message();
        Message answer("Counts");
        answer.getVariables().setString("countChips", std::to_string(chips));
        answer.getVariables().setString("countincredible", "12.5");
        return answer;
    }
    void AcceptMessage(const Message& message) override
    {
        if (message.is("Set Counts"))
            given = message.getVariables();
    }
    int chips = 0;
    VariableSet given;
};

// A level left by quitting keeps its clock, the time left and the time it
// has used (locked time included), and what the statistics had counted up
// to the last frame; taken up again it goes on with them. A record kept
// before the time used was counts the time its clock had run down.
TEST_F(Screen, ALevelLeftByQuittingGoesOnWithItsClockAndCounts)
{
    // The screen and the statistics widget in their layers, as the game
    // holds them; quitting deletes all layers.
    Match3Widget* screen = nullptr;
    CountingStatistic* statistic = nullptr;
    auto open = [&] {
        auto* screenLayer = new Layer("Match3");
        screen = MakeScreen().release();
        screenLayer->AddWidget(screen);
        auto* statisticLayer = new Layer("Match3Statistic");
        statistic = new CountingStatistic("Statistic");
        statisticLayer->AddWidget(statistic);
        Core::guiManager().AddLayer(screenLayer);
        Core::guiManager().AddLayer(statisticLayer);
        screen->AcceptMessage(Message("FirstStartLayer"));
    };
    open();
    gameInfo.setLocalString("next level type", "match3");
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    screen->AcceptMessage(Message("start next level"));
    ASSERT_TRUE(screen->levelRunning);
    screen->AcceptMessage(Message("start clock"));
    screen->clock->Update(5.0f);
    screen->AcceptMessage(Message("LockClock"));
    screen->clock->Update(2.0f);
    statistic->chips = 12;
    screen->Update(0.0f);
    Core::guiManager().DeleteAllLayers();

    ASSERT_NE(gameInfo.GetSavedLevel(), nullptr);
    TiXmlElement saved = *gameInfo.GetSavedLevel();
    EXPECT_STREQ(saved.Attribute("timePass"), "75");
    EXPECT_STREQ(saved.Attribute("timeUsed"), "7");
    const TiXmlElement* counts = saved.FirstChildElement("Statistic");
    ASSERT_NE(counts, nullptr);
    EXPECT_STREQ(counts->Attribute("countChips"), "12");
    EXPECT_STREQ(counts->Attribute("countincredible"), "12.5");

    open();
    screen->AcceptMessage(Message("start level"));
    ASSERT_TRUE(screen->levelRunning);
    EXPECT_FLOAT_EQ(screen->clock->GetTimeLeft(), 75.0f);
    EXPECT_FLOAT_EQ(screen->clock->GetTimeUsed(), 7.0f);
    EXPECT_EQ(screen->QueryState(Message("Get Time Parameters")).getVariables().getInt("TimeLeft"), 7);
    EXPECT_EQ(statistic->given.getString("countChips"), "12");
    EXPECT_EQ(statistic->given.getString("countincredible"), "12.5");

    // Kept without the counts, and without the time used or with one no
    // level takes.
    saved.RemoveChild(saved.FirstChildElement("Statistic"));
    for (const char* used : {"", "-4", "1e30", "nan"}) {
        if (*used)
            saved.SetAttribute("timeUsed", used);
        else
            saved.RemoveAttribute("timeUsed");
        gameInfo.SetSavedLevel(&saved);
        screen->AcceptMessage(Message("start next level"));
        ASSERT_TRUE(screen->levelRunning);
        EXPECT_FLOAT_EQ(screen->clock->GetTimeLeft(), 75.0f);
        EXPECT_FLOAT_EQ(screen->clock->GetTimeUsed(), 5.0f) << used;
        EXPECT_TRUE(statistic->given.values().empty());
    }
    Core::guiManager().DeleteAllLayers();
    gameInfo.SetSavedLevel(nullptr);
}

} // namespace
