// Turns between the main thread's frames and a loader thread's work.
//
// A loader thread (the resource loader behind the load screen, the preload
// behind the splashes) runs the scripts that build layers, effects, game
// objects and the profile, all of which the main thread's frames update and
// draw. The two never work on them at the same time: the loader owns the gate
// while it works and hands it over between two steps of its scripts when a
// frame waits for it (every few thousand script instructions while the
// script runs at its own level, at the load steps of the loading code the
// script calls, never while it holds a resource lock, and after a slice of
// work of its own); a function of the engine that the script called runs to
// its end first, as it may be half-way through what a frame uses. The main
// thread runs its frame, and the loader goes on once that frame is over. A
// frame does not wait for the frame rate's cap while a loader works. While
// the main thread waits for its turn it runs the uploads the loader queues
// for it, so a loader that waits for an upload is never stuck. Without a
// loader at work a turn costs one lock.
#pragma once

namespace Core {

class LoaderGate
{
public:
    // ---- the loader's side ----
    // Takes the gate for the calling thread (waits for a running frame, and
    // for another loader's work, to end) and makes the scripts it runs from
    // now on hand over the gate when a frame waits. Loaders do not nest.
    static void BeginLoaderWork();
    // Gives the gate back for good; frames no longer wait.
    static void EndLoaderWork();
    // A load step on the loader: when a frame waits for its turn, the
    // calling thread holds no resource lock and stands inside a loading
    // function that the loader's script called itself (a LoadCall, not
    // from inside another function of the engine that the script called),
    // lets that frame run and returns after it. Anywhere else (the steps of
    // a person, an effect or a layer that another engine function is
    // building), or with no frame waiting, returns at once.
    static void Yield();
    // Whether Yield may hand over on the calling thread once it lets go of
    // the `ownLocks` resource locks it holds: it is the loader at work, holds
    // no other resource lock and stands inside a loading function its script
    // called itself.
    static bool CanHandOverHere(int ownLocks = 0);
    // Whether a frame waits for the loader to hand over.
    static bool FrameWaiting();

    // ---- the main thread's side ----
    // Waits until no loader works (running queued uploads meanwhile), then
    // holds the gate for one frame. A loader waiting to start goes first.
    static void BeginMainTurn();
    static void EndMainTurn();

    // Whether a thread waits in BeginLoaderWork for the gate.
    static bool LoaderWaiting();
    // Whether a loader is at work (between BeginLoaderWork and
    // EndLoaderWork).
    static bool LoaderAtWork();

    // ---- a load beside the frames ----
    // A worker that loads while the frames go on without taking the gate (a
    // screen change's loading script) is counted from before it starts to
    // when the main thread sees its end; a run fed its input lets its game
    // time stand still meanwhile.
    static void BeginSideLoad();
    static void EndSideLoad();
    static bool SideLoadAtWork();
    // The main thread's turns that ended since the start (for tests).
    static unsigned long TurnsTaken();
};

// One main-thread turn for the lifetime of the object.
class MainTurn
{
public:
    MainTurn() { LoaderGate::BeginMainTurn(); }
    ~MainTurn() { LoaderGate::EndMainTurn(); }
    MainTurn(const MainTurn&) = delete;
    MainTurn& operator=(const MainTurn&) = delete;
};

// Marks, for its lifetime on the calling thread, a loading function of the
// scripts (a resource group, a resource file, an effects library, a text
// table): its load steps are places where a waiting frame may run, as the
// function changes nothing a frame uses until each step is done.
class LoadCall
{
public:
    LoadCall();
    ~LoadCall();
    LoadCall(const LoadCall&) = delete;
    LoadCall& operator=(const LoadCall&) = delete;
};

// Marks, for its lifetime on the calling thread, a place inside an engine
// function the script called where that function holds nothing half-way (a
// layer file's includes, which run before any of its layers is built): the
// scripts it runs there stand at the script's own level as far as the
// loader's hand-overs go.
class ScriptsAtAStep
{
public:
    ScriptsAtAStep();
    ~ScriptsAtAStep();
    ScriptsAtAStep(const ScriptsAtAStep&) = delete;
    ScriptsAtAStep& operator=(const ScriptsAtAStep&) = delete;
};

// The loader's work for the lifetime of the object.
class LoaderWork
{
public:
    LoaderWork() { LoaderGate::BeginLoaderWork(); }
    ~LoaderWork() { LoaderGate::EndLoaderWork(); }
    LoaderWork(const LoaderWork&) = delete;
    LoaderWork& operator=(const LoaderWork&) = delete;
};

} // namespace Core
