// Tom: his settings file, his runs and falls, his box for the mouse, his
// stand animations, his messages and his element of the ranch file.
#include "people/Tom.h"

#include "GameTestSupport.h"
#include "../core/FilesTestUtil.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Every element Tom reads, with three fall points ("Fence" has no Pos3).
const char* const kSettings = R"(<TomSettings>
  <ContinueAnimForText/><WalkAnimV><WalkAnimVOne v="60"/><WalkAnimVOne v="0"/></WalkAnimV>
  <RunAnimV><RunAnimVOne v="120"/></RunAnimV>
  <TalkWindowOffset/>
  <FallAnim name="Tom_Fall1"/><FallAnim name="Tom_Fall2"/>
  <PeopleObjects>
    <Object name="Net"><StartPos x="300" y="400"/>
      <ProjectTexture id="a"/><ProjectTexture id="b"/><ProjectTexture id="c"/><ProjectTexture id="d"/>
      <ProjectTexture id="e"/><ProjectTexture id="f"/><ProjectTexture id="g"/><ProjectTexture id="h"/></Object>
    <Object name="Short"><StartPos x="1" y="2"/>
      <ProjectTexture id="a"/><ProjectTexture id="b"/><ProjectTexture id="c"/></Object>
    <Object><StartPos x="1" y="2"/></Object>
  </PeopleObjects>
  <Train><Point name="Hello" x="10" y="20" arrow="3"/><Point name="Hello" x="11" y="21" arrow="4"/></Train>
  <Behaviour>
    <OutPurchasePoints/><ActiveTalking/><PackTalking/><Talking/><StateProbability/>
    <FallPoints>
      <Point name="Fence" arrow="2"><Pos1 x="100" y="100"/><Pos2 x="200" y="300"/></Point>
      <Point name="Pond" arrow="1"><Pos1 x="1" y="2"/><Pos2 x="3" y="4"/><Pos3 x="50" y="60"/></Point>
      <Point name="Pond" arrow="3"><Pos1 x="5" y="6"/><Pos2 x="7" y="8"/></Point>
      <Point name="Broken" arrow="1"><Pos1 x="5" y="6"/></Point>
    </FallPoints>
    <QuestPoints>
      <Quest0><FindPoint nameItem="Key" needRun="true" arrow="2"><Pos x="1" y="2"/><Pos x="3" y="4"/></FindPoint></Quest0>
      <Other><UsePoint toItem="Door" fromItem="Key" needRun="True" arrow="1" time="2.5" anim="Tom_Hlopaet"
        text="T1"><Pos x="5" y="6"/></UsePoint></Other>
    </QuestPoints>
    <ButterflyPoints><Point x="400" y="500"/><Point x="410" y="510"/></ButterflyPoints>
    <CatchChickenPoints><Point name="C" nameFallPoint="Fence" nameFallPoint2="Pond" state="Run" numRound="2"
      arrowFall="2" arrowFall2="6"><PosWalk x="1" y="1"/><PosSlink x="2" y="2"/><PosChicken x="3" y="3"/></Point>
    </CatchChickenPoints>
    <RogatkaPoints><Point name="R" arrow="1" shootCount="3" whatHappend="Window" minDisp="1.5" maxDisp="4"
      nameObject="House"><PosTom x="1" y="1"/><PosStone x="2" y="2"/><PosStone x="3" y="3"/>
      <PosPopal x="4" y="4"/><PosNePopal x="5" y="5"/></Point></RogatkaPoints>
    <TalkWithChickenPoints><Point name="T" arrowTom="1" arrowChicken="5"><PosTom x="1" y="1"/>
      <PosChicken x="2" y="2"/></Point></TalkWithChickenPoints>
    <PlayDogPoints><Point name="D" arrowTom="2" arrowDog="6"><PosTom x="1" y="1"/><PosDog x="2" y="2"/>
      <PosThrowBall x="3" y="3" arrow="4"/><PosThrowBall x="4" y="4" arrow="5"/></Point></PlayDogPoints>
    <KickBallPoints><Point name="K" arrowTom="3"><PosTom x="1" y="1"/><PosBall x="2" y="2"/></Point>
    </KickBallPoints>
  </Behaviour>
</TomSettings>)";

// Gives each test its own Tom at (400, 300) with an open Lua state, and captures the log and the
// error boxes. The settings are not loaded here: a test that needs fall points, quest points or
// objects calls Load first, and a test without that call runs on what Tom has from his
// constructor.
class TomTest : public ::testing::Test
{
protected:
    TomTest()
    {
        // A static flag, so it is set for the process and stays set after this Tom is gone.
        PersParent::mapsLoaded = true;
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        // The two functions return names without a number at the end. The number of the direction
        // is added by Tom, which is why the stand tests expect "Tom_Idle3" for direction 3.
        RunLuaString("function TomGetNameIdleAnim(t) return 'Tom_Idle' end\n"
                     "function TomGetNameIdleAnimForTalk(t) return 'Tom_IdleTalk' end\n");
        // Several tests reckon from this place without setting it again: the mouse box is measured
        // from x 400, and the home test puts home at exactly (400, 300).
        tom.x = 400.0f;
        tom.y = 300.0f;
    }
    // The body of the destructor runs before the members are destroyed, so the Lua state is closed
    // while Tom still exists, and he is destroyed after it.
    ~TomTest() override { Core::CloseLuaState(); }

    // The vector holds just the characters of the text, with no null character added at the end.
    void Load(const std::string& text)
    {
        tom.LoadSettingsText(std::vector<char>(text.begin(), text.end()), "Tom_Settings.xml");
    }
    // Counts the places where the piece begins in everything logged since the fixture was made,
    // not just since the last call. The search moves on by one character, so overlapping matches
    // would count separately.
    int Count(const std::string& piece) const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    // Puts a default animation under each name, which is enough where a test asks only whether Tom
    // has an animation of that name.
    void GiveAnimations(const Strings& names)
    {
        for (const std::string& name : names)
            tom.animations[name] = std::make_shared<Render::StreamingAnimation>();
    }

    // Declared before Tom, so the capture is already running while he is constructed and still
    // running while he is destroyed.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    Tom tom;
};

} // namespace

TEST_F(TomTest, HisSettingsFile)
{
    Load(kSettings);
    EXPECT_EQ(tom.runAnimRates, std::vector<float>{120.0f});
    EXPECT_EQ(tom.fallAnimations.size(), 2u);
    // The short object and the nameless one are reported and skipped.
    ASSERT_EQ(tom.usableObjects.size(), 1u);
    EXPECT_EQ(tom.usableObjects["Net"].textures.size(), 8u);
    EXPECT_EQ(tom.usableObjects["Net"].place, IPoint(300, 400));
    // The file gives this object no direction; 1 is the value it has then.
    EXPECT_EQ(tom.usableObjects["Net"].direction, 1);
    EXPECT_EQ(Count("Short needs eight ProjectTexture"), 1);
    EXPECT_EQ(Count("missing Object name or StartPos"), 1);
    // The later tutorial point of a name replaces the earlier.
    EXPECT_EQ(tom.tutorialPoints["Hello"].first, IPoint(11, 21));
    EXPECT_EQ(tom.tutorialPoints["Hello"].second, 4);

    ASSERT_EQ(tom.fallPoints.size(), 3u);
    // (-1, -1) marks a fall point without a Pos3. The fall then works out its own end from the
    // arrow.
    EXPECT_EQ(tom.fallPoints[0].pos3, IPoint(-1, -1));
    EXPECT_EQ(tom.fallPoints[1].pos3, IPoint(50, 60));
    // "Broken" lacks Pos2 and is dropped with one report, which leaves three of the four points.
    EXPECT_EQ(Count("missing FallPoints Point"), 1);

    // Two quests: the second has only a use point and keeps its place among
    // the find points; "True" is not "true".
    ASSERT_EQ(tom.questFindPoints.size(), 2u);
    // The find lists and the use lists share one index, the position of the quest in the file. A
    // quest with only one sort of point must still add an empty list of the other sort, or the
    // later quests would shift.
    ASSERT_EQ(tom.questUsePoints.size(), 2u);
    ASSERT_EQ(tom.questFindPoints[0].size(), 1u);
    EXPECT_TRUE(tom.questFindPoints[0][0].needRun);
    EXPECT_EQ(tom.questFindPoints[0][0].points.size(), 2u);
    EXPECT_TRUE(tom.questFindPoints[1].empty());
    EXPECT_TRUE(tom.questUsePoints[0].empty());
    ASSERT_EQ(tom.questUsePoints[1].size(), 1u);
    const QuestPoint& use = tom.questUsePoints[1][0];
    EXPECT_FALSE(use.needRun);
    EXPECT_EQ(use.item, "Door");
    EXPECT_EQ(use.fromItem, "Key");
    EXPECT_FLOAT_EQ(use.time, 2.5f);
    EXPECT_EQ(use.anim, "Tom_Hlopaet");

    EXPECT_EQ(tom.butterflyPoints.size(), 2u);
    ASSERT_EQ(tom.catchChickenPoints.size(), 1u);
    EXPECT_EQ(tom.catchChickenPoints[0].arrowFall2, 6);
    ASSERT_EQ(tom.rogatkaPoints.size(), 1u);
    EXPECT_EQ(tom.rogatkaPoints[0].stones.size(), 2u);
    EXPECT_FLOAT_EQ(tom.rogatkaPoints[0].minDisp, 1.5f);
    ASSERT_EQ(tom.playDogPoints.size(), 1u);
    EXPECT_EQ(tom.playDogPoints[0].throwPoints.size(), 2u);
    // A throw point is a pair of place and arrow, so second is the arrow of the second
    // PosThrowBall.
    EXPECT_EQ(tom.playDogPoints[0].throwPoints[1].second, 5);
    EXPECT_EQ(tom.talkWithChickenPoints.size(), 1u);
    ASSERT_EQ(tom.kickBallPoints.size(), 1u);
    EXPECT_EQ(tom.kickBallPoints[0].ballPoints.size(), 1u);

    // Read again, the tables are refilled, not appended to.
    Load(kSettings);
    EXPECT_EQ(tom.fallPoints.size(), 3u);
    EXPECT_EQ(tom.questFindPoints.size(), 2u);
}

TEST_F(TomTest, RunFallNormalisesTheArrowAndFindsThePoint)
{
    Load(kSettings);
    // The number in the animation name is the arrow of the point that was found, not the arrow
    // asked for. Arrow 6 becomes 8 - 6 = 2 and is mirrored, so "Fence" gives "Tom_Fall2" mirrored.
    // "Pond" has no arrow 2, so asking for 2 ends at its arrow 1. Values outside 0 to 7 are
    // accepted too: -1 acts like 0, and 8 acts like 7.
    const struct Case {
        const char* name;
        int arrow;
        int index;
        const char* animation;
        bool mirrored;
    } cases[] = {
        {"Fence", 2, 0, "Tom_Fall2", false}, {"Fence", 6, 0, "Tom_Fall2", true},
        {"Pond", 4, 2, "Tom_Fall3", false},  {"Pond", 0, 1, "Tom_Fall1", false},
        {"Pond", -1, 1, "Tom_Fall1", false}, {"Pond", 7, 1, "Tom_Fall1", true},
        {"Pond", 2, 1, "Tom_Fall1", false},  {"Fence", 1, 0, "Tom_Fall2", false},
        {"Fence", 5, 0, "Tom_Fall2", true},  {"Pond", 8, 1, "Tom_Fall1", true},
    };
    for (const Case& k : cases) {
        tom.actions.clear();
        tom.RunFall(k.name, k.arrow);
        ASSERT_EQ(tom.actions.size(), 3u) << k.name << " " << k.arrow;
        const FallPoint& point = tom.fallPoints[static_cast<std::size_t>(k.index)];
        EXPECT_EQ(tom.actions[0].type, 3);
        EXPECT_EQ(tom.actions[0].target, point.pos1);
        // The run to the first place leaves the final direction open with -1. Only the run to the
        // second place ends facing the arrow of the point, ready for the fall.
        EXPECT_EQ(tom.actions[0].direction, -1);
        EXPECT_EQ(tom.actions[1].target, point.pos2);
        EXPECT_EQ(tom.actions[1].direction, point.arrow);
        const ActionRecord& fall = tom.actions[2];
        EXPECT_EQ(fall.type, 7);
        EXPECT_EQ(fall.name, k.animation) << k.name << " " << k.arrow;
        EXPECT_EQ(fall.mirrored, k.mirrored) << k.name << " " << k.arrow;
        EXPECT_EQ(fall.fallPoint, k.index);
        EXPECT_EQ(fall.count, 1);
    }
    // No point of that name with any arrow: reported, nothing queued.
    tom.actions.clear();
    tom.RunFall("Nowhere", 2);
    EXPECT_TRUE(tom.actions.empty());
    // The number at the end of the report is 4 although 2 was passed in, so it must not be read as
    // the caller's arrow.
    EXPECT_EQ(Count("No such fall point: Nowhere4"), 1);
}

TEST_F(TomTest, TheFallEndsByItsPointOrArrow)
{
    Load(kSettings);
    // A slanted fall covers 100 px at 30 degrees: about 86.6 across and 50 down or up. The
    // constant is slightly less than pi, so s comes out just under 50 and 300 + s is cut to 349,
    // not 350. The expected targets therefore need the same constant as the fall itself.
    const float c = 100.0f * std::cos(3.14159f / 6.0f), s = 100.0f * std::sin(3.14159f / 6.0f);
    // Arrow 2 falls 100 px along x, to the left as it stands and to the right when mirrored.
    // Arrows 1 and 3 also change y, by -s and +s. A Pos3 in the point overrides all of this, as
    // the last row shows with (50, 60).
    const struct Case {
        int arrow;
        bool mirrored;
        IPoint pos3;
        IPoint target;
    } cases[] = {
        {2, false, IPoint(-1, -1), IPoint(300, 300)},
        {2, true, IPoint(-1, -1), IPoint(500, 300)},
        {1, false, IPoint(-1, -1), IPoint(static_cast<int>(400 - c), static_cast<int>(300 - s))},
        {3, true, IPoint(-1, -1), IPoint(static_cast<int>(400 + c), static_cast<int>(300 + s))},
        {2, false, IPoint(50, 60), IPoint(50, 60)},
    };
    for (const Case& k : cases) {
        tom.fallPoints[0].arrow = k.arrow;
        tom.fallPoints[0].pos3 = k.pos3;
        tom.actions.clear();
        // The fraction shows that the start is cut to whole pixels: 400.6 gives 400, where
        // rounding would give 401. The targets are reckoned from the cut value.
        tom.x = 400.6f;
        tom.y = 300.0f;
        tom.AddFallAction("Tom_Fall2", 0, k.mirrored);
        tom.StartFirstAction();
        EXPECT_EQ(tom.moveKind, 6);
        EXPECT_EQ(tom.fallStart, IPoint(400, 300));
        EXPECT_EQ(tom.fallTarget, k.target) << k.arrow << " " << k.mirrored;
    }
    // The slide spans the first second, eased out, and stops on the target
    // while the fall animation (one frame of 10 s here) still plays.
    auto fall = std::make_shared<Render::StreamingAnimation>();
    fall->SetFrameTime(10.0f);
    tom.fallAnimations["Tom_Fall2"] = fall;
    tom.fallPoints[0].arrow = 2;
    tom.fallPoints[0].pos3 = IPoint(-1, -1);
    tom.actions.clear();
    tom.x = 400.0f;
    tom.AddFallAction("Tom_Fall2", 0, false);
    tom.StartFirstAction();
    float previous = 400.0f;
    // 59 steps of 1/60 s stay inside the first second, so x must get smaller at each step and may
    // not yet have reached 300.
    for (int frame = 0; frame < 59; ++frame) {
        tom.Update(1.0f / 60.0f);
        EXPECT_LT(tom.x, previous) << frame;
        previous = tom.x;
    }
    EXPECT_GT(tom.x, 300.0f);
    // Two more steps, not one, because sixty float steps of 1/60 may add up to slightly less than
    // a second. After 61 the slide is over in either case.
    tom.Update(1.0f / 60.0f);
    tom.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(tom.x, 300.0f);
    EXPECT_FLOAT_EQ(tom.y, 300.0f);
    EXPECT_EQ(tom.moveKind, 6);
    // The action ends with its animation and not with its slide, so it is still at the front of
    // the queue.
    EXPECT_EQ(tom.actions.size(), 1u);
}

TEST_F(TomTest, AFallWhosePointWentWithAReloadDoesNotSlide)
{
    // Nothing was loaded, so there are no fall points and index 4 lies past the end. The index in
    // a queued fall is looked up when the fall starts, not when it is added.
    tom.AddFallAction("Tom_Fall2", 4, false);
    tom.StartFirstAction();
    EXPECT_EQ(Count("No fall point 4"), 1);
    EXPECT_EQ(tom.fallTarget, tom.fallStart);
    // Without its animation the fall is over at once, and the next action starts.
    tom.Update(1.0f / 60.0f);
    ASSERT_FALSE(tom.actions.empty());
    // What comes next is left open. The test asks only that the fall is no longer in front and
    // that Tom has left its kind of movement.
    EXPECT_NE(tom.actions.front().type, 7);
    EXPECT_NE(tom.moveKind, 6);
    EXPECT_FLOAT_EQ(tom.x, 400.0f);
}

TEST_F(TomTest, HisWalksOfTheOtherKinds)
{
    tom.RunTo(IPoint(1, 2), 3, 2.0f);
    tom.SlinkTo(IPoint(3, 4), -1, 1.0f);
    tom.RunChickenTo(IPoint(5, 6), 5, 0.5f);
    ASSERT_EQ(tom.actions.size(), 3u);
    EXPECT_EQ(tom.actions[0].type, 3);
    EXPECT_EQ(tom.actions[0].target, IPoint(1, 2));
    EXPECT_EQ(tom.actions[0].direction, 3);
    EXPECT_FLOAT_EQ(tom.actions[0].walkSpeed, 2.0f);
    EXPECT_EQ(tom.actions[1].type, 4);
    EXPECT_EQ(tom.actions[2].type, 5);

    // Home: a run there, or a wait when he is on it.
    tom.actions.clear();
    tom.homePlace = IPoint(400, 300);
    tom.ReturnToPlace();
    ASSERT_EQ(tom.actions.size(), 1u);
    EXPECT_EQ(tom.actions[0].type, 0);
    // One pixel away from home is enough for a run. The earlier wait is still queued, so the new
    // action is looked for at the back.
    tom.x = 401.0f;
    tom.ReturnToPlace();
    EXPECT_EQ(tom.actions.back().type, 3);
}

TEST_F(TomTest, FadedOutHeNeitherMovesNorRunsHisQueue)
{
    tom.alpha = 0.0f;
    tom.Wait(0.1f);
    // A step of 1 s is ten times the wait, yet the wait has not even started: at alpha 0 the queue
    // stands still.
    tom.Update(1.0f);
    EXPECT_FALSE(tom.actions.front().started);
    tom.alpha = 1.0f;
    tom.Update(1.0f / 60.0f);
    EXPECT_TRUE(tom.actions.empty() || tom.actions.front().started);
}

TEST_F(TomTest, WhileHisScriptIsNotLoadedHeStandsUnreported)
{
    tom.Update(1.0f / 60.0f);
    EXPECT_TRUE(tom.actions.empty());
    EXPECT_EQ(Count("Tom_Logic"), 0);
    // Once it is there, it chooses (here it queues nothing: a wait stands in).
    RunLuaString("function Tom_Logic() end\n");
    tom.Update(1.0f / 60.0f);
    // The queue must not stay empty after the script was asked, so Tom adds a wait when the
    // function queued nothing.
    EXPECT_EQ(tom.actions.size(), 1u);
    EXPECT_EQ(Count("Tom_Logic queued no action"), 1);
}

TEST_F(TomTest, HisBoxForTheMouse)
{
    // The box runs from x - 25 to x + 24 and from y to y + 59, so it is 50 by 60 with the far
    // edges left out. For x 400 that accepts 375 to 424. The last two rows show a limit on height
    // as well: a point at his own y still counts at 731 but not at 732.
    const struct Case {
        float y;
        IPoint point;
        bool over;
    } cases[] = {
        {300.0f, IPoint(375, 300), true}, {300.0f, IPoint(374, 300), false}, {300.0f, IPoint(424, 359), true},
        {300.0f, IPoint(425, 300), false}, {300.0f, IPoint(400, 360), false}, {300.0f, IPoint(400, 299), false},
        {731.0f, IPoint(400, 731), true},  {732.0f, IPoint(400, 732), false},
    };
    for (const Case& k : cases) {
        tom.y = k.y;
        // The same Tom is used for all rows, so a row outside the box after one inside it also
        // checks that both flags are cleared again.
        tom.MouseMove(k.point);
        EXPECT_EQ(tom.underMouse, k.over) << k.point.x << "," << k.point.y;
        EXPECT_EQ(tom.mouseOver, k.over);
    }
}

TEST_F(TomTest, HisStandAnimationFollowsWhatHeDid)
{
    GiveAnimations({"Tom_Neytral3", "Tom_StayWithNet3", "Tom_PlayBall3", "Tom_DanceOne3", "Tom_ToDanceOne3",
                    "Tom_StayRogatka3", "Tom_ToRogatka3", "Tom_Rogatka3", "Tom_HandUp3", "Tom_ToHandUp1",
                    "Tom_TalkPlayerOne3", "Tom_ToTalkPlayer1", "Tom_StayNearWall3", "Tom_ToStayNearWall1",
                    "Tom_Idle3", "Tom_IdleTalk3", "Tom_Other3"});
    // The stand depends on the animation just played, the way it was played, the object in hand
    // and whether he talks. "Tom_ToDanceOne3" played forwards leaves him in the dance pose, while
    // played in reverse it takes him back to the idle stand. "Tom_ToStayNearWall1" is the other
    // way round: after its reverse he stands by the wall.
    const struct Case {
        const char* current;
        bool reversed;
        const char* held;
        bool talking;
        const char* stand;
    } cases[] = {
        {"Tom_Other3", false, "Net", false, "Tom_StayWithNet3"},
        {"Tom_Other3", false, "Ball", false, "Tom_PlayBall3"},
        {"Tom_ToDanceOne3", false, "", false, "Tom_DanceOne3"},
        {"Tom_ToDanceOne3", true, "", false, "Tom_Idle3"},
        {"Tom_ToRogatka3", false, "", false, "Tom_StayRogatka3"},
        {"Tom_Rogatka3", true, "", false, "Tom_StayRogatka3"},
        {"Tom_ToHandUp1", false, "", false, "Tom_HandUp3"},
        {"Tom_ToTalkPlayer1", false, "", false, "Tom_TalkPlayerOne3"},
        {"Tom_ToStayNearWall1", true, "", false, "Tom_StayNearWall3"},
        {"Tom_Other3", false, "", false, "Tom_Idle3"},
        {"Tom_Other3", false, "", true, "Tom_IdleTalk3"},
        // Not one of his animations: the plain stand.
        {"Unknown3", false, "", false, "Tom_Neytral3"},
    };
    for (const Case& k : cases) {
        tom.currentAnim = k.current;
        tom.reversed = k.reversed;
        tom.heldObject = k.held;
        // The direction supplies the 3 of the expected names, also where the animation before
        // ended in 1.
        tom.direction = 3;
        tom.talkQueue.clear();
        if (k.talking)
            tom.talkQueue.push_back(TalkItem());
        // Set to something other than 0, so that the check below shows the stand resetting it.
        tom.moveKind = 2;
        tom.StartStandAnim(1.0f);
        EXPECT_EQ(tom.currentAnim, k.stand) << k.current << " " << k.reversed << " " << k.held;
        EXPECT_FALSE(tom.reversed);
        EXPECT_EQ(tom.moveKind, 0);
    }
}

TEST_F(TomTest, MovingWithAnObjectHeCannotCarryIsReportedOncePerName)
{
    tom.heldObject = "Box";
    for (int frame = 0; frame < 5; ++frame)
        tom.DrawWalkFrame(2);
    tom.heldObject = "Shovel";
    tom.DrawWalkFrame(2);
    tom.heldObject = "Net";
    tom.DrawWalkFrame(6);
    EXPECT_EQ(Count("Tom can't go with such object as: Box"), 1);
    EXPECT_EQ(Count("Tom can't go with such object as: Shovel"), 1);
    EXPECT_EQ(Count("such object as: Net"), 0);
    // Directions above 4 use the drawing of 8 minus the direction, mirrored: 6 becomes 2.
    EXPECT_EQ(tom.lastOffsetAnim, "Tom_RunNet2");
    EXPECT_TRUE(tom.mirrored);
    // A walk rate missing or not above 0 is 1.0, reported once.
    tom.heldObject.clear();
    tom.walkAnimRates = {60.0f, 0.0f};
    // Directions 1 and 7 share entry 1, whose rate is 0, and direction 4 lies past the two
    // entries. That makes two reports from four calls.
    for (int d : {1, 7, 1, 4})
        tom.SetMoveAnim(d, 3.0f);
    EXPECT_EQ(Count("No walk rate above 0"), 2);
}

TEST_F(TomTest, HisMessagesAndSave)
{
    const struct {
        const char* data;
        int code;
    } behaviours[] = {{"TeachDog", 2}, {"PlayDog", 3}, {"GoInHouse", 5}, {"RandomWalking", 6}, {"Talk", 7},
                      {"Other", 7},    {"Quest", 8},   {"Dialog", 9},    {"None", 0}};
    for (const auto& b : behaviours) {
        tom.AcceptMessage(Message("SetBehaviour", b.data));
        EXPECT_EQ(tom.behaviourCode, b.code) << b.data;
    }
    // "Empty" stands for no text, so no phrase is queued.
    tom.AcceptMessage(Message("TalkText", "Empty"));
    EXPECT_TRUE(tom.talkQueue.empty());

    GardenObjectMap objects;
    tom.LinkObjects(objects, nullptr);
    EXPECT_EQ(tom.usableObjects["Ball"].object, nullptr);
    GardenObject ball("Ball");
    objects["Ball"] = &ball;
    tom.LinkObjects(objects, nullptr);
    // The link holds the address of the object in the map and does not own it, so the object has
    // to outlive its use by Tom.
    EXPECT_EQ(tom.usableObjects["Ball"].object, &ball);

    tom.savedYBound = 12.0f;
    tom.yBound = 99.0f;
    TiXmlElement element("Object");
    tom.SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("type"), "Tom");
    // Saving changes Tom himself: yBound goes from 99 back to the stored 12.
    EXPECT_FLOAT_EQ(tom.yBound, 12.0f);
    EXPECT_EQ(tom.netOffsets.size(), 8u);
    EXPECT_EQ(tom.netOffsets[6], IPoint(60, 0));
}

TEST_F(TomTest, TheRanchFileMakesHimWithHisSettings)
{
    filestest::ScratchFolder folder;
    filestest::WriteFile(folder.path / "Tom_Settings.xml", kSettings);
    // The parser writes into the text it is given and its nodes point into it, so the string is
    // not const and must live as long as the document.
    std::string text = "<Object name=\"Tom\" type=\"Tom\" x=\"5\" y=\"6\" yBound=\"0\"/>";
    rapidxml::xml_document<char> document;
    document.parse<0>(&text[0]);
    // The result is a plain pointer that the caller must delete. CreateTom is given no folder, so
    // the settings file has to be in place before this call.
    std::unique_ptr<GardenObject> made(CreateTom(document.first_node(), "Tom"));
    Tom* made_tom = dynamic_cast<Tom*>(made.get());
    ASSERT_NE(made_tom, nullptr);
    EXPECT_EQ(tomInstance, made_tom);
    EXPECT_EQ(made_tom->currentAnim, "Tom_Neytral0");
    EXPECT_EQ(made_tom->fallPoints.size(), 3u);
    made.reset();
    // The destructor clears the global pointer. It becomes null here even though the Tom of the
    // fixture still exists.
    EXPECT_EQ(tomInstance, nullptr);
}
