#include "core/LuaBridge.h"
#include "core/StartFailure.h"
#include "core/ScriptStack.h"

#include "core/DiskIndex.h"
#include "core/Log.h"
#include "core/PackedFiles.h"
#include "core/Random.h"
#include "core/ScriptApi.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <deque>
#include <exception>
#include <thread>
#include <utility>

namespace {

lua_State* engineState = nullptr;
std::thread::id mainThread;

// Calls of the main thread put aside while another thread was inside the
// state. Guarded by its own small lock, never held while a call runs.
std::mutex deferredLock;
std::deque<std::function<void()>> deferred;
// The queue's length, read without the lock on every entry.
std::atomic<std::size_t> deferredCount{0};

// Entry into the state for one bridge operation. On the main thread it only
// tries the lock; when another thread holds it, entered() is false and the
// caller puts its call aside. Other threads wait. Once inside, the main
// thread first runs what it put aside earlier, so calls keep their order.
// Depth of the main thread's nested entries: calls put aside run only at
// the outermost one, never in the middle of a running script.
int mainDepth = 0;

class Entry {
public:
    Entry() : _main(std::this_thread::get_id() == mainThread), _lock(Core::LuaMutex(), std::defer_lock)
    {
        if (_main) {
            if (_lock.try_lock()) {
                ++mainDepth;
            }
        } else {
            _lock.lock();
        }
    }
    ~Entry()
    {
        if (_main && _lock.owns_lock()) {
            --mainDepth;
        }
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    bool entered() const { return _lock.owns_lock(); }
    void runDeferred();

private:
    bool _main;
    std::unique_lock<std::recursive_mutex> _lock;
};

bool runningDeferred = false;

void Entry::runDeferred()
{
    if (!_main || mainDepth != 1 || runningDeferred || deferredCount.load(std::memory_order_acquire) == 0) {
        return;
    }
    runningDeferred = true;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> guard(deferredLock);
            if (deferred.empty()) {
                break;
            }
            call = std::move(deferred.front());
            deferred.pop_front();
            deferredCount.store(deferred.size(), std::memory_order_release);
        }
        call();
    }
    runningDeferred = false;
}

void Defer(std::function<void()> call)
{
    std::lock_guard<std::mutex> guard(deferredLock);
    deferred.push_back(std::move(call));
    deferredCount.store(deferred.size(), std::memory_order_release);
}

// Names of Lua 5.1 that the 5.2 library (built with its 5.1 compatibility)
// no longer has. getfenv and setfenv work on a function's _ENV upvalue.
const char compat51[] = R"LUA(
if table.getn == nil then table.getn = function(t) return #t end end
if math.mod == nil then math.mod = math.fmod end
if string.gfind == nil then string.gfind = string.gmatch end
if getfenv == nil then
  local function envIndex(f)
    local i = 1
    while true do
      local name = debug.getupvalue(f, i)
      if name == "_ENV" then return i end
      if name == nil then return nil end
      i = i + 1
    end
  end
  local function resolve(f)
    if type(f) == "number" then
      if f == 0 then return nil end
      local info = debug.getinfo(f + 2, "f")
      return info and info.func
    end
    return f
  end
  getfenv = function(f)
    f = resolve(f or 1)
    local i = f and envIndex(f)
    if i then
      local _, env = debug.getupvalue(f, i)
      return env
    end
    return _G
  end
  setfenv = function(f, env)
    f = resolve(f)
    local i = f and envIndex(f)
    if i then debug.upvaluejoin(f, i, function() return env end, 1) end
    return f
  end
end
)LUA";

// math.random and math.randomseed over the engine's 15-bit generator (one
// state per thread), with the results of the 5.1 library.
int ScriptRandom(lua_State* L)
{
    const int maxDraw = 32767;
    const lua_Number r = static_cast<lua_Number>(RandomDraw() % maxDraw) / static_cast<lua_Number>(maxDraw);
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, r);
        break;
    case 1: {
        const lua_Number upper = static_cast<lua_Number>(luaL_checkinteger(L, 1));
        luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
        lua_pushnumber(L, std::floor(r * upper) + 1);
        break;
    }
    case 2: {
        const lua_Number lower = static_cast<lua_Number>(luaL_checkinteger(L, 1));
        const lua_Number upper = static_cast<lua_Number>(luaL_checkinteger(L, 2));
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        lua_pushnumber(L, std::floor(r * (upper - lower + 1)) + lower);
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int ScriptRandomSeed(lua_State* L)
{
    SeedRandom(static_cast<std::uint32_t>(luaL_checkinteger(L, 1)));
    return 0;
}

void InstallScriptRandom(lua_State* L)
{
    lua_getglobal(L, "math");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, ScriptRandom);
        lua_setfield(L, -2, "random");
        lua_pushcfunction(L, ScriptRandomSeed);
        lua_setfield(L, -2, "randomseed");
    }
    lua_pop(L, 1);
}

int ToStringProtected(lua_State* L)
{
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

// Takes the error value from the top of the stack, pops it and returns it as
// text. Strings and numbers are used as they are; any other value is shown
// through tostring (its __tostring when it has one), run in protected mode so
// that a failing __tostring cannot escape.
std::string TakeErrorText(lua_State* L)
{
    std::string text;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        std::size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        text.assign(s, length);
    } else {
        const std::string typeName = luaL_typename(L, -1);
        lua_pushcfunction(L, ToStringProtected);
        lua_pushvalue(L, -2);
        if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
            text = std::string("(error object is a ") + typeName + " value: " + lua_tostring(L, -1) + ")";
        } else {
            text = std::string("(error object is a ") + typeName + " value)";
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return text;
}

void Report(const std::string& caption, const std::string& text) { ShowError(caption, text); }

// A script file that does not load or run. During the game's start that
// stops the start (told once, with the file and line the error names);
// otherwise it is reported as any script error.
void ReportFileError(const std::string& caption, const std::string& path, const std::string& error)
{
    const std::string text = "File: " + path + "\n" + error;
    std::string file = path, reason = error;
    int line = 0;
    // Lua shortens long names to their end behind "...".
    if (Core::SplitScriptError(error, file, line, reason) && file.compare(0, 3, "...") == 0 &&
        path.size() >= file.size() - 3 && path.compare(path.size() - (file.size() - 3), file.size() - 3, file, 3) == 0)
        file = path;
    if (Core::StopStart(file, line, reason))
        appLog.WriteError(caption, text);
    else
        Report(caption, text);
}

// Keeps the stack as high after an operation as before it, whatever the
// operation left there.
class StackKeeper {
public:
    explicit StackKeeper(lua_State* L) : _L(L), _top(lua_gettop(L)) {}
    ~StackKeeper() { lua_settop(_L, _top); }

private:
    lua_State* _L;
    int _top;
};

lua_State* StateOrLog(const char* what)
{
    if (!engineState) {
        appLog.LogError(std::string("No script state for ") + (what ? what : "a call"));
    }
    return engineState;
}

int GetGlobalProtected(lua_State* L)
{
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}

// Below its arguments: a light userdata holding the name of a global. Reads
// that global and calls it with the arguments; returns what it returns.
// Run in protected mode, one protected call covers both the read (a global
// table guarded by metamethods, as "strict" scripts have, may raise) and the
// call.
int CallGlobal(lua_State* L)
{
    lua_getglobal(L, static_cast<const char*>(lua_touserdata(L, 1)));
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Calls the global `name` with the `arguments` values on top of the stack in
// protected mode, without a message handler. Leaves `results` values in
// place of the arguments, or nothing when the call failed: then the caption
// is made (only then) and the error reported. While the global table has no
// metatable, reading it runs no script and cannot fail, so the global is read
// directly and only the call is protected; otherwise the read and the call
// run in one protected call.
template <class Caption>
bool CallGlobalProtected(lua_State* L, const char* name, int arguments, int results, Caption caption)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (!lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, name);
        lua_replace(L, -2);
        if (arguments > 0)
            lua_insert(L, -1 - arguments);
    } else {
        lua_pop(L, 2);
        lua_pushcfunction(L, CallGlobal);
        lua_pushlightuserdata(L, const_cast<char*>(name));
        if (arguments > 0) {
            lua_insert(L, -2 - arguments);
            lua_insert(L, -2 - arguments);
        }
        ++arguments;
    }
    if (lua_pcall(L, arguments, results, 0) != LUA_OK) {
        Report(caption(), TakeErrorText(L));
        return false;
    }
    return true;
}

std::string CallErrorCaption(const char* name)
{
    return std::string("LUA: Call error [") + name + "]";
}

// Runs work(L) inside the state, leaving the stack as it was (work that
// leaves it so itself says Keep = false). On the main thread, while another
// thread is inside, the call that later() makes is put aside instead and runs
// at the main thread's next entry (later() runs only then, so that a call
// that is not put aside copies nothing). `what` names the operation when
// there is no state.
template <bool Keep = true, class Later, class Work>
void RunInState(const char* what, Later later, Work work)
{
    Entry entry;
    if (!entry.entered()) {
        Defer(later());
        return;
    }
    entry.runDeferred();
    lua_State* L = StateOrLog(what);
    if (!L) {
        return;
    }
    if (Keep) {
        StackKeeper keep(L);
        work(L);
    } else {
        work(L);
    }
}

} // namespace

namespace Core {

lua_State* GetLuaState() { return engineState; }

std::recursive_mutex& LuaMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

lua_State* NewLuaState()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    OpenScriptBindingLayer(L);
    if (luaL_loadbuffer(L, compat51, sizeof(compat51) - 1, "=compat51") != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK) {
        appLog.LogError("Lua 5.1 names not set up: " + TakeErrorText(L));
    }
    InstallScriptRandom(L);
    return L;
}

lua_State* OpenLuaState()
{
    LuaLock lock;
    CloseLuaState();
    lua_State* L = NewLuaState();
    engineState = L;
    mainThread = std::this_thread::get_id();
    return L;
}

void CloseLuaState()
{
    LuaLock lock;
    {
        std::lock_guard<std::mutex> guard(deferredLock);
        deferred.clear();
    }
    if (engineState) {
        lua_close(engineState);
        engineState = nullptr;
    }
}

void RunDeferredLuaCalls()
{
    Entry entry;
    if (entry.entered()) {
        entry.runDeferred();
    }
}

std::size_t DeferredLuaCallCount()
{
    std::lock_guard<std::mutex> guard(deferredLock);
    return deferred.size();
}

bool IsLuaFunction(const char* name)
{
    Entry entry;
    lua_State* L = engineState;
    if (!entry.entered() || !L || !name) {
        return false;
    }
    StackKeeper keep(L);
    lua_pushcfunction(L, GetGlobalProtected);
    lua_pushstring(L, name);
    return lua_pcall(L, 1, 1, 0) == LUA_OK && lua_isfunction(L, -1);
}

bool CallLuaFunctionForInt(const char* name, int& result)
{
    Entry entry;
    if (!entry.entered()) {
        return false;
    }
    entry.runDeferred();
    lua_State* L = StateOrLog(name);
    if (!L || !name) {
        return false;
    }
    StackKeeper keep(L);
    if (!CallGlobalProtected(L, name, 0, 1, [name] { return CallErrorCaption(name); })) {
        return false;
    }
    if (!lua_isnumber(L, -1)) {
        return false;
    }
    result = static_cast<int>(lua_tointeger(L, -1));
    return true;
}

void CallLuaFunctionWithInt(const char* name, int value)
{
    if (!name) {
        return;
    }
    RunInState(
        name,
        [name, value]() -> std::function<void()> {
            const std::string copy = name;
            return [copy, value] { CallLuaFunctionWithInt(copy.c_str(), value); };
        },
        [&](lua_State* L) {
            lua_pushinteger(L, value);
            CallGlobalProtected(L, name, 1, 0, [name] { return CallErrorCaption(name); });
        });
}

void RunInLuaState(const char* what, std::function<void()> later, const std::function<void(lua_State*)>& work)
{
    RunInState(what, [&later] { return std::move(later); }, work);
}

bool RunInLuaStateNow(const char* what, const std::function<void(lua_State*)>& work)
{
    Entry entry;
    if (!entry.entered()) {
        return false;
    }
    entry.runDeferred();
    lua_State* L = StateOrLog(what);
    if (!L) {
        return false;
    }
    StackKeeper keep(L);
    work(L);
    return true;
}

std::string TakeLuaErrorText(lua_State* L) { return TakeErrorText(L); }

int EngineCallsOnStack(lua_State* L)
{
    int count = 0;
    lua_Debug frame;
    for (int level = 0; lua_getstack(L, level, &frame); ++level) {
        if (!lua_getinfo(L, "Sf", &frame))
            continue;
        const bool engine = frame.what && std::strcmp(frame.what, "C") == 0 && lua_tocfunction(L, -1) != &CallGlobal;
        lua_pop(L, 1);
        if (engine)
            ++count;
    }
    return count;
}

} // namespace Core

void RunLuaFile(const std::string& path)
{
    auto later = [&path]() -> std::function<void()> { return [path] { RunLuaFile(path); }; };
    RunInState(path.c_str(), later, [&](lua_State* L) {
        int status;
        const PackedFiles& packs = PackedFiles::Instance();
        PackMember member;
        if (packs.PacksPresent() && packs.Load(path, member)) {
            // A pack member is a string chunk named by the path as given.
            status = luaL_loadbuffer(L, reinterpret_cast<const char*>(member.data),
                                     static_cast<std::size_t>(member.size), path.c_str());
            packs.Release(path);
        } else {
            // The file loader names the chunk after the file; a name written
            // with another case or "\" separators is found by its disk spelling.
            const std::string diskName = FindDiskPath(path);
            status = luaL_loadfile(L, diskName.empty() ? path.c_str() : diskName.c_str());
        }
        if (status != LUA_OK) {
            ReportFileError("LUA: Compile error", path, TakeErrorText(L));
            return;
        }
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            ReportFileError("LUA: Runtime error", path, TakeErrorText(L));
        }
    });
}

void RunLuaString(const std::string& text)
{
    auto later = [&text]() -> std::function<void()> { return [text] { RunLuaString(text); }; };
    RunInState("script text", later, [&](lua_State* L) {
        if (luaL_loadbuffer(L, text.data(), text.size(), text.c_str()) != LUA_OK ||
            lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            Report("LUA: DoString call error", TakeErrorText(L) + "\nString: " + text);
        }
    });
}

void CallLuaFunction(const char* name)
{
    if (!name) {
        return;
    }
    RunInState<false>(
        name,
        [name]() -> std::function<void()> {
            const std::string copy = name;
            return [copy] { CallLuaFunction(copy.c_str()); };
        },
        [name](lua_State* L) { CallGlobalProtected(L, name, 0, 0, [name] { return CallErrorCaption(name); }); });
}

void CallLuaFunctionWithMessage(const char* name, Message message)
{
    if (!name) {
        return;
    }
    RunInState(
        name,
        [name, &message]() -> std::function<void()> {
            const std::string copy = name;
            return [copy, message] { CallLuaFunctionWithMessage(copy.c_str(), message); };
        },
        [&](lua_State* L) {
            auto caption = [name] { return std::string("LUA: Error in function ") + name; };
            try {
                Core::PushMessageCopy(L, message);
            } catch (const std::exception& e) {
                // The script classes are not registered in this state.
                Report(caption(), e.what());
                return;
            }
            CallGlobalProtected(L, name, 1, 0, caption);
        });
}

MessageFunc::~MessageFunc() = default;

void MessageFunc::operator()(const Message&) {}

LuaHandlerFunc::LuaHandlerFunc(const std::string& functionName) : _function(functionName) {}

void LuaHandlerFunc::operator()(const Message& message)
{
    CallLuaFunctionWithMessage(_function.c_str(), message);
}
