// The ranch shop's mode buttons in the shipped game, played with fed mouse
// input on a profile with one purchase and statistics on: the eye view and
// the click that ends it, design mode with its help overlay and the way
// back, Play in the shop; the three button clicks are saved as statistics
// rows. The game runs in a real window on a private X display, and neither
// its log nor a message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::NumbersAfter;
using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

// The mean brightness (0..765) of a rectangle of a picture.
double Brightness(const Picture& picture, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const long c = picture.At(x, y);
            if (c < 0)
                continue;
            sum += double((c >> 16) + ((c >> 8) & 255) + (c & 255));
            ++n;
        }
    return n ? sum / n : -1.0;
}

// A logical point (y up).
struct Point {
    int x, y;
};

class HubModes : public e2erun::ShippedGameTest
{
protected:
    HubModes() : ShippedGameTest("hm_e2e_modes_") {}

    // A profile in the first iteration with the beds bought, the bed
    // tutorial seen and statistics on.
    static std::string Profile()
    {
        std::string profile = e2erun::FirstIterationProfile(150, "", "10000000000000000000");
        const std::string cash = "    <DataElem name=\"StartCash\"";
        profile.replace(profile.find(cash), 0, "    <DataElem name=\"IsSaveStat\" type=\"bool\" value=\"1\" />\n");
        const std::string hints = "<ShowedHints />";
        profile.replace(profile.find(hints), hints.size(),
                        "<ShowedHints><Hint name=\"TrainShopBuyBed_2_Fermer\" /><Hint name=\"EndIter1Help\" />"
                        "<Hint name=\"TrainDesignFirst\" /><Hint name=\"TrainDesignEmpty\" />"
                        "</ShowedHints>");
        return profile;
    }
};

// Frames of game time at 60 a second; the panels slide in 0.4 s.
TEST_F(HubModes, EyeDesignHelpAndBackAreSeenAndCounted)
{
    const fs::path shop = home / "shop.ppm", eye = home / "eye.ppm", design = home / "design.ppm",
                   help = home / "help.ppm", closed = home / "closed.ppm";
    auto click = [](int frame, int x, int y) {
        return std::to_string(frame) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
               std::to_string(frame + 2) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
               std::to_string(frame + 4) + " up " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    const std::string feed =
        // Play in the menu, then the eye button; a click brings the shop back.
        click(70, 160, 470) + "140 shot " + shop.string() + "\n" + click(150, 972, 722) + "200 shot " +
        eye.string() + "\n" + click(210, 512, 600) +
        // Design, and its help over the design strip; a click closes it.
        click(270, 150, 55) + "330 shot " + design.string() + "\n" + click(340, 904, 722) + "400 shot " +
        help.string() + "\n" + click(410, 600, 500) + "470 shot " + closed.string() + "\n" +
        // Back to the shop, then Play.
        click(480, 150, 55) + click(540, 890, 50) + "600 quit\n";
    ASSERT_EQ(RunOn(Profile(), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    // Play in the menu (3), the help in design mode (2), Play in the shop (1).
    EXPECT_EQ(NumbersAfter(log, "GetState"), (std::vector<int>{3, 2, 1})) << log;
    EXPECT_NE(log.find("The help DesignHelp is closed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");

    const Picture inShop = ReadPicture(shop), eyeView = ReadPicture(eye), inDesign = ReadPicture(design),
                  overlay = ReadPicture(help), after = ReadPicture(closed);
    ASSERT_EQ(inShop.width, 1024);
    ASSERT_EQ(eyeView.width, 1024);
    ASSERT_EQ(inDesign.width, 1024);
    ASSERT_EQ(overlay.width, 1024);
    ASSERT_EQ(after.width, 1024);
    // The eye view shows the ranch where the shop's slots stood.
    EXPECT_GT(e2erun::Changed(inShop, eyeView, 380, 10, 739, 99, 3), 500);
    // The overlay dims the ranch above the strip to about half and leaves
    // the design strip in its hole; once closed the ranch is bright again.
    const double open = Brightness(inDesign, 560, 420, 760, 560), dimmed = Brightness(overlay, 560, 420, 760, 560);
    EXPECT_LT(dimmed, open * 0.65) << open << " " << dimmed;
    EXPECT_GT(Brightness(after, 560, 420, 760, 560), open * 0.85);
    EXPECT_GT(Brightness(overlay, 420, 30, 700, 90), Brightness(inDesign, 420, 30, 700, 90) * 0.85);

    // Eye, Design and Help as rows of the saved statistic (the profile has
    // no number of its own: folder 0).
    const std::string rows = ReadText(userFolder / "Log" / "0" / "ClickButton.txt");
    EXPECT_EQ(testsupport::Count(rows, "Eye"), 1) << rows;
    EXPECT_EQ(testsupport::Count(rows, "Design"), 1) << rows;
    EXPECT_EQ(testsupport::Count(rows, "Help"), 1) << rows;
}

// Design mode over a ranch with every purchase bought: the objects of the
// kind under the pointer glow with their aura; over the fruit garden's
// crown the crowns glow. Two runs alike to the frame (a fed run repeats
// itself to the pixel) but for where the pointer rests at their end, over
// the crowns or over bare ground: their shots of the same frame differ by
// the glow alone, and by the pointer.
TEST_F(HubModes, InDesignModeTheKindUnderThePointerGlows)
{
    std::string profile = e2erun::EverythingBoughtProfile(150);
    const std::string hints = "<ShowedHints />";
    profile.replace(profile.find(hints), hints.size(),
                    "<ShowedHints><Hint name=\"EndIter1Help\" /><Hint name=\"TrainDesignFirst\" />"
                    "<Hint name=\"TrainDesignEmpty\" /></ShowedHints>");
    // Design mode, the pointer across the ranch kind by kind, then at rest.
    auto feed = [](const Point& rest, const fs::path& shot) {
        e2erun::FeedSteps steps;
        steps.Click(160, 470).Pass(80).Click(150, 55).Pass(60);
        for (int y = 130; y <= 700; y += 60)
            for (int x = 40; x <= 1000; x += 60)
                steps.Move(x, y);
        steps.Move(rest.x, rest.y).Pass(30).Shot(shot);
        return steps.Quit();
    };
    // The fruit garden's crowns at the left edge above the middle; grass
    // between the bench and the hives.
    const Point crowns{100, 500}, bare{600, 250};
    ASSERT_EQ(RunOn(profile, feed(crowns, home / "glowing.ppm")), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    ASSERT_EQ(RunOn(profile, feed(bare, home / "plain.ppm")), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    e2erun::KeepShots(home);
    const e2erun::Picture glowing = e2erun::ReadPicture(home / "glowing.ppm");
    const e2erun::Picture plain = e2erun::ReadPicture(home / "plain.ppm");
    ASSERT_EQ(glowing.width, 1024);
    ASSERT_EQ(plain.width, 1024);
    // The crowns glow under the pointer and not without it; outside them
    // the two frames are alike to the pixel.
    EXPECT_GT(e2erun::Changed(plain, glowing, 0, 320, 262, 580, 2, 30), 1500);
    const int anywhere = e2erun::Changed(plain, glowing, 0, 0, 1023, 767, 2);
    EXPECT_EQ(anywhere - e2erun::Changed(plain, glowing, 0, 320, 262, 580, 2), 0);
}

} // namespace
