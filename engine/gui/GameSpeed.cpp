/*
 * Keeps an index into a fixed ladder of nine time factors; the step methods move it, the getters
 * read it, and the free functions use one shared instance.
 */
#include "gui/GameSpeed.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace GUI {

// DEFAULT_STEP counts from zero, so 4 selects 1.0. A change to the ladder must keep the two in
// line.
GameSpeed::GameSpeed()
	: _factors{0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 3.0f, 10.0f, 30.0f, 100.0f}
	, _step(DEFAULT_STEP)
{
}

float GameSpeed::GetFactor() const
{
	return _factors[_step];
}

std::string GameSpeed::GetSpeedText() const
{
	// One decimal, always with a point whatever the user's locale is.
	std::ostringstream out;
	out.imbue(std::locale::classic());
	out << std::fixed << std::setprecision(1) << static_cast<double>(GetFactor());
	return out.str();
}

void GameSpeed::StepSpeedUp()
{
	// Stopping at index 8 keeps GetFactor's unchecked access in range.
	if (_step < GetStepCount() - 1) {
		++_step;
	}
}

void GameSpeed::StepSpeedDown()
{
	if (_step > 0) {
		--_step;
	}
}

GameSpeed& gameSpeed()
{
	static GameSpeed instance;
	return instance;
}

float GetSpeedFactor() { return gameSpeed().GetFactor(); }
std::string GetSpeedText() { return gameSpeed().GetSpeedText(); }
void StepSpeedUp() { gameSpeed().StepSpeedUp(); }
void StepSpeedDown() { gameSpeed().StepSpeedDown(); }

} // namespace GUI
