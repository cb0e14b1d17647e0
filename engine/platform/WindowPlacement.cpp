/*
 * Reads a window's place and size, and whether a window manager runs, from the X server over the
 * display connection that SDL holds. Both queries first unwrap the SDL handle. When that yields no
 * X11 window, the first falls back to SDL's own figures and the second answers true.
 */
#include "platform/WindowPlacement.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Platform {

namespace {

bool X11Of(void* sdlWindow, Display*& display, Window& window)
{
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    return true;
}

// The window a root property names (a window manager's check window), or 0.
Window WindowProperty(Display* display, Window owner, Atom name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    // Xlib returns format 32 items as C longs, which is why one item can be read as a Window.
    if (XGetWindowProperty(display, owner, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return found;
}

} // namespace

bool RealWindowRect(void* sdlWindow, int& x, int& y, int& width, int& height)
{
    Display* display = nullptr;
    Window window = 0;
    if (!X11Of(sdlWindow, display, window)) {
        SDL_Window* w = static_cast<SDL_Window*>(sdlWindow);
        if (!w)
            return false;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &width, &height);
        return true;
    }
    // Waits until the server has handled the requests sent so far, so that the figures read next
    // include them.
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which may be a window manager's
    // frame; translating the corner 0,0 gives root coordinates.
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool HasWindowManager(void* sdlWindow)
{
    Display* display = nullptr;
    Window window = 0;
    if (!X11Of(sdlWindow, display, window))
        return true;
    // An EWMH window manager names its check window on the root window, and
    // the check window names itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The atom is looked up without being created, so 0 means that no client has ever used the
    // name.
    if (check == 0)
        return false;
    const Window root = DefaultRootWindow(display);
    const Window named = WindowProperty(display, root, check);
    return named != 0 && WindowProperty(display, named, check) == named;
}

} // namespace Platform
