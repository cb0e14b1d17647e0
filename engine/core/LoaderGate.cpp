#include "core/LoaderGate.h"

#include "core/IResourceManager.h"
#include "core/LuaBridge.h"
#include "core/ResourceHooks.h"
#include "core/ScriptStack.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <lua.h>
}

namespace Core {

namespace {

enum class Owner { None, Loader, Main };

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    Owner owner = Owner::None;
    std::thread::id loader;
    unsigned long turns = 0;
    std::chrono::steady_clock::time_point resumed; // the loader's last start or return
    std::chrono::steady_clock::time_point turnBegan; // the main thread's turn in progress
    std::chrono::steady_clock::duration recentTurns[4] = {}; // the main thread's last turns
    unsigned nextTurn = 0;
    bool suspended = false; // the loader waits in Yield for the frame to end
    int loadersWaiting = 0; // threads in BeginLoaderWork, not yet at work
    std::atomic<bool> mainWaiting{false};
};

Gate& TheGate()
{
    static Gate* gate = new Gate; // used up to the process's end
    return *gate;
}

// Between two frames the loader works for what is left of the time a player
// may wait for a frame once a frame's own time is taken out: at least the
// shortest slice, so that loading goes on beside slow frames, and at most
// the longest.
constexpr std::chrono::milliseconds kFrameWait(40);
constexpr std::chrono::milliseconds kShortestSlice(8);
constexpr std::chrono::milliseconds kLongestSlice(33);

// A frame's length is taken as the longest of the main thread's last few
// turns (a turn that only handles a message is short).
std::chrono::steady_clock::duration LoaderSlice(const Gate& g)
{
    std::chrono::steady_clock::duration frame{};
    for (const auto& turn : g.recentTurns)
        frame = std::max(frame, turn);
    return std::min<std::chrono::steady_clock::duration>(
        std::max<std::chrono::steady_clock::duration>(kFrameWait - frame, kShortestSlice), kLongestSlice);
}

// Script steps between two looks at a waiting frame.
constexpr int kHookInstructions = 4000;

// When a frame waits, the slice is over and the loader holds no resource
// lock: lets the frame run and returns after it.
void HandOver()
{
    Gate& g = TheGate();
    if (!g.mainWaiting.load(std::memory_order_acquire) || ResourceLocksHeld() > 0)
        return;
    std::unique_lock<std::mutex> lock(g.mutex);
    if (g.owner != Owner::Loader || g.loader != std::this_thread::get_id() ||
        std::chrono::steady_clock::now() - g.resumed < LoaderSlice(g))
        return;
    // The waiting frame gets the gate; its end hands it straight back.
    g.owner = Owner::Main;
    g.suspended = true;
    g.changed.notify_all();
    g.changed.wait(lock, [&g] { return g.owner == Owner::Loader; });
    g.suspended = false;
    g.resumed = std::chrono::steady_clock::now();
}

// Engine functions on the calling thread's stack that stand at a step of
// their own (ScriptsAtAStep).
thread_local int t_callsAtAStep = 0;

// Whether the loader's script stands at a step where a frame may run: no
// deeper than `engineCalls` calls of the engine's own functions, besides
// those that stand at a step of their own. A function
// the script called may be half-way through a list, a map or an object that
// the frames update and draw (a layer being read, the ranch being set up);
// a script it runs in turn, and anything that script calls, finish before a
// frame runs.
bool AtAStep(lua_State* L, int engineCalls)
{
    // The loader holds the state's lock while its scripts run; without the
    // lock it is not inside the state, and the frames may have it.
    std::unique_lock<std::recursive_mutex> lock(LuaMutex(), std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    if (!L)
        L = GetLuaState();
    return !L || EngineCallsOnStack(L) <= engineCalls + t_callsAtAStep;
}

// Every few thousand script instructions: only at the script's own level.
void YieldHook(lua_State* L, lua_Debug*)
{
    if (LoaderGate::FrameWaiting() && AtAStep(L, 0))
        HandOver();
}

void SetHook(bool on)
{
    LuaLock lock;
    if (lua_State* L = GetLuaState())
        lua_sethook(L, on ? &YieldHook : nullptr, on ? LUA_MASKCOUNT : 0, on ? kHookInstructions : 0);
}

} // namespace

void LoaderGate::BeginLoaderWork()
{
    Gate& g = TheGate();
    {
        std::unique_lock<std::mutex> lock(g.mutex);
        // Another loader at work (the start-up load, a screen change's
        // loading script) finishes first. A frame that ends meanwhile does
        // not start the next one before this loader has the gate
        // (BeginMainTurn): frames that follow one another without a pause
        // would keep it out for good.
        ++g.loadersWaiting;
        g.changed.wait(lock, [&g] { return g.owner == Owner::None && g.loader == std::thread::id(); });
        --g.loadersWaiting;
        g.owner = Owner::Loader;
        g.loader = std::this_thread::get_id();
        g.resumed = std::chrono::steady_clock::now();
    }
    g.changed.notify_all();
    SetHook(true);
}

void LoaderGate::EndLoaderWork()
{
    SetHook(false);
    Gate& g = TheGate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (g.owner == Owner::Loader)
            g.owner = Owner::None;
        g.loader = std::thread::id();
    }
    g.changed.notify_all();
}

namespace {
thread_local int t_loadCalls = 0;
}

LoadCall::LoadCall() { ++t_loadCalls; }
LoadCall::~LoadCall() { --t_loadCalls; }

ScriptsAtAStep::ScriptsAtAStep() { ++t_callsAtAStep; }
ScriptsAtAStep::~ScriptsAtAStep() { --t_callsAtAStep; }

void LoaderGate::Yield()
{
    // A load step comes from the engine's loading code: it may hand over
    // inside a loading function the script called itself, not from inside
    // another of the engine's functions (a garden setting up its objects,
    // a layer file being read), which may be half-way through what a frame
    // updates and draws.
    if (t_loadCalls > 0 && FrameWaiting() && AtAStep(nullptr, 1))
        HandOver();
}

bool LoaderGate::CanHandOverHere(int ownLocks)
{
    if (t_loadCalls <= 0 || ResourceLocksHeld() != ownLocks || !AtAStep(nullptr, 1))
        return false;
    Gate& g = TheGate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.owner == Owner::Loader && g.loader == std::this_thread::get_id();
}

bool LoaderGate::FrameWaiting()
{
    return TheGate().mainWaiting.load(std::memory_order_acquire);
}


void LoaderGate::BeginMainTurn()
{
    Gate& g = TheGate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // A loader about to start takes the gate first.
    g.changed.wait(lock, [&g] { return g.loadersWaiting == 0 || g.owner != Owner::None; });
    if (g.owner == Owner::Loader) {
        OnMainThreadFunction onMainThread = nullptr;
        DrainFunction drain = nullptr;
        GetLockWaitWork(onMainThread, drain);
        const bool canDrain = onMainThread && drain && onMainThread();
        g.mainWaiting.store(true, std::memory_order_release);
        while (g.owner == Owner::Loader) {
            int ran = 0;
            if (canDrain) {
                lock.unlock();
                ran = drain();
                lock.lock();
            }
            if (ran == 0 && g.owner == Owner::Loader)
                g.changed.wait_for(lock, std::chrono::microseconds(200));
        }
        g.mainWaiting.store(false, std::memory_order_release);
    }
    g.owner = Owner::Main;
    g.turnBegan = std::chrono::steady_clock::now();
}

void LoaderGate::EndMainTurn()
{
    Gate& g = TheGate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        ++g.turns;
        g.recentTurns[g.nextTurn++ % 4] = std::chrono::steady_clock::now() - g.turnBegan;
        if (g.owner == Owner::Main)
            g.owner = g.suspended ? Owner::Loader : Owner::None;
    }
    g.changed.notify_all();
}

bool LoaderGate::LoaderWaiting()
{
    Gate& g = TheGate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.loadersWaiting > 0;
}

bool LoaderGate::LoaderAtWork()
{
    Gate& g = TheGate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.loader != std::thread::id();
}

namespace {
std::atomic<int> sideLoads{0};
}

void LoaderGate::BeginSideLoad()
{
    sideLoads.fetch_add(1);
}

void LoaderGate::EndSideLoad()
{
    sideLoads.fetch_sub(1);
}

bool LoaderGate::SideLoadAtWork()
{
    return sideLoads.load() > 0;
}

unsigned long LoaderGate::TurnsTaken()
{
    Gate& g = TheGate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.turns;
}

} // namespace Core
