// The extras screen and the cross-promotion panel as a player of the
// premium edition reaches them: the shipped game in a real window on a
// private X display, with a stand-in for the desktop's opener first on PATH
// that records each call's arguments. The main menu's Extras shows the
// icons on their ropes; the wallpapers icon hands the opener the absolute
// path of content/Extras/Wallpapers; Escape leads back to the menu, whose
// More games shows the game icons, and a click on the first opens its web
// link from the branding folder while its description stands under it in
// dark letters on the pale plate. Neither the log nor a message box may
// report a fault.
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

TEST_F(ExtrasRun, IconsOpenTheWallpapersAndTheGamesTheirLinks)
{
    const fs::path extras = home / "extras.ppm", games = home / "games.ppm";
    // Extras (the main menu's upper-left board, its button at (65, 630));
    // the wallpapers board (hanging below its rope at x 210, y 390 to 520);
    // Escape; More games (the board below Extras, its button at (65, 540));
    // the first game's icon (160 x 120 at (192, 400)).
    const std::string feed = std::string("70 move 65 630\n72 down 65 630\n74 up 65 630\n") +
                             "200 shot " + extras.string() +
                             "\n210 move 205 450\n212 move 210 450\n214 down 210 450\n216 up 210 450\n"
                             "300 key 27\n400 move 65 540\n402 down 65 540\n404 up 65 540\n"
                             "520 move 268 440\n522 move 272 445\n524 down 272 445\n526 up 272 445\n"
                             "560 shot " + games.string() + "\n570 quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(100), feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = ReadText(userFolder / "log.htm");

    const std::string wallpapers = fs::canonical(fs::path(HM_SOURCE_DIR) / "content" / "Extras" / "Wallpapers").string();
    const std::vector<std::string> opened = Openings();
    ASSERT_EQ(opened.size(), 2u) << ReadText(record) << log;
    EXPECT_EQ(opened[0], "1 " + wallpapers);
    EXPECT_EQ(opened[1], "1 https://example.org/games/sunny-puzzle");

    // The four boards hang in a row below the top panel.
    const Picture shown = ReadPicture(extras);
    ASSERT_EQ(shown.width, 1024);
    for (int x : {210, 430, 650, 870})
        EXPECT_TRUE(Wood(shown.At(x - 40, 510))) << x << " " << std::hex << shown.At(x - 40, 510);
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
