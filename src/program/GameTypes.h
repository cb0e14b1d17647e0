// The game's widget and controller types by name. Layer files name their
// widgets by type and scripts create the screen transitions by name
// ("controlFactory:Create"); the game offers its creators before the
// engine's, and a name keeps the first creator offered, so where both have
// a name ("SolidRect", "Slider", "MoviePlayerWidget") the game's type wins.
#pragma once

// Offers every game type to the widget factory and the controller factory,
// in the table's order; a name already taken keeps its creator.
void RegisterGameTypes();
