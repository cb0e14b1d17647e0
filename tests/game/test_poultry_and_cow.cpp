// The hens, the turkey and the cow: their settings, behaviour choices, coop
// visits and turns, clicks, messages, quest flight, appear fade and slide.
// The walk grid is made here (all open, 10 pixels a cell); the random
// generator is seeded and time is stepped by hand; sounds are recorded.
#include "fauna/Chicken.h"
#include "fauna/Cow.h"
#include "fauna/Induk.h"
#include "BlankFrames.h"

#include "GameTestSupport.h"
#include "../core/FilesTestUtil.h"

#include "base/GameSounds.h"
#include "people/Tom.h"

#include "core/Random.h"
#include "render/StreamingAnimation.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Registers itself as the game's sounds for as long as it lives and records sample names in the
// order they are played. The fixtures declare it before their animals, so it is still registered
// while those are destroyed.
class PoultrySounds : public GameSounds
{
public:
    PoultrySounds() { SetGameSounds(this); }
    ~PoultrySounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 1;
    }
    Strings played;
};

// Replaces Tom's finish with a record of the `now` argument of each call; the base behaviour does
// not run. A test only has to create one, without handing it to a hen, for the hen's calls to
// arrive here.
class CountingTom : public Tom
{
public:
    void FastFinishCurrentBehaviuor(bool now) override { finishes.push_back(now); }
    std::vector<bool> finishes;
};

// `lines` × `cells` cells 10 pixels apart (x = 10 × cell, y = 10 × line),
// open where `open` says, owner 4.
void MakeGrid(int lines, int cells, const std::function<bool(int, int)>& open)
{
    // Replaces the whole static map, so a test can call this again midway to close cells or shrink
    // the grid.
    PersParent::pathMap.assign(std::size_t(lines), std::vector<PathCell>(std::size_t(cells)));
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < cells; ++c) {
            PathCell& cell = PersParent::pathMap[std::size_t(l)][std::size_t(c)];
            cell.x = 10 * c;
            cell.y = 10 * l;
            cell.open = open(l, c);
            cell.numPerson = 4;
        }
}

// One line per queued action: "Name xCount" (+ " r" reversed), "walk x,y",
// "run x,y @speed" or "wait time @animSpeed"; " >End" for end messages.
Strings Queue(const PeopleParent& person)
{
    // Turns the queue into text so that a test can compare it in one expectation. Types 6, 2 and 3
    // are a named animation, a walk and a run; everything else is printed as a wait. Speeds are
    // cut to three characters, not rounded: 3.8 becomes "3.800000" and then "3.8". Wait times lose
    // their fraction.
    Strings out;
    for (const ActionRecord& a : person.actions) {
        std::string line;
        if (a.type == 6)
            line = a.name + " x" + std::to_string(a.count) + (a.reversed ? " r" : "");
        else if (a.type == 2)
            line = "walk " + std::to_string(a.target.x) + "," + std::to_string(a.target.y);
        else if (a.type == 3)
            line = "run " + std::to_string(a.target.x) + "," + std::to_string(a.target.y) + " @" +
                   std::to_string(a.walkSpeed).substr(0, 3);
        else
            line = "wait " + std::to_string(static_cast<int>(a.time)) + " @" + std::to_string(a.animSpeed).substr(0, 3);
        for (const TimedMessage& m : a.endMessages)
            line += " >" + m.message.getPublisher();
        out.push_back(line);
    }
    return out;
}

// A seed whose first draws give these values of (int)(rand() / 32768 × n).
void SeedFor(const std::vector<std::pair<int, int>>& draws)
{
    // The search has no upper limit: a value that cannot occur, such as 35 out of 35, would loop
    // forever. As an example, {27, 35} needs a first draw from 25279 to 26214, because only there
    // does draw × 35 / 32768 give 27.
    for (unsigned seed = 1;; ++seed) {
        SeedRandom(seed * 7919u + 3u);
        bool all = true;
        // The && stops drawing at the first mismatch. That leaves the generator at varying places,
        // which does no harm because each round seeds it again.
        for (const auto& d : draws)
            all = all && RandomDraw() * d.second / 32768 == d.first;
        if (all) {
            // The check above has used up the draws, so the seed is set again and the code under
            // test receives those same values.
            SeedRandom(seed * 7919u + 3u);
            return;
        }
    }
}

// The animation is stored in the walking or the standing map of the animal, which keeps it alive.
// The returned raw pointer is for looking at its frames and is good only while that map entry
// stays.
Render::StreamingAnimation* Give(PeopleParent& person, const std::string& name, int frames = 8, bool walk = false)
{
    auto animation = std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(frames));
    (walk ? person.walkAnimations : person.animations)[name] = animation;
    return animation.get();
}

// Every standing animation the hens and the turkey name, in five directions.
void GiveBirdAnimations(PeopleParent& person, const Strings& bases)
{
    for (const std::string& base : bases)
        for (int d = 0; d < 5; ++d)
            Give(person, base + std::to_string(d));
}

// Gives each test a hen and a turkey at (600, 350), inside the pen, with standing animations but
// no walking ones. Walk grid and random generator are global, so both are set afresh for each
// test.
class PoultryTest : public ::testing::Test
{
protected:
    PoultryTest()
    {
        PersParent::mapsLoaded = true;
        MakeGrid(90, 90, [](int, int) { return true; });
        SeedRandom(1);
        hen.x = 600.0f;
        hen.y = 350.0f;
        hen.direction = 1;
        turkey.x = 600.0f;
        turkey.y = 350.0f;
        turkey.direction = 1;
        GiveBirdAnimations(hen, {"Chicken_Look", "Chicken_Jump", "Chicken_Clean", "Chicken_Roet", "Chicken_StartEat",
                                 "Chicken_Eat"});
        for (const char* quest : {"Chicken_Quest_Fly7", "Chicken_Quest_Sit7", "Chicken_Quest_Topchetsya7"})
            Give(hen, quest, 12);
        GiveBirdAnimations(turkey, {"Induk_Look", "Induk_Head", "Induk_Shake"});
    }
    // The map is static and would otherwise carry over into the next test.
    ~PoultryTest() override { PersParent::pathMap.clear(); }

    int LogCount(const std::string& text) const
    {
        const std::string all = log.Text();
        int n = 0;
        // Each search resumes one character after the last match, so overlapping matches count
        // too.
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the log, the error boxes and
    // the sounds are in place before the birds exist and outlast them.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    PoultrySounds sounds;
    Chicken hen;
    Induk turkey;
};

// ---- settings ----------------------------------------------------------------------------------

TEST_F(PoultryTest, TheHenReadsRunRatesAndTheTurkeyDoesNot)
{
    const std::string text = R"(<Animals>
      <Chicken><WalkAnimV><WalkAnimVOne v="0.5"/><WalkAnimVOne v="0.6"/></WalkAnimV>
        <RunAnimV><RunAnimVOne v="0.3"/></RunAnimV>
        <WalkAnim name="Chicken_Walk0"/><StayAnim name="Chicken_Look1"/></Chicken>
      <Induk><WalkAnimV><WalkAnimVOne v="2"/></WalkAnimV><RunAnimV><RunAnimVOne v="9"/></RunAnimV></Induk>
    </Animals>)";
    Chicken reader;
    // The reader takes a changeable buffer, so each read below gets its own fresh copy of the
    // text.
    std::vector<char> buffer(text.begin(), text.end());
    AnimalSettingsParts henParts;
    // Off by default. The turkey's read leaves it off, and so the 9 in its <RunAnimV> never
    // reaches the rates.
    henParts.runRates = true;
    ReadAnimalSettingsText(buffer, "test", reader, "Chicken", henParts, nullptr);
    EXPECT_EQ(reader.walkAnimRates, (std::vector<float>{0.5f, 0.6f}));
    EXPECT_EQ(reader.runAnimRates, (std::vector<float>{0.3f}));
    EXPECT_EQ(reader.walkAnimations.count("Chicken_Walk0"), 1u);
    EXPECT_EQ(reader.animations.count("Chicken_Look1"), 1u);

    Induk other;
    std::vector<char> again(text.begin(), text.end());
    ReadAnimalSettingsText(again, "test", other, "Induk", AnimalSettingsParts(), nullptr);
    // The 2 comes from the <Induk> section; the hen's 0.5 and 0.6 in the same text are passed
    // over.
    EXPECT_EQ(other.walkAnimRates, (std::vector<float>{2.0f}));
    EXPECT_TRUE(other.runAnimRates.empty());
}

// ---- the turkey ---------------------------------------------------------------------------------

TEST_F(PoultryTest, TheTurkeyVisitsTheCoopOnlyWithItsCounterAboveSeven)
{
    EXPECT_EQ(turkey.counter, 5);
    // a = 27 with the counter at 5: one or two walks in the pen.
    SeedFor({{27, 35}});
    turkey.ChooseBehaviour();
    ASSERT_FALSE(turkey.actions.empty());
    for (const ActionRecord& a : turkey.actions)
        EXPECT_EQ(a.type, 2);
    EXPECT_EQ(turkey.counter, 6);

    turkey.actions.clear();
    // The first value above seven.
    turkey.counter = 8;
    SeedFor({{27, 35}});
    turkey.ChooseBehaviour();
    const Strings queue = Queue(turkey);
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0], "walk 226,415");
    // The length of the stand is random, so only the part from '@' is compared; the time itself is
    // checked as a range below.
    EXPECT_EQ(queue[1].substr(queue[1].find('@')), "@0.0");
    EXPECT_GE(turkey.actions[1].time, 15.0f);
    EXPECT_LT(turkey.actions[1].time, 30.0f);
    // The visit starts the count over, so the next one needs a new run of choices before the
    // counter passes seven again.
    EXPECT_EQ(turkey.counter, 1);
}

TEST_F(PoultryTest, TheTurkeysTimedStandLastsUntilAClickEndsIt)
{
    turkey.VisitCoop(1.0f);
    // Without the walk to the coop, the stand is first in the queue and its time begins to run at
    // once.
    turkey.actions.erase(turkey.actions.begin());
    // Ten seconds carry the stand's time well below zero. It must still be first: running out does
    // not remove it, only something from outside does.
    for (int i = 0; i < 100; ++i)
        turkey.Update(0.1f);
    ASSERT_FALSE(turkey.actions.empty());
    EXPECT_EQ(turkey.actions.front().type, 0);
    EXPECT_LT(turkey.actions.front().time, -5.0f);

    turkey.MouseMove(IPoint(600, 360));
    ASSERT_TRUE(turkey.IsUnderMouse());
    // The click makes two draws; fixing both makes its animation and its sound predictable.
    SeedFor({{2, 3}, {0, 3}});
    EXPECT_TRUE(turkey.MouseDown(IPoint(600, 360)));
    // The click replaces the whole queue, including the coop stand that would not end by itself.
    EXPECT_EQ(Queue(turkey), (Strings{"Induk_Shake x1"}));
    EXPECT_EQ(sounds.played, (Strings{"ClickOnInduk1"}));
    // Just clicked: no hover for two seconds.
    turkey.MouseMove(IPoint(600, 360));
    EXPECT_FALSE(turkey.IsUnderMouse());
    // The click animation plays out (8 frames), then a new choice follows.
    const int counter = turkey.counter;
    for (int i = 0; i < 7; ++i)
        turkey.Update(0.05f);
    // After 0.35 s the clip still counts as playing, so no choice has been made. Three more steps
    // end it, and exactly one choice follows.
    EXPECT_EQ(turkey.counter, counter);
    for (int i = 0; i < 3; ++i)
        turkey.Update(0.05f);
    EXPECT_EQ(turkey.counter, counter + 1);
}

TEST_F(PoultryTest, TheTurkeysHoverBox)
{
    turkey.idleTime = 3.0f;
    // Offsets from the turkey's position. All four borders are outside: dx must lie strictly
    // between -40 and 40, dy strictly between 0 and 50.
    const struct {
        int dx, dy;
        bool hovered;
    } cases[] = {{-39, 1, true}, {39, 49, true}, {-40, 10, false}, {40, 10, false}, {0, 0, false}, {0, 50, false}};
    for (const auto& c : cases) {
        turkey.MouseMove(IPoint(600 + c.dx, 350 + c.dy));
        EXPECT_EQ(turkey.IsUnderMouse(), c.hovered) << c.dx << "," << c.dy;
    }
    // Exactly two seconds is still too early, as the limit itself does not count. With no hover
    // the press is refused too.
    turkey.idleTime = 2.0f;
    turkey.MouseMove(IPoint(600, 360));
    EXPECT_FALSE(turkey.IsUnderMouse());
    EXPECT_FALSE(turkey.MouseDown(IPoint(600, 360)));
}

TEST_F(PoultryTest, TheTurkeysQuestMessages)
{
    // "EndQuest" alone: state 0, the queue emptied.
    turkey.Wait(5.0f);
    turkey.dialogState = 3;
    turkey.AcceptMessage(Message("EndQuest"));
    EXPECT_EQ(turkey.dialogState, 0);
    EXPECT_TRUE(turkey.actions.empty());

    turkey.AcceptMessage(Message("StartQuest5"));
    // The quest puts the turkey straight at the coop point, without a walk, and leaves it on an
    // endless stand.
    EXPECT_EQ(turkey.dialogState, 7);
    EXPECT_EQ(turkey.x, 226.0f);
    EXPECT_EQ(turkey.y, 415.0f);
    EXPECT_EQ(Queue(turkey), (Strings{"wait -1 @0.0"}));
    // A wait of -1 has no end, so five seconds of frames must leave it in the queue.
    for (int i = 0; i < 50; ++i)
        turkey.Update(0.1f);
    EXPECT_EQ(turkey.actions.size(), 1u);
    // A key press must not disturb the scene; only "EndQuest" ends it.
    turkey.AcceptMessage(Message("KeyPress"));
    EXPECT_EQ(turkey.actions.size(), 1u);
    turkey.AcceptMessage(Message("EndQuest"));
    EXPECT_EQ(turkey.dialogState, 0);
    EXPECT_TRUE(turkey.actions.empty());
}

TEST_F(PoultryTest, TheTurkeysWalkStepUsesTheMirroredIndex)
{
    // Only index 2 differs from 1, so the frame count below reveals which rate was used. Direction
    // 6 itself would lie beyond the five entries.
    turkey.walkAnimRates = {1.0f, 1.0f, 0.5f, 1.0f, 1.0f};
    Render::StreamingAnimation* walk2 = Give(turkey, "Induk_Walk2", 48, true);
    walk2->SetPlayback(Render::StreamingAnimation::PlayLoop);
    walk2->Play(true);
    turkey.SetMoveAnim(6, 0.25f / 24.0f);
    EXPECT_EQ(turkey.moveAnim, "Induk_Walk2");
    EXPECT_TRUE(turkey.mirrored);
    // 1/24 s of animation: the step over the rate of index 2.
    EXPECT_EQ(walk2->GetCurrentFrame() - walk2->GetFirstFrame(), 0);
    turkey.SetMoveAnim(6, 0.5f / 24.0f);
    // The two steps add up to 0.75/24 s; over the rate 0.5 that is 1.5 frames, so frame 1 shows.
    // With a rate of 1 it would be 0.75 of a frame and still frame 0.
    EXPECT_EQ(walk2->GetCurrentFrame() - walk2->GetFirstFrame(), 1);
    // A run steps by the walk rates (there are no run rates), reported never.
    turkey.moveKind = 3;
    turkey.SetMoveAnim(2, 0.1f);
    EXPECT_EQ(turkey.moveAnim, "Induk_Run2");
    EXPECT_EQ(LogCount("speed factor"), 0);
}

// ---- the pen ----------------------------------------------------------------------------------------

TEST_F(PoultryTest, PenPointsStayInThePenAndAnEmptyPenLeavesTheBirdInPlace)
{
    hen.x = 620.0f;
    hen.y = 350.0f;
    // The points are random, so many are drawn to test the limits, which are the pen's first and
    // last lines and cells times 10.
    for (int i = 0; i < 300; ++i) {
        const IPoint p = hen.GetRandomPointInPen(10, 50, -1, -1);
        EXPECT_GE(p.y, 200);
        EXPECT_LE(p.y, 490);
        EXPECT_GE(p.x, 550);
        EXPECT_LE(p.x, 690);
    }
    hen.WalkAroundPen(3);
    EXPECT_EQ(hen.actions.size(), 3u);

    // Open everywhere but in the pen; then a grid smaller than the pen.
    MakeGrid(90, 90, [](int l, int c) { return !(l >= 20 && l <= 49 && c >= 55 && c <= 69); });
    EXPECT_EQ(hen.GetRandomPointInPen(10, 50, -1, -1), IPoint(620, 350));
    MakeGrid(30, 30, [](int, int) { return true; });
    EXPECT_EQ(turkey.GetRandomPointInPen(50, 200, -1, -1), IPoint(600, 350));
    // One report for each of the two failed searches, and none from the 300 good ones.
    EXPECT_EQ(LogCount("No open cell for a random point"), 2);
}

// ---- the hens ----------------------------------------------------------------------------------------

TEST_F(PoultryTest, SendChickenToCoopSendsAllButTheHenWithTheSmallestCounter)
{
    Chicken second("Chicken2");
    Chicken third("Chicken3");
    // The list is made of garden objects of all kinds; those that are not hens must be skipped.
    GardenStaticTexture notAHen("Stone");
    std::vector<GardenObject*> none;
    SendChickenToCoop(none);

    // A lone hen is always the one with the smallest counter, so it stays.
    std::vector<GardenObject*> one{&hen};
    hen.counter = 5;
    SendChickenToCoop(one);
    EXPECT_TRUE(hen.actions.empty());

    std::vector<GardenObject*> two{&notAHen, &hen, &second};
    hen.counter = 3;
    second.counter = 5;
    SendChickenToCoop(two);
    EXPECT_TRUE(hen.actions.empty());
    ASSERT_EQ(Queue(second).size(), 3u);
    EXPECT_EQ(Queue(second)[0], "walk 226,415");
    // Hens sent together stay 40 to 120 seconds, longer than the 15 to 30 of a visit a hen chooses
    // itself.
    EXPECT_GE(second.actions[1].time, 40.0f);
    EXPECT_LT(second.actions[1].time, 120.0f);
    EXPECT_EQ(second.counter, 0);
    // The second hen's counter is 0 since its visit, and so low a smallest counter sends nobody.
    // The first hen stays too, although its 3 is no longer the smallest.
    SendChickenToCoop(two);
    EXPECT_EQ(second.actions.size(), 3u);
    EXPECT_TRUE(hen.actions.empty());

    // Equal counters: the first of the list stays; a smallest of 1 sends none.
    std::vector<GardenObject*> three{&hen, &second, &third};
    second.actions.clear();
    // With all three at 4 only the order of the list decides who stays.
    hen.counter = second.counter = third.counter = 4;
    SendChickenToCoop(three);
    EXPECT_TRUE(hen.actions.empty());
    EXPECT_FALSE(second.actions.empty());
    EXPECT_FALSE(third.actions.empty());
    second.actions.clear();
    second.counter = 1;
    hen.counter = 6;
    third.actions.clear();
    SendChickenToCoop(three);
    EXPECT_TRUE(hen.actions.empty() && third.actions.empty());
}

TEST_F(PoultryTest, TheHenChoosesTheCoopWithItsCounterAboveSeven)
{
    hen.counter = 8;
    SeedFor({{35, 50}});
    hen.ChooseBehaviour();
    Strings queue = Queue(hen);
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0], "walk 226,415");
    EXPECT_EQ(queue[1].substr(queue[1].find('@')), "@0.0");
    EXPECT_GE(hen.actions[1].time, 15.0f);
    EXPECT_LT(hen.actions[1].time, 30.0f);
    // Being sent leaves the counter at 0, while a visit by choice leaves 1, since each choice adds
    // one.
    EXPECT_EQ(hen.counter, 1);

    hen.actions.clear();
    // Seven is not above seven, so the same draw now gives walks in the pen and the counter goes
    // on to 8.
    hen.counter = 7;
    SeedFor({{35, 50}});
    hen.ChooseBehaviour();
    for (const ActionRecord& a : hen.actions)
        EXPECT_EQ(a.type, 2);
    EXPECT_EQ(hen.counter, 8);
}

TEST_F(PoultryTest, TheHensTimedStandsEndOnlyFromOutside)
{
    CountingTom tom;
    Message talk("TomTalkWithChicken");
    // The message brings the place to stand and the direction to face; the place is where the hen
    // already is, so the walk ends soon.
    talk.getVariables().setPoint("posChicken", IPoint(600, 350));
    talk.getVariables().setInt("arrowChicken", 3);
    hen.AcceptMessage(talk);
    EXPECT_EQ(Queue(hen), (Strings{"walk 600,350", "wait 50 @1.0"}));
    EXPECT_TRUE(hen.waitingForTom);
    // Seventy seconds are more than the stand's 50, yet it must remain, now as the only action.
    for (int i = 0; i < 700; ++i)
        hen.Update(0.1f);
    ASSERT_EQ(hen.actions.size(), 1u);
    EXPECT_EQ(hen.actions.front().type, 0);
    EXPECT_EQ(hen.direction, 3);

    // Finishing with `also` while it waits ends Tom's behaviour too.
    hen.AcceptMessage(Message("FinishTalkChicken"));
    EXPECT_TRUE(hen.actions.empty());
    // A single call, with `now` false. It reaches Tom because the hen was still waiting for him.
    EXPECT_EQ(tom.finishes, (std::vector<bool>{false}));
    hen.AcceptMessage(Message("FinishWaitTom"));
    EXPECT_FALSE(hen.waitingForTom);
    // With the waiting flag cleared, the same message leaves Tom alone, so the count stays at one.
    hen.AcceptMessage(Message("FinishTalkChicken"));
    EXPECT_EQ(tom.finishes.size(), 1u);
}

TEST_F(PoultryTest, WithoutTomTheHensFinishSkipsHim)
{
    // Makes sure that no Tom from elsewhere is registered; otherwise the finish below would not
    // test his absence.
    ASSERT_EQ(tomInstance, nullptr);
    Message go("ChickenGoToPoint");
    // Sets "pos" as text where the hen expects a point. The wrong type reads as (0, 0) instead of
    // stopping the message.
    go.getVariables().setString("pos", "mistyped");
    hen.AcceptMessage(go);
    EXPECT_EQ(Queue(hen), (Strings{"walk 0,0", "wait 20 @1.0"}));
    hen.AcceptMessage(Message("FinishTalkChicken"));
    EXPECT_TRUE(hen.actions.empty());
}

TEST_F(PoultryTest, HenClicksWaitASecondAndAreRefusedInQuestScenes)
{
    // Keeps the hen busy, so the update below cannot choose a new behaviour and blur the queue
    // after the click.
    hen.Wait(5.0f);
    hen.MouseMove(IPoint(600, 360));
    EXPECT_FALSE(hen.IsUnderMouse());
    EXPECT_FALSE(hen.MouseDown(IPoint(600, 360)));
    // Just over the one second that has to pass before a hen can be hovered or clicked.
    hen.Update(1.05f);
    hen.MouseMove(IPoint(600, 360));
    ASSERT_TRUE(hen.IsUnderMouse());
    EXPECT_TRUE(hen.MouseDown(IPoint(600, 360)));
    EXPECT_EQ(Queue(hen), (Strings{"Chicken_Jump x1"}));
    EXPECT_EQ(sounds.played, (Strings{"ChickenActive"}));
    // The click starts the second over, so the hen cannot be hovered again at once.
    hen.MouseMove(IPoint(600, 360));
    EXPECT_FALSE(hen.IsUnderMouse());

    // The click timer is far past its limit, so the quest state alone can be the reason for the
    // refusal.
    hen.clickTimer = 5.0f;
    hen.dialogState = 7;
    hen.MouseMove(IPoint(600, 360));
    EXPECT_FALSE(hen.MouseDown(IPoint(600, 360)));
    // In a quest scene a forced finish leaves the queue as it is: the jump from the click is still
    // there.
    hen.FastFinishCurrentBehaviuor(true);
    EXPECT_EQ(hen.actions.size(), 1u);
}

TEST_F(PoultryTest, CatchRunsByWayAndRounds)
{
    // Each round is four runs, so 2 rounds give 8. Negative rounds and an unknown way give none,
    // and a huge number stops at 400 runs, which is 100 rounds. "chickenAnger" has a fixed course
    // of 9 runs whatever the number says.
    const struct {
        const char* way;
        bool setRounds;
        int rounds;
        std::size_t runs;
        const char* last;
    } cases[] = {
        {"poChasovoy", true, 2, 8, "wait 10 @1.0"},
        {"protivChasovoy", true, -5, 0, "wait 10 @1.0"},
        {"poChasovoy", true, 1000000000, 400, "wait 10 @1.0"},
        {"poChasovoy", false, 0, 0, "wait 10 @1.0"},
        {"sideways", true, 3, 0, "wait 10 @1.0"},
        {"chickenAnger", true, 7, 9, "Chicken_Roet x1"},
    };
    for (const auto& c : cases) {
        // Set before each case to show that the message clears the flag in all of them, even for
        // an unknown way.
        hen.waitingForTom = true;
        Message m("TomCatchChicken");
        m.getVariables().setString("state", c.way);
        if (c.setRounds)
            m.getVariables().setInt("numRound", c.rounds);
        else
            m.getVariables().setString("numRound", "two");
        hen.AcceptMessage(m);
        const Strings queue = Queue(hen);
        EXPECT_FALSE(hen.waitingForTom);
        // The checks below read the last but one line, so the case must stop here if the queue is
        // shorter.
        ASSERT_GE(queue.size(), 2u) << c.way;
        EXPECT_EQ(queue.front(), "Chicken_Jump x1");
        EXPECT_EQ(queue.back(), c.last) << c.way;
        // Only runs at speed 3.8 belong to the chase; the run to the coop at 2.0 is left out of
        // the count.
        std::size_t runs = 0;
        for (const std::string& line : queue)
            runs += line.find("@3.8") != std::string::npos;
        EXPECT_EQ(runs, c.runs) << c.way << " " << c.rounds;
        if (std::string(c.way) != "chickenAnger")
            EXPECT_EQ(queue[queue.size() - 2], "run 226,415 @2.0") << c.way;
        else
            EXPECT_EQ(queue[queue.size() - 2], "run 317,398 @3.8");
    }
}

TEST_F(PoultryTest, TheQuestFlightStartsAfterAFifthOfItsTimeAndLands)
{
    hen.AcceptMessage(Message("StartQuest"));
    EXPECT_EQ(hen.dialogState, 7);
    EXPECT_EQ(hen.yBound, -500.0f);
    EXPECT_EQ(Queue(hen), (Strings{"Chicken_Quest_Sit7 x1", "wait -1 @1.0"}));
    hen.AcceptMessage(Message("QuestJump"));
    const Strings queue = Queue(hen);
    EXPECT_EQ(queue.front(), "Chicken_Quest_Fly7 x1");
    EXPECT_EQ(queue.back(), "Chicken_StartEat x1 r >EndQuest");
    EXPECT_EQ(queue.size(), 8u);

    // A step of no length starts the first queued action and its animation without using up any of
    // its time.
    hen.Update(0.0f);
    ASSERT_EQ(hen.currentAnim, "Chicken_Quest_Fly7");
    for (int i = 0; i < 7; ++i)
        hen.Update(0.05f);
    // After 0.35 s the hen has not moved at all from where the flight begins; 0.1 s later it is
    // under way.
    EXPECT_EQ(hen.x, 335.0f);
    hen.Update(0.1f);
    EXPECT_GT(hen.questProgress, 0.0f);
    // Any other animation holds the flight, and its progress is kept, not reset, so it can go on
    // once the flying one is back.
    EXPECT_NEAR(hen.x, 340.0f, 0.5f);
    // The animation changes: the flight waits.
    hen.currentAnim = "Chicken_Look1";
    const float progress = hen.questProgress;
    hen.UpdateQuestFlight(0.1f);
    EXPECT_EQ(hen.questProgress, progress);
    hen.currentAnim = "Chicken_Quest_Fly7";
    // Calls the flight step alone, 0.8 s in all, which is enough to land. The expectations below
    // thus show that landing itself restores the state and the bound, with no ordinary Update in
    // between.
    for (int i = 0; i < 16; ++i)
        hen.UpdateQuestFlight(0.05f);
    EXPECT_EQ(hen.x, 310.0f);
    EXPECT_EQ(hen.y, 385.0f);
    EXPECT_EQ(hen.dialogState, 0);
    EXPECT_EQ(hen.yBound, 0.0f);
    EXPECT_FALSE(hen.questFlight);
}

TEST_F(PoultryTest, TheHensStandInQuestScenesIsTheQuestOne)
{
    // Within the scene one draw out of three picks the animation: 1 gives the sitting one, 0 the
    // other. Both names end in 7 whatever the direction, so 6 must neither change the name nor
    // mirror the hen.
    SeedFor({{1, 3}});
    hen.dialogState = 7;
    hen.direction = 6;
    hen.StartStandAnim(0.0f);
    EXPECT_EQ(hen.currentAnim, "Chicken_Quest_Sit7");
    EXPECT_FALSE(hen.mirrored);
    SeedFor({{0, 3}});
    hen.StartStandAnim(0.0f);
    EXPECT_EQ(hen.currentAnim, "Chicken_Quest_Topchetsya7");

    // Outside: an eat needs more than five seconds left, else it scratches.
    hen.dialogState = 0;
    hen.direction = 2;
    hen.currentAnim = "Chicken_Look1";
    // The same draw is used twice, with 6 and then 5 seconds left, so only the time decides.
    // Exactly five is not enough.
    SeedFor({{1, 10}});
    hen.StartStandAnim(6.0f);
    EXPECT_EQ(hen.currentAnim, "Chicken_Eat2");
    SeedFor({{1, 10}});
    hen.StartStandAnim(5.0f);
    EXPECT_EQ(hen.currentAnim, "Chicken_Roet2");
}

TEST_F(PoultryTest, TheAppearFadeWaitsThePauseThenFollowsTheProgress)
{
    hen.buyPause = 0.5f;
    hen.buyTimeScale = 2.0f;
    // Mode 0 must not hide the hen; mode 1 below sets the alpha to 0 immediately.
    hen.SetHighlight(0, 0.0f);
    EXPECT_EQ(hen.alpha, 1.0f);
    hen.SetHighlight(1, 9.0f);
    EXPECT_EQ(hen.alpha, 0.0f);
    // The two steps reach 0.6 s and pass the pause of 0.5 s. The step that crosses it adds nothing
    // to the fade, so the hen is still unseen.
    hen.Update(0.3f);
    hen.Update(0.3f);
    EXPECT_EQ(hen.alpha, 0.0f);
    // 0.25 s times the time scale of 2 is a progress of 0.5, and the alpha equals it.
    hen.Update(0.25f);
    EXPECT_FLOAT_EQ(hen.alpha, 0.5f);
    EXPECT_TRUE(hen.actions.empty());
    hen.Update(0.3f);
    EXPECT_EQ(hen.highlightMode, 0);
    // 0.5 + 0.3 × 2 = 1.1: the progress is not cut off at 1, so the last value goes past it.
    EXPECT_FLOAT_EQ(hen.alpha, 1.1f);
    // During the fade no behaviour is chosen; the first frame after it fills the queue.
    hen.Update(0.1f);
    EXPECT_FALSE(hen.actions.empty());
}

// Buying the coop lights every object of its level, the turkey too: it
// comes in with the hens' fade and then lives, instead of staying unseen.
TEST_F(PoultryTest, TheTurkeyFadesInWhenItsCoopIsBought)
{
    turkey.buyPause = 0.5f;
    turkey.SetHighlight(1, -1000.0f);
    EXPECT_EQ(turkey.alpha, 0.0f);
    turkey.Update(0.3f);
    turkey.Update(0.3f);
    EXPECT_EQ(turkey.alpha, 0.0f);
    // With the time scale left as it is, 0.5 s gives a progress of 0.5, half the hen's pace in the
    // test above.
    turkey.Update(0.5f);
    EXPECT_FLOAT_EQ(turkey.alpha, 0.5f);
    EXPECT_TRUE(turkey.actions.empty());
    // Time spent fading does not count as idle time, so the turkey cannot be hovered right after
    // it appears.
    EXPECT_EQ(turkey.idleTime, 0.0f);
    turkey.Update(0.6f);
    EXPECT_EQ(turkey.highlightMode, 0);
    EXPECT_GE(turkey.alpha, 1.0f);
    turkey.Update(0.1f);
    EXPECT_FALSE(turkey.actions.empty());
    EXPECT_GT(turkey.idleTime, 0.0f);
}

TEST_F(PoultryTest, AHenWithoutAnimationsOrPenFinishesItsFrame)
{
    Chicken bare("Bare");
    bare.x = 300.0f;
    bare.y = 300.0f;
    // With every cell closed no walk can be found, and without animations no stand can play, so
    // each choice ends as soon as it is made.
    MakeGrid(90, 90, [](int, int) { return false; });
    bare.Update(0.1f);
    // Each restart chooses anew; a frame stops after 32 of them.
    EXPECT_GT(bare.counter, 6);
    // The counter starts at 5 and each choice adds one: the first choice and up to 32 restarts
    // make 33 at most. Without that limit a single frame would never return.
    EXPECT_LE(bare.counter, 5 + 33);
    for (int i = 0; i < 20; ++i)
        bare.Update(0.1f);
    EXPECT_FALSE(bare.actions.empty());
}

TEST_F(PoultryTest, SavedTypes)
{
    Cow cow;
    const std::pair<GardenObject*, const char*> cases[] = {{&hen, "Chicken"}, {&turkey, "Induk"}, {&cow, "Cow"}};
    for (const auto& c : cases) {
        TiXmlElement element("Object");
        c.first->SaveToXml(&element);
        EXPECT_STREQ(element.Attribute("type"), c.second);
    }
}

// ---- the cow ---------------------------------------------------------------------------------------

class CowTest : public ::testing::Test
{
protected:
    // Makes no walk grid. The moo has 24 frames, one second at 1/24 s each, and its pointer is
    // kept so that the tests can follow its frames.
    CowTest()
    {
        SeedRandom(1);
        cow.x = 900.0f;
        cow.y = 470.0f;
        moo = Give(cow, "Cow_Moo7", 24);
        for (const char* name : {"Cow_Stand7", "Cow_Head7", "Cow_Chew7"})
            Give(cow, name);
    }
    // Steps until the moo is at the frame (frames of 1/24 s).
    void ToMooFrame(int frame)
    {
        // Each step is one frame long, so no frame is jumped over, and nothing moves if the wanted
        // one is already showing. After 200 steps the loop gives up quietly; the expectations that
        // follow have to notice.
        for (int i = 0; i < 200 && !(cow.currentAnim == "Cow_Moo7" && moo->GetCurrentFrame() - moo->GetFirstFrame() == frame);
             ++i)
            cow.Update(1.0f / 24.0f);
    }

    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    PoultrySounds sounds;
    Cow cow;
    Render::StreamingAnimation* moo = nullptr;
};

TEST_F(CowTest, AChosenMooSoundsOnceAtFrameThreeAClickedOneNot)
{
    // This draw makes the cow choose to moo on its first update.
    SeedFor({{3, 60}});
    cow.Update(0.0f);
    ASSERT_EQ(cow.currentAnim, "Cow_Moo7");
    ToMooFrame(3);
    // A second update on the same frame, which must not sound the moo again.
    cow.Update(0.0f);
    ToMooFrame(10);
    EXPECT_EQ(sounds.played, (Strings{"ClickOnCow2"}));

    sounds.played.clear();
    // Ends the first moo by hand; a click during a moo would change nothing, as the end of this
    // test shows.
    cow.actions.clear();
    cow.currentAnim = "Cow_Stand7";
    cow.MouseMove(IPoint(905, 440));
    ASSERT_TRUE(cow.IsUnderMouse());
    SeedFor({{0, 3}});
    EXPECT_TRUE(cow.MouseDown(IPoint(905, 440)));
    // A clicked moo is followed by a head movement, so the queue holds two actions.
    EXPECT_EQ(Queue(cow), (Strings{"Cow_Moo7 x1", "Cow_Head7 x1"}));
    ToMooFrame(3);
    ToMooFrame(10);
    // The sound comes from the click itself, so passing frame 3 must not add a second one.
    EXPECT_EQ(sounds.played, (Strings{"ClickOnCow1"}));

    // A click while it moos is taken and changes nothing.
    const Strings queue = Queue(cow);
    EXPECT_TRUE(cow.MouseDown(IPoint(905, 440)));
    EXPECT_EQ(Queue(cow), queue);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(CowTest, HoverBoxRectAndMessages)
{
    // The cow is at (900, 470). The box spans x 890 to 924 and y 420 to 469; the lower limits
    // belong to it, 925 and 470 do not. Unlike the birds' box it lies on the smaller side of y.
    const struct {
        int x, y;
        bool hovered;
    } cases[] = {{890, 420, true}, {924, 469, true}, {889, 440, false}, {925, 440, false}, {900, 419, false},
                 {900, 470, false}};
    for (const auto& c : cases) {
        cow.MouseMove(IPoint(c.x, c.y));
        EXPECT_EQ(cow.IsUnderMouse(), c.hovered) << c.x << "," << c.y;
    }
    EXPECT_FALSE(cow.MouseDown(IPoint(900, 470)));
    const IRect r = cow.GetRect();
    EXPECT_EQ(r.x, 900);
    EXPECT_EQ(r.width, 230);
    EXPECT_EQ(r.height, 230);

    // Gives the cow a queue and an animation first, so that a message that cleared or replaced
    // them would be noticed.
    cow.Update(0.1f);
    const Strings queue = Queue(cow);
    const std::string anim = cow.currentAnim;
    for (const char* name : {"KeyPress", "StartQuest5", "EndQuest", "GoInCoop"})
        cow.AcceptMessage(Message(name));
    EXPECT_EQ(Queue(cow), queue);
    EXPECT_EQ(cow.currentAnim, anim);
}

TEST_F(CowTest, TheAppearSlideComesInFromLeftAndBelow)
{
    cow.buyPause = 0.5f;
    cow.SetHighlight(1, 0.0f);
    cow.Update(0.3f);
    EXPECT_EQ(cow.alpha, 0.0f);
    // The step that crosses the pause of 0.5 s still shows nothing, as with the birds.
    cow.Update(0.3f);
    EXPECT_EQ(cow.alpha, 0.0f);
    cow.Update(0.01f);
    // The cow does not fade: it is fully visible from the first step of the slide, and only its
    // offset changes.
    EXPECT_EQ(cow.alpha, 1.0f);
    EXPECT_NEAR(cow.appearX, -40.0f, 0.5f);
    EXPECT_NEAR(cow.appearY, 40.0f, 0.5f);
    // Stops as soon as the slide is over. The limit of 120 steps, 1.2 s, keeps a slide that never
    // ended from hanging the test.
    for (int i = 0; i < 120 && cow.highlightMode; ++i)
        cow.Update(0.01f);
    EXPECT_EQ(cow.highlightMode, 0);
    // Compared exactly: the end must set both offsets to zero, as a small remainder would leave
    // the cow beside its place for good.
    EXPECT_EQ(cow.appearX, 0.0f);
    EXPECT_EQ(cow.appearY, 0.0f);
}

TEST_F(CowTest, ACowWithoutAnimationsFinishesItsFrame)
{
    Cow bare("Bare");
    bare.Update(0.1f);
    bare.Update(0.1f);
    // An unplayable animation must neither stop the frame nor leave the queue empty, and the log
    // has to say that it was not found.
    EXPECT_FALSE(bare.actions.empty());
    EXPECT_NE(log.Text().find("No such animation"), std::string::npos);
}

} // namespace
