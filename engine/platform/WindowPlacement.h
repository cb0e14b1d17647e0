// What the display really did with a window, where SDL only knows what it
// asked for: under X11 a full-screen request is a request to the window
// manager, and without one (a bare X server, a kiosk) nothing happens while
// SDL reports the display's size all the same.
#pragma once

namespace Platform {

// The window's position and size on the desktop as the display server has
// them. Where the server cannot be asked (no X11), SDL's own figures.
bool RealWindowRect(void* sdlWindow, int& x, int& y, int& width, int& height);

// Whether a window manager runs that places windows (and so answers
// full-screen requests). True where it cannot be told (no X11).
bool HasWindowManager(void* sdlWindow);

} // namespace Platform
