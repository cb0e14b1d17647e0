#pragma once
// A watch on the program's log (appLog): called with the text of every line
// Write, WriteBlack or WritePlain writes (as given, before the markup; also
// when the file cannot be written), on the writing thread, after the line.
// Error lines are not watched. An unattended run's input waits on it.

#include <string>

using LogLineWatch = void (*)(const std::string& text);

// Null for none.
void SetLogLineWatch(LogLineWatch watch);
// The watch set now (null for none).
LogLineWatch GetLogLineWatch();
