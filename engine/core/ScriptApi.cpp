#include "core/ScriptApi.h"

#include <cmath>
#include <cstdint>

namespace Core {

ScriptApiHooks& scriptApiHooks()
{
    static ScriptApiHooks hooks;
    return hooks;
}

float GetPeriod(float a, float b)
{
    // The remainder of a by b with the sign of a. A zero divisor gives 0, and
    // a quotient beyond the 32-bit range (or not a number) uses the exact
    // remainder instead of a truncated quotient.
    if (b == 0.0f) {
        return 0.0f;
    }
    const float q = a / b;
    if (!(std::fabs(q) < 2147483648.0f)) {
        return std::fmod(a, b);
    }
    const std::int32_t whole = static_cast<std::int32_t>(q);
    const float product = b * static_cast<float>(whole);
    return a - product;
}

float LerpScalar(float a, float b, float t)
{
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    const float difference = b - a;
    const float step = difference * t;
    return a + step;
}

} // namespace Core
