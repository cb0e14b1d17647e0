// A request from outside to end the program: the termination signal (a
// desktop ending its session, a service manager stopping it) or the
// interrupt signal (Ctrl+C in a terminal). The first one asks the program
// to close as its window's close box does, so that it ends with its usual
// save; a message box that waits for a click meanwhile is taken away, so
// that nothing holds the close up. A second signal ends the program at
// once.
#pragma once

namespace Platform {

// Installs the handlers and the thread that answers them (once per
// process; later calls do nothing).
void WatchTerminationSignals();

// True once a request came.
bool TerminationRequested();

} // namespace Platform
