// Darts, slingshot stones and the dog's bone: how each says what it is and
// when it is done.
#include "ranch/GardenFlying.h"

#include <gtest/gtest.h>

#include <limits>

TEST(GardenFlying, DartAnswersItIsADartAndEndsOnFinish)
{
    GardenDart dart(202.0f, 620.0f, 1.0f, 1.3f, true);
    EXPECT_EQ(dart.QueryState(Message("IsDart")).getPublisher(), "true");
    EXPECT_TRUE(dart.QueryState(Message("IsActive")).getPublisher().empty());
    dart.Update(100.0f);
    EXPECT_FALSE(dart.IsFinished());
    dart.AcceptMessage(Message("Finish"));
    EXPECT_TRUE(dart.IsFinished());
    dart.Draw(); // no picture loaded: draws nothing
}

TEST(GardenFlying, StonePassesItsPointAndEndsOnLanding)
{
    GardenStone stone(FPoint(0, 0), FPoint(100, -50), FPoint(200, 40), "Window");
    stone.Update(GardenStone::kFlightTime / 2);
    EXPECT_NEAR(stone.x, 100.0f, 0.01f);
    EXPECT_NEAR(stone.y, -50.0f, 0.01f);
    EXPECT_FALSE(stone.IsFinished());
    stone.Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(stone.IsFinished());
    stone.Update(GardenStone::kFlightTime);
    EXPECT_NEAR(stone.x, 200.0f, 0.01f);
    EXPECT_NEAR(stone.y, 40.0f, 0.01f);
    EXPECT_TRUE(stone.IsFinished());
    EXPECT_EQ(stone.happening, "Window");
}

TEST(GardenFlying, BoneLastsItsValueOrUntilFinish)
{
    GardenKost bone(FPoint(465, 544), 5.2f);
    EXPECT_EQ(bone.QueryState(Message("IsActive")).getPublisher(), "Active");
    bone.Update(5.0f);
    EXPECT_EQ(bone.QueryState(Message("IsActive")).getPublisher(), "Active");
    bone.Update(0.3f);
    EXPECT_EQ(bone.QueryState(Message("IsActive")).getPublisher(), "NoActive");

    GardenKost eaten(FPoint(465, 544), 5.2f);
    eaten.AcceptMessage(Message("Finish"));
    EXPECT_TRUE(eaten.IsFinished());
    EXPECT_EQ(eaten.QueryState(Message("IsActive")).getPublisher(), "NoActive");
}
