// Frame timing and the order of one frame, with a hand-stepped clock and
// recording services (no window: the frame's drawing is recorded instead).
#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/ResourceFactory.h"
#include "app/Timer.h"
#include "core/ResourceHooks.h"
#include "core/ScriptApi.h"
#include "gui/ControllerManager.h"
#include "gui/GameSpeed.h"
#include "gui/GuiServices.h"
#include "gui/IController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <string>
#include <vector>

namespace {

// A counter of 1 MHz that moves only when told to (and when slept on).
class StepClock : public Core::CounterSource
{
public:
    uint64_t Now() override { return now; }
    uint64_t Frequency() override { return 1000000; }
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        // One millisecond is 1000 ticks at 1 MHz, so a sleep of 5 moves the clock by 5000 and no
        // real time passes.
        now += static_cast<uint64_t>(ms) * 1000;
    }
    // The added 0.5 rounds to the nearest tick; without it a product a hair under 20000 would be
    // cut to 19999.
    void Advance(double seconds) { now += static_cast<uint64_t>(seconds * 1e6 + 0.5); }

    // Starts well above zero because a test steps this unsigned counter back by 1000, which must
    // not wrap.
    uint64_t now = 1000000000;
    std::vector<int> sleeps;
};

// Points to the running fixture's log. Null outside AppLoopTest, where Note does nothing.
std::vector<std::string>* g_log = nullptr;

void Note(const std::string& what)
{
    if (g_log)
        g_log->push_back(what);
}

// The engine's services, with every per-frame step also written to the log.
class RecordingServices : public Core::LoopServices
{
public:
    void DeliverMessages() override { Note("deliver"); }
    void UpdateTimedJobs(float) override { Note("timed"); }
    void UpdateScreen(float) override { Note("screen"); }
    // The two controller steps are noted first and then passed on to the base class, so that what
    // the controllers log comes after the step's own name. None of the other overrides calls the
    // base class.
    void UpdateControllers(float dt) override
    {
        Note("controllers");
        Core::LoopServices::UpdateControllers(dt);
    }
    void FlushNewControllers() override
    {
        Note("flush");
        Core::LoopServices::FlushNewControllers();
    }
    void MovePostedMessages() override { Note("posted"); }
    void DeleteAllEffects() override { Note("effects"); }
    void ReleaseAllResources() override { Note("resources"); }
    void DeleteAllLayers() override { Note("layers"); }
    int DrainUploads() override { return 0; }
    void StartSoundThread() override {}
    void SetSoundPaused(bool) override {}
    void RunSoundCallbacks() override {}
};

class LoopApp : public Core::Application
{
public:
    LoopApp() : Core::Application(nullptr, 0, false, nullptr) { saveImageInfo = false; }
    void Update(float dt) override
    {
        Note("app");
        dts.push_back(dt);
    }
    // Drawing time is played by advancing the clock before the cap is applied, so it has already
    // passed when the cap sleeps.
    void DrawFrame() override
    {
        Note("draw");
        if (advanceWhileDrawing > 0)
            clock->Advance(advanceWhileDrawing);
        ApplyFrameCap();
    }
    std::vector<float> dts;
    // Must be set before advanceWhileDrawing is made positive, since DrawFrame uses it without a
    // check.
    StepClock* clock = nullptr;
    double advanceWhileDrawing = 0;
};

class AppLoopTest : public ::testing::Test
{
protected:
    // Clock, services and log go in before the application is made, so that its constructor
    // already finds them. The game speed is shared by the process, so it is stepped back to the
    // default from whichever side it was left on.
    void SetUp() override
    {
        Core::SetCounterSource(&clock);
        Core::SetLoopServices(&services);
        g_log = &log;
        while (GUI::gameSpeed().GetStep() < GUI::GameSpeed::DEFAULT_STEP)
            GUI::StepSpeedUp();
        while (GUI::gameSpeed().GetStep() > GUI::GameSpeed::DEFAULT_STEP)
            GUI::StepSpeedDown();
        app.reset(new LoopApp);
        app->clock = &clock;
        // The clock does not move by itself, so from here the first frame lasts exactly what a
        // test advances before it.
        app->frameTimer.Reset();
    }
    // The application goes first, while its clock and services are still installed. The shared
    // manager is emptied, or a controller from one test could still run in the next. The log,
    // services and clock are members of the fixture, so the pointers to them are cleared before it
    // is destroyed.
    void TearDown() override
    {
        app.reset();
        Core::controllerManager().Clear();
        while (GUI::gameSpeed().GetStep() < GUI::GameSpeed::DEFAULT_STEP)
            GUI::StepSpeedUp();
        while (GUI::gameSpeed().GetStep() > GUI::GameSpeed::DEFAULT_STEP)
            GUI::StepSpeedDown();
        g_log = nullptr;
        Core::SetLoopServices(nullptr);
        Core::SetCounterSource(nullptr);
    }

    StepClock clock;
    RecordingServices services;
    std::vector<std::string> log;
    std::unique_ptr<LoopApp> app;
};

// No controller is added here, so no "flush" shows up between "controllers" and "draw".
TEST_F(AppLoopTest, FrameRunsItsStepsInOrder)
{
    clock.Advance(0.02);
    ASSERT_TRUE(app->RunFramePass());
    const std::vector<std::string> expected = {"deliver", "timed", "app", "screen", "controllers", "draw", "posted"};
    EXPECT_EQ(log, expected);
}

TEST_F(AppLoopTest, ShutDownDeletesTheEffectsBeforeTheResourcesGo)
{
    app->Shutdown();
    const std::vector<std::string> expected = {"effects", "resources", "layers"};
    EXPECT_EQ(log, expected);
}

TEST_F(AppLoopTest, LongFrameIsClampedToATenthOfASecondAndScaledBySpeed)
{
    // Without a cap no sleep moves the clock between the measured frames.
    app->maxFps = 0;
    clock.Advance(2.0);
    app->RunFramePass();
    ASSERT_EQ(app->dts.size(), 1u);
    EXPECT_FLOAT_EQ(app->dts[0], 0.1f);

    // Slowest step: a tenth of real time; fastest: a hundred times.
    for (int i = 0; i < 4; ++i)
        GUI::StepSpeedDown();
    ASSERT_EQ(GUI::gameSpeed().GetStep(), 0);
    // 0.05 s is below the clamp, so only the speed acts on it: 0.05 * 0.1 = 0.005.
    clock.Advance(0.05);
    app->RunFramePass();
    EXPECT_NEAR(app->dts[1], 0.005f, 1e-6f);

    for (int i = 0; i < 8; ++i)
        GUI::StepSpeedUp();
    ASSERT_EQ(GUI::gameSpeed().GetStep(), 8);
    // The clamp comes before the speed: 3 s becomes 0.1 s, then 0.1 * 100 = 10 s. Clamping last
    // would give 0.1.
    clock.Advance(3.0);
    app->RunFramePass();
    EXPECT_FLOAT_EQ(app->dts[2], 0.1f * 100.0f);
}

TEST_F(AppLoopTest, FpsCountsClampedTimes)
{
    app->maxFps = 0;
    // Ten frames of 2 s each count as 0.1 s each: a second is full after ten.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(2.0);
        app->RunFramePass();
    }
    EXPECT_EQ(app->fps, 9);
}

TEST_F(AppLoopTest, FrameCapSleepsTheRestOfTheBudgetAndCarriesTime)
{
    app->maxFps = 100;   // 10 ms per frame
    // This 1 ms passes after the frame's time is taken, so it counts in the next frame and not in
    // this one's 4 ms of work.
    app->advanceWhileDrawing = 0.001;

    clock.Advance(0.004);   // 4 ms of work before the frame time is taken
    app->RunFramePass();
    // Budget 10 ms minus 4 ms of work: 6 ms of sleep.
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 5);   // 6 ms less float rounding, truncated
    // 10 ms of budget less 4 ms of work and 5 ms slept leaves 1 ms, kept as the carry.
    EXPECT_NEAR(app->frameTimeCarry, 0.001f, 1e-5f);
    EXPECT_NEAR(app->sleepTime, 0.005f, 1e-5f);

    // The next frame's time is the whole period: drawing, sleep, and what
    // came after; the sleep measured is taken out of the work time.
    clock.Advance(0.002);
    app->RunFramePass();
    ASSERT_EQ(app->dts.size(), 2u);
    EXPECT_NEAR(app->dts[1], 0.001f + 0.005f + 0.002f, 1e-5f);
    ASSERT_EQ(clock.sleeps.size(), 2u);
    // If the 5 ms slept counted as work, far less than 7 ms would be left to sleep.
    EXPECT_EQ(clock.sleeps[1], 7);   // budget 10 ms - (8 ms - 5 ms slept) of work
}

TEST_F(AppLoopTest, NoFrameCapNeverSleeps)
{
    app->maxFps = 0;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(0.001);
        app->RunFramePass();
        EXPECT_EQ(app->sleepTime, 0.0f);
    }
    EXPECT_TRUE(clock.sleeps.empty());
}

// std::to_string prints six decimals, so a time of 0 is logged as "0.000000". It never finishes
// and stays until TearDown empties the manager.
class Child : public IController
{
public:
    void Update(float dt) override { Note("child update " + std::to_string(dt)); }
    bool IsFinished() override { return false; }
};

class Parent : public IController
{
public:
    void Update(float dt) override
    {
        // An update with zero time, such as a new controller gets when it is flushed, must not
        // spawn: the child has to appear in the middle of a timed frame. The flag keeps it to one
        // child.
        if (dt > 0 && !spawned) {
            spawned = true;
            Note("parent spawns");
            Core::controllerManager().addController(new Child);
        }
    }
    bool IsFinished() override { return false; }
    bool spawned = false;
};

// Reports its own deletion through a flag of the test, which must outlive it, and finishes when
// the test sets finish.
class Finisher : public IController
{
public:
    explicit Finisher(bool* deleted) : deleted(deleted) {}
    ~Finisher() override { *deleted = true; }
    void Update(float) override { Note("finisher update"); }
    bool IsFinished() override
    {
        Note("finisher asked");
        return finish;
    }
    bool* deleted;
    bool finish = false;
};

TEST_F(AppLoopTest, ControllerAddedDuringUpdateGetsItsFirstUpdateBeforeDrawing)
{
    Core::controllerManager().addController(new Parent);
    // Flushed directly on the manager and not through the services, so no "flush" is logged before
    // the frame starts.
    Core::controllerManager().FlushNew();
    clock.Advance(0.01);
    app->RunFramePass();
    // The child added during "controllers" is flushed in the same frame and updated with zero
    // time, so it is set up before "draw".
    const std::vector<std::string> expected = {"deliver", "timed", "app", "screen", "controllers",
                                               "parent spawns", "flush", "child update 0.000000",
                                               "draw", "posted"};
    EXPECT_EQ(log, expected);
}

TEST_F(AppLoopTest, PausedControllerIsAskedAndDeletedWhenFinished)
{
    bool deleted = false;
    Finisher* f = new Finisher(&deleted);
    f->paused = true;
    Core::controllerManager().addController(f);
    Core::controllerManager().FlushNew();
    // Drops whatever the flush logged, so the counts below cover one frame only.
    log.clear();
    clock.Advance(0.01);
    app->RunFramePass();
    EXPECT_EQ(std::count(log.begin(), log.end(), "finisher asked"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "finisher update"), 0);
    EXPECT_FALSE(deleted);
    // The pointer is still good because the frame before did not delete the controller; after the
    // next pass it must not be used.
    f->finish = true;
    clock.Advance(0.01);
    app->RunFramePass();
    EXPECT_TRUE(deleted);
}

TEST(AppTimer, ElapsedLeavesPausesOutAndNeverGoesBelowZero)
{
    StepClock clock;
    // Installed before the timer is made, because the timer counts from its construction.
    Core::SetCounterSource(&clock);
    Timer timer;
    clock.Advance(0.5);
    timer.Pause();
    clock.Advance(2.0);
    timer.Resume();
    clock.Advance(0.25);
    // 0.5 s before the pause and 0.25 s after it; the 2 s in between are left out.
    EXPECT_NEAR(timer.GetElapsed(), 0.75f, 1e-4f);

    timer.Reset();
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.01f);   // no time passed
    // Goes back 1 ms. A plain unsigned difference would wrap to a huge time here; the timer gives
    // the same 0.01 as for no time.
    clock.now -= 1000;                             // the counter ran backwards
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.01f);
    Core::SetCounterSource(nullptr);
}

// Without the reset the 30 s pause would count in the next frame, which would then be clamped to
// 0.1 s instead of lasting 0.02 s.
TEST_F(AppLoopTest, ResumingResetsTheFrameTimer)
{
    app->SetPause(true);
    clock.Advance(30.0);
    app->SetPause(false);
    clock.Advance(0.02);
    app->maxFps = 0;
    app->RunFramePass();
    EXPECT_NEAR(app->dts.back(), 0.02f, 1e-5f);
}

// What an application replaces of the process-wide hooks is there again
// once it has gone: the program, or a test, keeps what it had installed.
TEST(AppHooks, AnApplicationPutsBackTheHooksItFound)
{
    struct Clock : Core::PausableClock
    {
        void Pause() override {}
        void Resume() override {}
    };
    ResourceFactory factory;
    Clock uploadClock;
    int steps = 0;
    Core::InputTarget target;
    GUI::Services services;
    int fps = 0;
    // A copy, not a reference, so it still holds the old hooks after the changes below and can be
    // put back at the end.
    const Core::ScriptApiHooks before = Core::scriptApiHooks();
    SetResourceFactory(&factory);
    Core::SetUploadClock(&uploadClock);
    Core::SetLoadStepHandler([&steps] { ++steps; });
    Core::SetInputTarget(&target);
    GUI::SetServices(&services);
    Core::scriptApiHooks().guiClasses = nullptr;
    Core::scriptApiHooks().setMaxFps = [&fps](int value) { fps = value; };
    {
        LoopApp app;
        EXPECT_EQ(Core::application, &app);
        EXPECT_NE(GetResourceFactory(), &factory);
        EXPECT_NE(Core::GetInputTarget(), &target);
        EXPECT_NE(Core::scriptApiHooks().guiClasses, nullptr);
    }
    EXPECT_EQ(Core::application, nullptr);
    EXPECT_EQ(GetResourceFactory(), &factory);
    EXPECT_EQ(Core::GetUploadClock(), &uploadClock);
    // A handler cannot be compared like a pointer, so it is called: the counter moves only if it
    // is the lambda installed above.
    if (auto handler = Core::GetLoadStepHandler())
        handler();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Core::GetInputTarget(), &target);
    EXPECT_EQ(GUI::InstalledServices(), &services);
    EXPECT_EQ(Core::scriptApiHooks().guiClasses, nullptr);
    ASSERT_TRUE(Core::scriptApiHooks().setMaxFps);
    Core::scriptApiHooks().setMaxFps(30);
    EXPECT_EQ(fps, 30);

    Core::scriptApiHooks() = before;
    // The hooks point to locals of this test, so they are cleared before those go out of scope.
    GUI::SetServices(nullptr);
    Core::SetInputTarget(nullptr);
    Core::SetLoadStepHandler(nullptr);
    Core::SetUploadClock(nullptr);
    SetResourceFactory(nullptr);
}

} // namespace
