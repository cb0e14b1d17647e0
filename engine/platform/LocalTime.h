// The machine's local wall-clock time of day. Tests put a source of their
// own in place of the machine's clock.
#pragma once

#include <functional>

namespace Platform {

struct TimeOfDay {
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..60 (a leap second may show as 60)
};

// The local time now, from the installed source or the machine's clock.
TimeOfDay LocalTimeOfDay();
// Installs a source of the time; an empty function restores the machine's.
void SetTimeOfDaySource(std::function<TimeOfDay()> source);

} // namespace Platform
