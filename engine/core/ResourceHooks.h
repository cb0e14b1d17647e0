#pragma once

#include <functional>

namespace Core {

// A clock whose counting can be held while resources move in and out of video
// memory: the application installs an adapter over its frame timer, so that
// the time spent uploading or releasing a group never reaches the game as
// frame time.
class PausableClock
{
public:
    virtual ~PausableClock() = default;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

// Adapts any timer with Pause and Resume (the application's frame timer).
template <class TimerType>
class TimerClock : public PausableClock
{
public:
    explicit TimerClock(TimerType& timer) : timer(timer) {}
    void Pause() override { timer.Pause(); }
    void Resume() override { timer.Resume(); }

private:
    TimerType& timer;
};

// Installs the clock (none: pauses do nothing). The clock is not owned.
void SetUploadClock(PausableClock* clock);
PausableClock* GetUploadClock();

// One pause and its resume on the shared count below; the application hands
// these to every other place that pauses the frame timer for uploads (the
// main thread's upload queue), so that overlapping pauses stop the timer
// once and start it once.
void PauseUploadTime();
void ResumeUploadTime();

// Holds the installed clock for its lifetime. Pauses nest, also across
// threads: only the outermost pause and its matching resume reach the clock,
// so a nested upload does not count its time twice.
class UploadTimePause
{
public:
    UploadTimePause();
    ~UploadTimePause();
    UploadTimePause(const UploadTimePause&) = delete;
    UploadTimePause& operator=(const UploadTimePause&) = delete;
};

// One loading step: the resource readers report every entry they read, and
// the application advances its load screen from here.
void SetLoadStepHandler(std::function<void()> handler);
std::function<void()> GetLoadStepHandler();
void AdvanceLoadStep();

// The work the main thread does while it waits for a resource manager's lock
// (see ResourceLock): onMainThread tells whether the calling thread owns the
// GL context, drain runs the queued uploads and answers how many ran. The
// upload queue installs both when the program starts; without them a waiting
// thread simply blocks.
typedef bool (*OnMainThreadFunction)();
typedef int (*DrainFunction)();
void SetLockWaitWork(OnMainThreadFunction onMainThread, DrainFunction drain);
void GetLockWaitWork(OnMainThreadFunction& onMainThread, DrainFunction& drain);

} // namespace Core
