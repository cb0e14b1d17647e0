// The game's failure reports.
#pragma once

#include <string>

// A failed data lookup or consistency test in game code: one red log line,
// caption + ": " + message + two line feeds + file + ", line " + line, and
// the active profile's "NumOfAssert" goes up by one. Does nothing while an
// exception is unwinding the stack. The caller goes on.
void ReportAssertion(const std::string& caption, const std::string& message, const std::string& file, int line);
