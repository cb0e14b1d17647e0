// Modal error boxes for the log's error reports.
#pragma once

namespace Platform {

// Routes the log's error boxes to a system message box over the given SDL
// window (an opaque handle). Does nothing without a window or under the
// offscreen video driver: errors then only reach the log.
void InstallMessageBoxHook(void* window);
// Back to log-only errors (when the window goes away).
void RemoveMessageBoxHook();

} // namespace Platform
