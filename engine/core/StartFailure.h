// The game's start, from its first script to the end of its loading. A
// broken file of the game (a script that is missing, does not compile or
// fails while it runs, a layer or other XML file that does not parse)
// stops it: the first such error is told to the player in one box
// that names the file, the line and what is wrong; every later error of
// the same start, and every box it would have shown, goes to the log only,
// nothing more is loaded, and the program ends with a failure exit code.
// Outside the start errors are reported as they always are.
#pragma once

#include <string>

namespace Core {

// The start begins (Application::Start) and ends (its loading is over).
void BeginStart();
void EndStart();
bool Starting();
// True once an error stopped the start (for the rest of the run).
bool StartFailed();

// Reports an error of `file` (at `line`, 0 when it has none) during the
// start: the first is told in the box, the later ones are logged. True
// when it was taken as the start's failure (the caller then writes its own
// log line and shows no box of its own); false outside the start.
bool StopStart(const std::string& file, int line, const std::string& reason);

// Splits a script error text "name:line: reason" into its parts; false
// (and the parts untouched) when the text does not start so.
bool SplitScriptError(const std::string& text, std::string& file, int& line, std::string& reason);

// Back to before any start, the error boxes as they were (tests).
void ResetStart();

} // namespace Core
