// The screensaver program's modes: show mode finds the game beside the
// program and ends with its exit code, and the preview draws the built-in
// picture into a window of another program on a private X display.
#include "ScreensaverModes.h"

#include "E2eRun.h"

#include <gtest/gtest.h>
// After the test framework, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Screensaver;

// Keeps what a Recording spawner was asked to start: `calls` counts the requests, the other fields
// hold the latest one.
struct Spawned
{
    std::string path, folder;
    std::vector<std::string> arguments;
    int calls = 0;
};

// Gives a Spawner that starts no process. It holds `spawned` by reference, so that object must
// outlive it. A negative code plays a failed start and also fills `error`; other codes stand for
// the game's exit code.
Spawner Recording(Spawned& spawned, int code)
{
    return [&spawned, code](const std::string& path, const std::vector<std::string>& arguments,
                            const std::string& folder, std::string& error) {
        ++spawned.calls;
        spawned.path = path;
        spawned.arguments = arguments;
        spawned.folder = folder;
        if (code < 0)
            error = "No such file or directory";
        return code;
    };
}

TEST(ScreensaverShowMode, StartsTheGameBesideTheProgramInItsFolder)
{
    Spawned spawned;
    // 5 is neither success nor the program's own failure code 1, so it can only have come through
    // from the spawner.
    EXPECT_EQ(LaunchGame("/opt/Games/X/saver", Recording(spawned, 5)), 5);
    EXPECT_EQ(spawned.calls, 1);
    EXPECT_EQ(spawned.path, "/opt/Games/X/Hollowmere.dat");
    EXPECT_EQ(spawned.arguments, std::vector<std::string>{"/screensaver"});
    EXPECT_EQ(spawned.folder, "/opt/Games/X");

    // A relative path is taken from the current folder.
    Spawned relative;
    LaunchGame("bin/saver", Recording(relative, 0));
    EXPECT_EQ(relative.folder, (fs::current_path() / "bin").string());
    EXPECT_EQ(relative.path, (fs::current_path() / "bin" / "Hollowmere.dat").string());
}

TEST(ScreensaverShowMode, WithoutAFolderNothingStartsAndTheProgramFails)
{
    // An empty path, a bare name and a path still in quotes give no usable folder. The spawner
    // would return 0, so the 1 must come from LaunchGame itself, before any call.
    for (const char* ownPath : {"", "HollowmereScreensaver", "\"/opt/Games/X/saver\""}) {
        Spawned spawned;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LaunchGame(ownPath, Recording(spawned, 0)), 1) << ownPath;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(spawned.calls, 0) << ownPath;
        EXPECT_NE(errors.find("not started"), std::string::npos) << errors;
    }
    // A game that cannot be started: one line naming it and the reason.
    Spawned spawned;
    testing::internal::CaptureStderr();
    // The spawner's -1 must not become the exit code: it turns into 1, and the spawner's error
    // text ends the message.
    EXPECT_EQ(LaunchGame("/opt/Games/X/saver", Recording(spawned, -1)), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "HollowmereScreensaver: /opt/Games/X/Hollowmere.dat: the game cannot be started: "
              "No such file or directory\n");
}

// Gives each test a fresh temporary folder in which a shell script plays the game, so real
// processes are started.
class ScreensaverGameFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/hm_saver_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // With the error_code form a removal that fails does not throw out of TearDown.
        fs::remove_all(folder, ec);
    }
    // A game that writes its folder and arguments to "seen", then ends with `ending`.
    void WriteGame(const std::string& ending, mode_t mode = 0755)
    {
        const fs::path game = folder / "Hollowmere.dat";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before its mode is set and it is run. `$#` writes the number of arguments and `$1` the
        // first one.
        std::ofstream(game) << "#!/bin/sh\necho \"$(pwd) $#:$1\" > seen\n" << ending << "\n";
        chmod(game.c_str(), mode);
    }
    std::string Seen() const { return e2erun::ReadText(folder / "seen"); }

    fs::path folder;
};

TEST_F(ScreensaverGameFolder, TheProgramEndsWithTheGamesExitCode)
{
    // No file of this name is created; the path only tells in which folder the game is looked for.
    const std::string ownPath = (folder / "HollowmereScreensaver").string();
    Services services = RealServices();
    WriteGame("exit 0");
    EXPECT_EQ(ScreensaverMain("/s", ownPath, services), 0);
    // One line checks three things: the working folder, that exactly one argument came, and its
    // text.
    EXPECT_EQ(Seen(), folder.string() + " 1:/screensaver\n");
    WriteGame("exit 7");
    EXPECT_EQ(ScreensaverMain("-S", ownPath, services), 7);
    // Ended by signal 9: 128 + 9.
    WriteGame("kill -9 $$");
    EXPECT_EQ(ScreensaverMain("/s", ownPath, services), 137);
}

TEST_F(ScreensaverGameFolder, AMissingOrLockedGameEndsTheProgramWithOne)
{
    const std::string ownPath = (folder / "HollowmereScreensaver").string();
    const std::string game = (folder / "Hollowmere.dat").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScreensaverMain("/s", ownPath, RealServices()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "HollowmereScreensaver: " + game + ": the game cannot be started: No such file or directory\n");
    // 0644 has no execute bit, which even root needs to run a file, so the start fails although
    // the file is there.
    WriteGame("exit 0", 0644);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScreensaverMain("/s", ownPath, RealServices()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "HollowmereScreensaver: " + game + ": the game cannot be started: Permission denied\n");
    // The script writes "seen" as its first act, so no text here means that neither attempt ran
    // it.
    EXPECT_EQ(Seen(), "");
}

TEST(ScreensaverPreview, ThePictureIsCutAtTheWindowNeverScaled)
{
    struct Case
    {
        int clientWidth, clientHeight;
        bool shown;
        int width, height;
    } cases[] = {
        {100, 80, true, 100, 80},     // smaller: the top-left part
        {155, 115, true, 155, 115},
        {400, 300, true, 155, 115},   // larger: the whole picture at its size
        {400, 60, true, 155, 60},
        {0, 115, false, 0, 0},        // empty: the preview ends
        {155, 0, false, 0, 0},
        {-5, 10, false, 0, 0},
    };
    // Each side is limited by itself: 400 x 60 gives a width of 155 from the picture and a height
    // of 60 from the window. For a refused size the outputs are not compared.
    for (const Case& c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(PreviewCut(c.clientWidth, c.clientHeight, 155, 115, width, height), c.shown)
            << c.clientWidth << " x " << c.clientHeight;
        if (c.shown) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
    const Platform::RgbPicture picture = PreviewPicture();
    EXPECT_EQ(picture.width, 155);
    EXPECT_EQ(picture.height, 115);
    // Three bytes a pixel with no padding between rows: 155 * 115 * 3 = 53475.
    EXPECT_EQ(picture.pixels.size(), 155u * 115u * 3u);
}

// The preview on a private X display: a window of the test's own stands
// for the desktop's preview window.
class ScreensaverPreviewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(display.Name(), "") << display.Problem();
        const char* old = std::getenv("DISPLAY");
        oldDisplay = old ? old : "";
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        oldDriver = driver ? driver : "";
        setenv("DISPLAY", display.Name().c_str(), 1);
        // An inherited driver name could make SDL choose something other than x11, which
        // RunPreviewWindow refuses.
        unsetenv("SDL_VIDEODRIVER");
        // The test's own connection, used to make, change and read the windows that the preview
        // draws into.
        x = XOpenDisplay(display.Name().c_str());
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        // Still null when SetUp stopped before the display was opened.
        if (x)
            XCloseDisplay(x);
        if (oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        if (!oldDriver.empty())
            setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
    }

    // The background is black, so white found beside the picture was drawn by the preview and not
    // by the X server.
    Window MakeWindow(int width, int height)
    {
        const int screen = DefaultScreen(x);
        const Window w = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), 0, BlackPixel(x, screen),
                                             BlackPixel(x, screen));
        XMapWindow(x, w);
        // Waits until the server has handled the requests; otherwise the preview, on another
        // connection, could ask for the id before the window exists.
        XSync(x, False);
        return w;
    }

    // The window's colour at (px, py) as 0xRRGGBB.
    unsigned long At(Window w, int px, int py)
    {
        XImage* image = XGetImage(x, w, px, py, 1, 1, AllPlanes, ZPixmap);
        // Lies above 0xFFFFFF, so it equals no colour that a test waits for and WaitFor goes on
        // polling.
        if (!image)
            return 0xFFFFFFFFUL;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        // Drops the bits above the 24 colour bits, which a 32-bit pixel may carry, so that the
        // value compares with PictureAt.
        return pixel & 0xFFFFFF;
    }

    // Waits until the window shows `colour` at (px, py); false after a minute.
    bool WaitFor(Window w, int px, int py, unsigned long colour)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            // Polls because the preview draws from its own thread at a moment the test cannot
            // know.
            if (At(w, px, py) == colour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static unsigned long PictureAt(const Platform::RgbPicture& p, int px, int py)
    {
        // Rows follow each other from the top, three bytes a pixel: (99, 79) in a picture 155 wide
        // starts at byte (79 * 155 + 99) * 3 = 37032.
        const unsigned char* c = &p.pixels[(static_cast<std::size_t>(py) * p.width + px) * 3];
        return static_cast<unsigned long>(c[0]) << 16 | c[1] << 8 | c[2];
    }

    e2erun::VirtualDisplay display;
    std::string oldDisplay, oldDriver;
    Display* x = nullptr;
};

TEST_F(ScreensaverPreviewWindow, ShowsThePictureUntilTheWindowCloses)
{
    const Platform::RgbPicture picture = PreviewPicture();
    ASSERT_EQ(picture.width, 155);
    // Smaller than the picture: its top-left part.
    const Window window = MakeWindow(100, 80);
    // RunPreviewWindow returns only when the window is gone, so it needs its own thread. The
    // future's destructor waits for that thread: leaving the test before XDestroyWindow would
    // hang, which is why the checks up to there are EXPECT and not ASSERT.
    std::future<int> preview = std::async(std::launch::async, [window] { return RunPreviewWindow(window); });
    EXPECT_TRUE(WaitFor(window, 0, 0, PictureAt(picture, 0, 0)));
    // The last pixel of the 100 x 80 window; a scaled picture would show another part of itself
    // here.
    EXPECT_TRUE(WaitFor(window, 99, 79, PictureAt(picture, 99, 79)));
    EXPECT_TRUE(WaitFor(window, 50, 20, PictureAt(picture, 50, 20)));

    // Larger: the whole picture at its size, the rest in the window colour.
    XResizeWindow(x, window, 200, 150);
    XSync(x, False);
    // (154, 114) is the picture's last pixel; the next two points lie to the right of it and below
    // it.
    EXPECT_TRUE(WaitFor(window, 154, 114, PictureAt(picture, 154, 114)));
    EXPECT_TRUE(WaitFor(window, 180, 20, 0xFFFFFF));
    EXPECT_TRUE(WaitFor(window, 20, 130, 0xFFFFFF));
    // Covered and shown again: drawn again.
    const Window cover = MakeWindow(200, 150);
    // MakeWindow has synced, so the cover was really mapped over the window before it goes away.
    XDestroyWindow(x, cover);
    XSync(x, False);
    EXPECT_TRUE(WaitFor(window, 60, 60, PictureAt(picture, 60, 60)));

    XDestroyWindow(x, window);
    XSync(x, False);
    // The bounded wait comes first because get() alone would block without limit if the preview
    // missed the closing.
    ASSERT_EQ(preview.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(preview.get(), 0);
}

TEST_F(ScreensaverPreviewWindow, AnIdOfNoWindowOrAnotherDriverEndsAtOnce)
{
    testing::internal::CaptureStderr();
    // A missing window at the start gives 1, unlike one that closes during the preview, which
    // gives 0.
    EXPECT_EQ(RunPreviewWindow(999999), 1);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "HollowmereScreensaver: preview window 999999: no window has this id\n");

    const Window window = MakeWindow(100, 80);
    // The window is a real one this time, so only the driver can be the cause of the failure. The
    // next SetUp clears the variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunPreviewWindow(window), 1);
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("not x11"), std::string::npos) << errors;
}

} // namespace
