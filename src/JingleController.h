#pragma once
// Jingles: short sounds played over the music, which is faded down for them
// and up again afterwards.

#include <string>

// Plays the jingle `name`, lowering the music to `factor` of its volume over
// `fadeTime` seconds first. Silent for now: nothing is played and the music
// is left alone.
void PlayJingle(const std::string& name, float fadeTime, float factor);
