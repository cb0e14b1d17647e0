// The program's way into its scripts: run a script file or script text, call a
// global script function by name, and forward layer messages to a script
// function. Every failure is reported (a red log line and the error box) and
// the program carries on; nothing here throws on a script error.
//
// Threads: the one Lua state is never entered by two threads at once. Every
// operation below holds the Lua lock while it is inside the state. A thread
// other than the main one (the thread that opened the state), such as the
// loader thread, waits for the lock. The main thread never waits: when another
// thread is inside the state, the main thread's call (a message handler, a key
// script, a timed job, a transition's text) is put aside unchanged and runs,
// in the order the calls were made, the next time the main thread enters the
// state or calls RunDeferredLuaCalls. So the main loop keeps drawing during a
// threaded load, and a loader that waits for the screen's lock while inside
// the state cannot dead-lock with a main thread that holds that lock and is
// delivering a message.
#pragma once

#include "core/Message.h"

#include <functional>
#include <mutex>
#include <string>

struct lua_State;
class Layer;

namespace Core {

// The engine's Lua state (null until opened).
lua_State* GetLuaState();

// Opens a new state with the standard libraries and the binding layer, plus
// the Lua 5.1 names that scripts written for 5.1 use (table.getn, math.mod,
// string.gfind, setfenv, getfenv; unpack, loadstring and module come with the
// library's own compatibility), and makes it the engine's state. A state that
// was open before is closed.
lua_State* OpenLuaState();

// Closes the engine's state (bound objects that Lua owns are destroyed).
void CloseLuaState();

// A new state set up as OpenLuaState sets up the engine's (standard
// libraries, binding layer, Lua 5.1 names, the engine's random numbers) but
// not made the engine's: the caller owns it and closes it with lua_close.
lua_State* NewLuaState();

// The lock that keeps threads out of the state while another is inside it.
// Code that uses the state directly (not through the operations below) holds
// a LuaLock meanwhile; it waits for the lock on every thread.
std::recursive_mutex& LuaMutex();

class LuaLock {
public:
    LuaLock() : _lock(LuaMutex()) {}
    LuaLock(const LuaLock&) = delete;
    LuaLock& operator=(const LuaLock&) = delete;

private:
    std::lock_guard<std::recursive_mutex> _lock;
};

// Runs the main thread's calls that were put aside while another thread was
// inside the state; returns at once (running nothing) when the state is still
// busy. Called on the main thread, once per frame by the main loop.
void RunDeferredLuaCalls();

// Number of calls waiting to be run.
std::size_t DeferredLuaCallCount();

// True when the global `name` holds a function (false while another thread is
// inside the state).
bool IsLuaFunction(const char* name);

// Calls the global function `name` without arguments and reads its first
// result as an integer. False (result untouched) when the call fails, which
// is reported as by CallLuaFunction, when the result is not a number, or when
// another thread is inside the state.
bool CallLuaFunctionForInt(const char* name, int& result);

// Calls the global function `name` with one integer argument; failures are
// reported as by CallLuaFunction.
void CallLuaFunctionWithInt(const char* name, int value);

// Entry into the state for code outside the bridge that works on the stack
// itself. Both run `work` under the lock rules above and leave the stack as
// high as they found it. RunInLuaState puts `later` aside when the main
// thread finds another thread inside; RunInLuaStateNow never puts anything
// aside and answers false instead, as it does when there is no state (that
// case is logged, naming `what`).
void RunInLuaState(const char* what, std::function<void()> later, const std::function<void(lua_State*)>& work);
bool RunInLuaStateNow(const char* what, const std::function<void(lua_State*)>& work);

// Takes the error value left by a failed protected call from the top of the
// stack, pops it and answers it as text (values that are neither strings nor
// numbers are described, through their __tostring when they have one).
std::string TakeLuaErrorText(lua_State* L);

} // namespace Core

// Loads and runs a script file: a member of the loaded packs first, then the
// file on disk.
void RunLuaFile(const std::string& path);

// Loads and runs script text; whatever it returns is dropped.
void RunLuaString(const std::string& text);

// Calls the global script function `name` with no arguments.
void CallLuaFunction(const char* name);

// Calls the global script function `name` with a copy of the message, which
// then belongs to the script.
void CallLuaFunctionWithMessage(const char* name, Message message);

// A layer's message handler. The plain handler ignores every message.
class MessageFunc {
public:
    MessageFunc() = default;
    virtual ~MessageFunc();
    virtual void operator()(const Message& message);

    Layer* owner = nullptr; // the layer that owns this handler
};

// Forwards every message to a global script function, looked up by name at
// each call.
class LuaHandlerFunc : public MessageFunc {
public:
    explicit LuaHandlerFunc(const std::string& functionName);
    void operator()(const Message& message) override;

    const std::string& functionName() const { return _function; }

private:
    std::string _function;
};
