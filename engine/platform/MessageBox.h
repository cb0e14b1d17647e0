// Modal error boxes for the log's error reports.
#pragma once

#include <string>

namespace Platform {

// Routes the log's error boxes to a system message box over the given SDL
// window (an opaque handle). Does nothing without a window or under the
// offscreen video driver: errors then only reach the log, as they do once
// the program was asked to end (platform/Termination.h). When the
// environment variable HM_MESSAGE_BOX_FILE names a file, every box that
// would be shown (here or below) is appended to it as a line
// "caption: text" (line breaks in it as spaces) instead, and the program
// goes on.
void InstallMessageBoxHook(void* window);
// Back to log-only errors (when the window goes away).
void RemoveMessageBoxHook();

// An error box of its own, without an owner window, for failures before the
// program's window exists. Nothing is shown under the offscreen or dummy
// video driver, or where there is no display.
void ShowStandaloneErrorBox(const std::string& caption, const std::string& text);

// A notice with one button (`button`, which Enter and Escape press too),
// without an owner window, that waits until it is closed. Where nothing can
// be shown (the offscreen or dummy video driver, no display at all, or a box
// that cannot be opened) the text is written to standard output instead.
void ShowNotice(const std::string& caption, const std::string& text, const std::string& button);

} // namespace Platform
