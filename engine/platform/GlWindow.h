// SDL window with an OpenGL compatibility-profile context, the display-mode
// list and the adapter strings. The render device draws through this; the
// rest of the engine never sees SDL or GL types.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// One display mode as the video driver lists it. `format` is the driver's
// pixel-format code; modes are only compared by it.
struct DisplayMode
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    unsigned format = 0;
};

// The three strings the GL driver reports about itself.
struct AdapterInfo
{
    std::string vendor;
    std::string renderer;
    std::string version;
    int major = 0;   // parsed from `version`
    int minor = 0;
};

// Starts SDL's video subsystem once; false (with LastVideoError) on failure.
bool InitVideo();
std::string LastVideoError();

// True when SDL runs its offscreen driver (no display; EGL pbuffer).
bool IsOffscreenVideo();

// Every mode of the first display, as the driver lists them (unfiltered).
std::vector<DisplayMode> ListDisplayModes();
// The first display's current mode; false when it cannot be read.
bool GetDesktopMode(DisplayMode& mode);

// Strings of the current GL context (empty without one).
AdapterInfo GetAdapterInfo();

class GlWindow
{
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Opens the window (hidden under the offscreen driver). False on failure,
    // with the reason in LastError(). A window asked for full screen that the
    // display cannot show so opens as a plain window (IsWindowed()).
    bool Open(const std::string& title, int width, int height, bool windowed);
    // Creates the GL compatibility context with a depth buffer and makes it
    // current. False on failure, with the reason in LastError().
    bool CreateContext();
    // Changes size and full-screen state of an open window. Full screen
    // covers the display whatever size is given; where the display does not
    // let the window cover it, the window stays as it was and the answer is
    // false, with the reason in LastError().
    bool SetMode(bool windowed, int width, int height);
    void SwapBuffers();
    void Close();

    bool IsOpen() const { return window_ != nullptr; }
    bool HasContext() const { return context_ != nullptr; }
    bool IsWindowed() const { return windowed_; }
    void GetDrawableSize(int& width, int& height) const;
    // The SDL window as an opaque handle (for the window code of the engine).
    void* Handle() const { return window_; }
    const std::string& LastError() const { return error_; }

private:
    void* window_ = nullptr;    // SDL_Window
    void* context_ = nullptr;   // SDL_GLContext
    bool windowed_ = true;
    bool coversDisplay_ = false;   // full screen by our own placement, not the window manager's
    std::string error_;
};

} // namespace Platform
