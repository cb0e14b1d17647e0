// Tom's games on the shipped ranch: a profile in the third iteration with
// the kennel, the coop and the sprinkler bought, Play in the menu, and Tom's
// script runs him through his games after his first fall: he kicks the ball,
// then hunts a butterfly (or waits for one). Frames are kept while he plays
// ball (from the log line that begins it), and one of them shows the ball in
// his hands; the game is closed once the hunt's line is in the log; neither
// the log nor a message box reports a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

// The purchases in kind order: the first eight, the coop (11) and the
// sprinkler (13); the hive (8) is the first not bought, so the ranch is in
// its third iteration.
const char* const kProgress = "11111111000101000000";

// Shots every 20 frames over ten seconds from the frame his ball game
// begins.
const int kShotStep = 20, kShots = 30;

class TomGamesRun : public e2erun::ShippedGameTest
{
protected:
    TomGamesRun() : ShippedGameTest("hm_e2e_tom_games_") {}
    fs::path Shot(int n) const { return home / ("tom_" + std::to_string(n) + ".ppm"); }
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
    // He starts once the loading is over (frame 0). The shots wait for his
    // ball game to begin, and the game is closed once the hunt has begun,
    // whenever each comes.
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 5 5\n"
                       "101 wait Tom: Tom_Logic KickBall\n";
    for (int n = 0; n < kShots; ++n)
        feed += std::to_string(101 + n * kShotStep) + " shot " + Shot(n).string() + "\n";
    const int last = 101 + kShots * kShotStep;
    feed += std::to_string(last) + " wait Tom: Tom_Logic Hunter\n" + std::to_string(last) + " quit\n";
    const fs::path logFile = userFolder / "log.htm";
    const int code = RunOn(e2erun::FirstIterationProfile(150, "", kProgress), feed);
    ASSERT_EQ(code, 0) << ReadText(home / "stderr.txt");
    const std::string log = ReadText(logFile);
    for (const char* line :
         {"Tom: Tom_Logic falls 1", "Tom: Tom_Logic KickBall", "Tom: Tom_KickBall", "Tom: Tom_Logic Hunter"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");

    int most = 0;
    for (int n = 0; n < kShots; ++n) {
        const Picture picture = ReadPicture(Shot(n));
        ASSERT_EQ(picture.width, 1024) << n;
        most = std::max(most, BallPixels(picture));
        if (const char* keep = getenv("HM_E2E_KEEP_SHOTS")) {
            std::error_code ec;
            fs::copy_file(Shot(n), fs::path(keep) / Shot(n).filename(), fs::copy_options::overwrite_existing, ec);
        }
    }
    EXPECT_GT(most, 30);
}

} // namespace
