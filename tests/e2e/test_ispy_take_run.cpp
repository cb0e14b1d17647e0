// The hidden-object levels and the ranch's own searches, played as a player
// plays them: the story brings each one (its dialogue clicked through), and
// the test takes the things the list asks for one at a time with the feed's
// action "take", which clicks each where the level draws it, so that the
// game's own hit test decides. The test plays the game in chunks (the feed's
// driven mode), reads the log after each and goes on until the level says
// it is won. The list, the counter and the end agree: each find is counted
// once, the count reaches what the level asks for at the last find, and the
// win follows it. Levels left half-way by the menu, by Escape and by
// quitting the game come back as they were and are won. Real window on a
// private X display; no error line or message box.
#include "DrivenGame.h"
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Chunk;
using e2erun::ProfileEntry;
using e2erun::ReadText;

// The stories of the chapters before, and of the chapter of the level up to
// it, as told; the flags of the levels and searches won before.
struct StoryState {
    std::vector<const char*> stories;
    std::vector<const char*> flags;
    std::string progress;
    int levels = 0;
};

std::string Profile(const StoryState& state)
{
    std::string flags, stories;
    for (const char* flag : state.flags)
        flags += ProfileEntry(flag, "bool", "1");
    for (const char* story : state.stories)
        stories += std::string("<History name=\"") + story + "\" />";
    std::string profile = e2erun::FirstIterationProfile(500, flags, state.progress);
    const std::string levels = "\"GardenLevelNumber\" type=\"int\" value=\"0\"";
    profile.replace(profile.find(levels), levels.size(),
                    "\"GardenLevelNumber\" type=\"int\" value=\"" + std::to_string(state.levels) + "\"");
    const std::string none = "<HistoryInfo />";
    profile.replace(profile.find(none), none.size(), "<HistoryInfo>" + stories + "</HistoryInfo>");
    // The shop's tutorial windows a player of this chapter has seen.
    const std::string hints = "<ShowedHints />";
    profile.replace(profile.find(hints), hints.size(),
                    "<ShowedHints><Hint name=\"TrainDesignButton\" /><Hint name=\"TrainShopBuyBed_2_Fermer\" />"
                    "</ShowedHints>");
    return profile;
}

const char* const kNone = "00000000000000000000";

// The barn comes after two won levels, the first letter and the ranch's
// searches; the attic at the end of the second chapter, the workshop at the
// end of the third; the bees' search after the barn, the beetles' after it.
const StoryState kBarn = {{"Letter1", "RanchFoto"}, {"RanchISpyDoneBee", "RanchISpyDoneBug2"}, kNone, 2};
const StoryState kAttic = {{"Letter1", "RanchFoto", "Iter1History2", "Foto_MegaTree", "Iter2History2",
                            "Iter2History1", "Foto_Bridge", "Iter2History3"},
                           {"FirstISpyWon", "RanchISpyDoneBee", "RanchISpyDoneBug2"},
                           "11110000000000000000",
                           6};
const StoryState kWorkshop = {{"Letter1", "RanchFoto", "Iter1History2", "Foto_MegaTree", "Iter2History2",
                               "Iter2History1", "Foto_Bridge", "Iter2History3", "Iter3History2", "Iter3History1",
                               "AfterQuest3", "Collector1"},
                              {"FirstISpyWon", "RanchISpyDoneBee", "RanchISpyDoneBug2", "ISpyWonCh2"},
                              "11111111000000000000",
                              12};
const StoryState kSearches = {{"Letter1"}, {"FirstISpyWon"}, kNone, 2};

class TakeRun : public e2erun::ShippedGameTest
{
protected:
    TakeRun() : ShippedGameTest("hm_e2e_take_") {}
    void TearDown() override
    {
        game.reset();
        ShippedGameTest::TearDown();
    }

    // Starts the game on the profile (none: the one the session before
    // left, the player's next session) and plays the first chunk, the load
    // screen's click before it.
    void Start(const std::string& profile, Chunk first)
    {
        if (!profile.empty())
            e2erun::WriteText(userFolder / "GameInfo.xml", profile);
        from = 0;
        if (!game) {
            game = std::make_unique<e2erun::DrivenGame>();
            ASSERT_TRUE(game->Start(home, runFolder, display.Name())) << game->Problem();
        } else {
            ASSERT_TRUE(game->Restart()) << game->Problem();
        }
        ASSERT_TRUE(Play(first));
    }
    // The load screen's click once its bar is full.
    static Chunk PastTheLoadScreen() { return Chunk().Pass(66).Click(512, 300, 0); }

    // The lines the session started last has logged (from `from` on) and
    // what they hold.
    long Find(const std::string& text) const { return game->Find(text, from); }
    int Count(const std::string& text) const { return game->Count(text, from); }
    std::string Log() const
    {
        std::string log;
        for (std::size_t i = static_cast<std::size_t>(from); i < game->Lines().size(); ++i)
            log += game->Lines()[i] + "\n";
        return log;
    }

    // Plays the chunk; false when the game ended or hung first.
    bool Play(const Chunk& chunk)
    {
        if (game->Play(chunk))
            return true;
        std::cerr << "The chunk was not played (" << game->Problem() << "):\n" << chunk.Text();
        e2erun::ShowLogEnds();
        return false;
    }
    bool Pass(int frames) { return Play(Chunk().Pass(frames)); }
    // Passes frames until the log writes the text (at most `frames` in all).
    bool PassUntil(const std::string& text, int frames = 1800)
    {
        for (int passed = 0; passed < frames; passed += 30) {
            if (Find(text) >= 0)
                return true;
            if (!Pass(30))
                return false;
        }
        return Find(text) >= 0;
    }
    // The game closes; its exit code.
    int Quit() { return game->Quit(); }

    // Play in the menu and in the shop, Escape in the match-3 level: back in
    // the shop, the story's next stop.
    static Chunk ToTheShopAndBack()
    {
        return PastTheLoadScreen()
            .Click(160, 470, 76)
            .Click(890, 50, 2)
            .Wait("Album: the level comes over the ranch", 60)
            .Key(27, 10)
            .Wait("GetState", 10);
    }
    // The shop's Play brings back the level left half-way: true once its
    // pictures are there again.
    bool Resume(const std::string& level)
    {
        const std::string upload = "Upload group: ISpy" + level;
        const int uploads = Count(upload);
        if (!Play(Chunk().Click(890, 50, 6)))
            return false;
        for (int i = 0; i < 20 && Count(upload) == uploads; ++i)
            if (!Pass(30))
                return false;
        return Count(upload) > uploads && Pass(60);
    }
    // The in-game menu over the level: its "Back to the ranch" button.
    bool LeaveByTheMenu()
    {
        return PassUntil("The game menu opens over the ispy") && Play(Chunk().Click(512, 280, 196));
    }
    // The characters' two phrases before a level or a search.
    bool Dialogue()
    {
        return Pass(110) && Play(Chunk().Click(512, 300, 71)) && Play(Chunk().Click(512, 300, 6));
    }
    // The how-to-play window of a level's first opening in a session.
    bool HowToPlay()
    {
        return PassUntil("Tutorial window TrainISpyWay_0 opens") && Pass(100) && Play(Chunk().Click(512, 345, 36));
    }

    // Takes the listed things one at a time, each when the one before has
    // been found, `most` of them at most (all of them when negative); the
    // finds as the log writes them ("Hidden-object level L: ID found, N of
    // M"). Fails on a take that finds nothing.
    struct Taken {
        std::string id;
        int number, of;
    };
    std::vector<Taken> Finds(const std::string& level) const
    {
        const std::regex line("Hidden-object level " + level + ": (\\S+) found, (\\d+) of (\\d+)");
        std::vector<Taken> all;
        for (std::size_t i = static_cast<std::size_t>(from); i < game->Lines().size(); ++i) {
            std::smatch m;
            if (std::regex_search(game->Lines()[i], m, line))
                all.push_back({m[1], std::atoi(m[2].str().c_str()), std::atoi(m[3].str().c_str())});
        }
        return all;
    }
    std::vector<Taken> TakeInLevel(const std::string& level, int most = -1)
    {
        std::vector<Taken> finds;
        const std::size_t before = Finds(level).size();
        for (int taken = 0; most < 0 || taken < most; ++taken) {
            std::vector<Taken> now = Finds(level);
            if (!now.empty() && now.back().number >= now.back().of)
                break;
            if (!Play(Chunk().Test("take", 120)))
                break;
            for (int wait = 0; wait < 10 && Finds(level).size() == now.size(); ++wait)
                if (!Pass(30))
                    break;
            now = Finds(level);
            EXPECT_EQ(now.size(), before + finds.size() + 1) << "the take found nothing\n" << Log();
            if (now.size() != before + finds.size() + 1)
                break;
            finds.push_back(now.back());
        }
        return finds;
    }
    // The same on the ranch: each find writes "RanchISpyLogic OnFindItem  N"
    // (N still hidden); the searches end with "OnEmptyItems".
    int TakeOnTheRanch()
    {
        int found = 0;
        while (found < 20 && Find("RanchISpyLogic OnFindItem  0") < 0) {
            const int before = Count("RanchISpyLogic OnFindItem");
            if (!Play(Chunk().Test("take", 120)))
                break;
            for (int wait = 0; wait < 10 && Count("RanchISpyLogic OnFindItem") == before; ++wait)
                if (!Pass(30))
                    break;
            if (Count("RanchISpyLogic OnFindItem") != before + 1) {
                ADD_FAILURE() << "the take found nothing\n" << Log();
                break;
            }
            ++found;
        }
        EXPECT_TRUE(PassUntil("RanchISpyLogic OnEmptyItems", 600));
        return found;
    }

    // The finds count one by one up to the number the level asks for; that
    // number stays as the level began.
    static void ExpectCounted(const std::vector<Taken>& finds, int first)
    {
        ASSERT_FALSE(finds.empty());
        for (std::size_t i = 0; i < finds.size(); ++i) {
            EXPECT_EQ(finds[i].number, first + static_cast<int>(i)) << finds[i].id;
            EXPECT_EQ(finds[i].of, finds[0].of) << finds[i].id;
        }
    }
    // The level's whole run in the session's log: every find counted once,
    // its last the number asked for, the win right after it, logged once,
    // and no find after the win.
    void ExpectWonWhenTheListIsDone(const std::string& level)
    {
        const std::vector<Taken> all = Finds(level);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().number, all.back().of);
        long last = -1;
        for (long i = Find("Hidden-object level " + level + ": "); i >= 0;
             i = game->Find("Hidden-object level " + level + ": ", i + 1))
            last = i;
        const long won = Find("The hidden-object level is won");
        ASSERT_GE(won, 0) << Log();
        EXPECT_GT(won, last) << Log();
        EXPECT_EQ(Count("The hidden-object level is won"), 1) << Log();
    }

    // A level's screen in the picture: the list's dark wooden panel at the
    // top, the light menu button at the upper left.
    static void ExpectLevelAround(const e2erun::Picture& picture)
    {
        ASSERT_GT(picture.width, 0);
        auto channels = [](long c) { return std::vector<int>{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; };
        const std::vector<int> panel = channels(picture.At(512, 700)), button = channels(picture.At(64, 681));
        EXPECT_TRUE(panel[0] < 140 && panel[0] > panel[2]) << std::hex << picture.At(512, 700);
        EXPECT_TRUE(button[0] > 180 && button[1] > 160) << std::hex << picture.At(64, 681);
    }

    std::unique_ptr<e2erun::DrivenGame> game;
    // The first line of the session's log the checks read.
    long from = 0;
};

// The barn, won thing by thing.
TEST_F(TakeRun, TheBarnIsWonByClicksOnWhatItsListAsksFor)
{
    Start(Profile(kBarn), ToTheShopAndBack());
    ASSERT_TRUE(Dialogue());
    ASSERT_TRUE(HowToPlay());
    const std::vector<Taken> finds = TakeInLevel("Ch1");
    ExpectCounted(finds, 1);
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    EXPECT_EQ(Quit(), 0);
    ExpectWonWhenTheListIsDone("Ch1");
    EXPECT_EQ(Complaints(), "");
    EXPECT_NE(ReadText(userFolder / "GameInfo.xml").find("name=\"FirstISpyWon\" type=\"bool\" value=\"1\""),
              std::string::npos);
}

// The attic: three things taken, the level left by its menu button; back in
// the shop the level is not announced again, and Play brings it back as it
// was left; it is won, and the next Play leads to a match-3 level.
TEST_F(TakeRun, TheAtticLeftByItsMenuComesBackAsItWasAndIsWon)
{
    Start(Profile(kAttic), ToTheShopAndBack());
    ASSERT_TRUE(Dialogue());
    ASSERT_TRUE(HowToPlay());
    const std::vector<Taken> before = TakeInLevel("Ch2", 3);
    ASSERT_EQ(before.size(), 3u);
    const int phrases = Count("SkipCurrentPhrase");
    ASSERT_TRUE(Play(Chunk().Click(64, 691, 56)));
    ASSERT_TRUE(LeaveByTheMenu());
    EXPECT_EQ(Count("SkipCurrentPhrase"), phrases) << "the level's dialogue came again";
    ASSERT_TRUE(Resume("Ch2")) << Log();
    // The room is all there: the list's panel and the menu button.
    const fs::path shot = home / "resumed.ppm";
    ASSERT_TRUE(Play(Chunk().Shot(shot)));
    ExpectLevelAround(e2erun::ReadPicture(shot));
    const std::vector<Taken> after = TakeInLevel("Ch2");
    ASSERT_FALSE(after.empty());
    ExpectCounted(after, 4);
    EXPECT_EQ(after[0].of, before[0].of);
    for (const Taken& f : after)
        for (const Taken& b : before)
            EXPECT_NE(f.id, b.id) << "taken twice";
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    ASSERT_TRUE(Pass(120));
    ASSERT_TRUE(Play(Chunk().Click(890, 50, 6)));
    EXPECT_TRUE(PassUntil("Album: the level comes over the ranch", 600));
    EXPECT_EQ(Quit(), 0);
    ExpectWonWhenTheListIsDone("Ch2");
    EXPECT_EQ(Complaints(), "");
    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("name=\"ISpyWonCh2\" type=\"bool\" value=\"1\""), std::string::npos);
    EXPECT_EQ(profile.find("type=\"ISpy\""), std::string::npos) << profile;
}

// The premium edition's attic: three things taken, the game quit; started
// again, the shop's Play brings the level back as it was, and it is won.
TEST_F(TakeRun, InThePremiumEditionTheAtticQuitHalfWayComesBackAfterARestart)
{
    UsePremiumEdition();
    Start(e2erun::WithPremiumRanch(Profile(kAttic)), ToTheShopAndBack());
    ASSERT_TRUE(Dialogue());
    ASSERT_TRUE(HowToPlay());
    const std::vector<Taken> before = TakeInLevel("Ch2", 3);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(Quit(), 0);
    EXPECT_NE(ReadText(userFolder / "GameInfo.xml").find("<SavedLevel type=\"ISpy\" countPurchasesGive=\"3\""),
              std::string::npos);
    EXPECT_EQ(Complaints(), "");

    Start("", PastTheLoadScreen().Click(160, 470, 76).Click(890, 50, 6));
    // The how-to-play tip was seen in the session before: it stays away.
    ASSERT_TRUE(PassUntil("Hidden-object level Ch2: the player looks for the things") && Pass(60));
    EXPECT_EQ(Log().find("Tutorial window TrainISpyWay_0 opens"), std::string::npos);
    const fs::path shot = home / "resumed.ppm";
    ASSERT_TRUE(Play(Chunk().Shot(shot)));
    ExpectLevelAround(e2erun::ReadPicture(shot));
    EXPECT_EQ(Count("SkipCurrentPhrase"), 0);
    const std::vector<Taken> after = TakeInLevel("Ch2");
    ExpectCounted(after, 4);
    EXPECT_EQ(after[0].of, before[0].of);
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    EXPECT_EQ(Quit(), 0);
    ExpectWonWhenTheListIsDone("Ch2");
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(ReadText(userFolder / "GameInfo.xml").find("type=\"ISpy\""), std::string::npos);
}

// The premium edition's workshop: three things taken, the level left with
// Escape, brought back by Play as it was, and won.
TEST_F(TakeRun, InThePremiumEditionTheWorkshopLeftByEscapeComesBackAndIsWon)
{
    UsePremiumEdition();
    Start(e2erun::WithPremiumRanch(Profile(kWorkshop)), ToTheShopAndBack());
    ASSERT_TRUE(Dialogue());
    ASSERT_TRUE(HowToPlay());
    const std::vector<Taken> before = TakeInLevel("Ch3", 3);
    ASSERT_EQ(before.size(), 3u);
    const int phrases = Count("SkipCurrentPhrase");
    ASSERT_TRUE(Play(Chunk().Key(27, 60)));
    ASSERT_TRUE(LeaveByTheMenu());
    EXPECT_EQ(Count("SkipCurrentPhrase"), phrases) << "the level's dialogue came again";
    ASSERT_TRUE(Resume("Ch3"));
    const std::vector<Taken> after = TakeInLevel("Ch3");
    ExpectCounted(after, 4);
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    EXPECT_EQ(Quit(), 0);
    ExpectWonWhenTheListIsDone("Ch3");
    EXPECT_EQ(Complaints(), "");
    EXPECT_NE(ReadText(userFolder / "GameInfo.xml").find("name=\"ISpyWonCh3\" type=\"bool\" value=\"1\""),
              std::string::npos);
}

// The ranch's searches: the bees' after a level, the beetles' after the
// next, each won thing by thing.
class RanchSearchRun : public TakeRun
{
protected:
    void PlayBoth(bool premium)
    {
        if (premium)
            UsePremiumEdition();
        Start(premium ? e2erun::WithPremiumRanch(Profile(kSearches)) : Profile(kSearches), ToTheShopAndBack());
        for (const char* search : {"Bee", "Bug2"}) {
            SCOPED_TRACE(search);
            if (std::string(search) == "Bug2")
                ASSERT_TRUE(Play(
                    Chunk().Click(890, 50, 2).Wait("Album: the level comes over the ranch", 60).Key(27, 10)));
            ASSERT_TRUE(PassUntil(std::string("StartRanchISpy ") + search, 600));
            ASSERT_TRUE(Dialogue());
            ASSERT_TRUE(PassUntil("RanchISpyLogic OnKillDialog"));
            ASSERT_TRUE(Pass(60));
            EXPECT_EQ(TakeOnTheRanch(), 5);
            const long none = Find("RanchISpyLogic OnFindItem  0");
            EXPECT_GE(none, 0);
            EXPECT_GT(Find("RanchISpyLogic OnEmptyItems"), none);
            from = static_cast<long>(game->Lines().size());
            ASSERT_TRUE(Pass(200));
        }
        EXPECT_EQ(Quit(), 0);
        EXPECT_EQ(Complaints(), "");
        const std::string profile = ReadText(userFolder / "GameInfo.xml");
        EXPECT_NE(profile.find("name=\"RanchISpyDoneBee\" type=\"bool\" value=\"1\""), std::string::npos);
        EXPECT_NE(profile.find("name=\"RanchISpyDoneBug2\" type=\"bool\" value=\"1\""), std::string::npos);
    }
};

TEST_F(RanchSearchRun, TheBeesAndTheBeetlesAreFoundByClicksWhereTheyAreDrawn)
{
    PlayBoth(false);
}

TEST_F(RanchSearchRun, InThePremiumEditionTheBeesAndTheBeetlesAreFoundTheSameWay)
{
    PlayBoth(true);
}

} // namespace
