// The main menu's animated title and the credits as a player meets them:
// the shipped game in a real window on a private X display with fed mouse
// input (frames of 1/60 s from the end of loading, when the hub starts its
// main menu). The title drops in and settles; in the premium edition a
// stroke across the badge sets it swinging; the options' "Credits" button
// shows the maker logo, and a click leads back to the options. Neither the
// log nor a message box may report a fault.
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

// Points of the rectangle (logical, y up) where the two pictures differ.
int LogoDifferences(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int step, int& points)
{
    int changed = 0;
    points = 0;
    for (int y = y0; y < y1; y += step)
        for (int x = x0; x < x1; x += step, ++points)
            changed += a.At(x, y) != b.At(x, y);
    return changed;
}

// Cream, the maker logo's letters and lines.
bool MakerCream(long colour)
{
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return r > 230 && g > 215 && b > 160 && b < 235;
}

class LogoCreditsRun : public e2erun::ShippedGameTest
{
protected:
    LogoCreditsRun() : ShippedGameTest("hm_e2e_logo_") {}

    // The feed's frames count from the load screen's going (a click at
    // frame 66, the menu in front from frame 69).
    int Run(const std::string& feed)
    {
        pastLoadScreen = false;
        return RunOn(e2erun::FirstIterationProfile(100), e2erun::PastLoadScreen(feed, e2erun::kPastLoadScreenFrame));
    }
};

TEST_F(LogoCreditsRun, TheTitleDropsInAndSettles)
{
    const fs::path early = home / "early.ppm", late = home / "late.ppm", later = home / "later.ppm";
    ASSERT_EQ(Run("18 shot " + early.string() + "\n180 shot " + late.string() + "\n240 shot " + later.string() +
                  "\n250 quit\n"),
              0)
        << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const Picture a = ReadPicture(early), b = ReadPicture(late);
    ASSERT_EQ(a.width, 1024);
    ASSERT_EQ(b.width, 1024);
    // The board's place (232..792, 470..720): still on its way, then there.
    int points = 0;
    const int changed = LogoDifferences(a, b, 240, 480, 780, 710, 10, points);
    EXPECT_GT(changed, points / 3) << changed << " of " << points;
}

TEST_F(LogoCreditsRun, AStrokeAcrossThePremiumBadgeSetsItSwinging)
{
    UsePremiumEdition();
    // The badge (220 x 90 about (686, 660)) has dropped by 4 s; three
    // strokes to the right across it, each from outside, then two shots.
    std::string feed;
    int frame = 300;
    for (int stroke = 0; stroke < 3; ++stroke) {
        feed += std::to_string(frame++) + " move 560 660\n";
        for (int x = 590; x <= 790; x += 10)
            feed += std::to_string(frame++) + " move " + std::to_string(x) + " 660\n";
        feed += std::to_string(frame++) + " move 900 500\n";
    }
    const fs::path still = home / "still.ppm", swinging = home / "swinging.ppm", before = home / "before.ppm";
    feed = "280 shot " + before.string() + "\n" + feed + std::to_string(frame) + " shot " + still.string() + "\n" +
           std::to_string(frame + 40) + " shot " + swinging.string() + "\n" + std::to_string(frame + 50) +
           " quit\n";
    ASSERT_EQ(Run(feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const Picture a = ReadPicture(still), b = ReadPicture(swinging);
    ASSERT_EQ(a.width, 1024);
    int points = 0;
    const int changed = LogoDifferences(a, b, 560, 600, 810, 720, 2, points);
    EXPECT_GT(changed, 20) << changed << " of " << points;
}

TEST_F(LogoCreditsRun, OptionsCreditsShowTheMakerLogoAndAClickLeadsBack)
{
    const fs::path options = home / "options.ppm", credits = home / "credits.ppm", back = home / "back.ppm";
    const fs::path cards = home / "cards.ppm";
    // Options at (160, 380); the options' Credits button at (140, 118);
    // 3 s later a shot, 11 s later one of the second scene's cards at rest,
    // then a click anywhere.
    const std::string feed = "70 move 160 380\n72 down 160 380\n74 up 160 380\n150 shot " + options.string() +
                             "\n160 move 140 118\n162 down 140 118\n164 up 140 118\n345 shot " + credits.string() +
                             "\n820 shot " + cards.string() +
                             "\n830 move 500 300\n832 down 500 300\n834 up 500 300\n890 shot " + back.string() +
                             "\n900 quit\n";
    ASSERT_EQ(Run(feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("Credits: Exit"), std::string::npos) << log;

    const Picture inOptions = ReadPicture(options), inCredits = ReadPicture(credits), after = ReadPicture(back);
    ASSERT_EQ(inCredits.width, 1024);
    // The maker logo's letters (330..680, 400..500).
    int cream = 0;
    for (int y = 400; y < 500; y += 2)
        for (int x = 330; x < 680; x += 2)
            cream += MakerCream(inCredits.At(x, y));
    EXPECT_GT(cream, 50);
    // The sound card at rest about (720, 300): the U of SOUND in white on
    // its purple.
    const Picture inScene = ReadPicture(cards);
    ASSERT_EQ(inScene.width, 1024);
    EXPECT_EQ(inScene.At(643, 335), 0xFFFFFF) << std::hex << inScene.At(643, 335);
    EXPECT_EQ(inScene.At(660, 335), 0xFFFFFF) << std::hex << inScene.At(660, 335);
    // Back in the options: the options' picture again.
    int points = 0;
    const int changed = LogoDifferences(inOptions, after, 300, 200, 700, 600, 10, points);
    EXPECT_LT(changed, points / 4) << changed << " of " << points;
}

} // namespace
