// The ranch's butterflies: rest and takeoff, flights to linked sets or to
// the screen's edges, called flights and dances, the startle, the rain.
#include "fauna/RanchCreatures.h"
#include "people/LittlePeople.h"
#include "ranch/Garden.h"

#include "GameTestSupport.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Step of the simulated updates. A state change shows only at the end of a whole frame, so the
// timing checks allow two frames of slack.
const float kFrame = 1.0f / 60.0f;

// Start and end of the single point coincide, so a butterfly landing on the set has one exact
// place to be. The others are indexes into CreaturePoints::sets: a butterfly resting here may fly
// on to those.
PurchasePoints Set(const std::string& name, Vector3 spot, std::vector<int> others = {})
{
    PurchasePoints set;
    set.name = name;
    set.enabled = true;
    PurchasePoint point;
    point.start = point.end = spot;
    set.points[0].push_back(point);
    set.otherPurchases = others;
    return set;
}

// An edge target has z of exactly -1000 and lies strictly outside 1024 x 768, so a point on the
// border itself, such as x = 0, does not count.
bool OnAnEdge(const Vector3& at) { return at.z == -1000.0f && (at.x < 0.0f || at.x > 1024.0f || at.y < 0.0f || at.y > 768.0f); }

// Seconds of 1/60 s frames until the state leaves `state` (at most `limit`).
float TimeIn(Butterfly& b, int state, float limit = 20.0f)
{
    // Gives 0 without an update if the butterfly is not in the state to begin with. Reaching the
    // limit also just returns, so callers check the state or the time afterwards.
    float t = 0.0f;
    while (b.state == state && t < limit) {
        b.Update(kFrame);
        t += kFrame;
    }
    return t;
}

class RanchButterflies : public ::testing::Test
{
protected:
    RanchButterflies()
    {
        // The fixed seed comes before any butterfly is made, so the random draws repeat from run
        // to run.
        SeedRandom(21);
        // Bed and Bush link only to each other, so a flight from set 0 can end only at set 1.
        // Closed links only to set 3, which is disabled below and so leaves it without a way on.
        points.sets = {Set("Bed", Vector3(300, 300, 5), {1}), Set("Bush", Vector3(335, 300, 7), {0}),
                       Set("Closed", Vector3(600, 600, 0), {3}), Set("Shut", Vector3(0, 0, 0))};
        points.At(3).enabled = false;
    }
    // A butterfly resting at the point of set 0, ready to go.
    Butterfly AtBed()
    {
        // A new butterfly starts at an edge with a set drawn at random, so place, set and heading
        // are all overwritten here. yBound holds the third coordinate, the z of the point. With
        // restTimer at 0 the next Update takes off.
        Butterfly b("Butterfly", &points);
        b.currentSet = 0;
        b.x = 300.0f;
        b.y = 300.0f;
        b.yBound = 5.0f;
        b.startPoint = b.targetPoint = Vector3(300, 300, 5);
        b.heading = 0.0f;
        b.restTimer = 0.0f;
        return b;
    }
    CreaturePoints points;
};

} // namespace

TEST_F(RanchButterflies, RespawnDrawsAmongTheSetsThereAre)
{
    // Thirty butterflies for each count, so that an index one past the end would very likely turn
    // up. Without sets the index is -1.
    for (int sets : {0, 1, 3, 4}) {
        CreaturePoints few;
        few.sets.assign(static_cast<std::size_t>(sets), Set("S", Vector3()));
        for (int i = 0; i < 30; ++i) {
            Butterfly b("Butterfly", &few);
            if (sets == 0)
                EXPECT_EQ(b.currentSet, -1);
            else {
                EXPECT_GE(b.currentSet, 0);
                EXPECT_LT(b.currentSet, sets);
            }
            EXPECT_TRUE(OnAnEdge(Vector3(b.x, b.y, b.yBound)));
            EXPECT_EQ(b.state, Butterfly::Resting);
            EXPECT_FLOAT_EQ(b.scale, 0.15f);
            EXPECT_EQ(b.Object(), &b);
        }
    }
    // With no set at all it still flies, to an edge.
    CreaturePoints none;
    Butterfly lost("Butterfly", &none);
    lost.restTimer = 0.0f;
    lost.Update(kFrame);
    EXPECT_EQ(lost.state, Butterfly::TakingOff);
    EXPECT_TRUE(OnAnEdge(lost.targetPoint));
}

TEST_F(RanchButterflies, FromARestItFliesToALinkedSetOrWithoutOneToAnEdge)
{
    Butterfly b = AtBed();
    b.Update(kFrame);
    EXPECT_EQ(b.state, Butterfly::TakingOff);
    EXPECT_EQ(b.currentSet, 1);
    EXPECT_EQ(b.targetPoint, Vector3(335, 300, 7));
    // 35 units: the rate is capped at 0.6, the flight takes 1/0.6 s after
    // the half-second takeoff.
    EXPECT_FLOAT_EQ(b.flightRate, 0.6f);
    EXPECT_NEAR(TimeIn(b, Butterfly::TakingOff), 0.5f, 2 * kFrame);
    EXPECT_NEAR(TimeIn(b, Butterfly::Flying), 1.0f / 0.6f, 2 * kFrame);
    EXPECT_EQ(b.state, Butterfly::Resting);
    EXPECT_EQ(Vector3(b.x, b.y, b.yBound), Vector3(335, 300, 7));
    // The new rest is drawn from 2 up to, but not including, 10 seconds.
    EXPECT_GE(b.restTimer, 2.0f);
    EXPECT_LT(b.restTimer, 10.0f);

    // A set whose only link is not available: off to an edge, the set kept.
    Butterfly c = AtBed();
    // Only the set changes; the butterfly still sits at the bed.
    c.currentSet = 2;
    c.Update(kFrame);
    EXPECT_EQ(c.currentSet, 2);
    EXPECT_TRUE(OnAnEdge(c.targetPoint));
}

TEST_F(RanchButterflies, HeadingsTurnTheShortWay)
{
    Butterfly c = AtBed();
    c.heading = 350.0f;
    c.FlyToPoint(IPoint(400, 317), 0, false); // atan(17/100) is 9.6 degrees
    // The angle loses its fraction, 9.6 to 9, and then gains a full turn: from 350 to 369 is 19
    // degrees, while 350 to 9 would be 341 the other way. Target headings may therefore lie
    // outside 0 to 360.
    EXPECT_EQ(c.startHeading, 350.0f);
    EXPECT_EQ(c.targetHeading, 369.0f);
    Butterfly d = AtBed();
    d.heading = 10.0f;
    d.FlyToPoint(IPoint(200, 283), 0, false); // 189.6 degrees
    // From 10 to 189 is 179 degrees, just under half a turn, so nothing is added or taken away.
    EXPECT_EQ(d.targetHeading, 189.0f);
    Butterfly e = AtBed();
    e.heading = 10.0f;
    e.FlyToPoint(IPoint(300, 200), 0, false); // straight down the y axis: -90
    // The turn from 10 to -90 is 100 degrees; to 270 it would be 260.
    EXPECT_EQ(e.targetHeading, -90.0f);
}

TEST_F(RanchButterflies, CalledFlightsTakeTheirTimeAndOnlyTheirTagCancelsThem)
{
    struct Case {
        int distance;
        float rate;
    };
    // A flight lasts 1 / rate seconds: 4 s for 600 units, half a second for 50. The rate of 2
    // shows that a called flight is not held to the 0.6 of an ordinary one.
    for (const Case& c : {Case{600, 0.25f}, Case{50, 2.0f}}) {
        Butterfly b = AtBed();
        b.FlyToPoint(IPoint(300 + c.distance, 300), 1, false);
        EXPECT_TRUE(b.ordered);
        EXPECT_FLOAT_EQ(b.flightRate, c.rate) << c.distance;
        EXPECT_EQ(b.targetPoint.z, -80.0f);
        TimeIn(b, Butterfly::TakingOff);
        EXPECT_NEAR(TimeIn(b, Butterfly::Flying), 1.0f / c.rate, 2 * kFrame) << c.distance;
        EXPECT_EQ(b.state, Butterfly::Resting);
        EXPECT_EQ(b.restTimer, 100.0f);
        EXPECT_EQ(b.yBound, -80.0f);
    }
    Butterfly b = AtBed();
    b.FlyToPoint(IPoint(500, 300), 1, false);
    b.FlyToPoint(IPoint(10, 10), 1, false); // one at a time
    EXPECT_EQ(b.targetPoint, Vector3(500, 300, -80));
    // The tag must match that of the call: 0 leaves the flight alone, while 1 ends it and puts the
    // butterfly to rest at once, free for the next call.
    b.CancelFlight(0);
    EXPECT_TRUE(b.ordered);
    b.CancelFlight(1);
    EXPECT_FALSE(b.ordered);
    EXPECT_EQ(b.state, Butterfly::Resting);
    b.FlyToPoint(IPoint(10, 10), 0, false);
    EXPECT_EQ(b.targetPoint, Vector3(10, 10, 0));
}

TEST_F(RanchButterflies, ADanceAtTheCalledPointEndsAfter100Seconds)
{
    Butterfly b = AtBed();
    b.FlyToPoint(IPoint(320, 300), 1, true);
    TimeIn(b, Butterfly::TakingOff);
    TimeIn(b, Butterfly::Flying);
    ASSERT_EQ(b.state, Butterfly::Dancing);
    float t = 0.0f;
    // The limit of 120 s lies above the expected 100, so a dance that never ended would fail the
    // time check and not hang the test.
    while (b.state == Butterfly::Dancing && t < 120.0f) {
        b.Update(kFrame);
        t += kFrame;
        ASSERT_LT(std::fabs(b.x - 320.0f), 16.0f);
    }
    EXPECT_NEAR(t, 100.0f, 0.1f);
    EXPECT_FALSE(b.ordered);
    // The dance leaves no rest to wait out: the very next update takes off.
    b.Update(kFrame);
    EXPECT_EQ(b.state, Butterfly::TakingOff);
}

TEST_F(RanchButterflies, TheMouseStartlesARestingButterflyOnce)
{
    Butterfly b = AtBed();
    // With 5 seconds of rest left, only the mouse can cause the takeoff.
    b.restTimer = 5.0f;
    b.MouseMove(IPoint(310, 300)); // 10 away: not within
    EXPECT_EQ(b.state, Butterfly::Resting);
    // The offsets are 9 and -9, a straight distance of about 12.7, and it still startles: each
    // axis is compared with 10 by itself.
    b.MouseMove(IPoint(309, 291));
    EXPECT_TRUE(b.startled);
    EXPECT_EQ(b.state, Butterfly::TakingOff);
    EXPECT_GE(b.startleTime, 1.0f);
    EXPECT_LT(b.startleTime, 3.0f);
    EXPECT_EQ(b.currentSet, 1);
    const Vector3 target = b.targetPoint;
    // Already in flight, it keeps its target even with the mouse right on it.
    b.MouseMove(IPoint(b.x, b.y));
    EXPECT_EQ(b.targetPoint, target);
    // 1.2 times as fast: the half-second takeoff in 0.5 / 1.2 s.
    EXPECT_NEAR(TimeIn(b, Butterfly::TakingOff), 0.5f / 1.2f, 2 * kFrame);
    // An ordered butterfly is not startled.
    Butterfly c = AtBed();
    c.FlyToPoint(IPoint(900, 300), 1, false);
    // No update has run since the call, so the butterfly is still at (300, 300), exactly under the
    // mouse.
    c.MouseMove(IPoint(300, 300));
    EXPECT_FALSE(c.startled);
}

TEST_F(RanchButterflies, TheFarmerHearsThatACalledButterflySat)
{
    struct Farmer : LittlePeople {
        void AcceptMessage(const Message& message) override { heard.push_back(message.getPublisher()); }
        std::vector<std::string> heard;
    };
    auto land = [&](int tag) {
        Butterfly b = AtBed();
        b.FlyToPoint(IPoint(330, 300), tag, false);
        TimeIn(b, Butterfly::TakingOff);
        TimeIn(b, Butterfly::Flying);
        EXPECT_EQ(b.state, Butterfly::Resting);
    };
    {
        // Constructing a LittlePeople sets littlePeopleInstance and destroying it clears it again,
        // so this block decides how long there is a farmer to tell.
        Farmer farmer;
        ASSERT_EQ(littlePeopleInstance, &farmer);
        land(1);
        land(0); // untagged: not reported
        EXPECT_EQ(farmer.heard, std::vector<std::string>{"ButterflyIsSat"});
    }
    // Without a farmer the landing is only noted.
    ASSERT_EQ(littlePeopleInstance, nullptr);
    land(1);
}

TEST_F(RanchButterflies, RainSendsThemOffAndFreezesThemUntilItEnds)
{
    // Declared before the garden, the folder is destroyed after it.
    filestest::ScratchFolder folder;
    fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
    Garden ranch("Garden");
    Butterfly b = AtBed();
    b.restTimer = 5.0f;
    ranch.raining = true;
    // Takes off despite the 5 seconds of rest left, and heads for an edge although the linked Bush
    // is available.
    b.StartFlight();
    EXPECT_TRUE(OnAnEdge(b.targetPoint));
    b.FlyToPoint(IPoint(10, 10), 1, false); // no calls in the rain
    EXPECT_FALSE(b.ordered);
    // flightRate does not include the rain's factor, so the expected time divides by 1.5
    // separately. The limit is raised to 60 s for a long way to the edge.
    const float rate = b.flightRate;
    TimeIn(b, Butterfly::TakingOff);
    // 1.5 times as fast.
    EXPECT_NEAR(TimeIn(b, Butterfly::Flying, 60.0f), 1.0f / rate / 1.5f, 2 * kFrame);
    EXPECT_EQ(b.restTimer, 300.0f);
    // Two seconds of frames leave the timer at exactly 300: in the rain the rest does not run
    // down.
    for (int i = 0; i < 120; ++i)
        b.Update(kFrame);
    EXPECT_EQ(b.restTimer, 300.0f);
    EXPECT_EQ(b.state, Butterfly::Resting);
    ranch.raining = false;
    // Without this the 300 seconds set in the rain would still stand; after it one update is
    // enough to take off.
    b.ResetTarget();
    b.Update(kFrame);
    EXPECT_EQ(b.state, Butterfly::TakingOff);
    EXPECT_FALSE(b.fleeing);
}
