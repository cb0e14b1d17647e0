// The statistics effects and fly players as drawn, offscreen with the real GL
// path and the content's own coin, star and money font: a line wiped in half
// way, and each player at two points of its flight.
#include "statistics/StatEffects.h"
#include "ContentFolder.h"

#include "ControlsTestSupport.h"
#include "Match3TestSupport.h"

#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "gui/EffectLibrary.h"
#include "gui/ParticleEffect.h"
#include "render/Animation.h"
#include "render/Font.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>

namespace {

// Holds the drawing tests: SetUp loads the real resources, effects and font, a test sets a
// player's state by hand, and Frame draws it once and counts lit pixels at two places. Most tests
// probe where the picture must be and also where it must not be, so a picture drawn in the wrong
// place fails as surely as a missing one.
class StatPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Loaded for each test and the effects cleared after it: other tests
        // clear the library or must not find these effects in it.
        {
            // The resource paths below are relative, so they are read between Enter and Leave.
            // Leave is asserted as well, because a test that stayed in the content folder would
            // change what relative paths mean for those after it.
            testsupport::ContentFolder contentFolder;
            ASSERT_TRUE(contentFolder.Enter());
            Core::resourceManager.LoadResourceFile("match3/resources.xml");
            Core::resourceManager.LoadResourceFile("match3/statistics/resources.xml");
            Core::resourceManager.UploadGroup("Match3");
            ASSERT_TRUE(LoadEffectLibrary("match3/StatisticsEffects.xml", "Common"));
            // The font is described by an element built here, with a name and no other attribute,
            // instead of one read from a layout file.
            TiXmlElement font("font");
            font.SetAttribute("name", "Stat_Money");
            ReadFontElement(&font);
            ASSERT_TRUE(contentFolder.Leave());
        }
        ASSERT_TRUE(IsFontLoaded("Stat_Money"));
    }
    void TearDown() override
    {
        // The effects are dropped before the base fixture is torn down, the reverse of the order
        // in which SetUp made them.
        ClearEffectLibrary();
        RenderTest::TearDown();
    }

    // Lit pixels (any channel above 100) in the square of half side r around
    // (x, y), sampled every other pixel.
    static int Lit(int x, int y, int r)
    {
        // The step of 2 gives r + 1 samples a side for an even r: r = 4 looks at 5 x 5 = 25
        // pixels, r = 14 at 15 x 15 = 225. The limits in the tests are to be read against these
        // totals, so changing a radius means looking at its limit again.
        int n = 0;
        for (int dy = -r; dy <= r; dy += 2)
            for (int dx = -r; dx <= r; dx += 2) {
                const rtest::Rgba c = rtest::PixelRgba(x + dx, y + dy);
                // The comparison binds tighter than the assignment, so the whole condition adds 0
                // or 1 for each sample.
                n += c.r > 100 || c.g > 100 || c.b > 100;
            }
        return n;
    }

    // Draws once on a cleared frame and answers the lit counts at a and b.
    template <class F> std::pair<int, int> Frame(F draw, const IPoint& a, const IPoint& b, int r)
    {
        // Each call starts a new scene, so nothing drawn by an earlier Frame in the same test can
        // be counted. Both places are read from the same single draw.
        renderDevice.BeginScene();
        draw();
        return {Lit(a.x, a.y, r), Lit(b.x, b.y, r)};
    }

    m3test::RecordingSounds sounds;
};

TEST_F(StatPixels, ALineHalfWayInShowsTheHalfItIsWipedInFrom)
{
    // At (100, 100) the 200 x 20 picture covers x from 100 to 300 and y from 100 to 120. The
    // probes at x = 130 and x = 270 lie 30 pixels inside either end on the middle row, well away
    // from the wipe's edge at x = 200.
    auto picture = controlstest::MakePicture(200, 20, [](int, int) { return Color(255, 255, 255); });
    Line line;
    line.texture = picture.get();
    line.position = IPoint(100, 100);
    line.Start();
    line.Update(0.5f);
    // Confirms that the default pause and time scale turn half a second into t = 0.5; the pixel
    // checks below depend on that.
    ASSERT_FLOAT_EQ(line.t, 0.5f);
    // The wipe comes in from the right-hand end.
    auto half = Frame([&] { line.Draw(); }, IPoint(130, 110), IPoint(270, 110), 4);
    EXPECT_EQ(half.first, 0);
    EXPECT_GT(half.second, 20);
    // StartDisappear brings the line to its full width at once, so the left probe that was dark a
    // moment ago must now be lit.
    line.StartDisappear();
    auto whole = Frame([&] { line.Draw(); }, IPoint(130, 110), IPoint(270, 110), 4);
    EXPECT_GT(whole.first, 20);
    // Idle, it draws nothing.
    Line idle;
    // This line gets a picture and a position but no Start, so the left probe stays dark because
    // of its state and not for want of something to draw.
    idle.texture = picture.get();
    idle.position = IPoint(100, 100);
    EXPECT_EQ(Frame([&] { idle.Draw(); }, IPoint(130, 110), IPoint(270, 110), 4).first, 0);
}

TEST_F(StatPixels, MoneyEndsAtItsPointAndTheTotalComesToRestAtItsOffsets)
{
    Money money;
    money.fontName = "Stat_Money";
    money.position = IPoint(500, 300);
    money.Start();
    money.AcceptMessage(Message("SetMoney", "480"));
    // Finishes the count at once, so the frame shows the final amount without any Update.
    money.StartDisappear();
    // Right-aligned: the text ends at its point (and stands above it).
    auto shown = Frame([&] { money.Draw(); }, IPoint(470, 322), IPoint(540, 322), 12);
    EXPECT_GT(shown.first, 5);
    EXPECT_EQ(shown.second, 0);

    auto picture = controlstest::MakePicture(60, 30, [](int, int) { return Color(255, 255, 255); });
    Total total;
    // The picture is 60 x 30 and its corner is at (300 - 200, 500 - 300) = (100, 200), which puts
    // its middle at (130, 215), the first probe. The second probe, (330, 515), is where the middle
    // would be if the offset were ignored.
    total.texture = picture.get();
    total.position = IPoint(300, 500);
    total.textureOffset = IPoint(-200, -300);
    total.Start();
    // Idle before its start: nothing; shown: the picture at position + offset.
    total.state = StatEffect::Idle;
    EXPECT_EQ(Frame([&] { total.Draw(); }, IPoint(130, 215), IPoint(330, 515), 6).first, 0);
    // Started anew because the state was forced back to Idle just above.
    total.Start();
    total.StartDisappear();
    auto rest = Frame([&] { total.Draw(); }, IPoint(130, 215), IPoint(330, 515), 6);
    EXPECT_GT(rest.first, 20);
    EXPECT_EQ(rest.second, 0);
}

TEST_F(StatPixels, TheMoneyFliesAlongItsPath)
{
    StatMoneyFly fly;
    TiXmlDocument doc;
    doc.Parse("<TrainMoney effName='' pause='0' timeScale='1'>"
              "<SplineX time='0' key='200'/><SplineX time='1' key='800'/>"
              "<SplineY time='0' key='400'/><SplineY time='1' key='400'/>"
              "<SplineSize time='0' key='1'/><SplineSize time='1' key='1'/>"
              "<SplineAngle time='0' key='0'/><SplineAngle time='1' key='0'/>"
              "<SplineAlpha time='0' key='1'/><SplineAlpha time='1' key='1'/>"
              "<SplineSizePanel time='0' key='1'/><SplineSizePanel time='1' key='1'/></TrainMoney>");
    fly.Read(doc.RootElement());
    // Start sets the amount, then the state is forced to Flying and t is written directly. No
    // Update runs, so the test covers Draw at chosen points of the path and none of the timing
    // before the flight.
    fly.Start(50);
    fly.state = StatMoneyFly::Flying;
    // The probe is computed from the player's own curves, so it follows whatever interpolation
    // they use. It is moved left by halfWidth, which the test reads from the player and does not
    // set.
    const auto at = [&](float t) {
        return IPoint(int(fly.xCurve.GetValue(t)) - fly.halfWidth, int(fly.yCurve.GetValue(t)));
    };
    fly.t = 0.25f;
    auto early = Frame([&] { fly.Draw(); }, at(0.25f), at(0.75f), 14);
    fly.t = 0.75f;
    auto late = Frame([&] { fly.Draw(); }, at(0.25f), at(0.75f), 14);
    EXPECT_GT(early.first, 5);
    EXPECT_EQ(early.second, 0);
    EXPECT_EQ(late.first, 0);
    EXPECT_GT(late.second, 5);
    // At rest nothing but its particle effects is drawn.
    fly.state = StatMoneyFly::Resting;
    // t is still 0.75, so the second probe looks where the text was lit one frame earlier; a zero
    // here comes from the state alone.
    EXPECT_EQ(Frame([&] { fly.Draw(); }, at(0.25f), at(0.75f), 14).second, 0);
}

TEST_F(StatPixels, TheStatisticsEffectsAreInTheContentAndTheTrailEndsWithAStop)
{
    for (const char* name : {"TotalEff", "TrophyEff", "MoneyEff", "StatMoneyTrail"})
        EXPECT_NE(GetLibraryEffect(name), nullptr) << name;
    StatMoneyFly fly;
    fly.effectName = "StatMoneyTrail";
    // Sets the keys directly instead of reading an element: both coordinates run from 100 at time
    // 0 to 200 at time 1.
    fly.xKeys = fly.yKeys = {{0.0f, 100.0f}, {1.0f, 200.0f}};
    fly.Start(10);
    fly.Update(0.3f); // past the rise: the trail starts
    ASSERT_EQ(fly.state, StatMoneyFly::Swelling);
    ASSERT_NE(fly.running, nullptr);
    // The running effect is also held by the player's own effects, so Stop has to let go of the
    // pointer, as the null check below requires.
    EXPECT_TRUE(fly.effects.Holds(fly.running));
    fly.Stop();
    EXPECT_EQ(fly.running, nullptr);
    EXPECT_EQ(fly.state, StatMoneyFly::Stopped);
}

TEST_F(StatPixels, TheTimeBonusDigitsFadeInAlongTheirPath)
{
    StatTimeFly fly;
    auto digit = std::make_unique<StatTimeFly::Item>();
    digit->kind = 1;
    digit->text = "7";
    digit->maxAlpha = 1.0f;
    digit->xCurve.AddKey(0.0f, 200.0f);
    digit->xCurve.AddKey(1.0f, 800.0f);
    digit->xCurve.CalculateGradient();
    digit->yCurve.AddKey(0.0f, 300.0f);
    digit->yCurve.AddKey(1.0f, 300.0f);
    digit->yCurve.CalculateGradient();
    // Taken before the move below. Moving the unique_ptr hands over the pointer and leaves the
    // Item where it is, so the reference stays good as long as fly.items holds it.
    StatTimeFly::Item& item = *digit;
    fly.items.push_back(std::move(digit));
    const auto at = [&](float t) { return IPoint(int(item.xCurve.GetValue(t)), 300); };
    // Still invisible at 0.1, fully there at 0.5, fading out at 0.99.
    item.t = 0.1f;
    // The first probe sits exactly where the digit is at t = 0.1, so finding nothing there means
    // it is transparent, not that it is elsewhere.
    EXPECT_EQ(Frame([&] { fly.Draw(); }, at(0.1f), at(0.5f), 12).first, 0);
    item.t = 0.5f;
    auto middle = Frame([&] { fly.Draw(); }, at(0.5f), at(0.1f), 12);
    // The limit is low, 3 of 13 x 13 = 169 samples, because one digit covers little of the square.
    EXPECT_GT(middle.first, 3);
    EXPECT_EQ(middle.second, 0);
    item.t = 0.99f;
    auto end = Frame([&] { fly.Draw(); }, at(0.99f), at(0.5f), 12);
    EXPECT_EQ(end.second, 0);
}

TEST_F(StatPixels, CoinsSpinAlongTheShowerPath)
{
    StatCoinShower shower;
    TiXmlDocument doc;
    doc.Parse("<TrainHint pause='0' timeScale='1' eff_time='0'>"
              "<SplineX time='0' key='300'/><SplineX time='1' key='700'/>"
              "<SplineY time='0' key='400'/><SplineY time='1' key='400'/>"
              "<SplineSize time='0' key='1'/><SplineSize time='1' key='1'/>"
              "<SplineAlpha time='0' key='1'/><SplineAlpha time='1' key='1'/></TrainHint>");
    shower.Read(doc.RootElement());
    ASSERT_NE(shower.animation, nullptr);
    EXPECT_EQ(shower.animation->GetFirstFrame(), 18);
    EXPECT_EQ(shower.animation->GetLastFrame(), 35);
    // The current frame may differ from coin to coin and run to run, so a range is checked. It
    // stops at 34, one short of the last frame.
    EXPECT_GE(shower.animation->GetCurrentFrame(), 18);
    EXPECT_LE(shower.animation->GetCurrentFrame(), 34);
    shower.Start(5);
    ASSERT_EQ(shower.coins.size(), 10u);
    // Takes away each coin's delay, swing and offset, so that all ten lie on the bare path at the
    // same t and one probe can find them.
    const auto place = [&](float t) {
        for (auto& coin : shower.coins) {
            coin->delay = 0.0f;
            coin->amplitude = 0.0f;
            coin->offset = IPoint();
            coin->t = t;
        }
    };
    const auto at = [&](float t) { return IPoint(int(shower.xCurve.GetValue(t)), 400); };
    place(0.25f);
    auto early = Frame([&] { shower.Draw(); }, at(0.25f), at(0.75f), 14);
    place(0.75f);
    auto late = Frame([&] { shower.Draw(); }, at(0.25f), at(0.75f), 14);
    EXPECT_GT(early.first, 10);
    EXPECT_EQ(early.second, 0);
    EXPECT_EQ(late.first, 0);
    EXPECT_GT(late.second, 10);
    // Waiting for its pause, the shower draws nothing.
    shower.timer = -1.0f;
    // The coins still stand at 0.75, under the second probe, so the negative timer is what keeps
    // them from being drawn.
    EXPECT_EQ(Frame([&] { shower.Draw(); }, at(0.25f), at(0.75f), 14).second, 0);
}

TEST_F(StatPixels, AStarTurnsIntoItsPlace)
{
    TiXmlDocument doc;
    doc.Parse("<TrainStar timeScale='1' pause='0'>"
              "<SplineX time='0' key='200'/><SplineX time='1' key='600'/>"
              "<SplineY time='0' key='300'/><SplineY time='1' key='300'/>"
              "<SplineSize time='0' key='1'/><SplineSize time='1' key='1'/>"
              "<SplineAlpha time='0' key='1'/><SplineAlpha time='1' key='1'/>"
              "<SplineSizePanel time='0' key='1'/><SplineSizePanel time='1' key='1'/></TrainStar>");
    auto stars = ReadBonusStars(doc.RootElement(), 2);
    ASSERT_EQ(stars.size(), 2u);
    ASSERT_NE(stars[0]->texture, nullptr);
    // The second stands 40 further right.
    stars[1]->t = 1.0f;
    // With t = 1 the path is at x = 600 and the second star at 600 + 40 = 640, where the first
    // probe is centred.
    auto second = Frame([&] { stars[1]->Draw(); }, IPoint(640, 300), IPoint(600, 340), 6);
    EXPECT_GT(second.first, 10);
    StatBonusStar& star = *stars[0];
    // This star's t has not been touched since it was read, so it is drawn at the first key, x =
    // 200.
    auto start = Frame([&] { star.Draw(); }, IPoint(200, 300), IPoint(600, 300), 10);
    star.t = 1.0f;
    auto end = Frame([&] { star.Draw(); }, IPoint(200, 300), IPoint(600, 300), 10);
    EXPECT_GT(start.first, 20);
    EXPECT_EQ(start.second, 0);
    EXPECT_EQ(end.first, 0);
    EXPECT_GT(end.second, 20);
}

} // namespace
