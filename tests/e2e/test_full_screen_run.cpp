// Full screen as a player switches it on: the options' check box, on a
// private X display without a window manager (a bare desktop, as a small
// machine may have). The window must then cover the display, the picture
// fill it scaled (with side bars), and a click of the real pointer where a
// control is seen must reach that control: the test moves and presses the
// display's pointer itself (Xlib), not through the game's own input feed,
// whose points the game maps both ways and so would hide a wrong mapping.
#include "E2eRun.h"
#include "GameRun.h"
#include "GameWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The logical point (y up) of the options' "Farm sounds" check box, and of
// "Full screen" below it.
const int kFarmSoundsX = 120, kFarmSoundsY = 306;
const char* const kFullScreenBox = "120 264";

// Where the window of the process lies on the display.
struct Placement
{
    bool found = false;
    int x = 0, y = 0, width = 0, height = 0, screenWidth = 0, screenHeight = 0;
};

Placement PlacementOf(const std::string& display, pid_t pid)
{
    Placement p;
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return p;
    p.screenWidth = DisplayWidth(x, DefaultScreen(x));
    p.screenHeight = DisplayHeight(x, DefaultScreen(x));
    if (const Window window = e2erun::GameWindowOf(x, pid)) {
        XWindowAttributes attributes;
        Window child = 0;
        if (XGetWindowAttributes(x, window, &attributes) &&
            XTranslateCoordinates(x, window, attributes.root, 0, 0, &p.x, &p.y, &child)) {
            p.width = attributes.width;
            p.height = attributes.height;
            p.found = true;
        }
    }
    XCloseDisplay(x);
    return p;
}

// Moves the display's pointer to (sx, sy), counted from the screen's top
// left, and presses and releases the left button there on the window under
// it, as a mouse does.
bool ClickOnDisplay(const std::string& display, int sx, int sy)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const Window root = DefaultRootWindow(x);
    XWarpPointer(x, None, root, 0, 0, 0, 0, sx, sy);
    XSync(x, False);
    Window rootBack = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    const bool over = XQueryPointer(x, root, &rootBack, &child, &rx, &ry, &wx, &wy, &mask) && child != 0;
    if (over) {
        int cx = 0, cy = 0;
        Window ignored = 0;
        XTranslateCoordinates(x, root, child, sx, sy, &cx, &cy, &ignored);
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event = {};
            event.xbutton.type = type;
            event.xbutton.display = x;
            event.xbutton.window = child;
            event.xbutton.root = root;
            event.xbutton.subwindow = None;
            event.xbutton.time = CurrentTime;
            event.xbutton.x = cx;
            event.xbutton.y = cy;
            event.xbutton.x_root = sx;
            event.xbutton.y_root = sy;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.button = Button1;
            event.xbutton.same_screen = True;
            XSendEvent(x, child, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            XSync(x, False);
            usleep(50000);
        }
    }
    XCloseDisplay(x);
    return over;
}

class FullScreenRun : public e2erun::ShippedGameTest
{
protected:
    FullScreenRun() : ShippedGameTest("hm_e2e_fullscreen_") {}

    // Starts the game with the profile and the feed; it runs on while the
    // test works the display.
    pid_t Start(const std::string& profile, const std::string& feed)
    {
        e2erun::WriteText(userFolder / "GameInfo.xml", profile);
        e2erun::WriteText(home / "feed.txt", e2erun::PastLoadScreen(feed));
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        std::vector<char*> envp = e2erun::PointersTo(env);
        std::string program = e2erun::GameProgram();
        char* argv[] = {&program[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, runFolder.c_str());
        const std::string errors = (home / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
};

TEST_F(FullScreenRun, TheWindowCoversTheDisplayAndAClickReachesTheControlUnderIt)
{
    ASSERT_EQ(display.Problem(), "");
    // The main menu's Options; its Full screen box; then the feed holds
    // while the test clicks Farm sounds with the display's pointer, and
    // ends once the box has answered.
    const std::string feed = std::string("70 move 160 380\n72 down 160 380\n74 up 160 380\n") + "200 move " +
                             kFullScreenBox + "\n202 down " + kFullScreenBox + "\n204 up " + kFullScreenBox +
                             "\n210 wait The game shows full screen\n211 wait Options: Environment\n240 quit\n";
    ASSERT_GT(Start(e2erun::FirstIterationProfile(500), feed), 0);
    const fs::path log = userFolder / "log.htm";
    ASSERT_TRUE(e2erun::WaitForText(pid, log, "The game shows full screen")) << e2erun::ReadText(log);

    // The window covers the display, which has no window manager to do it.
    const Placement window = PlacementOf(display.Name(), pid);
    ASSERT_TRUE(window.found);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, window.screenWidth);
    EXPECT_EQ(window.height, window.screenHeight);

    // The logical screen scaled to the display's height, centred between
    // side bars: where Farm sounds is seen.
    const double scale = std::min(window.screenWidth / 1024.0, window.screenHeight / 768.0);
    const int sx = int((window.screenWidth - 1024 * scale) / 2 + kFarmSoundsX * scale);
    const int sy = int((window.screenHeight - 768 * scale) / 2 + (768 - kFarmSoundsY) * scale);
    ASSERT_TRUE(ClickOnDisplay(display.Name(), sx, sy));

    EXPECT_EQ(e2erun::Wait(pid, e2erun::kDeadlineSeconds), 0) << e2erun::ReadText(home / "stderr.txt");
    pid = -1;
    const std::string text = e2erun::ReadText(log);
    EXPECT_NE(text.find("Options: Fullscreen on"), std::string::npos) << text;
    // The box under the pointer answered, and no other.
    EXPECT_NE(text.find("Options: Environment on"), std::string::npos) << text;
    for (const char* other : {"Options: Fullscreen off", "Options: Music", "Options: Sound ", "Options: ScreenSaver"})
        EXPECT_EQ(text.find(other), std::string::npos) << other << "\n" << text;
    EXPECT_EQ(Complaints(), "");
    // The choice is kept for the next start.
    const std::string profile = e2erun::ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("<DataElem name=\"FullScreen\" type=\"bool\" value=\"1\" />"), std::string::npos)
        << profile;
}

} // namespace
