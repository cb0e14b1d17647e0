// The ranch birds and the quest guide on the shipped content, in a real
// window on a private X display. Play in the main menu, then the ranch: the
// birds hop, turn their heads and fly between the perches, so shots half a
// second apart from when the log has a bird take off differ at the
// perches. The premium
// edition in the bee quest: its paper lists its tasks, the hub's Guide shows
// the guide (the stone under the back button, the back button) with the
// quest's lettered pages, a click on either arrow scrolls them, and its back
// button leads back. No assertion in the log, no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Changed;
using e2erun::KeepShots;
using e2erun::ReadText;

class BirdsGuideRun : public e2erun::ShippedGameTest
{
protected:
    BirdsGuideRun() : ShippedGameTest("hm_e2e_birds_") {}
};

// The birds' perches on the ranch (Butterfly_Bird.xml) with room for a
// bird above each: the fence, the windmill, the house and the lantern.
struct Box {
    int x0, y0, x1, y1;
};
const Box kPerches[] = {{20, 95, 115, 160}, {100, 535, 195, 600}, {310, 475, 405, 540}, {450, 225, 545, 290}};

TEST_F(BirdsGuideRun, BirdsMoveAtTheirPerches)
{
    // Three take-offs on the ranch, whenever the log has them (the birds
    // fly behind the menu too): a shot as the bird sets off and one half a
    // second later.
    const int takeOffs = 3, apart = 30;
    auto shot = [&](int n, char which) { return home / ("birds_" + std::to_string(n) + which + ".ppm"); };
    std::string feed =
        "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 1000 20\n100 wait Linda: to the ranch\n";
    int frame = 101;
    for (int n = 0; n < takeOffs; ++n, frame += apart + 1)
        feed += std::to_string(frame) + " wait Bird: Bird takes off\n" + std::to_string(frame) + " shot " + shot(n, 'a').string() +
                "\n" + std::to_string(frame + apart) + " shot " + shot(n, 'b').string() + "\n";
    feed += std::to_string(frame) + " quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150), feed), 0) << ReadText(home / "stderr.txt");
    KeepShots(home);
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    // A bird that leaves its perch changes the picture there; one of them
    // may set off from behind something drawn over it.
    int moving = 0;
    std::string counts;
    for (int n = 0; n < takeOffs; ++n) {
        const e2erun::Picture before = e2erun::ReadPicture(shot(n, 'a'));
        const e2erun::Picture after = e2erun::ReadPicture(shot(n, 'b'));
        ASSERT_GT(before.width, 0);
        int changed = 0;
        for (const Box& box : kPerches)
            changed += Changed(before, after, box.x0, box.y0, box.x1, box.y1);
        moving += changed > 20 ? 1 : 0;
        counts += " " + std::to_string(n) + ": " + std::to_string(changed);
    }
    EXPECT_GE(moving, 2) << counts;
}

// The ink of a guide page: dark brown on light paper.
bool Ink(long colour)
{
    return colour >= 0 && ((colour >> 16) & 0xFF) < 140 && ((colour >> 8) & 0xFF) < 120 && (colour & 0xFF) < 100;
}

// The letters of the quest paper: light on its dark wood.
bool Chalk(long colour)
{
    return colour >= 0 && ((colour >> 16) & 0xFF) > 200 && ((colour >> 8) & 0xFF) > 190 && (colour & 0xFF) > 170;
}

// The widths of the runs of ink along the rows of a logical rectangle:
// words break into runs of many widths, dashes or a bar into one or two.
std::set<int> InkRuns(const e2erun::Picture& picture, int x0, int y0, int x1, int y1)
{
    std::set<int> widths;
    for (int y = y0; y < y1; ++y) {
        int run = 0;
        for (int x = x0; x <= x1; ++x) {
            if (x < x1 && Ink(picture.At(x, y))) {
                ++run;
            } else if (run > 0) {
                widths.insert(run);
                run = 0;
            }
        }
    }
    return widths;
}

// The rows of a rectangle holding at least `least` letter pixels, counted
// as bands: a line of text is one band however tall.
int TextBands(const e2erun::Picture& picture, int x0, int y0, int x1, int y1, int least)
{
    int bands = 0;
    bool inBand = false;
    for (int y = y0; y < y1; ++y) {
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            ink += Chalk(picture.At(x, y));
        const bool inked = ink >= least;
        bands += inked && !inBand;
        inBand = inked;
    }
    return bands;
}

// How far the guide's pages moved up from one shot to the other (down when
// negative): the shift that lays the first shot's page band on the second.
int PagesMoved(const e2erun::Picture& from, const e2erun::Picture& to)
{
    int best = 0, fewest = -1;
    for (int shift = -80; shift <= 80; ++shift) {
        const int differ = Changed(from, to, 240, 340, 780, 540, 2, 8, 0, shift);
        if (fewest < 0 || differ < fewest) {
            fewest = differ;
            best = shift;
        }
    }
    return best;
}

TEST_F(BirdsGuideRun, GuideOpensFromTheQuestHubWithItsPagesScrollsAndItsBackButtonLeadsBack)
{
    UsePremiumEdition();
    const fs::path paper = home / "paper.ppm", guide = home / "guide.ppm", scrolled = home / "scrolled.ppm",
                   upAgain = home / "up.ppm", back = home / "back.ppm";
    // Play enters the stored bee quest, whose paper lists its tasks; the
    // guide panel's button (959, 540) slides in with the quest's panels;
    // the guide's down arrow (22 x 22 about (794, 160)) is clicked, then its
    // up arrow (about (794, 500)); the back button (120 x 60) is centred on
    // (93, 38). The shots come once the log has the guide open and closed.
    const std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                             "400 move 5 5\n420 shot " + paper.string() + "\n"
                             "500 move 955 540\n502 move 959 540\n504 down 959 540\n506 up 959 540\n"
                             "507 wait The quest guide is open\n600 move 500 400\n620 shot " + guide.string() +
                             "\n630 move 794 160\n632 down 794 160\n634 up 794 160\n636 move 500 400\n"
                             "650 shot " + scrolled.string() +
                             "\n660 move 794 500\n662 down 794 500\n664 up 794 500\n666 move 500 400\n"
                             "680 shot " + upAgain.string() +
                             "\n710 move 90 40\n712 move 93 40\n714 down 93 40\n716 up 93 40\n"
                             "717 wait The quest guide is closed\n830 shot " + back.string() + "\n850 quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, e2erun::ProfileEntry("StartPlayQuest", "string",
                                                                             "Iter4History1")),
                    feed),
              0)
        << ReadText(home / "stderr.txt");
    KeepShots(home);
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "The quest guide is open"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "The quest guide is closed"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    // The quest paper (300 x 200 at (8, 8)) with its three task lines.
    const e2erun::Picture onPaper = e2erun::ReadPicture(paper);
    ASSERT_GT(onPaper.width, 0);
    EXPECT_EQ(TextBands(onPaper, 20, 40, 300, 200, 12), 3);

    const e2erun::Picture shown = e2erun::ReadPicture(guide);
    const e2erun::Picture down = e2erun::ReadPicture(scrolled);
    const e2erun::Picture up = e2erun::ReadPicture(upAgain);
    const e2erun::Picture after = e2erun::ReadPicture(back);
    ASSERT_GT(shown.width, 0);
    ASSERT_EQ(shown.width, after.width);
    // The first page (560 x 300 at (230, 328)) is lettered with words.
    EXPECT_GE(InkRuns(shown, 240, 330, 780, 620).size(), 8u);
    // A click on each arrow scrolls the pages in the window (560 x 460 at
    // (230, 168)).
    EXPECT_GE(PagesMoved(shown, down), 20);
    EXPECT_LE(PagesMoved(down, up), -20);
    // The stone and the back button on it leave the guide with it.
    EXPECT_GT(Changed(shown, after, 10, 10, 180, 80), 1000);
    // The guide's frame of wood around its pages.
    const long frame = shown.At(200, 400);
    EXPECT_GT((frame >> 16) & 0xFF, frame & 0xFF) << std::hex << frame;
}

} // namespace
