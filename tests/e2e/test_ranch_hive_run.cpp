// The bought hive on the shipped content: a profile with the bush, the hive
// and the house bought, Play in the main menu, the mouse resting on the
// hive's entrance and a click on the hive; shots before the click, while its
// cover lifts and after it settled. Real window on a private X display; no
// assertion in the log, no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

class RanchHiveRun : public e2erun::ShippedGameTest
{
protected:
    RanchHiveRun() : ShippedGameTest("hm_e2e_hive_") {}
};

// Play in the main menu at frame 70; once the ranch is there (its log
// line) the mouse rests on the first hive's entrance (ranch (575, 150),
// y up), which buzzes, then clicks the hive at frame 380: it rises for 0.15 s, lifts its cover for 0.15 s and
// settles in 0.1 s. Shots before the click, mid-lift and once it settled.
std::string Feed(const fs::path& folder)
{
    const std::string shots = folder.string();
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 wait Linda: to the ranch\n300 move 573 151\n320 move 575 150\n"
           "378 shot " + shots + "/before.ppm\n380 down 575 150\n381 up 575 150\n"
           "395 shot " + shots + "/lifting.ppm\n410 shot " + shots + "/after.ppm\n420 move 5 5\n440 quit\n";
}

TEST_F(RanchHiveRun, TheBoughtHiveBuzzesAndLiftsItsCoverWhenClicked)
{
    // The bush, the hive and the house bought in their first style.
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", "00000100100000000001"), Feed(home)), 0)
        << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture before = e2erun::ReadPicture(home / "before.ppm");
    const e2erun::Picture lifting = e2erun::ReadPicture(home / "lifting.ppm");
    const e2erun::Picture after = e2erun::ReadPicture(home / "after.ppm");
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(lifting.width, before.width);
    ASSERT_EQ(after.width, before.width);
    // The first hive's dome (its picture at ranch (375, -70)); nothing else
    // moves there in these frames, and every frame is 1/60 s.
    const int x0 = 520, y0 = 85, x1 = 630, y1 = 240;
    EXPECT_GT(e2erun::Changed(before, lifting, x0, y0, x1 - 1, y1 - 1), 500) << "the cover did not lift";
    EXPECT_EQ(e2erun::Changed(before, after, x0, y0, x1 - 1, y1 - 1), 0) << "the hive did not settle back";
}

} // namespace
