// The way back from a level on the shipped game, as a player meets it: a
// profile after the first level without any hint shown, Play in the menu
// and in the shop, and Escape leaving the level at once. With the first
// letter and both ranch searches read, the newspaper page with the ranch's
// photo comes 4.7 s after the shop starts again and a click sends it off
// (the script hears "AfterHistory"); with the page read too, the first
// tutorial window of the ranch shows instead and Enter, once the window
// takes keys, closes it, and the profile keeps its hint. Real window on a
// private X display; no assertion, error line or message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Changed;

std::string ProfileText(bool pageRead)
{
    std::string profile = e2erun::FirstIterationProfile(
        0, e2erun::ProfileEntry("RanchISpyDoneBee", "bool", "true") +
               e2erun::ProfileEntry("RanchISpyDoneBug2", "bool", "true"));
    const std::string level = "name=\"GardenLevelNumber\" type=\"int\" value=\"0\"";
    profile.replace(profile.find(level), level.size(), "name=\"GardenLevelNumber\" type=\"int\" value=\"1\"");
    std::string read = "<HistoryInfo><History name=\"Letter1\" /><History name=\"Bee\" /><History name=\"Bug2\" />";
    if (pageRead)
        read += "<History name=\"RanchFoto\" />";
    profile.replace(profile.find("<HistoryInfo />"), 15, read + "</HistoryInfo>");
    return profile;
}

// Play in the menu, Play in the shop, the album until the level comes (the
// level's board has dealt after about 4 s), Escape back to the shop at
// frame 500.
const char* const kToALevelAndBack = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                                     "200 move 890 50\n202 down 890 50\n204 up 890 50\n"
                                     "206 wait Album: the level comes over the ranch\n"
                                     "500 key 27\n";

class TutorialRun : public e2erun::ShippedGameTest
{
protected:
    TutorialRun() : ShippedGameTest("hm_e2e_tutorial_") {}
};

} // namespace

TEST_F(TutorialRun, TheRanchPageComesAfterTheShopStartsAndAClickSendsItOff)
{
    const fs::path early = home / "early.ppm", page = home / "page.ppm", shop = home / "shop.ppm";
    // The page is due 282 frames after the shop started again (frame 782).
    const std::string feed = std::string(kToALevelAndBack) + "760 shot " + early.string() + "\n" +
                             "900 shot " + page.string() + "\n" +
                             "920 move 512 384\n922 down 512 384\n924 up 512 384\n" +
                             "1100 shot " + shop.string() + "\n1120 quit\n";
    ASSERT_EQ(RunOn(ProfileText(false), feed), 0);
    const std::string log = Log();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_NE(log.find("GetNewspaper RanchFoto"), std::string::npos) << log;
    EXPECT_NE(log.find("AfterHistory RanchFoto"), std::string::npos) << log;
    const e2erun::Picture before = e2erun::ReadPicture(early), shown = e2erun::ReadPicture(page),
                          after = e2erun::ReadPicture(shop);
    ASSERT_GT(before.width, 0);
    ASSERT_GT(shown.width, 0);
    ASSERT_GT(after.width, 0);
    // The page covers the middle of the screen, and only while it shows.
    EXPECT_GT(Changed(shown, before, 312, 234, 711, 533, 4, 60), 1500);
    EXPECT_GT(Changed(shown, after, 312, 234, 711, 533, 4, 60), 1500);
}

TEST_F(TutorialRun, AfterThePageTheFirstTutorialWindowShowsAndEnterClosesIt)
{
    const fs::path window = home / "window.ppm", shop = home / "shop.ppm";
    // The window shows soon after the level's fade-out and takes keys 1.33 s
    // after it shows: Enter well past that.
    const std::string feed = std::string(kToALevelAndBack) + "620 shot " + window.string() + "\n" +
                             "680 key 13\n800 shot " + shop.string() + "\n820 quit\n";
    ASSERT_EQ(RunOn(ProfileText(true), feed), 0);
    const std::string log = Log();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(log.find("GetNewspaper"), std::string::npos) << log;
    const e2erun::Picture shown = e2erun::ReadPicture(window), after = e2erun::ReadPicture(shop);
    ASSERT_GT(shown.width, 0);
    ASSERT_GT(after.width, 0);
    // The bubble right of the farmer's portrait (its window stands at
    // (200, 330), the bubble from (298, 331) on).
    EXPECT_GT(Changed(shown, after, 310, 340, 639, 429, 4, 60), 300);
    const std::string profile = e2erun::ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("<Hint name=\"FirstMatch3ToShop\""), std::string::npos) << profile;
}
