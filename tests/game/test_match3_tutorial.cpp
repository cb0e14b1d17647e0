// The match-3 tutorial: when it looks for steps and which, the no-match
// window, the windows' life and placing, the move hint and the highlights.

#include "Match3Harness.h"

#include "base/GameGlobals.h"
#include "match3/Match3Tutorial.h"

#include <gtest/gtest.h>

namespace {

// Drives the tutorial, its window, the move hint and the cell highlights without drawing, feeding
// them messages and time steps and reading back their state. In the tutorial tests input goes in
// through AcceptMessage and CheckTutorial, and what the tutorial sends out is read from
// game.screen. A check puts its questions there as messages such as "CheckBox", and a step that
// opens sends "LockClock", answered by one "UnlockClock" when it ends. Steps already shown are
// remembered in the global gameInfo, so the order of calls inside a test matters. The later tests
// build their objects directly and step them by hand.
const char* const kSteps[] = {"TutorialMatch3First", "TutorialMatch3Gold",    "TutorialMatch3Box",
                              "TutorialMatch3Ace",   "TutorialMatch3Timer",   "TutorialMatch3Eye",
                              "TutorialMatch3Petarda", "TutorialMatch3Bomb", "TutorialMatch3Hive",
                              "TutorialMatch3NoMatch"};

// Both textId and the pos element are needed: Match3TrainWindow::Read refuses an element that
// lacks either.
std::string Window(const std::string& name, const std::string& inside = "")
{
    return "<TrainLayer name='" + name + "' textId='none' minWidth='200'><pos x='10' y='20'/>" + inside +
           "</TrainLayer>";
}

std::string AllWindows()
{
    std::string text = "<Tutorial>";
    for (const char* step : kSteps)
        text += Window(step);
    return text + "</Tutorial>";
}

// Members are built in the order written and destroyed in reverse, so the folder and the log exist
// before the game and the tutorial and outlast them.
struct Tutorial : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    m3test::HeadlessGame game{"<Level id='zero' time='60'><Line>aaaa</Line></Level>"};
    Match3Tutorial tutorial;

    void SetUp() override
    {
        // gameInfo and BlickButtonName are globals that outlive a test. A step left marked as
        // shown would be refused by StartTrainWindow in the next one.
        gameInfo.setHintsEnabled(true);
        gameInfo.ClearShowedHints();
        gameInfo.setRelaxMode(false);
        BlickButtonName.clear();
        // Load reads this file, so it has to be written first.
        filestest::WriteFile("TutorialMatch3.xml", AllWindows());
        tutorial.Load();
        // Drops whatever was sent during the setup, so that Told() starts empty.
        game.screen->received.clear();
    }
    void TearDown() override { BlickButtonName.clear(); }

    std::vector<std::string> Told() const { return game.screen->Names(); }
    // Marks the steps in kSteps order, `last` included, since the mark is set before the
    // comparison. A name that is not in the list marks them all.
    void DoneUpTo(const std::string& last)
    {
        for (const char* step : kSteps) {
            gameInfo.ShowHint(step);
            if (last == step)
                break;
        }
    }
    // A shown window's life until it is gone: released after its minimum time.
    void CloseShown()
    {
        // 80 frames are about 1.33 s, enough for the 0.2 s start delay and the 1 s during which a
        // release is ignored.
        for (int i = 0; i < 80; ++i)
            tutorial.CheckTutorial(1.0f / 60.0f, 1.0f);
        tutorial.MouseUp(IPoint(0, 0));
        // Stops on the frame the window goes. One more step would move checkTimer on from the -1
        // that the closing has just set, and the first test compares that value exactly.
        for (int i = 0; i < 60 && tutorial.IsActive(); ++i)
            tutorial.CheckTutorial(1.0f / 60.0f, 1.0f);
    }
};

TEST_F(Tutorial, ChecksRunInOrderAndStopAtTheFirstShownStep)
{
    tutorial.AcceptMessage(Message("OnStopField"));
    tutorial.AcceptMessage(Message("TutorialUnlock"));
    tutorial.CheckTutorial(1.0f, 1.0f);
    EXPECT_TRUE(Told().empty());  // −2 + 1 has not passed 0
    // -1 + 1.5 = 0.5 passes 0, so the check runs, and it leaves the timer at 2000.
    tutorial.CheckTutorial(1.5f, 1.0f);
    EXPECT_EQ(Told(), std::vector<std::string>{"StartTutorialFirst"});
    EXPECT_EQ(tutorial.checkTimer, 2000.0f);

    // Mode 1 skips the first step; the timer step waits for its unlock and
    // the eye step opens, naming the eye button.
    Message unlock("TutorialUnlock");
    unlock.getVariables().setBool("mode", true);
    tutorial.AcceptMessage(unlock);
    game.screen->received.clear();
    tutorial.AcceptMessage(Message("CheckTutorial"));
    // The "CheckTutorial" message checks at once, whatever the timer says. The box and ace
    // questions open nothing here, so the check goes on to the eye step, whose window adds
    // "LockClock".
    EXPECT_EQ(Told(), (std::vector<std::string>{"CheckBox", "CheckAce", "LockClock"}));
    EXPECT_EQ(tutorial.GetCurrentStepName(), "TutorialMatch3Eye");
    EXPECT_EQ(BlickButtonName, "match3EyeButton");
    EXPECT_TRUE(gameInfo.HintWasShowed("TutorialMatch3Eye"));

    // While a window is shown no check runs and the timers stand.
    const float timer = tutorial.checkTimer;
    tutorial.CheckTutorial(5.0f, 1.0f);
    EXPECT_EQ(tutorial.checkTimer, timer);
    CloseShown();
    EXPECT_EQ(game.screen->Count("UnlockClock"), 1);
    // The closing window reports "KillTrainWindow", which sets this value, so the next check is a
    // second away.
    EXPECT_EQ(tutorial.checkTimer, -1.0f);

    // Later: timer unlocked outside relax mode, then the bonuses and the hive.
    tutorial.AcceptMessage(Message("TutorialMatch3TimerUnlock"));
    tutorial.AcceptMessage(Message("OnStopField"));
    game.screen->received.clear();
    tutorial.AcceptMessage(Message("CheckTutorial"));
    EXPECT_EQ(tutorial.GetCurrentStepName(), "TutorialMatch3Timer");
    CloseShown();
    tutorial.AcceptMessage(Message("OnStopField"));
    game.screen->received.clear();
    tutorial.AcceptMessage(Message("CheckTutorial"));
    // No "LockClock" at the end: every question was asked and no window opened. "CheckBomb" is
    // sent for two bonuses, told apart by the data "1" and "2" at places 2 and 3, after the box
    // and the ace.
    EXPECT_EQ(Told(), (std::vector<std::string>{"CheckBox", "CheckAce", "CheckBomb", "CheckBomb", "CheckHive"}));
    EXPECT_EQ(game.screen->received[2].getData(), "1");
    EXPECT_EQ(game.screen->received[3].getData(), "2");
}

TEST_F(Tutorial, GoldenStepWantsLevelZeroAndAMinuteOfPlay)
{
    // With the first and the eye steps done, neither opens ahead of the questions this test looks
    // at.
    DoneUpTo("TutorialMatch3First");
    gameInfo.ShowHint("TutorialMatch3Eye");
    tutorial.AcceptMessage(Message("OnStopField"));
    tutorial.AcceptMessage(Message("OnChangeStateTutotial", ""));
    EXPECT_FLOAT_EQ(tutorial.playTimer, 0.1f);
    tutorial.checkTimer = 2000.0f;
    // Starting from 0.1, 61 steps of one second bring the play timer to about 61.1, just past the
    // minute.
    for (int i = 0; i < 61; ++i)
        tutorial.CheckTutorial(1.0f, 1.0f);
    EXPECT_GT(tutorial.playTimer, 60.0f);
    struct Case {
        int level;
        bool relax;
        bool golden;
    } cases[] = {{0, false, true}, {1, false, false}, {0, true, true}};
    // Relax mode makes no difference to the golden step, the level does: on level 1 the check
    // starts with another question.
    for (const Case& c : cases) {
        tutorial.levelNumber = c.level;
        gameInfo.setRelaxMode(c.relax);
        game.screen->received.clear();
        tutorial.AcceptMessage(Message("CheckTutorial"));
        // Has to be an ASSERT: reading Told()[0] from an empty vector is undefined.
        ASSERT_FALSE(Told().empty());
        EXPECT_EQ(Told()[0] == "CheckGolden", c.golden) << c.level;
        // In relax mode the timer step is never offered.
        EXPECT_EQ(tutorial.IsActive() && tutorial.GetCurrentStepName() == "TutorialMatch3Timer", false);
    }
    // In relax mode the unlock message is ignored and the lock stays on.
    gameInfo.setRelaxMode(true);
    tutorial.AcceptMessage(Message("TutorialMatch3TimerUnlock"));
    EXPECT_TRUE(tutorial.timerLock);
}

TEST_F(Tutorial, CheckTimerValuesAndHintsOff)
{
    struct Case {
        const char* message;
        float timer;
    } cases[] = {{"OnSwapChip", -1.5f}, {"KillTrainWindow", -1.0f}, {"TutorialUnlock", -2.0f},
                 {"OnStartLevel", -2000.0f}, {"TutorialLock", -20000.0f}};
    // Each message sets the timer outright instead of adding to it. "TutorialLock" must stay last,
    // because the part below counts from its -20000.
    for (const Case& c : cases) {
        tutorial.AcceptMessage(Message(c.message));
        EXPECT_EQ(tutorial.checkTimer, c.timer) << c.message;
    }
    // After "TutorialLock" a check needs 20000 s of steps.
    tutorial.AcceptMessage(Message("OnStopField"));
    game.screen->received.clear();
    // 199 steps of 100 s reach -100, still short of a check; the 100.5 s step then ends at 0.5.
    for (int i = 0; i < 199; ++i)
        tutorial.CheckTutorial(100.0f, 1.0f);
    EXPECT_TRUE(Told().empty());
    tutorial.CheckTutorial(100.5f, 1.0f);
    EXPECT_EQ(Told(), std::vector<std::string>{"StartTutorialFirst"});

    // With hints off nothing is looked at or opened.
    gameInfo.setHintsEnabled(false);
    game.screen->received.clear();
    // -0.5 + 1 would pass 0 and start a check. The timer, the message and the direct call are all
    // tried with hints off.
    tutorial.checkTimer = -0.5f;
    tutorial.CheckTutorial(1.0f, 1.0f);
    tutorial.AcceptMessage(Message("CheckTutorial"));
    EXPECT_FALSE(tutorial.StartTrainWindow("TutorialMatch3Box"));
    EXPECT_TRUE(Told().empty());
}

TEST_F(Tutorial, SwapsWithoutMatchOpenTheNoMatchWindow)
{
    auto swap = [&](bool matched) {
        Message m("OnSwapChip");
        m.getVariables().setBool("matchExist", matched);
        tutorial.AcceptMessage(m);
    };
    tutorial.AcceptMessage(Message("OnStartLevel", 2));
    // The count goes 1, back to 0, then 1 again, so the swap after the next expectation is the
    // second miss in a row and opens the window.
    swap(false);
    swap(true);  // a match starts the count again
    swap(false);
    EXPECT_FALSE(tutorial.IsActive());
    swap(false);
    EXPECT_EQ(tutorial.GetCurrentStepName(), "TutorialMatch3NoMatch");
    // The window opens without any question to the board.
    EXPECT_EQ(Told(), std::vector<std::string>{"LockClock"});
    // This step is not recorded as shown, which lets it come back after "TutorialUnlock".
    EXPECT_FALSE(gameInfo.HintWasShowed("TutorialMatch3NoMatch"));
    // Counts all swaps, the matched one too, unlike the run of misses.
    EXPECT_EQ(tutorial.swaps, 4);
    EXPECT_FALSE(tutorial.checksEnabled);
    CloseShown();
    swap(false);
    swap(false);
    EXPECT_FALSE(tutorial.IsActive());  // not again until "TutorialUnlock"
    tutorial.AcceptMessage(Message("TutorialUnlock"));
    swap(false);
    swap(false);
    EXPECT_TRUE(tutorial.IsActive());
    CloseShown();
    EXPECT_EQ(game.screen->Count("LockClock"), game.screen->Count("UnlockClock"));

    // Level 3 and later: never.
    tutorial.AcceptMessage(Message("OnStartLevel", 3));
    // Sent so that the level alone is what keeps the window shut, not the flag left from the last
    // showing.
    tutorial.AcceptMessage(Message("TutorialUnlock"));
    swap(false);
    swap(false);
    EXPECT_FALSE(tutorial.IsActive());

    // Without its window the rule opens nothing and keeps its flags.
    filestest::WriteFile("TutorialMatch3.xml", "<Tutorial>" + Window("TutorialMatch3Box") + "</Tutorial>");
    tutorial.Load();
    EXPECT_TRUE((log.Text().find("TutorialMatch3NoMatch") != std::string::npos));
    tutorial.AcceptMessage(Message("OnStartLevel", 0));
    game.screen->received.clear();
    swap(false);
    swap(false);
    EXPECT_FALSE(tutorial.IsActive());
    EXPECT_FALSE(tutorial.noMatchShown);
    EXPECT_TRUE(Told().empty());
}

TEST_F(Tutorial, ClockUnlocksOncePerLockAndReloadEndsTheStep)
{
    ASSERT_TRUE(tutorial.StartTrainWindow("TutorialMatch3Box"));
    EXPECT_FALSE(tutorial.StartTrainWindow("TutorialMatch3Ace"));  // one at a time
    EXPECT_FALSE(tutorial.StartTrainWindow("NoSuchStep"));
    EXPECT_EQ(tutorial.GetCurrentStepName(), "TutorialMatch3Box");
    EXPECT_TRUE(tutorial.IsCurrentStepDue());
    // Reloading ends the shown step at once, without its fade, and still gives back the clock it
    // locked.
    tutorial.Load();  // key 'j'
    EXPECT_FALSE(tutorial.IsActive());
    EXPECT_EQ(game.screen->Count("LockClock"), 1);
    EXPECT_EQ(game.screen->Count("UnlockClock"), 1);
    tutorial.CheckTutorial(0.1f, 1.0f);
    tutorial.AcceptMessage(Message("Show"));
    // A step counts as done from the moment it opens, even when a reload cuts it short.
    EXPECT_FALSE(tutorial.StartTrainWindow("TutorialMatch3Box"));  // done already

    // "OnStartLevel" hides a shown window, which reports itself gone.
    ASSERT_TRUE(tutorial.StartTrainWindow("TutorialMatch3Ace"));
    tutorial.AcceptMessage(Message("OnStartLevel", 1));
    EXPECT_EQ(game.screen->Count("ClearTutorialCells"), 0);  // the board's own widget hears "OnHideTutorial"
    EXPECT_EQ(game.screen->Count("OnHideTutorial"), 1);
    // The hidden window is still active until it has reported itself gone, and the second
    // "UnlockClock" comes with that.
    for (int i = 0; i < 120 && tutorial.IsActive(); ++i)
        tutorial.CheckTutorial(1.0f / 60.0f, 1.0f);
    EXPECT_FALSE(tutorial.IsActive());
    EXPECT_EQ(game.screen->Count("UnlockClock"), 2);
    EXPECT_EQ(tutorial.levelNumber, 1);

    // Arrow position without a window: the point itself.
    EXPECT_EQ(tutorial.GetArrowPosition(IPoint(5, 6)), IPoint(5, 6));
    // No lock is held any more, so clearing sends no further "UnlockClock".
    tutorial.Clear();
    EXPECT_EQ(game.screen->Count("UnlockClock"), 2);
}

// ---- the window --------------------------------------------------------------------------------

struct TrainWindow : ::testing::Test {
    filestest::LogCapture log;
    // Declared before the window, so the parsed tree outlives it.
    TiXmlDocument doc;
    Match3TrainWindow window;
    bool Read(const std::string& text)
    {
        doc.Parse(text.c_str());
        return window.Read(doc.RootElement());
    }
};

TEST_F(TrainWindow, SizesPlacingAndBadElements)
{
    ASSERT_TRUE(Read("<TrainLayer textId='none'><pos x='3' y='4'/></TrainLayer>"));
    EXPECT_EQ(window.position, IPoint(3, 4));
    // 60 by 95 is the size with no text and no minWidth.
    EXPECT_EQ(window.width, 60);
    EXPECT_EQ(window.height, 95);

    Match3TrainWindow boxed;
    TiXmlDocument d;
    d.Parse("<TrainLayer textId='none' minWidth='300' delay_appear='0.5'><pos/><CheckBoxQuillet/>"
            "<arrow x='1' y='2' direction='left' size='0.5'/><Button name='b'/></TrainLayer>");
    ASSERT_TRUE(boxed.Read(d.RootElement()));
    EXPECT_EQ(boxed.width, 300);
    // The check box adds 35 to the plain height of 95.
    EXPECT_EQ(boxed.height, 130);
    EXPECT_FLOAT_EQ(boxed.startDelay, 0.5f);
    EXPECT_EQ(boxed.arrowDirections, std::vector<std::string>{"left"});
    // The bare button is dropped and logged, yet Read succeeds and the arrow is kept.
    EXPECT_TRUE(boxed.buttons.GetButtons().empty());
    EXPECT_TRUE((log.Text().find("button") != std::string::npos));

    for (const char* text : {"<TrainLayer textId='none'/>", "<TrainLayer><pos/></TrainLayer>"}) {
        Match3TrainWindow bad;
        TiXmlDocument one;
        one.Parse(text);
        EXPECT_FALSE(bad.Read(one.RootElement())) << text;
    }

    // The 60 by 95 window goes to the side with room, y growing upward. From x 100 it starts 95
    // further right, at 195; from x 900 it ends 95 to the left, so 900 - 95 - 60 = 745. From y 700
    // it hangs down: 700 - 95 = 605. The arrow sits 45 from the point on both axes and points back
    // at it.
    struct Case {
        IPoint at;
        IPoint position;
        IPoint arrow;
        const char* direction;
    } cases[] = {
        {{100, 100}, {195, 100}, {145, 145}, "down-left"},
        {{100, 700}, {195, 605}, {145, 655}, "up-left"},
        {{900, 100}, {745, 100}, {855, 145}, "down-right"},
        {{900, 700}, {745, 605}, {855, 655}, "up-right"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window.PlaceAt(c.at), c.position) << c.direction;
        // Still one arrow after repeated calls: PlaceAt replaces the old arrow instead of adding
        // to it.
        ASSERT_EQ(window.arrowPositions.size(), 1u);
        EXPECT_EQ(window.arrowPositions[0], c.arrow) << c.direction;
        EXPECT_EQ(window.arrowDirections[0], c.direction);
        EXPECT_FLOAT_EQ(window.arrowSizes[0], 0.85f);
        // Half the width of 60 across and 40 up from the window's corner.
        EXPECT_EQ(window.clickOrigin, c.position + IPoint(30, 40));
    }
    EXPECT_EQ(Match3TrainWindow::ArrowRotation("down-left"), -45.0f);
    // An unknown direction falls back to no rotation.
    EXPECT_EQ(Match3TrainWindow::ArrowRotation("sideways"), 0.0f);
}

TEST_F(TrainWindow, LifeFromStartToKill)
{
    m3test::RecordingTutorial tutorial;
    ASSERT_TRUE(Read("<TrainLayer textId='none'><pos/></TrainLayer>"));
    window.AcceptMessage(Message("StartTrain"));
    // The start delay is held as negative time, so elapsed reaches 0 when it ends.
    EXPECT_FLOAT_EQ(window.elapsed, -0.2f);
    window.Update(0.2f);  // the delay's last frame already counts
    window.Update(0.2f);  // 0.4 s into the 0.6 s pop-in
    EXPECT_NEAR(window.alpha, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(window.scale, 1.1f, 1e-4f);
    window.MouseUp(IPoint(0, 0));  // before 1 s: stays
    EXPECT_FALSE(window.hidden);
    // The pop-in has now run 1.1 s and its scale has settled, but elapsed stands at 0.9, as the
    // frame that ended the delay brought it just to 0. The release rule goes by elapsed.
    window.Update(0.7f);
    EXPECT_FLOAT_EQ(window.scale, 1.0f);
    window.MouseUp(IPoint(0, 0));  // 0.9 s: still too early
    EXPECT_FALSE(window.hidden);
    window.Update(0.2f);
    window.MouseUp(IPoint(0, 0));
    EXPECT_TRUE(window.hidden);
    for (int i = 0; i < 30 && tutorial.received.empty(); ++i)
        window.Update(1.0f / 60.0f);
    ASSERT_EQ(tutorial.received.size(), 1u);
    EXPECT_TRUE(tutorial.received[0].is("KillTrainWindow"));

    // "Hide" during the delay: gone in the first update after it.
    Match3TrainWindow early;
    TiXmlDocument d;
    d.Parse("<TrainLayer textId='none'><pos/></TrainLayer>");
    ASSERT_TRUE(early.Read(d.RootElement()));
    early.AcceptMessage(Message("StartTrain"));
    early.AcceptMessage(Message("Hide"));
    tutorial.received.clear();
    // 0.1 s is still inside the 0.2 s delay; the next step reaches 0.25 s and the window ends
    // there.
    early.Update(0.1f);
    EXPECT_TRUE(tutorial.received.empty());
    early.Update(0.15f);
    ASSERT_EQ(tutorial.received.size(), 1u);
    EXPECT_TRUE(early.killed);
}

// ---- hint and highlights ----------------------------------------------------------------------------

TEST(Match3HintLight, CornersFadingAndHighlights)
{
    m3test::RecordingSounds sounds;
    Match3Hint hint;
    hint.Show(IPoint(100, 100));
    // The frame is 45 pixels wide, from 100 - 22 to 100 + 23, listed from the bottom left by way
    // of the top left.
    EXPECT_EQ(hint.corners, (std::vector<IPoint>{{78, 78}, {78, 123}, {123, 123}, {123, 78}}));
    EXPECT_EQ(hint.corner, 2);
    // The cells are 1 pixel apart in x and still count as one above the other: x keeps 78 to 123,
    // while y runs from 100 - 23 to 145 + 23.
    hint.ShowPair(IPoint(100, 100), IPoint(101, 145));
    EXPECT_EQ(hint.corners[0], IPoint(78, 77));
    EXPECT_EQ(hint.corners[2], IPoint(123, 168));
    hint.ShowPair(IPoint(100, 100), IPoint(145, 100));
    EXPECT_EQ(hint.corners[0], IPoint(77, 78));
    EXPECT_EQ(hint.corners[2], IPoint(168, 123));

    for (int i = 0; i < 120; ++i)
        hint.Update(1.0f / 60.0f);
    EXPECT_TRUE(hint.HasCells());
    EXPECT_FLOAT_EQ(hint.alpha, 1.0f);
    hint.Reset();
    // Reset fades the hint instead of removing it. After 10 frames alpha is 0, but hidden may take
    // up to 51 frames more.
    for (int i = 0; i < 10; ++i)
        hint.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(hint.alpha, 0.0f);
    for (int i = 0; i < 51 && !hint.hidden; ++i)
        hint.Update(1.0f / 60.0f);
    EXPECT_TRUE(hint.hidden);
    EXPECT_FALSE(hint.HasCells());

    filestest::LogCapture log;
    TutorialCells cells;
    cells.Build("gold", IPoint(50, 50));
    // An unknown kind is logged and adds no highlight, so the count stays 1.
    cells.Build("star", IPoint(50, 50));
    EXPECT_TRUE((log.Text().find("star") != std::string::npos));
    ASSERT_EQ(cells.highlights.size(), 1u);
    // 50 - 22 = 28, half of a 44-pixel picture, so the highlight is centred on the cell.
    EXPECT_EQ(cells.highlights[0]->position, IPoint(28, 28));
    for (int i = 0; i < 60; ++i)
        cells.Update(1.0f / 60.0f);
    cells.MarkAll();
    // Marked highlights last about 20 frames, a third of a second. Looking after 19 and after 21
    // keeps float rounding on the 20th out of the result.
    for (int i = 0; i < 19; ++i)
        cells.Update(1.0f / 60.0f);
    EXPECT_EQ(cells.highlights.size(), 1u);
    cells.Update(1.0f / 60.0f);
    cells.Update(1.0f / 60.0f);
    EXPECT_TRUE(cells.highlights.empty());
}

} // namespace
