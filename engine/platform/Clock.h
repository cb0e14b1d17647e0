// The high-resolution counter and the sleep of the frame cap.
#pragma once

#include <cstdint>

namespace Platform {

uint64_t CounterNow();
uint64_t CounterFrequency();
void SleepMilliseconds(int ms);

} // namespace Platform
