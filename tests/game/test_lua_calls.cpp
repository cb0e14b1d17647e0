/*
 * Checks the calls from C++ into Lua by running small scripts and looking at the results, the
 * error boxes and the Lua stack. Each test opens a fresh state, defines its functions through Run,
 * calls them by name and reads globals back with Global. Errors raised in Lua end up in the
 * captured boxes instead of reaching the caller. Integer calls also report failure through a flag
 * and try a second time after an error. The last test holds the state's lock in another thread to
 * show what happens when the main thread cannot get in.
 */
#include "base/LuaCalls.h"

#include "GameTestSupport.h"

#include "core/LuaBridge.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <atomic>
#include <string>
#include <thread>

namespace {

struct LuaCalls : ::testing::Test {
    gametest::ErrorBoxCapture boxes;
    lua_State* L = nullptr;

    void SetUp() override { L = Core::OpenLuaState(); }
    void TearDown() override { Core::CloseLuaState(); }

    // A failed ASSERT returns only from this helper, so the test is marked as failed but its body
    // goes on. The first box is read only when there is one.
    void Run(const std::string& script)
    {
        RunLuaString(script);
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    }
    // The text is copied before the pop, since Lua may free the string once it has left the stack.
    // The explicit length keeps zero bytes. A value that is neither string nor number reads as
    // "nil".
    std::string Global(const char* name)
    {
        lua_getglobal(L, name);
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        std::string value = text ? std::string(text, length) : std::string("nil");
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(LuaCalls, AMissingFunctionIsReportedAndTheStackKept)
{
    const int top = lua_gettop(L);
    CallLuaFunctionWithText("NoSuchFunction", "x");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA: Error in function NoSuchFunction");
    EXPECT_NE(boxes.boxes[0].text.find("attempt to call a nil value"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(lua_gettop(L), top);

    bool failed = false;
    EXPECT_EQ(CallLuaIntFunction("NoSuchFunction", "x", &failed), 0);
    EXPECT_TRUE(failed);
    // The first call and the call once more both failed.
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaCalls, AnIntegerCallThatFailsOnceAnswersTheSecondCall)
{
    Run(R"(
        calls = 0
        function Flaky(name)
            calls = calls + 1
            if calls == 1 then error("first time " .. name) end
            return #name + 0.9
        end)");
    const int top = lua_gettop(L);
    // Starts as true, so the check below proves that a successful second try clears the flag.
    bool failed = true;
    EXPECT_EQ(CallLuaIntFunctionWithString("Flaky", "abc", &failed), 3);
    EXPECT_FALSE(failed);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA: Error in function Flaky");
    EXPECT_NE(boxes.boxes[0].text.find("first time abc"), std::string::npos);
    EXPECT_EQ(Global("calls"), "2");
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaCalls, IntegerResultsTruncateAndNonNumbersFail)
{
    Run(R"(
        function Answer(text) return tonumber(text) or text end
        function Nothing() end)");
    // Fractions are cut towards zero, and numbers beyond the int range are held to its ends: 1e12
    // gives 2147483647.
    struct Case {
        const char* argument;
        int expected;
        bool failed;
    } const cases[] = {
        {"7", 7, false},   {"-2.7", -2, false},        {"2.9", 2, false},
        {"1e12", 2147483647, false}, {"-1e12", -2147483647 - 1, false}, {"word", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Preset to the opposite of the expected value, so a call that leaves the flag alone fails
        // the check.
        bool failed = !c.failed;
        EXPECT_EQ(CallLuaIntFunction("Answer", c.argument, &failed), c.expected);
        EXPECT_EQ(failed, c.failed);
    }
    bool failed = false;
    EXPECT_EQ(CallLuaIntFunction("Nothing", "", &failed), 0);
    EXPECT_TRUE(failed);
    // A result of the wrong type only sets the flag; a box is opened for errors raised in Lua.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LuaCalls, StringObjectsKeepZeroBytesAndCTextsStopAtThem)
{
    Run("function Keep(text) kept = text end\n"
        "function Length(text) return #text end");
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // only "ab".
    const std::string withZero("ab\0cd", 5);
    CallLuaFunctionWithString("Keep", withZero);
    EXPECT_EQ(Global("kept"), withZero);
    CallLuaFunctionWithText("Keep", withZero.c_str());
    EXPECT_EQ(Global("kept"), "ab");
    EXPECT_EQ(CallLuaIntFunctionWithString("Length", withZero), 5);
    EXPECT_EQ(CallLuaIntFunction("Length", withZero.c_str()), 2);
    // A null text counts as an empty one.
    EXPECT_EQ(CallLuaIntFunction("Length", nullptr), 0);
}

TEST_F(LuaCalls, AStrictGlobalTableIsReportedNotThrown)
{
    // With this metatable the mere lookup of a missing global raises an error, before there is a
    // function to call, so the lookup needs protection too.
    Run(R"(setmetatable(_G, { __index = function(_, name) error("undeclared " .. name, 2) end }))");
    CallLuaFunctionWithString("Missing", "x");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("undeclared Missing"), std::string::npos);
}

// While another thread is inside the state, the integer calls fail at once
// and the others wait for the main thread's next entry.
TEST_F(LuaCalls, ABusyStateFailsIntegerCallsAndDefersTheOthers)
{
    Run("function Note(text) noted = text end\nfunction One() return 1 end");
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        Core::LuaLock lock;
        inside = true;
        while (!release)
            std::this_thread::yield();
    });
    // Waits until the other thread really holds the lock; otherwise the calls below could get in
    // first and succeed.
    while (!inside)
        std::this_thread::yield();
    bool failed = false;
    EXPECT_EQ(CallLuaIntFunction("One", "", &failed), 0);
    EXPECT_TRUE(failed);
    CallLuaFunctionWithString("Note", "later");
    // Only the call to Note was queued. The integer call must answer at once, so it is not kept
    // for later.
    EXPECT_EQ(Core::DeferredLuaCallCount(), 1u);
    release = true;
    // The thread must have let go of the lock before the deferred call can run.
    other.join();
    Core::RunDeferredLuaCalls();
    EXPECT_EQ(Global("noted"), "later");
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
