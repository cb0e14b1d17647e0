// The person base: its action queue, walking along a path, direction
// animations and the common settings reader.
#include "people/PeopleParent.h"
#include "TestPerson.h"
#include "BlankFrames.h"

#include "render/StreamingAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A person that records what it is told.
class TestPerson : public PeopleParent
{
public:
    TestPerson() : PeopleParent("Tester", 1) {}
    // The three lists grow together, so entry i of directions and times tells the facing and the
    // clock at the moment message i was delivered. "Move" is answered by repositioning the person
    // from inside the delivery, which lets a test change the action queue while Update is still
    // working on it.
    void AcceptMessage(const Message& message) override
    {
        // The behaviour choice announces each new behaviour; these tests
        // look at the queue's own messages.
        if (message.publisher == "SetBehaviour")
            return;
        received.push_back(message.publisher);
        directions.push_back(direction);
        times.push_back(clock);
        if (message.publisher == "Move")
            SetPosition(IPoint(10, 20));
    }
    void Step(float dt)
    {
        // The clock moves before Update, so a message sent during a step is stamped with the time
        // at the end of that step. With steps of 0.1 s this makes the recorded times late by up to
        // one step.
        clock += dt;
        Update(dt);
    }
    std::vector<std::string> received;
    std::vector<float> times;
    std::vector<int> directions;
    float clock = 0.0f;
};

class PersonTest : public ::testing::Test
{
protected:
    // The flag is static, so it belongs to no single person and keeps this value after the test.
    // The person member is already built when this body runs, but no test has stepped it yet.
    PersonTest() { PersParent::mapsLoaded = true; }
    void Run(float seconds, float dt = 0.05f)
    {
        // The small slack keeps rounding from adding a step: Run(3.0f, 0.1f) makes 30 steps even
        // if the summed t ends just below 3.0.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            person.Step(dt);
    }
    TestPerson person;
};

// The delays are relative, not measured from the start of the wait: A at 1.0 s and B one second
// after it give 2.0 s. The wait of 10 s is long enough to carry the three messages within the 3 s
// that are run.
TEST_F(PersonTest, TimedMessagesCountFromThePreviousOne)
{
    person.Wait(10.0f);
    person.AddMessageToLastAction(Message("A"), 1.0f);
    person.AddMessageToLastAction(Message("B"), 1.0f);
    person.AddMessageToLastAction(Message("C"), 0.0f);
    Run(3.0f, 0.1f);
    ASSERT_EQ(person.received, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_NEAR(person.times[0], 1.0f, 0.11f);
    EXPECT_NEAR(person.times[1], 2.0f, 0.11f);
    // A delay of 0 does not send C together with B. It leaves on the following update, one step of
    // 0.1 s later.
    EXPECT_NEAR(person.times[2], person.times[1] + 0.1f, 0.01f);
}

TEST_F(PersonTest, EndlessWaitEndsAfterNinetyNineSeconds)
{
    person.WaitOtherPerson();
    person.AddEndMessageToLastAction(Message("Done"));
    // 197 steps of 0.5 s stop at 98.5 s, just short of the limit, and the two steps below reach
    // 99.5 s. The end message therefore has to fall in that last second.
    Run(98.5f, 0.5f);
    EXPECT_TRUE(person.received.empty());
    Run(1.0f, 0.5f);
    EXPECT_EQ(person.received, (std::vector<std::string>{"Done"}));
}

// A message needs an action to hang on. With nothing queued, a plain wait (type 0) of one second
// is added to carry it, and pushCounter is still -1 afterwards.
TEST_F(PersonTest, EmptyQueueAttachAddsAOneSecondWait)
{
    person.AddStartMessageToLastAction(Message("Go"));
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_EQ(person.actions[0].type, 0);
    EXPECT_FLOAT_EQ(person.actions[0].time, 1.0f);
    EXPECT_EQ(person.pushCounter, -1);
}

TEST_F(PersonTest, TalkWaitWithoutTalkEndsAtOnceAndStateSixHoldsIt)
{
    person.WaitText();
    person.AddEndMessageToLastAction(Message("End"));
    // With the dialog state as constructed the talk wait finishes on its first update, however
    // short the step, and sends its end message.
    person.Step(0.01f);
    EXPECT_EQ(person.received, (std::vector<std::string>{"End"}));

    // Clearing removes whatever was queued after the first wait ended, so the new talk wait sits
    // at index 0, where the check below looks for it.
    person.actions.clear();
    person.dialogState = 6;
    person.WaitText();
    person.Step(0.01f);
    // In state 6 the same short step leaves the talk wait (type 1) at the front of the queue, so
    // the talk and not the time decides when it ends.
    ASSERT_FALSE(person.actions.empty());
    EXPECT_EQ(person.actions[0].type, 1);
}

TEST_F(PersonTest, ShortWalkEndsWithoutMovingAndFacesTheDirection)
{
    person.x = 100.0f;
    person.y = 100.0f;
    // The target is one pixel away, too near to be walked: the action still ends normally and
    // sends "Arrived", but x stays 100 and is not snapped to 101.
    person.WalkTo(IPoint(101, 100), 6, 1.0f);
    person.AddEndMessageToLastAction(Message("Arrived"));
    person.Step(0.05f);
    person.Step(0.05f);
    EXPECT_EQ(person.received, (std::vector<std::string>{"Arrived"}));
    EXPECT_FLOAT_EQ(person.x, 100.0f);
    // The direction was noted when "Arrived" came in, so the facing given to WalkTo is already set
    // by the time the end message is sent.
    EXPECT_EQ(person.directions[0], 6);
}

// The start message goes out from within Update, and the person answers it with SetPosition, which
// empties the queue. Update must therefore not go on using the action it was handling once the
// message has been delivered. The second wait gives the clearing something to drop besides the
// running action.
TEST_F(PersonTest, SetPositionInsideAStartMessageIsSafe)
{
    person.Wait(5.0f);
    person.AddStartMessageToLastAction(Message("Move"));
    person.Wait(5.0f);
    person.Step(0.05f);
    EXPECT_FLOAT_EQ(person.x, 10.0f);
    EXPECT_FLOAT_EQ(person.y, 20.0f);
    // The cleared queue was refilled by the behaviour choice.
    ASSERT_FALSE(person.actions.empty());
    // Two more seconds of steps run on the refilled queue; here it is enough that they pass
    // without a crash.
    Run(2.0f);
}

TEST_F(PersonTest, CountedAnimationWithoutFramesEndsAfterItsCount)
{
    // No animation named "Jump3" is loaded, so there are no frames to count cycles by. One update
    // then counts as one cycle: after two steps nothing has been sent, and the third step ends the
    // action.
    person.AddAnimByCountAction("Jump3", 1.0f, 3, false);
    person.AddEndMessageToLastAction(Message("Jumped"));
    person.Step(0.05f);
    person.Step(0.05f);
    EXPECT_TRUE(person.received.empty());
    person.Step(0.05f);
    EXPECT_EQ(person.received, (std::vector<std::string>{"Jumped"}));
    EXPECT_EQ(person.direction, 3);
}

using FakeFrames = testsupport::BlankFrames;

TEST_F(PersonTest, CountedAnimationPlaysItsCyclesForwardsOrBackwards)
{
    for (bool backwards : {false, true}) {
        person.actions.clear();
        person.received.clear();
        // The test keeps its own pointer to the animation that the person plays, so it can read
        // the current frame between steps.
        auto animation = std::make_shared<Render::StreamingAnimation>(std::make_shared<FakeFrames>(5));
        person.animations["Jump3"] = animation;
        if (backwards)
            person.AddReversedAnimAction("Jump3", 1.0f, 3, false);
        else
            person.AddAnimByCountAction("Jump3", 1.0f, 3, false);
        person.AddEndMessageToLastAction(Message("Jumped"));
        // Steps along the play direction, and the jumps back of the restarts.
        int along = 0, restarts = 0;
        // -1 marks that no frame has been read yet, so the first reading is not compared with
        // anything.
        int frame = -1;
        // The limit of 200 steps, a little over four seconds, lets the test fail instead of
        // hanging if the end message never comes.
        for (int i = 0; i < 200 && person.received.empty(); ++i) {
            person.Step(1.0f / 48.0f);
            const int now = animation->GetCurrentFrame();
            // A change in the play direction counts as along, one against it as a restart.
            // Forwards, 3 to 4 is along and 4 to 0 a restart; backwards, 1 to 0 is along and 0 to
            // 4 a restart. Three cycles thus give two restarts. Five frames allow at most four
            // steps along per cycle, 12 in total, and the lower bound of 6 leaves room for skipped
            // frames.
            if (frame >= 0 && now != frame)
                ((now < frame) == backwards ? along : restarts) += 1;
            frame = now;
        }
        EXPECT_EQ(person.received, (std::vector<std::string>{"Jumped"})) << backwards;
        EXPECT_EQ(restarts, 2) << backwards;
        EXPECT_GE(along, 6) << backwards;
        EXPECT_EQ(person.direction, 3);
    }
}

TEST(PersonPlacing, SetPositionLeavesSeatsStandsAndPutsTheHeldObjectAway)
{
    // This test does not use the PersonTest fixture, so it has to set the flag itself.
    PersParent::mapsLoaded = true;
    struct Case {
        const char* name;
        const char* anim;
        bool chair;
        const char* message;
        const char* standing;
    };
    // The seat shows in two ways: by the name of the current animation (Hammock, RockingChair) or
    // by the onChair flag, as with the dog, whose animation is a run. The last two sit nowhere and
    // send nothing. The standing animation depends on the person, and the cow keeps the one it
    // had.
    const Case cases[] = {
        {"Tom", "Hammock5", false, "StandGamak", "Tom_Neytral0"},
        {"Dog", "Dog_Run3", true, "StandChair", "Dog_Stand1"},
        {"Linda", "RockingChair7", false, "StandChair", "Linda_Ochki0"},
        {"LittlePeople", "Dig2", false, "", "Neytral1"},
        {"Cow", "Eat2", false, "", "Eat2"},
    };
    for (const Case& c : cases) {
        persontest::TestPerson person(c.name);
        person.currentAnim = c.anim;
        person.onChair = c.chair;
        person.usableObjects["Leyka"] = UsableObject();
        person.heldObject = "Leyka";
        person.Wait(5.0f);
        person.SetPosition(IPoint(300, 200));
        // An empty message in the table means that nothing may be sent, so the expected list is
        // empty and does not hold one empty string.
        EXPECT_EQ(person.received, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(person.currentAnim, c.standing) << c.name;
        // The wait queued above is gone, and since no Update runs here nothing new has been queued
        // in its place.
        EXPECT_TRUE(person.actions.empty());
        EXPECT_FLOAT_EQ(person.x, 300.0f);
        EXPECT_FLOAT_EQ(person.y, 200.0f);
        EXPECT_TRUE(person.heldObject.empty());
        // With the person put at (300, 200) the object ends up at (203, 455), 97 less in x and 255
        // more in y. It is also marked as placed and is no longer held.
        EXPECT_EQ(person.usableObjects["Leyka"].place.x, 203);
        EXPECT_EQ(person.usableObjects["Leyka"].place.y, 455);
        EXPECT_TRUE(person.usableObjects["Leyka"].placed);
    }
}

TEST_F(PersonTest, HitTestIncludesTheFarEdge)
{
    person.x = 50.0f;
    person.y = 60.0f;
    // The box starts at the person's position (50, 60). The point 50 + 100 = 150 still hits and
    // 151 does not, and 60 + 100 = 160 still hits in y.
    EXPECT_TRUE(person.HitTest(IPoint(150, 60)));
    EXPECT_FALSE(person.HitTest(IPoint(151, 60)));
    EXPECT_TRUE(person.HitTest(IPoint(50, 160)));
}

TEST_F(PersonTest, OffsetsByPersonName)
{
    struct Case {
        const char* name;
        bool mirror;
        IPoint offset;
    };
    const Case cases[] = {{"Vurir", false, IPoint(-110, -95)}, {"Cow", true, IPoint(-120, -95)},
                          {"Tom", true, IPoint(-115, -90)},    {"Chicken", true, IPoint(-35, -10)},
                          {"Induk", false, IPoint(-37, -17)},  {"Dog", true, IPoint(-123, -127)},
                          {"Linda", true, IPoint(-60, -15)},   {"Tester", false, IPoint(0, 0)}};
    // One person is renamed for each case. "Any" has no entry in animOffsets yet, so the result
    // comes from the name alone, and a name without an offset of its own gives (0, 0).
    for (const Case& c : cases) {
        person.personName = c.name;
        const IPoint got = person.GetAnimOffset("Any", c.mirror);
        EXPECT_EQ(got.x, c.offset.x) << c.name;
        EXPECT_EQ(got.y, c.offset.y) << c.name;
    }
    person.personName = "Tester";
    // The pair holds the plain offset first and the mirrored one second, so asking for the
    // mirrored one gives -3.
    person.animOffsets["Any"] = {IPoint(3, 4), IPoint(-3, 4)};
    EXPECT_EQ(person.GetAnimOffset("Any", true).x, -3);
}

// ---- walking ---------------------------------------------------------------------

PathStep Step(int x, int y, int dir, float rate, float length)
{
    // Direction, rate and length describe the leg that leaves this point. The tests below close a
    // path with a point of direction -1 and length 0, from which no leg starts.
    PathStep s;
    s.x = x;
    s.y = y;
    s.direction = dir;
    s.rate = rate;
    s.length = length;
    return s;
}

TEST_F(PersonTest, OneStepPathEndsTheWalk)
{
    person.x = 7.0f;
    person.path = {Step(100, 100, -1, 1.0f, 0.0f)};
    person.walking = true;
    // A single point has no leg to walk. The call returns -1 and ends the walk without moving the
    // person to that point, so x stays 7 and does not become 100.
    EXPECT_EQ(person.UpdateWalk(0.1f), -1);
    EXPECT_FALSE(person.walking);
    EXPECT_FLOAT_EQ(person.x, 7.0f);
}

TEST_F(PersonTest, MoveKindsScaleProgress)
{
    // At rate 1 a step of 0.1 s gives a progress of 0.1 for kind 2. Kinds 3 and 4 go three times
    // as fast, and kind 5 goes at 0.3 of that speed.
    for (auto kind : {std::make_pair(3, 0.3f), std::make_pair(4, 0.3f), std::make_pair(5, 0.03f), std::make_pair(2, 0.1f)}) {
        person.path = {Step(0, 0, 0, 1.0f, 100.0f), Step(100, 0, -1, 1.0f, 0.0f)};
        person.walkProgress = 0.0f;
        person.moveKind = kind.first;
        person.walking = false;
        person.UpdateWalk(0.1f);
        EXPECT_NEAR(person.walkProgress, kind.second, 1e-4f) << kind.first;
    }
}

TEST_F(PersonTest, WalkSpeedEasesToItsTarget)
{
    // The low rate keeps the person on the first leg for the whole second that is run, so the end
    // of the path cannot disturb the speed.
    person.path = {Step(0, 0, 0, 0.01f, 100.0f), Step(100, 0, -1, 1.0f, 0.0f)};
    person.walking = false;
    // This call passes no time; it lets the walk begin before the target speed is changed.
    person.UpdateWalk(0.0f);
    person.targetWalkSpeed = 2.0f;
    for (int i = 0; i < 10; ++i)
        person.UpdateWalk(0.1f);
    EXPECT_NEAR(person.walkSpeed, 2.0f, 1e-4f);
}

TEST_F(PersonTest, CornerIsContinuousAndBlendsAtTheBoundary)
{
    const std::vector<PathStep> corner = {Step(0, 0, 2, 1.0f, 100.0f), Step(100, 0, 0, 1.0f, 100.0f),
                                          Step(100, 100, -1, 1.0f, 0.0f)};
    person.path = corner;
    person.walking = true;
    // Progress is a fraction of the leg, so on a leg of 100 this is a hundredth of a pixel before
    // the corner. The step of 2e-4 s at rate 1 further down carries it over 1.0 and onto the next
    // leg.
    person.walkProgress = 1.0f - 1e-4f;
    person.UpdateWalk(0.0f);
    const float bx = person.x, by = person.y;
    // Just past the corner: progress on the new leg starts near 0.
    person.path = corner;
    // The path is put back whole before each part, so every part starts from the same corner
    // whatever UpdateWalk did to the path before.
    person.walkProgress = 1.0f - 1e-4f;
    person.UpdateWalk(2e-4f);
    EXPECT_NEAR(person.x, bx, 0.5f);
    EXPECT_NEAR(person.y, by, 0.5f);

    person.path = corner;
    person.curDirection = 2;
    person.nextDirection = 0;
    person.walkProgress = 0.99999f;
    // The two weights are not shares of one: right at the corner the old direction has about 0.9
    // and the new one about 0.7. Halfway along the leg the new direction has no weight yet.
    const WalkBlend blend = person.ComputeWalkBlend();
    EXPECT_EQ(blend.from, 2);
    EXPECT_EQ(blend.to, 0);
    EXPECT_NEAR(blend.fromWeight, 0.9f, 0.01f);
    EXPECT_NEAR(blend.toWeight, 0.7f, 0.01f);
    person.walkProgress = 0.5f;
    EXPECT_FLOAT_EQ(person.ComputeWalkBlend().toWeight, 0.0f);
}

TEST_F(PersonTest, MirroredDirectionSixTakesTwo)
{
    EXPECT_EQ(person.MirrorDirection(6), 2);
    EXPECT_TRUE(person.mirrored);
    // Only "Stand2" exists, so a person facing 6 can find its animation solely through the
    // mirrored direction.
    person.animations["Stand2"] = std::make_shared<Render::StreamingAnimation>();
    person.direction = 6;
    person.ChooseDirectionAnim("Stand");
    EXPECT_EQ(person.currentAnim, "Stand2");
    EXPECT_TRUE(person.mirrored);
    person.currentAnim = "Keep";
    // No variant at all: the current animation stays.
    EXPECT_EQ(person.GetAnimName("Missing", 3), "Keep");
}

// ---- settings --------------------------------------------------------------------

TEST_F(PersonTest, SettingsCommonElements)
{
    const std::string xml = R"(<Settings>
  <ContinueAnimForText><ContinueAnim name="A0"/><IdleAnim/><TutorialAnim name="Tutorial2"/></ContinueAnimForText>
  <WalkAnimV><WalkAnimVOne v="1.5"/></WalkAnimV>
  <TalkWindowOffset><Anim name="S0"><Offset x="10" y="-5"/></Anim></TalkWindowOffset>
  <Behaviour>
    <OutPurchasePoints><Purchase name="Nowhere"><IPoint x="1" y="2" arrow="3"/></Purchase></OutPurchasePoints>
    <ActiveTalking><G><Phrase namePhrase="p"><Actions><LuaParam name="first"/></Actions></Phrase>
      <Phrase namePhrase="p"><Actions><LuaParam name="second"/></Actions></Phrase></G></ActiveTalking>
    <PackTalking><Phrase idPhrase="pack"><Text id="t1"/><Text id="t2"/></Phrase></PackTalking>
    <Talking><Phrase aboutPurchase="Beds" weight="2" type="odd"><Purchase id="Beds" iteration="1" sign="!="/>
      <Actions><PlayAnim animName="X0" animCount="2" animTimeScale="1" animReverse="TRUE" textStartTime="0"/>
      <Dance/></Actions></Phrase></Talking>
    <StateProbability><State name="Idle" probability="0.5"/></StateProbability>
  </Behaviour>
</Settings>)";
    std::vector<char> text(xml.begin(), xml.end());
    person.ReadCommonSettingsText(text, "test");
    // An idle animation without a name is kept as an empty string and not skipped.
    EXPECT_EQ(person.idleAnims, (std::vector<std::string>{""}));
    ASSERT_EQ(person.walkAnimRates.size(), 1u);
    // The file gives one offset, (10, -5). The mirrored one is derived from it by negating x and
    // keeping y.
    EXPECT_EQ(person.animOffsets["S0"].second.x, -10);
    EXPECT_EQ(person.animOffsets["S0"].second.y, -5);
    // The purchase name "Nowhere" is filed under index 20.
    EXPECT_EQ(person.outPurchasePoints[20].size(), 1u);
    // Two phrases share the name "p"; the actions of the first one stay in front.
    EXPECT_EQ(person.activePhrases["p"][0].name, "first");
    EXPECT_EQ(person.phrasePacks["pack"].size(), 2u);
    ASSERT_EQ(person.purchaseTalks.size(), 1u);
    const PurchaseTalk& talk = person.purchaseTalks[0];
    // The type "odd" is read as 6, and the sign "!=" turns the condition into one that asks for
    // inequality.
    EXPECT_EQ(talk.type, 6);
    EXPECT_FALSE(talk.conditions[0].equal);
    // The phrase lists two elements, but "Dance" is no known action and is left out. The spelling
    // "TRUE" in capitals does not switch on reversed playing, and the missing text stays empty.
    ASSERT_EQ(talk.actions.size(), 1u);
    EXPECT_FALSE(talk.actions[0].reversed);
    EXPECT_FLOAT_EQ(talk.actions[0].walkTimeScale, 1.0f);
    EXPECT_TRUE(talk.actions[0].text.empty());
    // The state gives just a name and a probability, so this multiplier is the default.
    EXPECT_FLOAT_EQ(person.stateWeights["Idle"].onSelectMul, 0.1f);

    // A pack id given as a talk text is expanded into its lines.
    person.actions.clear();
    person.AddMessageToLastAction(Message("TalkText", "pack"), 0.5f);
    EXPECT_EQ(person.actions.back().timedMessages.size(), 2u);

    // The element is never closed, so the text cannot be parsed. The earlier settings do not
    // survive that: the weights and offsets read before are empty afterwards.
    std::vector<char> broken{'<', 'a', '>'};
    person.ReadCommonSettingsText(broken, "broken");
    EXPECT_TRUE(person.stateWeights.empty());
    EXPECT_TRUE(person.animOffsets.empty());
}

} // namespace
