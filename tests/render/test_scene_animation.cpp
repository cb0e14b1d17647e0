// Key-framed animations: state changes and their events, end actions, key
// sampling and weighted poses.
#include "render/scene/Animation.h"
#include "render/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace SceneGraph;

namespace {

// Brace order is time in ticks, then x, y and z: {50, 10, 0, 0} puts x at 10 on tick 50.
typedef KeyFramedAnimationChannel::VectorKey VKey;

// An animation of `duration` ticks at `rate` ticks per second that records
// its events as text.
struct Recorded
{
    std::shared_ptr<KeyFramedAnimation> animation;
    std::vector<std::string> events;

    // The handlers capture this, so a Recorded has to stay where it was built: a copy would share
    // the animation, while the events still landed in the first object's vector.
    Recorded(double duration, double rate) : animation(std::make_shared<KeyFramedAnimation>("a", duration, rate))
    {
        animation->started.Add([this](Animation&, AnimationStartedEventArgs&) { events.push_back("started"); });
        animation->finished.Add([this](Animation&, AnimationFinishedEventArgs& e) {
            // The bool prints as a digit: "finished 1" when time ran past the end, "finished 0"
            // when a reversed animation ran past the start.
            events.push_back("finished " + std::to_string(e.atEnd));
        });
        animation->stateChanged.Add([this](Animation&, AnimationStateChangedEventArgs& e) {
            // States print as numbers: 0 is stopped, 1 playing, 2 paused.
            events.push_back("state " + std::to_string(e.oldState) + ">" + std::to_string(e.newState));
        });
    }
};

// A node with the identity bind pose driven by a channel of `animation`.
std::shared_ptr<KeyFramedAnimationChannel> Drive(const std::shared_ptr<Animation>& animation,
                                                 const SceneNodePtr& node)
{
    // The channel is returned so a test can fill its key lists after it is attached; they have to
    // be in place before AdvanceTime samples them.
    auto channel = std::make_shared<KeyFramedAnimationChannel>(node->GetName(), animation);
    animation->AddChannel(node, channel);
    return channel;
}

SceneNodePtr BindNode()
{
    auto node = std::make_shared<SceneNode>("n", SceneNodeWeak());
    node->SetBindMatrix(Matrix4());
    return node;
}

} // namespace

// Six calls give four state changes, since repeating Play or Pause in the same state does nothing.
// The started event follows its state change and belongs to leaving the stopped state, so resuming
// adds just "state 2>1".
TEST(SceneAnimation, PlayPauseStopFireTheirEvents)
{
    Recorded r(100, 50);
    KeyFramedAnimation& a = *r.animation;
    a.Play();
    a.Play();   // already playing: nothing
    a.Pause();
    a.Pause();
    a.Play();   // from paused: no started event
    a.time = 1.0;
    a.Stop();
    EXPECT_EQ(r.events, (std::vector<std::string>{"state 0>1", "started", "state 1>2", "state 2>1", "state 1>0"}));
    EXPECT_EQ(a.time, 0.0);
    a.time = 1.0;
    a.Stop();   // already stopped: no event, still rewound
    EXPECT_EQ(r.events.size(), 5u);
    EXPECT_EQ(a.time, 0.0);
}

TEST(SceneAnimation, EndActions)
{
    // Each row plays from `start` seconds, takes one step and lists what must hold afterwards; a
    // null `finished` means no event may fire. Looping carries the overshoot: 1.9 + 0.6 = 2.5
    // becomes 0.5, and reversed 0.1 - 0.6 = -0.5 becomes 1.5. Pause and reverse leave the time at
    // 2.5, beyond the end.
    struct Case
    {
        int action;
        bool reversed;
        double start;
        float step;
        int state;
        double time;
        bool reversedAfter;
        const char* finished;
    };
    // Length 2 s (100 ticks at 50 per second).
    const Case cases[] = {
        {Animation::EndLoop, false, 1.9, 0.6f, Animation::Playing, 0.5, false, "finished 1"},
        {Animation::EndLoop, true, 0.1, 0.6f, Animation::Playing, 1.5, true, "finished 0"},
        {Animation::EndStop, false, 1.9, 0.6f, Animation::Stopped, 0.0, false, "finished 1"},
        {Animation::EndPause, false, 1.9, 0.6f, Animation::Paused, 2.5, false, "finished 1"},
        {Animation::EndReverse, false, 1.9, 0.6f, Animation::Playing, 2.5, true, "finished 1"},
        {Animation::EndLoop, false, 1.5, 0.5f, Animation::Playing, 2.0, false, nullptr},   // exactly at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("action " + std::to_string(c.action) + " start " + std::to_string(c.start));
        Recorded r(100, 50);
        KeyFramedAnimation& a = *r.animation;
        a.endAction = c.action;
        a.reversed = c.reversed;
        a.Play();
        // Drops the events of Play, so events[0] is the first one AdvanceTime fires. That has to
        // be finished, ahead of any state change the end action causes.
        r.events.clear();
        a.time = c.start;
        a.AdvanceTime(c.step);
        EXPECT_EQ(a.GetState(), c.state);
        EXPECT_NEAR(a.time, c.time, 1e-6);
        EXPECT_EQ(a.reversed, c.reversedAfter);
        if (c.finished) {
            ASSERT_FALSE(r.events.empty());
            EXPECT_EQ(r.events[0], c.finished);
            EXPECT_EQ(std::count(r.events.begin(), r.events.end(), c.finished), 1);
        } else {
            // 1.5 + 0.5 = 2.0 equals the length without exceeding it, so the end has not been
            // passed yet.
            EXPECT_TRUE(r.events.empty());
        }
    }
}

TEST(SceneAnimation, FinishedHandlerDecidesTheEndAction)
{
    Recorded r(100, 50);
    KeyFramedAnimation& a = *r.animation;
    // The handler changes the event's endAction, which decides this firing alone; the animation's
    // own setting stays EndLoop, as checked below.
    a.finished.Add([](Animation&, AnimationFinishedEventArgs& e) { e.endAction = Animation::EndStop; });
    a.Play();
    a.time = 1.9;
    a.AdvanceTime(0.6f);
    EXPECT_EQ(a.endAction, Animation::EndLoop);
    EXPECT_EQ(a.GetState(), Animation::Stopped);
    EXPECT_EQ(a.time, 0.0);

    // A handler added while the event fires is called in the same firing.
    int late = 0;
    // The handler list must therefore survive growing while it is walked. The outer handler runs
    // once in this step and adds one inner handler, so late ends at 1.
    a.finished.Add([&late](Animation& sender, AnimationFinishedEventArgs&) {
        static_cast<KeyFramedAnimation&>(sender).finished.Add(
            [&late](Animation&, AnimationFinishedEventArgs&) { ++late; });
    });
    a.Play();
    a.time = 1.9;
    a.AdvanceTime(0.6f);
    EXPECT_EQ(late, 1);
}

TEST(SceneAnimation, LoopWithoutLengthDoesNotHang)
{
    // Adding or subtracting a zero or negative length cannot bring the time back into range, so
    // the loop action has to settle on 0 instead of repeating.
    for (double duration : {0.0, -5.0}) {
        KeyFramedAnimation a("z", duration, 10);
        a.Play();
        a.AdvanceTime(0.1f);
        EXPECT_EQ(a.time, 0.0);
    }
    KeyFramedAnimation huge("h", 1, 1e6);   // 1 µs long, looped over a long step
    huge.Play();
    // One step spans a billion lengths, far too many to take off one at a time.
    huge.AdvanceTime(1000.0f);
    EXPECT_LE(huge.time, huge.GetLength());
}

TEST(SceneAnimation, KeySpanWrapsAcrossTheEnd)
{
    const std::vector<VKey> keys = {{0, 0, 0, 0}, {50, 10, 0, 0}};
    // Past the last key the span runs on to the first key of the next round, so the position in it
    // is (75 - 50) / 50.
    KeySpan s = FindKeySpan(keys, 75, 100);
    EXPECT_EQ(s.i, 1u);
    EXPECT_EQ(s.j, 0u);
    EXPECT_TRUE(s.interpolate);
    EXPECT_DOUBLE_EQ(s.factor, 0.5);   // span 0 - 50 + 100 = 50

    s = FindKeySpan(keys, 25, 100);
    EXPECT_EQ(s.i, 0u);
    EXPECT_DOUBLE_EQ(s.factor, 0.5);

    const std::vector<VKey> late = {{10, 0, 0, 0}, {20, 0, 0, 0}};
    // (5 - 10) / (20 - 10) = -0.5, so interpolating with this factor extrapolates backwards from
    // the first key.
    EXPECT_DOUBLE_EQ(FindKeySpan(late, 5, 100).factor, -0.5);   // before the first key: not clamped

    const std::vector<VKey> single = {{30, 0, 0, 0}};
    s = FindKeySpan(single, 75, 100);
    EXPECT_EQ(s.i, 0u);
    EXPECT_EQ(s.j, 0u);
    EXPECT_FALSE(s.interpolate);
}

TEST(SceneAnimation, ChannelPosesTheNodeAtTheAnimationTime)
{
    // Keys at ticks 0 and 50 of 100: at tick 75 halfway from key 1 back to key 0.
    auto a = std::make_shared<KeyFramedAnimation>("a", 100, 50);
    SceneNodePtr node = BindNode();
    auto channel = Drive(a, node);
    channel->Positions() = {{50, 10, 0, 0}, {0, 0, 0, 0}};
    // The keys above are out of order; sampling looks for neighbours in time order, so they must
    // be sorted first.
    channel->SortKeys();
    a->time = 1.5;
    a->AdvanceTime(0.0f);   // stopped: the pose is still added
    EXPECT_NEAR(node->localMatrix(3, 0), 5.0f, 1e-5f);

    // A single key holds at every time.
    node->ResetPose();
    // Tick 10 lies before the only key at 30, and y is still 7. The reset beforehand is needed
    // because poses add up on the local matrix.
    channel->Positions() = {{30, 0, 7, 0}};
    a->time = 0.2;
    a->AdvanceTime(0.0f);
    EXPECT_NEAR(node->localMatrix(3, 1), 7.0f, 1e-5f);

    // Transform keys win over the other lists.
    node->ResetPose();
    KeyFramedAnimationChannel::TransformKey t0{0, Matrix4::Translation(0, 0, 0)};
    KeyFramedAnimationChannel::TransformKey t1{100, Matrix4::Translation(0, 0, 8)};
    // The position list still holds y 7, so the y of 0 below shows that it is skipped. Halfway
    // between the two transforms z is 8 * 0.5 = 4.
    channel->Transforms() = {t0, t1};
    a->time = 1.0;   // tick 50
    a->AdvanceTime(0.0f);
    EXPECT_NEAR(node->localMatrix(3, 2), 4.0f, 1e-5f);
    EXPECT_NEAR(node->localMatrix(3, 1), 0.0f, 1e-5f);
}

// A pose adds its difference from the bind pose times the weight. Key x 2 against bind x 1 is +1
// for each animation; with half weight on one the sum is 1 + 1 + 0.5 = 2.5. Without ResetPose the
// second round would pile onto the first.
TEST(SceneAnimation, PosesAddByWeight)
{
    SceneNodePtr node = BindNode();
    node->SetBindMatrix(Matrix4::Translation(1, 0, 0));
    auto one = std::make_shared<KeyFramedAnimation>("one", 10, 10);
    auto two = std::make_shared<KeyFramedAnimation>("two", 10, 10);
    Drive(one, node)->Positions() = {{0, 2, 0, 0}};
    Drive(two, node)->Positions() = {{0, 2, 0, 0}};
    node->ResetPose();
    one->AdvanceTime(0.0f);
    two->AdvanceTime(0.0f);
    EXPECT_NEAR(node->localMatrix(3, 0), 3.0f, 1e-5f);   // bind 1, +1 from each

    node->ResetPose();
    two->weight = 0.5f;
    one->AdvanceTime(0.0f);
    two->AdvanceTime(0.0f);
    EXPECT_NEAR(node->localMatrix(3, 0), 2.5f, 1e-5f);
}

// Update puts the nodes back to the bind pose, lets the animations add their poses and then fills
// the world matrices. At 10 ticks per second 0.4 s is tick 4, so x is 4. Pausing keeps the time
// and still poses; Stop rewinds to tick 0, where x is 0.
TEST(SceneAnimation, ModelUpdateResetsThenPosesPausedAnimations)
{
    auto model = std::make_shared<ModelNode>("m");
    auto node = std::make_shared<SceneNode>("n", model);
    node->SetBindMatrix(Matrix4());
    model->AddNode(node);
    auto walk = std::make_shared<KeyFramedAnimation>("walk", 10, 10);
    Drive(walk, node)->Positions() = {{0, 0, 0, 0}, {10, 10, 0, 0}};
    model->AddAnimation(walk);

    walk->Play();
    model->Update(0.4f);
    EXPECT_NEAR(node->worldMatrix(3, 0), 4.0f, 1e-4f);
    walk->Pause();
    model->Update(0.4f);
    model->Update(0.4f);   // no drift: each update starts from the bind pose
    EXPECT_NEAR(node->worldMatrix(3, 0), 4.0f, 1e-4f);
    walk->Stop();
    model->Update(0.4f);
    EXPECT_NEAR(node->worldMatrix(3, 0), 0.0f, 1e-4f);
}

TEST(SceneAnimation, CloneCopiesSettingsAndSharesKeysButNotHandlers)
{
    auto a = std::make_shared<KeyFramedAnimation>("a", 100, 50);
    SceneNodePtr node = BindNode();
    Drive(a, node)->Positions() = {{0, 0, 0, 0}, {100, 10, 0, 0}};
    int calls = 0;
    a->advanceTime.Add([&calls](Animation&, AnimationAdvanceTimeEventArgs&) { ++calls; });
    a->Play();
    a->time = 1.0;
    a->speed = 2.0f;

    auto copy = std::static_pointer_cast<KeyFramedAnimation>(a->Clone());
    EXPECT_EQ(copy->GetState(), Animation::Playing);
    EXPECT_EQ(copy->time, 1.0);
    EXPECT_EQ(copy->speed, 2.0f);
    // 0.25 s at speed 2 moves the copy from 1.0 to 1.5. These values are exact in binary, so the
    // times can be compared without a tolerance.
    copy->AdvanceTime(0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copy->time, 1.5);
    EXPECT_EQ(a->time, 1.0);
    // The copy's channel follows the copy's time.
    node->ResetPose();
    copy->AdvanceTime(0.0f);
    // Time 1.5 is tick 75, which gives x 7.5. A channel still tied to the original's time of 1.0
    // would give 5.
    EXPECT_NEAR(node->localMatrix(3, 0), 7.5f, 1e-4f);
}
