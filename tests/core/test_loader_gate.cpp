#include "core/IResourceManager.h"
#include "core/LoaderGate.h"
#include "core/LuaBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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
