/*
 * Asks a game to quit the way a user would, through its window. CloseWindowOf opens its own
 * connection to the display, lets GameWindowOf find the window by process id, and passes it to
 * SendCloseRequest. It does not wait for the program to end.
 */
#include "GameWindow.h"

#include <X11/Xatom.h>

namespace e2erun {

Window GameWindowOf(Display* x, pid_t pid)
{
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only direct children of the root are listed, so a window that a window manager has put
    // inside a frame is not found.
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success && data) {
            // Xlib hands out format 32 items as longs, even where a long has 64 bits.
            if (items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                found = children[i];
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void SendCloseRequest(Display* x, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

bool CloseWindowOf(const std::string& display, pid_t pid)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const Window window = GameWindowOf(x, pid);
    if (window)
        SendCloseRequest(x, window);
    XCloseDisplay(x);
    return window != 0;
}

} // namespace e2erun
