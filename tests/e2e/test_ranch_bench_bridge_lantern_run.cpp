// The bought bench, bridge and lanterns on the shipped content: a profile
// with the three bought in their first style (the swinging lantern and the
// mirrored static one as its two design choices), Play in the main menu,
// the mouse swept across the swinging lantern, a click on it and a shot.
// (While Linda greets the player on arrival a click only skips her phrase,
// so the light itself is left to the object's own tests.) Real window on a
// private X display; every type is made, no assertion in the log, no error
// line and no message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Bench (kind 9), bridge (10), lantern (16) and house (19) at level 1.
std::string ProfileText()
{
    return e2erun::WithLanternsPlaced(e2erun::FirstIterationProfile(150, "", "00000000011000001001"));
}

class RanchBenchBridgeLanternRun : public e2erun::ShippedGameTest
{
protected:
    RanchBenchBridgeLanternRun() : ShippedGameTest("hm_e2e_lantern_") {}
};

// Play at frame 70; on the ranch the mouse crosses the lantern's glass
// (ranch (482, 304), window y = 768 - y) from left to right, comes back and
// clicks it; the shot follows.
std::string Feed(const fs::path& shot)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    for (int i = 0; i <= 12; ++i)
        feed += std::to_string(300 + 2 * i) + " move " + std::to_string(430 + 10 * i) + " 464\n";
    feed += "340 move 482 464\n360 down 482 464\n361 up 482 464\n420 shot " + shot.string() +
            "\n440 move 5 5\n460 quit\n";
    return feed;
}

TEST_F(RanchBenchBridgeLanternRun, TheBoughtBenchBridgeAndLanternsTakeTheMouseWithoutFaults)
{
    const fs::path shot = home / "lantern.ppm";
    ASSERT_EQ(RunOn(ProfileText(), Feed(shot)), 0);
    const std::string log = e2erun::ReadText(userFolder / "log.htm");
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    for (const char* type : {"RanchBench", "RanchBenchShadow", "RanchBridge", "RanchBridgeShadow",
                             "RanchBridgeHandrails", "RanchStaticLantern", "RanchDynamicLantern", "RanchCabbage"})
        EXPECT_EQ(log.find(std::string("the type ") + type + " are not made yet"), std::string::npos) << type;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture picture = e2erun::ReadPicture(shot);
    ASSERT_GT(picture.width, 0);
    // The lantern's warm glass is on the screen near its place.
    int warm = 0;
    for (int x = 455; x < 510; ++x)
        for (int y = 270; y < 345; ++y) {
            const long c = picture.At(x, y);
            warm += c >= 0 && ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 150 && (c & 0xFF) < 170;
        }
    EXPECT_GT(warm, 20);
}

} // namespace
