// The bonus-levels screen as a player of the premium edition reaches it: the
// shipped game in a real window on a private X display, a profile whose
// first bonus level is open without stars, and fed mouse input (frames of
// 1/60 s, points in logical coordinates, y up) that presses the main menu's
// Extras and, on the extras screen, the bonus-games board. The screen
// shows the first table open and the others locked; the
// first table starts its collector level, and Escape leaves the level for
// the bonus screen again, which keeps the progress as it was; its back
// button leads to the extras it was opened from. Neither the log nor a
// message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

class BonusScreenRun : public e2erun::ShippedGameTest
{
protected:
    BonusScreenRun() : ShippedGameTest("hm_e2e_bonus_") {}

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        UsePremiumEdition();
    }

    // The first-iteration profile with bonus level 1 open ({1, 0, 0}).
    static std::string Profile()
    {
        std::string profile = e2erun::FirstIterationProfile(100);
        const std::string bonuses = "<Bonuses />";
        profile.replace(profile.find(bonuses), bonuses.size(),
                        "<Bonuses>\n        <level number=\"1\" star=\"0\" show=\"0\" />\n      </Bonuses>");
        return profile;
    }

    // The "level" entry of the saved profile's bonus levels for `number`;
    // "" when there is none.
    std::string SavedLevel(int number) const
    {
        const std::string profile = ReadText(userFolder / "GameInfo.xml");
        const size_t at = profile.find("<level number=\"" + std::to_string(number) + "\"");
        return at == std::string::npos ? "" : profile.substr(at, profile.find("/>", at) - at);
    }
};

// The middle of the first bonus table: its lower-left corner at (190, 420),
// 90 x 80.
const char* const kFirstTable = "235 460";

// Mostly brown wood (the open table) or grey-brown boards (a locked one).
bool Wood(long colour)
{
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return r > g && g > b && r - b > 20;
}

TEST_F(BonusScreenRun, ExtrasOpensTheTablesAndTheFirstStartsItsLevel)
{
    const fs::path screen = home / "bonus.ppm", back = home / "back.ppm", extras = home / "extras.ppm";
    // Extras (the main menu's upper-left board, its button at (65, 630));
    // on the extras screen the bonus-games board (hanging from two ropes
    // about x 870, from y 390 to 520); the tables fly in; the first table;
    // Escape in the level; the bonus screen's back button (lower left).
    const std::string feed = std::string("70 move 65 630\n72 down 65 630\n74 up 65 630\n") +
                             "200 move 865 450\n202 move 870 450\n204 down 870 450\n206 up 870 450\n" +
                             "330 shot " + screen.string() + "\n340 move " + kFirstTable + "\n342 down " +
                             kFirstTable + "\n344 up " + kFirstTable + "\n550 key 27\n690 shot " + back.string() +
                             "\n700 move 85 40\n702 move 90 38\n704 down 90 38\n706 up 90 38\n800 shot " +
                             extras.string() + "\n810 quit\n";
    ASSERT_EQ(RunOn(Profile(), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Loading BonuseWidget_GUI.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("Start Match3 Level"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    // Leaving the bonus level keeps the progress and saves no level.
    EXPECT_NE(SavedLevel(1).find("star=\"0\""), std::string::npos) << SavedLevel(1);
    EXPECT_EQ(SavedLevel(2), "");

    for (const fs::path& shot : {screen, back}) {
        const Picture shown = ReadPicture(shot);
        ASSERT_EQ(shown.width, 1024) << shot;
        // The first table (open, light wood) and the second (locked) stand
        // in the first row; the sky is between them and the top.
        EXPECT_TRUE(Wood(shown.At(215, 460))) << std::hex << shown.At(215, 460);
        EXPECT_TRUE(Wood(shown.At(338, 470))) << std::hex << shown.At(338, 470);
        const long sky = shown.At(512, 560);
        EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;
    }
    // Back on the extras: its boards hang in their row where the tables
    // stood.
    const Picture shown = ReadPicture(extras);
    ASSERT_EQ(shown.width, 1024);
    for (int x : {210, 430, 650, 870})
        EXPECT_TRUE(Wood(shown.At(x - 40, 510))) << x << " " << std::hex << shown.At(x - 40, 510);
    EXPECT_TRUE(Wood(shown.At(480, 200))) << std::hex << shown.At(480, 200);
}

} // namespace
