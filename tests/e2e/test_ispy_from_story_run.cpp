// Hidden-object levels in the shipped game, reached as a player reaches
// them: after two won match-3 levels the story has the characters announce
// the first hidden-object level in a dialogue when the player comes back to
// the ranch shop; the level follows the dialogue, is won, and the shop comes
// back with the level noted in the profile; Escape leaves the match-3
// level on the way. The kind of level the profile names next decides what
// the shop's Play opens, and Escape leaves a hidden-object level for the
// shop too. Fed mouse and keys in a real window on a private X display;
// neither the log nor a message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Click;
using e2erun::ReadText;

// Where a text first occurs after `from`, npos when it does not.
size_t After(const std::string& text, const std::string& piece, size_t from)
{
    return from == std::string::npos ? std::string::npos : text.find(piece, from);
}

class ISpyFromStory : public e2erun::ShippedGameTest
{
protected:
    ISpyFromStory() : ShippedGameTest("hm_e2e_ispy_story_") {}

    // A player in the first iteration who read the first letter, finished
    // the ranch's own searches, saw the ranch's photo and won `levels`
    // match-3 levels.
    static std::string Profile(int levels)
    {
        std::string profile = e2erun::FirstIterationProfile(150, e2erun::ProfileEntry("RanchISpyDoneBee", "bool", "1") +
                                                                     e2erun::ProfileEntry("RanchISpyDoneBug2", "bool", "1"));
        const std::string number = "\"GardenLevelNumber\" type=\"int\" value=\"0\"";
        profile.replace(profile.find(number), number.size(),
                        "\"GardenLevelNumber\" type=\"int\" value=\"" + std::to_string(levels) + "\"");
        const std::string stories = "<HistoryInfo />";
        profile.replace(profile.find(stories), stories.size(), "<HistoryInfo><History name=\"Letter1\" /><History name=\"RanchFoto\" /></HistoryInfo>");
        return profile;
    }
};

// Frames of 1/60 s: Play in the menu (70) and in the shop (150); Escape in
// the level (330) brings the shop back, where the dialogue starts; two
// clicks (after each phrase's first second) end it and the level opens with
// its how-to-play window, whose OK is clicked; the feed wins the level
// (test action), whose end comes five seconds after the last find.
TEST_F(ISpyFromStory, TheStoryStartsAHiddenObjectLevelThatIsWonAndTheShopComesBack)
{
    const fs::path dialogue = home / "dialogue.ppm", level = home / "level.ppm", shop = home / "shop.ppm";
    const std::string feed = Click(70, 160, 470) + Click(150, 890, 50) + "156 wait Album: the level comes over the ranch\n330 key 27\n420 shot " +
                             dialogue.string() + "\n" + Click(440, 512, 300) + Click(520, 512, 300) + "640 shot " +
                             level.string() + "\n" + Click(650, 512, 345) + "700 test win\n1300 shot " +
                             shop.string() + "\n1320 quit\n";
    ASSERT_EQ(RunOn(Profile(2), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");

    // Play in the menu (3), in the shop (1), back from the match-3 level (1),
    // back from the hidden-object level (1).
    EXPECT_EQ(e2erun::NumbersAfter(log, "GetState"), (std::vector<int>{3, 1, 1, 1})) << log;
    const size_t match3 = log.find("Start Match3 Level");
    const size_t won = After(log, "The hidden-object level is won", match3);
    EXPECT_NE(won, std::string::npos) << log;

    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("name=\"FirstISpyWon\" type=\"bool\" value=\"1\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("name=\"AfterISpy\" type=\"bool\" value=\"1\""), std::string::npos);
    // The finished level is not kept; the match-3 level left by Escape is.
    EXPECT_EQ(profile.find("type=\"ISpy\""), std::string::npos);
}

// With "ISpy" as the next level's kind (as the developer's chooser, F8,
// stores it) the shop's Play opens a hidden-object level; its how-to-play
// window is closed with OK, one item is found, and Escape opens the in-game
// menu, whose "Back to the ranch" leads back to the shop, the level kept in
// the profile.
TEST_F(ISpyFromStory, PlayStartsTheChosenHiddenObjectLevelAndEscapeKeepsIt)
{
    std::string profile = Profile(0);
    const std::string kind = "\"next level type\" type=\"string\" value=\"match3\"";
    profile.replace(profile.find(kind), kind.size(), "\"next level type\" type=\"string\" value=\"ISpy\"");
    // The pear (its middle at (818, 213)) is on the list; it has reached
    // its line by 580.
    const std::string feed = Click(70, 160, 470) + Click(150, 890, 50) + Click(250, 512, 345) +
                             Click(280, 818, 213) + "580 key 27\n600 wait The game menu opens over the ispy\n" +
                             Click(660, 512, 280) + "760 quit\n";
    ASSERT_EQ(RunOn(profile, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");
    // Play in the menu and in the shop, back from the level.
    EXPECT_EQ(e2erun::NumbersAfter(log, "GetState"), (std::vector<int>{3, 1, 1})) << log;
    EXPECT_NE(log.find("Upload group: ISpyCh1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Start Match3 Level"), std::string::npos);

    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(saved.find("<SavedLevel type=\"ISpy\" countPurchasesGive=\"1\""), std::string::npos) << saved;
}

} // namespace
