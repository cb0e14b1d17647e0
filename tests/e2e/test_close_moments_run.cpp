// A player may close the game at any moment: by the window's close button or
// as a desktop ending its session does (a termination signal). Each row of
// the table is a moment of one kind of play: a thing of a hidden-object level
// on its way to the list, the balloon's found flight, a quest's find while
// the farmer's boy fetches it, a search's find, a match-3 level in the middle
// of a swap, its statistics screen, the fade from the level to the ranch.
// The game is closed there by its window's close button, started again,
// brought to the same moment and ended by a termination signal, and started
// once more. After each close the game ended cleanly, and the profile it
// saved holds the money, the purchases and the stories told that the player
// had then (a level's pay counted once, from its statistics screen on); the
// restart resumes into play that is finished by the feed's "take" or the fed
// player's "play". Each row starts from a profile the game wrote while the
// story's player played it (tests/data/pointer). Fed runs in a real window on
// a private X display; every session's log is free of error lines.
#include "DrivenGame.h"
#include "GameRun.h"
#include "PointerRun.h"
#include "StoryPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2erun::Chunk;
using e2erun::ReadText;

// The kinds of moments.
enum class Play { Find, Balloon, Quest, Search, Swap, Statistics, Fade };

struct Moment
{
    const char* name;
    const char* profile;   // in tests/data/pointer
    Play play;
};

std::ostream& operator<<(std::ostream& out, const Moment& moment)
{
    return out << moment.name;
}

// The shop's Play and the statistics screen's button (logical points).
constexpr int kShopPlayX = 890, kShopPlayY = 50;
constexpr int kStatNextX = 512, kStatNextY = 204;
// A player never has less than the first purchase's price after a level.
constexpr int kCashFloor = 503;

// What the profile holds of the player's progress: its purchases (the
// ranches' progress and the purchases' placed objects) and the stories
// told, as their elements' text.
std::string Elements(const std::string& profile, const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        for (std::size_t at = profile.find("<" + name); at != std::string::npos;
             at = profile.find("<" + name, at + 1)) {
            const std::size_t close = profile.find("</" + name + ">", at);
            const std::size_t shortEnd = profile.find("/>", at);
            const std::size_t next = profile.find('<', at + 1);
            const std::size_t end = shortEnd != std::string::npos && shortEnd < next ? shortEnd + 2
                                    : close != std::string::npos ? close + name.size() + 3
                                                                 : profile.size();
            out += profile.substr(at, end - at) + "\n";
        }
    return out;
}

std::string Purchases(const std::string& profile)
{
    return Elements(profile, {"GardenProgress", "GardenPremiumProgress", "NewPurchase", "NewPremiumPurchase"});
}

std::string Stories(const std::string& profile)
{
    return Elements(profile, {"HistoryInfo"});
}

class CloseMomentRun : public e2erun::ShippedGameTest, public ::testing::WithParamInterface<Moment>
{
protected:
    CloseMomentRun() : ShippedGameTest("hm_e2e_close_moment_") {}

    // One session: into the shop, to the moment, and closed there (by the
    // window's close button, or by the signal); the checks of what it left.
    void Session(bool bySignal);
    // The last session: into the shop, and the play finished.
    void Finish();

    // To the row's moment from the shop: false (with the failure) when the
    // game never came there.
    bool Reach(e2erun::StoryPlayer& player);
    // Takes the hidden-object level's or the search's things by "take"
    // until the log writes `done`.
    bool TakeUntil(e2erun::StoryPlayer& player, const std::string& found, const std::string& done);
    // Finds the quest's things and uses those of its row until it ends.
    bool FinishQuest(e2erun::StoryPlayer& player);
    // Closes the tutorial windows opened since the line `from`.
    bool AnswerWindows(e2erun::StoryPlayer& player, long from);
    // A match-3 level from the shop's Play: dealt, or laid out as left.
    bool IntoLevel(e2erun::StoryPlayer& player);

    // Where the player stood: the log's last lines.
    void ShowLogEnd() const
    {
        const auto& lines = game.Lines();
        for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
            std::printf("  | %s\n", lines[i].c_str());
    }

    bool Fail(const std::string& why)
    {
        failure = why;
        return false;
    }

    e2erun::DrivenGame game;
    std::string failure;
    // What the profile must hold after a close: the cash, the purchases and
    // the stories of the session's start, and the pay a statistics screen
    // showed.
    int cash = -1;
    std::string purchases, stories;
    int sessions = 0;
};

bool CloseMomentRun::AnswerWindows(e2erun::StoryPlayer& player, long from)
{
    static const std::regex buttons(R"(Tutorial buttons:.*?(OK|skip) at \((-?\d+), (-?\d+)\))");
    for (long i = game.Find("Tutorial window ", from); i >= 0; i = game.Find("Tutorial window ", i + 1)) {
        const long named = game.Find("Tutorial buttons:", i);
        std::smatch m;
        if (named < 0 || !std::regex_search(game.Lines()[static_cast<std::size_t>(named)], m, buttons))
            continue;
        // The window comes up and takes the click after two seconds.
        if (!player.Run(150) || !player.Play(Chunk().Click(std::stoi(m[2]), std::stoi(m[3]), 60)))
            return Fail(player.Failure());
    }
    return true;
}

bool CloseMomentRun::TakeUntil(e2erun::StoryPlayer& player, const std::string& found, const std::string& done)
{
    // The last find ends the list a moment later; a level resumed with its
    // last find on the way ends as it opens ("... was found before the level
    // was left, 8 of 8").
    static const std::regex last(R"(found\b.* (\d+) of \1$|OnFindItem\s+0$)");
    auto ending = [&] {
        for (const std::string& line : game.Lines())
            if (line.find(done) != std::string::npos || std::regex_search(line, last))
                return true;
        return false;
    };
    for (int take = 0; take < 40; ++take) {
        if (ending())
            return player.Wait(done) ? player.Run(120) : Fail(player.Failure());
        // A thing a take clicks is counted once its flight lands.
        const long from = static_cast<long>(game.Lines().size());
        if (!player.Play(Chunk().Test("take", 30)))
            return Fail(player.Failure());
        const long refused = game.Find("Input feed: take:", from);
        if (refused >= 0)
            return Fail(game.Lines()[static_cast<std::size_t>(refused)]);
        if (!player.Wait(found))
            return Fail(player.Failure());
    }
    return Fail("the list was not done after 40 takes");
}

bool CloseMomentRun::FinishQuest(e2erun::StoryPlayer& player)
{
    static const std::regex item(R"(quest item (\S+) \((\S+)\) at \((-?\d+), (-?\d+)\))");
    static const std::regex row(R"(row item (\S+) at \((-?\d+), (-?\d+)\))");
    for (int step = 0; game.Find(": FinishQuest") < 0; ++step) {
        if (step == 30)
            return Fail("the quest did not end after 30 steps");
        long from = static_cast<long>(game.Lines().size());
        if (!player.Play(Chunk().Test("quest")))
            return Fail(player.Failure());
        std::smatch m;
        bool clicked = false;
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && !clicked; ++i)
            if (std::regex_search(game.Lines()[i], m, item) && m.str(2).find("Find") != std::string::npos &&
                std::stoi(m[3]) >= 0) {
                // The farmer's boy fetches it; what its find shows fades in.
                if (!player.Play(Chunk().Click(std::stoi(m[3]), std::stoi(m[4]), 400)))
                    return Fail(player.Failure());
                clicked = true;
            }
        if (clicked)
            continue;
        from = static_cast<long>(game.Lines().size());
        if (!player.Play(Chunk().Test("row")))
            return Fail(player.Failure());
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && !clicked; ++i)
            if (std::regex_search(game.Lines()[i], m, row)) {
                if (!player.Play(Chunk().Click(std::stoi(m[2]), std::stoi(m[3]), 300)))
                    return Fail(player.Failure());
                clicked = true;
            }
        if (!clicked && !player.Run(120))
            return Fail(player.Failure());
    }
    return true;
}

bool CloseMomentRun::IntoLevel(e2erun::StoryPlayer& player)
{
    const long from = static_cast<long>(game.Lines().size());
    if (!player.Play(Chunk().Click(kShopPlayX, kShopPlayY, 10)))
        return Fail(player.Failure());
    static const std::regex board(R"(The board of Match3 Level \d+ is (dealt|laid out))");
    for (int i = 0; i < 60; ++i) {
        for (std::size_t k = static_cast<std::size_t>(from); k < game.Lines().size(); ++k)
            if (std::regex_search(game.Lines()[k], board))
                return true;
        if (!player.Run(30))
            return Fail(player.Failure());
    }
    return Fail("no match-3 level came after Play");
}

bool CloseMomentRun::Reach(e2erun::StoryPlayer& player)
{
    const Play play = GetParam().play;
    const long from = static_cast<long>(game.Lines().size());
    static const std::regex taken(R"(Input feed: take (\S+) at)");
    std::smatch m;
    switch (play) {
    case Play::Find:
    case Play::Balloon: {
        if (!player.BackIntoLevel() || !AnswerWindows(player, from))
            return Fail(player.Failure() + failure);
        // After the close in its flight the balloon is counted or laid out
        // again: the next close comes in the flight of the first thing the
        // list asks for, the balloon's if it is laid out again.
        const bool anyThing = play == Play::Balloon && sessions > 1;
        // A take clicks the thing a few frames on; it lifts off and flies to
        // the list for over a second.
        for (int take = 0; take < 10; ++take) {
            const long asked = static_cast<long>(game.Lines().size());
            if (!player.Play(Chunk().Test("take", 20)))
                return Fail(player.Failure());
            const long at = game.Find("Input feed: take ", asked);
            if (at < 0 || !std::regex_search(game.Lines()[static_cast<std::size_t>(at)], m, taken))
                return Fail("the take clicked nothing" +
                            (at < 0 ? std::string() : ": " + game.Lines()[static_cast<std::size_t>(at)]));
            const std::string thing = m.str(1);
            if (game.Find(" " + thing + " found, ", at) >= 0)
                return Fail(thing + " was counted before the moment");
            // The balloon's row waits for the balloon, the other for any other
            // thing: the things before are taken first.
            if ((play == Play::Balloon) == (thing == "bubble") || anyThing)
                return true;
            if (!player.Wait(" " + thing + " found, "))
                return Fail(player.Failure());
        }
        return Fail("the thing awaited was never taken");
    }
    case Play::Quest: {
        // The quest is resumed as the shop opens; a click on a thing to be
        // found sends the farmer's boy to fetch it (about three seconds).
        static const std::regex item(R"(quest item (\S+) \(QuestItemFind\) at \((-?\d+), (-?\d+)\))");
        if (!player.Run(120) || !player.Play(Chunk().Test("quest")))
            return Fail(player.Failure());
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size(); ++i)
            if (std::regex_search(game.Lines()[i], m, item)) {
                const long clicked = static_cast<long>(game.Lines().size());
                if (!player.Play(Chunk().Click(std::stoi(m[2]), std::stoi(m[3]), 60)))
                    return Fail(player.Failure());
                if (game.Find("Find Quest Item", clicked) >= 0)
                    return Fail(m.str(1) + " was found before the moment");
                return true;
            }
        return Fail("the quest offered nothing to find");
    }
    case Play::Search: {
        // The search is resumed as the shop opens; a take's click sends the
        // thing off.
        if (!player.Run(60))
            return Fail(player.Failure());
        const long asked = static_cast<long>(game.Lines().size());
        if (!player.Play(Chunk().Test("take", 15)))
            return Fail(player.Failure());
        if (game.Find("Input feed: take ", asked) < 0)
            return Fail("the take clicked nothing");
        if (game.Find("RanchISpyLogic OnFindItem", asked) >= 0)
            return Fail("the find was counted before the moment");
        return true;
    }
    case Play::Swap:
        // The player's first swap: the chips are changing places when the
        // window closes (the release comes eight frames after the line).
        return (IntoLevel(player) &&
                player.Play(Chunk().Test("play").Wait("Input feed: the player swaps").Pass(10))) ||
               Fail(player.Failure() + failure);
    case Play::Statistics:
    case Play::Fade: {
        if (!IntoLevel(player) || !player.Play(Chunk().Test("play")) ||
            !player.Wait("Match3Statistic: the screen shows a total of"))
            return Fail(player.Failure() + failure);
        const std::string& shown = game.Lines()[static_cast<std::size_t>(
            game.Find("Match3Statistic: the screen shows a total of", from))];
        cash = std::max(kCashFloor, cash + std::stoi(shown.substr(shown.rfind(' ') + 1)));
        if (play == Play::Statistics)
            return player.Run(30) || Fail(player.Failure());
        // The fade from the level to the ranch takes a second or so.
        for (int click = 0; click < 60; ++click) {
            if (!player.Play(Chunk().Click(kStatNextX, kStatNextY, 2)))
                return Fail(player.Failure());
            if (game.Find("GardenFade: from the level to the ranch", from) >= 0)
                return game.Find("GardenFade: the ranch is open", from) < 0 ||
                       Fail("the fade was over before the moment");
        }
        return Fail("the statistics screen never led to the ranch");
    }
    }
    return false;
}

void CloseMomentRun::Session(bool bySignal)
{
    SCOPED_TRACE(bySignal ? "closed by the signal" : "closed by the window");
    const std::string before = ReadText(userFolder / "GameInfo.xml");
    purchases = Purchases(before);
    stories = Stories(before);
    ASSERT_TRUE(sessions++ == 0 ? game.Start(home, runFolder, display.Name()) : game.Restart()) << game.Problem();
    e2erun::StoryPlayer player(game);
    ASSERT_TRUE(player.Begin()) << player.Failure();
    // The money the profile kept is the money the shop shows.
    EXPECT_EQ(player.Cash(), e2erun::ProfileInt(before, "Cash"));
    cash = player.Cash();
    const bool reached = Reach(player);
    if (!reached)
        ShowLogEnd();
    ASSERT_TRUE(reached) << failure;
    if (bySignal) {
        kill(game.Pid(), SIGTERM);
    } else {
        e2erun::HandPointer hand(display.Name());
        ASSERT_TRUE(hand.CloseWindow(game.Pid()));
    }
    EXPECT_EQ(e2erun::Wait(game.Pid(), e2erun::kDeadlineSeconds), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string after = ReadText(userFolder / "GameInfo.xml");
    EXPECT_EQ(e2erun::ProfileInt(after, "Cash"), cash) << after;
    EXPECT_EQ(Purchases(after), purchases);
    EXPECT_EQ(Stories(after), stories);
}

void CloseMomentRun::Finish()
{
    SCOPED_TRACE("the last session");
    const int levels = e2erun::ProfileInt(ReadText(userFolder / "GameInfo.xml"), "GardenLevelNumber");
    ASSERT_TRUE(game.Restart()) << game.Problem();
    e2erun::StoryPlayer player(game);
    ASSERT_TRUE(player.Begin()) << player.Failure();
    EXPECT_EQ(player.Cash(), cash);
    const long from = static_cast<long>(game.Lines().size());
    bool done = false;
    switch (GetParam().play) {
    case Play::Find:
    case Play::Balloon:
        done = player.BackIntoLevel() && AnswerWindows(player, from) &&
               TakeUntil(player, " found, ", "The hidden-object level is won");
        break;
    case Play::Quest:
        done = player.Run(120) && FinishQuest(player);
        break;
    case Play::Search:
        done = player.Run(60) && TakeUntil(player, "RanchISpyLogic OnFindItem", "RanchISpyLogic OnEmptyItems");
        break;
    case Play::Swap:
        // The level left in the middle is played out.
        done = IntoLevel(player) && player.Play(Chunk().Test("play")) &&
               player.Wait("Match3Statistic: the screen shows a total of");
        break;
    case Play::Statistics:
    case Play::Fade:
        // The next level comes (the session before played one out after
        // the close).
        done = IntoLevel(player);
        break;
    }
    if (!done)
        ShowLogEnd();
    EXPECT_TRUE(done) << failure << player.Failure();
    EXPECT_EQ(game.Quit(), 0);
    EXPECT_EQ(Complaints(), "");
    // The level resumed in the middle of a swap was won: the next one is due.
    if (GetParam().play == Play::Swap)
        EXPECT_EQ(e2erun::ProfileInt(ReadText(userFolder / "GameInfo.xml"), "GardenLevelNumber"), levels + 1);
}

TEST_P(CloseMomentRun, ClosedThereTheGameKeepsWhatWasEarnedAndResumes)
{
    const Moment& moment = GetParam();
    const std::string profile = ReadText(fs::path(HM_TEST_DATA) / "pointer" / moment.profile);
    ASSERT_NE(profile, "") << moment.profile;
    e2erun::WriteText(userFolder / "GameInfo.xml", profile);
    ASSERT_NO_FATAL_FAILURE(Session(false));
    ASSERT_NO_FATAL_FAILURE(Session(true));
    Finish();
}

const Moment kMoments[] = {
    {"AFindsFlight", "standard-workshop.xml", Play::Find},
    {"TheBalloonsFoundFlight", "standard-workshop.xml", Play::Balloon},
    {"AQuestsFind", "standard-quest.xml", Play::Quest},
    {"ASearchsFind", "standard-search.xml", Play::Search},
    {"AMatch3SwapHalfWay", "standard-shop.xml", Play::Swap},
    {"TheStatisticsScreen", "standard-shop.xml", Play::Statistics},
    {"TheFadeToTheRanch", "standard-shop.xml", Play::Fade},
};

INSTANTIATE_TEST_SUITE_P(Moments, CloseMomentRun, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

} // namespace
