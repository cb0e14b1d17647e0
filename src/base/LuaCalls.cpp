#include "base/LuaCalls.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <climits>
#include <cmath>
#include <exception>

// The value on top as a copy of a script Message; a copy of the set pushed
// as a script VariableSet (wrap_LuaCalls.cpp).
bool TopAsMessage(lua_State* L, Message& out);
void PushVariablesCopy(lua_State* L, const VariableSet& variables);

namespace {

// Runs inside the protected call, so that a guarded global table (a strict
// script that raises on unknown names) is caught like any error of the
// called function. Arguments: the function's name and, when there is one,
// its argument; the number of results wanted is the upvalue.
int CallNamed(lua_State* L)
{
    const int results = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    const int arguments = lua_gettop(L) - 1;
    lua_getglobal(L, lua_tostring(L, 1));
    if (arguments > 0)
        lua_pushvalue(L, 2);
    lua_call(L, arguments > 0 ? 1 : 0, results);
    return results;
}

// One protected call of `name` with the argument bytes (none for a null
// argument). True when it ran; on failure the error is reported and taken
// off the stack. On success the results are left on the stack.
bool ProtectedCall(lua_State* L, const char* name, const std::string* argument, int results)
{
    lua_pushinteger(L, results);
    lua_pushcclosure(L, CallNamed, 1);
    lua_pushstring(L, name);
    if (argument)
        lua_pushlstring(L, argument->data(), argument->size());
    if (lua_pcall(L, argument ? 2 : 1, results, 0) != LUA_OK) {
        const std::string text = Core::TakeLuaErrorText(L);
        ShowError(std::string("LUA: Error in function ") + name, text);
        return false;
    }
    return true;
}

// The number on top as an int, truncated toward zero; values beyond the
// int range are held at its ends. False for anything but a number.
bool TopAsInt(lua_State* L, int& value)
{
    if (lua_type(L, -1) != LUA_TNUMBER) {
        return false;
    }
    const double number = lua_tonumber(L, -1);
    if (std::isnan(number)) {
        return false;
    }
    if (number >= static_cast<double>(INT_MAX)) {
        value = INT_MAX;
    } else if (number <= static_cast<double>(INT_MIN)) {
        value = INT_MIN;
    } else {
        value = static_cast<int>(number);
    }
    return true;
}

int CallForInt(const char* name, const std::string* argument, bool* failed)
{
    int answer = 0;
    bool ok = false;
    if (name) {
        Core::RunInLuaStateNow(name, [&](lua_State* L) {
            const int top = lua_gettop(L);
            // A failure is followed by one more call, which then answers.
            if (!ProtectedCall(L, name, argument, 1) && !ProtectedCall(L, name, argument, 1)) {
                return;
            }
            ok = TopAsInt(L, answer);
            if (!ok) {
                appLog.LogError(std::string("LUA: Function ") + name + " did not answer a number");
            }
            lua_settop(L, top);
        });
    }
    if (failed) {
        *failed = !ok;
    }
    return ok ? answer : 0;
}

void CallForNothing(const char* name, const std::string& argument)
{
    if (!name) {
        return;
    }
    const std::string copy = name;
    Core::RunInLuaState(
        name, [copy, argument] { CallForNothing(copy.c_str(), argument); },
        [&](lua_State* L) { ProtectedCall(L, name, &argument, 0); });
}

// Runs inside the protected call like CallNamed, with a number argument.
int CallNamedWithNumber(lua_State* L)
{
    lua_getglobal(L, lua_tostring(L, 1));
    lua_pushvalue(L, 2);
    lua_call(L, 1, 0);
    return 0;
}

void CallForNothingWithFloat(const char* name, float value)
{
    if (!name) {
        return;
    }
    const std::string copy = name;
    Core::RunInLuaState(
        name, [copy, value] { CallForNothingWithFloat(copy.c_str(), value); },
        [&](lua_State* L) {
            lua_pushcfunction(L, CallNamedWithNumber);
            lua_pushstring(L, name);
            lua_pushnumber(L, value);
            if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
                const std::string text = Core::TakeLuaErrorText(L);
                ShowError(std::string("LUA: Error in function ") + name, text);
            }
        });
}

// Runs inside the protected call like CallNamed, with a number argument and
// one result.
int CallNamedWithNumberForResult(lua_State* L)
{
    lua_getglobal(L, lua_tostring(L, 1));
    lua_pushvalue(L, 2);
    lua_call(L, 1, 1);
    return 1;
}

bool ProtectedCallWithNumber(lua_State* L, const char* name, int argument)
{
    lua_pushcfunction(L, CallNamedWithNumberForResult);
    lua_pushstring(L, name);
    lua_pushnumber(L, lua_Number(argument));
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
        const std::string text = Core::TakeLuaErrorText(L);
        ShowError(std::string("LUA: Error in function ") + name, text);
        return false;
    }
    return true;
}

Message CallForMessage(const char* name, const int* argument)
{
    Message answer("");
    bool ok = false;
    if (name) {
        Core::RunInLuaStateNow(name, [&](lua_State* L) {
            const int top = lua_gettop(L);
            auto call = [&] {
                return argument ? ProtectedCallWithNumber(L, name, *argument) : ProtectedCall(L, name, nullptr, 1);
            };
            // A failure is followed by one more call, which then answers.
            if (!call() && !call())
                return;
            ok = TopAsMessage(L, answer);
            lua_settop(L, top);
        });
    }
    if (!ok && name)
        appLog.LogError(std::string("LUA: Function ") + name + " did not answer a Message");
    return ok ? answer : Message("");
}

// Runs inside the protected call like CallNamed: the function's name, then
// its one argument already pushed; `results` is the upvalue.
int CallNamedWithValue(lua_State* L)
{
    const int results = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    lua_getglobal(L, lua_tostring(L, 1));
    lua_pushvalue(L, 2);
    lua_call(L, 1, results);
    return results;
}

void CallForNothingWithVariables(const char* name, const VariableSet& variables)
{
    if (!name)
        return;
    const std::string copy = name;
    Core::RunInLuaState(
        name, [copy, variables] { CallForNothingWithVariables(copy.c_str(), variables); },
        [&](lua_State* L) {
            const int top = lua_gettop(L);
            lua_pushinteger(L, 0);
            lua_pushcclosure(L, CallNamedWithValue, 1);
            lua_pushstring(L, name);
            try {
                PushVariablesCopy(L, variables);
            } catch (const std::exception& e) {
                // The script classes are not registered in this state.
                lua_settop(L, top);
                ShowError(std::string("LUA: Error in function ") + name, e.what());
                return;
            }
            if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
                const std::string text = Core::TakeLuaErrorText(L);
                ShowError(std::string("LUA: Error in function ") + name, text);
            }
            lua_settop(L, top);
        });
}

std::string CText(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

int CallLuaIntFunction(const char* name, const char* argument, bool* failed)
{
    const std::string text = CText(argument);
    return CallForInt(name, &text, failed);
}

int CallLuaIntFunctionWithString(const char* name, const std::string& argument, bool* failed)
{
    return CallForInt(name, &argument, failed);
}

int CallLuaIntFunctionNoArgs(const char* name, bool* failed)
{
    return CallForInt(name, nullptr, failed);
}

void CallLuaFunctionWithText(const char* name, const char* argument) { CallForNothing(name, CText(argument)); }

void CallLuaFunctionWithString(const char* name, const std::string& argument) { CallForNothing(name, argument); }

void CallLuaFunctionWithFloat(const char* name, float value) { CallForNothingWithFloat(name, value); }

float CallLuaFloatFunction(const char* name, const char* argument)
{
    double answer = 0.0;
    bool ok = false;
    if (name) {
        const std::string text = CText(argument);
        Core::RunInLuaStateNow(name, [&](lua_State* L) {
            const int top = lua_gettop(L);
            if (ProtectedCall(L, name, &text, 1) || ProtectedCall(L, name, &text, 1)) {
                ok = lua_type(L, -1) == LUA_TNUMBER && std::isfinite(lua_tonumber(L, -1)) &&
                     std::fabs(lua_tonumber(L, -1)) <= 3.0e38;
                if (ok) {
                    answer = lua_tonumber(L, -1);
                } else {
                    appLog.LogError(std::string("LUA: Function ") + name + " did not answer a finite number");
                }
            }
            lua_settop(L, top);
        });
    }
    return ok ? static_cast<float>(answer) : 0.0f;
}

std::string CallLuaStringFunctionWithInt(const char* name, int argument)
{
    std::string answer;
    bool ok = false;
    if (name) {
        Core::RunInLuaStateNow(name, [&](lua_State* L) {
            const int top = lua_gettop(L);
            if (ProtectedCallWithNumber(L, name, argument) || ProtectedCallWithNumber(L, name, argument)) {
                if (lua_type(L, -1) == LUA_TSTRING) {
                    std::size_t length = 0;
                    const char* text = lua_tolstring(L, -1, &length);
                    answer.assign(text, length);
                    ok = true;
                }
            }
            lua_settop(L, top);
        });
    }
    if (!ok && name)
        appLog.LogError(std::string("LUA: Function ") + name + " did not answer a text for " +
                        std::to_string(argument));
    return ok ? answer : std::string();
}

Message CallLuaFunctionForResult(const char* name) { return CallForMessage(name, nullptr); }

Message CallLuaFunctionWithArgForResult(const char* name, int argument) { return CallForMessage(name, &argument); }

void CallLuaFunctionWithVariables(const char* name, const VariableSet& variables)
{
    CallForNothingWithVariables(name, variables);
}

std::string CallLuaStringFunctionWithFloat(const char* name, float value)
{
    std::string answer;
    bool ok = false;
    if (name) {
        Core::RunInLuaStateNow(name, [&](lua_State* L) {
            const int top = lua_gettop(L);
            auto call = [&] {
                lua_pushinteger(L, 1);
                lua_pushcclosure(L, CallNamedWithValue, 1);
                lua_pushstring(L, name);
                lua_pushnumber(L, value);
                if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
                    const std::string text = Core::TakeLuaErrorText(L);
                    ShowError(std::string("LUA: Error in function ") + name, text);
                    return false;
                }
                return true;
            };
            // A failure is followed by one more call, which then answers.
            if (call() || call()) {
                ok = lua_type(L, -1) == LUA_TSTRING;
                if (ok) {
                    std::size_t size = 0;
                    const char* text = lua_tolstring(L, -1, &size);
                    answer.assign(text, size);
                } else {
                    appLog.LogError(std::string("LUA: Function ") + name + " did not answer a text");
                }
            }
            lua_settop(L, top);
        });
    }
    return ok ? answer : std::string();
}
