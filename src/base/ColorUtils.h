#pragma once
// Small colour and text helpers shared by the game's screens (backgrounds, faders,
// chips, tutorials, the ranch).

#include "core/Types.h"

#include <string>
#include <vector>

// The colour part way from `from` to `to`: `from` for t <= 0 (and for a t
// that is not a number), `to` for t >= 1, otherwise each of red, green, blue
// and alpha moves by the integer part (towards zero) of t times its change.
Color InterpolateColor(const Color& from, const Color& to, float t);

// Appends to `out` the pieces of `text` between delimiter characters (each
// character of `delimiters` is one), in order. Delimiters at either end and
// runs of them make no piece, so no piece is empty.
void SplitString(const std::string& text, std::vector<std::string>& out, const std::string& delimiters);
