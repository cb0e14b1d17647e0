#pragma once
// Small colour helpers shared by the game's screens (backgrounds, faders,
// chips, tutorials).

#include "core/Types.h"

// The colour part way from `from` to `to`: `from` for t <= 0 (and for a t
// that is not a number), `to` for t >= 1, otherwise each of red, green, blue
// and alpha moves by the integer part (towards zero) of t times its change.
Color InterpolateColor(const Color& from, const Color& to, float t);
