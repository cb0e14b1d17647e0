/*
 * One replaceable function, held in a function-local static, decides whether the time comes from
 * the installed source or from the system clock.
 */
#include "platform/LocalTime.h"

#include <ctime>
#include <utility>

namespace Platform {

namespace {

std::function<TimeOfDay()>& Source()
{
    static std::function<TimeOfDay()> source;
    return source;
}

} // namespace

TimeOfDay LocalTimeOfDay()
{
    if (Source())
        return Source()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    TimeOfDay result;
    // On failure the result keeps its defaults, so the caller gets 00:00:00.
    if (localtime_r(&now, &local) == nullptr)
        return result;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

void SetTimeOfDaySource(std::function<TimeOfDay()> source)
{
    Source() = std::move(source);
}

} // namespace Platform
