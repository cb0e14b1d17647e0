#pragma once
// A byte part way between two bytes (colour channels fading between two
// colours).

// `a` for t <= 0 (and for a t that is not a number), `b` for t >= 1,
// otherwise a plus t times the change, truncated toward zero.
unsigned char InterpolateByte(unsigned char a, unsigned char b, float t);
