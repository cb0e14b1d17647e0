// The player's main road through the shipped game, driven by fed mouse
// input in a fresh user folder whose profile is in the first iteration with
// nothing bought: the menu, the ranch shop, the store's slot, a match-3
// level that runs out of time and is paid on its statistics screen, and the
// store bought in the shop. The hub's layer script logs the money and the
// hub's state at each Play and on the way back from the level. The game runs
// in a real window on a private X display, and neither its log nor a
// message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::NumbersAfter;
using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

// A profile in the first iteration: the purchases' levels in kind order
// (nothing bought unless given), the money given; the level clocks run at
// the given share of their time.
std::string ProfileText(int cash, float timeMult = 1.0f,
                        const std::string& progress = "00000000000000000000")
{
    char mult[32];
    std::snprintf(mult, sizeof mult, "%.3f", timeMult);
    std::string profile =
        e2erun::FirstIterationProfile(cash, e2erun::ProfileEntry("TimeMult", "float", mult), progress);
    // The letter's tutorial was seen: its windows do not stand over the shop.
    profile.replace(profile.find("<ShowedHints />"), 15,
                    "<ShowedHints><Hint name=\"TrainLetter_0_Tom\" /></ShowedHints>");
    return profile;
}

class MainRoad : public e2erun::ShippedGameTest
{
protected:
    MainRoad() : ShippedGameTest("hm_e2e_road_") {}

    // Runs the game on the profile with the feed until it quits; its exit
    // code.
    int Run(int cash, const std::string& feed, float timeMult = 1.0f,
            const std::string& progress = "00000000000000000000")
    {
        return RunOn(ProfileText(cash, timeMult, progress), feed);
    }

    std::string Profile() const { return ReadText(userFolder / "GameInfo.xml"); }

    // The profile's "Cash" value, -1 when it has none.
    int SavedCash() const { return e2erun::ProfileInt(Profile(), "Cash"); }
    std::string SavedProgress() const
    {
        const std::string profile = Profile();
        const std::string entry = "<GardenProgress value=\"";
        const size_t at = profile.find(entry);
        return at == std::string::npos ? "" : profile.substr(at + entry.size(), 20);
    }
};

// Frames of game time at 60 a second. Play in the menu; the panels slide
// in 0.4 s.
const char* const kToTheShop = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
// The store's slot on the shop's board (the fourth of the iteration).
const char* const kStoreSlot = "150 move 722 48\n152 down 722 48\n154 up 722 48\n";

// Too little money: the store's slot opens nothing, and Play in the shop
// starts the match-3 level.
TEST_F(MainRoad, WithoutTheMoneyTheStoreStaysShutAndPlayStartsALevel)
{
    const std::string feed = std::string(kToTheShop) + kStoreSlot +
                             "200 move 890 50\n202 down 890 50\n204 up 890 50\n"
                             "206 wait Start Match3 Level\n210 quit\n";
    ASSERT_EQ(Run(150, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    // Play in the menu (3), then Play in the shop (1): the slot left the
    // shop as it was. The money stays.
    EXPECT_EQ(NumbersAfter(log, "GetState"), (std::vector<int>{3, 1})) << log;
    EXPECT_EQ(NumbersAfter(log, "Cash"), (std::vector<int>{150, 150})) << log;
    EXPECT_NE(log.find("Start Match3 Level"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(SavedProgress(), "00000000000000000000");
}

// Play in the shop: the album's page of the ranch's photos shows while the
// level loads (its cream page and the bar's green strip), the level comes
// over the ranch, and Escape in the level brings the shop back, not the
// main menu. The ranch's pictures are not read again, and the album learns
// how long the move took. The feed's frames
// stand still while the page loads: the shot comes once it has.
TEST_F(MainRoad, PlayInTheShopShowsTheAlbumAndEscapeLeadsBackToTheShop)
{
    const fs::path album = home / "album.ppm";
    const std::string feed = std::string(kToTheShop) + "200 move 890 50\n202 down 890 50\n204 up 890 50\n" +
                             "206 wait Album: from the ranch to a level\n320 shot " + album.string() + "\n" +
                             "322 wait Album: the level comes over the ranch\n460 key 27\n560 quit\n";
    ASSERT_EQ(Run(150, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");
    // Play in the menu (3), Play in the shop (1), back from the level (1).
    EXPECT_EQ(NumbersAfter(log, "GetState"), (std::vector<int>{3, 1, 1})) << log;
    EXPECT_LT(log.find("Album: from the ranch to a level"), log.find("Start Match3 Level")) << log;
    // The ranch's and the hub's pictures stay loaded while the album shows.
    for (const char* group : {"Garden", "Ranch", "Shop", "Hub"})
        EXPECT_EQ(log.find(std::string("release group: ") + group), std::string::npos) << group << "\n" << log;

    const Picture page = ReadPicture(album);
    ASSERT_EQ(page.width, 1024);
    auto near = [](long colour, long expected) {
        for (int shift : {0, 8, 16})
            if (colour < 0 || std::abs(int((colour >> shift) & 255) - int((expected >> shift) & 255)) > 12)
                return false;
        return true;
    };
    EXPECT_TRUE(near(page.At(700, 400), 0xECE0C4)) << std::hex << page.At(700, 400);
    const long strip = page.At(318, 122);
    EXPECT_GT((strip >> 8) & 255, 150) << std::hex << strip;
    EXPECT_LT(strip >> 16, 120) << std::hex << strip;

    const std::string profile = Profile();
    const size_t learnt = profile.find("name=\"Album_LoadMatch3Screen\"");
    ASSERT_NE(learnt, std::string::npos) << profile;
    EXPECT_GT(std::atof(profile.c_str() + profile.find("value=\"", learnt) + 7), 0.0) << profile;
}

// Every swap of two neighbouring cells on the first level's board (7 x 6
// cells of 45 pixels about (622, 460)), each as two clicks, from frame
// `frame` on. A swap that makes no match swaps back and leaves the board as
// it was, so one of them makes a match whatever the deal. Within each of
// the four rounds no cell is clicked twice, and a round comes back to a
// cell only after its swap has ended. The first swap starts the clock.
std::string EverySwap(int frame)
{
    std::ostringstream feed;
    auto click = [&](int column, int row) {
        const int x = 487 + 45 * column, y = 348 + 45 * row;
        feed << frame << " move " << x << ' ' << y << '\n'
             << frame + 1 << " down " << x << ' ' << y << '\n'
             << frame + 2 << " up " << x << ' ' << y << '\n';
        frame += 3;
    };
    for (int first : {0, 1})
        for (int row = 0; row < 6; ++row)
            for (int column = first; column + 1 < 7; column += 2) {
                click(column, row);
                click(column + 1, row);
            }
    for (int first : {0, 1})
        for (int column = 0; column < 7; ++column)
            for (int row = first; row + 1 < 6; row += 2) {
                click(column, row);
                click(column, row + 1);
            }
    return feed.str();
}

// The whole road from too little money: the store stays shut, Play starts
// the first level, the fed swaps make matches and start its clock (cut to
// 9 % of the level's 120 s) and it runs out once they are done; the statistics screen pays the level and its
// button leads back to the shop, where the store's slot now opens buy mode,
// the first cell buys the store, the ranch puts it up and the shop comes
// back after the store's buy pause. The saved profile holds the money left
// and the store's level.
TEST_F(MainRoad, ALevelPaysForTheStoreWhichIsBoughtAndStandsOnTheRanch)
{
    const fs::path start = home / "start.ppm", before = home / "before.ppm", after = home / "after.ppm";
    const std::string feed = std::string(kToTheShop) + "140 shot " + start.string() + "\n" + kStoreSlot +
                             "200 move 890 50\n202 down 890 50\n204 up 890 50\n" +
                             "206 wait Album: the level comes over the ranch\n" +
                             // The board has dealt its chips after about 4 s.
                             EverySwap(460) +
                             // The swaps end at frame 886, the clock near
                             // frame 1140; the statistics' button can be
                             // pressed before frame 1545.
                             "1640 move 512 204\n1642 down 512 204\n1644 up 512 204\n" +
                             // Back in the shop.
                             "1690 shot " + before.string() + "\n" +
                             "1700 move 722 48\n1702 down 722 48\n1704 up 722 48\n" +
                             // The first of the three cells once they stand.
                             "1820 move 407 301\n1822 down 407 301\n1824 up 407 301\n" +
                             // The buy pause (4 s) and the panels' slide.
                             "2150 shot " + after.string() + "\n" +
                             "2160 move 890 50\n2162 down 890 50\n2164 up 890 50\n2230 quit\n";
    // No story and no tutorial comes on the way back: the first letter,
    // both ranch searches and the ranch page are read, and the shop's first
    // tutorial was seen.
    std::string profile = ProfileText(150, 0.09f);
    profile.replace(profile.find("<HistoryInfo />"), 15,
                    "<HistoryInfo><History name=\"Letter1\" /><History name=\"RanchFoto\" /></HistoryInfo>");
    profile.replace(profile.find("<Hint name="), 0, "<Hint name=\"FirstMatch3ToShop\" />");
    profile.replace(profile.find("      <Lua_Info />"), 0,
                    e2erun::ProfileEntry("RanchISpyDoneBee", "bool", "true") +
                        e2erun::ProfileEntry("RanchISpyDoneBug2", "bool", "true"));
    ASSERT_EQ(RunOn(profile, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    // Play in the menu and in the shop, back from the level, Play after the
    // buy.
    EXPECT_EQ(NumbersAfter(log, "GetState"), (std::vector<int>{3, 1, 1, 1})) << log;
    // The way back from the level goes under the ranch's fade.
    const size_t fadeFrom = log.find("GardenFade: from the level to the ranch");
    EXPECT_NE(fadeFrom, std::string::npos) << log;
    EXPECT_NE(log.find("GardenFade: the ranch is open", fadeFrom), std::string::npos) << log;
    const std::vector<int> cash = NumbersAfter(log, "Cash");
    ASSERT_EQ(cash.size(), 4u) << log;
    EXPECT_EQ(cash[0], 150);
    EXPECT_EQ(cash[1], 150);
    // The level is paid at least up to 503, enough for the store's first
    // look: 90, five times over.
    EXPECT_GE(cash[2], 503) << log;
    EXPECT_EQ(cash[3], cash[2] - 450) << log;
    // The level's line in the statistics file (the profile has no player
    // number): the swaps matched chips.
    const std::string stat = ReadText(userFolder / "Log" / "old" / "Match3Stat.ods");
    const size_t header = stat.find("\r\n");
    ASSERT_NE(header, std::string::npos) << stat;
    std::istringstream names(stat.substr(0, header)), values(stat.substr(header + 2));
    std::string name, value;
    int chips = -1;
    while (std::getline(names, name, ';') && std::getline(values, value, ';'))
        if (name == "countChips")
            chips = std::atoi(value.c_str());
    EXPECT_GT(chips, 0) << stat;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(SavedCash(), cash[3]);
    const std::string progress = SavedProgress();
    ASSERT_EQ(progress.size(), 20u) << Profile();
    EXPECT_EQ(progress[3], '1') << progress;

    // The store's place on the ranch (StoreP1Mex at (780, 470)) looks
    // different once the store stands there.
    const Picture shop = ReadPicture(before), bought = ReadPicture(after);
    ASSERT_EQ(shop.width, 1024);
    ASSERT_EQ(bought.width, 1024);
    EXPECT_GT(e2erun::Changed(shop, bought, 780, 470, 919, 589, 4), 100);

    // Back in the shop the money counter on the left board counts up to the
    // level's pay: its white figures no longer read "$150" (the ranch behind
    // them changes its light meanwhile, so only white points count).
    const Picture poor = ReadPicture(start);
    ASSERT_EQ(poor.width, 1024);
    auto white = [](long colour) {
        return colour >= 0 && (colour >> 16) > 200 && ((colour >> 8) & 255) > 200 && (colour & 255) > 200;
    };
    int figures = 0;
    for (int y = 8; y < 30; ++y)
        for (int x = 250; x < 300; ++x)
            figures += white(poor.At(x, y)) != white(shop.At(x, y));
    EXPECT_GT(figures, 20);
}

// After the first level the story's first letter comes: back in the shop
// its icon waits 2 s, flies 1 s and lands in the upper right; the mouse over
// it and a click open the envelope to its page, and the page's close button
// folds it away. The ranch's script hears the letter's name.
TEST_F(MainRoad, AfterTheFirstLevelALetterFliesInOpensAndCloses)
{
    const fs::path landed = home / "landed.ppm", open = home / "open.ppm", closed = home / "closed.ppm";
    const std::string feed = std::string(kToTheShop) + "200 move 890 50\n202 down 890 50\n204 up 890 50\n" +
                             "206 wait Album: the level comes over the ranch\n" + EverySwap(460) + "1640 move 512 204\n1642 down 512 204\n1644 up 512 204\n" +
                             // Back in the shop about frame 1650; landed by
                             // frame 1850.
                             "1900 shot " + landed.string() + "\n" +
                             "1910 move 938 671\n1912 down 938 671\n1914 up 938 671\n" +
                             // The envelope opens in about 2.5 s.
                             "2100 shot " + open.string() + "\n" +
                             "2110 move 788 580\n2112 down 788 580\n2114 up 788 580\n" +
                             "2200 shot " + closed.string() + "\n2210 quit\n";
    ASSERT_EQ(Run(150, feed, 0.09f), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_NE(log.find("StartLetter Letter1"), std::string::npos) << log;
    EXPECT_NE(log.find("AfterLetterFunc Letter1"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");

    auto count = [](const Picture& picture, int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(picture.At(x, y));
        return n;
    };
    // The icon's cream paper and red seal on its rest point (918..958,
    // 656..700).
    const auto cream = [](long c) { return c >= 0 && (c >> 16) > 225 && ((c >> 8) & 255) > 200 && (c & 255) > 150; };
    const auto seal = [](long c) { return c >= 0 && (c >> 16) > 170 && ((c >> 8) & 255) < 60 && (c & 255) < 60; };
    const Picture icon = ReadPicture(landed), page = ReadPicture(open), gone = ReadPicture(closed);
    ASSERT_EQ(icon.width, 1024);
    ASSERT_EQ(page.width, 1024);
    ASSERT_EQ(gone.width, 1024);
    EXPECT_GT(count(icon, 918, 656, 982, 700, cream), 800);
    EXPECT_GT(count(icon, 918, 656, 982, 700, seal), 20);
    // The open page fills the middle (192..832, 144..624) with its light
    // paper; once closed the ranch shows there again.
    const auto paper = [](long c) { return c >= 0 && (c >> 16) > 200 && ((c >> 8) & 255) > 190 && (c & 255) > 150; };
    EXPECT_GT(count(page, 220, 200, 480, 560, paper), 60000);
    EXPECT_LT(count(gone, 220, 200, 480, 560, paper), 20000);
}

// Linda on the ranch: Play in the menu brings her in from the ranch's
// lower right corner to her place (640, 260); she greets the player in her
// bubble, and a click on her reaches her script, which logs it.
TEST_F(MainRoad, LindaWalksInTalksAndHearsAClick)
{
    const fs::path talking = home / "linda.ppm";
    const std::string feed = std::string(kToTheShop) +
                             // She walks about 7 s, waits half a second and talks.
                             "560 shot " + talking.string() + "\n" +
                             // Her box: 30 px either side of her point, 72 up.
                             "700 move 640 290\n702 down 640 290\n704 up 640 290\n760 quit\n";
    ASSERT_EQ(Run(150, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_NE(log.find("Linda: Linda_Logic walks in"), std::string::npos) << log;
    EXPECT_NE(log.find("Linda: LindaOnClick"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");

    // Her red dress stands on her place, and her bubble's paper beside her
    // head.
    const Picture picture = ReadPicture(talking);
    ASSERT_EQ(picture.width, 1024);
    auto count = [&picture](int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(picture.At(x, y));
        return n;
    };
    const int dress = count(615, 285, 665, 330, [](long c) {
        return c >= 0 && (c >> 16) > 170 && ((c >> 8) & 255) < 90 && (c & 255) < 100;
    });
    EXPECT_GT(dress, 200);
    const int paper = count(250, 330, 640, 410, [](long c) {
        return c >= 0 && (c >> 16) > 240 && ((c >> 8) & 255) > 235 && (c & 255) > 200;
    });
    EXPECT_GT(paper, 1000);
}

// A ranch with the beds, the spring, the fence and the road bought (their
// first looks): the clicks on the gutter's water and the spring's pond reach
// them without a fault, and the pond, its stones and the gate stand in
// their places.
TEST_F(MainRoad, TheBoughtSpringFenceBedsAndRoadStandOnTheRanch)
{
    const fs::path shot = home / "water.ppm";
    const std::string feed = std::string(kToTheShop) +
                             // The gutter's water, then the pond's.
                             "300 move 100 718\n302 down 100 718\n304 up 100 718\n" +
                             "330 move 671 377\n332 down 671 377\n334 up 671 377\n" +
                             "420 move 660 370\n422 down 660 370\n424 up 660 370\n" +
                             "440 shot " + shot.string() + "\n480 quit\n";
    ASSERT_EQ(Run(150, feed, 1.0f, "11100010000000000000"), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = Log();
    EXPECT_EQ(log.find("GardenObjects, line"), std::string::npos) << log;

    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, 1024);
    auto count = [&picture](int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(picture.At(x, y));
        return n;
    };
    // The pond's blue inside its stones.
    const int water = count(646, 365, 697, 390, [](long c) {
        return c >= 0 && (c & 255) > 170 && (c >> 16) < 140;
    });
    EXPECT_GT(water, 400);
    // The gate's light rails between its posts.
    const int rails = count(815, 80, 970, 150, [](long c) {
        return c >= 0 && (c >> 16) > 190 && ((c >> 8) & 255) > 150 && ((c >> 8) & 255) < 180 && (c & 255) < 125;
    });
    EXPECT_GT(rails, 300);
}

} // namespace
