// The shipped content in screensaver mode, run by the screensaver runner as
// its own process in a real window on a private X display, with null sound:
// the start script opens the ranch, and the ranch draws the screensaver's
// frame around it, the logo in its corner and the maker's logo slid in at
// the bottom; the persons on it reach the scene as in the game. Neither the log nor a message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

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

// A colour as red, green and blue.
std::vector<int> Rgb(long colour)
{
    return {int(colour >> 16 & 255), int(colour >> 8 & 255), int(colour & 255)};
}

int Distance(const std::vector<int>& a, const std::vector<int>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(ScreensaverRun, TheRanchShowsInTheScreensaversFrame)
{
    const fs::path home = e2erun::MakeHome("hm_e2e_saver_");
    ASSERT_FALSE(home.empty());
    const fs::path shot = home / "shot.ppm";
    const e2erun::VirtualDisplay display;
    ASSERT_NE(display.Name(), "") << display.Problem();

    const std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
    // The maker's logo starts sliding two seconds after the ranch opens and
    // is in place a second later. The shot waits past 20 s of game time
    // until Tom has kicked his ball across the ranch (his first game) and
    // set out for the next, however slowly the machine draws.
    std::vector<std::string> args{std::string(HM_BINARY_DIR) + "/tests/hm_screensaver_run",
                                  std::string(HM_SOURCE_DIR) + "/content", "--shot", shot.string(), "--shot-after",
                                  "20", "--shot-when", "Tom_Logic Hunter", "--frames", "100000"};
    const pid_t pid = e2erun::StartProgram(args, env);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const fs::path userFolder = e2erun::UserFolder(home);
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Loading ranch/screensaver.xml"), std::string::npos) << log;
    // The kick reached the ranch scene: no complaint that there is none.
    const size_t kick = log.find("Tom_Logic KickBall");
    EXPECT_NE(kick, std::string::npos) << log;
    EXPECT_NE(log.find("Tom_Logic Hunter", kick), std::string::npos) << log;
    EXPECT_EQ(log.find("no ranch scene"), std::string::npos) << log;
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");

    const e2erun::Picture picture = e2erun::ReadPicture(shot);
    ASSERT_EQ(picture.width, 1024);
    ASSERT_EQ(picture.height, 768);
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
        const std::vector<int> seen = Rgb(picture.At(p.x, p.y));
        EXPECT_LE(Distance(seen, p.colour), 24)
            << p.what << ": " << seen[0] << " " << seen[1] << " " << seen[2];
    }
    // Inside the frame: the ranch, no panel.
    EXPECT_GT(Distance(Rgb(picture.At(512, 384)), wood), 60);

    std::error_code ec;
    fs::remove_all(home, ec);
}

// A fast move of the mouse ends the screensaver: the window closes long
// before the screenshot's time, and the exit is logged.
TEST(ScreensaverRun, AFastMoveEndsTheScreensaver)
{
    const fs::path home = e2erun::MakeHome("hm_e2e_saver_");
    ASSERT_FALSE(home.empty());
    const e2erun::VirtualDisplay display;
    ASSERT_NE(display.Name(), "") << display.Problem();
    const std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
    std::vector<std::string> args{std::string(HM_BINARY_DIR) + "/tests/hm_screensaver_run",
                                  std::string(HM_SOURCE_DIR) + "/content", "--shot", (home / "shot.ppm").string(),
                                  "--shot-after", "1000", "--frames", "100000", "--fast-move-at", "2"};
    const pid_t pid = e2erun::StartProgram(args, env);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);
    const fs::path userFolder = e2erun::UserFolder(home);
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Garde Mouse Move"), std::string::npos) << log;
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");
    EXPECT_FALSE(fs::exists(home / "shot.ppm"));
    std::error_code ec;
    fs::remove_all(home, ec);
}

} // namespace
