#include "core/LuaBridge.h"

#include "core/Log.h"
#include "core/Random.h"
#include "core/ScriptApi.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

lua_State* engineState = nullptr;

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

// The bytes of a pack member, when the packs hold the file.
bool ReadPackedMember(const std::string&, std::string&) { return false; }

// The disk name of a script file.
std::string ResolveDiskName(const std::string& path) { return path; }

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
        appLog.LogError(std::string("No script state for ") + what);
    }
    return engineState;
}

// Calls the function below its arguments in protected mode, without a
// message handler; a failure is reported under the caption.
bool CallProtected(lua_State* L, int arguments, int results, const std::string& caption)
{
    if (lua_pcall(L, arguments, results, 0) != LUA_OK) {
        Report(caption, TakeErrorText(L));
        return false;
    }
    return true;
}

} // namespace

namespace Core {

lua_State* GetLuaState() { return engineState; }

std::recursive_mutex& LuaMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

lua_State* OpenLuaState()
{
    LuaLock lock;
    CloseLuaState();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    OpenScriptBindingLayer(L);
    if (luaL_loadbuffer(L, compat51, sizeof(compat51) - 1, "=compat51") != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK) {
        appLog.LogError("Lua 5.1 names not set up: " + TakeErrorText(L));
    }
    InstallScriptRandom(L);
    engineState = L;
    return L;
}

void CloseLuaState()
{
    LuaLock lock;
    if (engineState) {
        lua_close(engineState);
        engineState = nullptr;
    }
}

bool IsLuaFunction(const char* name)
{
    LuaLock lock;
    lua_State* L = engineState;
    if (!L || !name) {
        return false;
    }
    StackKeeper keep(L);
    lua_getglobal(L, name);
    return lua_isfunction(L, -1);
}

bool CallLuaFunctionForInt(const char* name, int& result)
{
    LuaLock lock;
    lua_State* L = StateOrLog(name);
    if (!L) {
        return false;
    }
    StackKeeper keep(L);
    lua_getglobal(L, name);
    if (!CallProtected(L, 0, 1, std::string("LUA: Call error [") + name + "]")) {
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
    LuaLock lock;
    lua_State* L = StateOrLog(name);
    if (!L) {
        return;
    }
    StackKeeper keep(L);
    lua_getglobal(L, name);
    lua_pushinteger(L, value);
    CallProtected(L, 1, 0, std::string("LUA: Call error [") + name + "]");
}

} // namespace Core

void RunLuaFile(const std::string& path)
{
    Core::LuaLock lock;
    lua_State* L = StateOrLog(path.c_str());
    if (!L) {
        return;
    }
    StackKeeper keep(L);
    int status;
    std::string packed;
    if (ReadPackedMember(path, packed)) {
        // A pack member is a string chunk named by the path as given.
        status = luaL_loadbuffer(L, packed.data(), packed.size(), path.c_str());
    } else {
        status = luaL_loadfile(L, ResolveDiskName(path).c_str());
    }
    if (status != LUA_OK) {
        Report("LUA: Compile error", "File: " + path + "\n" + TakeErrorText(L));
        return;
    }
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        Report("LUA: Runtime error", "File: " + path + "\n" + TakeErrorText(L));
    }
}

void RunLuaString(const std::string& text)
{
    Core::LuaLock lock;
    lua_State* L = StateOrLog("script text");
    if (!L) {
        return;
    }
    StackKeeper keep(L);
    if (luaL_loadbuffer(L, text.data(), text.size(), text.c_str()) != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
        Report("LUA: DoString call error", TakeErrorText(L) + "\nString: " + text);
    }
}

void CallLuaFunction(const char* name)
{
    Core::LuaLock lock;
    lua_State* L = StateOrLog(name);
    if (!L || !name) {
        return;
    }
    StackKeeper keep(L);
    lua_getglobal(L, name);
    CallProtected(L, 0, 0, std::string("LUA: Call error [") + name + "]");
}

void CallLuaFunctionWithMessage(const char* name, Message message)
{
    Core::LuaLock lock;
    lua_State* L = StateOrLog(name);
    if (!L || !name) {
        return;
    }
    StackKeeper keep(L);
    lua_getglobal(L, name);
    Core::PushMessageCopy(L, message);
    CallProtected(L, 1, 0, std::string("LUA: Error in function ") + name);
}

MessageFunc::~MessageFunc() = default;

void MessageFunc::operator()(const Message&) {}

LuaHandlerFunc::LuaHandlerFunc(const std::string& functionName) : _function(functionName) {}

void LuaHandlerFunc::operator()(const Message& message)
{
    CallLuaFunctionWithMessage(_function.c_str(), message);
}
