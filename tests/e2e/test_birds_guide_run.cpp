// The ranch birds and the quest guide on the shipped content, in a real
// window on a private X display. Play in the main menu, then the ranch: the
// birds hop, turn their heads and fly between the perches, so shots half a
// second apart from when the log has a bird take off differ at the
// perches. The premium
// edition in the first story quest: the hub's Guide shows the guide (the
// stone under the back button, the back button), and its back button leads
// back. No assertion in the log, no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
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

TEST_F(BirdsGuideRun, GuideOpensFromTheQuestHubAndItsBackButtonLeadsBack)
{
    UsePremiumEdition();
    const fs::path guide = home / "guide.ppm", back = home / "back.ppm";
    // Play enters the stored quest; the guide panel's button (959, 540)
    // slides in with the quest's panels; the back button (120 x 60) is
    // centred on (93, 38). The shots come once the log has the guide open
    // and closed.
    const std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                             "500 move 955 540\n502 move 959 540\n504 down 959 540\n506 up 959 540\n"
                             "507 wait The quest guide is open\n600 move 500 400\n620 shot " + guide.string() +
                             "\n640 move 90 40\n642 move 93 40\n644 down 93 40\n646 up 93 40\n"
                             "647 wait The quest guide is closed\n760 shot " + back.string() + "\n780 quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, e2erun::ProfileEntry("StartPlayQuest", "string",
                                                                             "Iter1History2")),
                    feed),
              0)
        << ReadText(home / "stderr.txt");
    KeepShots(home);
    const std::string log = Log();
    EXPECT_EQ(testsupport::Count(log, "The quest guide is open"), 1) << log;
    EXPECT_EQ(testsupport::Count(log, "The quest guide is closed"), 1) << log;
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture shown = e2erun::ReadPicture(guide);
    const e2erun::Picture after = e2erun::ReadPicture(back);
    ASSERT_GT(shown.width, 0);
    ASSERT_EQ(shown.width, after.width);
    // The stone and the back button on it leave the guide with it.
    EXPECT_GT(Changed(shown, after, 10, 10, 180, 80), 1000);
    // The guide's frame of wood around its pages.
    const long frame = shown.At(200, 400);
    EXPECT_GT((frame >> 16) & 0xFF, frame & 0xFF) << std::hex << frame;
}

} // namespace
