// The trophy room as a player reaches it: the shipped game in a real window
// on a private X display, a profile that has won the first trophy since its
// last visit and already seen the second, and fed mouse input (frames of
// 1/60 s) that presses the main menu's trophy button. The first shot shows
// the new trophy appearing over the middle of the screen, the second shows
// it on its shelf beside the second. Leaving marks the new trophy as seen.
// Neither the log nor a message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

std::string ProfileText(const std::string& trophies)
{
    return e2erun::FirstIterationProfile(100, e2erun::ProfileEntry("TrophyProgress", "string", trophies));
}

struct Rgb {
    int r, g, b;
};

Rgb Split(long colour)
{
    return Rgb{static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
               static_cast<int>(colour & 0xFF)};
}

int Brightness(long colour)
{
    const Rgb c = Split(colour);
    return c.r + c.g + c.b;
}

// The shelf pictures are gold: bright red and green, little blue.
bool Gold(long colour)
{
    const Rgb c = Split(colour);
    return c.r > 170 && c.g > 130 && c.b < 120;
}

struct IPointLike {
    int x, y;
};

// Frames (1/60 s each) of the first visit below: the room opens at about
// 75; the first new trophy lands by 300 and the second by 600 (each after
// the bubble's phrase); the monologue runs until about 1850.
const int kFirstShot = 200;
const int kSecondShot = 500;
const int kMonologueShot = 1000;
const int kClickTrophy = 1950;
const int kPanelShot = 2150;
const int kClickOk = 2180;
// 40 s of mode 0 after the trophy is back (about 2270).
const int kHintShot = 4800;
const int kClickBack = 4830;
const int kMenuShot = 4950;

// The cream face of the bubble and of the panel.
bool Cream(long colour)
{
    const Rgb c = Split(colour);
    return c.r > 225 && c.g > 215 && c.b > 180 && c.b < 230;
}

class TrophyRoomRun : public e2erun::ShippedGameTest
{
protected:
    TrophyRoomRun() : ShippedGameTest("hm_e2e_trophies_") {}

    int Run(const std::string& trophies, const std::string& feed)
    {
        return RunOn(ProfileText(trophies), feed);
    }

    std::string SavedTrophies() const
    {
        const std::string profile = ReadText(userFolder / "GameInfo.xml");
        const std::string entry = "name=\"TrophyProgress\" type=\"string\" value=\"";
        const size_t at = profile.find(entry);
        return at == std::string::npos ? "" : profile.substr(at + entry.size(), 21);
    }
};

TEST_F(TrophyRoomRun, TheNewTrophyAppearsThenStandsOnItsShelf)
{
    const fs::path appearing = home / "appearing.ppm", shelved = home / "shelved.ppm";
    // The main menu's trophy button (the right panel at (744, 280), the
    // button 120, 135 into it); then the mouse rests in a corner.
    const std::string feed = "70 move 864 415\n72 down 864 415\n74 up 864 415\n80 move 1000 20\n"
                             "125 shot " + appearing.string() + "\n420 shot " + shelved.string() + "\n430 quit\n";
    ASSERT_EQ(Run("120000000000000000000", feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(SavedTrophies(), "220000000000000000000");

    const Picture first = ReadPicture(appearing);
    const Picture second = ReadPicture(shelved);
    ASSERT_GT(first.width, 0);
    ASSERT_GT(second.width, 0);
    // Points on the gold of the first two trophies' shelf pictures (the
    // cup's bowl, the plate's rim) on the top shelf.
    const int firstX = 137, secondX = 277, shelfY = 614;
    // While it appears the middle is bright, the first place empty and the
    // second trophy already there.
    EXPECT_GT(Brightness(first.At(512, 384)), Brightness(second.At(512, 384)) + 120)
        << std::hex << first.At(512, 384) << " " << second.At(512, 384);
    EXPECT_FALSE(Gold(first.At(firstX, shelfY))) << std::hex << first.At(firstX, shelfY);
    EXPECT_TRUE(Gold(first.At(secondX, shelfY))) << std::hex << first.At(secondX, shelfY);
    // Later both stand on their shelf.
    EXPECT_TRUE(Gold(second.At(firstX, shelfY))) << std::hex << second.At(firstX, shelfY);
    EXPECT_TRUE(Gold(second.At(secondX, shelfY))) << std::hex << second.At(secondX, shelfY);
}

// A first visit with two new trophies: they appear one after the other
// while the farmer's bubble speaks, then the first-visit monologue runs; a
// click on a trophy puts it on the panel and the panel's OK button sends it
// back; 40 s later the bubble points at the back button, which leads back
// to the main menu. The profile keeps the trophies shown and both hints.
TEST_F(TrophyRoomRun, AFirstVisitShowsTheNewTrophiesTheMonologueThePanelAndTheWayBack)
{
    const char* const names[] = {"first", "second", "monologue", "panel", "hint", "menu"};
    const int frames[] = {kFirstShot, kSecondShot, kMonologueShot, kPanelShot, kHintShot, kMenuShot};
    std::string feed = "70 move 864 415\n72 down 864 415\n74 up 864 415\n80 move 1000 20\n";
    // The second trophy's place on the top shelf, then the panel's OK button,
    // then the back button.
    feed += std::to_string(kClickTrophy) + " move 262 614\n" + std::to_string(kClickTrophy + 2) + " down 262 614\n" +
            std::to_string(kClickTrophy + 4) + " up 262 614\n" + std::to_string(kClickTrophy + 6) + " move 1000 20\n";
    feed += std::to_string(kClickOk) + " move 512 212\n" + std::to_string(kClickOk + 2) + " down 512 212\n" +
            std::to_string(kClickOk + 4) + " up 512 212\n" + std::to_string(kClickOk + 6) + " move 1000 20\n";
    feed += std::to_string(kClickBack) + " move 100 55\n" + std::to_string(kClickBack + 20) + " down 100 55\n" +
            std::to_string(kClickBack + 22) + " up 100 55\n";
    for (int i = 0; i < 6; ++i)
        feed += std::to_string(frames[i]) + " shot " + (home / (std::string(names[i]) + ".ppm")).string() + "\n";
    feed += std::to_string(kMenuShot + 10) + " quit\n";
    ASSERT_EQ(Run("011000000000000000000", feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(SavedTrophies(), "022000000000000000000");
    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("FirstVisitTrophyRoom"), std::string::npos);
    EXPECT_NE(profile.find("TrophyRoomExit"), std::string::npos);

    Picture shots[6];
    for (int i = 0; i < 6; ++i) {
        shots[i] = ReadPicture(home / (std::string(names[i]) + ".ppm"));
        ASSERT_GT(shots[i].width, 0) << names[i];
    }
    // The bubble stands under the lowest shelf, beside the farmer's head.
    const IPointLike bubble{400, 158}, firstPlace{262, 614}, secondPlace{387, 614}, middle{512, 384};
    auto at = [&](int shot, const IPointLike& p) { return shots[shot].At(p.x, p.y); };
    // The first trophy appears in the middle while the bubble speaks.
    EXPECT_TRUE(Cream(at(0, bubble))) << std::hex << at(0, bubble);
    EXPECT_FALSE(Gold(at(0, firstPlace))) << std::hex << at(0, firstPlace);
    EXPECT_GT(Brightness(at(0, middle)), 380) << std::hex << at(0, middle);
    // Then the second, the first on its shelf, the bubble speaking again.
    EXPECT_TRUE(Cream(at(1, bubble))) << std::hex << at(1, bubble);
    EXPECT_TRUE(Gold(at(1, firstPlace))) << std::hex << at(1, firstPlace);
    EXPECT_LT(Brightness(at(1, secondPlace)), 300) << std::hex << at(1, secondPlace);
    // The monologue with both trophies on their shelf.
    EXPECT_TRUE(Cream(at(2, bubble))) << std::hex << at(2, bubble);
    EXPECT_TRUE(Gold(at(2, firstPlace))) << std::hex << at(2, firstPlace);
    EXPECT_GT(Brightness(at(2, secondPlace)), 400) << std::hex << at(2, secondPlace);
    // The clicked trophy on the open panel, its shelf place empty.
    EXPECT_TRUE(Cream(at(3, {300, 500}))) << std::hex << at(3, {300, 500});
    EXPECT_GT(Brightness(at(3, middle)), 380) << std::hex << at(3, middle);
    EXPECT_FALSE(Gold(at(3, firstPlace))) << std::hex << at(3, firstPlace);
    // The hint at the back button, the trophy back on its shelf.
    EXPECT_TRUE(Cream(at(4, bubble))) << std::hex << at(4, bubble);
    EXPECT_TRUE(Gold(at(4, firstPlace))) << std::hex << at(4, firstPlace);
    // Back in the main menu: the room's window picture is gone.
    EXPECT_NE(at(5, {835, 95}), at(4, {835, 95})) << std::hex << at(5, {835, 95});
    EXPECT_NE(at(5, {50, 50}), at(4, {50, 50})) << std::hex << at(5, {50, 50});
}

} // namespace
