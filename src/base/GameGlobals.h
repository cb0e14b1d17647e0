// Values the whole game shares between its screens: which interface element
// should glint, and the running clocks of the ranch scene.
#pragma once

#include <map>
#include <string>

// The name of the hand button whose glint shows; empty for none. The hub,
// the match-3 board and tutorial and the trophy room write button names
// into it and clear it again.
extern std::string BlickButtonName;

// Interface elements that should glint, by name (the value is 1 for a glint).
// Tutorial steps enter names; the ranch scene and the hub empty it.
extern std::map<std::string, int> GlintNames;

// The name of the tutorial step in progress; empty when none is.
extern std::string CurrentTrainStep;

// Running clocks in seconds. The ranch scene sets both to its running time
// every frame and the trophy room advances SceneClock. Hand buttons glint
// with the fractional part of SceneClock, the money counter with that of
// RanchClock.
extern float SceneClock;
extern float RanchClock;

// A tutorial window is on screen.
extern bool TrainWindowShown;
