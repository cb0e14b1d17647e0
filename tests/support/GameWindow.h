#pragma once
// The game's top-level window on an X display, found by the process that
// made it, and the delete request its close button sends.

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>

namespace e2erun {

// The top-level window of the process `pid` (its _NET_WM_PID), or 0.
Window GameWindowOf(Display* x, pid_t pid);

// Sends `window` the delete request a window's close button makes.
void SendCloseRequest(Display* x, Window window);

// Sends the window of `pid` on `display` the delete request; false when it
// has no window there.
bool CloseWindowOf(const std::string& display, pid_t pid);

} // namespace e2erun
