/*
 * Takes one path from video start through window, context and make-current to reading the strings,
 * where each failure puts its reason in error and releases what was created so far.
 */
#include "platform/GlProbe.h"

#include <SDL.h>

namespace Platform {

bool ProbeGlContext(AdapterInfo& info, std::string& error)
{
    // Cleared first, so a failed probe leaves no strings from an earlier call.
    info = AdapterInfo();
    if (!InitVideo()) {
        error = "video start failed: " + LastVideoError();
        return false;
    }
    // A window of its own that nobody sees: the probe leaves nothing behind
    // for the program's window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("window creation failed: ") + SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // Fetched before the window is destroyed, as later SDL calls may replace the error text.
        error = std::string("GL context creation failed: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    bool ok = SDL_GL_MakeCurrent(window, context) == 0;
    // GetAdapterInfo reads whichever context is current, so it must wait for this success.
    if (ok)
        info = GetAdapterInfo();
    else
        error = std::string("GL context could not be made current: ") + SDL_GetError();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return ok;
}

bool GlVersionAtLeast(int major, int minor, int requiredMajor, int requiredMinor)
{
    // The minor counts only when the majors are equal: 3.0 meets 2.1, but 2.0 does not.
    return major > requiredMajor || (major == requiredMajor && minor >= requiredMinor);
}

} // namespace Platform
