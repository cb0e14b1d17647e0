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
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <filesystem>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Click;
using e2erun::ProfileEntry;
using e2erun::ReadText;

int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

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

    // Starts the game on the profile (none: the one the run before left),
    // its feed a folder of chunks; the first chunk is played at once.
    void Start(const std::string& profile, const std::string& firstChunk)
    {
        if (!profile.empty())
            e2erun::WriteText(userFolder / "GameInfo.xml", profile);
        chunks = home / ("chunks" + std::to_string(++runs));
        fs::create_directories(chunks);
        chunk = 0;
        // Each run's log on its own (a test checks the runs before first).
        std::error_code ec;
        fs::remove(userFolder / "log.htm", ec);
        logFrom = 0;
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + chunks.string());
        std::vector<char*> envp = e2erun::PointersTo(env);
        std::string program = e2erun::GameProgram();
        char* argv[] = {&program[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, runFolder.c_str());
        const std::string errors = (home / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        ASSERT_TRUE(Play(e2erun::PastLoadScreen(firstChunk)));
    }

    // The log of the run started last.
    std::string Log() const
    {
        const std::string all = ReadText(userFolder / "log.htm");
        return all.size() >= logFrom ? all.substr(logFrom) : all;
    }

    // Writes the next chunk and waits until the game has played it; false
    // when the game ended first.
    bool Play(const std::string& text)
    {
        ++chunk;
        char name[32];
        std::snprintf(name, sizeof name, "%06d.feed", chunk);
        e2erun::WriteText(chunks / "next.tmp", text);
        fs::rename(chunks / "next.tmp", chunks / name);
        const std::string played = "Input feed: chunk " + std::to_string(chunk) + " played";
        if (e2erun::WaitForText(pid, userFolder / "log.htm", played))
            return true;
        std::cerr << "The game ended before it played the chunk " << chunk << ":\n" << text;
        e2erun::ShowLogEnds();
        return false;
    }
    bool Pass(int frames) { return Play(std::to_string(frames) + " pass\n"); }
    // Passes frames until the log writes the text (at most `frames` in all).
    bool PassUntil(const std::string& text, int frames = 1800)
    {
        for (int passed = 0; passed < frames; passed += 30) {
            if (Log().find(text) != std::string::npos)
                return true;
            if (!Pass(30))
                return false;
        }
        return Log().find(text) != std::string::npos;
    }
    // The game closes; its exit code.
    int Quit()
    {
        ++chunk;
        char name[32];
        std::snprintf(name, sizeof name, "%06d.feed", chunk);
        e2erun::WriteText(chunks / "next.tmp", "0 quit\n");
        fs::rename(chunks / "next.tmp", chunks / name);
        const int code = e2erun::Wait(pid, e2erun::kDeadlineSeconds);
        pid = -1;
        return code;
    }

    // Play in the menu and in the shop, Escape in the match-3 level: back in
    // the shop, the story's next stop.
    static std::string ToTheShopAndBack()
    {
        return Click(70, 160, 470) + Click(150, 890, 50) + "156 wait Album: the level comes over the ranch\n"
               "216 key 27\n226 wait GetState\n236 pass\n";
    }
    // The shop's Play brings back the level left half-way: true once its
    // pictures are there again.
    bool Resume(const std::string& level)
    {
        const int uploads = Count(Log(), "Upload group: ISpy" + level);
        if (!Play(Click(0, 890, 50) + "10 pass\n"))
            return false;
        for (int i = 0; i < 20 && Count(Log(), "Upload group: ISpy" + level) == uploads; ++i)
            if (!Pass(30))
                return false;
        return Count(Log(), "Upload group: ISpy" + level) > uploads && Pass(60);
    }
    // The in-game menu over the level: its "Back to the ranch" button.
    bool LeaveByTheMenu()
    {
        return PassUntil("The game menu opens over the ispy") && Play(Click(0, 512, 280) + "200 pass\n");
    }
    // The characters' two phrases before a level or a search.
    bool Dialogue()
    {
        return Play("110 pass\n") && Play(Click(0, 512, 300) + "75 pass\n") && Play(Click(0, 512, 300) + "10 pass\n");
    }
    // The how-to-play window of a level's first opening in a session.
    bool HowToPlay()
    {
        return PassUntil("Tutorial window TrainISpyWay_0 opens") && Play("100 pass\n") &&
               Play(Click(0, 512, 345) + "40 pass\n");
    }

    // Takes the listed things one at a time, each when the one before has
    // been found, `most` of them at most (all of them when negative); the
    // finds as the log writes them ("Hidden-object level L: ID found, N of
    // M"). Fails on a take that finds nothing.
    struct Find {
        std::string id;
        int number, of;
    };
    std::vector<Find> TakeInLevel(const std::string& level, int most = -1)
    {
        std::vector<Find> finds;
        const std::regex line("Hidden-object level " + level + ": (\\S+) found, (\\d+) of (\\d+)");
        auto logged = [&] {
            std::vector<Find> all;
            const std::string log = Log();
            for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
                all.push_back({(*it)[1], std::atoi((*it)[2].str().c_str()), std::atoi((*it)[3].str().c_str())});
            return all;
        };
        const std::size_t before = logged().size();
        for (int taken = 0; most < 0 || taken < most; ++taken) {
            std::vector<Find> now = logged();
            if (!now.empty() && now.back().number >= now.back().of)
                break;
            if (!Play("0 test take\n120 pass\n"))
                break;
            for (int wait = 0; wait < 10 && logged().size() == now.size(); ++wait)
                if (!Pass(30))
                    break;
            now = logged();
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
        while (found < 20 && Log().find("RanchISpyLogic OnFindItem  0") == std::string::npos) {
            const int before = Count(Log(), "RanchISpyLogic OnFindItem");
            if (!Play("0 test take\n120 pass\n"))
                break;
            for (int wait = 0; wait < 10 && Count(Log(), "RanchISpyLogic OnFindItem") == before; ++wait)
                if (!Pass(30))
                    break;
            if (Count(Log(), "RanchISpyLogic OnFindItem") != before + 1) {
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
    static void ExpectCounted(const std::vector<Find>& finds, int first)
    {
        ASSERT_FALSE(finds.empty());
        for (std::size_t i = 0; i < finds.size(); ++i) {
            EXPECT_EQ(finds[i].number, first + static_cast<int>(i)) << finds[i].id;
            EXPECT_EQ(finds[i].of, finds[0].of) << finds[i].id;
        }
    }
    // The level's whole run: every find counted once, its last the number
    // asked for, the win right after it and no find after the win.
    void ExpectWonWhenTheListIsDone(const std::string& log, const std::string& level)
    {
        const std::regex line("Hidden-object level " + level + ": \\S+ found, (\\d+) of (\\d+)");
        std::vector<std::pair<int, int>> all;
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            all.push_back({std::atoi((*it)[1].str().c_str()), std::atoi((*it)[2].str().c_str())});
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().first, all.back().second);
        const size_t last = log.rfind("Hidden-object level " + level + ": ");
        const size_t won = log.find("The hidden-object level is won");
        ASSERT_NE(won, std::string::npos) << log;
        EXPECT_GT(won, last);
        EXPECT_EQ(Count(log, "The hidden-object level is won"), 1);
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

    fs::path chunks;
    int chunk = 0, runs = 0;
    std::size_t logFrom = 0;
};

// The barn, won thing by thing.
TEST_F(TakeRun, TheBarnIsWonByClicksOnWhatItsListAsksFor)
{
    Start(Profile(kBarn), ToTheShopAndBack());
    ASSERT_TRUE(Dialogue());
    ASSERT_TRUE(HowToPlay());
    const std::vector<Find> finds = TakeInLevel("Ch1");
    ExpectCounted(finds, 1);
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    EXPECT_EQ(Quit(), 0);
    const std::string log = Log();
    ExpectWonWhenTheListIsDone(log, "Ch1");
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
    const std::vector<Find> before = TakeInLevel("Ch2", 3);
    ASSERT_EQ(before.size(), 3u);
    const int phrases = Count(Log(), "SkipCurrentPhrase");
    ASSERT_TRUE(Play(Click(0, 64, 691) + "60 pass\n"));
    ASSERT_TRUE(LeaveByTheMenu());
    EXPECT_EQ(Count(Log(), "SkipCurrentPhrase"), phrases) << "the level's dialogue came again";
    ASSERT_TRUE(Resume("Ch2")) << Log();
    // The room is all there: the list's panel and the menu button.
    const fs::path shot = home / "resumed.ppm";
    ASSERT_TRUE(Play("0 shot " + shot.string() + "\n1 pass\n"));
    ExpectLevelAround(e2erun::ReadPicture(shot));
    const std::vector<Find> after = TakeInLevel("Ch2");
    ASSERT_FALSE(after.empty());
    ExpectCounted(after, 4);
    EXPECT_EQ(after[0].of, before[0].of);
    for (const Find& f : after)
        for (const Find& b : before)
            EXPECT_NE(f.id, b.id) << "taken twice";
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    ASSERT_TRUE(Pass(120));
    ASSERT_TRUE(Play(Click(0, 890, 50) + "10 pass\n"));
    EXPECT_TRUE(PassUntil("Album: the level comes over the ranch", 600));
    EXPECT_EQ(Quit(), 0);
    const std::string log = Log();
    ExpectWonWhenTheListIsDone(log, "Ch2");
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
    const std::vector<Find> before = TakeInLevel("Ch2", 3);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(Quit(), 0);
    EXPECT_NE(ReadText(userFolder / "GameInfo.xml").find("<SavedLevel type=\"ISpy\" countPurchasesGive=\"3\""),
              std::string::npos);
    EXPECT_EQ(Complaints(), "");

    Start("", Click(70, 160, 470) + Click(150, 890, 50) + "160 pass\n");
    // The how-to-play tip was seen in the session before: it stays away.
    ASSERT_TRUE(PassUntil("Hidden-object level Ch2: the player looks for the things") && Pass(60));
    EXPECT_EQ(Log().find("Tutorial window TrainISpyWay_0 opens"), std::string::npos);
    const fs::path shot = home / "resumed.ppm";
    ASSERT_TRUE(Play("0 shot " + shot.string() + "\n1 pass\n"));
    ExpectLevelAround(e2erun::ReadPicture(shot));
    EXPECT_EQ(Count(Log(), "SkipCurrentPhrase"), 0);
    const std::vector<Find> after = TakeInLevel("Ch2");
    ExpectCounted(after, 4);
    EXPECT_EQ(after[0].of, before[0].of);
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    EXPECT_EQ(Quit(), 0);
    ExpectWonWhenTheListIsDone(Log(), "Ch2");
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
    const std::vector<Find> before = TakeInLevel("Ch3", 3);
    ASSERT_EQ(before.size(), 3u);
    const int phrases = Count(Log(), "SkipCurrentPhrase");
    ASSERT_TRUE(Play("0 key 27\n60 pass\n"));
    ASSERT_TRUE(LeaveByTheMenu());
    EXPECT_EQ(Count(Log(), "SkipCurrentPhrase"), phrases) << "the level's dialogue came again";
    ASSERT_TRUE(Resume("Ch3"));
    const std::vector<Find> after = TakeInLevel("Ch3");
    ExpectCounted(after, 4);
    ASSERT_TRUE(PassUntil("The hidden-object level is won", 600));
    EXPECT_EQ(Quit(), 0);
    ExpectWonWhenTheListIsDone(Log(), "Ch3");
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
                ASSERT_TRUE(Play(Click(0, 890, 50) + "6 wait Album: the level comes over the ranch\n66 key 27\n76 pass\n"));
            ASSERT_TRUE(PassUntil(std::string("StartRanchISpy ") + search, 600));
            ASSERT_TRUE(Dialogue());
            ASSERT_TRUE(PassUntil("RanchISpyLogic OnKillDialog"));
            ASSERT_TRUE(Pass(60));
            EXPECT_EQ(TakeOnTheRanch(), 5);
            const std::string log = Log();
            EXPECT_NE(log.find("RanchISpyLogic OnFindItem  0"), std::string::npos);
            EXPECT_LT(log.rfind("RanchISpyLogic OnFindItem  0"), log.rfind("RanchISpyLogic OnEmptyItems"));
            logFrom += log.size();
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
