// Rolling items: pushed along their track by pointer sweeps, slowed by
// friction, braked and sent back at the ends; the wheels, the turning ball,
// the water ball and the bouncing ball on its cord.
#include "ISpyTestSupport.h"

#include "ispy/ISpyItemsRoll.h"

#include <cmath>
#include <vector>

using namespace ispytest;

namespace {

const float kPi = 3.14159265f;

class ISpyRolling : public SceneTest {
protected:
    ISpyRolling()
    {
        shelf.Add("GBox", MaskPicture(20, 20));
        shelf.Add("GWheel", MaskPicture(8, 8));
    }

    // An item at (100, 100) (corner (90, 90)) on the track (0, 0)-(100, 0).
    template <class T> T* LoadOne(const std::string& type, const std::string& attributes = "",
                                  const std::string& children = "")
    {
        Load("<objects>" +
             Picture("it", 100, 100, "", "Box",
                     "<attributes type='" + type + "' pos0_x='0' pos0_y='0' pos1_x='100' pos1_y='0' " +
                         attributes + ">" + children + "</attributes>") +
             "</objects>");
        T* item = field.items.empty() ? nullptr : dynamic_cast<T*>(field.items[0].get());
        EXPECT_NE(item, nullptr) << type;
        return item;
    }
};

} // namespace

TEST_F(ISpyRolling, OneSweepOf150MovesWith149AndEndsAt100)
{
    ISpyRoll* roll = LoadOne<ISpyRoll>("Roll", "AddV='15'");
    ASSERT_NE(roll, nullptr);
    // Placed at u 0.5: the picture is drawn 50 units to the right.
    EXPECT_EQ(roll->GetDrawPosition(), roll->effectPoint + IPoint(50, 0));
    EXPECT_FALSE(roll->HitTest(IPoint(95, 100)));
    field.MouseMove(IPoint(141, 100));
    field.MouseMove(IPoint(151, 100)); // 10 units to the right over it
    ASSERT_TRUE(roll->track.over);
    roll->Update(0.01f);
    EXPECT_NEAR(roll->track.u, 0.5f + 0.0001f * 149.0f, 1e-6);
    EXPECT_EQ(roll->track.speed, 100.0f);
}

TEST_F(ISpyRolling, PastTheEndTheRollComesBackBraked)
{
    ISpyRoll* roll = LoadOne<ISpyRoll>("Roll");
    ASSERT_NE(roll, nullptr);
    roll->track.u = 0.999f;
    roll->track.speed = 50.0f;
    roll->Update(0.01f);
    EXPECT_EQ(roll->track.u, -1.0f);
    EXPECT_NEAR(roll->track.speed, 50.0f - 1.0f - 20.0f, 1e-4);
    EXPECT_EQ(roll->track.Point(), FPoint(100, 0)); // still at the end
    roll->Update(0.01f);
    EXPECT_GT(roll->track.u, -1.0f); // on its way back
    EXPECT_LT(roll->track.Point().x, 100.0f);
}

TEST_F(ISpyRolling, GentleOrVerticalSweepsDoNotMoveARoll)
{
    struct Case {
        const char* attributes;
        IPoint from, to;
    } const cases[] = {
        {"AddV='0.05'", IPoint(141, 100), IPoint(151, 100)}, // gives 0.5: lost to friction
        {"AddV='15'", IPoint(150, 92), IPoint(150, 108)},    // straight up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ISpyRoll* roll = LoadOne<ISpyRoll>("Roll", c.attributes);
        ASSERT_NE(roll, nullptr);
        field.MouseMove(c.from);
        field.MouseMove(c.to);
        for (int i = 0; i < 10; ++i)
            roll->Update(0.01f);
        EXPECT_EQ(roll->track.u, 0.5f);
        EXPECT_EQ(roll->track.speed, 0.0f);
    }
}

TEST_F(ISpyRolling, WheelsTurnByTheDistanceOverTheirRadius)
{
    ISpyRoll* roll = LoadOne<ISpyRoll>("Roll", "",
                                       "<koleso texture='Wheel' x='2' y='-3' radius='10'/>"
                                       "<koleso texture='Wheel' x='12' y='-3' radius='10'/>"
                                       "<koleso texture='Wheel' x='0' y='0' radius='0'/>");
    ASSERT_NE(roll, nullptr);
    ASSERT_EQ(roll->wheels.size(), 3u);
    roll->track.u = 10.0f * kPi / 100.0f;
    const float distance = roll->track.Distance();
    EXPECT_NEAR(roll->wheels[0].Turn(distance), -180.0f, 1e-3);
    EXPECT_NEAR(roll->wheels[1].Turn(distance), -180.0f, 1e-3);
    EXPECT_EQ(roll->wheels[1].place, Vector3(12, -3, 0));
    EXPECT_EQ(roll->wheels[2].Turn(distance), 0.0f); // no radius: no turn
    EXPECT_NE(log.Text().find("has a wheel of radius \"0\""), std::string::npos);
}

TEST_F(ISpyRolling, ARollRotateTurnsAndIsFoundWhereItWasPushed)
{
    ISpyRollRotate* ball = LoadOne<ISpyRollRotate>("RollRotate", "Radius='10'");
    ASSERT_NE(ball, nullptr);
    ball->track.u = 0.8f;
    EXPECT_NEAR(ball->Turn(), -80.0f * 180.0f / 10.0f / kPi, 1e-3);
    EXPECT_EQ(ball->GetPosition(), ball->effectPoint + IPoint(80, 0));
    // The shade point carries attached items along.
    EXPECT_EQ(ball->GetShadePoint(FPoint(), false), Vector3(80, 0, 0));

    ISpyRollRotate* flat = LoadOne<ISpyRollRotate>("RollRotate", "Radius='0'");
    ASSERT_NE(flat, nullptr);
    flat->track.u = 0.8f;
    EXPECT_EQ(flat->Turn(), 0.0f);
}

TEST_F(ISpyRolling, AWaterRollRollsAndTurnsAsARollRotate)
{
    ISpyRollRotate* plain = LoadOne<ISpyRollRotate>("RollRotate", "AddV='15' speed_scale='3'");
    ASSERT_NE(plain, nullptr);
    std::shared_ptr<ISpyItem> keep = field.items[0];
    ISpyRollRotateWater* water = LoadOne<ISpyRollRotateWater>("RollRotateWater", "AddV='15' speed_scale='3'");
    ASSERT_NE(water, nullptr);
    for (ISpyRollRotate* item : {plain, static_cast<ISpyRollRotate*>(water)}) {
        item->MouseMove(IPoint(141, 100));
        item->MouseMove(IPoint(151, 100));
        for (int i = 0; i < 30; ++i)
            item->Update(0.01f);
    }
    EXPECT_GT(water->track.u, 0.51f);
    EXPECT_EQ(water->track.u, plain->track.u);
    EXPECT_EQ(water->Turn(), plain->Turn());
    EXPECT_EQ(water->driftSpeed, 0.0f);
    EXPECT_EQ(water->driftStep, 0.0f);
}

TEST_F(ISpyRolling, ABubbleFallsIntoPlaceAndBouncesAtRest)
{
    ISpyBubble* bubble = LoadOne<ISpyBubble>("Bubble2");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->drop, 10.0f);
    for (int i = 0; i < 1000 && bubble->drop > 0.0f; ++i)
        bubble->Update(0.01f);
    EXPECT_EQ(bubble->drop, 0.0f);

    bubble->dropSpeed = 0.0f;
    bubble->Update(0.01f); // gravity -10, the drop would go below 0: bounce
    EXPECT_EQ(bubble->drop, 0.0f);
    EXPECT_NEAR(bubble->dropSpeed, 7.0f, 1e-4);
    bubble->Update(0.01f);
    EXPECT_NEAR(bubble->dropSpeed, 2.1f, 1e-3); // 7 - 10 = -3, bounced again
}

TEST_F(ISpyRolling, AVerticalSweepThrowsABubbleButNotItsTrack)
{
    ISpyBubble* bubble = LoadOne<ISpyBubble>("Bubble2");
    ASSERT_NE(bubble, nullptr);
    bubble->drop = 0.0f;
    bubble->MouseMove(IPoint(150, 130));
    bubble->MouseMove(IPoint(150, 92)); // down into it
    ASSERT_TRUE(bubble->ballOver);
    float highest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        bubble->Update(0.01f);
        highest = std::max(highest, bubble->drop);
    }
    EXPECT_GT(highest, 0.1f);
    EXPECT_EQ(bubble->track.u, 0.5f);
    // Touching makes it swing.
    EXPECT_GT(bubble->swing, 0.5f);
    // The pointer rests on it: the ball comes back to its place and stays.
    for (int i = 0; i < 200; ++i)
        bubble->Update(0.01f);
    EXPECT_LT(bubble->drop, 0.01f);
    EXPECT_TRUE(bubble->HitTest(IPoint(150, 100)));
}

// The ball's drop and the fade of its cord take the same time whatever the
// frame rate: a slow machine runs several steps in a frame.
TEST_F(ISpyRolling, TheBubbleMovesInRealTimeAtAnyFrameRate)
{
    struct Times {
        float frame, toRest, cordGone;
    };
    std::vector<Times> times;
    for (const float frame : {0.01f, 0.05f, 1.0f / 15.0f, 0.1f}) {
        ISpyBubble* bubble = LoadOne<ISpyBubble>("Bubble2");
        ASSERT_NE(bubble, nullptr);
        Times t{frame, -1.0f, -1.0f};
        for (float time = frame; time < 20.0f && t.toRest < 0.0f; time += frame) {
            bubble->Update(frame);
            if (bubble->drop < 1.0f)
                t.toRest = time;
        }
        bubble->AcceptMessage(Message("ShadowDisapp", "it"));
        for (float time = frame; time < 20.0f && t.cordGone < 0.0f; time += frame) {
            bubble->Update(frame);
            if (bubble->cordAlpha == 0.0f)
                t.cordGone = time;
        }
        times.push_back(t);
    }
    ASSERT_GT(times[0].toRest, 0.5f);
    EXPECT_NEAR(times[0].cordGone, 0.99f, 0.02f);
    for (const Times& t : times) {
        SCOPED_TRACE(t.frame);
        EXPECT_NEAR(t.toRest, times[0].toRest, t.frame + 0.01f);
        EXPECT_NEAR(t.cordGone, times[0].cordGone, t.frame + 0.01f);
    }
}

// A hand reaches the ball on a machine that draws 20 frames a second: the
// pointer travels to it at 500 units a second, a frame a step, from
// wherever it comes, sweeping over it or not, rests there while the hand
// gets ready and presses. The ball waits under it, and once found it lands
// on its line, the find told once.
TEST_F(ISpyRolling, AHandAtTwentyFramesASecondFindsTheBubbleWhereverItComesFrom)
{
    shelf.Add("GBall", MaskPicture(24, 24, [](int x, int y) { return (x - 12) * (x - 12) + (y - 12) * (y - 12) < 144; }));
    struct Approach {
        const char* way;
        std::vector<IPoint> points; // the last is where it presses
        int rest;                   // frames between the arrival and the press
    } const approaches[] = {
        {"from above", {{100, 400}, {100, 100}}, 3},
        {"from above, resting two seconds", {{100, 400}, {100, 100}}, 40},
        {"from below", {{100, -200}, {100, 100}}, 3},
        {"from the side", {{-200, 100}, {100, 100}}, 3},
        {"down across it and back up", {{100, 400}, {100, 0}, {100, 100}}, 3},
        {"across it and back", {{400, 100}, {-100, 100}, {100, 100}}, 3},
        {"at once, no rest", {{90, 300}, {100, 100}}, 0},
    };
    const float frame = 0.05f;
    for (const Approach& a : approaches) {
        SCOPED_TRACE(a.way);
        Load("<objects>" +
             Picture("it", 100, 100, "name='Ball'", "Ball",
                     "<attributes type='Bubble2' pos0_x='0' pos0_y='0' pos1_x='0' pos1_y='0' cord_x='12' "
                     "cord_y='24' center_x='12' center_y='12' base_x='100' base_y='400'/>") +
             "</objects>");
        Screen().wanted = {"it"};
        Screen().heard.clear();
        auto* bubble = dynamic_cast<ISpyBubble*>(field.items.at(0).get());
        ASSERT_NE(bubble, nullptr);
        for (int i = 0; i < 400 && bubble->drop > 0.0f; ++i)
            field.Update(frame);
        ASSERT_EQ(bubble->drop, 0.0f);
        ASSERT_TRUE(bubble->HitTest(IPoint(100, 100))); // the ball hangs around (100, 100)

        FPoint at(a.points[0]);
        field.MouseMove(a.points[0]);
        for (std::size_t next = 1; next < a.points.size(); ++next) {
            const FPoint to(a.points[next]);
            while (at != to) {
                const FPoint way = to - at;
                const float length = std::sqrt(way.x * way.x + way.y * way.y);
                at = length <= 25.0f ? to : at + way * (25.0f / length);
                field.MouseMove(at.ToIPoint());
                field.Update(frame);
            }
        }
        for (int i = 0; i < a.rest; ++i)
            field.Update(frame);
        const IPoint hand = a.points.back();
        EXPECT_TRUE(bubble->HitTest(hand)) << "drop " << bubble->drop;
        ASSERT_TRUE(field.MouseDown(hand));
        for (int i = 0; i < 100 && Screen().Heard("Find Item").empty(); ++i)
            field.Update(frame);
        EXPECT_EQ(Screen().Heard("Find Item"), std::vector<std::string>{"Find Item it"});
        EXPECT_EQ(bubble->state, ISpyPurchase::Gone);
    }
}

TEST_F(ISpyRolling, OnlyItsOwnShadowDisappMakesTheBubblesCordFade)
{
    ISpyBubble* bubble = LoadOne<ISpyBubble>("Bubble2");
    ASSERT_NE(bubble, nullptr);
    bubble->AcceptMessage(Message("ShadowDisapp", "other"));
    bubble->Update(0.01f);
    EXPECT_EQ(bubble->cordAlpha, 1.0f);
    bubble->AcceptMessage(Message("ShadowDisapp", "it"));
    EXPECT_EQ(bubble->cordAlpha, 0.99f);
    for (int i = 0; i < 120; ++i)
        bubble->Update(0.01f);
    EXPECT_EQ(bubble->cordAlpha, 0.0f);
}

TEST_F(ISpyRolling, ATrackWithoutItsAttributesKeepsThePictureInPlace)
{
    Load("<objects>" + Picture("it", 100, 100, "", "Box", "<attributes type='Roll' pos1_x='40'/>") + "</objects>");
    auto* roll = dynamic_cast<ISpyRoll*>(field.items.at(0).get());
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->track.start, FPoint());
    EXPECT_EQ(roll->track.end, FPoint(40, 0));
    EXPECT_NE(log.Text().find("has a track without pos0_x, pos0_y, pos1_y"), std::string::npos);
}
