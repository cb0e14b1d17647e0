// A new player's first levels on the shipped game, with a fresh user folder
// (the game makes the profile from its template) and fed clicks as a player
// makes them: Play in the menu and in the shop, the level won through the
// feed's test action "win", the statistics screen's button, and the shop
// after it. No tutorial stands over a level or the statistics screen, a
// letter counts as read only once it was opened, and a level pays what its
// statistics screen shows. Five levels in a row, with the letter, the
// characters' dialogues, the hidden-object level, the ranch's searches and
// the newspaper between them, past every tutorial window that opens. Real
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

using e2erun::ReadText;

// Play in the menu, Play in the shop, the first level won at once; its
// statistics screen's button (it answers 3.5 s after the screen shows) and
// back in the shop from frame 1550 on, where the first letter's bird comes.
const char* const kFirstLevel = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                                "200 move 890 50\n202 down 890 50\n204 up 890 50\n"
                                "206 wait Album: the level comes over the ranch\n"
                                "500 test win\n"
                                "1450 move 512 204\n1452 down 512 204\n1454 up 512 204\n";

std::string Click(int frame, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " move" + at + std::to_string(frame + 2) + " down" + at +
           std::to_string(frame + 4) + " up" + at;
}

// A feed of a player's steps, each step some frames after the one before;
// a wait holds the count until the log writes its line, so every step
// after it stands at a fixed distance from the state it waits for.
class Steps
{
public:
    Steps& After(int frames)
    {
        frame += frames;
        return *this;
    }
    Steps& Click(int x, int y)
    {
        text += ::Click(frame, x, y);
        frame += 5;
        return *this;
    }
    Steps& Line(const std::string& what)
    {
        text += std::to_string(frame) + " " + what + "\n";
        ++frame;
        return *this;
    }
    Steps& Wait(const std::string& line) { return Line("wait " + line); }
    const std::string& Feed() const { return text; }

private:
    long frame = 70;
    std::string text;
};

// The numbers that follow each `key` in the text, in order.
std::vector<int> NumbersAfter(const std::string& text, const std::string& key)
{
    std::vector<int> numbers;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        numbers.push_back(std::atoi(text.c_str() + at + key.size()));
    return numbers;
}

// The names in the lines "Tutorial window NAME opens", in order.
std::vector<std::string> TutorialWindows(const std::string& log)
{
    std::vector<std::string> names;
    const std::string key = "Tutorial window ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t from = at + key.size(), end = log.find(' ', from);
        names.push_back(log.substr(from, end - from));
    }
    return names;
}

// The profile's integer entry, -1 when it has none.
int Entry(const std::string& profile, const std::string& name)
{
    const std::string entry = "name=\"" + name + "\" type=\"int\" value=\"";
    const size_t at = profile.find(entry);
    return at == std::string::npos ? -1 : std::atoi(profile.c_str() + at + entry.size());
}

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
// shop the waiting letter opens on a click.
TEST_F(FirstPlayerRun, NoTutorialStandsOverALevelAndTheShopAnswersAfterIt)
{
    const std::string feed = std::string(kFirstLevel) + Click(1560, 430, 45) + Click(1570, 890, 50) +
                             // The second level is won after more than a
                             // minute; its statistics and the shop again.
                             "5400 test win\n" + Click(6350, 512, 204) +
                             // The letter on the shop's upper right.
                             Click(6650, 950, 678) + "6800 quit\n";
    ASSERT_EQ(RunFresh(feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log(), profile = Profile();
    EXPECT_NE(log.find("Start Match3 Level 1"), std::string::npos) << log;
    EXPECT_EQ(Entry(profile, "GardenLevelNumber"), 2) << profile;
    EXPECT_EQ(profile.find("TrainShopBuyBed"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<History name=\"Letter1\""), std::string::npos) << profile;
    EXPECT_EQ(Complaints(), "");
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

// The level adds to the cash what its statistics screen shows (no chip was
// matched, so that is the clock's money the profile keeps as the level's
// money), and no more; the cash is above the 503 a level always leaves.
TEST_F(FirstPlayerRun, ALevelPaysWhatItsStatisticsScreenShows)
{
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(600), std::string(kFirstLevel) + "1700 quit\n"), 0)
        << ReadText(home / "stderr.txt");
    const std::string profile = Profile();
    const int shown = Entry(profile, "MoneyForLastMatch3Level");
    EXPECT_GT(shown, 0) << profile;
    EXPECT_EQ(Entry(profile, "Cash"), 600 + shown) << profile;
    EXPECT_EQ(Complaints(), "");
}

// Play in the shop; the level is won once its board is dealt, and the
// statistics screen's way on is clicked once it answers (3.5 s after the
// screen shows).
void PlayALevel(Steps& steps)
{
    steps.Click(890, 50).Wait("is dealt").After(60).Line("test win");
    steps.Wait("Match3Statistic: the screen shows a total of ").After(240).Click(512, 204);
}

// A dialogue of two phrases, each clicked on after its first second.
void ClickThroughDialogue(Steps& steps)
{
    steps.After(90).Click(512, 300).After(90).Click(512, 300);
}

// One of the ranch's own searches after its dialogue: every thing found.
void SearchTheRanch(Steps& steps, const std::string& name)
{
    steps.Wait("RanchISpyLogic Init " + name);
    ClickThroughDialogue(steps);
    steps.Wait("RanchISpyLogic OnKillDialog").After(60).Line("test find");
    steps.Wait("RanchISpyLogic OnEmptyItems").After(240);
}

// A fresh profile plays five levels in a row from the shop's Play, as a
// player does: the first letter is opened and closed after the first
// level; after the second the characters' dialogue leads into the first
// hidden-object level; the ranch's two searches follow their dialogues and
// the newspaper page is clicked away. The one tutorial window of the road,
// the hidden-object level's how-to note, has no skip button: its OK closes
// it. Any other window opening on the way fails the run (it would stand
// over the road). The profile then holds the five levels, the money the five
// statistics screens showed and the window as seen.
TEST_F(FirstPlayerRun, FiveLevelsInARowPastEveryTutorialWindow)
{
    Steps steps;
    steps.Click(160, 470).After(125);
    PlayALevel(steps);
    // The letter flies in for 2 s; its close button on the open page.
    steps.Wait("StartLetter Letter1").After(240).Click(950, 678).After(200).Click(788, 580).After(200);
    PlayALevel(steps);
    // The dialogue before the hidden-object level, the level's note.
    steps.Wait("GardenFade: the ranch is open");
    ClickThroughDialogue(steps);
    steps.Wait("Tutorial window TrainISpyWay_0 opens").After(60).Click(512, 345).After(60).Line("test win");
    steps.Wait("The hidden-object level is won");
    SearchTheRanch(steps, "Bee");
    PlayALevel(steps);
    SearchTheRanch(steps, "Bug2");
    PlayALevel(steps);
    // The page comes 4.7 s after the shop starts.
    steps.Wait("GetNewspaper RanchFoto").After(400).Click(512, 384).Wait("AfterHistory RanchFoto").After(120);
    PlayALevel(steps);
    // The story's first quest starts in the shop after the fifth level.
    steps.Wait("StartQuest Iter1History2").Wait("GardenFade: the ranch is open").After(60).Line("quit");

    ASSERT_EQ(RunFresh(steps.Feed()), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = Log(), profile = Profile();
    EXPECT_EQ(Entry(profile, "GardenLevelNumber"), 5) << profile;
    const std::vector<int> totals = NumbersAfter(log, "the screen shows a total of ");
    ASSERT_EQ(totals.size(), 5u) << log;
    int paid = 0;
    for (int total : totals)
        paid += total;
    EXPECT_EQ(Entry(profile, "Cash"), Entry(profile, "StartCash") + paid) << profile;
    EXPECT_EQ(TutorialWindows(log), std::vector<std::string>{"TrainISpyWay_0"}) << log;
    EXPECT_NE(profile.find("<Hint name=\"TrainISpyWay_0\""), std::string::npos) << profile;
}
