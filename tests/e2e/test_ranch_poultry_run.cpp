// The hens, the turkey and the cow on the shipped content: a profile with the
// coop and the cowhouse bought, Play in the main menu, then the ranch from
// when a hen sets off about the pen (the log says so): the shots a second
// apart differ inside the pen. Then a click on the cow: she moos, so
// the shot a second after the click (from when the log has it) differs from
// the one before it at the cow. Real window on a private X display; no
// assertion in the log, no error line and no message box.
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Changed;
using e2erun::ReadText;

// The coop and the cowhouse bought in their first style.
const char* const kProgress = "00000000000100000100";

class RanchPoultryRun : public e2erun::ShippedGameTest
{
protected:
    RanchPoultryRun() : ShippedGameTest("hm_e2e_poultry_") {}
};

// Play in the main menu at frame 70 (the creatures live behind the menu
// too: their lines count from when the hub sends the characters to the
// ranch). A hen's walk about the pen, shot as she sets off and a second
// later (the hens peck and sit in the coop for long whiles between walks);
// then the mouse over the cow's flank and a click, with a shot just before
// and one a second after it.
const int kCowX = 805, kCowY = 410;

std::string Feed(const fs::path& folder)
{
    const std::string cow = std::to_string(kCowX) + " " + std::to_string(kCowY) + "\n";
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 5 5\n100 wait Linda: to the ranch\n"
           "101 wait walks about the pen\n101 shot " + (folder / "pen_a.ppm").string() + "\n161 shot " +
           (folder / "pen_b.ppm").string() + "\n162 move " + cow + "170 shot " + (folder / "cow_before.ppm").string() +
           "\n172 down " + cow + "174 up " + cow + "175 wait Cow: Cow moos at a click\n235 shot " +
           (folder / "cow_after.ppm").string() + "\n236 quit\n";
}

TEST_F(RanchPoultryRun, ThePoultryRoamsThePenAndTheCowMoosWhenClicked)
{
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", kProgress), Feed(home)), 0)
        << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(testsupport::CountLogged(log, "Cow: Cow moos at a click"), 1) << log;
    // The pen: a hen walking for a second changes it.
    const e2erun::Picture penBefore = e2erun::ReadPicture(home / "pen_a.ppm");
    const e2erun::Picture penAfter = e2erun::ReadPicture(home / "pen_b.ppm");
    ASSERT_GT(penBefore.width, 0);
    EXPECT_GT(Changed(penBefore, penAfter, 150, 300, 420, 500), 50);
    const e2erun::Picture cowBefore = e2erun::ReadPicture(home / "cow_before.ppm");
    const e2erun::Picture cowAfter = e2erun::ReadPicture(home / "cow_after.ppm");
    ASSERT_GT(cowAfter.width, 0);
    EXPECT_GT(Changed(cowBefore, cowAfter, kCowX - 90, kCowY - 60, kCowX + 60, kCowY + 110), 50);
    e2erun::KeepShots(home);
}

} // namespace
