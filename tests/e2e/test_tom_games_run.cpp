// Tom's games on the shipped ranch: a profile in the third iteration with
// the kennel, the coop and the sprinkler bought, Play in the menu, and Tom's
// script runs him through his games after his first fall: he kicks the ball,
// then hunts a butterfly (or waits for one). Frames are kept while he plays
// ball, and one of them shows the ball in his hands; the game is closed once
// the hunt has begun; neither the log nor a message box reports a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

// The purchases in kind order: the first eight, the coop (11) and the
// sprinkler (13); the hive (8) is the first not bought, so the ranch is in
// its third iteration.
const char* const kProgress = "11111111000101000000";

const int kFirstShot = 800, kLastShot = 1500, kShotStep = 20;

class TomGamesRun : public e2erun::ShippedGameTest
{
protected:
    TomGamesRun() : ShippedGameTest("hm_e2e_tom_games_") {}
    fs::path Shot(int frame) const { return home / ("tom_" + std::to_string(frame) + ".ppm"); }
};

// Ball-red pixels (the ball's, not his shirt's) at his hands where he
// stands to kick (his kick points stand at (780, 240) and (800, 250); y up);
// the ball lies, flies and lands elsewhere.
int BallPixels(const Picture& picture)
{
    int n = 0;
    for (int y = 228; y < 298; ++y)
        for (int x = 740; x < 830; ++x) {
            const long c = picture.At(x, y);
            n += c >= 0 && (c >> 16) > 225 && ((c >> 8) & 255) < 90 && (c & 255) < 90;
        }
    return n;
}

TEST_F(TomGamesRun, HeKicksTheBallAndHuntsWithoutAFault)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 5 5\n";
    for (int frame = kFirstShot; frame <= kLastShot; frame += kShotStep)
        feed += std::to_string(frame) + " shot " + Shot(frame).string() + "\n";
    // He starts once the loading is over (frame 0). When the hunt follows
    // the kick varies from run to run, so the game is closed once its line
    // is in the log and the last frame is kept; the feed's own quit only
    // ends a run in which the hunt never comes.
    feed += std::to_string(kLastShot + 6000) + " quit\n";
    const fs::path logFile = userFolder / "log.htm";
    std::atomic<bool> over{false};
    std::thread closer([&] {
        while (!over) {
            if (fs::exists(Shot(kLastShot)) &&
                ReadText(logFile).find("Tom: Tom_Logic Hunter") != std::string::npos) {
                // The last frame's picture is written out before the next frame.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                if (pid > 0)
                    kill(pid, SIGTERM);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const int code = RunOn(e2erun::FirstIterationProfile(150, "", kProgress), feed);
    over = true;
    closer.join();
    ASSERT_EQ(code, 0) << ReadText(home / "stderr.txt");
    const std::string log = ReadText(logFile);
    for (const char* line :
         {"Tom: Tom_Logic falls 1", "Tom: Tom_Logic KickBall", "Tom: Tom_KickBall", "Tom: Tom_Logic Hunter"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");

    int most = 0;
    for (int frame = kFirstShot; frame <= kLastShot; frame += kShotStep) {
        const Picture picture = ReadPicture(Shot(frame));
        ASSERT_EQ(picture.width, 1024) << frame;
        most = std::max(most, BallPixels(picture));
        if (const char* keep = getenv("HM_E2E_KEEP_SHOTS")) {
            std::error_code ec;
            fs::copy_file(Shot(frame), fs::path(keep) / Shot(frame).filename(), fs::copy_options::overwrite_existing,
                          ec);
        }
    }
    EXPECT_GT(most, 30);
}

} // namespace
