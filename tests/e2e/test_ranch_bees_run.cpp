// The hive's bees on the shipped content: a profile with the hive bought
// (its three hives at level 1), Play in the main menu, then the ranch until
// a bee leaves its hive for the flowers: shots a second apart from then
// differ by the hives and over the flowers. A profile that
// stopped in the bee quest shows its five bees over the flowerbed, where
// the same run without the quest shows none. Real window on a private X
// display; no assertion in the log, no error line and no message box.
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Changed;
using e2erun::ReadText;

// The hive bought in its first style.
const char* const kProgress = "00000000100000000000";

class RanchBeesRun : public e2erun::ShippedGameTest
{
protected:
    RanchBeesRun() : ShippedGameTest("hm_e2e_bees_") {}
};

const char* const kPlay = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";

TEST_F(RanchBeesRun, TheBeesFlyBetweenTheHivesAndTheFlowers)
{
    // A shot as a bee leaves its hive (the log says so) and one a second
    // later, whenever that comes.
    const fs::path first = home / "bees_out.ppm", second = home / "bees_flying.ppm";
    const std::string feed = std::string(kPlay) +
                             "100 move 5 5\n100 wait Linda: to the ranch\n101 wait Bee: a bee leaves its hive\n101 shot " +
                             first.string() + "\n161 shot " + second.string() + "\n162 quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", kProgress), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture a = e2erun::ReadPicture(first);
    const e2erun::Picture b = e2erun::ReadPicture(second);
    ASSERT_GT(a.width, 0);
    ASSERT_EQ(a.width, b.width);
    // The hives' entrances and the flowerbed with the air above it.
    EXPECT_GT(Changed(a, b, 280, 60, 720, 480), 40);
}

TEST_F(RanchBeesRun, TheBeeQuestShowsItsBeesOverTheFlowerbed)
{
    const fs::path plain = home / "plain.ppm", quest = home / "quest.ppm";
    const std::string tail = "600 move 5 5\n620 shot ";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", kProgress), kPlay + tail + plain.string() + "\n640 quit\n"),
              0)
        << ReadText(home / "stderr.txt");
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, e2erun::ProfileEntry("StartPlayQuest", "string", "Iter4History1"),
                                                  kProgress),
                    kPlay + tail + quest.string() + "\n640 quit\n"),
              0)
        << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "the type QuestBee"), 0) << log;
    // The bees' notes of their rests aside, no bee has anything to report.
    EXPECT_EQ(testsupport::CountLogged(log, "QuestBee:"), testsupport::CountLogged(log, " rests at (")) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture a = e2erun::ReadPicture(plain);
    const e2erun::Picture b = e2erun::ReadPicture(quest);
    ASSERT_GT(b.width, 0);
    ASSERT_EQ(a.width, b.width);
    // The bees' area: (300, 385) to (440, 440), with room for their bodies.
    EXPECT_GT(Changed(a, b, 280, 360, 470, 460), 150);
}

// In the same quest a bird sits on the grass by the barns (850, 420, y up). The smoker found (Tom fetches it first), the bird takes off
// and flies away to the house, and the grass is bare.
TEST_F(RanchBeesRun, FindingTheSmokerSendsTheQuestBirdAway)
{
    const fs::path before = home / "bird_before.ppm", after = home / "bird_after.ppm";
    // From the quest's start (the hub sends the characters to the ranch)
    // the same frames as ever to the click; the shot after it once the bird
    // has landed at the end of its flight.
    const std::string feed = std::string(kPlay) + "100 wait Linda: to the ranch\n190 move 5 5\n195 shot " +
                             before.string() +
                             "\n200 move 748 392\n202 down 748 392\n204 up 748 392\n"
                             "205 wait Iter4Quest: found QuestSmoker\n206 wait lands at the end of\n206 move 5 5\n"
                             "216 shot " +
                             after.string() + "\n217 quit\n";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, e2erun::ProfileEntry("StartPlayQuest", "string", "Iter4History1"),
                                                  kProgress),
                    feed),
              0)
        << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Iter4Quest: found QuestSmoker"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "QuestBird:"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture a = e2erun::ReadPicture(before);
    const e2erun::Picture b = e2erun::ReadPicture(after);
    ASSERT_GT(b.width, 0);
    ASSERT_EQ(a.width, b.width);
    EXPECT_GT(Changed(a, b, 830, 410, 880, 460), 40);
}

} // namespace
