/*
 * Blends two colours channel by channel, settling both ends before any arithmetic.
 */
#include "ColorUtils.h"

namespace {

// From 200 to 101 at 0.5 the step is -49.5, cut to -49, giving 151.
int Channel(int from, int to, float t)
{
    return from + static_cast<int>(t * static_cast<float>(to - from));
}

} // namespace

Color InterpolateColor(const Color& from, const Color& to, float t)
{
    // Negated so that NaN, which fails every comparison, also lands here.
    if (!(t > 0.0f))
        return from;
    if (t >= 1.0f)
        return to;
    return Color(Channel(from.red, to.red, t), Channel(from.green, to.green, t), Channel(from.blue, to.blue, t),
                 Channel(from.alpha, to.alpha, t));
}
