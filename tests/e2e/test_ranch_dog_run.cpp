// The dog on the shipped content: a profile with the kennel bought, Play in
// the main menu, then ten seconds on the ranch from when the dog's script
// sends it into its kennel: the log names its walks, and the kennel's door
// changes in the shots as the dog walks to it and goes in; and a click on the
// ball sends the dog to play with it. Real window on a private X display; no
// assertion in the log, no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

class RanchDogRun : public e2erun::ShippedGameTest
{
protected:
    RanchDogRun() : ShippedGameTest("hm_e2e_dog_") {}
};

// Play in the main menu at frame 70. From the frame the dog's script sends
// it to the kennel, a shot every 60 frames for ten seconds; the game is
// closed after the last.
const int kShotStep = 60, kShots = 11;

std::string ShotName(int n) { return "dog_" + std::to_string(n) + ".ppm"; }

std::string Feed(const fs::path& folder)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 5 5\n"
                       "101 wait Dog: Dog_Logic kennel\n";
    for (int n = 0; n < kShots; ++n)
        feed += std::to_string(101 + n * kShotStep) + " shot " + (folder / ShotName(n)).string() + "\n";
    return feed + std::to_string(101 + kShots * kShotStep) + " quit\n";
}

TEST_F(RanchDogRun, TheDogWalksAboutAndVisitsItsKennel)
{
    // The kennel bought in its first style.
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", "00001000000000000000"), Feed(home)), 0)
        << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_GT(testsupport::Count(log, "Dog_Logic walk"), 0) << log;
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    // The kennel's door changes as the dog walks to it and goes in.
    const e2erun::Picture first = e2erun::ReadPicture(home / ShotName(0));
    ASSERT_EQ(first.width, 1024);
    int most = 0;
    for (int n = 1; n < kShots; ++n)
        most = std::max(most, e2erun::Changed(first, e2erun::ReadPicture(home / ShotName(n)), 323, 529, 403, 609));
    EXPECT_GT(most, 50);
    e2erun::KeepShots(home);
}

} // namespace

namespace {

// The ball lying by the tool store: a click on it makes Tom and the dog play
// (its answer is drawn at random: the first draw after the ranch opens picks
// that), a second one sends the dog running to fetch the ball and play
// with it about the ranch; the ball is gone from its place.
TEST_F(RanchDogRun, AClickOnTheBallSendsTheDogToPlayWithIt)
{
    e2erun::FeedSteps feed;
    feed.Click(160, 470).Wait("Linda: to the ranch").Pass(200).Shot(home / "before.ppm");
    feed.Click(307, 482).Pass(60).Click(307, 482).Pass(240).Shot(home / "playing.ppm");
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", "00001000000000000000"), feed.Quit()), 0)
        << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture before = e2erun::ReadPicture(home / "before.ppm");
    const e2erun::Picture playing = e2erun::ReadPicture(home / "playing.ppm");
    ASSERT_EQ(before.width, 1024);
    ASSERT_EQ(playing.width, 1024);
    // The ball's place: 15 x 25 points from (300, 470).
    EXPECT_GT(e2erun::Changed(before, playing, 298, 468, 318, 498), 60);
    e2erun::KeepShots(home);
}

} // namespace
