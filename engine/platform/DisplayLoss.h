// The display going away under the program: the X server ends (the player
// logs out of the desktop, the server is killed). Xlib reports that as a
// fatal I/O error of the connection, and its own handler then ends the
// process with exit() from inside whatever call noticed it: the exit
// handlers and static objects run in the middle of a frame, and nothing
// is saved.
//
// Watched, the loss of the window's display is a request to close, as the
// termination signal is (Termination.h): the program ends by its usual
// path and its usual save. Xlib marks the connection broken, so that every
// later call on it returns at once, and the program goes on to its end;
// the window presents no more frames. Another connection that breaks
// (a message box's, in a child of its own) ends its process at once,
// without the exit handlers of the program it was copied from.
#pragma once

namespace Platform {

// Takes over the I/O errors of the X display of the SDL window `sdlWindow`;
// nothing for a window that is not an X11 one. Main thread; the last
// window given is the one watched.
void WatchDisplayLoss(void* sdlWindow);

// True once the watched display has gone.
bool DisplayLost();

} // namespace Platform
