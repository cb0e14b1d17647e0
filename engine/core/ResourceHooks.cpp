#include "core/ResourceHooks.h"

#include "core/LoaderGate.h"

#include <atomic>
#include <mutex>

namespace Core {

namespace {

std::mutex clockLock;
PausableClock* uploadClock = nullptr;
PausableClock* pausedClock = nullptr; // the clock the outermost pause reached
int pauseDepth = 0;

std::mutex stepLock;
std::function<void()> loadStepHandler;

// Set at static initialisation, read by any thread.
std::atomic<OnMainThreadFunction> lockWaitOnMainThread{nullptr};
std::atomic<DrainFunction> lockWaitDrain{nullptr};

} // namespace

void SetUploadClock(PausableClock* clock)
{
    std::lock_guard<std::mutex> guard(clockLock);
    uploadClock = clock;
}

PausableClock* GetUploadClock()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return uploadClock;
}

void PauseUploadTime()
{
    std::lock_guard<std::mutex> guard(clockLock);
    if (pauseDepth++ == 0) {
        pausedClock = uploadClock;
        if (pausedClock)
            pausedClock->Pause();
    }
}

void ResumeUploadTime()
{
    std::lock_guard<std::mutex> guard(clockLock);
    if (pauseDepth == 0)
        return; // a resume without its pause changes nothing
    if (--pauseDepth == 0) {
        // Resume the clock that was paused, even when another one was
        // installed meanwhile, so that no clock stays paused for good.
        if (pausedClock)
            pausedClock->Resume();
        pausedClock = nullptr;
    }
}

UploadTimePause::UploadTimePause()
{
    PauseUploadTime();
}

UploadTimePause::~UploadTimePause()
{
    ResumeUploadTime();
}

void SetLoadStepHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard(stepLock);
    loadStepHandler = std::move(handler);
}

std::function<void()> GetLoadStepHandler()
{
    std::lock_guard<std::mutex> guard(stepLock);
    return loadStepHandler;
}

void AdvanceLoadStep()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(stepLock);
        handler = loadStepHandler;
    }
    if (handler)
        handler();
    // A step is a good place for a waiting frame to run.
    LoaderGate::Yield();
}

void SetLockWaitWork(OnMainThreadFunction onMainThread, DrainFunction drain)
{
    lockWaitOnMainThread.store(onMainThread);
    lockWaitDrain.store(drain);
}

void GetLockWaitWork(OnMainThreadFunction& onMainThread, DrainFunction& drain)
{
    onMainThread = lockWaitOnMainThread.load();
    drain = lockWaitDrain.load();
}

} // namespace Core
