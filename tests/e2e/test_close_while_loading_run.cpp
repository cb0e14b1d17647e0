// A player may close the shipped game while it still loads: by the window's
// close button (the window manager's delete request) or as a desktop ending
// its session does (a termination signal). Either way the game ends with
// exit code 0, logs no fault, and the profile it found is still there with
// the player's values. Real window on a private X display.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The top-level window of the process `pid` that takes the delete request,
// or 0.
Window WindowOf(Display* x, pid_t pid)
{
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success && data) {
            if (items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                found = children[i];
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Sends the window of `pid` on `display` the delete request its close
// button makes; false when it has no window there.
bool CloseWindowOf(const std::string& display, pid_t pid)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const Window window = WindowOf(x, pid);
    if (window) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &event);
        XSync(x, False);
    }
    XCloseDisplay(x);
    return window != 0;
}

class CloseWhileLoadingRun : public e2erun::ShippedGameTest
{
protected:
    CloseWhileLoadingRun() : ShippedGameTest("hm_e2e_close_") {}

    pid_t Start()
    {
        pid = e2erun::StartProgram({e2erun::GameProgram()},
                                   e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt"), runFolder,
                                   home / "stderr.txt");
        return pid;
    }
};

TEST_F(CloseWhileLoadingRun, TheGameEndsCleanlyAndKeepsTheProfile)
{
    const std::string profile = e2erun::FirstIterationProfile(150);
    const fs::path log = userFolder / "log.htm";
    for (const char* how : {"window", "signal"}) {
        SCOPED_TRACE(how);
        std::error_code ec;
        fs::remove(log, ec);
        e2erun::WriteText(userFolder / "GameInfo.xml", profile);
        ASSERT_GT(Start(), 0);
        // The first layer file the loader reads; a dozen more and the
        // scripts of the people and the quests come after it.
        ASSERT_TRUE(e2erun::WaitForText(pid, log, "Loading background/layers.xml")) << e2erun::ReadText(log);
        if (std::string(how) == "window") {
            // The window may take a moment to be seen on the display.
            bool sent = false;
            for (int tries = 0; tries < 200 && !(sent = CloseWindowOf(display.Name(), pid)); ++tries)
                usleep(50000);
            ASSERT_TRUE(sent);
        } else {
            kill(pid, SIGTERM);
        }
        EXPECT_EQ(e2erun::Wait(pid, e2erun::kDeadlineSeconds), 0) << e2erun::ReadText(home / "stderr.txt");
        pid = -1;
        const std::string text = e2erun::ReadText(log);
        // It was closed while loading: the frames after loading never came.
        EXPECT_EQ(text.find("The game is loaded"), std::string::npos) << text;
        EXPECT_EQ(Complaints(), "");
        const std::string kept = e2erun::ReadText(userFolder / "GameInfo.xml");
        EXPECT_NE(kept.find("<Player name=\"Player\""), std::string::npos) << kept;
        EXPECT_NE(kept.find(e2erun::ProfileEntry("Cash", "int", "150")), std::string::npos) << kept;
        EXPECT_NE(kept.find("</root>"), std::string::npos) << kept;
    }
}

} // namespace
