/*
 * Wraps SDL's performance counter and its delay; a sleep of zero or less returns at once.
 */
#include "platform/Clock.h"

#include <SDL.h>

namespace Platform {

uint64_t CounterNow()
{
    return SDL_GetPerformanceCounter();
}

uint64_t CounterFrequency()
{
    return SDL_GetPerformanceFrequency();
}

void SleepMilliseconds(int ms)
{
    if (ms > 0)
        SDL_Delay(static_cast<Uint32>(ms));
}

} // namespace Platform
