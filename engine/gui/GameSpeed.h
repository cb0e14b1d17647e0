#pragma once

#include <string>
#include <vector>

namespace GUI {

// The ladder of game-speed factors. The main loop multiplies each frame's
// time step by the factor of the current step; developers step through it.
class GameSpeed
{
public:
	static constexpr int DEFAULT_STEP = 4;

	GameSpeed();

	float GetFactor() const;
	int GetStep() const { return _step; }
	int GetStepCount() const { return static_cast<int>(_factors.size()); }

	// The current factor as "%0.1f" text ("1.0", "0.5", "100.0").
	std::string GetSpeedText() const;

	void StepSpeedUp();
	void StepSpeedDown();

private:
	std::vector<float> _factors;
	int _step;
};

// The program-wide ladder.
GameSpeed& gameSpeed();

// Convenience forms used by widgets and scripts.
float GetSpeedFactor();
std::string GetSpeedText();
void StepSpeedUp();
void StepSpeedDown();

} // namespace GUI
