// The application with its window (offscreen): start-up, the pause overlay,
// the window-mode switch and closing, also while a loader thread loads.
#include "app/AppWindow.h"
#include "app/Application.h"
#include "core/File.h"
#include "app/Input.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs whole applications with a window and checks which overridable hooks fire and what lands on
// the screen. Subclasses count or record hook calls, and the tests drive them through Start,
// messages handed straight to the window, single frame passes and Run. Start(false) loads inline,
// so the flags that steer the splash and load hooks must be set before it; Start(true) loads on
// another thread. The picture tests read pixels back through the global renderDevice, whose state
// is shared between tests.
class WindowApp : public Core::Application
{
public:
    WindowApp() : Core::Application(nullptr, 0, false, nullptr)
    {
        saveImageInfo = false;
        applicationName = "Input test";
    }
    void ShowSplashes() override
    {
        ++splashes;
        if (closeInSplash)
            Close();
    }
    void ShowLoadScreen() override { ++loadScreens; }
    void LoadScripts() override
    {
        ++loads;
        if (pauseWhileLoading)
            SetPause(true);
    }
    void DrawFrame() override
    {
        ++frames;
        Core::Application::DrawFrame();
    }
    void DrawPause() override
    {
        ++pauseOverlays;
        Core::Application::DrawPause();
    }
    void OnFullScreenToggle(bool full) override { toggles.push_back(full); }
    void OnWindowModeChanged() override { ++modeChanges; }

    // Hands the close message directly to the window's handler, bypassing the event queue. The
    // window must already exist, which holds inside ShowSplashes and after Start.
    void Close()
    {
        Platform::WindowMessage m;
        m.type = Platform::WindowMessageType::Close;
        window->HandleMessage(m);
    }

    bool closeInSplash = false;
    bool pauseWhileLoading = false;
    int splashes = 0, loadScreens = 0, loads = 0, frames = 0, pauseOverlays = 0, modeChanges = 0;
    std::vector<bool> toggles;
};

TEST(InputAppWindow, InactiveWindowAtTheEndOfAnInlineLoadShowsOneFrameWithThePauseOverlay)
{
    WindowApp app;
    app.pauseWhileLoading = true;
    app.Start(false);
    ASSERT_NE(app.window, nullptr);
    EXPECT_FALSE(app.loading);
    // The test runs no frame pass itself, so this one frame comes from within Start.
    EXPECT_EQ(app.frames, 1);
    EXPECT_EQ(app.pauseOverlays, 1);
    // Offscreen, errors are only logged: no message box.
    EXPECT_EQ(GetErrorBoxHook(), nullptr);

    // Without the pause, a load draws nothing of its own.
    WindowApp other;
    other.Start(false);
    EXPECT_EQ(other.frames, 0);
}

TEST(InputAppWindow, ClosingDuringTheSplashesSkipsLoadingAndRun)
{
    WindowApp app;
    app.closeInSplash = true;
    app.Start(false);
    EXPECT_EQ(app.splashes, 1);
    EXPECT_EQ(app.loadScreens, 0);
    EXPECT_EQ(app.loads, 0);
    EXPECT_FALSE(app.running);
    // Close in the splash left running false, so Run has to return without drawing; otherwise the
    // test would hang here or count frames.
    app.Run();
    EXPECT_EQ(app.frames, 0);
}

TEST(InputAppWindow, AltEnterSwitchesToFullScreenAndBack)
{
    WindowApp app;
    app.maxFps = 0;
    app.Start(false);
    ASSERT_EQ(app.window->IsWindowed(), 1);

    Platform::WindowMessage altEnter;
    altEnter.type = Platform::WindowMessageType::SysKeyDown;
    // 13 is the virtual key code of Enter; the SysKeyDown type is what says Alt is held.
    altEnter.code = 13;
    app.window->HandleMessage(altEnter);
    // The results are checked only after a frame pass, by which time no switch may still be
    // pending.
    app.RunFramePass();
    EXPECT_EQ(app.window->IsWindowed(), 0);
    EXPECT_TRUE(app.fullScreen);
    EXPECT_FALSE(app.window->switchPending);
    // The device keeps its own windowed state, which must agree with the window's.
    EXPECT_FALSE(renderDevice.IsWindowed());

    app.window->HandleMessage(altEnter);
    app.RunFramePass();
    EXPECT_EQ(app.window->IsWindowed(), 1);
    EXPECT_FALSE(app.fullScreen);
    EXPECT_EQ(app.toggles, std::vector<bool>({true, false}));
    EXPECT_EQ(app.modeChanges, 2);
    // Closing first lets Run wind the application down and return instead of looping on.
    app.Close();
    app.Run();
}

TEST(InputAppWindow, DeactivationPausesAndActivationWhileMinimisedDoesNot)
{
    WindowApp app;
    app.Start(false);
    Platform::WindowMessage m;
    m.type = Platform::WindowMessageType::Activate;
    m.active = false;
    app.window->HandleMessage(m);
    EXPECT_TRUE(app.paused);
    m.active = true;
    // Active but still minimised: the pause from the deactivation has to stay until an activation
    // arrives with the window restored.
    m.minimized = true;
    app.window->HandleMessage(m);
    EXPECT_TRUE(app.paused);
    m.minimized = false;
    app.window->HandleMessage(m);
    EXPECT_FALSE(app.paused);
    app.Close();
    app.Run();
}

// Loads until it is told to stop, then says so.
class SlowLoaderApp : public WindowApp
{
public:
    void LoadScripts() override
    {
        // Tells the main thread that loading is really under way, so that the close arrives in the
        // middle of it.
        started = true;
        while (!IsLoadingStopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Still has work to finish after being told.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // EXPECT_EXIT matches its pattern against stderr, so the message goes there. It is printed
        // only after the last sleep, so a process that ended without waiting for the loader would
        // lack it.
        std::fprintf(stderr, "loader stopped cleanly\n");
        std::fflush(stderr);
    }
    // Atomic because the loader thread sets it while the main thread polls it.
    std::atomic<bool> started{false};
};

// Body of the death test, run in a child process. Run is expected to end that process itself with
// code 0 once the loader has finished.
void CloseWhileLoaderRuns()
{
    SlowLoaderApp app;
    app.Start(true);
    while (!app.started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.Close();
    app.Run();
    std::fprintf(stderr, "run returned\n");
    // Reached only if Run returns; code 3 then fails the expected exit code of 0.
    std::exit(3);
}

TEST(InputAppWindowDeathTest, CloseWhileTheLoaderThreadLoadsWaitsForItThenEndsWithZero)
{
    // The threadsafe style starts the test binary afresh for the child instead of only forking,
    // which matters because this test uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CloseWhileLoaderRuns(), ::testing::ExitedWithCode(0), "loader stopped cleanly");
}

} // namespace

namespace {

TEST(InputAppWindow, WindowSizeShrinksIntoTheWorkAreaKeepingItsAspect)
{
    struct Case { int w, h, workW, workH, rw, rh; };
    const Case cases[] = {
        {1024, 768, 1920, 1040, 1024, 768},   // fits
        {1024, 768, 1024, 768, 1024, 768},    // exactly
        {1536, 1152, 1920, 1040, 1386, 1040}, // too tall: the height limits
        {2048, 768, 1600, 1200, 1600, 600},   // too wide: the width limits
    };
    for (const Case& c : cases) {
        // The tighter side sets the scale and the other follows, rounded down: 1536 * 1040 / 1152
        // = 1386.67 gives 1386, and 768 * 1600 / 2048 gives 600. A size that fits is not enlarged.
        const IRect r = Core::FitWindowRect(c.w, c.h, c.workW, c.workH);
        EXPECT_EQ(r.width, c.rw) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.rh) << c.w << "x" << c.h;
    }
}

} // namespace

namespace {

class ContentApp : public Core::Application
{
public:
    ContentApp() : Core::Application(nullptr, 0, false, nullptr)
    {
        saveImageInfo = false;
        logicalWidth = 1024;
        logicalHeight = 768;
    }
    void LoadScripts() override { RunLuaFile("start.lua"); }
};

std::vector<uint8_t> PixelAt(int x, int yFromTop)
{
    std::vector<uint8_t> rgba;
    // The back buffer is read with row 0 at the bottom, so a row counted from the top is flipped:
    // in a height of 768, row 10 becomes 757.
    renderDevice.GetDevice().ReadBackBuffer(x, renderDevice.GetBackBufferHeight() - 1 - yFromTop, 1, 1, rgba);
    // Guarantees four channels, so that indexing the result stays in range even if the read gave
    // fewer bytes; missing ones become 0.
    rgba.resize(4);
    return rgba;
}

TEST(InputAppWindow, FirstContentShowsItsLayerAndThePauseOverlayDarkensIt)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // start.lua is opened by a relative path, so the content folder has to be current before
    // Start. The inner block destroys the application before the old folder is restored.
    ASSERT_TRUE(SetCurrentDir(std::string(HM_SOURCE_DIR) + "/content"));
    {
        ContentApp app;
        app.maxFps = 0;
        app.Start(false);
        app.RunFramePass();
        // Top left of the background is sky.
        const std::vector<uint8_t> sky = PixelAt(10, 10);
        EXPECT_NEAR(sky[0], 120, 4);
        EXPECT_NEAR(sky[1], 179, 4);
        EXPECT_NEAR(sky[2], 232, 4);

        // Black at alpha 175 over it leaves 80/255 of each channel.
        app.SetPause(true);
        app.DrawFrame();
        const std::vector<uint8_t> dark = PixelAt(10, 10);
        // With sky red at 120 this expects 120 * 80 / 255 = 37, give or take 2 for rounding in the
        // blend.
        EXPECT_NEAR(dark[0], sky[0] * 80 / 255, 2);
        EXPECT_NEAR(dark[2], sky[2] * 80 / 255, 2);
    }
    SetCurrentDir(cwd);
}

} // namespace

namespace {

// Paints the side bars red over the whole display.
class BorderApp : public WindowApp
{
public:
    void DrawWideScreenBorders() override
    {
        ++borderPasses;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        renderDevice.GetScreenRect(x0, x1, y0, y1);
        Render::TextureUploader::SetTexturing(false);
        renderDevice.SetColorARGB(0xFFFF0000u);
        // Starts at -x0 and is x0 wide, so it ends at logical x 0 and covers the left bar only.
        DrawSizedRect(-x0, 0.0f, x0, y0 + y1);
        // Colour and texturing are device state that outlasts this call; left red and untextured,
        // later drawing would be affected.
        renderDevice.SetColorARGB(0xFFFFFFFFu);
        Render::TextureUploader::SetTexturing(true);
    }
    int borderPasses = 0;
};

TEST(InputAppWindow, WideFullScreenMapsTheSideBarToNegativeXAndDrawsTheBorderPass)
{
    BorderApp app;
    app.logicalWidth = 1024;
    app.logicalHeight = 768;
    app.Start(false);
    // The 1024x768 picture is scaled by 720/768 to 960x720 and centred, which leaves bars of 160
    // pixels on the left and right.
    renderDevice.ResetDevice(false, 1280, 720);   // a 16:9 display in full screen

    Core::OnMouseMove(100, 360);                  // on the left side bar
    // (100 - 160) * 1024 / 960 = -64. Logical y counts up from the bottom row: (719 - 360) * 768 /
    // 720 = 382.9, cut to 382.
    EXPECT_EQ(Core::InputState::GetMousePos().x, -64);
    EXPECT_EQ(Core::InputState::GetMousePos().y, 382);
    Core::OnMouseMove(160, 719);                  // bottom left corner of the screen
    EXPECT_EQ(Core::InputState::GetMousePos().x, 0);
    EXPECT_EQ(Core::InputState::GetMousePos().y, 0);

    // The frame's clear covers the viewport left by the frame before, so the
    // side bars are cleared from the second frame after the switch on.
    app.DrawFrame();
    app.DrawFrame();
    EXPECT_EQ(app.borderPasses, 2);
    const std::vector<uint8_t> bar = PixelAt(20, 360);
    EXPECT_EQ(bar[0], 255);
    EXPECT_EQ(bar[1], 0);
    const std::vector<uint8_t> rightBar = PixelAt(1260, 360);   // only the left bar was painted
    EXPECT_EQ(rightBar[0], 0);

    // Back to a window of the logical size, both for the check below and because later tests share
    // the device.
    renderDevice.ResetDevice(true, 1024, 768);
    app.DrawFrame();
    EXPECT_EQ(app.borderPasses, 2);   // windowed: no border pass
    // The mouse position is static state and would otherwise carry over into the next test.
    Core::InputState::Clear();
}

} // namespace
