// What OpenGL the machine offers, asked before the program's window exists:
// a hidden window with a compatibility-profile context is opened, its
// version read and both are closed again.
#pragma once

#include "platform/GlWindow.h"

#include <string>

namespace Platform {

// True with the context's strings when a context could be made; false with
// the reason otherwise.
bool ProbeGlContext(AdapterInfo& info, std::string& error);

// True when version major.minor is at least required major.minor.
bool GlVersionAtLeast(int major, int minor, int requiredMajor, int requiredMinor);

} // namespace Platform
