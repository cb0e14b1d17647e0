// The story quests on the shipped content: a profile that stopped in a
// quest ("Iter1History2", and the big tree's "Iter5History1"), Play in the
// main menu, and the ranch in quest mode with the quest's items. The quest's script logs its items' "shown"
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
        e2erun::WriteText(e2erun::UserFolder(home / run) / "GameInfo.xml", ProfileText(quest));
        return RunWithProfile(run, feed);
    }

    // The same on the profile already in the run's user folder.
    int RunWithProfile(const std::string& run, const std::string& feed)
    {
        const fs::path base = home / run;
        const fs::path runFolder = base / "run";
        userFolder = e2erun::UserFolder(base);
        fs::create_directories(runFolder);
        e2erun::WriteSettings(runFolder, fs::path(HM_SOURCE_DIR) / "content");
        e2erun::WriteText(base / "feed.txt", e2erun::PastLoadScreen(feed));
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
    EXPECT_EQ(testsupport::CountLogged(Log(), "Iter1Quest:"), 0);

    ASSERT_EQ(Run("quest", "Iter1History2", Feed(home / "quest.ppm")), 0) << ReadText(home / "quest" / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: OnShowQuestItem QuestSign"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: OnShowQuestItem QuestBasket"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    const e2erun::Picture plain = e2erun::ReadPicture(home / "plain.ppm");
    const e2erun::Picture quest = e2erun::ReadPicture(home / "quest.ppm");
    ASSERT_GT(plain.width, 0);
    ASSERT_EQ(plain.width, quest.width);
    // The sign's board: 96 × 110 at (560, 300) on the ranch.
    EXPECT_GT(e2erun::Changed(plain, quest, 560, 300, 655, 409, 2), 200);
}

// Play, then a click on two findable items: the key (whose find shows the
// horseshoe) and the horseshoe once it has faded in; the bucket stays, so
// the quest goes on. Tom runs to each item first and hands it back at the
// end of his run (about three seconds), so the clicks come six seconds apart.
std::string FindFeed(const fs::path& shot)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
           "200 move 448 482\n202 down 448 482\n204 up 448 482\n"
           "560 move 311 422\n562 down 311 422\n564 up 311 422\n"
           "900 move 5 5\n910 shot " +
           shot.string() + "\n920 quit\n";
}

TEST_F(QuestRun, FindingTheItemsStrikesTheirTasksAndSavesTheQuest)
{
    ASSERT_EQ(Run("plain", "", Feed(home / "plain.ppm")), 0) << ReadText(home / "plain" / "stderr.txt");
    ASSERT_EQ(Run("find", "Iter1History2", FindFeed(home / "find.ppm")), 0)
        << ReadText(home / "find" / "stderr.txt");
    const std::string log = Log();
    for (const char* item : {"QuestKey", "QuestHorseshoe"}) {
        EXPECT_EQ(testsupport::CountLogged(log, std::string("Iter1Quest: PersMessage ") + item), 1) << item << "\n" << log;
        EXPECT_EQ(testsupport::CountLogged(log, std::string("no Tom walks to ") + item), 0) << item;
    }
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    // The saved quest keeps the items still on the ranch, not the found ones.
    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    const size_t elements = profile.find("<QuestElements>");
    ASSERT_NE(elements, std::string::npos) << profile;
    const std::string saved = profile.substr(elements, profile.find("</QuestElements>") - elements);
    EXPECT_NE(saved.find("\"QuestSign\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"QuestBucket\""), std::string::npos) << saved;
    for (const char* found : {"QuestKey", "QuestHorseshoe"})
        EXPECT_EQ(saved.find(std::string("\"") + found + "\""), std::string::npos) << saved;

    // The paper with its tasks lies in the lower left corner: 300 × 200 at
    // (8, 8).
    const e2erun::Picture plain = e2erun::ReadPicture(home / "plain.ppm");
    const e2erun::Picture find = e2erun::ReadPicture(home / "find.ppm");
    ASSERT_GT(find.width, 0);
    ASSERT_EQ(plain.width, find.width);
    EXPECT_GT(e2erun::Changed(plain, find, 10, 10, 299, 199, 2), 2000);
}

// Play; a shot of the empty row; the key clicked flies into the row's first
// place (336, 34; the feed is in logical coordinates); a shot; the horseshoe
// the key's find shows is found too (the quest is saved as the find is told,
// before the horseshoe shows, so only then is it saved shown); the jar
// clicked; quit.
std::string RowFeed(const fs::path& before, const fs::path& after)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
           "190 move 5 5\n195 shot " + before.string() + "\n"
           "200 move 448 482\n202 down 448 482\n204 up 448 482\n"
           "560 move 5 5\n570 shot " + after.string() + "\n"
           "580 move 311 422\n582 down 311 422\n584 up 311 422\n"
           "940 move 937 57\n942 down 937 57\n944 up 937 57\n"
           "1000 quit\n";
}

// Resumed: the row is shot; the bucket is found, the last find ends the
// quest once its paper is struck and the shop panels come back; a shot;
// quit.
std::string FinishFeed(const fs::path& row, const fs::path& shop)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
           "190 move 5 5\n195 shot " + row.string() + "\n"
           "220 move 828 481\n222 down 828 481\n224 up 828 481\n"
           "225 wait Iter1Quest: FinishQuest\n680 move 5 5\n700 shot " + shop.string() + "\n720 quit\n";
}

TEST_F(QuestRun, AFoundItemFliesIntoTheRowStaysThereOnResumeAndTheLastFindEndsTheQuest)
{
    ASSERT_EQ(Run("first", "Iter1History2", RowFeed(home / "empty.ppm", home / "row.ppm")), 0)
        << ReadText(home / "first" / "stderr.txt");
    std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: PersMessage QuestKey"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: PersMessage QuestHorseshoe"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const std::string firstProfile = ReadText(userFolder / "GameInfo.xml");
    ASSERT_NE(firstProfile.find("<ShopElem"), std::string::npos) << firstProfile;
    EXPECT_NE(firstProfile.find("nameItem=\"QuestKey\""), std::string::npos) << firstProfile;

    const e2erun::Picture empty = e2erun::ReadPicture(home / "empty.ppm");
    const e2erun::Picture row = e2erun::ReadPicture(home / "row.ppm");
    ASSERT_GT(empty.width, 0);
    ASSERT_EQ(empty.width, row.width);
    // The key's picture (56 × 24) rests on the rail at (336, 34).
    EXPECT_GT(e2erun::Changed(empty, row, 310, 22, 362, 46, 2), 60);

    // The second run starts from the first one's profile.
    const fs::path secondUser = e2erun::UserFolder(home / "second");
    fs::create_directories(secondUser);
    e2erun::WriteText(secondUser / "GameInfo.xml", firstProfile);
    ASSERT_EQ(RunWithProfile("second", FinishFeed(home / "resumed.ppm", home / "shop.ppm")), 0)
        << ReadText(home / "second" / "stderr.txt");
    log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: PersMessage QuestBucket"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: FinishQuest"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture resumed = e2erun::ReadPicture(home / "resumed.ppm");
    const e2erun::Picture shop = e2erun::ReadPicture(home / "shop.ppm");
    ASSERT_EQ(resumed.width, empty.width);
    EXPECT_GT(e2erun::Changed(empty, resumed, 310, 22, 362, 46, 2), 60) << "the key is back in the row";
    // The quest panel is gone and the shop's panels stand along the lower edge.
    EXPECT_GT(e2erun::Changed(resumed, shop, 0, 0, 1024, 110, 2), 2000);

    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_EQ(profile.find("SavedQuest"), std::string::npos) << profile;
    const size_t quest = profile.find("name=\"StartPlayQuest\"");
    if (quest != std::string::npos) {
        const std::string entry = profile.substr(quest, profile.find('>', quest) - quest);
        EXPECT_NE(entry.find("value=\"\""), std::string::npos) << entry;
    }
}

// Play; the key is found (Tom runs there first) and flies into the row; a
// shot; the key is picked up from the row (its picture rests at (336, 34))
// and dropped on the trough, where Tom uses it at the end of his run: the
// chest shows; a shot; the shirt and the sheet are taken off the line, which
// scares the butterfly and brings the cart; the cart clicked ends the quest;
// quit.
std::string UseFeed(const fs::path& before, const fs::path& after)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
           "200 move 448 482\n202 down 448 482\n204 up 448 482\n"
           "560 move 5 5\n570 shot " + before.string() + "\n"
           "580 move 364 46\n582 down 364 46\n584 up 364 46\n"
           "600 move 200 455\n602 down 200 455\n604 up 200 455\n"
           "1000 move 5 5\n1010 shot " + after.string() + "\n"
           "1200 move 682 182\n1202 down 682 182\n1204 up 682 182\n"
           "1240 move 778 188\n1242 down 778 188\n1244 up 778 188\n"
           "1340 move 925 190\n1342 down 925 190\n1344 up 925 190\n"
           "1345 wait Iter1Quest: FinishQuest\n1350 quit\n";
}

TEST_F(QuestRun, TheFoundKeyIsUsedOnTheTroughTheLineIsEmptiedAndTheCartEndsTheQuest)
{
    ASSERT_EQ(Run("use", "Iter1History2", UseFeed(home / "before.ppm", home / "after.ppm")), 0)
        << ReadText(home / "use" / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: PersMessage QuestKey"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: used QuestKey on QuestTrough"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: OnShowQuestItem QuestChest"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: OnShowQuestItem QuestCart"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: used  on QuestCart"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: CartLoaded"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Iter1Quest: FinishQuest"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    // The chest (70 × 48 at (165, 490)) stands where nothing stood.
    const e2erun::Picture before = e2erun::ReadPicture(home / "before.ppm");
    const e2erun::Picture after = e2erun::ReadPicture(home / "after.ppm");
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(before.width, after.width);
    EXPECT_GT(e2erun::Changed(before, after, 170, 494, 230, 534, 2), 200);
    // The ended quest is not kept.
    EXPECT_EQ(ReadText(userFolder / "GameInfo.xml").find("SavedQuest"), std::string::npos);
}

// The big tree's quest: Play; the bucket is found (Tom runs there first and
// hands it back), which shows the key; the key, which shows the horseshoe;
// a shot of the paper and the tree; the horseshoe, the last find: the
// paper's lines are struck while the quest goes on and its finds are
// brought to the tree; a shot; the quest ends; quit.
std::string TreeFeed(const fs::path& before, const fs::path& struck)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
           "200 move 828 481\n202 down 828 481\n204 up 828 481\n"
           "205 wait Iter5Quest: found QuestBucket\n"
           "260 move 448 482\n262 down 448 482\n264 up 448 482\n"
           "265 wait Iter5Quest: found QuestKey\n"
           "320 move 5 5\n330 shot " + before.string() + "\n"
           "340 move 311 422\n342 down 311 422\n344 up 311 422\n"
           "345 wait Iter5Quest: all done\n"
           "346 move 5 5\n400 shot " + struck.string() + "\n"
           "401 wait Iter5Quest: FinishQuest\n420 quit\n";
}

TEST_F(QuestRun, TheBigTreesQuestStrikesItsPaperAndShowsItsFindsAtTheTreeBeforeItEnds)
{
    ASSERT_EQ(Run("tree", "Iter5History1", TreeFeed(home / "before.ppm", home / "struck.ppm")), 0)
        << ReadText(home / "tree" / "stderr.txt");
    const std::string log = Log();
    for (const char* item : {"QuestBucket", "QuestKey", "QuestHorseshoe"})
        EXPECT_EQ(testsupport::Count(log, std::string("Iter5Quest: found ") + item), 1) << item << "\n" << log;
    EXPECT_EQ(testsupport::Count(log, "Iter5Quest: FinishQuest"), 1) << log;
    EXPECT_LT(log.find("Iter5Quest: all done"), log.find("Iter5Quest: FinishQuest")) << log;
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");

    const e2erun::Picture before = e2erun::ReadPicture(home / "before.ppm");
    const e2erun::Picture struck = e2erun::ReadPicture(home / "struck.ppm");
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(before.width, struck.width);
    // The paper (300 x 200 at (8, 8)) still stands, its top line, "Save the
    // big tree", struck through.
    EXPECT_GT(e2erun::Changed(before, struck, 40, 140, 280, 172, 2), 60);
    // The bucket at the tree's foot (56 x 62 at (880, 470)).
    EXPECT_GT(e2erun::Changed(before, struck, 880, 470, 936, 532, 2), 150);
}

// Play; the "?" of the panel, whose tool-tip promises a hint, presses the
// quest's hint jar: the butterfly flies to a thing the quest waits for and
// shows there; quit.
TEST_F(QuestRun, TheQuestionMarkSendsTheButterflyToAThingTheQuestWaitsFor)
{
    const std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                             "190 move 5 5\n195 shot " + (home / "before.ppm").string() + "\n"
                             "200 move 904 722\n202 down 904 722\n204 up 904 722\n206 move 5 5\n"
                             "700 shot " + (home / "after.ppm").string() + "\n720 quit\n";
    ASSERT_EQ(Run("hint", "Iter1History2", feed), 0) << ReadText(home / "hint" / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");
    const size_t flies = log.find("The hint butterfly flies to (");
    ASSERT_NE(flies, std::string::npos) << log;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + flies, "The hint butterfly flies to (%d, %d)", &x, &y), 2);
    const e2erun::Picture before = e2erun::ReadPicture(home / "before.ppm");
    const e2erun::Picture after = e2erun::ReadPicture(home / "after.ppm");
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(before.width, after.width);
    EXPECT_GT(e2erun::Changed(before, after, x - 50, y - 50, x + 50, y + 50, 2), 100);
}

} // namespace

