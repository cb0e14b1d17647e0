// The extras screen and the cross-promotion panel as a player of the
// premium edition reaches them: the shipped game in a real window on a
// private X display, with a stand-in for the desktop's opener first on PATH
// that records each call's arguments. The main menu's Extras shows its
// tool-tip while the pointer rests on it and none once the pointer has
// left, nor back from the extras; a click shows the icons on their ropes;
// the wallpapers icon hands the opener the absolute path of
// content/Extras/Wallpapers; the pictures
// icon opens the picture viewer, whose painting changes while the pointer
// rests on it and whose back button leads back to the extras; Escape leads
// back to the menu, whose More games shows the game icons, and a click on
// the first opens its web link from the branding folder while its
// description stands under it in dark letters on the pale plate. Neither
// the log nor a message box may report a fault, and the game leaves no
// lock file in the user folder when it ends.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

class ExtrasRun : public e2erun::ShippedGameTest
{
protected:
    ExtrasRun() : ShippedGameTest("hm_e2e_extras_") {}

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        UsePremiumEdition();
        // The opener's stand-in: one line per call, its argument count and
        // its arguments.
        const fs::path bin = home / "bin";
        record = home / "opened.txt";
        e2erun::WriteText(bin / "xdg-open",
                          "#!/bin/sh\n{ printf '%s' \"$#\"; printf ' %s' \"$@\"; printf '\\n'; } >> '" +
                              record.string() + "'\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        previousPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + previousPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", previousPath.c_str(), 1);
        ShippedGameTest::TearDown();
    }

    std::vector<std::string> Openings() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(record));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path record;
    std::string previousPath;
};

// Light or dark wood.
bool Wood(long colour)
{
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return r > g && g > b && r - b > 20;
}

// The tool-tip's lavender plate.
bool ToolTip(long colour)
{
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return b > 225 && r > 210 && b > g + 12;
}

TEST_F(ExtrasRun, IconsOpenTheWallpapersThePicturesAndTheGamesTheirLinks)
{
    const fs::path tipOn = home / "tip_on.ppm", tipOff = home / "tip_off.ppm", extras = home / "extras.ppm",
                   firstPicture = home / "picture1.ppm", nextPicture = home / "picture2.ppm",
                   extrasAgain = home / "extras_again.ppm", menuAgain = home / "menu_again.ppm",
                   games = home / "games.ppm";
    // Extras (the main menu's upper-left board, its button at (65, 630)):
    // the pointer rests on it, leaves, comes back and clicks at once, in
    // the frame it arrives; the wallpapers board (hanging below its rope at
    // x 210, y 390 to 520); the
    // pictures board (below the row, about x 540, y 180 to 310); the
    // pointer rests on the viewer's painting (480 x 360 at (272, 190)); its
    // back button; Escape; More games (the board below Extras, its button
    // at (65, 540)); the first game's icon (160 x 120 at (192, 400)).
    const std::string feed = std::string("70 move 60 625\n72 move 65 630\n") + "140 shot " + tipOn.string() +
                             "\n142 move 300 400\n170 shot " + tipOff.string() +
                             "\n180 move 65 630\n180 down 65 630\n180 up 65 630\n"
                             "300 shot " + extras.string() +
                             "\n310 move 205 450\n312 move 210 450\n314 down 210 450\n316 up 210 450\n"
                             "340 move 535 250\n342 move 540 250\n344 down 540 250\n346 up 540 250\n"
                             "380 move 500 400\n382 move 505 402\n420 shot " + firstPicture.string() +
                             "\n500 shot " + nextPicture.string() +
                             "\n510 move 85 40\n512 move 90 38\n514 down 90 38\n516 up 90 38\n"
                             "560 shot " + extrasAgain.string() +
                             "\n570 key 27\n650 shot " + menuAgain.string() + "\n670 move 65 540\n672 down 65 540\n674 up 65 540\n"
                             "790 move 268 440\n792 move 272 445\n794 down 272 445\n796 up 272 445\n"
                             "830 shot " + games.string() + "\n840 quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(100), feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Extras: the picture viewer is open"), std::string::npos) << log;
    for (const fs::directory_entry& entry : fs::directory_iterator(userFolder))
        EXPECT_NE(entry.path().extension(), ".lock") << entry.path();

    const std::string wallpapers = fs::canonical(fs::path(HM_SOURCE_DIR) / "content" / "Extras" / "Wallpapers").string();
    const std::vector<std::string> opened = Openings();
    ASSERT_EQ(opened.size(), 2u) << ReadText(record) << log;
    EXPECT_EQ(opened[0], "1 " + wallpapers);
    EXPECT_EQ(opened[1], "1 https://example.org/games/sunny-puzzle");

    // The tool-tip stands above the Extras button while the pointer rests
    // there, and is gone once it has left.
    auto tipPixels = [](const Picture& picture) {
        int n = 0;
        for (int y = 640; y < 672; ++y)
            for (int x = 100; x < 280; ++x)
                n += ToolTip(picture.At(x, y));
        return n;
    };
    EXPECT_GT(tipPixels(ReadPicture(tipOn)), 1000);
    EXPECT_EQ(tipPixels(ReadPicture(tipOff)), 0);
    // Pressed at once, the button's tip still waiting out its delay does
    // not come up under the extras and stay over the menu they lead back to.
    EXPECT_EQ(tipPixels(ReadPicture(menuAgain)), 0);

    // The boards hang in a row below the top panel, the pictures below
    // them, when the extras open and again when the viewer closes.
    for (const fs::path& shot : {extras, extrasAgain}) {
        const Picture shown = ReadPicture(shot);
        ASSERT_EQ(shown.width, 1024);
        for (int x : {210, 430, 650, 870})
            EXPECT_TRUE(Wood(shown.At(x - 40, 510))) << shot << " " << x << " " << std::hex << shown.At(x - 40, 510);
        EXPECT_TRUE(Wood(shown.At(480, 200))) << shot << " " << std::hex << shown.At(480, 200);
    }
    // The viewer shows the morning's blue sky, and a second later the
    // sunset's.
    const long morning = ReadPicture(firstPicture).At(300, 520), sunset = ReadPicture(nextPicture).At(300, 520);
    EXPECT_GT(morning & 0xFF, (morning >> 16) & 0xFF) << std::hex << morning;
    EXPECT_GT((sunset >> 16) & 0xFF, sunset & 0xFF) << std::hex << sunset;

    // The game icons stand in their row over the meadow's sky (above the
    // names along their feet).
    const Picture panel = ReadPicture(games);
    const long first = panel.At(222, 480), second = panel.At(462, 480);
    EXPECT_GT((first >> 16) & 0xFF, first & 0xFF) << std::hex << first;   // red
    EXPECT_GT(second & 0xFF, (second >> 16) & 0xFF) << std::hex << second; // blue
    // The first game's description under its icon: brown ink on the pale
    // plate (the letters of the button font, white, would not show there).
    int ink = 0, pale = 0;
    for (int y = 332; y < 396; ++y)
        for (int x = 120; x < 420; ++x) {
            const long c = panel.At(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            ink += r < 130 && b < 80 && r > g && g > b;
            pale += std::min({r, g, b}) > 200;
        }
    EXPECT_GT(pale, 5000);
    EXPECT_GT(ink, 300);
}

} // namespace
