/*
 * Defines the shared values in their starting state: names empty, clocks at zero.
 */
#include "base/GameGlobals.h"

std::string BlickButtonName;
std::map<std::string, int> GlintNames;
std::string CurrentTrainStep;
float SceneClock = 0.0f;
float RanchClock = 0.0f;

bool TrainWindowShown = false;
