/*
 * Measures elapsed seconds from a replaceable tick counter, falling back to the system's counter
 * while none is installed. A timer takes the frequency once, at construction, so a test source has
 * to be installed before the timer is made.
 */
#include "app/Timer.h"

#include "platform/Clock.h"

namespace Core {

namespace {

class SystemCounter : public CounterSource
{
public:
    uint64_t Now() override { return Platform::CounterNow(); }
    uint64_t Frequency() override { return Platform::CounterFrequency(); }
    void Sleep(int ms) override { Platform::SleepMilliseconds(ms); }
};

SystemCounter g_system;
CounterSource* g_source = nullptr;

} // namespace

CounterSource& counterSource()
{
    return g_source ? *g_source : g_system;
}

void SetCounterSource(CounterSource* source)
{
    g_source = source;
}

void PinThreadToOneProcessor()
{
}

} // namespace Core

Timer::Timer()
{
    frequency = Core::counterSource().Frequency();
    if (frequency == 0)
        frequency = 1;
    secondsPerTick = 1.0f / static_cast<float>(frequency);
    Reset();
}

void Timer::Reset()
{
    start = Core::counterSource().Now();
    pausedTotal = 0;
}

float Timer::GetElapsed()
{
    // The subtraction is unsigned, and the signed cast turns a wrapped result negative. At 1000
    // ticks per second, start 5000, paused 500 and now 7500 give 2000 ticks, or 2 seconds.
    const int64_t ticks = static_cast<int64_t>(Core::counterSource().Now() - pausedTotal - start);
    const float seconds = static_cast<float>(ticks) * secondsPerTick;
    if (seconds <= 0.0f) {
        Core::PinThreadToOneProcessor();
        return 0.01f;
    }
    return seconds;
}

void Timer::Pause()
{
    pauseStart = Core::counterSource().Now();
}

void Timer::Resume()
{
    pausedTotal.fetch_add(Core::counterSource().Now() - pauseStart);
}
