#include "core/ResourceHooks.h"

#include <mutex>

namespace Core {

namespace {

std::mutex clockLock;
PausableClock* uploadClock = nullptr;
PausableClock* pausedClock = nullptr; // the clock the outermost pause reached
int pauseDepth = 0;

std::mutex stepLock;
std::function<void()> loadStepHandler;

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

void AdvanceLoadStep()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(stepLock);
        handler = loadStepHandler;
    }
    if (handler)
        handler();
}

} // namespace Core
