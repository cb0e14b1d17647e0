#include "platform/DisplayLoss.h"

#include "core/Log.h"
#include "platform/Events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <unistd.h>

namespace Platform {

namespace {

std::atomic<Display*> g_watched{nullptr};
std::atomic<bool> g_lost{false};
pid_t g_process = 0;

void Say(const char* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    if (::write(2, text, length) < 0) {
        // Nowhere left to tell it.
    }
}

// Xlib's I/O error handler: the connection is broken for good.
int OnIoError(Display* display)
{
    if (display != g_watched.load() || ::getpid() != g_process) {
        Say("The connection to the X display is broken; the process ends\n");
        ::_exit(1);
    }
    if (!g_lost.exchange(true)) {
        Say("The window's X display has gone; the program closes\n");
        appLog.Write("The window's display has gone: the program closes and saves", "Blue");
        PostCloseRequest();
    }
    return 0;
}

// Called by Xlib after the handler above: returning keeps the process
// going (every later call on the broken connection returns at once).
void OnIoErrorExit(Display*, void*) {}

} // namespace

void WatchDisplayLoss(void* sdlWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    g_process = ::getpid();
    g_watched = info.info.x11.display;
    XSetIOErrorExitHandler(info.info.x11.display, &OnIoErrorExit, nullptr);
    XSetIOErrorHandler(&OnIoError);
}

bool DisplayLost()
{
    return g_lost;
}

} // namespace Platform
