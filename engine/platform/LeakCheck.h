#pragma once
// Leak checking in the sanitizer build.

namespace Platform {

// In a build with the leak checker, looks for leaks now, while the libraries
// that the program loaded at run time (the GL driver among them) are still
// mapped: at exit they are unloaded before the usual check, so that what they
// still hold would look lost. The check at exit is then skipped. Does nothing
// in other builds.
void CheckLeaksBeforeExit();

} // namespace Platform
