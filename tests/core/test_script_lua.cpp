/*
 * Runs Lua text and script files through the engine's bridge and checks what they leave behind:
 * global variables, captured error reports, queued messages and the height of the Lua stack. The
 * bridge functions take no state argument, so they work on the one state that the fixture opens,
 * and the fixture's own pointer serves only to inspect it. Script errors are expected to become
 * reports with a caption and a text, and not to escape to the caller. The thread tests cover the
 * lock around the state and the queue of calls that the main thread puts aside while another
 * thread is inside. Message queue, timed jobs and hooks are shared by the process, so what a test
 * leaves there has to be cleared or restored.
 */
#include "core/LuaBridge.h"
#include "app/EngineScriptApi.h"
#include "core/ScriptApi.h"
#include "core/TimedJobs.h"
#include "gui/GuiBindings.h"

#include "FilesTestUtil.h"
#include "core/PackedFiles.h"
#include "core/Random.h"
#include "script_report_capture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <atomic>
#include <condition_variable>
#include <map>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The trailing slash lets the tests append a bare file name.
const std::string dataDir = std::string(HM_TEST_DATA) + "/script/";

// A file name as Lua's messages show it: names longer than its limit keep
// their last 56 characters behind "..." (so the expectation holds wherever
// the checkout is).
std::string LuaShown(const std::string& path)
{
    // The limit of 60 includes the terminating zero, so 59 characters still fit whole. A longer
    // name becomes 3 dots plus 56 characters, again 59.
    return path.size() + 1 <= 60 ? path : "..." + path.substr(path.size() - 56);
}

// Gives each test a fresh Lua state with the engine classes registered and an empty record of
// reports.
struct ScriptLua : ::testing::Test {
    ScriptReportCapture reports;
    lua_State* L = nullptr;

    void SetUp() override
    {
        InstallGuiScriptHooks();
        L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        // The queue outlives a single test, so leftovers from an earlier one are dropped here.
        Core::messageManager.ClearAll();
    }
    void TearDown() override
    {
        // Jobs a case left waiting run now, so the next case starts with none.
        Core::timeMachine.Update(1.0e9f);
        // The jobs just run may have put messages, so the queue is cleared after them. The state
        // is closed last because delayed texts need it to run.
        Core::messageManager.ClearAll();
        Core::CloseLuaState();
    }

    // Reads a global as text so that tests can compare it with a string. Booleans and nil have
    // their own branches because lua_tostring returns null for them, and a table or function
    // yields its type name.
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        std::string value;
        if (lua_isboolean(L, -1)) {
            value = lua_toboolean(L, -1) ? "true" : "false";
        } else if (lua_isnil(L, -1)) {
            value = "nil";
        } else if (const char* s = lua_tostring(L, -1)) {
            value = s;
        } else {
            value = luaL_typename(L, -1);
        }
        // The text is already copied into value, which matters because Lua may free its string
        // once it is off the stack. Popping keeps the stack height checks valid.
        lua_pop(L, 1);
        return value;
    }
};

// A text shorter than the prefix compares unequal, so no length check is needed. It serves for
// messages whose remaining wording is not pinned down.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

TEST_F(ScriptLua, FailureCaptionsAndTexts)
{
    const std::string missing = dataDir + "no_such_file.lua";
    RunLuaFile(missing);
    RunLuaFile(dataDir + "syntax_error.lua");
    RunLuaFile(dataDir + "runtime_error.lua");
    RunLuaString("error('bad text')");
    RunLuaString("this is not lua");
    CallLuaFunction("undefinedFunction");
    // This definition succeeds, so the nine calls of this test leave eight reports.
    RunLuaString("function failing(m) error('failed with ' .. m:getPublisher()) end");
    CallLuaFunctionWithMessage("failing", Message("Show"));
    CallLuaFunctionWithMessage("alsoUndefined", Message("Show"));

    ASSERT_EQ(8u, reports.size());
    EXPECT_EQ("LUA: Compile error", reports[0].caption);
    EXPECT_EQ("File: " + missing + "\ncannot open " + missing + ": No such file or directory", reports[0].text);
    EXPECT_EQ("LUA: Compile error", reports[1].caption);
    EXPECT_TRUE(StartsWith(reports[1].text, "File: " + dataDir + "syntax_error.lua\n" + LuaShown(dataDir + "syntax_error.lua") + ":2:"))
        << reports[1].text;
    EXPECT_EQ("nil", global("syntax_ran")); // nothing of a file that does not compile runs
    EXPECT_EQ("LUA: Runtime error", reports[2].caption);
    EXPECT_EQ("File: " + dataDir + "runtime_error.lua\n" + LuaShown(dataDir + "runtime_error.lua") + ":2: stopped here",
              reports[2].text);
    // A runtime error does not undo what ran before it: the first assignment stays, the one after
    // the error is never reached.
    EXPECT_EQ("ran", global("before_error"));
    EXPECT_EQ("nil", global("after_error"));
    EXPECT_EQ("LUA: DoString call error", reports[3].caption);
    // For a chunk given as text Lua uses the text itself as its name, and the report repeats the
    // whole string below the message.
    EXPECT_EQ("[string \"error('bad text')\"]:1: bad text\nString: error('bad text')", reports[3].text);
    EXPECT_EQ("LUA: DoString call error", reports[4].caption);
    EXPECT_EQ("LUA: Call error [undefinedFunction]", reports[5].caption);
    EXPECT_EQ("attempt to call a nil value", reports[5].text);
    EXPECT_EQ("LUA: Error in function failing", reports[6].caption);
    EXPECT_NE(std::string::npos, reports[6].text.find("failed with Show"));
    EXPECT_EQ("LUA: Error in function alsoUndefined", reports[7].caption);
    // Each failure path has to remove its error value, or the stack would grow with every failing
    // script.
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(ScriptLua, ErrorValuesOfAnyTypeAreReportedAndPopped)
{
    // Covers error values that are not plain strings: tables with and without a __tostring, one
    // whose __tostring fails itself, nil, a bound object and a number.
    const char* raisers[] = {
        "error({})",
        "error(nil)",
        "error(Spline())",
        "error(setmetatable({}, {__tostring = function() return 'shown table' end}))",
        "error(setmetatable({}, {__tostring = function() error('tostring fails') end}))",
        "error(12)",
    };
    for (const char* text : raisers) {
        RunLuaString(text);
        // Defining raiser succeeds and reports nothing. Each entry is thus raised three times, as
        // text, as a function and as a message handler, so entry i owns reports 3i to 3i + 2 and
        // six entries make 18.
        RunLuaString(std::string("function raiser() ") + text + " end");
        CallLuaFunction("raiser");
        CallLuaFunctionWithMessage("raiser", Message("M"));
        EXPECT_EQ(0, lua_gettop(L)) << text;
    }
    ASSERT_EQ(18u, reports.size());
    // Index 9 is 3 * 3, the fourth entry run as text. The result of __tostring is added to the
    // type of the value.
    EXPECT_EQ("(error object is a table value: shown table)\nString: " + std::string(raisers[3]), reports[9].text);
    EXPECT_TRUE(StartsWith(reports[0].text, "(error object is a table value")) << reports[0].text;
    EXPECT_TRUE(StartsWith(reports[4].text, "(error object is a nil value")) << reports[4].text;
    // Here __tostring raised an error of its own, so the report falls back to the type alone and
    // closes the bracket at once.
    EXPECT_TRUE(StartsWith(reports[12].text, "(error object is a table value)")) << reports[12].text;
    // Index 16 is 3 * 5 + 1, the number 12 raised through CallLuaFunction. That form is chosen
    // because a report on a text ends with the text itself, not with the message.
    EXPECT_EQ(": 12", reports[16].text.substr(reports[16].text.size() - 4));

    // Success leaves the stack as it was too, whatever the text returns.
    lua_pushinteger(L, 5);
    RunLuaString("return 1, 2, 3");
    RunLuaString("function f() return 'x' end");
    CallLuaFunction("f");
    CallLuaFunctionWithMessage("f", Message("M"));
    // The number 5 pushed above is the caller's own value. The results 1, 2, 3 and 'x' must be
    // discarded without touching it.
    EXPECT_EQ(1, lua_gettop(L));
    lua_pop(L, 1);
    EXPECT_EQ(18u, reports.size());
}

TEST_F(ScriptLua, DiskFilesRunAndScripts51Style)
{
    RunLuaFile(dataDir + "on_disk.lua");
    // The first line of this script begins with #, which Lua allows for a file but not for a chunk
    // of text.
    RunLuaFile(dataDir + "shebang.lua");
    RunLuaFile(dataDir + "compat51.lua");
    EXPECT_EQ(0u, reports.size()) << reports.all();
    EXPECT_EQ("disk", global("loaded_from"));
    EXPECT_EQ("true", global("shebang_ran"));
    EXPECT_EQ("6", global("compat_unpack"));
    EXPECT_EQ("3", global("compat_getn"));
    EXPECT_EQ("5", global("compat_maxn"));
    EXPECT_EQ("42", global("compat_loadstring"));
    EXPECT_EQ("1", global("compat_mod"));
    EXPECT_EQ("one,two", global("compat_gfind"));
    EXPECT_EQ("2", global("compat_log10"));
    EXPECT_EQ("inside", global("compat_setfenv"));
    EXPECT_EQ("inside", global("compat_getfenv"));
    EXPECT_EQ("true", global("compat_getfenv_default"));
    // The module must stay reachable from a separate chunk, so its table has to be visible as a
    // global.
    RunLuaString("compat_module = compatmodule.hello()");
    EXPECT_EQ("hello", global("compat_module"));
}

TEST_F(ScriptLua, HandlerGetsACopyThatOutlivesTheCall)
{
    RunLuaString("function onMessage(m) kept = m; m:getVariables():setInt('seen', 1) end");
    LuaHandlerFunc handler("onMessage");
    Message original("Show", "data", 3);
    original.getVariables().setInt("n", 4);
    handler(original);
    // The handler wrote to its own copy, so the sender's message is unchanged.
    EXPECT_FALSE(original.getVariables().findName("seen"));
    // A full collection would free the message if the script's reference in kept did not hold it.
    lua_gc(L, LUA_GCCOLLECT, 0);
    RunLuaString("kept_name = kept:getPublisher(); kept_n = kept:getVariables():getInt('n');"
                 "kept_seen = kept:getVariables():getInt('seen')");
    EXPECT_EQ("Show", global("kept_name"));
    EXPECT_EQ("4", global("kept_n"));
    // getVariables hands the script the message's own set and not a copy, so the value written in
    // the handler is still there.
    EXPECT_EQ("1", global("kept_seen"));

    // A set taken from a message keeps working after the message is dropped.
    RunLuaString("local vs = Message('Temp'):getVariables(); collectgarbage(); vs:setInt('x', 2); vs_x = vs:getInt('x')");
    EXPECT_EQ("2", global("vs_x"));

    // The handler looks its function up at every call.
    LuaHandlerFunc later("definedLater");
    // No such function exists yet, which gives the single report counted below. The second call
    // finds the function, so the name is not resolved when the handler is made.
    later(Message("A"));
    RunLuaString("function definedLater(m) later_got = m:getPublisher() end");
    later(Message("B"));
    EXPECT_EQ("B", global("later_got"));
    EXPECT_EQ(1u, reports.size());
    MessageFunc plain;
    plain(Message("ignored"));
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(ScriptLua, EveryBoundNameWithRightAndWrongArguments)
{
    // The script fills api_checked with the names it has exercised and collects problems in
    // api_failures, which must end up empty.
    RunLuaFile(dataDir + "api_calls.lua");
    // The two reports are the readers' own, for the missing effect library
    // and resource file.
    ASSERT_EQ(2u, reports.size()) << reports.all();
    EXPECT_EQ("File not found", reports[0].caption);
    EXPECT_EQ("File not found", reports[1].caption);
    EXPECT_EQ("", global("api_failures"));
    const char* names[] = {
        "Spline", "addKey", "getFrame", "getGlobalFrame", "getGradient", "getSectors", "Clear", "CalculateGradient",
        "IPoint", "Color", "Message", "is", "getVariables", "getIntegerParam", "getData", "setTargetLayer",
        "getTargetLayer", "getPublisher", "VariableSet", "getBool", "getInt", "getFloat", "getString", "getColor",
        "getPoint", "getWidget", "setWidget", "setBool", "setInt", "setFloat", "setString", "setColor", "setPoint", "reset", "eraseName",
        "findName", "SetMaxFps", "SetCustomCursor", "ResetSplash", "getPeriod", "ease", "lerp", "SetWindowedMode",
        "SetFullscreenMode", "LoadEffects", "CloseApplication", "ReleaseResource", "ReleaseResourceGroup",
        "UploadResource", "UploadResourceGroup", "LoadResource", "LoadText", "PlaySample", "PlayTrack",
        "SetSoundVolume", "SetMusicVolume", "SetAmbienceVolume", "Stop", "StopSample", "SetPause", "SetPauseSample",
        "Fade", "FadeSample", "FadeOutTrack", "FadeInTrack", "FadeOutAllSample", "ChangeTrack", "ClearAll",
        "putMessage", "doString", "doMessage", "cancelJob", "getState"};
    // A name that the script did not mark fails here with that name. A newly bound name therefore
    // needs an entry in the list above and a check in the script. Comparing with true turns an
    // absent entry into false instead of nil.
    for (const char* name : names) {
        RunLuaString(std::string("checked_now = api_checked['") + name + "'] == true");
        EXPECT_EQ("true", global("checked_now")) << name;
    }
    EXPECT_EQ("5", global("spline_frame"));
    EXPECT_EQ("2", global("spline_sectors"));
    EXPECT_EQ("-1", global("spline_cleared"));
    EXPECT_EQ("0", global("spline_empty_frame"));
    EXPECT_EQ("false", global("sound_stop_missing"));
    EXPECT_EQ("true", global("widget_nil"));
    // A C++ exception thrown inside a bound method reaches the script as an ordinary Lua error
    // with the text of what().
    EXPECT_EQ("boost::bad_get: failed value get using boost::get", global("vars_bad_get"));

    RunLuaString("local a, b, c = Message('Show'), Message('Show', 'a'), Message('Show', 5)"
                 "message_checks = tostring(a:is('Show')) .. tostring(b:is('Show', 'b')) .. c:getIntegerParam()"
                 "  .. '[' .. c:getData() .. ']' .. Message('Show', 'd', 2):getData()"
                 "local v = VariableSet(); v:setInt('n', 1); v:setString('n', 's'); set_check = v:getString('n')");
    // In order: the name alone matches, data 'a' does not match 'b', a number as second argument
    // goes to the integer parameter and leaves the data empty, and with three arguments the data
    // is 'd'.
    EXPECT_EQ("truefalse5[]d", global("message_checks"));
    EXPECT_EQ("s", global("set_check"));

    // A wrong call outside pcall is reported, and the program goes on.
    RunLuaString("getPeriod('a')");
    ASSERT_EQ(3u, reports.size());
    EXPECT_EQ("LUA: DoString call error", reports[2].caption);
    EXPECT_TRUE(StartsWith(reports[2].text, "No matching overload found, candidates:")) << reports[2].text;
}

TEST_F(ScriptLua, FreeFunctionsReachTheirHooksAndComputeValues)
{
    std::vector<int> fps;
    std::vector<bool> windowed;
    // The hooks are one shared structure and the lambdas below refer to local vectors. The saved
    // copy has to be put back before those vectors go out of scope, or a later call would write to
    // dead objects.
    Core::ScriptApiHooks saved = Core::scriptApiHooks();
    Core::scriptApiHooks().setMaxFps = [&](int value) { fps.push_back(value); };
    Core::scriptApiHooks().setWindowedMode = [&](bool value) { windowed.push_back(value); };
    RunLuaString("SetMaxFps(0) SetMaxFps(-5) SetMaxFps(30) SetWindowedMode() SetFullscreenMode()"
                 "ResetSplash() ResetSplash()");
    Core::scriptApiHooks() = saved;
    // Limits of 0 and -5 are dropped before the hook, so only 30 arrives.
    EXPECT_EQ(std::vector<int>{30}, fps);
    // Both mode functions use the same hook, with true for windowed and false for full screen.
    EXPECT_EQ((std::vector<bool>{true, false}), windowed);

    // getPeriod returns the remainder with the sign of the first argument, so -7.5 by 2 gives
    // -1.5. A period of 0 and a quotient as large as 1e30 / 3 both give 0. lerp limits its factor
    // to the range 0 to 1.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"getPeriod(7.5, 2)", "1.5"},   {"getPeriod(-7.5, 2)", "-1.5"}, {"getPeriod(1, 4)", "1"},
        {"getPeriod(5, 0)", "0"},       {"getPeriod(1e30, 3)", "0"},    {"lerp(10, 20, -1)", "10"},
        {"lerp(10, 20, 2)", "20"},      {"lerp(10, 20, 0.25)", "12.5"}, {"ease(0.5, 0, 0)", "0.5"},
    };
    for (const Case& c : cases) {
        RunLuaString(std::string("value = ") + c.expression);
        EXPECT_EQ(c.expected, global("value")) << c.expression;
    }
    // If an expression raised an error, value would keep the previous result, so the absence of
    // reports is part of the check.
    EXPECT_EQ(0u, reports.size()) << reports.all();
}

TEST_F(ScriptLua, QueueAndTimedJobsFromScripts)
{
    RunLuaString("messageManager:putMessage(Message('A')) messageManager:putMessage(Message('B'))"
                 "local m = Message('post:C'); m:getVariables():setInt('v', 9); messageManager:putMessage(m)");
    ASSERT_FALSE(Core::messageManager.isEmpty());
    // The last message put comes out first. The posted one does not show up until MovePosted,
    // which also removes its prefix.
    EXPECT_EQ("B", Core::messageManager.PopMessage().getPublisher());
    EXPECT_EQ("A", Core::messageManager.PopMessage().getPublisher());
    EXPECT_TRUE(Core::messageManager.isEmpty());
    Core::messageManager.MovePosted();
    Message c = Core::messageManager.PopMessage();
    EXPECT_EQ("C", c.getPublisher());
    EXPECT_EQ(9, c.getVariables().getInt("v"));

    RunLuaString("first = timeMachine:doString('ran = (ran or 0) + 1', 0); second = timeMachine:doString('x = 1', 0)"
                 "state_before = timeMachine:getState(first)");
    const int first = std::stoi(global("first"));
    // Job numbers are handed out one after another.
    EXPECT_EQ(first + 1, std::stoi(global("second")));
    EXPECT_EQ("0", global("state_before"));
    // Even a delay of 0 waits for the next Update and does not run inside doString.
    EXPECT_EQ("nil", global("ran"));
    Core::timeMachine.Update(0.0f);
    RunLuaString("state_after = timeMachine:getState(first); cancel_after = timeMachine:cancelJob(first);"
                 "cancel_unknown = timeMachine:cancelJob(1000000)");
    EXPECT_EQ("1", global("ran"));
    // The state changes from 0 to 1 once the job has run. Cancelling it after that returns 1 as
    // well, while an unknown number returns -1.
    EXPECT_EQ("1", global("state_after"));
    EXPECT_EQ("1", global("cancel_after"));
    EXPECT_EQ("-1", global("cancel_unknown"));

    // A failing delayed text is reported and the following jobs still run.
    RunLuaString("timeMachine:doString('error(\"late\")', 0) timeMachine:doString('after_failure = true', 0)");
    Core::timeMachine.Update(0.0f);
    EXPECT_EQ("true", global("after_failure"));
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("LUA: DoString call error", reports[0].caption);
}

TEST_F(ScriptLua, ScreenHelpers)
{
    int number = -1;
    // Asking about an undefined name is not an error and leaves no report, as the count at the end
    // confirms.
    EXPECT_FALSE(Core::IsLuaFunction("GetFadeScreensNumber"));
    RunLuaString("function GetFadeScreensNumber() return 4 end function SetFadeScreensNumber(n) stored = n end");
    EXPECT_TRUE(Core::IsLuaFunction("GetFadeScreensNumber"));
    EXPECT_TRUE(Core::CallLuaFunctionForInt("GetFadeScreensNumber", number));
    EXPECT_EQ(4, number);
    // The integer is passed to the script function as its argument, which stores it in a global
    // for the check.
    Core::CallLuaFunctionWithInt("SetFadeScreensNumber", 7);
    EXPECT_EQ("7", global("stored"));
    EXPECT_EQ(0u, reports.size());
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(ScriptLua, TwoThreadsNeverShareTheState)
{
    RunLuaString("counter = 0");
    // Adding to the counter is a read followed by a write, so two threads inside the state at once
    // could lose steps or corrupt the heap. The table and strings give the allocator and collector
    // work at the same time.
    auto work = [] {
        for (int i = 0; i < 300; ++i) {
            RunLuaString("counter = counter + 1; local t = {} for k = 1, 20 do t[k] = tostring(k) end");
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    // The state is read directly here, which is sound because both threads have been joined. Two
    // threads of 300 rounds make 600.
    EXPECT_EQ("600", global("counter"));
}

TEST_F(ScriptLua, PackMemberFirstThenDiskWithoutRegardToCase)
{
    namespace fs = std::filesystem;
    // The static makes the archive be added once per process, also when the test is repeated,
    // since the pack registry is a single shared instance.
    static const bool added = [] {
        const std::string tar = filestest::MakeTar({
            {"hmscripttest/both.lua", "loaded_from = 'pack'"},
            {"hmscripttest/broken.lua", "loaded_from = = 1"},
            {"hmscripttest/fails.lua", "error('packed failure')"},
        });
        return PackedFiles::Instance().AddTarBytes("hmscripttest.tar", filestest::Bytes(tar), tar.size());
    }();
    ASSERT_TRUE(added);

    // The same relative names on disk, in the folder the tests run in.
    fs::create_directories("hmscripttest");
    { std::ofstream("hmscripttest/both.lua") << "loaded_from = 'disk'"; }
    { std::ofstream("hmscripttest/disk_only.lua") << "error('disk failure')"; }

    RunLuaFile("hmscripttest/both.lua");
    EXPECT_EQ("pack", global("loaded_from"));
    RunLuaFile("HMScriptTest\\Both.LUA"); // the pack lookup normalises the name
    EXPECT_EQ("pack", global("loaded_from"));
    // loaded_from already held 'pack' before the second load. Only together with the empty report
    // list does it show that the odd spelling was found in the pack and not on disk.
    EXPECT_EQ(0u, reports.size()) << reports.all();

    RunLuaFile("hmscripttest/broken.lua");
    RunLuaFile("hmscripttest/fails.lua");
    RunLuaFile("HMScriptTest/Disk_Only.LUA");
    // The folder goes before the first ASSERT, which would leave the test early and skip the
    // removal.
    fs::remove_all("hmscripttest");

    ASSERT_EQ(3u, reports.size());
    EXPECT_EQ("LUA: Compile error", reports[0].caption);
    // A pack member is compiled from memory, so Lua shows its name in the [string "..."] form,
    // unlike a disk file.
    EXPECT_TRUE(StartsWith(reports[0].text, "File: hmscripttest/broken.lua\n[string \"hmscripttest/broken.lua\"]:1:"))
        << reports[0].text;
    EXPECT_EQ("LUA: Runtime error", reports[1].caption);
    EXPECT_EQ("File: hmscripttest/fails.lua\n[string \"hmscripttest/fails.lua\"]:1: packed failure", reports[1].text);
    EXPECT_EQ("LUA: Runtime error", reports[2].caption);
    // The heading repeats the name as requested, while Lua's position shows the name under which
    // the file was found on disk.
    EXPECT_EQ("File: HMScriptTest/Disk_Only.LUA\nhmscripttest/disk_only.lua:1: disk failure", reports[2].text);
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(ScriptLua, StrictGlobalTableReportsInsteadOfEscaping)
{
    // With this metatable merely reading an undefined global raises an error, so the lookup of a
    // function must itself run in a protected call. Otherwise the error would reach Lua's panic
    // handler and end the process.
    RunLuaString("setmetatable(_G, {__index = function(_, name) error('undeclared ' .. name, 2) end})");
    CallLuaFunction("missing");
    CallLuaFunctionWithMessage("missingHandler", Message("M"));
    int number = 0;
    EXPECT_FALSE(Core::CallLuaFunctionForInt("GetFadeScreensNumber", number));
    EXPECT_FALSE(Core::IsLuaFunction("missing"));
    // Four lookups leave three reports, so one of the last two calls answers false without
    // reporting.
    ASSERT_EQ(3u, reports.size());
    EXPECT_EQ("LUA: Call error [missing]", reports[0].caption);
    EXPECT_NE(std::string::npos, reports[0].text.find("undeclared missing"));
    EXPECT_EQ("LUA: Error in function missingHandler", reports[1].caption);
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(ScriptLua, MainThreadPutsCallsAsideWhileAnotherThreadIsInside)
{
    RunLuaString("order = '' function add(m) order = order .. m:getPublisher() end "
                 "function addC() order = order .. 'c' end function GetFadeScreensNumber() return 1 end");
    std::mutex m;
    std::condition_variable cv;
    bool holding = false;
    bool release = false;
    // Holds the Lua lock until release is set. The checks up to the join use EXPECT and not
    // ASSERT, because returning early would destroy a joinable thread and terminate the program.
    std::thread loader([&] {
        Core::LuaLock lock; // as a loader thread running a long script
        std::unique_lock<std::mutex> guard(m);
        holding = true;
        cv.notify_all();
        cv.wait(guard, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> guard(m);
        // Waiting for holding guarantees that the lock is taken before the first call below, so
        // the outcome does not depend on timing.
        cv.wait(guard, [&] { return holding; });
    }
    RunLuaString("order = order .. 'a'");
    // The message is a temporary that is gone after this statement, so the call put aside has to
    // keep its own copy.
    CallLuaFunctionWithMessage("add", Message("b"));
    CallLuaFunction("addC");
    int number = 0;
    // These two need an answer at once and cannot be put aside. They return false while the state
    // is busy and do not add to the three waiting calls, although both functions exist.
    EXPECT_FALSE(Core::CallLuaFunctionForInt("GetFadeScreensNumber", number));
    EXPECT_FALSE(Core::IsLuaFunction("addC"));
    EXPECT_EQ(3u, Core::DeferredLuaCallCount());
    Core::RunDeferredLuaCalls(); // still busy: nothing runs
    EXPECT_EQ(3u, Core::DeferredLuaCallCount());
    {
        // The flag is changed under the mutex so that the loader cannot miss the wake-up between
        // testing it and going to sleep.
        std::lock_guard<std::mutex> guard(m);
        release = true;
    }
    cv.notify_all();
    loader.join();

    // Releasing the lock does not by itself run anything: the waiting calls stay queued until the
    // main thread enters Lua again.
    EXPECT_EQ("", global("order"));
    RunLuaString("order = order .. 'd'"); // the next entry first runs what waits
    EXPECT_EQ(0u, Core::DeferredLuaCallCount());
    // The waiting calls ran in the order they were made, a, b, c, and before the text that
    // triggered them.
    EXPECT_EQ("abcd", global("order"));
    Core::RunDeferredLuaCalls();
    EXPECT_EQ(0u, reports.size()) << reports.all();
}

TEST_F(ScriptLua, LoaderScriptPostsAndSchedulesWhileFramesRun)
{
    // A loading script puts messages and schedules jobs while the main
    // thread runs frames: timed jobs, delivery, posted messages moved on.
    const int rounds = 2000;
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        RunLuaString("for i = 1, " + std::to_string(rounds) + " do "
                     "messageManager:putMessage(Message('Now')) "
                     "messageManager:putMessage(Message('post:Later')) "
                     "timeMachine:doMessage(Message('Timed'), 0) "
                     "if i % 100 == 0 then timeMachine:doString('ran = (ran or 0) + 1', 0) end "
                     "end");
        // Set only after the whole script has returned, so the frame loop ends when nothing more
        // can be added.
        loaded = true;
    });
    std::map<std::string, int> delivered;
    // One frame runs the due jobs, delivers messages until the queue is empty, moves the posted
    // ones on for the next frame and then runs the Lua calls put aside because the loader held the
    // state.
    auto frame = [&] {
        Core::timeMachine.Update(0.016f);
        // Only this thread takes messages out, so a queue found non-empty here still has one for
        // PopMessage even while the loader adds more.
        while (!Core::messageManager.isEmpty())
            ++delivered[Core::messageManager.PopMessage().getPublisher()];
        Core::messageManager.MovePosted();
        Core::RunDeferredLuaCalls();
    };
    while (!loaded)
        frame();
    loader.join();
    // Two more frames are needed after the join: the first runs the last jobs and moves the last
    // posted messages, the second delivers those.
    frame();
    frame();
    EXPECT_EQ(rounds, delivered["Now"]);
    EXPECT_EQ(rounds, delivered["Later"]);
    EXPECT_EQ(rounds, delivered["Timed"]);
    // One text job per 100 rounds gives 2000 / 100 = 20.
    EXPECT_EQ(std::to_string(rounds / 100), global("ran"));
    EXPECT_EQ(0u, Core::timeMachine.waitingCount());
    EXPECT_EQ(0u, reports.size()) << reports.all();
}

// Does without the fixture, which would register the classes. Passing the message to Lua then
// fails, and the failure has to be reported like any other and leave the stack level.
TEST(ScriptLuaBare, MessageToAStateWithoutTheScriptClassesIsReported)
{
    ScriptReportCapture reports;
    lua_State* L = Core::OpenLuaState(); // the classes are not registered
    RunLuaString("function handler(m) end");
    CallLuaFunctionWithMessage("handler", Message("M"));
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("LUA: Error in function handler", reports[0].caption);
    EXPECT_EQ(0, lua_gettop(L));
    Core::CloseLuaState();
    RunLuaString("x = 1"); // no state: logged, nothing else
    EXPECT_EQ(1u, reports.size());
}

TEST_F(ScriptLua, MathRandomDrawsFromTheEngineGenerator)
{
    RunLuaString("math.randomseed(1234) r0 = math.random() r1 = math.random(6) r2 = math.random(10, 12)");
    // Seeding again with the same number restarts the sequence, so the draws below repeat the ones
    // the script made. They must stay in the same order, one draw for each math.random call.
    SeedRandom(1234);
    // The remainder is at most 32766, so the fraction stays below 1. Multiplied by 6 and truncated
    // it gives 0 to 5, plus 1 a die roll of 1 to 6. The range 10 to 12 has 3 values, so it uses a
    // factor of 3 and an offset of 10.
    const double r0 = static_cast<double>(RandomDraw() % 32767) / 32767.0;
    const double r1 = static_cast<double>(RandomDraw() % 32767) / 32767.0;
    const double r2 = static_cast<double>(RandomDraw() % 32767) / 32767.0;
    lua_getglobal(L, "r0");
    // Read as a number and not through global(), whose text form would lose digits.
    EXPECT_DOUBLE_EQ(r0, lua_tonumber(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(std::to_string(static_cast<int>(r1 * 6) + 1), global("r1"));
    EXPECT_EQ(std::to_string(static_cast<int>(r2 * 3) + 10), global("r2"));
    // The lower bound lies above the upper one, which must raise an error and not return a number.
    RunLuaString("math.random(3, 1)");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].text.find("interval is empty"));
}
