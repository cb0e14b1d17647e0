/*
 * Shows a picture in an X11 window that belongs to another program and follows that window until
 * it is destroyed. ShowPictureInForeignWindow uses SDL just to learn the video driver, then opens
 * its own X connection for RunOnDisplay, which checks the window and runs the event loop. Preview
 * keeps the window's last known size and paints from it. X errors reach the code through one
 * global flag, which tells something only after a round trip to the server.
 */
#include "platform/ForeignWindow.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// Errors of the X requests below (a window that vanished, a wrong id) are
// remembered instead of ending the program.
bool g_xError = false;

int RememberXError(Display*, XErrorEvent*)
{
    // Read only during the checks before the event loop; errors of later drawing requests set it
    // without effect.
    g_xError = true;
    return 0;
}

// Where a colour channel lies in a pixel of the visual.
struct Channel
{
    int shift = 0, bits = 0;
    explicit Channel(unsigned long mask)
    {
        // A zero mask has no set bit, so the first loop below would never end.
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    unsigned long Place(unsigned char value) const
    {
        // Scales 8 bits to the channel's width. With mask 0xF800 (shift 11, bits 5), 255 becomes
        // 255 >> 3 = 31, placed as 0xF800.
        const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                          : static_cast<unsigned long>(value) >> (8 - bits);
        return v << shift;
    }
};

class Preview
{
public:
    Preview(Display* display, Window window, const XWindowAttributes& attributes, const RgbPicture& picture)
        : display(display), window(window), visual(attributes.visual), depth(attributes.depth),
          width(attributes.width), height(attributes.height), picture(picture), red(visual->red_mask),
          green(visual->green_mask), blue(visual->blue_mask)
    {
        gc = XCreateGC(display, window, 0, nullptr);
    }
    ~Preview() { XFreeGC(display, gc); }

    // Draws the window's content; false when the rule refuses its size.
    bool Paint(const PictureCutRule& rule)
    {
        int w = 0, h = 0;
        if (!rule(width, height, w, h))
            return false;
        // The rule's size is capped by window and picture, so the copy below never reads past a
        // picture row or the last row.
        w = std::min(std::min(w, width), picture.width);
        h = std::min(std::min(h, height), picture.height);
        XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
        // The strips do not overlap: for a 200x150 window and a 160x120 cut, the right one is
        // 40x150 and the lower one 160x30.
        if (w < width)
            XFillRectangle(display, window, gc, w, 0, static_cast<unsigned>(width - w), static_cast<unsigned>(height));
        if (h < height)
            XFillRectangle(display, window, gc, 0, h, static_cast<unsigned>(w), static_cast<unsigned>(height - h));
        if (w > 0 && h > 0) {
            // Must come from malloc, since XDestroyImage releases it with free.
            char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(w) * h * 4));
            // False is kept for the rule's refusal, which ends the loop; without memory this paint
            // just lacks the picture.
            if (!data)
                return true;
            XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                                         static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
            if (!image) {
                std::free(data);
                return true;
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* p = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 3];
                    XPutPixel(image, x, y, red.Place(p[0]) | green.Place(p[1]) | blue.Place(p[2]));
                }
            XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
            XDestroyImage(image);   // frees `data` too
        }
        XFlush(display);
        return true;
    }

    void Resize(int w, int h)
    {
        width = w;
        height = h;
    }

private:
    Display* display;
    Window window;
    Visual* visual;
    int depth;
    int width, height;
    // Held by reference: the caller's picture must outlive the event loop.
    const RgbPicture& picture;
    // Built from `visual`, so these must stay declared after it.
    Channel red, green, blue;
    GC gc = nullptr;
};

ForeignWindowEnd RunOnDisplay(Display* display, Window window, const RgbPicture& picture,
                              const PictureCutRule& rule, std::string& reason)
{
    XWindowAttributes attributes;
    g_xError = false;
    if (!XGetWindowAttributes(display, window, &attributes) || g_xError) {
        reason = "no window has this id";
        return ForeignWindowEnd::Unusable;
    }
    if (!attributes.visual || attributes.visual->c_class != TrueColor || attributes.depth < 15) {
        reason = "the window's colours cannot be drawn (not a true-colour visual)";
        return ForeignWindowEnd::Unusable;
    }
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    // XSelectInput has no reply; only this round trip brings its error in before the flag is read.
    XSync(display, False);
    if (g_xError) {
        reason = "the window does not report its events";
        return ForeignWindowEnd::Unusable;
    }
    Preview preview(display, window, attributes, picture);
    // A window not yet viewable is left alone here; the Expose event on its appearance paints it.
    if (attributes.map_state == IsViewable && !preview.Paint(rule)) {
        reason = "the window has no client area";
        return ForeignWindowEnd::Failed;
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            return ForeignWindowEnd::Closed;
        bool paint = false;
        // The count says how many Expose events still follow, so a series causes one full repaint.
        if (event.type == Expose && event.xexpose.window == window && event.xexpose.count == 0)
            paint = true;
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            preview.Resize(event.xconfigure.width, event.xconfigure.height);
            paint = true;
        }
        if (paint && !preview.Paint(rule)) {
            reason = "the window has no client area";
            return ForeignWindowEnd::Failed;
        }
    }
}

} // namespace

ForeignWindowEnd ShowPictureInForeignWindow(unsigned long windowId, const RgbPicture& picture,
                                            const PictureCutRule& rule, std::string& reason)
{
    // Set before SDL starts, or its handlers would turn interrupt signals into quit events, which
    // this loop never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("there is no video: ") + SDL_GetError();
        return ForeignWindowEnd::Unusable;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    const std::string driverName = driver ? driver : "none";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!x11) {
        reason = "the video driver is " + driverName + ", not x11";
        return ForeignWindowEnd::Unusable;
    }
    // Paint indexes the pixels without checks and relies on this exact size.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
        reason = "there is no picture";
        return ForeignWindowEnd::Unusable;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        reason = "the X display cannot be opened";
        return ForeignWindowEnd::Unusable;
    }
    XErrorHandler previous = XSetErrorHandler(&RememberXError);
    const ForeignWindowEnd end = RunOnDisplay(display, static_cast<Window>(windowId), picture, rule, reason);
    XCloseDisplay(display);
    // Restored only after closing, because XCloseDisplay can still deliver errors of pending
    // requests.
    XSetErrorHandler(previous);
    return end;
}

} // namespace Platform
