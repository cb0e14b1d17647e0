#pragma once
// Reseeding the generators of all threads at once (see core/Random.h for the
// generator): for a run that must repeat itself from a fixed point on.

#include <cstdint>

// Every thread, those started later included, draws its next value from
// `seed` (until it reseeds its own generator with SeedRandom).
void SeedRandomOnEveryThread(uint32_t seed);
