// The shipped content in screensaver mode, run by the screensaver runner as
// its own process in a real window on a private X display, with null sound:
// the start script opens the ranch, and the ranch draws the screensaver's
// frame around it, the logo in its corner and the maker's logo slid in at
// the bottom; the persons on it reach the scene as in the game. Neither the log nor a message box may report a fault.
#include "E2eRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using e2erun::ReadText;

using e2erun::Wait;

// A binary PPM of the 1024 × 768 screen, top row first.
struct Picture
{
    int width = 0, height = 0;
    std::string pixels;
    // The colour at (x, y), y from the bottom, as "r g b".
    std::vector<int> At(int x, int y) const
    {
        const size_t at = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return {static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
                static_cast<unsigned char>(pixels[at + 2])};
    }
};

bool ReadPicture(const fs::path& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();
    if (magic != "P6" || picture.width != 1024 || picture.height != 768)
        return false;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    in.read(&picture.pixels[0], static_cast<std::streamsize>(picture.pixels.size()));
    return static_cast<size_t>(in.gcount()) == picture.pixels.size();
}

int Distance(const std::vector<int>& a, const std::vector<int>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(ScreensaverRun, TheRanchShowsInTheScreensaversFrame)
{
    char pattern[] = "/tmp/hm_e2e_saver_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path home = made;
    const fs::path shot = home / "shot.ppm";
    const e2erun::VirtualDisplay display;
    ASSERT_NE(display.Name(), "") << display.Problem();

    std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
    std::vector<char*> envp = e2erun::PointersTo(env);
    // The maker's logo starts sliding two seconds after the ranch opens and
    // is in place a second later. The shot waits past 20 s of game time
    // until Tom has kicked his ball across the ranch (his first game) and
    // set out for the next, however slowly the machine draws.
    std::vector<std::string> args{std::string(HM_BINARY_DIR) + "/tests/hm_screensaver_run",
                                  std::string(HM_SOURCE_DIR) + "/content", "--shot", shot.string(), "--shot-after",
                                  "20", "--shot-when", "Tom_Logic Hunter", "--frames", "100000"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const fs::path userFolder = home / "data/Brevant Entertainment/Hollowmere";
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Loading ranch/screensaver.xml"), std::string::npos) << log;
    // The kick reached the ranch scene: no complaint that there is none.
    const size_t kick = log.find("Tom_Logic KickBall");
    EXPECT_NE(kick, std::string::npos) << log;
    EXPECT_NE(log.find("Tom_Logic Hunter", kick), std::string::npos) << log;
    EXPECT_EQ(log.find("no ranch scene"), std::string::npos) << log;
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");

    Picture picture;
    ASSERT_TRUE(ReadPicture(shot, picture));
    // The wooden panels, shaded from (150, 104, 60) at their top to
    // (110, 74, 40) at their bottom: halfway down the side panels, and along
    // the middle of the top and bottom strips.
    const std::vector<int> wood = {130, 89, 50};
    struct Place { const char* what; int x, y; std::vector<int> colour; } places[] = {
        {"left panel", 14, 384, wood},
        {"right panel", 1009, 384, wood},
        {"top panel", 500, 754, wood},
        {"bottom panel", 500, 13, wood},
        // The round sign at (0, 587): its red roof and the sky above it.
        {"logo's roof", 100, 667, {180, 50, 40}},
        {"logo's sky", 100, 737, {150, 200, 240}},
        // The maker's parchment at (845, 6) once slid in, and the maker's
        // name on it in ink (the upright of its first letter).
        {"maker's logo", 920, 36, {244, 232, 203}},
        {"maker's name", 859, 40, {110, 78, 42}},
    };
    for (const Place& p : places) {
        const std::vector<int> seen = picture.At(p.x, p.y);
        EXPECT_LE(Distance(seen, p.colour), 24)
            << p.what << ": " << seen[0] << " " << seen[1] << " " << seen[2];
    }
    // Inside the frame: the ranch, no panel.
    EXPECT_GT(Distance(picture.At(512, 384), wood), 60);

    std::error_code ec;
    fs::remove_all(home, ec);
}

// A fast move of the mouse ends the screensaver: the window closes long
// before the screenshot's time, and the exit is logged.
TEST(ScreensaverRun, AFastMoveEndsTheScreensaver)
{
    char pattern[] = "/tmp/hm_e2e_saver_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path home = made;
    const e2erun::VirtualDisplay display;
    ASSERT_NE(display.Name(), "") << display.Problem();
    std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
    std::vector<char*> envp = e2erun::PointersTo(env);
    std::vector<std::string> args{std::string(HM_BINARY_DIR) + "/tests/hm_screensaver_run",
                                  std::string(HM_SOURCE_DIR) + "/content", "--shot", (home / "shot.ppm").string(),
                                  "--shot-after", "1000", "--frames", "100000", "--fast-move-at", "2"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);
    const fs::path userFolder = home / "data/Brevant Entertainment/Hollowmere";
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Garde Mouse Move"), std::string::npos) << log;
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");
    EXPECT_FALSE(fs::exists(home / "shot.ppm"));
    std::error_code ec;
    fs::remove_all(home, ec);
}

} // namespace
