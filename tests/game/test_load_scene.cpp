// The animated load screen's scene: the plane's flight paths, the sprites,
// clouds, leaves, glints and bees, the wind, the picture lattice, the banner
// plane, and the widget that reads LoadScreen_Objects.xml.
#include "frontend/LSGridWithMoving.h"
#include "frontend/LSPlane.h"
#include "frontend/LSSprites.h"
#include "frontend/LoadScreenWidget.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "frontend/LSProgress.h"
#include "program/GameTypes.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

const float kPi = 3.14159265358979f;

using TestXml = testsupport::ParsedXml;

// The scene's objects on an offscreen frame, with small pictures by name
// and the log captured.
class LoadScene : public RenderTest
{
protected:
    // The device comes up first, because the log capture has to replace the log file that the
    // device's set-up chose. The fixed seed makes the random phases, pauses and delays in these
    // tests repeat from run to run, and clearing the input state stops one test's cursor position
    // from reaching the next.
    void SetUp() override
    {
        RenderTest::SetUp();
        SeedRandom(11);
        Core::InputState::Clear();
        // The sizes and colours here are relied on further down. The 120 by 90 grid gives 10 by 10
        // quads, the 96 wide flag turns a static zone of 24 into a quarter, and the solid colours
        // reappear as pixel values, so (40, 200, 40) reads back as 0xFF28C828.
        shelf.Add("wide", Solid(128, 64, Color(200, 40, 40)));
        shelf.Add("square", Solid(64, 64, Color(40, 200, 40)));
        shelf.Add("grid", Solid(120, 90, Color(40, 40, 200)));
        shelf.Add("plane", Solid(40, 16, Color(200, 200, 200)));
        shelf.Add("plane_plopeller", Solid(6, 16, Color(50, 50, 50)));
        shelf.Add("plane_flag", Solid(96, 24, Color(250, 250, 230)));
        // After the device's set-up, which points the log at its own file.
        log.reset(new filestest::LogCapture);
    }
    // Undoes SetUp in reverse: the capture ends while the device still exists, and the base class
    // takes the device down last.
    void TearDown() override
    {
        log.reset();
        Core::InputState::Clear();
        RenderTest::TearDown();
    }
    // Valid between SetUp and TearDown, while the capture exists; it returns the text gathered so
    // far, so a test can call it again after further steps.
    std::string Log() const { return log->Text(); }

    std::unique_ptr<filestest::LogCapture> log;
    PictureShelf shelf;
};

// ---- the plane's flight paths -------------------------------------------------------------------

TEST(LoadSceneTrajectory, FlagIsOnUnlessMissingOrExactlyZero)
{
    // A null flag stands for an attribute that is absent altogether, which differs from the
    // present but empty one: absent gives false, empty gives true.
    struct Case {
        const char* flag;
        bool expected;
    };
    // The value is compared as text, not as a number. "00" is numerically zero yet turns the flag
    // on, and so does "false"; of the values given, just "0" turns it off.
    const Case cases[] = {{nullptr, false}, {"0", false}, {"false", true}, {"1", true}, {"", true}, {"00", true}};
    for (const Case& c : cases) {
        const std::string attribute = c.flag ? std::string(" flag=\"") + c.flag + "\"" : "";
        TestXml xml("<Trajectory" + attribute + "><Point x='0' y='0'/><Point x='10' y='0'/></Trajectory>");
        EXPECT_EQ(LSTrajectory(xml.Root()).flag, c.expected) << (c.flag ? c.flag : "missing");
    }
}

TEST(LoadSceneTrajectory, SpeedIs150WhenMissingOrNotAboveZero)
{
    // This test has no fixture, so it captures the log itself. The capture must exist before the
    // first trajectory is parsed, or the early complaints would be missed by the count at the end.
    filestest::LogCapture log;
    struct Case {
        const char* speed;
        float expected;
    };
    // "nan" compares false with everything, so a test for "speed <= 0" would let it through; it
    // has to be caught by asking whether the speed is above 0. "abc" is not a number at all and
    // takes the same default.
    const Case cases[] = {{nullptr, 150.0f}, {"90", 90.0f}, {"0", 150.0f}, {"-20", 150.0f}, {"nan", 150.0f},
                          {"abc", 150.0f}};
    for (const Case& c : cases) {
        const std::string attribute = c.speed ? std::string(" speed=\"") + c.speed + "\"" : "";
        TestXml xml("<Trajectory" + attribute + "><Point x='0' y='0'/></Trajectory>");
        EXPECT_FLOAT_EQ(LSTrajectory(xml.Root()).speed, c.expected) << (c.speed ? c.speed : "missing");
    }
    // Every unusable speed says so, once; a missing one is no fault.
    EXPECT_EQ(testsupport::Count(log.Text(), "\"speed\""), 4) << log.Text();
}

TEST(LoadSceneTrajectory, RunsLeftwardsOnlyWhenItEndsLeftOfItsStart)
{
    struct Case {
        const char* points;
        bool expected;
    };
    // The first and last x decide, whatever lies between. 900 to -100 is leftwards and -100 to 900
    // is not. The third path goes out to 800 and returns to its start at 300, and that tie counts
    // as not leftwards.
    const Case cases[] = {
        {"<Point x='900' y='500'/><Point x='500' y='600'/><Point x='-100' y='500'/>", true},
        {"<Point x='-100' y='500'/><Point x='900' y='520'/>", false},
        {"<Point x='300' y='100'/><Point x='800' y='400'/><Point x='300' y='700'/>", false},
    };
    for (const Case& c : cases) {
        TestXml xml(std::string("<Trajectory>") + c.points + "</Trajectory>");
        const LSTrajectory t(xml.Root());
        EXPECT_EQ(t.leftwards, c.expected) << c.points;
        EXPECT_TRUE(LSTrajectory::HasPoints(xml.Root()));
    }
    // HasPoints looks at the element alone, so a caller can turn away a trajectory without points
    // before building an LSTrajectory from it.
    TestXml none("<Trajectory speed='10'/>");
    EXPECT_FALSE(LSTrajectory::HasPoints(none.Root()));
}

// ---- sprites and clouds -----------------------------------------------------------------------

TEST_F(LoadScene, ASpriteDrawsItsPictureAtItsCorner)
{
    TestXml xml("<Object type='Sprite' texID='square' x='100' y='50' bound='3.5'/>");
    LSSprite sprite(xml.Root());
    EXPECT_FLOAT_EQ(sprite.bound, 3.5f);
    EXPECT_EQ(sprite.width, 64);
    sprite.Draw();
    // The 64 pixel square at (100, 50) covers x 100 to 163 and y 50 to 113. The samples lie just
    // inside the first corner, one pixel outside the left edge, and just inside the opposite
    // corner, so a shift of two pixels or a wrong size would show.
    EXPECT_EQ(rtest::Pixel(101, 51), 0xFF28C828u);
    EXPECT_EQ(rtest::Pixel(99, 51), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(162, 112), 0xFF28C828u);
}

TEST_F(LoadScene, ACloudRidesTheArcAboutItsCentreFarBelow)
{
    // Centred at x 512: straight above the arc's centre.
    TestXml top("<Object type='Cloud' texID='wide' x='448' y='500' speed='0' bound='1'/>");
    // The picture is 128 by 64, so its centre is at (448 + 64, 500 + 32) = (512, 532). With a
    // phase of a quarter turn and a radius of 2532, the arc's centre lies at (512, -2000), far
    // below the screen.
    LSCloud cloud(top.Root());
    EXPECT_FLOAT_EQ(cloud.phase, kPi / 2.0f);
    EXPECT_FLOAT_EQ(cloud.radius, 2532.0f);
    EXPECT_FLOAT_EQ(cloud.halfDiagonal, std::sqrt(128.0f * 128.0f + 64.0f * 64.0f) / 2.0f);
    // Speed 0 never moves and never wraps.
    for (int i = 0; i < 100; ++i)
        cloud.Update(10.0f);
    EXPECT_FLOAT_EQ(cloud.angle, 0.0f);
    EXPECT_NEAR(cloud.position.x, 448.0f, 0.01f);
    EXPECT_NEAR(cloud.position.y, 500.0f, 0.01f);

    // A positive speed moves it leftwards and up or down the arc.
    TestXml moving("<Object type='Cloud' texID='wide' x='448' y='500' speed='20' bound='1'/>");
    LSCloud left(moving.Root());
    left.Update(1.0f);
    // The speed attribute is divided by 1000 on reading: 20 becomes 0.02.
    EXPECT_FLOAT_EQ(left.speed, 0.02f);
    EXPECT_LT(left.centre.x, 512.0f);
}

TEST_F(LoadScene, ACloudThatLeavesOnTheLeftComesBackOnTheRightAtTheSameHeight)
{
    TestXml xml("<Object type='Cloud' texID='wide' x='0' y='500' speed='50' bound='1'/>");
    LSCloud cloud(xml.Root());
    // Run until the centre has passed the left edge by half the diagonal.
    int frames = 0;
    // Half the diagonal of a 128 by 64 picture is about 71.6, so the loop ends once the centre is
    // left of -71.6 and no part of the cloud can still show at the edge. The frame limit turns a
    // cloud that fails to move into a failed test rather than an endless loop.
    while (cloud.centre.x >= -cloud.halfDiagonal && frames < 10000) {
        cloud.Update(0.05f);
        ++frames;
    }
    ASSERT_LT(frames, 10000);
    const FPoint out = cloud.centre;
    // An update of no time still wraps the cloud, because the wrap depends on where the centre is
    // and not on how far it moved. A centre at -72 comes back at 1024 + 72 = 1096. That is its
    // mirror image about x 512, the middle of the arc, which is why the height stays the same.
    cloud.Update(0.0f);
    EXPECT_NEAR(cloud.centre.x, 1024.0f - out.x, 0.05f);
    EXPECT_NEAR(cloud.centre.y, out.y, 0.05f);
    EXPECT_GT(cloud.centre.x, 1024.0f + cloud.halfDiagonal);
    // It goes on leftwards from there.
    cloud.Update(0.05f);
    EXPECT_LT(cloud.centre.x, 1024.0f - out.x);
}

// ---- tree and leaves --------------------------------------------------------------------------

TEST_F(LoadScene, ATreeReadsItsBranchesInOrderAndTheirClocksRun)
{
    TestXml xml("<Object type='LSTree' texID='wide' x='30' y='60' bound='5'>"
            "<Branch texID='square' timeScale='2' amp='4' dx='1' dy='2'><Pos x='5' y='6'/>"
            "<PosCenter x='7' y='8'/></Branch>"
            "<Branch texID='wide' timeScale='0.5' amp='1' dx='0' dy='0' reaction='0.9'><Pos x='1' y='2'/>"
            "<PosCenter x='3' y='4'/></Branch></Object>");
    LSWind wind;
    // The tree keeps a pointer to the wind, so the wind is declared first and outlives it. The
    // time offset comes from the tree's place: (2 * 60 + 30) / 1500 = 0.1, which lets trees at
    // different places meet a gust at different moments.
    LSTree tree(xml.Root(), &wind);
    ASSERT_EQ(tree.branches.size(), 2u);
    EXPECT_FLOAT_EQ(tree.timeOffset, (2.0f * 60.0f + 30.0f) / 1500.0f);
    const LSBranch& first = tree.branches[0];
    EXPECT_EQ(first.pos.x, 5);
    EXPECT_EQ(first.pivot.y, 8);
    // The first branch gives no reaction and gets the default of 0.5; the second one's 0.9 is
    // kept.
    EXPECT_FLOAT_EQ(first.reaction, 0.5f);
    EXPECT_FLOAT_EQ(tree.branches[1].reaction, 0.9f);
    EXPECT_GE(first.phase, 0.0f);
    EXPECT_LT(first.phase, 3.0f);
    // The phases are copied before the update because "first" is a reference into the tree and
    // would show the new value afterwards. Each clock runs at its own time scale: half a second
    // adds 0.5 * 2 = 1 to the first and 0.5 * 0.5 = 0.25 to the second.
    const float phase0 = first.phase, phase1 = tree.branches[1].phase;
    tree.Update(0.5f);
    EXPECT_FLOAT_EQ(tree.branches[0].phase, phase0 + 1.0f);
    EXPECT_FLOAT_EQ(tree.branches[1].phase, phase1 + 0.25f);
    // The trunk is drawn at its corner whatever the branches do.
    tree.Draw();
    // The trunk, 128 by 64 at (30, 60), covers x 30 to 157 and y 60 to 123, so this sample is near
    // its lower right corner.
    EXPECT_EQ(rtest::Pixel(150, 62), 0xFFC82828u);
}

TEST_F(LoadScene, AStillCursorOverLeavesPushesThemToTheLimitWhereTheyStop)
{
    TestXml xml("<Object type='Leave' texID='square' x='100' y='100' timeScale='1' amp='2' dx='0' dy='0' bound='1'>"
            "<PosCenter x='32' y='60'/></Object>");
    LSLeaves leaves(xml.Root());
    // Leaves without a reaction attribute get 3, unlike a tree's branches, whose default is 0.5.
    EXPECT_FLOAT_EQ(leaves.reaction, 3.0f);
    // A stroke of 40 to the right over the leaves; then the cursor stays.
    leaves.MouseMove(IPoint(110, 130));
    leaves.MouseMove(IPoint(150, 130));
    ASSERT_TRUE(leaves.mouseOver);
    int frames = 0;
    // The push from one stroke goes on over many updates while the cursor rests on the leaves. The
    // frame limit makes leaves that never reach the limit fail the test instead of hanging it.
    while (leaves.offset < 1.0f && frames < 2000) {
        leaves.Update(0.05f);
        ++frames;
    }
    ASSERT_LT(frames, 2000);
    // The offset stops at exactly 1 and the velocity is cleared there. Had the velocity been kept,
    // the leaves would press on against the limit and be slow to swing back once the cursor left.
    EXPECT_FLOAT_EQ(leaves.offset, 1.0f);
    EXPECT_FLOAT_EQ(leaves.velocity, 0.0f);
    EXPECT_FLOAT_EQ(leaves.angle, 10.0f);

    // The edges of the picture do not count as over it.
    leaves.MouseMove(IPoint(100, 130));
    EXPECT_FALSE(leaves.mouseOver);
    leaves.MouseMove(IPoint(101, 163));
    EXPECT_TRUE(leaves.mouseOver);
    leaves.MouseMove(IPoint(164, 130));
    EXPECT_FALSE(leaves.mouseOver);
    // Away from the mouse the spring swings them back.
    for (int i = 0; i < 20; ++i)
        leaves.Update(0.05f);
    // One second of updates without the mouse is enough to bring the offset below 0.9, and the
    // negative velocity shows that the leaves are still on their way back.
    EXPECT_LT(leaves.offset, 0.9f);
    EXPECT_LT(leaves.velocity, 0.0f);
}

// ---- glints -------------------------------------------------------------------------------------

TEST_F(LoadScene, AGlintSweepsThroughOneAndPausesAfterIt)
{
    TestXml xml("<Object type='Blick' texID='square' x='10' y='20' bound='2' time_scale='0.5' pause_start='3' "
            "pause_down='1' pause_up='2'/>");
    LoadScreenBlick glint(xml.Root());
    // The element names no cell counts or alphas, so these are the defaults: 20 rows, 60 columns,
    // a full additive sweep and no plain one.
    EXPECT_EQ(glint.rows, 20);
    EXPECT_EQ(glint.cols, 60);
    EXPECT_EQ(glint.alphaAdd, 255);
    EXPECT_EQ(glint.alphaReal, 0);
    // A fresh glint starts at 0, without its start pause. During the sweep the clock runs at the
    // time scale, so one second adds 0.5.
    glint.Update(1.0f);
    EXPECT_FLOAT_EQ(glint.t, 0.5f);
    glint.Update(1.0f);
    EXPECT_FLOAT_EQ(glint.t, 1.0f);  // exactly 1: still sweeping
    // The smallest step past 1 ends the sweep. The clock then jumps to minus a random pause
    // between pause_down and pause_up, here from -1 down to -2, and climbs back towards 0.
    glint.Update(0.001f);
    EXPECT_LE(glint.t, -1.0f);
    EXPECT_GT(glint.t, -2.0f);
    // "Loaded" starts it again after the start pause.
    glint.AcceptMessage(Message("Loaded"));
    EXPECT_FLOAT_EQ(glint.t, -3.0f);
    // While the clock is negative it counts plain seconds: from -3 one second leads to -2, not to
    // -2.5 as the time scale of 0.5 would give. The pauses in the XML are therefore real seconds.
    glint.Update(1.0f);
    EXPECT_FLOAT_EQ(glint.t, -2.0f);
}

TEST_F(LoadScene, AGlintWithBothAlphasZeroDrawsNothing)
{
    TestXml dark("<Object type='Blick' texID='square' x='0' y='0' bound='2' time_scale='1' pause_start='0' "
             "pause_down='1' pause_up='1' alpha_add='0' alpha_real='0'/>");
    LoadScreenBlick none(dark.Root());
    // Set to a moment inside the sweep, so the black frame is owed to the two zero alphas and not
    // to a glint that is pausing.
    none.t = 0.1f;
    none.Draw();
    for (int x = 0; x < 64; x += 7)
        for (int y = 0; y < 64; y += 7)
            ASSERT_EQ(rtest::Pixel(x, y), 0xFF000000u) << x << "," << y;

    // The additive sweep lights the picture's lower-left corner first.
    TestXml lit("<Object type='Blick' texID='square' x='0' y='0' bound='2' time_scale='1' pause_start='0' "
            "pause_down='1' pause_up='1' row='4' col='4'/>");
    LoadScreenBlick glint(lit.Root());
    // At a tenth of the way the sweep has reached the lower left but not the far corner, so one
    // corner is bright and the other still black. A sweep running the other way, or one lighting
    // the whole picture at once, would fail one of the two checks.
    glint.t = 0.1f;
    glint.Draw();
    EXPECT_GT(rtest::PixelRgba(2, 2).g, 100);
    EXPECT_EQ(rtest::Pixel(62, 62), 0xFF000000u);
}

TEST(LoadSceneGlint, CellCountsAreKeptBetweenOneAnd256)
{
    filestest::LogCapture log;
    struct Case {
        const char* attributes;
        int rows, cols;
    };
    // Values below 1 become 1 and values above 256 become 256, while 256 itself and 7 pass
    // unchanged. A count that is not given keeps its default of 20 rows or 60 columns, whatever
    // happens to the other one.
    const Case cases[] = {{"col='0'", 20, 1}, {"col='5000'", 20, 256}, {"row='-3' col='256'", 1, 256},
                          {"row='7'", 7, 60}};
    for (const Case& c : cases) {
        TestXml xml(std::string("<Object type='Blick' bound='0' ") + c.attributes + "/>");
        LoadScreenBlick glint(xml.Root());
        EXPECT_EQ(glint.rows, c.rows) << c.attributes;
        EXPECT_EQ(glint.cols, c.cols) << c.attributes;
    }
    EXPECT_NE(log.Text().find("\"col\" 5000 is kept to 256"), std::string::npos) << log.Text();
}

// ---- wind -------------------------------------------------------------------------------------

TEST(LoadSceneWind, AGustRisesAndFallsAndTheNextFollowsItsPause)
{
    // The duration and pause are drawn at random, so the checks below are written as ranges or
    // worked out from the drawn values. Another seed should pass as well.
    SeedRandom(3);
    LSWind wind;
    EXPECT_GE(wind.duration, 30.0f);
    EXPECT_LT(wind.duration, 50.0f);
    EXPECT_GE(wind.pause, 2.0f);
    EXPECT_LT(wind.pause, 4.0f);
    // 0, a key a second below the duration, then five keys falling to 0.
    EXPECT_EQ(static_cast<float>(wind.strength.keyCount()), 1.0f + std::ceil(wind.duration) - 1.0f + 5.0f);
    EXPECT_FLOAT_EQ(wind.Strength(0.0f), 0.0f);
    // The tests set the clock directly, and Strength reads it. At the middle of a gust the opening
    // rise is over and the fall has not begun, so the strength lies between 0.4 and 1.
    wind.time = wind.duration / 2.0f;
    EXPECT_GE(wind.Strength(0.0f), 0.4f);
    EXPECT_LE(wind.Strength(0.0f), 1.0f);
    // A larger offset holds the gust back early in it.
    wind.time = 1.0f;
    EXPECT_LE(wind.Strength(0.5f), wind.Strength(0.0f));
    const float end = wind.duration + wind.pause;
    wind.time = 0.0f;
    // The wind's clock runs at 0.9 of the time passed in. With a duration of 40 and a pause of 3,
    // 43 / 0.9 - 0.01 seconds bring it to 42.991, just short of the end. The next 0.1 adds 0.09,
    // passes 43 and starts a new gust at 0.
    wind.Update(end / 0.9f - 0.01f);
    EXPECT_GT(wind.time, 0.0f);
    wind.Update(0.1f);
    EXPECT_FLOAT_EQ(wind.time, 0.0f);
}

// ---- bees -------------------------------------------------------------------------------------

TEST_F(LoadScene, TheBeeGroupFliesSevenSecondsAfterTheStartAndHidesItsBees)
{
    // The path and the start flag are static and shared by all groups, so the test clears whatever
    // an earlier scene left in the path before laying its own.
    LSBee2Flight::path.Clear();
    LSBee2Flight::path.AddPointTwice(Vector3(100.0f, 300.0f, -2000.0f));
    LSBee2Flight::path.AddPointTwice(Vector3(900.0f, 400.0f, -2000.0f));
    LSBee2Flight::path.ComputeTangents(false);

    TestXml xml("<BeeCont bee_count='3' scale_x='2'/>");
    LSBee2Flight group;
    group.Load(xml.Root());
    ASSERT_EQ(group.Count(), 3);
    std::vector<LSObject*> objects;
    group.CollectBees(objects);
    ASSERT_EQ(objects.size(), 3u);
    // The amplitude follows scale_y, and scale_y follows scale_x when it is not given, hence 2
    // here.
    EXPECT_FLOAT_EQ(group.Bees()[0]->amplitude, 2.0f);
    EXPECT_FLOAT_EQ(objects[0]->bound, -1200.0f);
    // The phase speed is drawn at random within 0.9 of 3, so the bees do not flutter in step.
    EXPECT_GE(group.Bees()[0]->phaseSpeed, 2.1f);
    EXPECT_LT(group.Bees()[0]->phaseSpeed, 3.9f);

    // Idle: nothing moves.
    group.Update(1.0f);
    EXPECT_FLOAT_EQ(group.time, LSBee2Flight::kIdle);
    EXPECT_FLOAT_EQ(group.Bees()[0]->position.x, -1000.0f);

    // The flag is a request that one Update takes up and clears. The same call also counts its own
    // time, so the clock reads 0.5 at once rather than 0.
    LSBee2Flight::start = true;
    group.Update(0.5f);
    EXPECT_FALSE(LSBee2Flight::start);
    EXPECT_FLOAT_EQ(group.time, 0.5f);
    // A path point far back is lifted to -999: a flying bee is never taken
    // for a hidden one.
    for (const auto& bee : group.Bees()) {
        EXPECT_FLOAT_EQ(bee->bound, -999.0f);
        EXPECT_GT(bee->position.x, 50.0f);
    }
    // Later bees lag behind along the path.
    EXPECT_GT(group.Bees()[0]->previousTargetX, group.Bees()[2]->previousTargetX);
    // 0.5 + 6.4 = 6.9 is still inside the seven seconds; another 0.2 makes 7.1, which ends the
    // flight and sets the clock back to idle.
    group.Update(6.4f);
    EXPECT_FLOAT_EQ(group.time, 6.9f);
    group.Update(0.2f);
    EXPECT_FLOAT_EQ(group.time, LSBee2Flight::kIdle);
    for (const auto& bee : group.Bees()) {
        // Hiding is done by place and depth together: the bees are moved well off the left side
        // and their bound drops to -1000, just below the -999 that is the lowest a flying bee can
        // have.
        EXPECT_LT(bee->position.x, -100.0f);
        EXPECT_FLOAT_EQ(bee->bound, -1000.0f);
    }
}

TEST(LoadSceneBees, CountsAreKeptWithinZeroToAHundredAndZeroBeesKeepTheClock)
{
    filestest::LogCapture log;
    PictureShelf shelf;
    struct Case {
        const char* element;
        int count;
        float scaleX, amplitude;
    };
    // Without a count there are 2 bees. The third case has no bees, so its amplitude goes
    // unchecked, while its scale is still read. In the last one scale_y is given, so the amplitude
    // is 0.5 and not the 2 of scale_x.
    const Case cases[] = {{"<BeeCont/>", 2, 1.0f, 1.0f},
                          {"<BeeCont bee_count='0'/>", 0, 1.0f, 1.0f},
                          {"<BeeCont bee_count='-1' scale_x='3'/>", 0, 3.0f, 3.0f},
                          {"<BeeCont bee_count='1000000000' scale_x='2' scale_y='0.5'/>", 100, 2.0f, 0.5f}};
    for (const Case& c : cases) {
        TestXml xml(c.element);
        LSBee2Flight group;
        group.Load(xml.Root());
        EXPECT_EQ(group.Count(), c.count) << c.element;
        EXPECT_EQ(static_cast<int>(group.Bees().size()), c.count) << c.element;
        EXPECT_FLOAT_EQ(group.scaleX, c.scaleX) << c.element;
        if (!group.Bees().empty()) {
            EXPECT_FLOAT_EQ(group.Bees()[0]->amplitude, c.amplitude) << c.element;
        }
    }
    EXPECT_NE(log.Text().find("\"bee_count\" -1 is kept to 0"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("\"bee_count\" 1000000000 is kept to 100"), std::string::npos) << log.Text();

    LSBee2Flight none;
    // A scene without a BeeCont element passes null here and gets the same default of two bees.
    // Loading again replaces the count.
    none.Load(nullptr);
    EXPECT_EQ(none.Count(), 2);
    TestXml empty("<BeeCont bee_count='0'/>");
    none.Load(empty.Root());
    LSBee2Flight::start = true;
    // The clock has to run without bees too, or a start would leave the group in flight for good.
    // 3 + 4 is exactly 7, and reaching 7 already ends the flight.
    none.Update(3.0f);
    EXPECT_FLOAT_EQ(none.time, 3.0f);
    none.Update(4.0f);
    EXPECT_FLOAT_EQ(none.time, LSBee2Flight::kIdle);
}

// ---- the picture lattice ------------------------------------------------------------------------

const char* const kGrid = "<Object texID='grid' x='200' y='100'><attributes %s/></Object>";

// Fills the lattice's attributes into the element. The buffer holds 511 characters and the element
// itself takes about 60; longer text would be cut off and leave XML that does not parse, so keep
// the attributes short.
std::string GridElement(const std::string& attributes)
{
    char text[512];
    std::snprintf(text, sizeof text, kGrid, attributes.c_str());
    return text;
}

TEST_F(LoadScene, TheLatticeLiesAtRestUnderAStillMouse)
{
    TestXml xml(GridElement(""));
    LSWind wind;  // at the start of its gust: no strength yet
    LSGridWithMoving grid(xml.Root(), &wind);
    EXPECT_EQ(grid.cols, 10);   // 120 / 12
    EXPECT_EQ(grid.rows, 10);   // 90 / 9
    // The pivot is the middle of the picture's top edge, in the picture's own coordinates.
    // GetTopCentre adds the object's place: (200 + 60, 100 + 90) = (260, 190).
    EXPECT_FLOAT_EQ(grid.pivot.x, 60.0f);
    EXPECT_FLOAT_EQ(grid.pivot.y, 90.0f);
    EXPECT_EQ(grid.GetTopCentre().x, 260);
    EXPECT_EQ(grid.GetTopCentre().y, 190);
    // The point is well inside the picture, which spans 200 to 320 by 100 to 190, yet it is no
    // hit: the lattice follows the mouse without claiming it.
    EXPECT_FALSE(grid.HitTest(IPoint(230, 130)));

    Core::InputState::mousePos = IPoint(230, 140);
    // The lattice measures a stroke from the previous mouse position. Setting both alike makes the
    // first update see no movement; otherwise the jump to (230, 140) would push the points.
    grid.previousMouse = Core::InputState::mousePos;
    for (int i = 0; i < 30; ++i)
        grid.Update(0.05f);
    // Ten quads need eleven lines of points, so the loops include rows and cols themselves.
    for (int r = 0; r <= grid.rows; ++r)
        for (int c = 0; c <= grid.cols; ++c) {
            ASSERT_NEAR(grid.Point(r, c).x, grid.RestPoint(r, c).x, 1e-3f) << r << "," << c;
            ASSERT_NEAR(grid.Point(r, c).y, grid.RestPoint(r, c).y, 1e-3f) << r << "," << c;
        }
    EXPECT_FLOAT_EQ(grid.sway.angle, 0.0f);

    // A stroke across it pushes the points it passes.
    Core::InputState::mousePos = IPoint(260, 140);
    grid.Update(0.05f);
    bool moved = false;
    for (int c = 0; c <= grid.cols; ++c)
        moved = moved || grid.Motion(4, c).velocity != 0.0f;
    EXPECT_TRUE(moved);
}

TEST_F(LoadScene, BlockedRowsKeepTheirRestWhileTheWindTurnsTheOthers)
{
    TestXml xml(GridElement("blockUpper='8' blockLower='2' stopPoint='5'"));
    LSWind wind;
    wind.time = wind.duration / 2.0f;
    // Makes sure that the wind really blows at this moment. Without it the free rows would rest as
    // well, and the comparison below would tell nothing about the blocks.
    ASSERT_GT(wind.Strength(0.07177734375f), 0.0f);
    LSGridWithMoving grid(xml.Root(), &wind);
    Core::InputState::mousePos = IPoint(0, 0);
    grid.Update(0.05f);
    for (int r = 0; r <= grid.rows; ++r) {
        // blockUpper holds row 8 and those above it, blockLower row 2 and those below, and
        // stopPoint row 5. The last two rows rest in any case, though here blockUpper covers them
        // already. That leaves rows 3, 4, 6 and 7 to turn.
        const bool rests = r >= 8 || r <= 2 || r == 5 || r == grid.rows - 1 || r == grid.rows;
        const bool atRest = std::fabs(grid.Point(r, 3).x - grid.RestPoint(r, 3).x) < 1e-4f &&
                            std::fabs(grid.Point(r, 3).y - grid.RestPoint(r, 3).y) < 1e-4f;
        EXPECT_EQ(atRest, rests) << "row " << r;
    }
}

TEST_F(LoadScene, LatticeSizesAreKeptWithinItsArrays)
{
    struct Case {
        const char* attributes;
        int rows, cols;
    };
    // 120 / 0.01 would be 12000 columns and is kept to 100. Zero, negative and "nan" sizes give 1,
    // and so does 500, where 120 / 500 is less than one quad. In the first case the height is not
    // given, so the rows stay at the default of 10.
    const Case cases[] = {{"WidthQuad='0'", 10, 1},
                          {"WidthQuad='0.01' HeightQuad='0.01'", 100, 100},
                          {"WidthQuad='-12' HeightQuad='nan'", 1, 1},
                          {"WidthQuad='500' HeightQuad='90'", 1, 1}};
    for (const Case& c : cases) {
        TestXml xml(GridElement(c.attributes));
        // The wind may be null, in which case the lattice answers to the mouse alone.
        auto grid = std::make_unique<LSGridWithMoving>(xml.Root(), nullptr);
        EXPECT_EQ(grid->rows, c.rows) << c.attributes;
        EXPECT_EQ(grid->cols, c.cols) << c.attributes;
        // Two positions give a stroke of 60 across the picture, so the push is worked out at the
        // extreme sizes too. Just one row or column is where a division by a count less one would
        // turn the points infinite or "nan".
        Core::InputState::mousePos = IPoint(230, 140);
        grid->Update(0.05f);
        Core::InputState::mousePos = IPoint(290, 150);
        grid->Update(0.05f);
        grid->Draw();
        for (int r = 0; r <= grid->rows; ++r)
            for (int col = 0; col <= grid->cols; ++col)
                ASSERT_TRUE(std::isfinite(grid->Point(r, col).x) && std::isfinite(grid->Point(r, col).y))
                    << c.attributes;
    }
    EXPECT_NE(Log().find("\"WidthQuad\""), std::string::npos) << Log();
}

// The lattice quad by quad, as it is cut.
void DrawLatticeQuadByQuad(LSGridWithMoving& grid)
{
    // The bind has to come first: AdjustBoundTextureRect turns fractions of the picture into
    // coordinates of whatever texture is bound at that moment. It changes the rectangle in place,
    // so a new one is made for each quad.
    grid.texture->Bind(0, 0);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            FRect uv(static_cast<float>(c) / grid.cols, static_cast<float>(c + 1) / grid.cols,
                     static_cast<float>(r) / grid.rows, static_cast<float>(r + 1) / grid.rows);
            renderDevice.AdjustBoundTextureRect(uv);
            // The corners go in pairs, first the two of row r and then the two of row r + 1,
            // matching yStart and yEnd. Swapping the pairs would turn the picture over.
            DrawQuadUV(grid.Point(r, c).ToVector3(), grid.Point(r, c + 1).ToVector3(),
                       grid.Point(r + 1, c).ToVector3(), grid.Point(r + 1, c + 1).ToVector3(), uv.xStart, uv.xEnd,
                       uv.yStart, uv.yEnd);
        }
}

// Reads a window around the lattice with a margin of at least 10 pixels on every side, so points
// pushed outwards are compared as well as the picture's own 120 by 90.
std::vector<uint32_t> LatticePixels()
{
    std::vector<uint32_t> pixels;
    for (int y = 90; y < 220; ++y)
        for (int x = 170; x < 360; ++x)
            pixels.push_back(rtest::Pixel(x, y));
    return pixels;
}

TEST_F(LoadScene, TheLatticeDrawsItsPlainPartsAsWholeQuadsToTheSamePixels)
{
    // A picture whose every texel differs from its neighbours shows any
    // shift of the texels drawn.
    shelf.Add("grid", MakePicture(120, 90, [](int x, int y) {
                  return Color((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y) % 256, 255);
              }));
    struct Case {
        const char* what;
        bool wind;
        bool push;
        long mostDraws;
    };
    // At rest the whole lattice is one flat picture and takes one draw. The wind allows one more,
    // and one pushed point bends just the quads around it, so 20 draws are still far below the 100
    // of drawing each quad separately.
    const Case cases[] = {{"at rest", false, false, 1},
                          {"in the wind", true, false, 2},
                          {"in the wind, one point pushed", true, true, 20}};
    for (const Case& k : cases) {
        TestXml xml(GridElement(""));
        LSWind wind;
        if (k.wind)
            wind.time = wind.duration / 2.0f;
        LSGridWithMoving grid(xml.Root(), &wind);
        Core::InputState::mousePos = IPoint(0, 0);
        grid.Update(0.05f);
        // Pushed after the update, so that the update cannot alter the point before it is drawn.
        if (k.push)
            grid.Point(4, 6) = grid.Point(4, 6) + FPoint(3.3f, -1.7f);
        renderDevice.PushMatrix();
        // The lattice's points are relative to the object's corner, so the caller moves the origin
        // to (200, 100). The same matrix stays in force for both drawings; otherwise their pixels
        // could not be compared.
        renderDevice.Translate(Vector3(200.0f, 100.0f, 0.0f));
        Platform::GlDevice& gl = renderDevice.GetDevice();
        gl.ResetDrawCalls();
        grid.Draw();
        // The count and the pixels are taken before BeginScene wipes the frame for the second
        // drawing, which would also add its own draws to the count.
        const long draws = gl.DrawCalls();
        const std::vector<uint32_t> merged = LatticePixels();
        renderDevice.BeginScene();
        DrawLatticeQuadByQuad(grid);
        const std::vector<uint32_t> quads = LatticePixels();
        renderDevice.PopMatrix();
        renderDevice.BeginScene();
        EXPECT_LE(draws, k.mostDraws) << k.what;
        // The same pixels covered; within each, a larger quad's sampling
        // may round a channel one step the other way.
        const uint32_t clear = rtest::Pixel(0, 0);
        int most = 0;
        for (std::size_t i = 0; i < quads.size(); ++i) {
            ASSERT_EQ(merged[i] == clear, quads[i] == clear) << k.what << " at " << i;
            // These are the three colour channels; the alpha byte at the top is left out of the
            // comparison.
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(static_cast<int>((merged[i] >> shift) & 255u) -
                                               static_cast<int>((quads[i] >> shift) & 255u)));
        }
        EXPECT_LE(most, 1) << k.what;
        // Guards against a hollow pass: two empty drawings would agree as well. The picture has
        // 120 * 90 = 10800 pixels, so well over 5000 must be covered.
        EXPECT_GT(quads.size() - static_cast<std::size_t>(std::count(quads.begin(), quads.end(), clear)), 5000u)
            << k.what;
    }
}

// ---- the banner plane -------------------------------------------------------------------------

std::string PlaneElement(const std::string& trajectories, const std::string& extra = "")
{
    return "<Object type='LS_Plane' delay='10' bound='4'" + extra + "><Plane>" + trajectories +
           "<FlagInfo flagStaticZone='24'><Harmonic amplitude='3' frequency='1' phase='0.5'/></FlagInfo>"
           "</Plane></Object>";
}

TEST_F(LoadScene, APlaneWaitsHalfItsDelayToItsDelayBeforeEachFlight)
{
    TestXml xml(PlaneElement(""));
    std::vector<LSTrajectory> trajectories;
    TestXml path("<Trajectory speed='100'><Point x='0' y='300'/><Point x='1000' y='300'/></Trajectory>");
    trajectories.emplace_back(path.Root());
    // The plane keeps a pointer to the vector, which must therefore outlive it.
    LSPlane plane(xml.Root(), &trajectories);
    EXPECT_FLOAT_EQ(plane.staticZone, 24.0f / 96.0f);
    ASSERT_EQ(plane.harmonics.size(), 1u);
    // The harmonic's phase is given in units of pi, so 0.5 means a quarter turn.
    EXPECT_FLOAT_EQ(plane.harmonics[0].phase, 0.5f * kPi);
    // The first round checks the flight set up by the constructor, and the others those of
    // NewFlight. The path is 1000 long at a speed of 100, so a flight takes 10 seconds, varied by
    // up to a fifth either way: 8 to 12. Twenty rounds give the random ranges a fair chance to be
    // broken.
    for (int flight = 0; flight < 20; ++flight) {
        EXPECT_LE(plane.time, -5.0f);
        EXPECT_GT(plane.time, -10.0f);
        EXPECT_GE(plane.duration, 8.0f);
        EXPECT_LT(plane.duration, 12.0f);
        EXPECT_GE(plane.offsetStart, -100.0f);
        EXPECT_LT(plane.offsetEnd, 100.0f);
        plane.NewFlight();
    }
    // While waiting it stays at the path's start.
    const FPoint start = plane.current;
    // The wait is at least 5 seconds, kept as a negative time, so one second leaves the plane
    // still waiting.
    plane.Update(1.0f);
    EXPECT_EQ(plane.current, start);
}

TEST_F(LoadScene, APlaneFlyingStraightUpPointsUpwards)
{
    TestXml xml(PlaneElement(""));
    std::vector<LSTrajectory> trajectories;
    TestXml path("<Trajectory speed='100'><Point x='400' y='0'/><Point x='400' y='800'/></Trajectory>");
    trajectories.emplace_back(path.Root());
    LSPlane plane(xml.Root(), &trajectories);
    // The random offsets at the two ends would tilt the path, so they are set to 0, and a time of
    // 0 skips the wait.
    plane.offsetStart = plane.offsetEnd = 0.0f;
    plane.time = 0.0f;
    plane.Update(plane.duration / 4.0f);
    EXPECT_FLOAT_EQ(plane.current.x, 400.0f);
    // On a vertical path x does not change, so a heading worked out from dy / dx would divide by
    // zero. The expected answer is a clean quarter turn, and with no sideways movement the plane
    // does not face left.
    EXPECT_FLOAT_EQ(plane.heading, kPi / 2.0f);
    EXPECT_FALSE(plane.facingLeft);
    plane.Draw();

    // Sideways it heads along its way and faces the way it goes.
    TestXml leftward("<Trajectory speed='100'><Point x='900' y='300'/><Point x='100' y='300'/></Trajectory>");
    // Replaced in place: the vector does not grow, so what the plane points to stays where it was.
    trajectories[0] = LSTrajectory(leftward.Root());
    plane.time = 0.0f;
    // The heading comes from the step between the last place and the new one. Without this line
    // that step would start on the old vertical path and give a slanting heading.
    plane.current = FPoint(900.0f, 300.0f);
    plane.Update(plane.duration / 4.0f);
    EXPECT_TRUE(plane.facingLeft);
    // The heading is measured from the way the plane faces, so level flight to the left gives 0
    // together with facingLeft, not half a turn.
    EXPECT_NEAR(plane.heading, 0.0f, 1e-4f);
}

TEST_F(LoadScene, TheBannerReadsBrevantWithoutPlayersElseThePlayersName)
{
    // The names are copied first because deleting players while walking through their list would
    // upset the walk. The player list belongs to the whole program, so the players and the active
    // one are put back at the end for the tests that follow.
    std::vector<std::string> kept;
    for (const auto& player : gameInfo.GetPlayers())
        kept.push_back(player.first);
    const std::string active = gameInfo.getName();
    for (const std::string& name : kept)
        gameInfo.DeletePlayer(name);
    EXPECT_EQ(LSPlane::BannerText(), "Brevant");
    ASSERT_TRUE(gameInfo.AddNewPlayer("Molly"));
    gameInfo.setActivePlayer("Molly");
    EXPECT_EQ(LSPlane::BannerText(), "Molly the best");
    gameInfo.DeletePlayer("Molly");
    for (const std::string& name : kept)
        gameInfo.AddNewPlayer(name);
    gameInfo.setActivePlayer(active);
}

TEST_F(LoadScene, PlanesWithoutPathsOrFlagPicturesStayQuiet)
{
    // No trajectory: the plane never flies.
    TestXml xml(PlaneElement(""));
    std::vector<LSTrajectory> none;
    LSPlane grounded(xml.Root(), &none);
    EXPECT_EQ(grounded.Current(), nullptr);
    // Fifty seconds is far beyond the longest wait of 10, so a plane with a path would have set
    // off by now.
    for (int i = 0; i < 50; ++i)
        grounded.Update(1.0f);
    grounded.Draw();
    EXPECT_EQ(rtest::Pixel(10, 10), 0xFF000000u);

    // A flag picture 0 wide: no banner.
    shelf.Add("plane_flag", std::unique_ptr<Render::Texture>(new Render::Texture()));
    std::vector<LSTrajectory> trajectories;
    TestXml path("<Trajectory flag='1' speed='100'><Point x='0' y='300'/><Point x='1000' y='300'/></Trajectory>");
    trajectories.emplace_back(path.Root());
    LSPlane bare(xml.Root(), &trajectories);
    // The zone is given in pixels and divided by the flag's width. With a width of 0 that division
    // is avoided and the zone is 0. The trajectory asks for a flag, so it is the empty picture
    // alone that keeps the banner away.
    EXPECT_EQ(bare.flagWidth, 0);
    EXPECT_FLOAT_EQ(bare.staticZone, 0.0f);
    EXPECT_FALSE(bare.TowsBanner());
    bare.time = 0.0f;
    bare.Update(1.0f);
    EXPECT_EQ(bare.banner.target, nullptr);
    bare.Draw();
}

TEST_F(LoadScene, TheBannerWavesOnlyAwayFromThePlane)
{
    TestXml xml(PlaneElement(""));
    std::vector<LSTrajectory> trajectories;
    TestXml path("<Trajectory flag='1' speed='100'><Point x='0' y='300'/><Point x='1000' y='300'/></Trajectory>");
    trajectories.emplace_back(path.Root());
    LSPlane plane(xml.Root(), &trajectories);
    EXPECT_TRUE(plane.TowsBanner());
    int first = 0, last = 0;
    // A quarter of 42 columns (10.5, rounded 11) next to the plane stays.
    plane.facingLeft = false;
    plane.WavingColumns(first, last);
    EXPECT_EQ(first, 0);
    // Facing right, the plane is at the banner's right end, so columns 31 to 41 are still and 0 to
    // 30 wave. Facing left, the still ones are 0 to 10.
    EXPECT_EQ(last, 30);
    plane.facingLeft = true;
    plane.WavingColumns(first, last);
    EXPECT_EQ(first, 11);
    EXPECT_EQ(last, 41);
    // A zone wider than the flag leaves nothing to wave. The range then comes out with first
    // beyond last, so a loop from first to last does not run.
    plane.staticZone = 5.0f;
    plane.WavingColumns(first, last);
    EXPECT_GT(first, last);
}

// ---- the widget -------------------------------------------------------------------------------

// Sounds asked for by the screen play nowhere.
class NoSounds : public GameSounds
{
public:
    NoSounds() { SetGameSounds(this); }
    ~NoSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string&, bool) override { return -1; }
    void FadeInTrack(const std::string&, float) override {}
};

// Gives each test a folder of its own for the scene file. The widget reads the file while it is
// being constructed, so Write comes before Make. The folder and the sounds are members and so
// outlive the widgets, which are locals of the tests.
class LoadScreenFile : public LoadScene
{
protected:
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a widget reads it.
    void Write(const std::string& text) { std::ofstream(folder.path / "LoadScreen_Objects.xml") << text; }
    std::unique_ptr<LoadScreenWidget> Make() { return std::make_unique<LoadScreenWidget>("LoadScreen", nullptr); }
    filestest::ScratchFolder folder;
    NoSounds sounds;
};

TEST_F(LoadScreenFile, ObjectsAreMadeByTypeAndDrawnFromTheBack)
{
    Write("<LoadScreen><Objects>"
          "<Object type='Sprite' texID='square' x='0' y='0' bound='10'/>"
          "<Object type='Sprite' texID='wide' x='0' y='0' bound='20'/>"
          "<Object type='Sprite' texID='square' x='200' y='0' bound='10'/>"
          "<Object type='Cloud' texID='wide' x='300' y='500' speed='10' bound='30'/>"
          "<Object type='Butterfly'/>"
          "<Object type='Cow' bound='1'/><Object type='sprite' bound='1'/>"
          "<Object type='LS_Plane' delay='1' bound='5'><Plane><Trajectory speed='5'/>"
          "<Trajectory><Point x='0' y='0'/><Point x='10' y='0'/></Trajectory>"
          "<FlagInfo flagStaticZone='0'/></Plane></Object>"
          "</Objects><BeeCont bee_count='1'/></LoadScreen>");
    auto widget = Make();
    // Three sprites, the cloud, the plane and one bee; a butterfly without
    // perches and unknown types are left out.
    ASSERT_EQ(widget->Objects().size(), 6u);
    ASSERT_EQ(widget->Trajectories().size(), 1u);
    // Type names are matched with their case: "sprite" is as unknown as "Cow".
    EXPECT_EQ(testsupport::Count(Log(), "is not known"), 2) << Log();
    EXPECT_EQ(testsupport::Count(Log(), "the butterfly is left out"), 1) << Log();
    EXPECT_EQ(testsupport::Count(Log(), "without \"Point\""), 1) << Log();
    // One line for the file.
    EXPECT_EQ(testsupport::Count(Log(), "LoadScreen_Objects.xml:"), 1) << Log();

    // Noted before Draw, which sorts the list. Until then the objects stand in the order of the
    // file, so 0 and 2 are the two squares with equal bounds.
    const LSObject* square1 = widget->Objects()[0];
    const LSObject* square2 = widget->Objects()[2];
    widget->Draw();
    const std::vector<LSObject*>& drawn = widget->Objects();
    // The largest bound is furthest back and comes first: 30, 20, 10, 10, 5, and then the hidden
    // bee at -1200. The two squares keep their order from the file, so objects of equal depth do
    // not change places between frames.
    EXPECT_FLOAT_EQ(drawn[0]->bound, 30.0f);
    EXPECT_FLOAT_EQ(drawn[1]->bound, 20.0f);
    EXPECT_EQ(drawn[2], square1);
    EXPECT_EQ(drawn[3], square2);
    EXPECT_FLOAT_EQ(drawn[5]->bound, -1200.0f);
    // The whole frame is still black: the fade has not begun.
    EXPECT_EQ(rtest::Pixel(10, 10), 0xFF000000u);
}

TEST_F(LoadScreenFile, TheSceneFadesInFromBlackInAThirdOfASecond)
{
    Write("<LoadScreen><Objects><Object type='Sprite' texID='square' x='0' y='0' bound='1'/></Objects>"
          "</LoadScreen>");
    auto widget = Make();
    widget->Update(0.1f);
    // The fade gains 3 a second, so 0.1 seconds give 0.3, and the square's green of 200 shows as
    // about 60. A further 0.25 would make 1.05, which is held at 1.
    EXPECT_FLOAT_EQ(widget->FadeLevel(), 0.3f);
    widget->Draw();
    const rtest::Rgba half = rtest::PixelRgba(10, 10);
    EXPECT_NEAR(half.g, 200 * 0.3, 4) << half.g;
    widget->Update(0.25f);
    EXPECT_FLOAT_EQ(widget->FadeLevel(), 1.0f);
    widget->Draw();
    EXPECT_EQ(rtest::Pixel(10, 10), 0xFF28C828u);
}

// The layers under the load screen are drawn hidden while its first object
// is an opaque, unscaled picture over the whole screen.
TEST_F(LoadScreenFile, AnOpaqueSkyDrawnFirstOverTheWholeScreenHidesWhatIsUnder)
{
    // The pictures take their size from the real screen, since the answer depends on an exact fit.
    const int w = renderDevice.GetScreenWidth(), h = renderDevice.GetScreenHeight();
    shelf.Add("sky", Solid(w, h, Color(90, 140, 220)));
    shelf.Add("mist", Solid(w, h, Color(90, 140, 220, 200)));
    struct Case {
        const char* objects;
        bool covers;
    } cases[] = {
        {"<Object type='Sprite' texID='sky' x='0' y='0' bound='100'/>"
         "<Object type='Sprite' texID='square' x='10' y='10' bound='5'/>",
         true},
        // Something drawn before it, a gap at the edge, a picture with
        // alpha, a cloud (it moves).
        {"<Object type='Sprite' texID='sky' x='0' y='0' bound='100'/>"
         "<Object type='Sprite' texID='square' x='10' y='10' bound='200'/>",
         false},
        {"<Object type='Sprite' texID='sky' x='4' y='0' bound='100'/>", false},
        {"<Object type='Sprite' texID='mist' x='0' y='0' bound='100'/>", false},
        {"<Object type='Cloud' texID='sky' x='0' y='0' speed='0' bound='100'/>", false},
    };
    for (const Case& c : cases) {
        Write(std::string("<LoadScreen><Objects>") + c.objects + "</Objects></LoadScreen>");
        auto widget = Make();
        // Half a second is more than the fade needs, so the scene is at full strength when it is
        // asked whether it covers the screen.
        widget->Update(0.5f);
        widget->Draw();
        // Asked after Draw, which puts the objects in order. In the second case the square's bound
        // of 200 sorts it ahead of the sky, so the sky is no longer drawn first.
        EXPECT_EQ(widget->CoversScreen(), c.covers) << c.objects;
        if (c.covers)
            EXPECT_EQ(rtest::Pixel(w - 40, h / 2), 0xFF5A8CDCu) << c.objects;
    }
}

TEST_F(LoadScreenFile, MissingValuesReadZeroAndMakeOneLineForTheFile)
{
    Write("<LoadScreen><Objects>"
          "<Object type='Cloud' texID='wide'/>"
          "<Object type='Leave' texID='square' bound='1'/>"
          "<Object type='Blick' bound='1'/>"
          "<Object type='LSTree' texID='wide' bound='1'><Branch texID='square'/></Object>"
          "</Objects></LoadScreen>");
    auto widget = Make();
    // Four objects from the file and the two bees that a scene without a BeeCont element gets.
    EXPECT_EQ(widget->Objects().size(), 4u + 2u);
    // The file's gaps, and the missing progress bar.
    EXPECT_EQ(testsupport::Count(Log(), "ERROR"), 2) << Log();
    EXPECT_EQ(testsupport::Count(Log(), "has no \"Progress\""), 1) << Log();
    EXPECT_NE(Log().find("LoadScreen_Objects.xml: "), std::string::npos) << Log();
    EXPECT_NE(Log().find("\"speed\" is missing (0)"), std::string::npos) << Log();
    // Several frames are run on the zeros that stand in for the missing values, since a zero time
    // scale, speed or pause could do harm in Update or Draw that loading would not show.
    for (int i = 0; i < 5; ++i) {
        widget->Update(0.1f);
        widget->Draw();
    }
}

TEST_F(LoadScreenFile, AMissingOrBrokenFileLeavesTheSceneEmpty)
{
    auto missing = Make();
    EXPECT_EQ(missing->Objects().size(), 2u);  // the bee group's two bees
    EXPECT_NE(Log().find("LoadScreen_Objects.xml was not found"), std::string::npos) << Log();
    // The tag is left open, so the parser gives up on the whole file. The scene ends up as it does
    // without a file, with the two default bees, and can still be updated and drawn.
    Write("<LoadScreen><Objects><Object type='Sprite'</Objects>");
    auto broken = Make();
    EXPECT_EQ(broken->Objects().size(), 2u);
    EXPECT_NE(Log().find("Error while parsing XML-file"), std::string::npos) << Log();
    broken->Update(0.1f);
    broken->Draw();
}

TEST_F(LoadScreenFile, TheGameMakesItUnderBothTypeNames)
{
    Write("<LoadScreen><Objects/></LoadScreen>");
    // The factory knows the game's widgets only after this call, so it comes before the first
    // widget is made by type.
    RegisterGameTypes();
    for (const char* type : {"LoadScreenWidget", "LoadScreen"}) {
        TiXmlDocument doc;
        doc.Parse((std::string("<") + type + " name='LoadScreen'/>").c_str());
        // The factory hands back a plain pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<GUI::Widget> widget(GUI::CreateWidgetByType(doc.RootElement()));
        ASSERT_NE(widget, nullptr) << type;
        EXPECT_NE(dynamic_cast<LoadScreenWidget*>(widget.get()), nullptr) << type;
        EXPECT_EQ(widget->getName(), "LoadScreen");
    }
}

// The scene the game ships: every object is made, with no error.
TEST_F(LoadScene, TheContentSceneIsReadWhole)
{
    const std::string content = std::string(HM_SOURCE_DIR) + "/content";
    shelf.Add("ls_sky", Solid(1024, 768, Color(80, 140, 220)));
    for (const char* name : {"ls_hills", "ls_cloud1", "ls_cloud2", "ls_cloud3", "ls_barn", "ls_board", "ls_trunk",
                             "ls_branch1", "ls_branch2", "ls_branch3", "ls_leaves"})
        shelf.Add(name, Solid(32, 32, Color(100, 100, 100)));
    ASSERT_TRUE(LoadEffectLibrary(content + "/effects/LoadScreenEffects.xml", "Common"));
    const std::filesystem::path previous = std::filesystem::current_path();
    // The widget opens its scene file relative to the current folder, so the test steps into the
    // content folder just for the constructor. It steps back at once, so a failed assertion
    // further down cannot leave later tests in the wrong place.
    std::filesystem::current_path(content);
    {
        NoSounds sounds;
        LoadScreenWidget widget("LoadScreen", nullptr);
        std::filesystem::current_path(previous);
        // Sky, the click line, three clouds, the plane, hills, barn and its
        // glint, the tree, two bunches of leaves, the board and its glint,
        // the farmer, the boy, the butterfly, the pollen; the progress bar;
        // and three bees.
        EXPECT_EQ(widget.Objects().size(), 18u + 1u + 3u);
        ASSERT_NE(widget.Progress(), nullptr);
        EXPECT_FLOAT_EQ(widget.Progress()->speedMax, 1.0f);
        EXPECT_GT(widget.Points().Count(), 2);
        ASSERT_NE(widget.Farmer(), nullptr);
        ASSERT_NE(widget.Boy(), nullptr);
        ASSERT_NE(widget.Butterfly(), nullptr);
        EXPECT_EQ(widget.Butterfly()->perches.size(), 10u);
        EXPECT_EQ(widget.Trajectories().size(), 2u);
        EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
        widget.AcceptMessage(Message("Loaded"));
        // One second of frames after "Loaded" takes the shipped objects through updating and
        // drawing together, past the end of the fade.
        for (int i = 0; i < 20; ++i) {
            widget.Update(0.05f);
            widget.Draw();
        }
        // The sky's colour (80, 140, 220), read near the top left of the screen where no other
        // object covers it.
        EXPECT_EQ(rtest::Pixel(30, 750), 0xFF508CDCu);
    }
    std::filesystem::current_path(previous);
}

} // namespace
