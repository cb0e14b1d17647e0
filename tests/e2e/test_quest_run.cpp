// The first story quest on the shipped content: a profile that stopped in
// the quest "Iter1History2", Play in the main menu, and the ranch in quest
// mode with the quest's items. The quest's script logs its items' "shown"
// notices (the sign at once, the basket after its pause and fade, shown by
// the script); a frame late in the run differs from the same frame of a run
// without the quest where the sign stands. Real window on a private X
// display; no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// A profile in the first iteration with nothing bought; with `quest` it
// stopped in that quest.
std::string ProfileText(const std::string& quest)
{
    return e2erun::FirstIterationProfile(150, quest.empty() ? "" : e2erun::ProfileEntry("StartPlayQuest", "string", quest));
}

class QuestRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = e2erun::MakeHome("hm_e2e_quest_");
        ASSERT_FALSE(home.empty());
        ASSERT_NE(display.Name(), "") << display.Problem();
    }
    void TearDown() override
    {
        e2erun::EndProgram(pid);
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // Runs the game in its own user folder under `run` on the profile with
    // the feed until it quits; its exit code.
    int Run(const std::string& run, const std::string& quest, const std::string& feed)
    {
        const fs::path base = home / run;
        const fs::path runFolder = base / "run";
        userFolder = e2erun::UserFolder(base);
        fs::create_directories(runFolder);
        e2erun::WriteSettings(runFolder, fs::path(HM_SOURCE_DIR) / "content");
        e2erun::WriteText(userFolder / "GameInfo.xml", ProfileText(quest));
        e2erun::WriteText(base / "feed.txt", feed);
        std::vector<std::string> env = e2erun::RealWindowEnvironment(base, display.Name(), base / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (base / "feed.txt").string());
        const int code = e2erun::RunGame(pid, runFolder, env, base / "stderr.txt");
        boxes = base / "boxes.txt";
        return code;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::string Complaints() const { return e2erun::Complaints(userFolder, boxes); }

    e2erun::VirtualDisplay display;
    fs::path home, userFolder, boxes;
    pid_t pid = -1;
};

// Play in the main menu at frame 70; the basket's 1.5 s pause and 2 s fade
// are over by frame 400.
std::string Feed(const fs::path& shot)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n400 move 5 5\n420 shot " + shot.string() +
           "\n430 quit\n";
}

TEST_F(QuestRun, PlayEntersTheStoredQuestWhoseItemsStandOnTheRanch)
{
    ASSERT_EQ(Run("plain", "", Feed(home / "plain.ppm")), 0) << ReadText(home / "plain" / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(testsupport::Count(Log(), "Iter1Quest:"), 0);

    ASSERT_EQ(Run("quest", "Iter1History2", Feed(home / "quest.ppm")), 0) << ReadText(home / "quest" / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::Count(log, "Iter1Quest: OnShowQuestItem QuestSign"), 1) << log;
    EXPECT_EQ(testsupport::Count(log, "Iter1Quest: OnShowQuestItem QuestBasket"), 1) << log;
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    const e2erun::Picture plain = e2erun::ReadPicture(home / "plain.ppm");
    const e2erun::Picture quest = e2erun::ReadPicture(home / "quest.ppm");
    ASSERT_GT(plain.width, 0);
    ASSERT_EQ(plain.width, quest.width);
    // The sign's board: 96 × 110 at (560, 300) on the ranch.
    int differing = 0;
    for (int y = 300; y < 410; y += 2)
        for (int x = 560; x < 656; x += 2)
            differing += plain.At(x, y) != quest.At(x, y);
    EXPECT_GT(differing, 200);
}

// Play, then a click on each findable item: the key (whose find shows the
// horseshoe), the horseshoe once it has faded in, and the bucket. Tom runs
// to each item and reports it when he is there, so the clicks leave him six
// seconds for each.
std::string FindFeed(const fs::path& shot)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
           "200 move 448 482\n202 down 448 482\n204 up 448 482\n"
           "560 move 311 422\n562 down 311 422\n564 up 311 422\n"
           "920 move 828 481\n922 down 828 481\n924 up 828 481\n"
           "1250 move 5 5\n1260 shot " +
           shot.string() + "\n1280 quit\n";
}

TEST_F(QuestRun, FindingTheItemsStrikesTheirTasksAndSavesTheQuest)
{
    ASSERT_EQ(Run("plain", "", Feed(home / "plain.ppm")), 0) << ReadText(home / "plain" / "stderr.txt");
    ASSERT_EQ(Run("find", "Iter1History2", FindFeed(home / "find.ppm")), 0)
        << ReadText(home / "find" / "stderr.txt");
    const std::string log = Log();
    for (const char* item : {"QuestKey", "QuestHorseshoe", "QuestBucket"}) {
        EXPECT_EQ(Count(log, std::string("Iter1Quest: PersMessage ") + item), 1) << item << "\n" << log;
    }
    // Tom ran to each item and reported it.
    EXPECT_EQ(Count(log, "Tom: Tom_AcceptMessage Find Quest Item"), 3) << log;
    EXPECT_EQ(Count(log, "no Tom walks to"), 0);
    EXPECT_EQ(Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    // The saved quest keeps the items still on the ranch, not the found ones.
    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    const size_t elements = profile.find("<QuestElements>");
    ASSERT_NE(elements, std::string::npos) << profile;
    const std::string saved = profile.substr(elements, profile.find("</QuestElements>") - elements);
    EXPECT_NE(saved.find("\"QuestSign\""), std::string::npos) << saved;
    for (const char* found : {"QuestKey", "QuestHorseshoe", "QuestBucket"})
        EXPECT_EQ(saved.find(std::string("\"") + found + "\""), std::string::npos) << saved;

    // The paper with its tasks lies in the lower left corner: 300 × 200 at
    // (8, 8).
    const e2erun::Picture plain = e2erun::ReadPicture(home / "plain.ppm");
    const e2erun::Picture find = e2erun::ReadPicture(home / "find.ppm");
    ASSERT_GT(find.width, 0);
    ASSERT_EQ(plain.width, find.width);
    int differing = 0;
    for (int y = 10; y < 200; y += 2)
        for (int x = 10; x < 300; x += 2)
            differing += plain.At(x, y) != find.At(x, y);
    EXPECT_GT(differing, 2000);
}

} // namespace
