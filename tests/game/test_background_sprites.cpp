// The match-3 background's sprites: clouds and their shadows, the effect
// piece, water and strips, and the swaying pieces that answer the mouse.
#include "match3/background/BackSprites.h"
#include "base/ColorUtils.h"
#include "match3/background/SwayingSprites.h"
#include "TestText.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "core/Random.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

using TestXml = testsupport::ParsedXml;

// GoogleTest builds a new fixture object for each test, so sprites in one test never see random
// draws or pictures left over from another.
class BackgroundSprites : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The shadow's delay and scale are random; a fixed seed makes every run draw the same
        // values, so the range checks and the "scale has changed" check cannot flicker.
        SeedRandom(7);
        // The sizes matter: texID picks a picture by these names, and the expected numbers below
        // are worked out from 128, 64 and 32 pixels.
        shelf.Add("wide", Solid(128, 64, Color(200, 40, 40)));
        shelf.Add("square", Solid(64, 64, Color(40, 200, 40)));
        shelf.Add("tall", Solid(32, 64, Color(40, 40, 200)));
    }
    PictureShelf shelf;
};

TEST(ColourBlend, ChannelsMoveByTheWholePartOfTheirChange)
{
    const Color black(0, 0, 0, 0), white(255, 255, 255, 255);
    struct Case {
        Color from, to;
        float t;
        Color expected;
    };
    // The change is cut towards zero before it is added, so direction matters: 0 + 127.5 gives
    // 127, while 255 - 127.5 gives 255 - 127 = 128. In the last row 10 + 2.5 gives 12 and 20 - 2.5
    // gives 18. A t outside 0 to 1 is held at the nearer end, and a NaN leaves the first colour.
    const Case cases[] = {
        {black, white, 0.5f, Color(127, 127, 127, 127)},
        {white, black, 0.5f, Color(128, 128, 128, 128)},
        {black, white, -1.0f, black},
        {black, white, 2.0f, white},
        {black, white, std::nanf(""), black},
        {Color(10, 20, 30, 40), Color(20, 10, 30, 240), 0.25f, Color(12, 18, 30, 90)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterpolateColor(c.from, c.to, c.t).ToARGB(), c.expected.ToARGB()) << c.t;
}

TEST_F(BackgroundSprites, CloudsWrapOnceTheirWidthLessTenHasLeftTheScreen)
{
    // The picture is 128 wide: 118 must pass the edge.
    struct Case {
        float speed, x, dt, expected;
    };
    // A cloud moving left re-enters at 1024, one moving right at -118. Both comparisons are
    // strict: -80 - 38 = -118 puts the edge sum at exactly 0, so that cloud is left where it is.
    const Case cases[] = {
        {-20.0f, -110.0f, 1.0f, 1024.0f},  // -130 + 118 < 0
        {-20.0f, -80.0f, 1.9f, -118.0f},   // exactly at the edge: stays
        {20.0f, 1130.0f, 1.0f, -118.0f},   // 1150 - 118 > 1024
        {20.0f, 1100.0f, 1.0f, 1120.0f},   // still in view
        {0.0f, 50.0f, 1.0f, 50.0f},
    };
    for (const Case& c : cases) {
        TestXml xml("<object type=\"M3BackCloud\" texID=\"wide\" x=\"0\" y=\"500\" speed=\"" + std::to_string(c.speed) +
                "\"/>");
        M3BackCloud cloud(xml.Root());
        // Set directly so that each case starts from an exact place, whatever the XML said.
        cloud.position.x = c.x;
        cloud.Update(c.dt);
        EXPECT_FLOAT_EQ(cloud.position.x, c.expected) << c.speed << " from " << c.x;
    }
}

TEST_F(BackgroundSprites, AShadowCrossesAndComesBackAfterItsLongPause)
{
    // A speed of 0 is raised to 0.1, since a shadow that never moved could never finish its
    // crossing.
    TestXml still("<object type=\"CloudShade\" texID=\"wide\" speed=\"0\" alpha=\"90\"/>");
    CloudShade slow(still.Root());
    EXPECT_FLOAT_EQ(slow.speed, 0.1f);
    EXPECT_EQ(slow.colour.ToARGB(), Color(0, 0, 0, 90).ToARGB());

    TestXml xml("<object type=\"CloudShade\" texID=\"wide\" speed=\"400\" alpha=\"90\" yBound=\"700\"/>");
    CloudShade shade(xml.Root());
    EXPECT_GE(shade.delay, 0.0f);
    EXPECT_LT(shade.delay, 1.0f);
    EXPECT_FLOAT_EQ(shade.position.x, -shade.width);
    EXPECT_FLOAT_EQ(shade.width, 128.0f * shade.scale);
    // The first delay is below 1, so one second is enough to use it up.
    shade.Update(1.0f);   // the first delay runs out
    shade.Update(0.0f);
    // Read only after the delay is over, so that the next full second is pure movement: 400 * 1.
    const float start = shade.position.x;
    shade.Update(1.0f);
    EXPECT_FLOAT_EQ(shade.position.x, start + 400.0f);

    const float oldScale = shade.scale;
    // Ends at the first step that sets a new delay. The limit of 20 steps, 8000 units of travel,
    // makes a shadow that never leaves fail at the assertion below instead of looping for ever.
    for (int i = 0; i < 20 && shade.delay <= 0.0f; ++i)
        shade.Update(1.0f);
    ASSERT_GT(shade.delay, 0.0f);
    EXPECT_GE(shade.delay, 90.0f);
    EXPECT_LT(shade.delay, 150.0f);
    // Each crossing draws a new scale, and the width follows it. The waiting place is therefore
    // checked against the new width, not the old one.
    EXPECT_NE(shade.scale, oldScale);
    EXPECT_GE(shade.scale, 3.0f);
    EXPECT_LT(shade.scale, 5.0f);
    EXPECT_FLOAT_EQ(shade.position.x, -shade.width);
    EXPECT_LE(shade.position.y, -0.1f * shade.height);
    EXPECT_GE(shade.position.y, -0.3f * shade.height);
    // It waits the whole pause off screen.
    const float waiting = shade.delay;
    // Leaves one second of the pause, during which the shadow must not have moved.
    shade.Update(waiting - 1.0f);
    EXPECT_FLOAT_EQ(shade.position.x, -shade.width);
    // This step uses up the last second; the half second after it moves the shadow by about 200
    // units.
    shade.Update(1.0f);
    shade.Update(0.5f);
    EXPECT_GT(shade.position.x, -shade.width);
}

TEST_F(BackgroundSprites, AnEffectPieceWhoseEffectIsUnknownStaysEmpty)
{
    TestXml xml("<object type=\"M3BackPartition\" name=\"no such effect\" x=\"10\" y=\"10\" yBound=\"4\"/>");
    M3BackPartition piece(xml.Root());
    // An unknown name gives a null effect, but the other attributes are still read, and Draw has
    // to cope with the null.
    EXPECT_EQ(piece.Effect(), nullptr);
    EXPECT_FLOAT_EQ(piece.yBound, 4.0f);
    piece.Draw();
    // A depth of 1 means that whatever Draw pushed on the matrix stack was popped again, on the
    // empty path too.
    EXPECT_EQ(renderDevice.GetStackDepth(), 1u);
}

TEST_F(BackgroundSprites, APendantSweptLeftBelowItsPivotIsKickedLeft)
{
    TestXml xml("<object type=\"Pendent\" texID=\"square\" x=\"100\" y=\"100\" angleMax=\"10\"/>");
    Pendent p(xml.Root());
    // The pivot is the middle of the upper edge.
    EXPECT_FLOAT_EQ(p.position.x, 132.0f);
    EXPECT_FLOAT_EQ(p.position.y, 164.0f);

    // MouseMove measures the stroke from lastMouse, so setting it here fixes the start: 5 to the
    // left, ending 3 beside the pivot and 14 below it. The kick is about 0.396, with the sign of
    // the movement.
    p.lastMouse = IPoint(140, 150);
    p.MouseMove(IPoint(135, 150));
    // (32 - 3) / 32 * (14 / 64 * min(5, 2))
    EXPECT_NEAR(p.velocity, -29.0f / 32.0f * 14.0f / 64.0f * 2.0f, 1e-5f);
    EXPECT_EQ(p.lastMouse, IPoint(135, 150));
    EXPECT_FLOAT_EQ(p.timer, 0.0f);

    // Above the pivot or outside the screen: no kick; outside, not even
    // remembered.
    p.velocity = 0.0f;
    // y grows upwards, so 170 lies above the pivot at 164. The point gives no kick but is still
    // remembered, as the check after the next move shows.
    p.MouseMove(IPoint(133, 170));
    EXPECT_FLOAT_EQ(p.velocity, 0.0f);
    p.MouseMove(IPoint(-5, 150));
    EXPECT_EQ(p.lastMouse, IPoint(133, 170));

    // The kick is capped at angleMax.
    TestXml small("<object type=\"Pendent\" texID=\"square\" x=\"100\" y=\"100\" angleMax=\"0.1\"/>");
    Pendent q(small.Root());
    q.lastMouse = IPoint(160, 120);
    // Uncapped, this would be 30/32 * 44/64 * 2, about 1.29, far over the limit of 0.1. The cap
    // keeps the sign.
    q.MouseMove(IPoint(130, 120));
    EXPECT_FLOAT_EQ(q.velocity, -0.1f);

    // Left alone it swings back towards rest.
    q.angle = 5.0f;
    q.velocity = 0.0f;
    // Puts the next impulse far beyond the 0.1 second step, so that only the pull back to rest can
    // change the velocity.
    q.nextImpulse = 100.0f;
    q.Update(0.1f);
    EXPECT_LT(q.velocity, 0.0f);
}

TEST_F(BackgroundSprites, AWindmillIsPushedByStrokesBesideItsCentreWithinItsRadius)
{
    // The radius attribute is left open for each case to finish. centerX and centerY count from
    // the sprite's corner, so the hub is at (132, 132).
    const std::string wheel =
        "<object type=\"Windmill\" texID=\"square\" x=\"100\" y=\"100\" centerX=\"32\" centerY=\"32\" "
        "speedMax=\"100\" friction=\"1\" radius=\"";
    struct Case {
        const char* radius;
        IPoint from, to;
        float expected;
    };
    // The push is distance from the centre over radius, times half the stroke's length: 10 / 20 *
    // 56 / 2 = 14. A stroke of no length and a radius of 0 or less must give exactly 0, where a
    // plain division could give NaN.
    const Case cases[] = {
        {"20", IPoint(104, 132), IPoint(160, 132), 0.0f},                  // through the centre
        {"20", IPoint(104, 122), IPoint(160, 122), 10.0f / 20.0f * 28.0f},  // 10 below it
        {"20", IPoint(160, 122), IPoint(104, 122), -10.0f / 20.0f * 28.0f}, // the other way
        {"20", IPoint(104, 105), IPoint(160, 105), 0.0f},                  // beyond the radius
        {"20", IPoint(104, 122), IPoint(104, 122), 0.0f},                  // no movement
        {"20", IPoint(20, 122), IPoint(60, 122), 0.0f},                    // off the picture
        {"0", IPoint(104, 132), IPoint(160, 132), 0.0f},                   // no reach at all
        {"-5", IPoint(104, 122), IPoint(160, 122), 0.0f},
    };
    for (const Case& c : cases) {
        TestXml xml(wheel + c.radius + "\"/>");
        Windmill w(xml.Root());
        // Starts from rest, so the speed afterwards is the push alone.
        w.speed = 0.0f;
        w.lastMouse = c.from;
        w.MouseMove(c.to);
        EXPECT_FLOAT_EQ(w.speed, c.expected) << c.radius << " " << c.from.y;
        // The mouse position is remembered even when the stroke gave no push; otherwise the next
        // stroke would be measured from an old point.
        EXPECT_EQ(w.lastMouse, c.to);
    }

    // Long strokes are capped at speedMax.
    TestXml xml(wheel + "20\"/>");
    Windmill w(xml.Root());
    w.speed = 0.0f;
    // The stroke passes 19 below the centre, so each one adds 19 / 20 * 32 = 30.4. Three make 91.2
    // and the fourth would make 121.6, which is cut to 100. lastMouse is put back each time, or
    // the repeated move would have no length.
    w.lastMouse = IPoint(100, 113);
    w.MouseMove(IPoint(164, 113));
    w.lastMouse = IPoint(100, 113);
    w.MouseMove(IPoint(164, 113));
    w.lastMouse = IPoint(100, 113);
    w.MouseMove(IPoint(164, 113));
    w.lastMouse = IPoint(100, 113);
    w.MouseMove(IPoint(164, 113));
    EXPECT_FLOAT_EQ(w.speed, 100.0f);
}

TEST_F(BackgroundSprites, WindmillFrictionOneKeepsTheSpeedAndZeroStopsIt)
{
    // speedMax is 0 while the tests set a speed of 50 by hand; Update leaves it alone, so the
    // limit does not act there.
    const std::string wheel = "<object type=\"Windmill\" texID=\"square\" speedMax=\"0\" radius=\"10\" friction=\"";
    TestXml keep(wheel + "1\"/>");
    Windmill a(keep.Root());
    a.speed = 50.0f;
    for (int i = 0; i < 100; ++i)
        a.Update(0.1f);
    EXPECT_FLOAT_EQ(a.speed, 50.0f);
    // 100 steps of 0.1 second at 50 turn it by 500, and the angle wraps at 360 to 140. The
    // tolerance covers the rounding of a hundred additions.
    EXPECT_NEAR(a.angle, 500.0f - 360.0f, 1e-2f);

    TestXml stop(wheel + "0\"/>");
    Windmill b(stop.Root());
    b.speed = 50.0f;
    b.Update(0.1f);
    EXPECT_FLOAT_EQ(b.speed, 0.0f);
    // The angle still moves by 50 * 0.1 in the step that stops the wheel: it turns with the old
    // speed before friction takes effect.
    EXPECT_FLOAT_EQ(b.angle, 5.0f);
}

TEST_F(BackgroundSprites, AVegetableTouchedTwiceWithinFiveSecondsReactsOnce)
{
    TestXml xml("<object type=\"Vegetable\" texID=\"tall\" x=\"200\" y=\"100\" scale=\"1\" baseX=\"16\" baseY=\"4\"/>");
    FonPepper pepper(xml.Root());
    EXPECT_FLOAT_EQ(pepper.maxBend, 7.0f);
    // Inside the 32 by 64 picture, whose corner is at (200, 100).
    const IPoint inside(210, 130);

    pepper.MouseMove(inside);   // the first second does not count
    EXPECT_NE(pepper.targetFrequency, 3.0f);
    pepper.Update(1.1f);
    pepper.MouseMove(inside);
    // A target frequency of 3 marks the reaction to a touch, which is why the ignored touch above
    // is checked for its absence.
    EXPECT_FLOAT_EQ(pepper.targetFrequency, 3.0f);
    EXPECT_FLOAT_EQ(pepper.duration, 2.0f);
    EXPECT_FLOAT_EQ(pepper.cooldown, 5.0f);
    EXPECT_GE(pepper.targetAmplitude, 5.0f);

    pepper.Update(1.0f);
    const float elapsed = pepper.elapsed;
    // With 4 seconds still to wait this touch is ignored: it neither renews the cooldown nor
    // restarts the movement, so elapsed keeps its value.
    pepper.MouseMove(inside);
    EXPECT_FLOAT_EQ(pepper.cooldown, 4.0f);
    EXPECT_FLOAT_EQ(pepper.elapsed, elapsed);

    // 41 steps make 4.1 seconds, a little over the 4 remaining, so rounding in the sum cannot
    // leave the cooldown just above zero.
    for (int i = 0; i < 41; ++i)
        pepper.Update(0.1f);
    pepper.MouseMove(inside);
    EXPECT_FLOAT_EQ(pepper.cooldown, 5.0f);
    EXPECT_FLOAT_EQ(pepper.elapsed, 0.0f);

    // The mesh bends and stays finite.
    for (int i = 0; i < 30; ++i)
        pepper.Update(0.1f);
    for (const Vertex& v : pepper.mesh.GetVertices()) {
        EXPECT_TRUE(std::isfinite(v.x));
        EXPECT_TRUE(std::isfinite(v.y));
    }
}

TEST_F(BackgroundSprites, TheRopeSwingGrowsToItsAmplitudeAndAZeroWaveKeepsItStill)
{
    TestXml xml("<object type=\"M3BackBrigeString\" texID=\"wide\" x=\"100\" y=\"300\" speedWind=\"30\" lenWave=\"50\" "
            "amplitude=\"9\"/>");
    M3BackBrigeString rope(xml.Root());
    EXPECT_EQ(rope.segmentWidth, 12);
    rope.Update(1.0f);
    // The amplitude climbs by 9 / 3 each second, so the rope reaches its full swing after three
    // seconds and then stays there.
    EXPECT_FLOAT_EQ(rope.currentAmplitude, 3.0f);
    rope.Update(1.0f);
    rope.Update(1.0f);
    EXPECT_FLOAT_EQ(rope.currentAmplitude, 9.0f);
    rope.Update(1.0f);
    EXPECT_FLOAT_EQ(rope.currentAmplitude, 9.0f);
    // phase 120 is past 2 * lenWave: it starts again.
    EXPECT_FLOAT_EQ(rope.phase, 0.0f);
    rope.Update(0.5f);
    EXPECT_FLOAT_EQ(rope.phase, 15.0f);

    TestXml stillXml("<object type=\"M3BackBrigeString\" texID=\"wide\" x=\"100\" y=\"300\" speedWind=\"30\" "
                 "lenWave=\"0\" amplitude=\"9\"/>");
    M3BackBrigeString still(stillXml.Root());
    // A copy, not a reference: the updates below work on the live mesh, and the comparison needs
    // the vertices as they were before.
    const std::vector<Vertex> rest = still.mesh.GetVertices();
    for (int i = 0; i < 20; ++i)
        still.Update(0.25f);
    const std::vector<Vertex>& now = still.mesh.GetVertices();
    // Stops the test on a size mismatch, since the loop indexes both vectors.
    ASSERT_EQ(now.size(), rest.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_FLOAT_EQ(now[i].x, rest[i].x);
        EXPECT_FLOAT_EQ(now[i].y, rest[i].y);
    }
}

TEST_F(BackgroundSprites, AStripOfOneColourStaysThatColourAndTwoColoursPulse)
{
    // The element is left open after ColorsMin, so each case can add its own ColorsMax and the
    // closing tag.
    const std::string strip = "<Strip name=\"s\" alpha=\"200\" Texture=\"wide\" Scale1=\"1\" Scale2=\"2\" Speed1=\"1\" "
                              "Speed2=\"2\" ySpeed=\"3\"><Keys><Key x=\"0\" y=\"100\" Height=\"20\"/>"
                              "<Key x=\"500\" y=\"150\" Height=\"20\"/><Key x=\"1024\" y=\"100\" Height=\"20\"/></Keys>"
                              "<ColorsMin r=\"10\" g=\"20\" b=\"30\"/>";
    TestXml one(strip + "<ColorsMax r=\"10\" g=\"20\" b=\"30\"/></Strip>");
    FonStrip same(one.Root());
    EXPECT_FLOAT_EQ(same.ribbon.sweepWidth, 1.0f);
    EXPECT_EQ(same.ribbon.segmentCount, 50);
    // The colour is worked out from time on request, so setting the field is enough; no Update is
    // needed.
    for (float t : {0.0f, 1.0f, 2.5f, 4.0f}) {
        same.time = t;
        EXPECT_EQ(same.CurrentColor().ToARGB(), Color(10, 20, 30, 200).ToARGB()) << t;
    }

    TestXml two(strip + "<ColorsMax r=\"210\" g=\"220\" b=\"230\"/></Strip>");
    FonStrip pulse(two.Root());
    // The pulse follows a sine of the time: a quarter turn reaches ColorsMax, and a further half
    // turn, at 3/2 pi, reaches ColorsMin. Alpha stays at the strip's own 200 throughout.
    pulse.Update(1.5707964f);
    EXPECT_EQ(pulse.CurrentColor().ToARGB(), Color(210, 220, 230, 200).ToARGB());
    pulse.Update(3.1415927f);
    EXPECT_EQ(pulse.CurrentColor().ToARGB(), Color(10, 20, 30, 200).ToARGB());

    // A copy has its own time and mesh.
    FonStrip copy(pulse);
    copy.Update(1.0f);
    EXPECT_NE(copy.time, pulse.time);
    EXPECT_EQ(copy.ribbon.segmentCount, 50);
    pulse.Draw();
    copy.Draw();
    EXPECT_EQ(renderDevice.GetStackDepth(), 1u);
}

TEST_F(BackgroundSprites, WaterReadsItsTintAndCopiesKeepTheirOwnTime)
{
    TestXml plain("<Water name=\"pond\" tex=\"square\" texFon=\"wide\" w=\"300\" h=\"80\" Scale=\"2\" sX1=\"0.1\">"
              "<Pos x=\"40\" y=\"60\"/></Water>");
    FonWater pond(plain.Root());
    // With no Color, Alpha or Speed given, these are the defaults.
    EXPECT_EQ(pond.colour.ToARGB(), Color(40, 40, 60, 190).ToARGB());
    EXPECT_FLOAT_EQ(pond.speed, 1.0f);
    EXPECT_FLOAT_EQ(pond.position.x, 40.0f);
    EXPECT_FLOAT_EQ(pond.position.y, 60.0f);

    TestXml tinted("<Water name=\"lake\" tex=\"square\" Alpha=\"99\" Speed=\"0.5\"><Color r=\"1\" g=\"2\" b=\"3\"/></Water>");
    FonWater lake(tinted.Root());
    // The tint comes from the Color element but its alpha from the Alpha attribute of Water.
    EXPECT_EQ(lake.colour.ToARGB(), Color(1, 2, 3, 99).ToARGB());

    FonWater a(pond), b(pond);
    a.yBound = 10.0f;
    b.yBound = 20.0f;
    a.Update(2.0f);
    EXPECT_FLOAT_EQ(a.time, 2.0f);
    EXPECT_FLOAT_EQ(b.time, 0.0f);
    EXPECT_FLOAT_EQ(a.position.x, b.position.x);
    lake.Update(2.0f);
    // Time advances by dt * Speed: 2 * 0.5 = 1.
    EXPECT_FLOAT_EQ(lake.time, 1.0f);

    a.Draw();
    EXPECT_EQ(renderDevice.GetStackDepth(), 1u);
    // Draw must hand back the world matrix mode as well as the stack, or the transforms of the
    // next sprite would go to another matrix.
    EXPECT_EQ(renderDevice.GetMatrixMode(), RenderDeviceImpl::ModeWorld);
    // The back picture lies under the waves.
    EXPECT_NE(rtest::Pixel(45, 65), 0xFF000000u);
}

} // namespace
