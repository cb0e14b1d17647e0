/*
 * Blends in signed arithmetic, so falling works too: 200 to 100 at 0.255 gives 175.
 */
#include "base/InterpolateByte.h"

unsigned char InterpolateByte(unsigned char a, unsigned char b, float t)
{
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    const int change = static_cast<int>(t * static_cast<float>(int(b) - int(a)));
    return static_cast<unsigned char>(int(a) + change);
}
