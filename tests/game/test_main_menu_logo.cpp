// The main menu's animated title: its layers' states and drawing order, the
// drop-in, fades, pumpkin, shine and bees, the premium badge, and the
// waving-leaf grid.
#include "frontend/LeafAnimation.h"
#include "frontend/LogoBees.h"
#include "frontend/MainMenuLogo.h"

#include "ControlsTestSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"
#include "render/RenderDevice.h"
#include "render/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A texture with a size but no picture loaded, enough for tests that look at states and rectangles
// rather than pixels.
std::unique_ptr<Render::Texture> LogoSized(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    return t;
}

// Builds one layer element. The x value also serves as the layer's mark in Order, extra adds
// attributes to the tag, and children go between the tags. The picture is the shelf's "a".
std::string LogoLayerXml(const std::string& type, int x, int bound, float pause, float appearTime,
                  const std::string& extra = "", const std::string& children = "")
{
    return "<Layer type=\"" + type + "\" x=\"" + std::to_string(x) + "\" y=\"0\" bound=\"" + std::to_string(bound) +
           "\" pause=\"" + std::to_string(pause) + "\" appearTime=\"" + std::to_string(appearTime) +
           "\" textureId=\"#a\" " + extra + ">" + children + "</Layer>";
}

// Wraps the layers in a title at (100, 400) with its pivot at (10, 20). The drop-in path has two
// keys, from 300 lower or higher in y and tilted by -10 to the resting place without tilt.
std::string LogoSettingsXml(float appearTime, float hideTime, const std::string& layers)
{
    return "<MainMenuLogo x=\"100\" y=\"400\" appearTime=\"" + std::to_string(appearTime) + "\" hideTime=\"" +
           std::to_string(hideTime) +
           "\"><AppearSpline x=\"10\" y=\"20\"><key x=\"0\" y=\"300\" angle=\"-10\"/>"
           "<key x=\"0\" y=\"0\" angle=\"0\"/></AppearSpline><Layers>" +
           layers + "</Layers></MainMenuLogo>";
}

// A fall of 1 s from a height of 100, a squash of 0.2 s and a hop of 0.4 s; the pumpkin test takes
// its steps from these lengths.
const char* const kPumpkin = "fallTime=\"1\" scaleTime=\"0.2\" jumpTime=\"0.4\" fallY=\"100\" jumpY=\"20\"";
const char* const kBeePath = "<Spline><key x=\"0\" y=\"0\"/><key x=\"100\" y=\"50\"/></Spline>";
const char* const kBee2Eye =
    "<EyeSpline><key xScale=\"0\" yScale=\"0\"/><key xScale=\"1\" yScale=\"1\"/></EyeSpline>"
    "<ScaledEyePos x=\"1\" y=\"2\"/>";

// The premium flag and the message manager are global, so the constructor saves the flag and the
// destructor restores it, and both clear the messages to keep tests apart.
class LogoTest : public ::testing::Test
{
protected:
    LogoTest()
    {
        previousPremium = gameInfo.PremiumMode();
        shelf.Add("a", LogoSized(100, 50));
        shelf.Add("CollectorEdition", LogoSized(200, 80));
        shelf.Add("LogoLeftCord", LogoSized(16, 64));
        shelf.Add("LogoRightCord", LogoSized(16, 64));
        Core::messageManager.ClearAll();
    }
    ~LogoTest() override
    {
        gameInfo.SetPremiumMode(previousPremium);
        Core::messageManager.ClearAll();
    }

    // The vector holds exactly the characters of the text, without a closing zero.
    static void Load(MainMenuLogo& logo, const std::string& xml)
    {
        std::vector<char> text(xml.begin(), xml.end());
        logo.LoadSettingsText(text, "test.xml");
    }

    // Lists the layers by their x marks in their current order, which Draw may change by sorting.
    static std::vector<int> Order(const MainMenuLogo& logo)
    {
        std::vector<int> xs;
        for (const auto& layer : logo.layers)
            xs.push_back(layer->x);
        return xs;
    }

    controlstest::PictureShelf shelf;
    bool previousPremium = false;
};

TEST_F(LogoTest, LayersAreMadeByTypeAndDrawnFurthestBackFirstKeepingFileOrderOnTies)
{
    MainMenuLogo logo;
    // Five layers are given but four are kept, as the unknown type is dropped. The bounds 1, 5, 5,
    // 9 belong to the marks 1, 2, 3, 4, so the drawing order must become 4, 2, 3, 1.
    Load(logo, LogoSettingsXml(1, 1,
                        LogoLayerXml("BasicLayer", 1, 1, 0, 0) + LogoLayerXml("LogoLeaf", 2, 5, 0, 0, "rx=\"1\" ry=\"2\"") +
                            LogoLayerXml("Unknown", 99, 7, 0, 0) + LogoLayerXml("LogoPumkin", 3, 5, 0, 0, kPumpkin) +
                            LogoLayerXml("LogoBee", 4, 9, 0, 0, "splineTime=\"1\"", kBeePath)));
    ASSERT_EQ(Order(logo), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(logo.leaves.size(), 1u);
    EXPECT_EQ(logo.bees.size(), 1u);
    EXPECT_EQ(logo.position, IPoint(100, 400));
    EXPECT_EQ(logo.pivot, IPoint(10, 20));

    logo.Draw(); // NoDraw: nothing, not even the sort
    EXPECT_EQ(Order(logo), (std::vector<int>{1, 2, 3, 4}));
    logo.AcceptMessage(Message("SetNormal"));
    logo.Draw();
    EXPECT_EQ(Order(logo), (std::vector<int>{4, 2, 3, 1}));
    // Sorting a second time must not swap the marks 2 and 3, which share the bound 5.
    logo.Draw();
    EXPECT_EQ(Order(logo), (std::vector<int>{4, 2, 3, 1}));
}

TEST_F(LogoTest, DropInThenLayersAppearThenNormal)
{
    MainMenuLogo logo;
    Load(logo, LogoSettingsXml(1, 0.5f, LogoLayerXml("BasicLayer", 1, 1, 0.5f, 0.5f) + LogoLayerXml("LogoLeaf", 2, 2, 0, 1, "rx=\"0\"")));
    logo.StartAppear();
    EXPECT_EQ(logo.state, MainMenuLogo::State::Appear1);
    logo.Update(0.6f);
    // Only the leaves move during the drop-in.
    EXPECT_EQ(logo.layers[0]->pauseCountdown, 0.5f);
    EXPECT_GT(logo.leaves[0]->timer, 0.0f);
    EXPECT_NEAR(logo.AppearProgress(), 0.6f, 1e-5f);
    // 0.6 + 0.6 goes past the 1 s drop-in, so the timer is held at exactly 1 and the layers' turn
    // begins.
    logo.Update(0.6f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Appear2);
    EXPECT_EQ(logo.timer, 1.0f);
    // The plain layer waits for its pause, then fades in over 0.5 s.
    logo.Update(0.4f);
    // 0.4 s of the 0.5 s pause have gone by, so the layer is in its Appear state but has not begun
    // to fade in.
    EXPECT_EQ(logo.layers[0]->state, LogoLayer::Appear);
    logo.Update(0.2f);
    EXPECT_GT(logo.layers[0]->AppearAlpha(), 0.0f);
    // Both layers need 1 s in all: 0.5 of pause and 0.5 of fade for the plain one, 1 of fade for
    // the leaf. Ten more steps of 0.2 s are ample, and the cap stops a title that never gets
    // there.
    for (int i = 0; i < 10 && logo.state != MainMenuLogo::State::Normal; ++i)
        logo.Update(0.2f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Normal);

    // With no layers at all Appear2 ends on its first update.
    MainMenuLogo empty;
    Load(empty, LogoSettingsXml(0.1f, 0.5f, ""));
    empty.StartAppear();
    // 0.2 s ends the drop-in of 0.1 s, but the state moves on by one stage only; the next update,
    // even of no length, ends Appear2.
    empty.Update(0.2f);
    EXPECT_EQ(empty.state, MainMenuLogo::State::Appear2);
    empty.Update(0.0f);
    EXPECT_EQ(empty.state, MainMenuLogo::State::Normal);
}

TEST_F(LogoTest, HideAndShowFadeOverHideTime)
{
    MainMenuLogo logo;
    Load(logo, LogoSettingsXml(1, 0.5f, LogoLayerXml("BasicLayer", 1, 1, 0, 1) + LogoLayerXml("LogoBee", 2, 2, 0, 0, "splineTime=\"2\"", kBeePath)));
    // Show from NoDraw: every layer Normal at once, fading in.
    logo.Show();
    EXPECT_EQ(logo.state, MainMenuLogo::State::Show);
    EXPECT_EQ(logo.layers[0]->state, LogoLayer::Normal);
    EXPECT_EQ(logo.bees[0]->state, LogoLayer::Normal);
    EXPECT_FLOAT_EQ(logo.Alpha(), 0.0f);
    // Half of the 0.5 s hide time, so the alpha is 0.25 / 0.5 = 0.5. The next 0.3 s passes the end
    // and completes the fade.
    logo.Update(0.25f);
    EXPECT_NEAR(logo.Alpha(), 0.5f, 1e-5f);
    logo.Update(0.3f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Normal);
    EXPECT_FLOAT_EQ(logo.Alpha(), 1.0f);

    // Hide during the drop-in: the drop-in ends at once, layers stand still.
    logo.StartAppear();
    logo.Update(0.3f);
    // Remembered to show that the updates during Hide advance the fade but not the layers.
    const float layerTimer = logo.layers[0]->timer;
    logo.Hide();
    EXPECT_EQ(logo.state, MainMenuLogo::State::Hide);
    EXPECT_FLOAT_EQ(logo.Alpha(), 1.0f);
    logo.Update(0.25f);
    EXPECT_NEAR(logo.Alpha(), 0.5f, 1e-5f);
    EXPECT_EQ(logo.layers[0]->timer, layerTimer);
    logo.Update(0.3f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::NoDraw);
    EXPECT_EQ(logo.layers[0]->state, LogoLayer::NoDraw);
}

// Each progress here is a time divided by a length, and 0 / 0 would give a value that is not a
// number and spreads through angles and heights. A length of zero must count as finished instead.
TEST_F(LogoTest, LengthsOfZeroCountAsComplete)
{
    MainMenuLogo logo;
    Load(logo, LogoSettingsXml(0, 0,
                        LogoLayerXml("LogoPumkin", 1, 1, 0, 0,
                              "fallTime=\"0\" scaleTime=\"0\" jumpTime=\"0\" fallY=\"50\" jumpY=\"10\"") +
                            LogoLayerXml("LogoBee", 2, 2, 0, 0, "splineTime=\"0\"", kBeePath) +
                            LogoLayerXml("LogoBee2", 3, 3, 0, 0, "splineTime=\"0\" scaleTime=\"0\"",
                                  std::string(kBeePath) + kBee2Eye)));
    logo.StartAppear();
    EXPECT_FLOAT_EQ(logo.AppearProgress(), 1.0f);
    EXPECT_TRUE(std::isfinite(logo.AppearAngleNow()));
    logo.Draw();
    // Updates of no length are mixed with draws, so each stage passed on the way is also drawn
    // with its zero lengths.
    for (int i = 0; i < 6; ++i) {
        logo.Update(0.0f);
        logo.Draw();
    }
    logo.Update(0.01f);
    logo.Update(0.01f);
    logo.Update(0.01f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Normal);
    LogoPumkin* pumpkin = nullptr;
    // Draw has sorted the layers by bound, which puts the pumpkin last although it came first in
    // the text, so it is looked up by type and not by position.
    for (const auto& layer : logo.layers)
        if (auto* p = dynamic_cast<LogoPumkin*>(layer.get()))
            pumpkin = p;
    ASSERT_NE(pumpkin, nullptr);
    EXPECT_TRUE(std::isfinite(pumpkin->Height()));
    // A flight of zero length stands at the end of its path, the second key at (100, 50).
    EXPECT_EQ(logo.bees[0]->PathPoint(), FPoint(100.0f, 50.0f));

    logo.Hide();
    // The alpha jumps to its final value at once, but the state changes only with the next update.
    EXPECT_FLOAT_EQ(logo.Alpha(), 0.0f);
    logo.Update(0.0f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::NoDraw);
    logo.Show();
    EXPECT_FLOAT_EQ(logo.Alpha(), 1.0f);
    logo.Update(0.0f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Normal);
}

TEST_F(LogoTest, LayerPauseFadeAndUnknownStates)
{
    // The layer keeps a pointer to its owner, so the owner is declared first and is destroyed
    // last.
    MainMenuLogo owner;
    LogoLayer layer(&owner);
    layer.pause = 0.5f;
    layer.appearTime = 0.0f;
    layer.AcceptMessage(Message("SetState", "State_Appear"));
    layer.Update(0.3f);
    EXPECT_EQ(layer.state, LogoLayer::Appear);
    layer.Update(0.3f); // the pause is over: opaque at once, Normal now
    EXPECT_FLOAT_EQ(layer.AppearAlpha(), 1.0f);
    EXPECT_EQ(layer.state, LogoLayer::Normal);
    // An unknown state name is ignored, and so is a known state name under another message; the
    // layer stays Normal in both cases.
    layer.AcceptMessage(Message("SetState", "State_Sideways"));
    layer.AcceptMessage(Message("Other", "State_NoDraw"));
    EXPECT_EQ(layer.state, LogoLayer::Normal);
}

TEST_F(LogoTest, PumpkinFallsFasterThenSquashesAndHops)
{
    MainMenuLogo logo;
    Load(logo, LogoSettingsXml(0, 1, LogoLayerXml("LogoPumkin", 1, 1, 0, 0, kPumpkin)));
    // The cast holds because the settings contain a single layer and its type makes a LogoPumkin.
    auto* pumpkin = static_cast<LogoPumkin*>(logo.layers[0].get());
    pumpkin->AcceptMessage(Message("SetState", "State_Appear"));
    EXPECT_FLOAT_EQ(pumpkin->Height(), 100.0f);
    // Two steps of the same length are compared: the phase timer must gain more in the second than
    // in the first.
    pumpkin->Update(0.25f);
    const float first = pumpkin->phaseTimer;
    pumpkin->Update(0.25f);
    EXPECT_GT(pumpkin->phaseTimer - first, first); // the fall accelerates
    EXPECT_LT(pumpkin->Height(), 100.0f);
    while (pumpkin->phase == LogoPumkin::Fall)
        pumpkin->Update(0.05f);
    EXPECT_EQ(pumpkin->phase, LogoPumkin::Squash);
    // 0.1 s is half of the 0.2 s squash, where the factor is near 0.9.
    pumpkin->Update(0.1f);
    EXPECT_NEAR(pumpkin->SquashFactor(), 0.9f, 0.01f);
    while (pumpkin->phase == LogoPumkin::Squash)
        pumpkin->Update(0.05f);
    // 0.2 s is about the middle of the 0.4 s hop, so the pumpkin must be off the ground.
    pumpkin->Update(0.2f);
    EXPECT_GT(pumpkin->Height(), 0.0f);
    while (pumpkin->state == LogoLayer::Appear)
        pumpkin->Update(0.05f);
    EXPECT_EQ(pumpkin->phase, LogoPumkin::Done);
    EXPECT_FLOAT_EQ(pumpkin->Height(), 0.0f);
}

TEST_F(LogoTest, TitleShinesAtOnceThenFiveSecondsAfterEachShine)
{
    MainMenuLogo logo;
    Load(logo, LogoSettingsXml(0, 1, LogoLayerXml("LogoHollowmereLogo", 1, 1, 0, 0, kPumpkin)));
    auto* title = static_cast<LogoHollowmereLogo*>(logo.layers[0].get());
    logo.AcceptMessage(Message("SetNormal"));
    logo.Update(0.1f);
    EXPECT_NEAR(title->shineProgress, 0.1f, 1e-5f);
    // With the first step these make 20 steps, or 2 s. The progress is back at 0 and the countdown
    // still shows its full 5 s, so the shine has just ended.
    for (int i = 0; i < 19; ++i)
        logo.Update(0.1f);
    EXPECT_FLOAT_EQ(title->shineProgress, 0.0f);
    EXPECT_FLOAT_EQ(title->shineCountdown, 5.0f);
    // 50 steps of 0.1 s use up the wait of 5 s without starting a shine; it takes the one step
    // after them.
    for (int i = 0; i < 50; ++i)
        logo.Update(0.1f);
    EXPECT_FLOAT_EQ(title->shineProgress, 0.0f);
    logo.Update(0.1f);
    EXPECT_GT(title->shineProgress, 0.0f);
}

TEST_F(LogoTest, BeesFlyOnceFromTheirFirstUpdateAndTheSecondBeeZoomsItsEyeFirst)
{
    MainMenuLogo logo;
    // The first bee gets a pause and a fade of 5 s each. If either counted for bees, it could not
    // be on its way after the short updates below.
    Load(logo, LogoSettingsXml(1, 1,
                        LogoLayerXml("LogoBee", 1, 1, 5, 5, "splineTime=\"1\"", kBeePath) +
                            LogoLayerXml("LogoBee2", 2, 2, 0, 0, "splineTime=\"1\" scaleTime=\"0.5\"",
                                  std::string(kBeePath) + kBee2Eye)));
    auto bee = logo.bees[0];
    auto* bee2 = static_cast<LogoBee2*>(logo.bees[1].get());
    logo.StartAppear();
    logo.Update(0.5f); // the drop-in: the bees wait at their paths' start
    EXPECT_EQ(bee->PathPoint(), FPoint(0.0f, 0.0f));
    EXPECT_FALSE(bee2->ShowsZoomedEye());
    // Together with the 0.5 s before, this passes the 1 s drop-in. The 0.1 s left over is not
    // given to the bees: after the next update the flight timer stands at 0.25, not 0.35.
    logo.Update(0.6f);
    logo.Update(0.25f); // the pause and fade-in play no part for bees
    EXPECT_FLOAT_EQ(bee->flightTimer, 0.25f);
    EXPECT_TRUE(bee2->ShowsZoomedEye());
    // The eye has now had 0.25 + 0.3 = 0.55 s, more than its zoom of 0.5 s, so the second bee
    // starts its flight.
    logo.Update(0.3f);
    EXPECT_EQ(bee2->phase, LogoBee2::Flight);
    EXPECT_FALSE(bee2->ShowsZoomedEye());
    // 2 s more are enough for both flights of 1 s; the bees then stay at rest and do not start
    // over.
    for (int i = 0; i < 10; ++i)
        logo.Update(0.2f);
    EXPECT_EQ(bee->state, LogoLayer::Normal);
    EXPECT_EQ(bee2->phase, LogoBee2::Idle);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Normal);
    // A second appearance flies again.
    logo.StartAppear();
    EXPECT_EQ(bee->state, LogoLayer::Appear);
    EXPECT_FLOAT_EQ(bee->flightTimer, 0.0f);
}

TEST_F(LogoTest, BadgeDropsOnceAndStrokesPushItWithinLimits)
{
    // The flag is set before the logo is made because the constructor already reads it: premium
    // and the badge's rectangle are checked before settings are loaded.
    gameInfo.SetPremiumMode(true);
    MainMenuLogo logo;
    ASSERT_TRUE(logo.premium);
    EXPECT_FLOAT_EQ(logo.dropClock, -4.0f);
    // The rectangle has the 200 × 80 size of the shelf's picture and is centred on (686, 660): 686
    // - 100 = 586 and 660 - 40 = 620.
    EXPECT_EQ(logo.BadgeRect(), IRect(586, 620, 200, 80));
    Load(logo, LogoSettingsXml(0.5f, 1, ""));
    logo.StartAppear();
    EXPECT_TRUE(logo.dropping);
    EXPECT_FLOAT_EQ(logo.dropClock, -1.5f);
    // The step that crosses zero counts in full at the waiting speed: -1.5 + 2 = 0.5. Only the
    // next step runs at 0.4 a second: 0.5 + 0.4 × 1 = 0.9.
    logo.Update(2.0f);
    logo.Update(1.0f);
    EXPECT_NEAR(logo.dropClock, 0.9f, 1e-5f); // 1.5 s of waiting, then 0.4 a second
    const float clock = logo.dropClock;
    logo.StartAppear(); // a second appearance: no second drop
    EXPECT_FLOAT_EQ(logo.dropClock, clock);
    // 4 s at 0.4 a second add 1.6 to the clock, enough to finish the drop and bring the badge to
    // its place.
    for (int i = 0; i < 40; ++i)
        logo.Update(0.1f);
    EXPECT_FALSE(logo.dropping);
    EXPECT_EQ(logo.dropOffset, FPoint(0.0f, 0.0f));
    EXPECT_EQ(logo.pivotOffset, FPoint(0.0f, 250.0f));

    struct Stroke {
        IPoint from, to;
        float idle;
        float start; // the swing speed before the stroke
        float speed; // after the second move
    };
    // A stroke adds k times the pixels moved in x, divided by the time since the last move. For 5
    // pixels in 0.5 s that is 0.000003.
    const float k = 0.0000003f;
    // In the sixth case 10 pixels in 0.002 s add 0.0015, and 0.008 + 0.0015 = 0.0095 is held to
    // 0.009. The seventh does the same to the other side.
    const Stroke strokes[] = {
        {IPoint(600, 650), IPoint(605, 650), 0.5f, 0.0f, k * 5 / 0.5f},
        {IPoint(605, 650), IPoint(600, 650), 0.5f, 0.0f, -k * 5 / 0.5f},
        {IPoint(600, 650), IPoint(700, 650), 0.5f, 0.0f, k * 10 / 0.5f}, // more than 10 pushes like 10
        {IPoint(600, 650), IPoint(610, 650), 0.0005f, 0.0f, 0.0f},       // within 0.001 s: forgotten
        {IPoint(600, 650), IPoint(600, 660), 0.5f, 0.0f, 0.0f},          // the same x: forgotten
        {IPoint(600, 650), IPoint(610, 650), 0.002f, 0.008f, 0.009f},    // held to the limit
        {IPoint(610, 650), IPoint(600, 650), 0.002f, -0.008f, -0.009f},
        {IPoint(600, 650), IPoint(100, 100), 0.5f, 0.0f, 0.0f},          // off the badge
    };
    for (const Stroke& s : strokes) {
        // Speed, angle, last point and idle time are all reset, so each stroke starts alone. A
        // last point of (-1, -1) makes the next move count as the first.
        logo.swingSpeed = s.start;
        logo.swingAngle = 0.0f;
        logo.lastMouse = IPoint(-1, -1);
        logo.idleTime = 1.0f;
        logo.MouseMove(s.from); // the first move only records the point
        EXPECT_FLOAT_EQ(logo.swingSpeed, s.start);
        EXPECT_EQ(logo.lastMouse, s.from);
        // The time is set by hand, since letting it pass through Update would also move the swing
        // that is being measured.
        logo.idleTime = s.idle;
        logo.MouseMove(s.to);
        // The tolerance is this small because the speeds themselves are only a few millionths; a
        // common tolerance such as 0.00001 would accept a stroke that did nothing.
        EXPECT_NEAR(logo.swingSpeed, s.speed, 1e-9f) << s.to.x << " " << s.idle;
        EXPECT_LE(std::fabs(logo.swingSpeed), 0.009f);
    }
    // Spring and friction bring a swing back to rest.
    logo.swingSpeed = 0.009f;
    // 4000 steps of 0.05 s make 200 s, time enough for the fastest allowed swing to die down.
    for (int i = 0; i < 4000; ++i)
        logo.Update(0.05f);
    EXPECT_NEAR(logo.swingAngle, 0.0f, 0.01f);
    EXPECT_NEAR(logo.swingSpeed, 0.0f, 0.001f);

    // Without the premium flag there is no badge.
    gameInfo.SetPremiumMode(false);
    // This logo has neither badge nor settings, and appearing, pointer moves and updates must all
    // cope with that.
    MainMenuLogo plain;
    plain.StartAppear();
    plain.MouseMove(IPoint(600, 650));
    plain.Update(1.0f);
    EXPECT_FALSE(plain.dropping);
    EXPECT_EQ(plain.badge, nullptr);
}

TEST_F(LogoTest, LeafGridShadesAndHoldsItsCounts)
{
    struct Shade {
        float dx, dy, a;
        int expected;
    };
    // With dx and dy both at a, of either sign, the shade falls from 255 to 225. Opposite values
    // leave it at 255, and an a of 0 also gives 255 instead of a division by zero.
    for (const Shade& s : {Shade{0, 0, 2, 255}, Shade{2, 2, 2, 225}, Shade{-1, 1, 1, 255}, Shade{1, 0, 0, 255},
                           Shade{-2, -2, 2, 225}})
        EXPECT_EQ(LeafAnimation::Shade(s.dx, s.dy, s.a), s.expected) << s.dx << " " << s.dy << " " << s.a;

    LeafAnimation flat;
    // The counts are held to a range: 0 columns become 1 and 100000 rows become 100. This grid has
    // no mesh, and Update must still run on it.
    flat.Init(0, 100000, 1, 1, 0.5f, 0.5f, shelf.Find("a"), true);
    EXPECT_EQ(flat.columns, 1);
    EXPECT_EQ(flat.rows, 100);
    EXPECT_EQ(flat.Mesh(), nullptr);
    flat.Update(0.1f);

    // Equal ranges: constant speed.
    LeafAnimation wave;
    wave.Init(4, 3, 2, 2, 0.5f, 0.5f, shelf.Find("a"), false);
    ASSERT_NE(wave.Mesh(), nullptr);
    // The time is measured from its value after Init, so the test does not depend on where the
    // wave starts. With both ends of the speed range at 0.5, each second adds exactly 0.5.
    const float t0 = wave.time;
    wave.Update(1.0f);
    EXPECT_NEAR(wave.time - t0, 0.5f, 1e-5f);
    wave.Update(1.0f);
    EXPECT_NEAR(wave.time - t0, 1.0f, 1e-5f);
}

} // namespace
