// Hidden-object levels in the shipped game, reached as a player reaches
// them: after two won match-3 levels the story has the characters announce
// the first hidden-object level in a dialogue when the player comes back to
// the ranch shop; the level follows the dialogue, is won, and the shop comes
// back with the level noted in the profile. Escape leaves a match-3 level
// for the shop. Fed mouse and keys in a real window on a private X display;
// neither the log nor a message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// A press and release at the logical point (y from the bottom).
std::string Click(int frame, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " move" + at + std::to_string(frame + 2) + " down" + at +
           std::to_string(frame + 4) + " up" + at;
}

// Where a text first occurs after `from`, npos when it does not.
size_t After(const std::string& text, const std::string& piece, size_t from)
{
    return from == std::string::npos ? std::string::npos : text.find(piece, from);
}

// The "GetState" numbers the hub's script logs at each Play and return.
std::vector<int> States(const std::string& log)
{
    std::vector<int> states;
    for (size_t at = log.find("GetState "); at != std::string::npos; at = log.find("GetState ", at + 1))
        states.push_back(std::atoi(log.c_str() + at + 9));
    return states;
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
    std::string Log() const { return ReadText(userFolder / "log.htm"); }
};

// Frames of 1/60 s: Play in the menu (70) and in the shop (150); Escape in
// the level (330) brings the shop back, where the dialogue starts; two
// clicks (after each phrase's first second) end it and the level opens with
// its how-to-play window, whose OK is clicked; the feed wins the level
// (test action), whose end comes five seconds after the last find.
TEST_F(ISpyFromStory, TheStoryStartsAHiddenObjectLevelThatIsWonAndTheShopComesBack)
{
    const fs::path dialogue = home / "dialogue.ppm", level = home / "level.ppm", shop = home / "shop.ppm";
    const std::string feed = Click(70, 160, 470) + Click(150, 890, 50) + "330 key 27\n420 shot " +
                             dialogue.string() + "\n" + Click(440, 512, 300) + Click(520, 512, 300) + "640 shot " +
                             level.string() + "\n" + Click(650, 512, 260) + "700 test win\n1300 shot " +
                             shop.string() + "\n1320 quit\n";
    ASSERT_EQ(RunOn(Profile(2), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");

    // Play in the menu (3), in the shop (1), back from the match-3 level (1),
    // back from the hidden-object level (1).
    EXPECT_EQ(States(log), (std::vector<int>{3, 1, 1, 1})) << log;
    const size_t match3 = log.find("Start Match3 Level");
    const size_t won = After(log, "The hidden-object level is won", match3);
    EXPECT_NE(won, std::string::npos) << log;

    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("name=\"FirstISpyWon\" type=\"bool\" value=\"1\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("name=\"AfterISpy\" type=\"bool\" value=\"1\""), std::string::npos);
    // The finished level is not kept; the match-3 level left by Escape is.
    EXPECT_EQ(profile.find("type=\"ISpy\""), std::string::npos);
}

// Escape in a match-3 level opened by the shop's Play: the level is kept and
// the shop comes back; a second Escape leaves the hub, which ends the game.
TEST_F(ISpyFromStory, EscapeInAMatch3LevelLeadsBackToTheShop)
{
    const std::string feed = Click(70, 160, 470) + Click(150, 890, 50) + "330 key 27\n420 key 27\n600 quit\n";
    ASSERT_EQ(RunOn(Profile(0), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(States(log), (std::vector<int>{3, 1, 1})) << log;
    EXPECT_NE(log.find("The hub is left"), std::string::npos) << log;
}

} // namespace
