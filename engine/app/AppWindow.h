// The game's one window, bordered or over the whole display, created and
// destroyed together with the render device, and the window procedure that
// turns window messages into the engine's reactions.
#pragma once

#include "core/Types.h"
#include "platform/Events.h"
#include "platform/GlWindow.h"

#include <string>

namespace Core {

class AppWindow
{
public:
    AppWindow() = default;
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Opens the window at the size for the mode, centres it when windowed
    // and creates the render device over its client area.
    bool Create(bool windowed, const std::string& title, const std::string& className);
    // Releases the render device and closes the window.
    void Destroy();

    // 1 windowed, 0 full screen; any other mode only changes the flags.
    void SetWindowed(int mode);
    int IsWindowed() const { return windowed; }
    bool IsCursorInside() const;
    IRect GetClientSize() const;
    void ReadWorkArea();
    IRect ComputeWindowRect(bool windowedMode) const;

    // The client pixel (y from the top) where the mouse stands over the
    // logical point (y growing upwards): the inverse of the mouse mapping.
    IPoint WindowPointOfLogical(const IPoint& logical) const;

    // The window procedure.
    void HandleMessage(const Platform::WindowMessage& message);

    void* Handle() const { return glWindow.Handle(); }
    Platform::GlWindow& GetGlWindow() { return glWindow; }

    IRect workArea;
    std::string className;
    int windowed = 1;
    bool switchPending = false;

private:
    Platform::GlWindow glWindow;
};

// Fits a window of w × h into the work area keeping its aspect (sizes
// already scaled for the desktop).
IRect FitWindowRect(int w, int h, int workWidth, int workHeight);

// Brings the window to the front and gives it the input focus.
void BringWindowToFront(void* window);
void CenterWindow(void* window);

// One running copy per user (see the platform layer): true when another copy
// runs, which has then been asked to show its window; the caller ends.
// `name` names the lock; the lock lives in the user's data folder.
bool CheckSingleInstance(const std::string& name, const std::string& className, const std::string& title);
// Gives the lock up again (at exit; tests).
void ReleaseSingleInstance();
// The running copy is closing: a second start no longer asks it to show
// itself but waits until it has let go (see Platform::SingleInstance).
void StopRaiseService();
// Why the last check could not take the lock (the guard is then off and the
// program runs as if alone); "" when it could. `noLockFile` tells whether
// not even the lock file could be made (the user folder takes no files).
std::string SingleInstanceProblem(bool& noLockFile);

} // namespace Core
