#include "core/IResourceManager.h"
#include "core/LoaderGate.h"
#include "core/LuaBridge.h"
#include "core/ResourceHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

using Core::LoaderGate;

namespace {

// Waits (polling, with a generous deadline) until `done` holds.
template <class Done>
bool WaitFor(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::atomic<bool> frameRan{false};

int FrameRan(lua_State* L)
{
    lua_pushboolean(L, frameRan.load() ? 1 : 0);
    return 1;
}

// Calls its argument: an engine function that runs a script of its own (a
// widget's handler, a layer file's scripts) while it is half-way through
// its work.
int EngineCall(lua_State* L)
{
    lua_pushvalue(L, 1);
    lua_call(L, 0, 0);
    return 0;
}

// The same, for an engine function that runs the script where it holds
// nothing half-way (a layer file's includes).
int CallAtAStep(lua_State* L)
{
    Core::ScriptsAtAStep atAStep;
    lua_pushvalue(L, 1);
    lua_call(L, 0, 0);
    return 0;
}

// Returns once a frame waits for its turn and the loader's slice of work is
// over, so that the next step where the loader may hand over lets it run.
int WaitForFrame(lua_State*)
{
    WaitFor([] { return LoaderGate::FrameWaiting(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

// A loading function of the scripts (a resource group, say): a step of it;
// whether the frame ran by its end.
int LoadStep(lua_State* L)
{
    Core::LoadCall call;
    Core::AdvanceLoadStep();
    lua_pushboolean(L, frameRan.load() ? 1 : 0);
    return 1;
}

// Another engine function that loads on its way (a garden setting up a
// person, whose path map is read step by step): a step of it.
int EngineStep(lua_State* L)
{
    Core::AdvanceLoadStep();
    lua_pushboolean(L, frameRan.load() ? 1 : 0);
    return 1;
}

} // namespace

TEST(LoaderGate, FramesRunBetweenTheLoadersStepsAndNeverBesideThem)
{
    const unsigned long turnsBefore = LoaderGate::TurnsTaken();
    // Without a loader a turn does not wait.
    { Core::MainTurn turn; }
    EXPECT_EQ(turnsBefore + 1, LoaderGate::TurnsTaken());
    EXPECT_FALSE(LoaderGate::LoaderAtWork());

    std::atomic<bool> working{false};
    std::atomic<bool> besideTheLoader{false};
    std::atomic<bool> stop{false};
    std::atomic<int> framesDuring{0};
    std::promise<void> started;
    std::thread loader([&] {
        Core::LoaderWork work;
        Core::LoadCall call;
        started.set_value();
        while (!stop) {
            working = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            working = false;
            LoaderGate::Yield();
        }
    });
    started.get_future().wait();
    EXPECT_TRUE(LoaderGate::LoaderAtWork());
    for (int frame = 0; frame < 3; ++frame) {
        Core::MainTurn turn;
        if (working)
            besideTheLoader = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (working)
            besideTheLoader = true;
        ++framesDuring;
    }
    stop = true;
    loader.join();
    EXPECT_EQ(3, framesDuring.load());
    EXPECT_FALSE(besideTheLoader.load());
    EXPECT_FALSE(LoaderGate::LoaderAtWork());
    // Once the loader ended, turns do not wait.
    { Core::MainTurn turn; }
    EXPECT_EQ(turnsBefore + 5, LoaderGate::TurnsTaken());
}

TEST(LoaderGate, TheLoaderKeepsTheGateWhileItHoldsAResourceLock)
{
    Core::ResourceLock resource;
    std::atomic<bool> frameWaits{false};
    std::atomic<bool> yieldedWithLock{false};
    std::atomic<bool> frameDone{false};
    std::promise<void> started;
    std::thread loader([&] {
        Core::LoaderWork work;
        Core::LoadCall call;
        started.set_value();
        {
            std::lock_guard<Core::ResourceLock> hold(resource);
            WaitFor([&] { return frameWaits.load(); });
            // Long enough for a slice of the loader's work to be over.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            LoaderGate::Yield();
            yieldedWithLock = frameDone.load();
        }
        EXPECT_EQ(0, Core::ResourceLocksHeld());
        // Without the lock the waiting frame runs inside this call.
        LoaderGate::Yield();
        EXPECT_TRUE(frameDone.load());
    });
    started.get_future().wait();
    std::thread frame([&] {
        frameWaits = true;
        Core::MainTurn turn;
        frameDone = true;
    });
    frame.join();
    loader.join();
    EXPECT_FALSE(yieldedWithLock.load());
}

TEST(LoaderGate, ALongScriptOnTheLoaderLetsAWaitingFrameRun)
{
    lua_State* L = Core::OpenLuaState();
    lua_register(L, "frame_ran", &FrameRan);
    frameRan = false;
    std::atomic<bool> scriptStarted{false};
    std::atomic<int> result{-1};
    std::thread loader([&] {
        Core::LoaderWork work;
        Core::LuaLock lock;
        scriptStarted = true;
        // Loops until the frame has run (or for a long time without it).
        const char* script = "for i = 1, 300000000 do if frame_ran() then return 1 end end return 0";
        if (luaL_dostring(L, script) == LUA_OK)
            result = static_cast<int>(lua_tointeger(L, -1));
        lua_settop(L, 0);
    });
    ASSERT_TRUE(WaitFor([&] { return scriptStarted.load(); }));
    {
        Core::MainTurn turn;
        frameRan = true;
    }
    loader.join();
    EXPECT_EQ(1, result.load());
    // The hook is gone with the loader's work.
    EXPECT_EQ(nullptr, lua_gethook(L));
    Core::CloseLuaState();
}

// A frame waits while the loader's script reaches a place where it may hand
// over: it runs there only when the script stands at its own level, or at a
// load step that the script called, never inside a function of the engine
// that the script called (that function may be half-way through a list the
// frame uses).
TEST(LoaderGate, AFrameRunsOnlyWhereNoEngineFunctionIsHalfWayThrough)
{
    struct Case
    {
        const char* where;
        const char* script;
        bool frameRuns;
    };
    const Case cases[] = {
        // The loops run long enough for the count hook to come by many times.
        {"the script's own level", "wait_for_frame() for i = 1, 400000 do end ran = frame_ran()", true},
        {"a script an engine function runs",
         "engine_call(function() wait_for_frame() for i = 1, 400000 do end ran = frame_ran() end)", false},
        {"a load step the script called", "wait_for_frame() ran = load_step()", true},
        {"a load step under an engine function's script",
         "engine_call(function() wait_for_frame() ran = load_step() end)", false},
        {"a load step of an engine function that is no loading function", "wait_for_frame() ran = engine_step()",
         false},
        {"a script an engine function runs at a step of its own",
         "call_at_a_step(function() wait_for_frame() for i = 1, 400000 do end ran = frame_ran() end)", true},
        {"a load step under an engine function's script at a step of its own",
         "call_at_a_step(function() wait_for_frame() ran = load_step() end)", true},
        {"a load step under an engine function inside one at a step of its own",
         "call_at_a_step(function() engine_call(function() wait_for_frame() ran = load_step() end) end)", false},
    };
    for (const Case& c : cases) {
        lua_State* L = Core::OpenLuaState();
        lua_register(L, "frame_ran", &FrameRan);
        lua_register(L, "engine_call", &EngineCall);
        lua_register(L, "call_at_a_step", &CallAtAStep);
        lua_register(L, "wait_for_frame", &WaitForFrame);
        lua_register(L, "load_step", &LoadStep);
        lua_register(L, "engine_step", &EngineStep);
        frameRan = false;
        std::atomic<int> ranInside{-1};
        std::promise<void> started;
        std::thread loader([&] {
            Core::LoaderWork work;
            started.set_value();
            Core::LuaLock lock;
            if (luaL_dostring(L, c.script) == LUA_OK) {
                lua_getglobal(L, "ran");
                ranInside = lua_toboolean(L, -1);
            }
            lua_settop(L, 0);
        });
        started.get_future().wait();
        std::thread frame([] {
            Core::MainTurn turn;
            frameRan = true;
        });
        loader.join();
        frame.join();
        EXPECT_EQ(c.frameRuns ? 1 : 0, ranInside.load()) << c.where;
        EXPECT_TRUE(frameRan.load()) << c.where;
        Core::CloseLuaState();
    }
}

// A loader that starts while frames follow one another without a pause gets
// the gate at the end of the frame that runs: the next frame waits for it.
TEST(LoaderGate, ALoaderAboutToStartIsNotKeptOutByTheFramesThatFollow)
{
    std::atomic<bool> worked{false};
    LoaderGate::BeginMainTurn();
    std::thread loader([&] {
        Core::LoaderWork work;
        worked = true;
    });
    ASSERT_TRUE(WaitFor([] { return LoaderGate::LoaderWaiting(); }));
    LoaderGate::EndMainTurn();
    LoaderGate::BeginMainTurn();
    EXPECT_TRUE(worked.load());
    LoaderGate::EndMainTurn();
    loader.join();
    EXPECT_FALSE(LoaderGate::LoaderWaiting());
}
