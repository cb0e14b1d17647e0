// An evening on the ranch must not fill the player's disk with log lines:
// ten minutes of game time in the ranch shop, the whole ranch bought and its
// people, animals and birds busy, write less than 128 KB to log.htm (a
// line of the ranch hand's neighbour's idle pose several times a second
// once made it over 200 KB), and no line follows a line just like it (a
// repeated line is written once, then counted).
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LogSizeRun : public e2erun::ShippedGameTest
{
protected:
    LogSizeRun() : ShippedGameTest("hm_e2e_logsize_") {}
};

TEST_F(LogSizeRun, TenMinutesOnTheRanchWriteLessThan128KB)
{
    // Every purchase bought, with the design choices the lanterns and the
    // hive keep: the ranch at its busiest.
    std::string profile = e2erun::FirstIterationProfile(20000, "", "12312312312312312312");
    const std::string progress = "<GardenProgress ";
    profile.insert(profile.find(progress), "<NewPurchase name=\"Lantern\"><Object progress=\"2\" num=\"0\" /></NewPurchase>\n"
                                           "          <NewPurchase name=\"Hive\"><Object progress=\"1\" num=\"0\" /></NewPurchase>\n"
                                           "          ");
    // The main menu's Play; then ten minutes (36,000 frames of 1/60 s).
    const std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n200 move 5 5\n36070 quit\n";
    // A frame drawn in sixty is enough to see the ranch move: the ten
    // minutes are mostly updates (unless the test's environment asks for
    // another rate).
    const bool drawRateSet = std::getenv("HM_E2E_DRAW_EVERY") != nullptr;
    if (!drawRateSet)
        setenv("HM_E2E_DRAW_EVERY", "60", 1);
    const int code = RunOn(profile, feed);
    if (!drawRateSet)
        unsetenv("HM_E2E_DRAW_EVERY");
    ASSERT_EQ(code, 0) << e2erun::ReadText(home / "stderr.txt");
    const std::string log = e2erun::ReadText(userFolder / "log.htm");
    EXPECT_EQ(Complaints(), "");
    EXPECT_NE(log.find("Linda: to the ranch"), std::string::npos) << "the whole cast is on the ranch";
    EXPECT_LT(log.size(), 128u * 1024u) << "the log's last lines:\n" << log.substr(log.size() - std::min<size_t>(log.size(), 4000));
    const std::vector<std::string> lines = e2erun::LogLines(log);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i], lines[i - 1]) << "line " << i << " repeats the line before";
}

} // namespace
