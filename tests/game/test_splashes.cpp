// Splash pictures, the load screen's bar and the upload count, drawn
// offscreen. The splash widget's clock is its update's time step.
#include "frontend/LoadScreens.h"
#include "program/SplashesWidget.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"
#include "base/GameInfo.h"

#include "app/Application.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A picture whose outer tenths differ from its middle: green at the left,
// yellow at the right, blue between.
void WriteSplash(const std::string& path)
{
    imgtest::Bytes pixels;
    pixels.reserve(1024 * 768 * 3);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (x < 80)
                pixels.insert(pixels.end(), {0, 255, 0});
            else if (x >= 944)
                pixels.insert(pixels.end(), {255, 255, 0});
            else
                pixels.insert(pixels.end(), {0, 0, 255});
        }
    imgtest::WriteBytes(path, imgtest::MakeJpeg(1024, 768, 3, pixels));
}

void WritePlain(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    imgtest::Bytes pixels;
    for (int i = 0; i < 208 * 768; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    imgtest::WriteBytes(path, imgtest::MakeJpeg(208, 768, 3, pixels));
}

bool Near(const rtest::Rgba& c, int r, int g, int b, int tolerance = 12)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class Splashes : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(folder.path / "content");
        std::filesystem::current_path(folder.path / "content");
        WriteSplash("../screenbranding/splash1.jpg");
        WritePlain("../screenbranding/splash1_left.jpg", 255, 0, 255);   // its right one is missing
        WriteSplash("../screenbranding/splash2.jpg");
        WritePlain("../screenbranding/splash2_left.jpg", 255, 0, 255);
        WritePlain("../screenbranding/splash2_right.jpg", 0, 255, 255);
        app.reset(new Core::Application(nullptr, 0, false, nullptr));
        app->saveImageInfo = false;
    }
    void TearDown() override
    {
        widget.reset();
        app.reset();
        splashCount = 0;
        std::filesystem::current_path(previous);
        RenderTest::TearDown();
    }
    // The folder the test started in, given back at its end.
    std::filesystem::path previous;
    void Make(int count)
    {
        splashCount = count;
        widget.reset(new SplashesWidget("Splashes", nullptr));
    }
    // Runs the widget's clock to `time` in steps of 1/8 s.
    void RunTo(double time)
    {
        while (clock + 0.0625 < time) {
            widget->Update(0.125f);
            clock += 0.125;
        }
    }
    // A full-screen display of 1440 × 768: the logical screen in the middle,
    // strips of exactly 208 pixels on both sides.
    void UseWideDisplay()
    {
        renderDevice.End2D();
        renderDevice.ResetDevice(false, 1440, 768);
        renderDevice.SetFullViewport();
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
    }

    filestest::ScratchFolder folder;
    std::unique_ptr<Core::Application> app;
    std::unique_ptr<SplashesWidget> widget;
    double clock = 0.0;
};

TEST_F(Splashes, TwoSplashesFadeInHoldFadeOutAndFinishAfterHalfASecondOfBlack)
{
    Make(2);
    struct Step {
        double time;
        int index;
        bool active, fadingIn, fadingOut;
    } steps[] = {
        {0.0, 0, true, true, false},    {0.25, 0, true, true, false},   {1.0, 0, false, false, false},
        {3.5, 0, false, false, false},  {3.75, 0, true, false, true},   {4.25, 1, true, true, false},
        {5.0, 1, false, false, false},  {7.0, 1, false, false, false},  {7.5, 1, true, false, true},
        {8.0, 100, true, true, false},  {8.25, 101, false, false, false}, {20.0, 101, false, false, false},
    };
    app->splashPhase = true;
    for (const Step& s : steps) {
        RunTo(s.time);
        SCOPED_TRACE(s.time);
        EXPECT_EQ(widget->GetIndex(), s.index);
        EXPECT_EQ(widget->IsTransitionActive(), s.active);
        EXPECT_EQ(widget->IsFadingIn(), s.fadingIn);
        EXPECT_EQ(widget->IsFadingOut(), s.fadingOut);
        widget->Draw();
        EXPECT_EQ(bool(app->splashPhase), s.index != 101);
    }
}

TEST_F(Splashes, NoSplashesFinishAfterOneHalfSecondFadeAndDrawNothing)
{
    for (int count : {0, -2}) {
        Make(count);
        clock = 0.0;
        EXPECT_EQ(widget->GetIndex(), SplashesWidget::kNoSplashLeft);
        widget->Draw();
        EXPECT_EQ(rtest::Pixel(512, 384), 0xFF000000u);
        RunTo(0.375);
        EXPECT_EQ(widget->GetIndex(), SplashesWidget::kNoSplashLeft);
        RunTo(0.5);
        EXPECT_EQ(widget->GetIndex(), SplashesWidget::kFinished);
    }
    // More than three count as three: the third picture is shown too.
    Make(7);
    clock = 0.0;
    for (int skip = 0; skip < 2; ++skip) {
        RunTo(clock + 1.0);
        widget->MouseDown(IPoint(1, 1));
        RunTo(clock + 0.5);
    }
    EXPECT_EQ(widget->GetIndex(), 2);
}

// The phase's length that the start-up benchmark takes as its yardstick is
// the length the widget runs without clicks.
TEST_F(Splashes, ThePhaseLastsItsFixedFadesAndHolds)
{
    for (int count : {0, 1, 2, 3}) {
        SCOPED_TRACE(count);
        Make(count);
        double seconds = 0.0;
        while (widget->GetIndex() != SplashesWidget::kFinished && seconds < 60.0) {
            widget->Update(0.01f);
            seconds += 0.01;
        }
        // Each fade and hold ends on the step after its time: a step each.
        EXPECT_NEAR(seconds, SplashesWidget::PhaseSeconds(count), 0.01 * (2 * count + 1) + 0.005);
    }
    EXPECT_FLOAT_EQ(SplashesWidget::PhaseSeconds(2), 8.0f);
}

// A click skips the picture on the screen at once, in its hold or in
// either fade: the next one fades in from black, a second click skips that
// one too, and the closing black still ends the phase.
TEST_F(Splashes, AClickSkipsThePictureOnTheScreenAtOnceWhateverItsFade)
{
    struct Case {
        const char* when;
        double first, second; // times of the two clicks
    } cases[] = {
        {"both held", 1.0, 2.5},
        {"the first fading in, the second fading in", 0.25, 0.5},
        {"the first fading out", 3.75, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Make(2);
        clock = 0.0;
        app->splashPhase = true;
        RunTo(c.first);
        EXPECT_TRUE(widget->MouseDown(IPoint(10, 10)));
        EXPECT_EQ(widget->GetIndex(), 1);
        EXPECT_TRUE(widget->IsFadingIn());
        EXPECT_FALSE(widget->IsFadingOut());
        RunTo(c.second);
        ASSERT_EQ(widget->GetIndex(), 1);
        widget->MouseDown(IPoint(10, 10));
        EXPECT_EQ(widget->GetIndex(), SplashesWidget::kNoSplashLeft);
        // Clicks in the closing black change nothing; it lasts its half second.
        widget->MouseDown(IPoint(10, 10));
        RunTo(c.second + 0.375);
        EXPECT_EQ(widget->GetIndex(), SplashesWidget::kNoSplashLeft);
        RunTo(c.second + 0.625);
        EXPECT_EQ(widget->GetIndex(), SplashesWidget::kFinished);
        widget->Draw();
        EXPECT_FALSE(app->splashPhase);
    }
}

// A skipped picture's follower is held as after a fade of its own: shown
// 2.5 s once it has faded in.
TEST_F(Splashes, TheNextPictureAfterASkipIsHeldAsLongAsWithoutOne)
{
    Make(2);
    RunTo(1.0);
    widget->MouseDown(IPoint(10, 10));
    RunTo(1.0 + 3.0);
    EXPECT_FALSE(widget->IsTransitionActive());
    RunTo(1.0 + 3.25);
    EXPECT_TRUE(widget->IsFadingOut());
}

TEST_F(Splashes, TheFadeDarkensThePicture)
{
    Make(1);
    RunTo(0.25);   // half way into the fade-in: black at alpha 127
    widget->Draw();
    const rtest::Rgba fading = rtest::PixelRgba(512, 384);
    RunTo(1.0);
    renderDevice.BeginScene();
    widget->Draw();
    const rtest::Rgba shown = rtest::PixelRgba(512, 384);
    EXPECT_TRUE(Near(shown, 0, 0, 255)) << shown.r << "," << shown.g << "," << shown.b;
    EXPECT_NEAR(fading.b, shown.b * 128 / 255, 3);
}

TEST_F(Splashes, OnAWideDisplayTheSidesShowMirroredStripsOrTheSidePictures)
{
    Make(2);
    RunTo(1.0);
    UseWideDisplay();
    widget->Draw();
    // Splash 1 lacks its right picture: both sides mirror its outer tenth.
    EXPECT_TRUE(Near(rtest::PixelRgba(190, 400), 0, 255, 0));     // next to the screen: its edge
    EXPECT_TRUE(Near(rtest::PixelRgba(10, 400), 0, 0, 255));       // outer side: further in
    EXPECT_TRUE(Near(rtest::PixelRgba(208 + 500, 400), 0, 0, 255));
    EXPECT_TRUE(Near(rtest::PixelRgba(1240, 400), 255, 255, 0));
    EXPECT_TRUE(Near(rtest::PixelRgba(1430, 400), 0, 0, 255));

    widget->MouseDown(IPoint(1, 1));
    RunTo(2.0);   // splash 2 fully shown, with both side pictures
    ASSERT_EQ(widget->GetIndex(), 1);
    ASSERT_FALSE(widget->IsTransitionActive());
    renderDevice.BeginScene();
    widget->Draw();
    EXPECT_TRUE(Near(rtest::PixelRgba(10, 400), 255, 0, 255));
    EXPECT_TRUE(Near(rtest::PixelRgba(190, 400), 255, 0, 255));
    EXPECT_TRUE(Near(rtest::PixelRgba(1300, 400), 0, 255, 255));
    EXPECT_TRUE(Near(rtest::PixelRgba(208 + 40, 400), 0, 255, 0));
    EXPECT_FALSE(widget->HasSidePictures(0));
    EXPECT_TRUE(widget->HasSidePictures(1));
}

struct LoadScreenTest : RenderTest {
    void TearDown() override
    {
        loadScreenDrawing = false;
        gameInfo.SetScreenSaverMode(false);
        for (const char* name : {"loadScreenCalls", "loadScreenCallsSS"})
            gameInfo.globals.erase(name);
        RenderTest::TearDown();
    }
    // Calls until the next frame is drawn; the count of calls made.
    int CallsToNextFrame(LoadScreen& screen)
    {
        const int before = screen.GetStepCount();
        int calls = 0;
        while (screen.GetStepCount() == before && calls < 10) {
            screen.ShowProgress();
            ++calls;
        }
        return calls;
    }
};

TEST_F(LoadScreenTest, EveryThirdCallDrawsTheBarOfTheStepsSoFar)
{
    gameInfo.setGlobalInt("loadScreenCalls", 4);
    {
        LoadScreen screen;
        EXPECT_EQ(screen.GetCounterName(), "loadScreenCalls");
        EXPECT_EQ(screen.GetExpectedSteps(), 4);
        for (int i = 0; i < 6; ++i)
            screen.ShowProgress();
        EXPECT_EQ(screen.GetStepCount(), 0);   // not drawing: nothing counts

        loadScreenDrawing = true;
        CallsToNextFrame(screen);   // the shared call count starts anywhere
        EXPECT_EQ(screen.GetStepCount(), 1);
        EXPECT_EQ(CallsToNextFrame(screen), 3);
        EXPECT_EQ(screen.GetStepCount(), 2);
        // The second frame's bar: one step of four, a quarter of 1024.
        const rtest::Rgba bar = rtest::PixelRgba(250, 60);
        EXPECT_EQ(bar.r, 100);
        EXPECT_EQ(bar.g, 200);
        EXPECT_EQ(bar.b, 70);
        EXPECT_EQ(rtest::Pixel(257, 60), 0xFF000000u);
        EXPECT_EQ(rtest::Pixel(250, 71), 0xFF000000u);
        EXPECT_EQ(rtest::Pixel(250, 48), 0xFF000000u);

        // Calls from another thread draw nothing and count nothing.
        std::thread([&screen] {
            for (int i = 0; i < 6; ++i)
                screen.ShowProgress();
        }).join();
        EXPECT_EQ(CallsToNextFrame(screen), 3);
        EXPECT_EQ(screen.GetStepCount(), 3);
    }
    // The frames drawn become the next start's expectation.
    EXPECT_EQ(gameInfo.getGlobalInt("loadScreenCalls", 0), 3);
}

TEST_F(LoadScreenTest, TheCounterOfTheScreensaverAndExpectationsWithoutMeaning)
{
    gameInfo.SetScreenSaverMode(true);
    for (int stored : {0, -5}) {
        gameInfo.setGlobalInt("loadScreenCallsSS", stored);
        LoadScreen screen;
        EXPECT_EQ(screen.GetCounterName(), "loadScreenCallsSS");
        EXPECT_EQ(screen.GetExpectedSteps(), 500);
    }
    gameInfo.globals.erase("loadScreenCallsSS");
    LoadScreen missing;
    EXPECT_EQ(missing.GetExpectedSteps(), 500);
}

TEST(RanchResourceFactory, CountsUploadsFromEveryThread)
{
    RanchResourceFactory factory;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&factory] {
            for (int i = 0; i < 1000; ++i)
                factory.UploadAnimation(nullptr);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(factory.GetCount(), 4000);
    factory.ResetCount();
    EXPECT_EQ(factory.GetCount(), 0);
}

} // namespace
