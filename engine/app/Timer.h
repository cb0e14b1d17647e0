// The high-resolution timer over the performance counter, and the counter
// source it reads, which tests replace with a clock of their own.
#pragma once

#include <atomic>
#include <cstdint>

namespace Core {

// Where time comes from: the counter, its ticks per second and the sleep of
// the frame cap. The program uses the system's; a test installs its own and
// can then step time by hand (sleeping advances its clock).
class CounterSource
{
public:
    virtual ~CounterSource() {}
    virtual uint64_t Now() = 0;
    virtual uint64_t Frequency() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

CounterSource& counterSource();
// Installs a source (null restores the system's); the caller keeps it.
void SetCounterSource(CounterSource* source);

// Pins the calling thread to one processor. Threads are left to the system
// here, so this does nothing.
void PinThreadToOneProcessor();

} // namespace Core

class Timer
{
public:
    Timer();

    void Reset();
    // Seconds since the last reset, less the paused time. A counter that ran
    // backwards gives 0.01.
    float GetElapsed();
    void Pause();
    void Resume();

private:
    // The loading thread pauses the frame timer while it uploads, as the
    // main thread reads it.
    std::atomic<uint64_t> start{0};
    std::atomic<uint64_t> pausedTotal{0};
    std::atomic<uint64_t> pauseStart{0};
    uint64_t frequency = 1;
    float secondsPerTick = 1.0f;
};
