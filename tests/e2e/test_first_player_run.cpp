// A new player's first levels on the shipped game, with a fresh user folder
// (the game makes the profile from its template) and fed clicks as a player
// makes them: Play in the menu and in the shop, the level played out by the
// player's swaps (the feed's test action "play"), the statistics screen's
// button, and the shop after it. No tutorial stands over a level or the
// statistics screen, a letter counts as read only once it was opened, and a
// level pays what its statistics screen shows. (The levels after them, past
// every tutorial window, are the story's run, test_story_run.cpp.) Real
// window on a private X display; no error line or message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Click;
using e2erun::ProfileInt;
using e2erun::ReadText;

// Play in the menu, Play in the shop, the first level played out by the
// player's swaps; its statistics screen's button (it answers 3.5 s after
// the screen shows) and back in the shop from frame 1550 on, where the
// first letter's bird comes.
const char* const kFirstLevel = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                                "200 move 890 50\n202 down 890 50\n204 up 890 50\n"
                                "206 wait Album: the level comes over the ranch\n"
                                "500 test play\n501 wait Match3Statistic: the screen shows a total of\n"
                                "1450 move 512 204\n1452 down 512 204\n1454 up 512 204\n";

class FirstPlayerRun : public e2erun::ShippedGameTest
{
protected:
    FirstPlayerRun() : ShippedGameTest("hm_e2e_first_") {}

    // Runs the game on the user folder as it stands (none at first: a new
    // player) with the feed until it quits; its exit code.
    int RunFresh(const std::string& feed)
    {
        e2erun::WriteText(home / "feed.txt", e2erun::PastLoadScreen(feed));
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        return e2erun::RunGame(pid, runFolder, env, home / "stderr.txt");
    }
    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::string Profile() const { return ReadText(userFolder / "GameInfo.xml"); }
};

} // namespace

// Back in the shop after the first level the vegetable beds (the first
// slot) are bought already. The first slot clicked and Play pressed at once:
// no bed tutorial comes, neither over the second level, which runs past the
// shop's 60 s tutorial clock, nor over its statistics screen; back in the
// shop the waiting letter opens on a click, its photo held by a clip.
TEST_F(FirstPlayerRun, NoTutorialStandsOverALevelAndTheShopAnswersAfterIt)
{
    const fs::path letter = home / "letter.ppm";
    const std::string feed = std::string(kFirstLevel) + Click(1560, 430, 45) + Click(1570, 890, 50) +
                             // The second level is played after more than a
                             // minute; its statistics and the shop again.
                             "5200 test play\n5201 wait Match3Statistic: the screen shows a total of\n" +
                             Click(6150, 512, 204) +
                             // The letter on the shop's upper right.
                             Click(6450, 950, 678) + "6650 shot " + letter.string() + "\n6660 quit\n";
    ASSERT_EQ(RunFresh(feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log(), profile = Profile();
    EXPECT_NE(log.find("Start Match3 Level 1"), std::string::npos) << log;
    EXPECT_EQ(ProfileInt(profile, "GardenLevelNumber"), 2) << profile;
    EXPECT_EQ(profile.find("TrainShopBuyBed"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<History name=\"Letter1\""), std::string::npos) << profile;
    EXPECT_EQ(Complaints(), "");
    // The photo's upper left corner, where its clip stands on the cream
    // page: no red of the envelope's lining there.
    const e2erun::Picture open = e2erun::ReadPicture(letter);
    ASSERT_EQ(open.width, 1024);
    int red = 0;
    for (int y = 330; y < 380; ++y)
        for (int x = 530; x < 585; ++x) {
            const long c = open.At(x, y);
            red += (c >> 16 & 255) > 110 && (c >> 8 & 255) < 70 && (c & 255) < 70;
        }
    EXPECT_EQ(red, 0);
}

// The first letter waits on the shop after the first level; a player who
// quits without opening it finds it again on the shop after the next start's
// level.
TEST_F(FirstPlayerRun, ALetterLeftClosedComesAgainAfterARestart)
{
    ASSERT_EQ(RunFresh(std::string(kFirstLevel) + "1900 quit\n"), 0) << ReadText(home / "stderr.txt");
    EXPECT_NE(Log().find("StartLetter Letter1"), std::string::npos) << Log();
    EXPECT_EQ(Profile().find("<History name=\"Letter1\""), std::string::npos) << Profile();
    fs::remove(userFolder / "log.htm");
    // The next start: the shop after the next level brings it again.
    ASSERT_EQ(RunFresh(std::string(kFirstLevel) + "1700 quit\n"), 0) << ReadText(home / "stderr.txt");
    EXPECT_NE(Log().find("StartLetter Letter1"), std::string::npos) << Log();
    EXPECT_EQ(Complaints(), "");
}

// The level adds to the new player's cash (the shipped profile's) what its
// statistics screen shows as its total, to the unit, and no more; the cash
// is above the 503 a level always leaves.
TEST_F(FirstPlayerRun, ALevelPaysWhatItsStatisticsScreenShows)
{
    const int start = ProfileInt(ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml"), "Cash");
    ASSERT_GT(start, 0);
    ASSERT_EQ(RunFresh(std::string(kFirstLevel) + "1700 quit\n"), 0) << ReadText(home / "stderr.txt");
    const std::string profile = Profile(), log = Log();
    const std::string total = "the screen shows a total of ";
    const size_t at = log.find(total);
    ASSERT_NE(at, std::string::npos) << log;
    const int shown = std::atoi(log.c_str() + at + total.size());
    EXPECT_GT(shown, 0) << log;
    EXPECT_GT(start + shown, 503) << "the floor would hide what the level paid";
    EXPECT_EQ(ProfileInt(profile, "Cash"), start + shown) << profile;
    EXPECT_EQ(Complaints(), "");
}
