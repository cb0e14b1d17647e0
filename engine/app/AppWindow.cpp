/*
 * Opens and closes the one window together with the render device drawn in it, switches it between
 * windowed and full screen, and turns platform messages into calls on the application and the
 * input handlers. Create measures the work area first, because the windowed size is fitted into
 * it, and builds the device last, on the client size really obtained. Mode switches asked for by
 * messages are only noted in switchPending, and the frame pass carries them out through
 * SetWindowed. The functions at the end hold the guard that keeps a second copy from running.
 */
#include "app/AppWindow.h"

#include "app/Application.h"
#include "app/Cursor.h"
#include "app/Input.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "platform/SystemInfo.h"
#include "render/RenderDevice.h"

#include <memory>

namespace Core {

AppWindow::~AppWindow()
{
    Destroy();
}

bool AppWindow::Create(bool windowedMode, const std::string& title, const std::string& name)
{
    if (!Platform::InitVideo() || !Platform::InitEvents())
        return false;
    // Must come before ComputeWindowRect, which fits the windowed size into workArea.
    ReadWorkArea();
    className = name;
    windowed = windowedMode ? 1 : 0;
    switchPending = false;
    IRect size = ComputeWindowRect(windowedMode);
    if (!glWindow.Open(title, size.width, size.height, windowedMode))
        return false;
    // Open can succeed and still give a window where full screen was asked for, so the flags, the
    // size and the application are brought into line with what is shown.
    if (!windowedMode && glWindow.IsWindowed()) {
        // The display cannot show the game full screen: it starts in a window.
        appLog.Write("Full screen is not available on this display (" + glWindow.LastError() +
                         "): the game starts in a window",
                     "Gray");
        windowed = 1;
        if (application)
            application->fullScreen = false;
        size = ComputeWindowRect(true);
        glWindow.SetMode(true, size.width, size.height);
        if (application)
            application->OnWindowModeChanged();
    }
    // Tests the member, not the parameter, so that a start that fell back to a window is centred
    // too.
    if (windowed)
        CenterWindow(glWindow.Handle());
    const IRect client = GetClientSize();
    renderDevice.Create(client.width, client.height, &glWindow);
    return true;
}

void AppWindow::Destroy()
{
    // Makes a second call harmless: the destructor calls this again after an explicit Destroy, and
    // also after a Create that opened nothing.
    if (!glWindow.IsOpen())
        return;
    Platform::RemoveMessageBoxHook();
    // The device was created on this window, so it shuts down while the window is still open.
    renderDevice.GetDevice().Shutdown();
    glWindow.Close();
}

IRect AppWindow::GetClientSize() const
{
    int w = 0, h = 0;
    Platform::ClientSize(glWindow.Handle(), w, h);
    return IRect(0, 0, w, h);
}

bool AppWindow::IsCursorInside() const
{
    int x = 0, y = 0;
    if (!Platform::MouseInWindow(glWindow.Handle(), x, y))
        return false;
    const IRect client = GetClientSize();
    // The right and bottom edges are exclusive: a client 800 wide accepts x from 0 to 799.
    return x >= 0 && y >= 0 && x < client.width && y < client.height;
}

IPoint AppWindow::WindowPointOfLogical(const IPoint& logical) const
{
    ScreenArea area;
    renderDevice.GetLogicalScreenArea(area.xStart, area.xEnd, area.yStart, area.yEnd);
    IPoint p = MapToBackBuffer(logical, area, renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight());
    // Back-buffer pixels to client pixels where the two sizes differ.
    const IRect client = GetClientSize();
    const int bw = renderDevice.GetBackBufferWidth(), bh = renderDevice.GetBackBufferHeight();
    if (client.width > 0 && client.height > 0 && bw > 0 && bh > 0 && (client.width != bw || client.height != bh)) {
        // Rounds up because HandleMessage rounds down on the way back. With a back buffer 800 wide
        // and a client 1200 wide, pixel 3 gives (3600 + 799) / 800 = 5, and 5 * 800 / 1200 is 3
        // again; rounding down would give 4, which maps back to 2.
        p.x = static_cast<int>((static_cast<long long>(p.x) * client.width + bw - 1) / bw);
        p.y = static_cast<int>((static_cast<long long>(p.y) * client.height + bh - 1) / bh);
    }
    return p;
}

void AppWindow::ReadWorkArea()
{
    // Only the size is kept, the origin is dropped. Without an answer the area is 32768 square, so
    // that practically no window gets shrunk.
    int x = 0, y = 0, w = 0, h = 0;
    if (Platform::GetWorkArea(x, y, w, h))
        workArea = IRect(0, 0, w, h);
    else
        workArea = IRect(0, 0, 1 << 15, 1 << 15);
}

// Shrinks by the tighter of the two ratios and never enlarges. For 1536x1152 in 1920x1080 the
// ratios are 1.25 and 0.9375, so the height becomes 1080 and the width 0.9375 * 1536 = 1440.
IRect FitWindowRect(int w, int h, int workWidth, int workHeight)
{
    if (w <= workWidth && h <= workHeight)
        return IRect(0, 0, w, h);
    const float rw = static_cast<float>(workWidth) / static_cast<float>(w);
    const float rh = static_cast<float>(workHeight) / static_cast<float>(h);
    if (rh <= rw)
        return IRect(0, 0, static_cast<int>(rh * static_cast<float>(w)), workHeight);
    return IRect(0, 0, workWidth, static_cast<int>(rw * static_cast<float>(h)));
}

IRect AppWindow::ComputeWindowRect(bool windowedMode) const
{
    const int lw = application ? application->logicalWidth : renderDevice.GetScreenWidth();
    const int lh = application ? application->logicalHeight : renderDevice.GetScreenHeight();
    if (!windowedMode) {
        // Full screen takes the size of the chosen display mode, and the logical size when no
        // usable mode comes back.
        const Platform::DisplayMode mode = renderDevice.ChooseDisplayMode(lw, lh);
        if (mode.width > 0 && mode.height > 0)
            return IRect(0, 0, mode.width, mode.height);
        return IRect(0, 0, lw, lh);
    }
    // The window manager draws the frame around the client area, so the
    // window's size is the client size.
    const float s = Platform::DesktopScale();
    const int w = static_cast<int>(static_cast<float>(lw) * s);
    const int h = static_cast<int>(s * static_cast<float>(lh));
    return FitWindowRect(w, h, workArea.width, workArea.height);
}

void AppWindow::SetWindowed(int mode)
{
    if (mode == windowed)
        return;
    // The flags change before the device is reset; a refused reset sets them back below from the
    // window's real state.
    windowed = mode;
    if (application)
        application->fullScreen = (mode == 0);
    if (mode == 0 || mode == 1) {
        const IRect size = ComputeWindowRect(mode == 1);
        if (!renderDevice.ResetDevice(mode == 1, size.width, size.height)) {
            // The display keeps the window as it was; so does the game.
            appLog.Write("Full screen is not available on this display (" + glWindow.LastError() +
                             "): the game stays in its window",
                         "Gray");
            windowed = glWindow.IsWindowed() ? 1 : 0;
            if (application)
                application->fullScreen = windowed == 0;
        } else {
            if (mode == 1)
                CenterWindow(glWindow.Handle());
            if (mode == 0 && application)
                application->drawOwnCursor = true;
            const IRect client = GetClientSize();
            appLog.Write(std::string(mode == 0 ? "The game shows full screen, " : "The game shows in a window, ") +
                             std::to_string(client.width) + "x" + std::to_string(client.height),
                         "Gray");
        }
        BringWindowToFront(glWindow.Handle());
    }
    // Runs after a refused switch as well, so the application must read the mode rather than
    // assume that it changed.
    if (application)
        application->OnWindowModeChanged();
}

void AppWindow::HandleMessage(const Platform::WindowMessage& m)
{
    using T = Platform::WindowMessageType;
    Application* app = application;
    switch (m.type) {
    case T::Close:
        // Only asks for the end: the window is deleted after the main loop, not while its own
        // method is running.
        if (app)
            app->RequestClose();
        break;
    case T::Size:
        // The switch waits for the next frame pass, which tells the application first, then calls
        // SetWindowed and clears the flag.
        if (m.maximized)
            switchPending = true;
        break;
    case T::Activate:
        if (!app)
            break;
        // Losing the focus pauses the game; gaining it resumes only when the window is not
        // minimized.
        if (!m.active)
            app->SetPause(true);
        else if (!m.minimized)
            app->SetPause(false);
        break;
    case T::Paint:
        // A paused game waits for messages and runs no frame passes, so the picture has to be
        // redrawn here.
        if (app && app->paused)
            app->DrawFrame();
        break;
    case T::KeyDown:
        if (m.code < 255)
            InputState::SetKeyDown(m.code, true);
        // Only codes 0 to 90 can have a script, which runs before the key press is passed on.
        if (app && m.code >= 0 && m.code < 91 && !app->keyScripts[m.code].empty())
            RunLuaString(app->keyScripts[m.code]);
        // The negative sign keeps keys apart from characters in the same handler: key 65 arrives
        // as -65, character 65 as 65.
        OnKeyPress(-m.code);
        break;
    case T::KeyUp:
        if (m.code < 255)
            InputState::SetKeyDown(m.code, false);
        break;
    case T::Char:
        OnKeyPress(m.code);
        break;
    case T::SysKeyDown:
        if (m.code == 13)
            switchPending = true;
        else if (m.code == 115 && app)
            app->RequestClose();
        break;
    case T::MouseMove: {
        // Client pixels to back-buffer pixels (the back buffer is stretched
        // over the client area when their sizes differ).
        int x = m.x, y = m.y;
        const IRect client = GetClientSize();
        const int bw = renderDevice.GetBackBufferWidth(), bh = renderDevice.GetBackBufferHeight();
        if (client.width > 0 && client.height > 0 && bw > 0 && bh > 0 &&
            (client.width != bw || client.height != bh)) {
            // Multiplies before dividing to keep precision, in 64 bits so that the product cannot
            // overflow.
            x = static_cast<int>(static_cast<long long>(x) * bw / client.width);
            y = static_cast<int>(static_cast<long long>(y) * bh / client.height);
        }
        OnMouseMove(x, y);
        break;
    }
    case T::LeftDown:
        OnLeftButtonDown();
        Platform::CaptureMouse(true);
        break;
    case T::LeftUp:
        OnLeftButtonUp();
        Platform::CaptureMouse(false);
        break;
    case T::LeftDoubleClick:
        OnDoubleClick();
        break;
    case T::RightDown:
        OnRightButtonDown();
        Platform::CaptureMouse(true);
        break;
    case T::RightUp:
        OnRightButtonUp();
        Platform::CaptureMouse(false);
        break;
    case T::Wheel:
        OnMouseWheel(m.delta);
        break;
    case T::EnterSizeMove:
        if (app) {
            app->SetPause(true);
            // Draws once at once, so that the paused picture shows while the window is being moved
            // or sized.
            app->DrawFrame();
        }
        break;
    case T::ExitSizeMove:
        if (app)
            app->SetPause(false);
        break;
    case T::DisplayChange:
        // Only the stored area changes; the window keeps its size until the next switch to
        // windowed mode computes a new one.
        ReadWorkArea();
        break;
    case T::Raise:
        BringWindowToFront(glWindow.Handle());
        break;
    default:
        break;
    }
}

void BringWindowToFront(void* window)
{
    Platform::BringToFront(window);
}

void CenterWindow(void* window)
{
    Platform::CenterWindow(window);
}

namespace {
// Holds the lock from a successful check until ReleaseSingleInstance; null before the check and
// when another copy was found.
std::unique_ptr<Platform::SingleInstance> g_instance;
}

bool CheckSingleInstance(const std::string& name, const std::string&, const std::string&)
{
    // Replaces an earlier guard of this process before the new one tries for the lock.
    g_instance.reset(new Platform::SingleInstance);
    const std::string folder = Platform::DataHomeFolder() + "/Brevant Entertainment/Hollowmere";
    const auto result = g_instance->Acquire(folder, name.empty() ? "instance" : name,
                                            [] { Platform::PostRaiseRequest(); });
    // Only a running copy stops the start. When the lock could not be taken for another reason the
    // result is false too, and the guard stays so that SingleInstanceProblem can tell why.
    if (result == Platform::SingleInstance::Result::Other) {
        g_instance.reset();
        return true;
    }
    return false;
}

void StopRaiseService()
{
    if (g_instance)
        g_instance->StopListening();
}

void ReleaseSingleInstance()
{
    g_instance.reset();
}

std::string SingleInstanceProblem(bool& noLockFile)
{
    // Without a guard there is no problem to report: false and an empty text.
    noLockFile = g_instance && g_instance->NoLockFile();
    return g_instance ? g_instance->Problem() : std::string();
}

} // namespace Core
