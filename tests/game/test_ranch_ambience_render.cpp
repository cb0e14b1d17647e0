// Rain drops, puddles and a growing crown drawn on the real GL path: a drop's
// streak lies along its fall and is half opaque without rain, a puddle is
// hidden until it fills and never shrinks below 0.4 of its picture, mirrored
// or not, and a bought crown grows about its base point.
#include "ranch/Garden.h"
#include "ranch/GardenLawn.h"
#include "ranch/GardenRainObjects.h"
#include "TestText.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

using namespace controlstest;

namespace {

namespace fs = std::filesystem;

class AmbienceDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        shelf.Add("RainDrop", Solid(64, 64, Color(255, 255, 255)));
        shelf.Add("Puddle", Solid(128, 32, Color(255, 255, 255)));
        shelf.Add("Crown", Solid(128, 64, Color(255, 255, 255)));
        garden = std::make_unique<Garden>("Garden");
    }
    void TearDown() override
    {
        garden.reset();
        RenderTest::TearDown();
    }
    static void Frame() { renderDevice.BeginScene(); }
    static int Red(int x, int y) { return rtest::PixelRgba(x, y).r; }

    filestest::ScratchFolder folder;
    gametest::ErrorBoxCapture boxes;
    PictureShelf shelf;
    std::unique_ptr<Garden> garden;
};

TEST_F(AmbienceDrawn, DropStreakLiesAlongItsFallAndShowsTheRainStrength)
{
    std::vector<IPoint> points{IPoint(500, 200)};
    GardenRainDrop drop("GardenDrop0", &points);
    ASSERT_EQ(drop.from, FPoint(550.0f, 700.0f));
    drop.t = 0.5f;
    drop.thickness = 0.2f;
    // Halfway down: at (525, 450). The streak reaches 48 pixels ahead of the
    // drop and 80 behind it (toward where it came from), 13 pixels thick.
    const float len = std::sqrt(50.0f * 50.0f + 500.0f * 500.0f);
    const float ux = 50.0f / len, uy = 500.0f / len;
    auto along = [&](float d, float side) {
        return Red(static_cast<int>(std::lround(525.0f + d * ux + side * uy)),
                   static_cast<int>(std::lround(450.0f + d * uy - side * ux)));
    };
    struct Case { float strength; int red; } cases[] = {{0.0f, 128}, {0.5f, 191}, {1.0f, 255}, {-0.3f, 128}};
    for (const Case& c : cases) {
        garden->rainCurrentStrength = c.strength;
        Frame();
        drop.Draw();
        EXPECT_EQ(drop.x, 525.0f);
        EXPECT_EQ(drop.y, 450.0f);
        EXPECT_NEAR(along(40.0f, 0.0f), c.red, 2) << c.strength;
        EXPECT_NEAR(along(-30.0f, 0.0f), c.red, 2) << c.strength;
        EXPECT_EQ(along(0.0f, 20.0f), 0) << c.strength;
        EXPECT_EQ(along(0.0f, -20.0f), 0) << c.strength;
    }
    // Without rain the streak is 128 pixels long; 100 behind is past its end.
    garden->rainCurrentStrength = 0.0f;
    Frame();
    drop.Draw();
    EXPECT_EQ(along(100.0f, 0.0f), 0);
    // Landed: no streak.
    drop.done = true;
    Frame();
    drop.Draw();
    EXPECT_EQ(along(40.0f, 0.0f), 0);
}

TEST_F(AmbienceDrawn, PuddleShowsItsFillAndKeepsAFloorOfSize)
{
    GardenPuddle puddle("GardenPuddle0");
    puddle.SetTexture("Puddle");
    puddle.x = 300.0f;
    puddle.y = 100.0f;
    puddle.angle = 0.0f;
    // The picture's centre is (364, 116); at 0.4 of its size it spans
    // 51 x 13 pixels about it.
    struct Case { float level, mirror; int centre, insideFull, pastFloor; } cases[] = {
        {-0.5f, 1.0f, 0, 0, 0},      // still waiting to fill
        {0.0f, 1.0f, 0, 0, 0},
        {1.0f, 1.0f, 209, 209, 209}, // full: 0.82 opaque, whole picture
        {1.0f, -1.0f, 209, 209, 209},
        {0.2f, 1.0f, 42, 0, 0},      // shown at 0.4 of its size
        {0.2f, -1.0f, 42, 0, 0},
    };
    for (const Case& c : cases) {
        puddle.level = c.level;
        puddle.mirrorX = c.mirror;
        Frame();
        puddle.Draw();
        EXPECT_NEAR(Red(364, 116), c.centre, 2) << c.level << " " << c.mirror;
        EXPECT_NEAR(Red(302, 102), c.insideFull, 2) << c.level << " " << c.mirror;
        EXPECT_NEAR(Red(330, 116), c.pastFloor, 2) << c.level << " " << c.mirror;
    }
    puddle.SetTexture("");
}

TEST_F(AmbienceDrawn, BoughtCrownGrowsAboutItsBasePoint)
{
    testsupport::ParsedXml element(
        "<Object name='Crown' type='Leaves' x='100' y='200' yBound='0' texID='Crown'>"
        "<AdditionalParams time_scale='1' amplitude='0' scatter_x='0' scatter_y='0' base_point_x='64' "
        "base_point_y='0'/></Object>");
    GardenLeaves crown(element.Root(), "Crown");
    ASSERT_NE(crown.texture, nullptr);
    crown.SetHighlight(1, 0.0f);
    // Progress 0: nothing yet. A third of the way, sin(pi / 6) = 0.5: half the
    // picture about (164, 200), x 132..196, y 200..232.
    Frame();
    crown.Draw();
    EXPECT_EQ(Red(164, 210), 0);
    crown.highlightProgress = 1.0f / 3.0f;
    Frame();
    crown.Draw();
    EXPECT_EQ(Red(136, 228), 255);
    EXPECT_EQ(Red(192, 204), 255);
    EXPECT_EQ(Red(128, 210), 0);
    EXPECT_EQ(Red(164, 236), 0);
    // Grown: the whole picture at its place.
    crown.Update(1.0f);
    ASSERT_EQ(crown.highlightMode, 0);
    Frame();
    crown.Draw();
    EXPECT_EQ(Red(104, 260), 255);
    EXPECT_EQ(Red(226, 204), 255);
    EXPECT_EQ(Red(99, 230), 0);
}

} // namespace
