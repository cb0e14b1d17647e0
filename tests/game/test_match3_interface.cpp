// The match-3 level interface around the board: the chicken and the farmer,
// the timer corner (jar, plate, time-out), the interface's money, slides,
// tool-tips and messages, the statistics screen's input and update, the byte
// interpolation and the shade with holes. Time is stepped by hand.
#include "controls/FadeRectList.h"
#include "base/GameInfo.h"
#include "controls/HandButton.h"
#include "match3/InterfaceCharacter.h"
#include "base/InterpolateByte.h"
#include "match3/Match3Interface.h"
#include "statistics/Match3Statistic.h"
#include "match3/TimerCorner.h"
#include "controls/WideScreen.h"
#include "BlankFrames.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "Match3Harness.h"

#include "core/GameInfo.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Draw2D.h"
#include "render/StreamingAnimation.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using m3test::NotingWidget;

using FakeFrames = testsupport::BlankFrames;

// Every animation asked for exists (six frames at 24 a second: a quarter of
// a second per cycle), unless `none` is set.
class AnimationShelf : public controlstest::PictureShelf {
public:
    // Each call builds a new animation over six blank frames, so two characters asking for the
    // same name get separate playing positions. With `none` set the request ends before the name
    // is noted.
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& name) override
    {
        if (none)
            return nullptr;
        animationsAsked.push_back(name);
        return std::make_shared<Render::StreamingAnimation>(std::make_shared<FakeFrames>(6));
    }
    bool none = false;
    std::vector<std::string> animationsAsked;
};

// The eight names double as the expected count in the settings test, and the tests queue some of
// them by name. A name added here therefore also changes the number of animations expected there.
const char* const kChickenNames[] = {"Match3Chicken_Neytral", "Match3Chicken_Mashet", "Match3Chicken_UnderWing",
                                     "Match3Chicken_Walk", "Match3Chicken_Watch", "Match3Chicken_WatchDown",
                                     "Match3Chicken_ToSleep", "Match3Chicken_Sleep"};

// Builds the settings element for one chicken with all its animations. The time scale is passed as
// text because it goes straight into the attribute; the timer corner's fixture uses "0.5" to see
// the scaling at work.
std::string ChickenElement(const std::string& timeScale = "1")
{
    std::string text = "<Chicken timeScale='" + timeScale + "'><Pos x='60' y='470'/>";
    for (const char* name : kChickenNames)
        text += std::string("<Animations name='") + name + "'/>";
    return text + "</Chicken>";
}

// Fifteen animations, the number the settings test expects. The farmer reads this from a file by
// himself, so the fixtures write it to disk before they load him, whereas the chicken is given an
// element.
const char* const kFarmerFile =
    "<Match3Fermer><position x='30' y='120'/><Animations>"
    "<anim name='Fermer_Neytral'/><anim name='Fermer_Hlopaet'/><anim name='Fermer_Typing'/>"
    "<anim name='Fermer_ToPole'/><anim name='Fermer_WatchPole'/><anim name='Fermer_ShopPole'/>"
    "<anim name='Fermer_ToVoPole'/><anim name='Fermer_VoPole'/><anim name='Fermer_Vo'/>"
    "<anim name='Fermer_ToHandle'/><anim name='Fermer_Handle'/><anim name='Fermer_ToPodborodok'/>"
    "<anim name='Fermer_Podborodok'/><anim name='Fermer_Head'/><anim name='Fermer_Thank'/>"
    "</Animations></Match3Fermer>";

// Flattens the queue to names, with a minus sign before an action played backwards, so that one
// list of strings checks order, name and direction together. Cycle counts and speeds are left out
// and are checked separately.
std::vector<std::string> Names(const InterfaceCharacter& c)
{
    std::vector<std::string> names;
    for (const CharacterAction& a : c.queue)
        names.push_back((a.reversed ? "-" : "") + a.name);
    return names;
}

struct Characters : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    AnimationShelf shelf;
    m3test::RecordingSounds sounds;

    Characters()
    {
        // The idle choices are random; a fixed seed gives each test the same sequence in every
        // run, so a failure can be repeated.
        SeedRandom(7);
        gameInfo.setBool("DevMode", false);
    }
    std::unique_ptr<InterfaceCharacter> Chicken()
    {
        // The document lives only until this function returns, and its elements with it. Whatever
        // the character needs later has to be taken over during the load.
        TiXmlDocument doc;
        doc.Parse(ChickenElement().c_str());
        auto c = std::make_unique<InterfaceCharacter>(InterfaceCharacter::Chicken);
        c->LoadChicken(doc.RootElement());
        return c;
    }
    std::unique_ptr<InterfaceCharacter> Farmer()
    {
        // The loader takes no argument and finds its settings by this file name, so the file must
        // exist before the call below.
        filestest::WriteFile("Match3FermerSettings.xml", kFarmerFile);
        auto c = std::make_unique<InterfaceCharacter>(InterfaceCharacter::Farmer);
        c->LoadFarmer();
        return c;
    }
};

TEST(InterpolateByteTest, EndsClampAndTheMiddleTruncatesTowardZero)
{
    // The change is truncated, not the sum: from 255 to 100 at 0.999 the change is −154.845, which
    // becomes −154 and gives 101. A position outside 0 to 1 gives the nearer end, and one that is
    // not a number gives the first value.
    const struct {
        unsigned char a, b;
        float t;
        int expected;
    } cases[] = {{10, 250, 0.5f, 130}, {10, 250, -1.0f, 10}, {10, 250, 2.0f, 250}, {10, 250, 1.0f, 250},
                 {255, 0, 0.5f, 128},   // −127.5 truncates to −127
                 {255, 100, 0.999f, 101}, {10, 250, NAN, 10}};
    // The bytes are cast for the failure message, since an unsigned char would be printed as a
    // character instead of a number.
    for (const auto& c : cases)
        EXPECT_EQ(InterpolateByte(c.a, c.b, c.t), c.expected) << int(c.a) << " " << int(c.b) << " " << c.t;
}

TEST_F(Characters, SettingsReadPositionsAndAnimationsTheFarmerMirrored)
{
    auto chicken = Chicken();
    EXPECT_EQ(chicken->position, IPoint(60, 470));
    EXPECT_EQ(chicken->animations.size(), 8u);
    EXPECT_FALSE(chicken->Find("Match3Chicken_Walk")->IsMirrored());
    auto farmer = Farmer();
    EXPECT_EQ(farmer->position, IPoint(30, 120));
    EXPECT_EQ(farmer->current, "Fermer_Neytral");
    EXPECT_EQ(farmer->animations.size(), 15u);
    EXPECT_TRUE(farmer->Find("Fermer_Vo")->IsMirrored());
}

TEST_F(Characters, TheFarmerNeverRepeatsAnIdleChoiceTheChickenMay)
{
    // Clearing the queue before each update of zero length forces a new idle choice without any
    // time passing. The first comparison is with the choice the farmer holds after loading.
    auto farmer = Farmer();
    int previous = farmer->lastChoice;
    for (int i = 0; i < 300; ++i) {
        farmer->queue.clear();
        farmer->UpdateActions(0.0f);
        ASSERT_FALSE(farmer->queue.empty());
        EXPECT_NE(farmer->lastChoice, previous);
        previous = farmer->lastChoice;
    }
    auto chicken = Chicken();
    std::string last;
    // The chicken is compared by the name of its first queued action only. The first round cannot
    // match because `last` is still empty, and the loop ends at the first repeat, so 300 rounds
    // are just an upper limit.
    bool repeated = false;
    for (int i = 0; i < 300 && !repeated; ++i) {
        chicken->queue.clear();
        chicken->UpdateActions(0.0f);
        repeated = Names(*chicken).front() == last;
        last = Names(*chicken).front();
    }
    EXPECT_TRUE(repeated);
}

TEST_F(Characters, AnActionPlaysItsCyclesAndAReversedOnePlaysBackwards)
{
    auto chicken = Chicken();
    chicken->AddAction("Match3Chicken_Walk", 3);
    chicken->AddActionReversed("Match3Chicken_ToSleep");
    int steps = 0;
    // The limit on the steps keeps a queue that never advances from hanging the test; the count
    // would then fail at 100.
    while (chicken->current != "Match3Chicken_ToSleep" && steps < 100) {
        chicken->UpdateActions(1.0f / 24.0f);
        ++steps;
    }
    // Three cycles of six frames, after the step that starts the clock.
    EXPECT_EQ(steps, 1 + 18);
    EXPECT_TRUE(chicken->reversed);
    EXPECT_EQ(chicken->Find("Match3Chicken_ToSleep")->GetDirection(), -1);
}

TEST_F(Characters, InterruptKeepsTheShownActionForOneFastCycle)
{
    auto chicken = Chicken();
    auto farmer = Farmer();
    for (auto* c : {chicken.get(), farmer.get()}) {
        c->AddAction(c == chicken.get() ? "Match3Chicken_Walk" : "Fermer_Typing", 4);
        c->AddAction(c == chicken.get() ? "Match3Chicken_Watch" : "Fermer_Vo");
        // A short update first makes the head of the queue the shown action, which is the one that
        // the interrupt has to keep. Its four cycles are then cut to one, and the second action is
        // dropped.
        c->UpdateActions(0.01f);
        c->Interrupt();
        ASSERT_EQ(c->queue.size(), 1u);
        EXPECT_EQ(c->queue[0].count, 1);
        EXPECT_FLOAT_EQ(c->queue[0].speed, c == chicken.get() ? 3.0f : 2.0f);
    }
}

TEST_F(Characters, TheFarmerStepsDownFromWhereHeStands)
{
    // Each row gives the place the farmer stands in, the argument of the interrupt, its result and
    // the way back it queues. From "Fermer_VoPole" with true he goes back one stage and is still
    // at the pole; with false he also leaves the pole, which takes two reversed actions. From
    // "Fermer_Typing" there is nothing to undo.
    const struct {
        const char* current;
        bool keep;
        bool atPole;
        std::vector<std::string> queued;
    } cases[] = {
        {"Fermer_WatchPole", true, true, {}},
        {"Fermer_ShopPole", false, false, {"-Fermer_ToPole"}},
        {"Fermer_VoPole", true, true, {"-Fermer_ToVoPole"}},
        {"Fermer_VoPole", false, false, {"-Fermer_ToVoPole", "-Fermer_ToPole"}},
        {"Fermer_Podborodok", true, false, {"-Fermer_ToPodborodok"}},
        {"Fermer_Handle", false, false, {"-Fermer_ToHandle"}},
        {"Fermer_Typing", true, false, {}},
    };
    auto farmer = Farmer();
    for (const auto& c : cases) {
        farmer->queue.clear();
        // The shown action is set directly and the queue is empty, so what the queue holds
        // afterwards comes from the interrupt alone and not from an idle choice.
        farmer->current = c.current;
        EXPECT_EQ(farmer->Interrupt(c.keep), c.atPole) << c.current;
        EXPECT_EQ(Names(*farmer), c.queued) << c.current;
    }
}

TEST_F(Characters, AChickenPressTooSoonIsSwallowedSilently)
{
    auto chicken = Chicken();
    // Fills the queue with an idle choice first; otherwise the comparison after the press would be
    // between two empty lists.
    chicken->UpdateActions(0.0f);
    const std::vector<std::string> before = Names(*chicken);
    chicken->timer = 0.5f;
    // The press is claimed although nothing happens: true means that it hit the chicken, not that
    // the chicken reacted. The unchanged queue and the missing sound show that it had no effect.
    EXPECT_TRUE(chicken->MouseDown(IPoint(85, 480)));
    EXPECT_EQ(Names(*chicken), before);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_FALSE(chicken->MouseDown(IPoint(85, 530)));   // 40² is outside the circle

    chicken->Update(0.6f);   // the timer passes one second
    EXPECT_TRUE(chicken->MouseDown(IPoint(85, 480)));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"ChickenMatch3Int"});
    // An accepted press starts the wait again from zero, so a second press straight after it would
    // be swallowed like the first.
    EXPECT_EQ(chicken->timer, 0.0f);
    EXPECT_GT(chicken->queue.size(), 1u);

    auto farmer = Farmer();
    // The farmer waits longer than the chicken: 2.9 is still too soon for him, while the chicken
    // reacted at 1.1. The press at x 80 is claimed, and the one at x 40 misses him.
    farmer->timer = 2.9f;
    farmer->UpdateActions(0.0f);
    const std::vector<std::string> idle = Names(*farmer);
    EXPECT_TRUE(farmer->MouseDown(IPoint(80, 200)));
    EXPECT_EQ(Names(*farmer), idle);
    EXPECT_FALSE(farmer->MouseDown(IPoint(40, 200)));
}

TEST_F(Characters, ReactionsToMessages)
{
    auto chicken = Chicken();
    chicken->UpdateActions(0.0f);
    chicken->AcceptMessage(Message("Show statistic"));
    ASSERT_EQ(chicken->queue.size(), 6u);
    EXPECT_EQ(chicken->queue[1].name, "Match3Chicken_WatchDown");
    EXPECT_FLOAT_EQ(chicken->queue[1].speed, 1.1f);
    // A negative timer lengthens the wait. Counting up from −7 to the one second that a press
    // needs takes eight seconds, so a press does not break into the reaction.
    EXPECT_EQ(chicken->timer, -7.0f);
    chicken->AcceptMessage(Message("CustomerIn"));   // not the chicken's
    EXPECT_EQ(chicken->queue.size(), 6u);

    auto farmer = Farmer();
    // Puts the farmer in a known action away from the pole, so that his reaction does not depend
    // on what the random idle choice left him doing.
    farmer->current = "Fermer_Typing";
    farmer->AcceptMessage(Message("CustomerIn"));
    EXPECT_EQ(Names(*farmer).back(), "Fermer_Thank");
    farmer->AcceptMessage(Message("EndFarmerAnim"));
    EXPECT_EQ(Names(*farmer).front(), "Fermer_Head");
    EXPECT_EQ(farmer->queue.size(), 8u);
    EXPECT_EQ(farmer->timer, -8.0f);
    // "VeryGood" waits for the timer.
    farmer->AcceptMessage(Message("VeryGood"));
    EXPECT_EQ(farmer->timer, -8.0f);
}

TEST_F(Characters, WithoutAnimationsTheQueueIsDroppedAndRefilledOncePerUpdate)
{
    // The shelf must be emptied before the characters are made, because they ask for their
    // animations while loading.
    shelf.none = true;
    auto chicken = Chicken();
    auto farmer = Farmer();
    EXPECT_TRUE(chicken->animations.empty());
    // No queued action can ever play here, so an update that went on refilling until one did would
    // never return. Fifty steps of 0.1 must still bring the farmer's timer to 5, within the
    // rounding of the float sum.
    for (int i = 0; i < 50; ++i) {
        chicken->Update(0.1f);
        farmer->Update(0.1f);
    }
    EXPECT_TRUE(chicken->queue.empty());
    EXPECT_TRUE(farmer->queue.empty());
    EXPECT_NEAR(farmer->timer, 5.0f, 1e-4);
}

// ---- timer corner ---------------------------------------------------------------------------------

struct Corner : Characters {
    // Declared before the corner, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the clock outlives the corner.
    Match3Clock clock{nullptr};
    TimerCorner corner;

    Corner()
    {
        gameInfo.setLocalBool("RelaxMode", false);
        TiXmlDocument doc;
        // The chicken's time scale, 0.5, differs from one so that a missing or doubled scaling
        // shows. The two pauses differ as well, so that the tests can tell which of them was read.
        doc.Parse(("<match3Clock>" + ChickenElement("0.5") +
                   "<Timer pause='0.5' bonusPause='2'><Size key='1' time='0'/><Size key='2' time='1'/></Timer>"
                   "</match3Clock>")
                      .c_str());
        corner.Load(doc.RootElement(), false);
        corner.SetClock(&clock);
        // With a level of ten seconds the time left divided by ten is the expected fraction: four
        // seconds left show as 0.4.
        clock.SetLevelTime(10.0f);
        clock.Start();
    }
};

TEST_F(Corner, TheJarFillsInThenFollowsTheClockAndReportsTheTimeOutOnce)
{
    EXPECT_EQ(corner.jar.state, TimerJar::Idle);
    EXPECT_FLOAT_EQ(corner.jar.pause, 0.5f);
    corner.AcceptMessage(Message("StartLevel"));
    // The fill-in lasts one second and ignores the clock, so half a second shows a half. The next
    // update brings the total to 1.1, and from then on the shown fraction follows the time left.
    corner.Update(0.5f);
    EXPECT_EQ(corner.jar.state, TimerJar::Filling);
    EXPECT_FLOAT_EQ(corner.jar.DisplayedFraction(), 0.5f);
    corner.Update(0.6f);
    EXPECT_EQ(corner.jar.state, TimerJar::Running);
    clock.SetTimeLeft(4.0f);
    EXPECT_FLOAT_EQ(corner.jar.DisplayedFraction(), 0.4f);
    EXPECT_FALSE(corner.CheckTimeOut());
    clock.SetTimeLeft(0.0f);
    // Asking is what uses up the report: the first call returns true and puts the jar to rest, so
    // the second finds nothing to tell. A caller must act on the first answer.
    EXPECT_TRUE(corner.CheckTimeOut());
    EXPECT_FALSE(corner.CheckTimeOut());
    EXPECT_EQ(corner.jar.state, TimerJar::Idle);
}

TEST_F(Corner, ATimeAlreadyOverIsReportedOnceTheFillInHasEnded)
{
    // The clock is at zero before the level starts. The report must neither come during the
    // fill-in nor be lost because the time ran out before the jar began to follow it.
    clock.SetTimeLeft(0.0f);
    corner.AcceptMessage(Message("StartLevel"));
    int reports = 0;
    float reportedAt = -1.0f, t = 0.0f;
    for (int i = 0; i < 40; ++i) {
        corner.Update(0.05f);
        t += 0.05f;
        if (corner.CheckTimeOut()) {
            ++reports;
            reportedAt = t;
        }
    }
    EXPECT_EQ(reports, 1);
    // Twenty float steps of 0.05 may land just under or just over one second, so the report can
    // come at 1.0 or at 1.05. The window from 0.995 to 1.055 accepts both.
    EXPECT_NEAR(reportedAt, 1.025f, 0.03f);   // the step in which the one-second fill-in ends
}

TEST_F(Corner, TheJarFreezesAtTheEndThenEmptiesAfterItsPause)
{
    corner.AcceptMessage(Message("StartLevel"));
    corner.Update(1.1f);
    clock.SetTimeLeft(6.0f);
    corner.AcceptMessage(Message("FinishLevel"));
    // The clock is moved after the finish on purpose: the jar has to hold the 0.6 it had when the
    // level ended and not drop to 0.1.
    clock.SetTimeLeft(1.0f);
    EXPECT_EQ(corner.jar.state, TimerJar::Frozen);
    EXPECT_FLOAT_EQ(corner.jar.DisplayedFraction(), 0.6f);
    corner.AcceptMessage(Message("Show statistic"));
    // The phase starts at minus the pause and counts up to zero, and until then the level stays as
    // it was. One number thus serves both the wait and the emptying.
    EXPECT_FLOAT_EQ(corner.jar.phase, -0.5f);
    corner.Update(0.25f);
    EXPECT_FLOAT_EQ(corner.jar.DisplayedFraction(), 0.6f);
    corner.Update(0.25f);   // the pause is over
    corner.Update(0.25f);   // phase 0.325
    // Past zero the phase runs at 1.3 a second: 0.25 seconds add 0.325, which leaves 0.6 times
    // 0.675, or 0.405. Another 0.6 seconds add 0.78, which takes the phase past one and puts the
    // jar to rest.
    EXPECT_NEAR(corner.jar.DisplayedFraction(), 0.6f * (1.0f - 0.325f), 1e-4);
    corner.Update(0.6f);
    EXPECT_EQ(corner.jar.state, TimerJar::Idle);
    corner.AcceptMessage(Message("Show statistic"));
    // The finish arrives while the jar is still waiting out its pause; it must go to rest at once
    // without running through the emptying.
    corner.AcceptMessage(Message("Finish statistic"));
    EXPECT_EQ(corner.jar.state, TimerJar::Idle);
}

TEST_F(Corner, AFractionThatIsNotFiniteShowsAFullJar)
{
    corner.AcceptMessage(Message("StartLevel"));
    corner.Update(1.1f);
    // A time left that is not a number makes the fraction not a number, and the level time of zero
    // below makes it a division by zero. In both cases the jar has to show a drawable value.
    clock.SetTimeLeft(NAN);
    EXPECT_EQ(corner.jar.DisplayedFraction(), 1.0f);
    clock.SetLevelTime(0.0f);
    EXPECT_EQ(corner.jar.DisplayedFraction(), 1.0f);
}

TEST_F(Corner, TheWarningStartsBelowATenthAndKeepsCounting)
{
    // Of ten seconds 1.1 is just above a tenth and 0.9 just below. Once started the glow goes on
    // although the clock is put back to 5, so the two updates add up to 0.2, both on the jar and
    // on the plate.
    clock.SetTimeLeft(1.1f);
    corner.Update(0.1f);
    EXPECT_EQ(corner.jar.glow, 0.0f);
    clock.SetTimeLeft(0.9f);
    corner.Update(0.1f);
    clock.SetTimeLeft(5.0f);
    corner.Update(0.1f);
    EXPECT_FLOAT_EQ(corner.jar.glow, 0.2f);
    EXPECT_FLOAT_EQ(corner.plate.glow, 0.2f);
}

TEST_F(Corner, TheMouseSwingsThePlateWhichComesToRest)
{
    // The hanging point is (135, 491); the plate hangs 76 below it.
    corner.MouseMove(IPoint(140, 600));   // above it: no push
    EXPECT_EQ(corner.plate.angularSpeed, 0.0f);
    EXPECT_EQ(corner.plate.lastMouse, IPoint(140, 600));
    corner.MouseMove(IPoint(130, 470));   // 5 from the middle, 10 to the left
    // The push weakens with the distance from the middle and grows with the mouse's sideways step:
    // (40 − 5) / 40 times 10 / 15 is about 0.583. It is negative because the mouse moved towards
    // smaller x.
    const float push = (35.0f / 40.0f) * 10.0f / 15.0f;
    EXPECT_NEAR(corner.plate.angularSpeed, -push, 1e-5);
    corner.MouseMove(IPoint(300, 470));   // too far to the side
    EXPECT_NEAR(corner.plate.angularSpeed, -push, 1e-5);
    float widest = 0.0f;
    // Rest means exactly zero for both angle and speed, so the damping has to end in a snap to
    // zero and not just fade. The limit is 3000 frames, or 50 seconds at 60 a second.
    for (int i = 0; i < 3000 && (corner.plate.angle != 0.0f || corner.plate.angularSpeed != 0.0f); ++i) {
        corner.Update(1.0f / 60.0f);
        widest = std::max(widest, std::fabs(corner.plate.angle));
    }
    // Guards against passing without motion: a plate that never swung would be at rest too.
    EXPECT_GT(widest, 0.1f);
    EXPECT_EQ(corner.plate.angle, 0.0f);
    EXPECT_EQ(corner.plate.angularSpeed, 0.0f);

    // This move only sets the last mouse position, since it is outside the plate. The next one
    // then counts as a step of 50 to the right.
    corner.MouseMove(IPoint(100, 600));
    corner.MouseMove(IPoint(150, 470));   // towards larger x
    EXPECT_GT(corner.plate.angularSpeed, 0.0f);
    corner.AcceptMessage(Message("EndFarmerAnim"));
    EXPECT_EQ(corner.plate.angularSpeed, 0.0f);
    EXPECT_EQ(corner.plate.lastMouse, IPoint(400, 300));
}

TEST_F(Corner, TheChickenRunsAtItsTimeScaleOnce)
{
    corner.chicken.timer = 0.0f;
    corner.Update(1.0f);
    // One second at a scale of 0.5 must add 0.5. Had both the corner and the chicken applied the
    // scale, the timer would stand at 0.25.
    EXPECT_FLOAT_EQ(corner.chicken.timer, 0.5f);
}

// ---- the interface ------------------------------------------------------------------------------------

const char* const kInterfaceSettings =
    "<Settings pause='%PAUSE%'>"
    "<Layers><left_up_panel texture='lp' x='0' y='500'/><left_up_addPanel texture='lap' x='-200' y='500'/>"
    "<math3vegetables texture='veg' x='10' y='10'/>"
    "<match3Clock><Chicken timeScale='1'><Pos x='60' y='470'/><Animations name='Match3Chicken_Neytral'/></Chicken>"
    "<Timer pause='1' bonusPause='2'/></match3Clock></Layers>"
    "<Buttons><MenuButton x='40' y='700'/><HelpButton x='100' y='700'/><EyeButton x='160' y='700'/></Buttons>"
    "<BackColorOptions><color1 r='200' g='100' b='50'/><color2 r='10' g='20' b='30'/></BackColorOptions>"
    "<SuperTree><Leaves tex='leaf' amp='5' timeScale='2' dx='1' dy='2'><Pos x='5' y='6'/><PosCenter x='1' y='2'/>"
    "</Leaves><Leaves tex='leaf' amp='1' timeScale='1' dx='0' dy='0'/></SuperTree></Settings>";

// Sets up the layers the interface sends its messages to, with widgets that note what arrives, in
// place of the real level and statistics screens. Tests call Make themselves, so they can change
// the game's flags before the settings are read.
struct Interface : Characters {
    Match3Clock clock{nullptr};
    std::unique_ptr<Match3Interface> ui;
    NotingWidget* screen = nullptr;
    NotingWidget* statistic = nullptr;
    NotingWidget* bonusStatistic = nullptr;

    Interface()
    {
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.SetBonusLevel(false);
        auto* screenLayer = new Layer("Match3");
        screen = new NotingWidget("Match3");
        screenLayer->AddWidget(screen);
        Core::guiManager().AddLayer(screenLayer);
        // Both layers hold a widget of the same name, so only the layer's name tells them apart.
        // Keeping the two pointers separately lets a test see which of the screens was told.
        for (const char* name : {"Match3Statistic", "BonusMatch3Statistic"}) {
            auto* layer = new Layer(name);
            auto* widget = new NotingWidget("Statistic");
            layer->AddWidget(widget);
            Core::guiManager().AddLayer(layer);
            (std::string(name) == "Match3Statistic" ? statistic : bonusStatistic) = widget;
        }
        filestest::WriteFile("Match3FermerSettings.xml", kFarmerFile);
    }
    ~Interface() override
    {
        // The interface was given the screen widget, so it goes before the layers do. The bonus
        // flag and the waiting messages are global and are cleared here so that they do not carry
        // over into the next test.
        ui.reset();
        Core::guiManager().DeleteAllLayers();
        gameInfo.SetBonusLevel(false);
        Core::messageManager.ClearAll();
    }
    // Writes the settings with the wanted start-up pause and loads them. The 7 is the length of
    // the placeholder that is replaced, and the file has to be on disk before the load, which
    // looks for it by name.
    void Make(const std::string& pause = "0")
    {
        std::string text = kInterfaceSettings;
        text.replace(text.find("%PAUSE%"), 7, pause);
        filestest::WriteFile("match3InterfaceSettings.xml", text);
        ui = std::make_unique<Match3Interface>();
        ui->LoadSettings(screen);
        ui->SetClock(&clock);
        clock.SetLevelTime(20.0f);
    }
};

TEST_F(Interface, LoadingReadsTheLayoutAndLeavesTheStateAtTwo)
{
    Make();
    EXPECT_EQ(ui->state, Match3Interface::Loaded);
    ASSERT_NE(ui->eyeButton, nullptr);
    EXPECT_EQ(ui->menuButton->name, "match3MenuButton");
    EXPECT_EQ(ui->eyeButton->position, IPoint(160, 700));
    EXPECT_EQ(ui->leftUpAddPanel.x, -200);
    EXPECT_EQ(ui->color1[0], 200);
    EXPECT_EQ(ui->color2[2], 30);
    ASSERT_EQ(ui->leaves.size(), 2u);
    EXPECT_EQ(ui->leaves[0].posCenter, IPoint(1, 2));
    // The phase of the leaves is random, so only its range can be checked: from zero up to, but
    // not including, three.
    EXPECT_GE(ui->leaves[0].phase, 0.0f);
    EXPECT_LT(ui->leaves[0].phase, 3.0f);
    EXPECT_EQ(ui->farmer.position, IPoint(30, 120));
    EXPECT_FLOAT_EQ(ui->timerCorner.jar.pause, 1.0f);

    // Without the file nothing is read and the state is still two.
    std::remove("match3InterfaceSettings.xml");
    Match3Interface bare;
    bare.LoadSettings(screen);
    EXPECT_EQ(bare.state, Match3Interface::Loaded);
    EXPECT_EQ(bare.menuButton, nullptr);
    // Without settings the buttons stay null, so input and updates have to cope with their
    // absence.
    EXPECT_FALSE(bare.MouseDown(IPoint(40, 700)));
    bare.Update(0.1f);
}

TEST_F(Interface, TheMoneyCountsByTenthsThenBySingleSteps)
{
    Make();
    ui->StartLevel();
    ui->AcceptMessage(Message("Set Money", "95"));
    std::vector<int> shown;
    // The two updates add up to 0.1001 seconds, just enough for one counting step in each round. A
    // step is a tenth of the gap, cut to a whole number but at least one: 95 gives 9, the
    // remaining 86 gives 8 and so 17, and from a gap of 19 on it goes by ones.
    for (int i = 0; i < 40 && ui->money.shown != 95; ++i) {
        ui->Update(0.05f);
        ui->Update(0.0501f);
        shown.push_back(ui->money.shown);
    }
    const std::vector<int> expected = {9,  17, 24, 31, 37, 42, 47, 51, 55, 59, 62, 65, 68, 70, 72, 74, 76, 77,
                                       78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95};
    EXPECT_EQ(shown, expected);
    // This message sets the target and the shown sum together, so no counting follows.
    ui->AcceptMessage(Message("Set Money Now", "12"));
    EXPECT_EQ(ui->money.shown, 12);
    EXPECT_EQ(ui->money.target, 12);
    ui->AcceptMessage(Message("Set Money", "10"));
    ui->Update(0.11f);
    EXPECT_EQ(ui->money.shown, 11);   // a lower target one unit a step
    EXPECT_EQ(ui->MoneyText(), "$11");
}

TEST_F(Interface, PartsSlideInAndOutInHalfASecond)
{
    Make();
    ui->StartLevel();
    EXPECT_EQ(sounds.played, std::vector<std::string>{"panel_in"});
    EXPECT_EQ(ui->state, Match3Interface::Shown);
    ui->Update(0.25f);
    EXPECT_FLOAT_EQ(ui->slide, 0.5f);
    // The updates add up to 0.55 seconds, more than the slide needs, and the result must stop at
    // one.
    ui->Update(0.3f);
    EXPECT_FLOAT_EQ(ui->slide, 1.0f);
    ui->AcceptMessage(Message("EyeButtonPressed"));
    EXPECT_EQ(ui->GetState(), Match3Interface::EyeView);
    EXPECT_EQ(screen->Names(), std::vector<std::string>{"LockClock"});
    EXPECT_EQ(ui->moneyJar.state, MoneyJar::Wobbling);   // rocked by "Rotate" "out"
    EXPECT_FALSE(ui->moneyJar.direction);
    ui->Update(0.25f);
    EXPECT_FLOAT_EQ(ui->slide, 0.5f);
    // The eye view takes no mouse.
    ui->MouseMove(IPoint(5, 5));
    // The last mouse position still has its starting value, which shows that the move was dropped
    // before anything was stored.
    EXPECT_EQ(ui->lastMouse, IPoint(-1, -1));
    EXPECT_FALSE(ui->MouseDown(IPoint(80, 200)));
    ui->AcceptMessage(Message("EyeButtonUnpressed"));
    ui->Update(0.5f);
    EXPECT_FLOAT_EQ(ui->slide, 1.0f);
    EXPECT_EQ(screen->Names().back(), "UnlockClock");
    EXPECT_EQ(sounds.played.back(), "panel_in");
}

TEST_F(Interface, NothingMovesDuringTheStartUpPause)
{
    Make("1");
    ui->StartLevel();
    ui->AcceptMessage(Message("Set Money", "50"));
    ui->farmer.timer = 0.0f;
    ui->Update(0.6f);
    EXPECT_EQ(ui->slide, 0.0f);
    EXPECT_EQ(ui->money.shown, 0);
    EXPECT_EQ(ui->farmer.timer, 0.0f);
    EXPECT_EQ(ui->timerCorner.jar.phase, 0.0f);
    ui->Update(0.6f);   // the pause ends in this frame
    // The slide needs half a second. It is complete because the frame that ends the pause counts
    // with its full 0.6 seconds; if only the 0.2 left after the pause counted, the slide would
    // stand at 0.4.
    EXPECT_FLOAT_EQ(ui->slide, 1.0f);
    EXPECT_EQ(ui->pause, 0.0f);
}

TEST_F(Interface, TheToolTipNamesTheMenuThenTheEyeThenTheHelpButton)
{
    Make();
    // The order shows where several buttons are hovered at once: with all three the menu wins, and
    // with help and eye together the eye wins. With none hovered the id is null.
    const struct {
        bool menu, help, eye;
        const char* id;
    } cases[] = {{true, true, true, "Match3MenuButtonToolTip"},
                 {false, true, true, "Match3EyeButtonToolTip"},
                 {false, true, false, "Match3HelpButtonToolTip"},
                 {false, false, false, nullptr}};
    for (const auto& c : cases) {
        ui->menuButton->hovered = c.menu;
        ui->helpButton->hovered = c.help;
        ui->eyeButton->hovered = c.eye;
        const char* id = ui->ToolTipId();
        // A string must not be built from a null pointer, so a missing id is compared as an empty
        // string.
        EXPECT_EQ(id ? std::string(id) : "", c.id ? std::string(c.id) : "");
    }
}

TEST_F(Interface, TheTimeOutBeginsOnceTheJarFindsTheClockOver)
{
    Make();
    clock.Start();
    ui->StartLevel();
    ui->Update(1.1f);
    EXPECT_EQ(ui->timerCorner.jar.state, TimerJar::Running);
    clock.SetTimeLeft(0.0f);
    // The clock stays at zero through all five updates, yet the message may go out only once,
    // because the jar gives up its report at the first asking.
    for (int i = 0; i < 5; ++i)
        ui->Update(0.1f);
    EXPECT_EQ(screen->Count("TimeOutBegin"), 1);
}

TEST_F(Interface, TheLevelsMoneyAndTimeGoToTheStatisticsAndInputStops)
{
    Make();
    ui->StartLevel();
    ui->Update(1.1f);
    // No update follows, so the shown sum is still zero while the target is 40. The statistics
    // must be sent the target, or a level that ends during the counting would report too little.
    ui->AcceptMessage(Message("Set Money", "40"));
    clock.SetTimeLeft(7.5f);
    ui->farmer.current = "Fermer_Typing";
    ui->AcceptMessage(Message("CustomerIn"));
    EXPECT_EQ(Names(ui->farmer).back(), "Fermer_Thank");

    ui->FinishLevel();
    ASSERT_EQ(statistic->Count("FinishLevel"), 1);
    Message& sent = statistic->received.back();
    EXPECT_EQ(sent.getVariables().getInt("money"), 40);
    EXPECT_FLOAT_EQ(sent.getVariables().getFloat("time"), 7.5f);
    EXPECT_EQ(ui->timerCorner.jar.state, TimerJar::Frozen);
    EXPECT_FALSE(ui->MouseDown(IPoint(80, 200)));   // the farmer's place
    const std::vector<std::string> before = Names(ui->farmer);
    // After the finish the farmer ignores customers, but the message that starts his closing
    // animation must still reach him.
    ui->AcceptMessage(Message("CustomerIn"));
    ui->AcceptMessage(Message("CustomerOut"));
    EXPECT_EQ(Names(ui->farmer), before);
    ui->AcceptMessage(Message("EndFarmerAnim"));
    EXPECT_EQ(Names(ui->farmer).front(), "Fermer_Head");
}

TEST_F(Interface, ABonusLevelPrintsNoDollarAndReportsToTheBonusStatistics)
{
    // The flag has to be set before Make, because the jar's pause is chosen while the settings are
    // read: 2 here instead of the ordinary 1.
    gameInfo.SetBonusLevel(true);
    Make();
    ui->StartLevel();
    ui->AcceptMessage(Message("Set Money Now", "70"));
    EXPECT_EQ(ui->MoneyText(), "70");
    EXPECT_FLOAT_EQ(ui->timerCorner.jar.pause, 2.0f);
    ui->FinishLevel();
    EXPECT_EQ(bonusStatistic->Count("FinishLevel"), 1);
    EXPECT_EQ(statistic->Count("FinishLevel"), 0);
}

TEST_F(Interface, AMissingStatisticsLayerIsLoggedAndTheMessageDropped)
{
    Make();
    Core::guiManager().DeleteAllLayers();
    ui->StartLevel();
    ui->FinishLevel();
    EXPECT_NE(log.Text().find("Match3Statistic"), std::string::npos);
    // The finish must still switch the input off when there is no screen to take its message.
    EXPECT_FALSE(ui->inputEnabled);
}

TEST_F(Interface, JarMessagesAndCoinsReachTheMoneyJar)
{
    filestest::WriteFile("VegetablesOnTable.xml", "<T><CustomerMoneys x='100' y='50'><Pos x='0' y='0'/>"
                                                  "<Pos x='5' y='0'/></CustomerMoneys></T>");
    Make();
    // Reads the table file written above: the jar is placed at (100, 50) and gets one coin for
    // each of the two positions.
    ui->ReloadVegetableTable();
    ASSERT_EQ(ui->moneyJar.coins.size(), 2u);
    EXPECT_EQ(ui->moneyJar.state, MoneyJar::Wobbling);   // a reloaded jar rocks once
    Message fly("MoneyStartFlyInBanka");
    fly.getVariables().setPoint("pos_screen_money", IPoint(300, 200));
    ui->AcceptMessage(fly);
    // Each message sends the next coin that is at rest, so this one takes the second. A missing
    // start point does not stop the flight.
    ui->AcceptMessage(Message("MoneyStartFlyInBanka"));   // without the point
    EXPECT_EQ(ui->moneyJar.coins[0]->state, CustomerMoney::Flying);
    // The coin starts at the screen point less the jar's position: 300 − 100 is 200, and 200 − 50
    // is 150.
    EXPECT_FLOAT_EQ(ui->moneyJar.coins[0]->start.x, 200.0f);   // relative to the jar
    EXPECT_FLOAT_EQ(ui->moneyJar.coins[0]->start.y, 150.0f);
    EXPECT_EQ(ui->moneyJar.coins[1]->state, CustomerMoney::Flying);
    ui->AcceptMessage(Message("Show statistic"));
    EXPECT_EQ(ui->moneyJar.state, MoneyJar::Statistic);
    EXPECT_EQ(ui->timerCorner.jar.state, TimerJar::Emptying);
    ui->AcceptMessage(Message("Finish statistic"));
    EXPECT_EQ(ui->moneyJar.state, MoneyJar::Finished);
    ui->AcceptMessage(Message("StartMatch3Interface"));   // "Reset" to the jar
    EXPECT_EQ(ui->moneyJar.state, MoneyJar::Still);
    EXPECT_EQ(ui->moneyJar.coins[0]->state, CustomerMoney::Idle);
}

// ---- statistics screen --------------------------------------------------------------------------------

// A button that notes the presses it is offered.
class NotingButton : public HandButton {
public:
    explicit NotingButton(std::vector<std::string>& log) : HandButton("b", nullptr, 0, 0), log(log) {}
    bool MouseDown(const IPoint& p) override
    {
        // Only x is noted. The screen stands at x 100, so a press at 150 has to arrive here as 50,
        // which shows that the position was taken off.
        log.push_back("down " + std::to_string(p.x));
        return true;
    }
    void MouseMove(const IPoint&, bool*) override {}
    void MouseUp(const IPoint& p) override { log.push_back("up " + std::to_string(p.x)); }
    void Update(float) override { log.push_back("update"); }
    void Draw(const IPoint&, float) override {}
    std::vector<std::string>& log;
};

// Builds on the interface fixture because the screen widget there receives the "Finish statistic"
// message that a skip sends. The players are filled by hand, so the tests can tell a stopped or
// emptied one from one left alone.
struct Statistic : Interface {
    std::unique_ptr<Match3Statistic> widget;
    std::vector<std::string> buttons;
    TiXmlDocument doc;

    Statistic()
    {
        gameInfo.setLocalBool("RelaxMode", false);
        doc.Parse("<Match3Statistic name='Statistic' static='true'><position x='100' y='0'/></Match3Statistic>");
        widget.reset(static_cast<Match3Statistic*>(CreateMatch3Statistic(doc.RootElement())));
        widget->buttons.Add(new NotingButton(buttons));
        // A time fly with one digit half-way and a money fly at rest.
        widget->timeFlyPlayer = std::make_unique<StatTimeFly>();
        widget->timeFlyPlayer->flySoundTimer = widget->timeFlyPlayer->counterSoundTimer = 2000.0f;
        widget->timeFlyPlayer->items.push_back(std::make_unique<StatTimeFly::Item>());
        widget->timeFlyPlayer->items.back()->kind = 1;
        widget->timeFlyPlayer->items.back()->t = 0.5f;
        widget->moneyFlyPlayer = std::make_unique<StatMoneyFly>();
        widget->moneyFlyPlayer->t = 1.0f;
        widget->ResetStatistics();
    }
    ~Statistic() override { gameInfo.setLocalBool("RelaxMode", false); }
};

TEST_F(Statistic, APressDuringTheCountSkipsOnceAndMissesTheButtons)
{
    EXPECT_FLOAT_EQ(widget->buttonDelay, 7.5f);
    widget->Update(1.0f);
    // One second into the 7.5 the press skips the count. It is claimed, but the buttons do not see
    // it, or the same click could also set one off; they have not even been updated up to here.
    EXPECT_TRUE(widget->MouseDown(IPoint(150, 50)));
    EXPECT_EQ(screen->Count("Finish statistic"), 1);
    EXPECT_EQ(widget->moneyFlyPlayer->state, StatMoneyFly::Stopped);
    EXPECT_TRUE(widget->timeFlyPlayer->items.empty());
    EXPECT_TRUE(buttons.empty());
    widget->MouseUp(IPoint(150, 50));
    // The release is passed on although its press was not, so a button has to accept a release
    // without a press before it.
    EXPECT_EQ(buttons, std::vector<std::string>{"up 50"});
    widget->Update(0.1f);
    EXPECT_TRUE(widget->MouseDown(IPoint(150, 50)));
    EXPECT_EQ(screen->Count("Finish statistic"), 1);
    // The last entry is checked and not the whole list, since an update may also be noted. The
    // press now reaches the button, and no second finish is sent.
    EXPECT_EQ(buttons.back(), "down 50");
}

TEST_F(Statistic, RelaxModeLeavesTheTimePanelAlone)
{
    gameInfo.setLocalBool("RelaxMode", true);
    widget->Update(0.5f);
    widget->Skip();
    // In the ordinary mode a skip empties this list. Here the digit must still be there and still
    // half-way, while the money panel is stopped as usual.
    ASSERT_EQ(widget->timeFlyPlayer->items.size(), 1u);
    EXPECT_FLOAT_EQ(widget->timeFlyPlayer->items[0]->t, 0.5f);
    EXPECT_EQ(widget->moneyFlyPlayer->state, StatMoneyFly::Stopped);
}

TEST_F(Statistic, FadesInOverASecondAndAnswersTheMoney)
{
    widget->AcceptMessage(Message("show"));
    EXPECT_EQ(widget->screenState, Match3Statistic::FadingIn);
    widget->Update(0.6f);
    widget->Update(0.5f);
    EXPECT_EQ(widget->screenState, Match3Statistic::ShownState);
    EXPECT_EQ(widget->fadeTimer, 0.0f);
    widget->levelMoney = 12.5f;
    // The sum travels as text in exponent form, so 12.5 becomes 1.25 times ten to the first.
    // Whoever asks has to parse it as a floating-point number, not as an integer.
    EXPECT_EQ(widget->QueryState(Message("Get Money")).getData(), "1.250000e+01");
    EXPECT_EQ(widget->QueryState(Message("Other")).getPublisher(), "");
    widget->AcceptMessage(Message("start level"));
    EXPECT_EQ(widget->levelMoney, 0.0f);
    EXPECT_EQ(widget->screenState, Match3Statistic::Hidden);
}

// ---- drawn offscreen ------------------------------------------------------------------------------------

class Drawn : public RenderTest {
protected:
    controlstest::PictureShelf shelf;
};

// Leaves out the textured pieces, which are the holes, and returns the plain rectangles in the
// order of the list. The comparison depends on that order.
std::vector<IRect> ShadeOf(const FadeRectList& list)
{
    std::vector<IRect> shade;
    for (const auto& piece : list.pieces)
        if (!dynamic_cast<const FadeTexture*>(piece.get()))
            shade.push_back(piece->GetRect());
    return shade;
}

bool Same(const std::vector<IRect>& a, const std::vector<IRect>& b)
{
    // The sizes are compared first, because the loop uses the index of the first list on the
    // second one too.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height)
            return false;
    return true;
}

TEST_F(Drawn, TheShadeIsLaidAroundItsHolesWithoutOverlap)
{
    shelf.Add("hole", controlstest::Solid(200, 100, Color(255, 255, 255)));
    TiXmlDocument doc;
    FadeRectList list;
    doc.Parse("<Rects/>");
    list.Load(doc.RootElement(), 1024, 768);
    EXPECT_TRUE(Same(ShadeOf(list), {IRect(0, 0, 1024, 768)}));

    doc.Clear();
    doc.Parse("<Rects><Rect type='Texture' textureId='hole' x='100' y='100'/><Rect type='Other' x='5'/></Rects>");
    list.Load(doc.RootElement(), 1024, 768);
    // Five pieces of shade and one hole; the rectangle of unknown type adds nothing, and the piece
    // from the load before is gone. The five areas add up to 766432, which is the screen's 786432
    // less the hole's 20000, so they neither overlap nor leave a gap.
    EXPECT_EQ(list.pieces.size(), 6u);
    EXPECT_TRUE(Same(ShadeOf(list), {IRect(0, 0, 100, 768), IRect(300, 100, 724, 668), IRect(100, 200, 200, 568),
                                     IRect(100, 0, 200, 100), IRect(300, 0, 724, 100)}));

    // A hole reaching out of the screen lays only pieces inside it.
    doc.Clear();
    doc.Parse("<Rects><Rect type='Texture' textureId='hole' x='900' y='700'/></Rects>");
    list.Load(doc.RootElement(), 1024, 768);
    long long area = 0;
    for (const IRect& r : ShadeOf(list)) {
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        area += (long long)r.width * r.height;
    }
    // Only 1024 − 900 by 768 − 700 of the hole, or 124 by 68, is on the screen, so only that much
    // may be missing from the shade.
    EXPECT_EQ(area, 1024LL * 768 - 124LL * 68);

    // A null element clears the list completely, unlike an empty one, which gives a single piece
    // over the whole screen.
    list.Load(static_cast<const TiXmlElement*>(nullptr));
    EXPECT_TRUE(list.pieces.empty());
}

TEST_F(Drawn, TheShadeDarkensAllButItsHoles)
{
    shelf.Add("hole", controlstest::Solid(200, 100, Color(0, 255, 0)));
    TiXmlDocument doc;
    doc.Parse("<Rects><Rect type='Texture' textureId='hole' x='100' y='100'/></Rects>");
    FadeRectList list;
    list.Load(doc.RootElement(), 1024, 768);
    // Texturing is off only while the white ground is filled, so that the rectangle gets a plain
    // colour. It must be on again before the list draws its hole texture.
    Render::TextureUploader::SetTexturing(false);
    DrawIRect(IRect(0, 0, 1024, 768));   // white under everything
    Render::TextureUploader::SetTexturing(true);
    list.Draw();
    // The first point is inside the hole, the second in the shade. Half-transparent black over
    // white gives about 128 in each channel, while the green hole keeps green at 255 and halves
    // only red and blue.
    const rtest::Rgba hole = rtest::PixelRgba(150, 150), shade = rtest::PixelRgba(600, 600);
    EXPECT_NEAR(hole.g, 255, 2);
    EXPECT_LT(hole.r, 135);   // the hole at half alpha over white
    EXPECT_NEAR(shade.r, 128, 3);
    EXPECT_NEAR(shade.g, 128, 3);
}

TEST_F(Drawn, InRelaxModeTheCornerShowsOnlyItsBackdropAndTheChicken)
{
    shelf.Add("Match3UnderTimer", controlstest::Solid(100, 40, Color(0, 0, 255)));
    shelf.Add("Match3UnderTimerRelax", controlstest::Solid(100, 40, Color(255, 0, 0)));
    shelf.Add("Match3TimerCap", controlstest::Solid(30, 30, Color(0, 255, 0)));
    shelf.Add("Match3TimerPlate", controlstest::Solid(106, 76, Color(255, 255, 0)));
    Match3Clock clock(nullptr);
    clock.SetLevelTime(10.0f);
    TimerCorner corner;
    TiXmlDocument doc;
    doc.Parse("<match3Clock><Timer/></match3Clock>");
    corner.Load(doc.RootElement(), false);
    corner.LoadBackdrop();
    corner.SetClock(&clock);
    corner.AcceptMessage(Message("StartLevel"));
    // Takes the jar past its one-second fill-in, so the ordinary drawing below has a running jar
    // to show.
    corner.Update(1.5f);

    // The relax drawing comes first because its checks look for places where nothing was drawn.
    // The ordinary drawing then goes over the same frame, and its cap and plate would spoil those
    // checks.
    corner.Draw(true);
    EXPECT_EQ(rtest::PixelRgba(50, 100).r, 255);
    EXPECT_EQ(rtest::PixelRgba(20, 320).g, 0);    // no cap
    EXPECT_EQ(rtest::PixelRgba(100, 430).r, 0);   // no plate
    corner.Draw(false);
    EXPECT_EQ(rtest::PixelRgba(50, 100).b, 255);
    EXPECT_EQ(rtest::PixelRgba(20, 320).g, 255);
    EXPECT_EQ(rtest::PixelRgba(100, 430).g, 255);
}

} // namespace

namespace {

// The statistics screen over a white display: the shade everywhere, and on a
// wide full-screen display the two half-dark bars over the side strips too.
TEST_F(Drawn, TheStatisticsDarkenTheSideStripsOnlyOnAWideScreen)
{
    // A fully transparent panel, so that the texture leaves no trace in the pixels read below.
    shelf.Add("panel", controlstest::Solid(4, 4, Color(0, 0, 0, 0)));
    TiXmlDocument doc;
    doc.Parse("<Match3Statistic name='Statistic'><texture name='panel'/></Match3Statistic>");
    Match3Statistic statistic("Statistic", doc.RootElement());
    // Empties the shade, so any darkening found later can only come from the side bars.
    statistic.shadeRects.Load(static_cast<const TiXmlElement*>(nullptr));
    statistic.screenState = Match3Statistic::Closed;   // drawn as when shown
    for (int width : {1024, 1440}) {
        SCOPED_TRACE(width);
        // The 2D drawing has to be closed before the device is reset to another width, and it is
        // opened again before the first rectangle.
        renderDevice.End2D();
        renderDevice.ResetDevice(false, width, 768);
        renderDevice.SetFullViewport();
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        BeginWideScreenDraw();
        Render::TextureUploader::SetTexturing(false);
        // The picture is 1024 wide, so a width of 1440 leaves 208 on each side. Starting at −208
        // the white covers both strips as well as the picture.
        DrawIRect(IRect(-208, 0, 1440, 768));
        Render::TextureUploader::SetTexturing(true);
        EndWideScreenDraw();
        statistic.Draw();
        if (width == 1440) {
            EXPECT_NEAR(rtest::PixelRgba(100, 300).r, 128, 3);    // the left strip
            // The right strip starts at 208 + 1024, or 1232, so 1340 lies within it, just as 100
            // lies within the left one.
            EXPECT_NEAR(rtest::PixelRgba(1340, 300).r, 128, 3);   // the right strip
        } else {
            EXPECT_EQ(rtest::PixelRgba(100, 300).r, 255);   // no shade pieces, no bars
        }
    }
}

} // namespace
