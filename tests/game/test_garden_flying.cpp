// Darts, slingshot stones and the dog's bone: their flights, timings, what
// they say about themselves and when they are done.
#include "ranch/GardenFlying.h"

#include "ranch/Garden.h"

#include "../core/FilesTestUtil.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Time moves in steps of 1/60 s, so a timed event is noticed up to one frame late. The tolerances
// of kFrame * 1.01 in the tests allow that one frame and a little float rounding.
const float kFrame = 1.0f / 60.0f;

// Frames until the condition holds (at most 100000).
template <class F> int FramesUntil(GardenObject& object, F done)
{
    // The condition is tested before the first update, so one that already holds gives 0 frames.
    // The cap makes a condition that never comes true end in a failed expectation instead of an
    // endless loop.
    int frames = 0;
    while (!done() && frames < 100000) {
        object.Update(kFrame);
        ++frames;
    }
    return frames;
}

struct HeardGarden : Garden {
    HeardGarden() : Garden("Garden") {}
    void AcceptMessage(const Message& m) override
    {
        if (m.is("RogatkaHappend")) {
            // The message comes in const, so its variables are read through a copy. Expected texts
            // such as "Window 300,200" rely on integer coordinates, as std::to_string of a float
            // would print 300.000000.
            Message copy = m;
            heard.push_back(copy.getVariables().getString("whatHappend") + " " +
                            std::to_string(copy.getVariables().getPoint("pos").x) + "," +
                            std::to_string(copy.getVariables().getPoint("pos").y));
        }
    }
    std::vector<std::string> heard;
};

} // namespace

TEST(GardenFlying, ADartWaitsItsDelayFadesInSticksAndIsPulledOut)
{
    SeedRandom(7);
    const struct {
        float factor, delay;
    } cases[] = {{1.0f, 0.5f}, {2.0f, 0.0f}, {0.5f, 1.0f}};
    for (const auto& k : cases) {
        GardenDart dart(202.0f, 620.0f, k.factor, k.delay, false);
        EXPECT_EQ(dart.QueryState(Message("IsDart")).getPublisher(), "true");
        EXPECT_EQ(dart.dartState, GardenDart::Flying);
        // t is negative during the delay and the flight starts at 0, so a delay of 0.5 s takes
        // about 30 frames.
        const int waiting = FramesUntil(dart, [&] { return dart.t >= 0.0f; });
        EXPECT_NEAR(waiting * kFrame, k.delay, kFrame * 1.01f);
        const int fading = FramesUntil(dart, [&] { return dart.dartAlpha >= 1.0f; });
        // The fade takes 0.07 / 3 s at factor 1, which is 1.4 frames and so shows after 2. Factor
        // 2 halves that time, factor 0.5 doubles it to 2.8 frames.
        EXPECT_NEAR(fading * kFrame, 0.07f / (3.0f * k.factor), kFrame * 1.01f);
        FramesUntil(dart, [&] { return dart.dartState != GardenDart::Flying; });
        EXPECT_EQ(dart.dartState, GardenDart::Stuck);
        dart.Draw(); // no picture: only the position is taken
        // It lands about the board point, 10 px at most away; its depth follows.
        EXPECT_NEAR(dart.x, 372.0f, 10.0f);
        EXPECT_NEAR(dart.y, 670.0f, 10.0f);
        EXPECT_FLOAT_EQ(dart.yBound, 372.0f - (dart.target.x + 500.0f));
        // A stuck dart does not time out, even after 100 s. It leaves once "Finish" arrives, and
        // then needs 1 / 1.8 = 0.556 s, or about 34 frames.
        dart.Update(100.0f);
        EXPECT_FALSE(dart.IsFinished());
        dart.AcceptMessage(Message("Finish"));
        const int leaving = FramesUntil(dart, [&] { return dart.IsFinished(); });
        EXPECT_NEAR(leaving * kFrame, 1.0f / 1.8f, kFrame * 1.01f);
    }
}

TEST(GardenFlying, BoughtDartsAimAtTheStoredChoice)
{
    SeedRandom(11);
    // Twelve draws from the shuffled choices 0..5 hold every choice once at least.
    const FPoint targets[6] = {FPoint(372, 670), FPoint(368, 675), FPoint(381, 678),
                               FPoint(375, 674), FPoint(372, 679), FPoint(380, 662)};
    bool seen[6] = {};
    for (int i = 0; i < 12; ++i) {
        GardenDart dart(202.0f, 620.0f, 1.0f, 0.0f, true);
        EXPECT_EQ(dart.dartState, GardenDart::FlyingBought);
        EXPECT_FLOAT_EQ(dart.pathX.getGlobalFrame(1.0f), dart.target.x);
        EXPECT_FLOAT_EQ(dart.pathY.getGlobalFrame(1.0f), dart.target.y);
        // The start is not moved for a bought dart.
        EXPECT_FLOAT_EQ(dart.x, 202.0f);
        // More than one choice can match: (373.5, 672) is within 2 px of both (372, 670) and (375,
        // 674). Hence at least one match is asked for, not exactly one.
        int near = 0;
        for (int c = 0; c < 6; ++c)
            if (std::fabs(dart.target.x - targets[c].x) <= 2.0f && std::fabs(dart.target.y - targets[c].y) <= 2.0f) {
                seen[c] = true;
                ++near;
            }
        EXPECT_GE(near, 1) << dart.target.x << "," << dart.target.y;
    }
    // The 2 px window around (381, 678) overlaps none of the other five, so no other choice can
    // set this flag.
    EXPECT_TRUE(seen[2]) << "choice 2 lands within 2 px of (381, 678)";
}

TEST(GardenFlying, ADartThatCouldNeverArriveIsGoneAtOnce)
{
    filestest::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float factor, delay;
    } cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {nan, 1.0f}, {inf, 1.0f}, {1.0f, nan}, {1.0f, inf}, {1.0f, -inf}};
    // Factor and delay must both be finite and the factor above zero; even a delay of minus
    // infinity is refused. The darts are asked without a single Update, so the refusal has to show
    // before the first frame.
    for (const auto& k : cases) {
        GardenDart dart(0.0f, 0.0f, k.factor, k.delay, false);
        EXPECT_TRUE(dart.IsFinished()) << k.factor << " " << k.delay;
    }
    EXPECT_NE(log.Text().find("cannot fly"), std::string::npos);
}

TEST(GardenFlying, AStoneHitsTellsTheRanchAndRebounds)
{
    HeardGarden garden;
    GardenStone stone(FPoint(100, 100), FPoint(300, 200), FPoint(350, 150), "Window");
    EXPECT_EQ(stone.QueryState(Message("IsDart")).getPublisher(), "false");
    EXPECT_FLOAT_EQ(stone.yBound, -100.0f);
    const int waiting = FramesUntil(stone, [&] { return stone.t >= 0.0f; });
    EXPECT_NEAR(waiting * kFrame, 0.9f, kFrame * 1.01f);
    const int flying = FramesUntil(stone, [&] { return stone.stoneState != GardenStone::ToTarget; });
    EXPECT_NEAR(flying * kFrame, 0.25f, kFrame * 1.01f);
    EXPECT_EQ(garden.heard, std::vector<std::string>{"Window 300,200"});
    const int rebound = FramesUntil(stone, [&] { return stone.IsFinished(); });
    EXPECT_NEAR(rebound * kFrame, 0.25f, kFrame * 1.01f);
    // Draw takes the position from the flight, so x and y are read after it. They show the end of
    // the rebound, not the target.
    stone.Draw();
    EXPECT_FLOAT_EQ(stone.x, 350.0f);
    EXPECT_FLOAT_EQ(stone.y, 150.0f);
}

TEST(GardenFlying, AStoneOnItsTargetIsGoneSoonAfterAndNothingSaysNothing)
{
    HeardGarden garden;
    GardenStone stone(FPoint(0, 0), FPoint(300, 200), FPoint(300, 200), "Nothing");
    EXPECT_TRUE(stone.hitsTarget);
    FramesUntil(stone, [&] { return stone.stoneState != GardenStone::ToTarget; });
    EXPECT_TRUE(garden.heard.empty());
    // 0.07 / 4 s after the hit: two frames of 1/120 s, then gone.
    stone.Update(0.0175f / 2.0f);
    EXPECT_FALSE(stone.IsFinished());
    EXPECT_LT(stone.stoneAlpha, 1.0f);
    stone.Update(0.0175f / 2.0f + 1e-5f);
    EXPECT_TRUE(stone.IsFinished());
}

TEST(GardenFlying, WithoutARanchTheHitIsDropped)
{
    filestest::LogCapture log;
    // A ranch still alive here would take the hit and the log text would not appear, so the test
    // stops early in that case.
    ASSERT_EQ(gardenInstance, nullptr);
    GardenStone stone(FPoint(0, 0), FPoint(10, 10), FPoint(20, 20), "Lantern");
    FramesUntil(stone, [&] { return stone.IsFinished(); });
    EXPECT_NE(log.Text().find("no ranch"), std::string::npos);
}

TEST(GardenFlying, TheBoneAppearsAfterItsDelayAndIsEatenOverThreeSeconds)
{
    GardenKost bone(FPoint(465, 544), 0.5f);
    EXPECT_FALSE(bone.IsFinished());
    EXPECT_EQ(bone.GetRect(), IRect(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(bone.yBound, 21.0f);
    // In its delay it is not active yet.
    bone.Update(0.4f);
    EXPECT_EQ(bone.QueryState(Message("IsActive")).getPublisher(), "NoActive");
    EXPECT_EQ(bone.QueryState(Message("Other")).getPublisher(), "");
    // "Pause" before eating does nothing.
    bone.AcceptMessage(Message("Pause"));
    EXPECT_FALSE(bone.paused);
    bone.Update(0.2f);
    EXPECT_EQ(bone.QueryState(Message("IsActive")).getPublisher(), "Active");
    EXPECT_FLOAT_EQ(bone.kostAlpha, 1.0f);

    bone.AcceptMessage(Message("StartEat"));
    bone.Update(1.5f);
    EXPECT_NEAR(bone.kostAlpha, 0.5f, 1e-5f);
    bone.AcceptMessage(Message("Pause"));
    // Ten seconds are more than the three of a whole meal, so a pause that still counted time
    // would show as alpha 0.
    bone.Update(10.0f);
    EXPECT_NEAR(bone.kostAlpha, 0.5f, 1e-5f);
    // Eating again resumes where it stopped.
    bone.AcceptMessage(Message("StartEat"));
    bone.Update(0.75f);
    EXPECT_NEAR(bone.kostAlpha, 0.25f, 1e-5f);
    bone.Update(0.75f);
    EXPECT_EQ(bone.QueryState(Message("IsActive")).getPublisher(), "NoActive");
    EXPECT_FALSE(bone.IsFinished());
}

TEST(GardenFlying, TheRanchRemovesABoneOnlyOnceItWasEaten)
{
    Garden garden("Garden");
    GardenKost* bone = new GardenKost(FPoint(465, 544), 5.2f);
    garden.bone = bone;
    // This is (465 + 36, 544 - 10). The bone is still in its 5.2 s delay, and asking for the
    // position must not remove it just because it is inactive.
    EXPECT_EQ(garden.GetBonePosition(), IPoint(501, 534));
    EXPECT_EQ(garden.bone, bone);
    bone->AcceptMessage(Message("StartEat"));
    // StartEat works inside the delay too: 3.5 s are less than 5.2 s but more than the 3 s of
    // eating. The next GetBonePosition clears garden.bone, so the local pointer is not used after
    // it.
    bone->Update(3.5f);
    EXPECT_EQ(garden.GetBonePosition(), IPoint(-1, -1));
    EXPECT_EQ(garden.bone, nullptr);
}
