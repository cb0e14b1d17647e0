// The load screen's progress bar with its meadow and loading sign, and the
// load screen widget around it: the bar against the learned loading steps,
// the fill and the sign's flight, the meadow's growth, the clicks, the
// screensaver's mouse, and the developer's point editor.
#include "frontend/LSProgress.h"
#include "frontend/LSSprites.h"
#include "frontend/LoadScreenWidget.h"
#include "frontend/LoadingSign.h"
#include "frontend/Meadow.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/SmoothStateVisual.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

// The picture IDs are the names SetUp puts on the shelf, so a renamed ID needs a matching shelf
// entry. ProgressXml nests this element for a whole bar, while LoadSign::Make parses it on its
// own.
const char* const kBar = R"(<Bar>
  <TexBar ID="bar"/><TexBar2 ID="bar2"/><TexGrass ID="grass"/>
  <PosBar x="300" y="60"/><PosBar2 x="290" y="58"/><PosGrass x="280" y="50"/>
  <TexLoading ID="loading"/><TexLoaded ID="loaded"/><TexClick ID="click"/><TexClick2 ID="shine"/>
  <PosLoading x="377" y="150"/><PosClick x="362" y="26"/>
</Bar>)";

// The speed stays text because it goes straight into the speedMax attribute. LoadScreenBar::Write
// embeds the same element in its objects file, so the bar tests and the widget tests share one
// layout.
std::string ProgressXml(const char* speed)
{
    return std::string("<Progress speedMax=\"") + speed + "\">" + kBar + "</Progress>";
}

// The steps the bar counts, set by the tests.
int steps = 0;
// SetUp hands this function's address to LSProgress::stepSource, so a test changes the count by
// assigning to steps, even in the middle of a load.
int Steps()
{
    return steps;
}

// The sounds the widget asks for.
class SoundNotes : public GameSounds
{
public:
    // Construction registers the object as the game's sounds and destruction clears the
    // registration. As a fixture member it is in place before SetUp runs and until TearDown has
    // finished, so sounds asked for in a widget's constructor are noted too.
    SoundNotes() { SetGameSounds(this); }
    ~SoundNotes() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 1;
    }
    // The time is cut to whole units and joined to the name, so a fade of 2 on GardenTrack1 is
    // noted as "GardenTrack1 2". Samples are noted by name alone, in the same list, which keeps
    // the order of both kinds.
    void FadeInTrack(const std::string& name, float time) override
    {
        played.push_back(name + " " + std::to_string(static_cast<int>(time)));
    }
    std::vector<std::string> played;
};

// Shared by the bar, sign and widget tests. It swaps in pictures, a step count and a log capture,
// and puts back the global game state that the tests change.
class LoadProgress : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The meadow and the sign draw random numbers, so a fixed seed makes each test start from
        // the same sequence.
        SeedRandom(5);
        Core::InputState::Clear();
        for (const char* name : {"bar", "bar2", "grass", "click", "shine", "LeftPanel", "RightPanel", "TopPanel",
                                 "BottomPanel", "LoadScreenLogo"})
            shelf.Add(name, Solid(40, 20, Color(90, 60, 30)));
        // The two sign pictures differ in green, 150 against 200, and both differ from the click
        // line's 60. The draw order test tells them apart by reading one pixel.
        shelf.Add("loading", Solid(270, 84, Color(200, 150, 90)));
        shelf.Add("loaded", Solid(270, 84, Color(150, 200, 90)));
        for (int i = 0; i < 7; ++i)
            shelf.Add("LSN_Grass" + std::to_string(i), Solid(12, 40, Color(60, 160, 60)));
        for (int i = 0; i < 3; ++i)
            shelf.Add("LSN_Flower" + std::to_string(i), Solid(20, 16, Color(230, 90, 110)));
        // The full globals are kept for TearDown before the learned totals and DevMode are erased.
        // The copy taken after the erasing serves tests that need a blank start several times
        // over.
        globals = gameInfo.globals;
        for (const char* key : {"amountResources", "amountResourcesPremium", "amountSSResources", "DevMode"})
            gameInfo.globals.erase(key);
        clean = gameInfo.globals;
        premium = gameInfo.PremiumMode();
        screenSaver = gameInfo.IsScreenSaver();
        steps = 0;
        // The step source and the bees' start flag are static, so they outlive a single bar or
        // sign. Without this reset a test could pass or fail on what an earlier one left behind.
        LSProgress::stepSource = &Steps;
        LSBee2Flight::start = false;
        Core::messageManager.ClearAll();
        log.reset(new filestest::LogCapture);
    }
    void TearDown() override
    {
        // Everything SetUp replaced is put back before the base fixture is torn down, and the step
        // source returns to the application's own counter.
        log.reset();
        Core::messageManager.ClearAll();
        LSProgress::stepSource = &LSProgress::ApplicationSteps;
        gameInfo.globals = globals;
        gameInfo.SetPremiumMode(premium);
        gameInfo.SetScreenSaverMode(screenSaver);
        LSBee2Flight::start = false;
        Core::InputState::Clear();
        RenderTest::TearDown();
    }

    std::unique_ptr<LSProgress> MakeProgress(const char* speed = "1.0")
    {
        // rapidxml parses in place: it writes into the buffer, and node names and values point
        // into it. The text is therefore a member that outlives the call. A further call
        // overwrites it, so nodes from an earlier parse must not be used afterwards.
        text = ProgressXml(speed);
        document.parse<0>(&text[0]);
        return std::make_unique<LSProgress>(document.first_node());
    }
    std::string Log() const { return log->Text(); }

    PictureShelf shelf;
    SoundNotes sounds;
    std::unique_ptr<filestest::LogCapture> log;
    std::string text;
    rapidxml::xml_document<char> document;
    DataElemMap globals;
    // The globals without the learned totals and developer mode.
    DataElemMap clean;
    bool premium = false;
    bool screenSaver = false;
};

// ---- the bar ------------------------------------------------------------------------------------

TEST_F(LoadProgress, WhileLoadingTheBarApproachesItsShareOfTheExpectedSteps)
{
    // With 6000 steps expected, the target is counted / 6000 * 0.93, so 3000 steps aim at 0.465.
    // The first frame covers 0.2 * 0.1 s = 2% of the way from 0, which gives 0.0093. For 12000
    // steps the uncapped target of 1.86 sets the pace, 0.0372, while the bar itself stops at 1.
    gameInfo.setGlobalInt("amountResources", 6000);
    struct Case {
        int counted;
        float first;       // the fraction after one frame of 0.1 s from 0
        float limit;       // what it approaches, never passing it
    } cases[] = {{3000, 0.0093f, 0.465f},
                 {6000, 0.0186f, 0.93f},
                 // More steps than the last start took: the bar goes on
                 // growing, up to full at most.
                 {12000, 0.0372f, 1.0f}};
    for (const Case& c : cases) {
        auto bar = MakeProgress();
        steps = c.counted;
        bar->Update(0.1f);
        EXPECT_NEAR(bar->fraction, c.first, 1e-5f) << c.counted;
        // 200 s of frames are enough to settle. The pair of checks pins the end from both sides:
        // not past the limit, and less than 0.01 short of it.
        for (int i = 0; i < 2000; ++i)
            bar->Update(0.1f);
        EXPECT_LE(bar->fraction, c.limit) << c.counted;
        EXPECT_GT(bar->fraction, c.limit - 0.01f) << c.counted;
        // Even the bar that has grown to about 1 is still Loading, because a high count does not
        // end the loading; that takes the "Loaded" message.
        EXPECT_EQ(bar->state, LSProgress::Loading);
        EXPECT_EQ(bar->lastSteps, c.counted);
    }
}

TEST_F(LoadProgress, LoadedFillsAtTheFillSpeedAndIsFullTheFrameAfterReachingTheEnd)
{
    // At 0.5 a second, a frame of 0.25 s adds 0.125, so 0.75 becomes 0.875 and then 1. These
    // values are exact in binary, so the end is hit without rounding.
    auto bar = MakeProgress("0.5");
    bar->fraction = 0.75f;
    bar->AcceptMessage(Message("Loaded"));
    bar->Update(0.25f);
    EXPECT_FLOAT_EQ(bar->fraction, 0.875f);
    EXPECT_EQ(bar->state, LSProgress::Filling);
    bar->Update(0.25f);
    EXPECT_FLOAT_EQ(bar->fraction, 1.0f);
    EXPECT_EQ(bar->state, LSProgress::Filling);
    EXPECT_EQ(bar->sign.state, LoadingSign::Resting);
    // Reaching 1 and becoming Full are separate frames. The bees and the sign are set off by the
    // second, so a frame that merely reaches the end must leave the sign Resting.
    bar->Update(0.25f);
    EXPECT_EQ(bar->state, LSProgress::Full);
    EXPECT_TRUE(LSBee2Flight::start);
    EXPECT_EQ(bar->sign.state, LoadingSign::Arriving);

    // "Loaded" again puts it back to filling for one frame, and the bees
    // set out once more.
    bar->Update(1.0f);
    LSBee2Flight::start = false;
    bar->AcceptMessage(Message("Loaded"));
    EXPECT_EQ(bar->state, LSProgress::Filling);
    bar->Update(0.1f);
    EXPECT_EQ(bar->state, LSProgress::Full);
    EXPECT_TRUE(LSBee2Flight::start);
    EXPECT_EQ(bar->sign.state, LoadingSign::Arriving);
    // 0.1 s at 0.566 a second from 0 gives 0.0566. The earlier flight already had a full second
    // behind it, so this value shows that the flight began anew and also advanced within the frame
    // that started it.
    EXPECT_FLOAT_EQ(bar->sign.t, 0.0566f);
}

TEST_F(LoadProgress, OnlyAFullLoadingTeachesTheStepsOfItsEditionAndMode)
{
    // Premium, plain and screensaver starts load different amounts, so each has its own key. The
    // text of the "Loaded" message decides whether the total counts: "Partly" must leave the
    // stored totals alone.
    struct Case {
        bool premium, screenSaver;
        const char* text;
        int counted;
        const char* key;
        bool stored;
    } cases[] = {
        {true, false, "Full", 4321, "amountResourcesPremium", true},
        {false, false, "Full", 4321, "amountResources", true},
        {false, true, "Full", 4321, "amountSSResources", true},
        {true, false, "Partly", 4321, "amountResourcesPremium", false},
        // Nothing counted: a total of 0 would stop the next bar.
        {false, false, "Full", 0, "amountResources", false},
    };
    for (const Case& c : cases) {
        // Starting from the blank copy keeps a total stored by one case from satisfying the next.
        gameInfo.globals = clean;
        gameInfo.SetPremiumMode(c.premium);
        gameInfo.SetScreenSaverMode(c.screenSaver);
        {
            // The inner block ends the bar's life before the globals are read, so the checks see
            // what remains after it is gone.
            auto bar = MakeProgress();
            steps = c.counted;
            bar->Update(0.1f);
            bar->AcceptMessage(Message("Loaded", c.text));
            // The total learned has to be the count seen by the last Update before "Loaded". With
            // 4321 counted, a stored 4371 would mean that later steps had slipped in.
            steps = c.counted + 50;  // counted after loading: not learned
            bar->Update(0.1f);
        }
        for (const char* key : {"amountResources", "amountResourcesPremium", "amountSSResources"}) {
            // All three keys are checked in each case, so a total written under the wrong
            // edition's key fails as surely as a missing one.
            const bool expected = c.stored && std::string(key) == c.key;
            EXPECT_EQ(gameInfo.hasGlobal(key), expected) << key << " " << c.text << " " << c.counted;
            if (expected)
                EXPECT_EQ(gameInfo.getGlobalInt(key, 0), c.counted);
        }
    }
}

TEST_F(LoadProgress, AStoredTotalOfZeroOrLessReadsAsTheDefault)
{
    // The total is a divisor, so 0 would give an infinite or undefined fraction and a negative one
    // would drive the bar backwards. With the default of 6000, 600 steps aim at 0.093, and a whole
    // second covers 0.2 of that: 0.0186.
    for (int stored : {0, -40}) {
        gameInfo.setGlobalInt("amountResources", stored);
        auto bar = MakeProgress();
        EXPECT_EQ(bar->expectedSteps, LSProgress::kDefaultSteps) << stored;
        steps = 600;
        bar->Update(1.0f);
        EXPECT_TRUE(std::isfinite(bar->fraction));
        EXPECT_NEAR(bar->fraction, 600.0f / 6000.0f * 0.93f * 0.2f, 1e-5f) << stored;
    }
}

TEST_F(LoadProgress, KeysCloseTheScreensaverAndInDeveloperModeRestartOrFill)
{
    // Key codes arrive as decimal text: 114 is 'r' and 102 is 'f'. In screensaver mode the close
    // comes first, so 'r' leaves the bar's state as it was.
    gameInfo.SetScreenSaverMode(true);
    auto bar = MakeProgress();
    bar->AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"CloseWindow:"});
    EXPECT_NE(Log().find("Garden key press"), std::string::npos) << Log();
    EXPECT_EQ(bar->state, LSProgress::Loading);

    gameInfo.SetScreenSaverMode(false);
    // This premium total is a decoy. The restart further down runs in the premium edition and must
    // still not pick up the 900.
    gameInfo.setGlobalInt("amountResourcesPremium", 900);
    bar->AcceptMessage(Message("KeyPress", "102"));
    EXPECT_EQ(bar->state, LSProgress::Loading) << "only in developer mode";
    gameInfo.setGlobalBool("DevMode", true);
    bar->AcceptMessage(Message("KeyPress", "102"));
    EXPECT_EQ(bar->state, LSProgress::Filling);
    // At speed 1 the bar is at 1 after two frames and Full on the third, which also starts the
    // flight. The five frames therefore hold 1.5 s of flight, and one more second takes it past
    // the arrival time of about 1.77 s.
    for (int i = 0; i < 5; ++i)
        bar->Update(0.5f);
    ASSERT_EQ(bar->state, LSProgress::Full);
    bar->Update(1.0f);
    ASSERT_EQ(bar->sign.state, LoadingSign::CarriedOff);

    // 'r' starts over: a fresh meadow, the sign back with its bees coming,
    // and the plain edition's total (5000 when missing) in every edition.
    gameInfo.SetPremiumMode(true);
    // One blade is marked as grown so that a restart which kept the old meadow would show.
    bar->meadow.blades[0].grown = 1.0f;
    steps = 77;
    bar->AcceptMessage(Message("Loaded", "Full"));
    bar->AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(bar->state, LSProgress::Loading);
    EXPECT_FLOAT_EQ(bar->fraction, 0.0f);
    EXPECT_EQ(bar->expectedSteps, LSProgress::kRestartSteps);
    // No Update has run since the count became 77, so this value was read while the messages were
    // handled.
    EXPECT_EQ(bar->lastSteps, 77);
    // The "Full" message just before asked for learning. The restart has to withdraw that, or a
    // replayed loading could be stored as a real total.
    EXPECT_FALSE(bar->learn);
    EXPECT_FLOAT_EQ(bar->meadow.blades[0].grown, 0.0f);
    EXPECT_EQ(bar->sign.state, LoadingSign::Arriving);
    EXPECT_EQ(bar->sign.position, bar->sign.loadingPos);
    EXPECT_TRUE(TakeMessages().empty());
}

// ---- the meadow ---------------------------------------------------------------------------------

TEST_F(LoadProgress, BladesSproutLeftToRightWithTheBarAndFlowersWaitForItToFill)
{
    // Update takes the bar's fraction and then the frame time. Ten seconds at a fraction of 0.5
    // let the blades that may sprout finish, so the border between grown and bare is sharp: 128 >
    // 127 holds, 128 > 128 does not.
    Meadow meadow;
    ASSERT_EQ(meadow.blades.size(), 255u);
    ASSERT_EQ(meadow.flowers.size(), 20u);
    for (int i = 0; i < 100; ++i)
        meadow.Update(0.5f, 0.1f);
    // 0.5 * 256 = 128 > i for blades 0..127.
    for (int i = 0; i < 255; ++i) {
        if (i <= 127)
            EXPECT_FLOAT_EQ(meadow.blades[static_cast<std::size_t>(i)].grown, 1.0f) << i;
        else
            EXPECT_FLOAT_EQ(meadow.blades[static_cast<std::size_t>(i)].grown, 0.0f) << i;
    }
    for (const MeadowFlower& flower : meadow.flowers)
        EXPECT_FLOAT_EQ(flower.growth, 0.0f);
    EXPECT_FALSE(Meadow::bloom);
    meadow.Draw(0.5f);

    // A flower waiting 1.5 s starts 1.5 s of half time after the bloom,
    // that is after 3 s of frame time.
    meadow.flowers[0].delay = -1.5f;
    // 29 frames make 2.9 s, halved to 1.45 s, just short of the 1.5 s wait. The 30th frame lands
    // on the border, where rounding decides, so growth is checked after the 31st.
    for (int i = 0; i < 29; ++i)
        meadow.Update(1.0f, 0.1f);
    EXPECT_TRUE(Meadow::bloom);
    EXPECT_FLOAT_EQ(meadow.flowers[0].growth, 0.0f);
    meadow.Update(1.0f, 0.1f);
    meadow.Update(1.0f, 0.1f);
    EXPECT_GT(meadow.flowers[0].growth, 0.0f);
    for (int i = 0; i < 40; ++i)
        meadow.Update(1.0f, 0.1f);
    meadow.Draw(1.0f);
    for (const MeadowFlower& flower : meadow.flowers) {
        EXPECT_FLOAT_EQ(flower.growth, 1.0f);
        EXPECT_EQ(flower.state, 1);
    }
    // A new meadow lowers the bloom again.
    Meadow fresh;
    // The bloom flag is static and shared by all meadows. If construction left it raised, a
    // restarted bar's flowers would no longer wait for the bar to fill.
    EXPECT_FALSE(Meadow::bloom);
}

TEST_F(LoadProgress, TheMeadowStandsOnItsLine)
{
    // Positions, scales and leans are partly random, so ranges are checked instead of single
    // values. The first and last blades are pinned near 335 and 709, which also fixes the left to
    // right order that the sprouting relies on.
    Meadow meadow;
    for (const GrassBlade& blade : meadow.blades) {
        EXPECT_GE(blade.position.x, 334.0f);
        EXPECT_LE(blade.position.x, 710.0f);
        EXPECT_GE(blade.scale, 1.05f);
        EXPECT_LT(blade.scale, 1.95f);
        EXPECT_GE(blade.lean, -30.0f);
        EXPECT_LT(blade.lean, 10.0f);
    }
    EXPECT_NEAR(meadow.blades.front().position.x, 335.0f, 0.01f);
    EXPECT_NEAR(meadow.blades.back().position.x, 709.0f, 0.01f);
    for (const MeadowFlower& flower : meadow.flowers) {
        // A delay is stored as a negative number that counts up to 0, so -1.5 is the longest wait
        // and 0 means no wait.
        EXPECT_GE(flower.delay, -1.5f);
        EXPECT_LE(flower.delay, 0.0f);
        EXPECT_GE(flower.growSpeed, 3.0f);
        EXPECT_LT(flower.growSpeed, 5.4f);
    }
}

// ---- the sign -----------------------------------------------------------------------------------

class LoadSign : public LoadProgress
{
protected:
    // Builds a sign without a bar around it, so a test can start and step the flight itself. It
    // reuses the fixture's text and document, with the same limit on earlier nodes as
    // MakeProgress.
    std::unique_ptr<LoadingSign> Make()
    {
        text = kBar;
        document.parse<0>(&text[0]);
        return std::make_unique<LoadingSign>(document.first_node());
    }
};

TEST_F(LoadSign, ABarThatNeverFillsLeavesTheSignRestingWithItsBeesHidden)
{
    auto bar = MakeProgress();
    // 100 of the default 6000 steps aim at about 0.0155, so 30 s of frames bring the bar nowhere
    // near full. What starts on a full bar must therefore still be waiting.
    steps = 100;
    for (int i = 0; i < 300; ++i)
        bar->Update(0.1f);
    bar->Draw();
    EXPECT_EQ(bar->sign.state, LoadingSign::Resting);
    EXPECT_EQ(bar->sign.position, bar->sign.loadingPos);
    EXPECT_EQ(bar->sign.visual->GetTexture(), shelf.Find("loading"));
    for (const MeadowFlower& flower : bar->meadow.flowers)
        EXPECT_FLOAT_EQ(flower.growth, 0.0f);
    EXPECT_FALSE(LSBee2Flight::start);
}

TEST_F(LoadSign, LeavingRightTiltsTowardsMinusFortyAndLaysTheBeesWayToTheRight)
{
    auto sign = Make();
    // The flight path is laid from the exit point when the flight starts, so the test overrides
    // the random exit before StartFlight; later would be too late.
    sign->awayPos = FPoint(1324.0f, 180.0f);
    sign->StartFlight();
    ASSERT_EQ(LSBee2Flight::path.keyCount(), 5u);
    const Vector3 second = LSBee2Flight::path.path.keys[1].value;
    const Vector3 last = LSBee2Flight::path.path.keys[4].value;
    // The second key lies on the side away from the exit: x 223 for an exit to the right, 830 for
    // one to the left. The last key lies 300 beyond the exit point at the same height, 1324 + 300
    // = 1624 or -300 - 300 = -600.
    EXPECT_EQ(second.x, 223.0f);
    EXPECT_EQ(second.y, 239.0f);
    EXPECT_EQ(second.z, 800.0f);
    EXPECT_EQ(last.x, 1624.0f);
    EXPECT_EQ(last.y, 180.0f);
    EXPECT_EQ(last.z, -1000.0f);

    // About 1.77 s of arrival, then the loaded picture and the flight off.
    for (int i = 0; i < 18; ++i)
        sign->Update(0.1f);
    EXPECT_EQ(sign->state, LoadingSign::CarriedOff);
    // After 1.8 s of arrival, another 2.1 s bring the sign near the end of its way out while it is
    // still CarriedOff. The five frames after the drawing finish it.
    for (int i = 0; i < 21; ++i)
        sign->Update(0.1f);
    ASSERT_EQ(sign->state, LoadingSign::CarriedOff);
    // The tilt follows -40 * t with a wobble on top. The tolerance is the wobble's largest size,
    // 20 * sin(pi * t), which shrinks to nothing at both ends of the flight.
    EXPECT_NEAR(sign->TiltAngle(), -40.0f * sign->t, 20.0f * std::sin(3.14159f * sign->t) + 0.01f);
    EXPECT_LT(sign->TiltAngle(), -20.0f);
    EXPECT_GT(sign->position.x, 1000.0f);
    EXPECT_EQ(sign->visual->GetTexture(), shelf.Find("loaded"));
    sign->Draw();
    for (int i = 0; i < 5; ++i)
        sign->Update(0.1f);
    EXPECT_EQ(sign->state, LoadingSign::Resting);
    EXPECT_FLOAT_EQ(sign->TiltAngle(), 0.0f);

    auto left = Make();
    left->awayPos = FPoint(-300.0f, 150.0f);
    left->StartFlight();
    EXPECT_EQ(LSBee2Flight::path.path.keys[1].value.x, 830.0f);
    EXPECT_EQ(LSBee2Flight::path.path.keys[4].value.x, -600.0f);
}

// The sign hides the click line while the game loads; once the bees carry
// it off, the words stand in front of it instead of the sign sliding over
// them.
TEST_F(LoadSign, OnceCarriedOffTheSignLeavesBehindTheClickLine)
{
    auto sign = Make();
    // The sign is moved so that its 270 by 84 picture covers the click line. The probed pixel is
    // 20 right and 10 down from the click line's corner, inside its 40 by 20 picture and also 40,
    // 30 into the sign.
    sign->loadingPos = sign->position = sign->clickPos - FPoint(20.0f, 20.0f);
    const int x = int(sign->clickPos.x) + 20, y = int(sign->clickPos.y) + 10;
    sign->Draw();
    const rtest::Rgba resting = rtest::PixelRgba(x, y);
    EXPECT_EQ(resting.g, 150) << "the loading picture covers the words";
    sign->StartFlight();
    while (sign->state != LoadingSign::CarriedOff)
        sign->Update(0.1f);
    sign->Update(0.1f);
    // If the sign had already passed the pixel, the click line would show whatever the drawing
    // order. The test means something only while the two still overlap.
    ASSERT_LT(sign->position.x, sign->clickPos.x) << "still over the words";
    sign->Draw();
    const rtest::Rgba leaving = rtest::PixelRgba(x, y);
    EXPECT_EQ(leaving.r, 90);
    EXPECT_EQ(leaving.g, 60) << "the click line, not the loaded picture";
}

TEST_F(LoadSign, TheBeesStartPlacesAreDrawnAgainAtMostTenTimes)
{
    auto sign = Make();
    // This seed draws ten crossing pairs in a row (bee 1 right, bee 2 left).
    SeedRandom(1191236);
    sign->StartFlight();
    // The limit ends the redrawing even though the tenth pair still crosses, as the next two
    // checks show. Without a limit an unlucky sequence could hold up the frame.
    EXPECT_EQ(sign->startDraws, 10);
    // A bee's start is stored relative to the sign, so the sign's position is added before
    // comparing with 512, the line between left and right.
    EXPECT_GT(sign->bees[0].from.x + sign->position.x, 512.0f);
    EXPECT_LT(sign->bees[1].from.x + sign->position.x, 512.0f);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SeedRandom(seed);
        sign->StartFlight();
        ASSERT_LE(sign->startDraws, 10);
        // Stopping before the tenth draw is allowed only with a pair that does not cross. At
        // exactly ten either outcome is possible, so nothing is claimed there.
        if (sign->startDraws < 10)
            EXPECT_FALSE(sign->bees[0].from.x + sign->position.x > 512.0f &&
                         sign->bees[1].from.x + sign->position.x < 512.0f)
                << seed;
        EXPECT_EQ(sign->bees[0].to, Vector3());
    }
}

TEST_F(LoadSign, RestartingASignThatIsCarriedOffBringsItBackAndTheBeesComeAtOnce)
{
    auto sign = Make();
    sign->StartFlight();
    // 3 s cover the arrival of about 1.77 s and some 1.2 s of the way out, so the sign has really
    // moved before the restart.
    for (int i = 0; i < 30; ++i)
        sign->Update(0.1f);
    ASSERT_EQ(sign->state, LoadingSign::CarriedOff);
    ASSERT_NE(sign->position, sign->loadingPos);
    // Both flags are set to the opposite of what Restart must leave, so the checks cannot pass on
    // old values.
    sign->pausing = true;
    LSBee2Flight::start = false;
    sign->Restart();
    EXPECT_EQ(sign->position, sign->loadingPos);
    EXPECT_EQ(sign->state, LoadingSign::Arriving);
    EXPECT_FLOAT_EQ(sign->t, 0.0f);
    EXPECT_FALSE(sign->pausing);
    EXPECT_TRUE(LSBee2Flight::start);
    // The restart sends the sign out at either side, at 1324 or -300, with a height from 100 up to
    // but not including 300.
    EXPECT_TRUE(sign->awayPos.x == 1324.0f || sign->awayPos.x == -300.0f);
    EXPECT_GE(sign->awayPos.y, 100.0f);
    EXPECT_LT(sign->awayPos.y, 300.0f);
}

TEST_F(LoadSign, TheShinePulsesThreeTimesThenRests)
{
    auto sign = Make();
    ASSERT_FALSE(sign->pausing);
    const float pause = sign->pause;
    ASSERT_GE(pause, 1.0f);
    ASSERT_LT(pause, 3.0f);
    // 6 pi at 3 a second: about 6.3 s.
    for (int i = 0; i < 62; ++i)
        sign->Update(0.1f);
    EXPECT_FALSE(sign->pausing);
    sign->Update(0.1f);
    sign->Update(0.1f);
    EXPECT_TRUE(sign->pausing);
    EXPECT_NEAR(sign->pulse, 6.0f * 3.14159265f, 1e-4f);
    // The pause is below 3 s, so 30 frames cover it and one is spare for rounding. The loop ends
    // early once the shine starts again.
    for (int i = 0; i < 31 && sign->pausing; ++i)
        sign->Update(0.1f);
    EXPECT_FALSE(sign->pausing);
    sign->Draw();
}

// ---- the widget ---------------------------------------------------------------------------------

const char* const kBees = R"(<root>
  <Points name="StartPointLeft" Number="0"><Point0 x="-50" y="400" z="0" x2="-20" y2="400" z2="0"/></Points>
  <Points name="A" Number="1"><Point1 x="100" y="100" z="0" x2="130" y2="100" z2="0"/></Points>
  <Points name="B" Number="2"><Point1 x="200" y="200" z="5" x2="230" y2="200" z2="5"/></Points>
  <Bee type="0"/>
</root>)";

// Builds whole widgets from files in a scratch folder. Write, and WriteBees where bees are wanted,
// must come before Make, because the widget reads its files while it is constructed.
class LoadScreenBar : public LoadProgress
{
protected:
    void Write(const std::string& objects, bool withBar = true)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before a widget opens it.
        std::ofstream(folder.path / "LoadScreen_Objects.xml")
            << "<LoadScreen>" << (withBar ? ProgressXml("1.0") : std::string()) << "<Objects>" << objects
            << "</Objects><BeeCont bee_count='2'/></LoadScreen>";
    }
    void WriteBees() { std::ofstream(folder.path / "LoadScreenBee.xml") << kBees; }
    std::unique_ptr<LoadScreenWidget> Make() { return std::make_unique<LoadScreenWidget>("LoadScreen", nullptr); }
    // Frames until the bar is full.
    static void Fill(LoadScreenWidget& widget)
    {
        // At speed 1 the bar needs a second and one more frame, so the 2 s allowed here are ample.
        // A failed ASSERT leaves just this helper, and the calling test would go on.
        widget.AcceptMessage(Message("Loaded"));
        for (int i = 0; i < 40 && !widget.IsFull(); ++i)
            widget.Update(0.05f);
        ASSERT_TRUE(widget.IsFull());
    }
    void Key(LoadScreenWidget& widget, int code) { widget.AcceptMessage(Message("KeyPress", std::to_string(code))); }
    void Press(LoadScreenWidget& widget, int x, int y, bool right = false)
    {
        // MouseDown is given only a point, so the button has to be read from the input state. It
        // is set on each press, which also clears a right button left from the press before.
        Core::InputState::mousePos = IPoint(x, y);
        Core::InputState::rightDown = right;
        widget.MouseDown(IPoint(x, y));
    }

    filestest::ScratchFolder folder;
};

// The bounds 10, 30 and 5 are deliberately out of order: the widget keeps the order of the file,
// and tests rely on the cloud being object 1 and the leaves object 2. Of the three, only the cloud
// is animated while loading.
const char* const kScene = "<Object type='Sprite' texID='bar' x='0' y='0' bound='10'/>"
                           "<Object type='Cloud' texID='bar' x='300' y='500' speed='100' bound='30'/>"
                           "<Object type='Leave' texID='bar' x='10' y='10' timeScale='1' amp='2' dx='1' dy='1' bound='5'>"
                           "<PosCenter x='5' y='5'/></Object>";

TEST_F(LoadScreenBar, TheSceneThenTheBarThenTheBeesAndOnlyTheAlwaysAnimatedMoveWhileLoading)
{
    Write(kScene);
    auto widget = Make();
    // Three scene objects, the bar, and the two bees asked for by bee_count. Their place in the
    // list matters because the casts below go by index.
    ASSERT_EQ(widget->Objects().size(), 3u + 1u + 2u);
    EXPECT_EQ(widget->Objects()[3], widget->Progress());
    EXPECT_FLOAT_EQ(widget->Progress()->bound, -500.0f);
    EXPECT_FLOAT_EQ(widget->Objects()[5]->bound, -1200.0f);
    ASSERT_EQ(widget->AlwaysAnimated().size(), 1u);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"GardenTrack1 2"});

    auto* cloud = static_cast<LSCloud*>(widget->Objects()[1]);
    auto* leaves = static_cast<LSLeaves*>(widget->Objects()[2]);
    const float cloudAngle = cloud->angle, leavesPhase = leaves->phase;
    // A loading frame must turn the cloud and leave the leaves' phase untouched to the last bit.
    // The leaves start moving once the bar is full.
    widget->Update(0.1f);
    EXPECT_NE(cloud->angle, cloudAngle);
    EXPECT_EQ(leaves->phase, leavesPhase);
    Fill(*widget);
    widget->Update(0.1f);
    EXPECT_NE(leaves->phase, leavesPhase);
    EXPECT_EQ(sounds.played.back(), "EndLoading");
    widget->Draw();
}

TEST_F(LoadScreenBar, AClickPostsStartCrossOnlyOnceTheBarIsFullAndNeverInTestMode)
{
    Write(kScene);
    auto widget = Make();
    widget->Update(0.1f);
    // Two clicks come too early, one while loading and one while the bar is still filling after
    // "Loaded". Neither may post anything or be kept for later, so the first full click yields a
    // single message.
    widget->MouseUp(IPoint(500, 300));
    widget->AcceptMessage(Message("Loaded"));
    widget->Update(0.1f);
    widget->MouseUp(IPoint(500, 300));
    EXPECT_TRUE(TakeMessages().empty());
    Fill(*widget);
    widget->MouseUp(IPoint(500, 300));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"StartCross:"});

    auto tested = Make();
    tested->AcceptMessage(Message("TestMode"));
    EXPECT_TRUE(tested->TestMode());
    // No "Loaded" is sent here: the test mode message alone gets the bar filling. The click
    // afterwards shows that being full is not enough in this mode.
    for (int i = 0; i < 40; ++i)
        tested->Update(0.05f);
    ASSERT_TRUE(tested->IsFull());
    tested->MouseUp(IPoint(500, 300));
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(LoadScreenBar, WithoutABarTheScreenIsFullOnceLoaded)
{
    Write(kScene, false);
    auto widget = Make();
    // Without the Progress element there is no bar object at all, so updating and drawing have to
    // cope with a null one. Being full then depends on the "Loaded" message alone and needs no
    // further frame.
    EXPECT_EQ(widget->Progress(), nullptr);
    EXPECT_NE(Log().find("has no \"Progress\""), std::string::npos) << Log();
    EXPECT_FALSE(widget->IsFull());
    widget->Update(0.1f);
    widget->Draw();
    widget->AcceptMessage(Message("Loaded", "Full"));
    EXPECT_TRUE(widget->IsFull());
    widget->MouseUp(IPoint(1, 1));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"StartCross:"});
}

TEST_F(LoadScreenBar, InScreensaverModeQuickMovesAndPressesCloseAndLoadedOpensTheRanch)
{
    gameInfo.SetScreenSaverMode(true);
    Write(kScene);
    auto widget = Make();
    // The measure is the squared distance over the time since the last move. The second move would
    // give 400 / 0.005 = 80000 but is too soon to count; its position is still recorded, which is
    // why the third covers 10 pixels and not 30. This local table hides the step counter of the
    // same name.
    struct Step {
        float wait;
        IPoint to;
        bool closes;
    } steps[] = {
        {0.5f, IPoint(300, 300), false},   // the first move only records
        {0.005f, IPoint(320, 300), false}, // not more than 0.01 s
        {0.02f, IPoint(330, 300), false},  // 100 / 0.02 = 5000
        {0.05f, IPoint(390, 300), true},   // 3600 / 0.05 = 72000
    };
    for (const Step& step : steps) {
        widget->Update(step.wait);
        widget->MouseMove(step.to);
        EXPECT_EQ(TakeMessages(), step.closes ? std::vector<std::string>{"CloseWindow:"} : std::vector<std::string>{})
            << step.to.x;
    }
    EXPECT_NE(Log().find("LoadScreen mouse move"), std::string::npos) << Log();

    widget->AcceptMessage(Message("Loaded", "Full"));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"LoadScreenSaver:"});
    widget->Update(0.1f);
    // In screensaver mode "Loaded" opens the ranch instead of reaching the bar, so the bar neither
    // starts filling nor learns a total.
    EXPECT_EQ(widget->Progress()->state, LSProgress::Loading);
    EXPECT_FALSE(widget->Progress()->learn);

    Press(*widget, 10, 10);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"CloseWindow:"});
    EXPECT_NE(Log().find("LoadScreen mouseDown"), std::string::npos) << Log();
    // Keys reach the bar only in developer mode, which closes the game.
    Key(*widget, 'x');
    EXPECT_TRUE(TakeMessages().empty());
    gameInfo.setGlobalBool("DevMode", true);
    Key(*widget, 'x');
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"CloseWindow:"});
    widget->Draw();
}

TEST_F(LoadScreenBar, TheEditorWalksItsSetsAndEditsAndSavesTheirPoints)
{
    Write(kScene);
    WriteBees();
    gameInfo.setGlobalBool("DevMode", true);
    auto widget = Make();
    ASSERT_EQ(widget->Points().Count(), 3);
    // A set's Number attribute chooses its current list, and added points go there. For the set
    // named A that is list 1, which the checks below look into.
    EXPECT_EQ(widget->Points().At(0).currentList, 0);
    EXPECT_EQ(widget->Points().At(1).currentList, 1);

    Key(*widget, 'e');
    ASSERT_TRUE(widget->EditorOn());
    // Page Down on the first set selects the last; Page Up on the last the
    // first.
    Key(*widget, -34);
    EXPECT_EQ(widget->CurrentSet(), 2);
    Key(*widget, -33);
    EXPECT_EQ(widget->CurrentSet(), 0);
    Key(*widget, -33);
    EXPECT_EQ(widget->CurrentSet(), 1);

    // A right press adds a point to the current set at the mouse, 10 deep.
    widget->MouseMove(IPoint(400, 420));
    Press(*widget, 400, 420, true);
    PurchasePoints& set = widget->Points().At(1);
    ASSERT_EQ(set.points[1].size(), 2u);
    EXPECT_EQ(set.points[1][1].start, Vector3(400.0f, 420.0f, -10.0f));
    // The new point's end is selected at once, so the next mouse move drags it to 410, 425 while
    // the start stays at 400, 420. This compares addresses, not values.
    ASSERT_EQ(widget->Selected(), &set.points[1][1].end);
    widget->MouseMove(IPoint(410, 425));
    EXPECT_EQ(set.points[1][1].end, Vector3(410.0f, 425.0f, -10.0f));
    widget->MouseUp(IPoint(410, 425));
    // Releasing the mouse ends the drag but keeps the selection, so the arrows still act on this
    // end. Right and left change the depth by 10, up and down by 1, and -10 ends up at 1.
    for (int key : {-39, -38, -38, -40, -37, -39})
        Key(*widget, key);
    EXPECT_FLOAT_EQ(set.points[1][1].end.z, -10.0f + 10.0f + 1.0f + 1.0f - 1.0f - 10.0f + 10.0f);

    // A left press picks the end within 4 pixels; a later set wins.
    Press(*widget, 203, 197);
    ASSERT_NE(widget->Selected(), nullptr);
    EXPECT_EQ(widget->Selected(), &widget->Points().At(2).points[1][0].start);
    Press(*widget, 500, 500);
    EXPECT_EQ(widget->Selected(), nullptr);
    Press(*widget, 129, 101);
    ASSERT_EQ(widget->Selected(), &widget->Points().At(1).points[1][0].end);
    // Delete removes the whole point, start and end, though only its end was selected. The
    // selection must be dropped with it, since it points into the list that just changed. The
    // point added at 400, 420 is what remains.
    Key(*widget, -46);
    EXPECT_EQ(widget->Selected(), nullptr);
    EXPECT_EQ(widget->Points().At(1).points[1].size(), 1u);
    widget->Draw();

    // 's' writes every set and the bees under "root", through a new file.
    Key(*widget, 's');
    // A leftover .tmp file would mean that the new file had not taken the old one's place.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "LoadScreenBee.xml.tmp"));
    std::ifstream in(folder.path / "LoadScreenBee.xml");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("<root>"), std::string::npos) << saved;
    // Closing tags begin with "</", so this counts opening tags alone, one for each set.
    EXPECT_EQ(testsupport::Count(saved, "<Points"), 3) << saved;
    EXPECT_NE(saved.find("x=\"400.0"), std::string::npos) << saved;

    // Without developer mode any key or press switches the editor off.
    gameInfo.setGlobalBool("DevMode", false);
    Key(*widget, 'e');
    EXPECT_FALSE(widget->EditorOn());
}

TEST_F(LoadScreenBar, WithoutPointSetsTheEditorChangesNothing)
{
    Write(kScene);
    gameInfo.setGlobalBool("DevMode", true);
    auto widget = Make();
    // With no sets, stepping by page has nothing to wrap around and a right press has no list to
    // add to. The current set must stay 0 and the keys must do nothing, even with the editor on.
    ASSERT_EQ(widget->Points().Count(), 0);
    EXPECT_EQ(widget->Swarm().Count(), 0);
    Key(*widget, 'e');
    ASSERT_TRUE(widget->EditorOn());
    Key(*widget, -33);
    Key(*widget, -34);
    EXPECT_EQ(widget->CurrentSet(), 0);
    Press(*widget, 100, 100, true);
    EXPECT_EQ(widget->Selected(), nullptr);
    Key(*widget, -37);
    Key(*widget, -46);
    widget->Draw();
    EXPECT_EQ(widget->Points().Count(), 0);
    // A bee file that does not exist is an ordinary case and is not logged, unlike one that cannot
    // be parsed.
    EXPECT_EQ(Log().find("LoadScreenBee"), std::string::npos) << Log();
}

TEST_F(LoadScreenBar, ABrokenBeeFileLeavesNoBeesAndSays)
{
    Write(kScene);
    // The file breaks off inside its first tag. No half-read set may remain, and the log must name
    // the file so that a damaged one can be told from an absent one.
    std::ofstream(folder.path / "LoadScreenBee.xml") << "<root><Points name='A'";
    auto widget = Make();
    EXPECT_EQ(widget->Points().Count(), 0);
    EXPECT_NE(Log().find("LoadScreenBee.xml: Error while parsing XML-file"), std::string::npos) << Log();
}

} // namespace
