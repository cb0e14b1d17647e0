#include "platform/GlWindow.h"

#include "platform/DisplayLoss.h"
#include "platform/WindowPlacement.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace Platform {

namespace {
std::string g_videoError;

// Whether the video driver setting (SDL_VIDEODRIVER, a list of names) names
// the driver.
bool DriverRequested(const char* driver)
{
    const char* setting = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!setting)
        return false;
    const std::size_t length = std::strlen(driver);
    for (const char* p = setting; *p;) {
        const char* end = std::strchr(p, ',');
        const std::size_t size = end ? std::size_t(end - p) : std::strlen(p);
        if (size == length && SDL_strncasecmp(p, driver, length) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

bool DisplayBounds(SDL_Window* w, SDL_Rect& bounds)
{
    const int display = SDL_GetWindowDisplayIndex(w);
    return SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
}

// Whether the window, as the display has it, covers the whole display.
bool CoversDisplay(SDL_Window* w)
{
    SDL_Rect b;
    int x = 0, y = 0, width = 0, height = 0;
    return DisplayBounds(w, b) && RealWindowRect(w, x, y, width, height) && x <= b.x && y <= b.y &&
           x + width >= b.x + b.w && y + height >= b.y + b.h;
}
} // namespace

bool InitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_videoError = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to a driver that shows nothing; the
    // program would then run unseen. Such a driver is used only when asked
    // for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !DriverRequested(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_videoError = "no display is available (SDL_VIDEODRIVER=offscreen runs without one)";
        return false;
    }
    // The GL library (and the driver behind it) stays loaded from here on:
    // SDL would otherwise unload it with the last window and load it again
    // with the next one, and what the driver still holds would be left
    // without an owner. A failure shows when a window asks for GL.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

std::string LastVideoError()
{
    return g_videoError;
}

bool IsOffscreenVideo()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

std::vector<DisplayMode> ListDisplayModes()
{
    std::vector<DisplayMode> modes;
    if (!InitVideo())
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0)
            continue;
        modes.push_back(DisplayMode{m.w, m.h, m.refresh_rate, m.format});
    }
    return modes;
}

bool GetDesktopMode(DisplayMode& mode)
{
    if (!InitVideo())
        return false;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0 || m.w <= 0 || m.h <= 0)
        return false;
    mode = DisplayMode{m.w, m.h, m.refresh_rate, m.format};
    return true;
}

AdapterInfo GetAdapterInfo()
{
    AdapterInfo info;
    if (!SDL_GL_GetCurrentContext())
        return info;
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    info.vendor = text(GL_VENDOR);
    info.renderer = text(GL_RENDERER);
    info.version = text(GL_VERSION);
    std::sscanf(info.version.c_str(), "%d.%d", &info.major, &info.minor);
    return info;
}

GlWindow::~GlWindow()
{
    Close();
}

bool GlWindow::Open(const std::string& title, int width, int height, bool windowed)
{
    if (window_)
        return true;
    if (!InitVideo()) {
        error_ = "video start failed: " + g_videoError;
        return false;
    }
    // The context is requested with the window, as SDL takes the GL
    // attributes from the window's visual.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);   // the back buffer has its own
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // A full-screen window starts as a plain one and is then switched, so
    // that a display which cannot show it full screen leaves a window.
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (IsOffscreenVideo())
        flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, flags);
    if (!w) {
        error_ = std::string("window creation failed: ") + SDL_GetError();
        return false;
    }
    window_ = w;
    windowed_ = true;
    // The display going away closes the program with its save.
    WatchDisplayLoss(w);
    if (!windowed)
        SetMode(false, width, height);
    return true;
}

bool GlWindow::CreateContext()
{
    if (!window_) {
        error_ = "no window for the GL context";
        return false;
    }
    if (context_)
        return true;
    SDL_GLContext c = SDL_GL_CreateContext(static_cast<SDL_Window*>(window_));
    if (!c) {
        error_ = std::string("GL context creation failed: ") + SDL_GetError();
        return false;
    }
    context_ = c;
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), c) != 0) {
        error_ = std::string("GL context could not be made current: ") + SDL_GetError();
        return false;
    }
    // Presenting never waits for the display refresh; the main loop caps
    // the frame rate itself.
    SDL_GL_SetSwapInterval(0);
    return true;
}

bool GlWindow::SetMode(bool windowed, int width, int height)
{
    if (!window_) {
        error_ = "no window";
        return false;
    }
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    if (IsOffscreenVideo()) {
        SDL_SetWindowSize(w, width, height);
        windowed_ = windowed;
        return true;
    }
    if (windowed) {
        if (!coversDisplay_ && SDL_SetWindowFullscreen(w, 0) != 0) {
            error_ = std::string("display mode switch failed: ") + SDL_GetError();
            return false;
        }
        coversDisplay_ = false;
        SDL_SetWindowSize(w, width, height);
        windowed_ = true;
        return true;
    }
    if (!windowed_)
        return true;
    int oldX = 0, oldY = 0, oldWidth = 0, oldHeight = 0;
    SDL_GetWindowPosition(w, &oldX, &oldY);
    SDL_GetWindowSize(w, &oldWidth, &oldHeight);
    if (HasWindowManager(w)) {
        if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            error_ = std::string("display mode switch failed: ") + SDL_GetError();
            return false;
        }
    } else {
        // Nobody would answer a full-screen request (a bare X server, whose
        // windows have no frame): the window covers the display itself.
        SDL_Rect b;
        if (!DisplayBounds(w, b)) {
            error_ = std::string("the display's size is not known: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowPosition(w, b.x, b.y);
        SDL_SetWindowSize(w, b.w, b.h);
        SDL_RaiseWindow(w);
        coversDisplay_ = true;
    }
    // What the display made of it; a window manager may take a moment.
    for (int i = 0; i < 50 && !CoversDisplay(w); ++i)
        SDL_Delay(20);
    if (!CoversDisplay(w)) {
        int x = 0, y = 0, realWidth = 0, realHeight = 0;
        RealWindowRect(w, x, y, realWidth, realHeight);
        error_ = "the display left the window at " + std::to_string(realWidth) + "x" + std::to_string(realHeight) +
                 " instead of covering it";
        if (!coversDisplay_)
            SDL_SetWindowFullscreen(w, 0);
        coversDisplay_ = false;
        SDL_SetWindowSize(w, oldWidth, oldHeight);
        SDL_SetWindowPosition(w, oldX, oldY);
        return false;
    }
    windowed_ = false;
    return true;
}

void GlWindow::SwapBuffers()
{
    // A display that has gone shows nothing more.
    if (window_ && context_ && !DisplayLost())
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void GlWindow::Close()
{
    // A display that has gone took the window with it: SDL would wait for
    // the server to confirm the window's end, which never comes.
    const bool gone = DisplayLost();
    if (context_) {
        if (!gone)
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        if (!gone)
            SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        window_ = nullptr;
    }
}

void GlWindow::GetDrawableSize(int& width, int& height) const
{
    width = height = 0;
    if (window_)
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

} // namespace Platform
