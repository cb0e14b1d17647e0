// The story's chapters on the shipped game, one run each, played as a player
// plays them from a profile saved at the chapter's start: every purchase of
// the earlier chapters bought and every story of theirs told. Each return
// to the ranch shop from a level tells the chapter's next story; the runs
// leave their match-3 levels with Escape (a return like any other), win the
// hidden-object levels through the feed's test action "win", and click
// everything else: the phone's phrases, the letters, the quests' items. A
// run stops once its chapter's last story is logged. Every step waits for
// the state the log writes. Real window on a private X display; no error
// line or message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using e2erun::ProfileEntry;
using e2erun::ReadText;

// A feed written step by step: each step's frames follow the last one's.
class Feed
{
public:
    // Frames of game time to let pass.
    Feed& Pass(int frames)
    {
        frame += frames;
        return *this;
    }
    // Holds the feed until the log writes a line holding the text.
    Feed& Wait(const std::string& text)
    {
        lines += std::to_string(frame) + " wait " + text + "\n";
        return Pass(1);
    }
    // A press and release at the logical point (y from the bottom).
    Feed& Click(int x, int y)
    {
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        lines += std::to_string(frame) + " move" + at + std::to_string(frame + 2) + " down" + at +
                 std::to_string(frame + 4) + " up" + at;
        return Pass(6);
    }
    Feed& Key(int code)
    {
        lines += std::to_string(frame) + " key " + std::to_string(code) + "\n";
        return Pass(1);
    }
    Feed& Test(const std::string& action)
    {
        lines += std::to_string(frame) + " test " + action + "\n";
        return Pass(1);
    }
    std::string Quit() { return lines + std::to_string(frame + 2) + " quit\n"; }

    // Play in the shop, and Escape in the level: back in the shop, the
    // next story is told. The first level of a run is dealt; a level left
    // with Escape comes back as it was.
    Feed& FirstLevelAndBack()
    {
        return Click(890, 50).Wait("The board of Match3 Level").Pass(10).Key(27);
    }
    Feed& LevelAndBack()
    {
        return Click(890, 50).Wait("Album: the level comes over the ranch").Pass(60).Key(27);
    }
    // Play in the shop, the dealt level won, and the statistics screen's
    // button once its counting is over.
    Feed& LevelWon()
    {
        return Click(890, 50).Wait("The board of Match3 Level").Pass(60).Test("win").Pass(970).Click(512, 204)
            .Wait("GardenFade: from the level to the ranch");
    }
    // The letter comes down on the shop's upper right; a click opens it and
    // its button closes it.
    Feed& Letter(const std::string& name)
    {
        return Wait("StartLetter " + name).Pass(200).Click(950, 678).Pass(240).Click(788, 580).Wait("AfterLetterFunc")
            .Pass(100);
    }
    // The ranch hand takes the call; each phrase takes a click.
    Feed& Phone(const std::string& name)
    {
        return Wait("StartPhone " + name).Pass(220).Click(512, 384).Pass(120).Click(512, 384).Pass(110)
            .Click(512, 384).Wait("AfterHistory " + name).Pass(100);
    }
    // The animated scene over the hub: its round button ends it.
    Feed& Scene(const std::string& name)
    {
        return Wait("StartMult " + name).Pass(200).Click(820, 115).Wait("AfterHistory " + name).Pass(100);
    }
    // The newspaper swings in after 4.7 s; a click closes it.
    Feed& Newspaper(const std::string& name)
    {
        return Wait("GetNewspaper " + name).Pass(420).Click(512, 384).Wait("AfterHistory " + name).Pass(60);
    }
    // A quest's ending, its photo or its newspaper page: a click closes it,
    // which ends the quest's story.
    Feed& QuestEnding(const std::string& quest, const std::string& story)
    {
        return Wait(quest + ": FinishQuest").Pass(240).Click(512, 384).Wait("AfterHistory " + story).Pass(120);
    }
    // A quest item clicked; Tom fetches it and hands it back before the
    // next click.
    Feed& Find(const std::string& quest, int x, int y, const std::string& item)
    {
        return Click(x, y).Wait(quest + ": found " + item).Pass(300);
    }
    // The characters announce the hidden-object level: a click after each
    // phrase's first second; the level's how-to-play window is closed with
    // OK, and the feed wins the level.
    Feed& HiddenObjectLevel(const std::string& name)
    {
        return Pass(110).Click(512, 300).Pass(75).Click(512, 300).Wait("Upload group: ISpy" + name).Pass(100)
            .Click(512, 345).Pass(40).Test("win").Wait("The hidden-object level is won").Pass(300);
    }
    // The ranch's own search: the characters' two phrases, then the feed
    // finds every thing.
    Feed& Search(const std::string& name)
    {
        return Wait("StartRanchISpy " + name).Pass(110).Click(512, 300).Pass(75).Click(512, 300)
            .Wait("RanchISpyLogic OnKillDialog").Pass(60).Test("find").Wait("RanchISpyLogic OnEmptyItems").Pass(200);
    }

private:
    int frame = 70;
    std::string lines;
};

// The stories every chapter tells, as the profile records them once told
// (letters, quests and their endings, the other stories by name; the
// hidden-object levels and the ranch's searches by their flags).
struct Chapter
{
    std::vector<const char*> stories;
    std::vector<const char*> flags;
};

const std::vector<Chapter>& Chapters()
{
    static const std::vector<Chapter> chapters = {
        {{"Letter1", "RanchFoto", "Iter1History2", "Foto_MegaTree"}, {"FirstISpyWon", "RanchISpyDoneBee", "RanchISpyDoneBug2"}},
        {{"Iter2History2", "Iter2History1", "Foto_Bridge", "Iter2History3"}, {"ISpyWonCh2"}},
        {{"Iter3History2", "Iter3History1", "AfterQuest3", "Collector1"}, {"ISpyWonCh3"}},
        {{"Iter4History2", "Iter4History1", "Foto_Gamak", "Iter4History3", "Iter4History4", "Iter4History5"}, {}},
    };
    return chapters;
}

constexpr int kCash = 500;

// The purchases a new player's ranch starts with: the shipped player file's.
std::string NewPlayerProgress()
{
    const std::string file = ReadText(std::string(HM_SOURCE_DIR) + "/content/GameInfo.xml");
    const std::string key = "<GardenProgress value=\"";
    const size_t at = file.find(key);
    return at == std::string::npos ? std::string() : file.substr(at + key.size(), 20);
}

// The purchases bought at the start of the chapter `number`: the four of
// each earlier chapter.
std::string ChapterStartProgress(int number)
{
    return std::string(4 * (number - 1), '1') + std::string(20 - 4 * (number - 1), '0');
}

// The profile saved at the start of the chapter `number` (1 to 5): the four
// purchases of each earlier chapter bought (or `progress`), their stories
// told, and enough levels won for every story's terms.
std::string ChapterStartProfile(int number, std::string progress = "")
{
    std::string flags, stories;
    for (int c = 0; c + 1 < number; ++c) {
        for (const char* flag : Chapters()[c].flags)
            flags += ProfileEntry(flag, "bool", "1");
        for (const char* story : Chapters()[c].stories)
            stories += std::string("<History name=\"") + story + "\" />";
    }
    if (progress.empty())
        progress = ChapterStartProgress(number);
    std::string profile = e2erun::FirstIterationProfile(kCash, flags, progress);
    const std::string levels = "\"GardenLevelNumber\" type=\"int\" value=\"0\"";
    profile.replace(profile.find(levels), levels.size(),
                    "\"GardenLevelNumber\" type=\"int\" value=\"" + std::to_string(6 * (number - 1)) + "\"");
    const std::string none = "<HistoryInfo />";
    profile.replace(profile.find(none), none.size(), "<HistoryInfo>" + stories + "</HistoryInfo>");
    return profile;
}

// The profile's integer entry, -1 when it has none.
int Entry(const std::string& profile, const std::string& name)
{
    const std::string entry = "name=\"" + name + "\" type=\"int\" value=\"";
    const size_t at = profile.find(entry);
    return at == std::string::npos ? -1 : std::atoi(profile.c_str() + at + entry.size());
}

class StoryChapterRun : public e2erun::ShippedGameTest
{
protected:
    StoryChapterRun() : ShippedGameTest("hm_e2e_chapter_") {}

    // Plays the chapter's feed from its start profile; checks that the
    // profile loaded (the menu's Play logs its cash), that nothing
    // complained, that the lines come in this order, and the profile at the
    // end: `paid` is what the won levels brought (-1: checked by the test).
    // The ranch starts with `progress` (by default the earlier chapters'
    // purchases), and nothing is bought on the way.
    void Play(int number, const std::string& feed, const std::vector<std::string>& order, int paid = 0,
              const std::string& progress = "")
    {
        frameLog = home / "frames.txt";
        const std::string start = ChapterStartProfile(number, progress);
        ASSERT_EQ(RunOn(premium ? e2erun::WithPremiumRanch(start) : start, feed), 0)
            << ReadText(home / "stderr.txt");
        // What the player waited for the frames, for the record only.
        std::printf("[ frames   ] %s\n", e2erun::FrameLogSummary(frameLog).c_str());
        log = ReadText(userFolder / "log.htm");
        EXPECT_EQ(Complaints(), "");
        size_t at = log.find("Cash " + std::to_string(kCash));
        ASSERT_NE(at, std::string::npos) << "the profile did not load\n" << log;
        for (const std::string& line : order) {
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        }
        profile = ReadText(userFolder / "GameInfo.xml");
        // Nothing was bought, no quest is left to resume, and the cash is
        // what the chapter's won levels paid.
        const std::string bought = progress.empty() ? ChapterStartProgress(number) : progress;
        EXPECT_NE(profile.find("<GardenProgress value=\"" + bought + "\""), std::string::npos) << profile;
        if (premium)
            EXPECT_NE(profile.find("<GardenPremiumProgress value=\"" + bought + "\""), std::string::npos) << profile;
        EXPECT_EQ(profile.find("SavedQuest"), std::string::npos) << profile;
        EXPECT_EQ(profile.find("name=\"StartPlayQuest\" type=\"string\" value=\"I"), std::string::npos) << profile;
        if (paid >= 0)
            EXPECT_EQ(Entry(profile, "Cash"), kCash + paid) << profile;
    }

    // Whether the profile records the story as told.
    bool Told(const std::string& story) const
    {
        return profile.find("<History name=\"" + story + "\"") != std::string::npos;
    }
    void ExpectTold(const std::vector<std::string>& stories) const
    {
        for (const std::string& story : stories)
            EXPECT_TRUE(Told(story)) << story << "\n" << profile;
    }
    bool Flag(const std::string& name) const
    {
        return profile.find("name=\"" + name + "\" type=\"bool\" value=\"1\"") != std::string::npos;
    }

    std::string log, profile;
    // The premium edition, its ranch the same as the standard one's.
    bool premium = false;

    // The chapters, each from its start profile.
    void Chapter1();
    void Chapter2();
    void Chapter3();
    void Chapter4();
    void Chapter5();
};

// The same chapters in the premium edition: its own ranch (the animals, the
// kennel, the hives and the hammock stand elsewhere), its quest guide and
// its extras in the shop.
class PremiumStoryChapterRun : public StoryChapterRun
{
protected:
    void SetUp() override
    {
        StoryChapterRun::SetUp();
        UsePremiumEdition();
        premium = true;
    }
};

// Play in the menu; the shop's panels are in after a second.
Feed Start()
{
    Feed feed;
    feed.Click(160, 470).Wait("GetState 3").Pass(60);
    return feed;
}

// The first letter after the first won level; after the second the barn's
// hidden-object level, and back from it the ranch's first search; the
// second search and the ranch's photo in the paper after the next two;
// then the tidy-up quest (four won levels): the key, the horseshoe it
// shows and the bucket, and the big tree's photo. The level before the
// quest is left with Escape. The ranch is a new player's.
void StoryChapterRun::Chapter1()
{
    const std::string progress = NewPlayerProgress();
    ASSERT_EQ(progress.size(), 20u) << "content/GameInfo.xml has no ranch progress";
    Feed feed = Start();
    feed.LevelWon().Letter("Letter1");
    feed.LevelWon().HiddenObjectLevel("Ch1").Search("Bee");
    feed.LevelWon().Search("Bug2");
    feed.LevelWon().Newspaper("RanchFoto");
    feed.LevelAndBack().Wait("StartQuest Iter1History2").Pass(120);
    for (const auto& [x, y, item] : {std::tuple{448, 482, "QuestKey"}, std::tuple{311, 422, "QuestHorseshoe"},
                                     std::tuple{828, 481, "QuestBucket"}})
        feed.Click(x, y).Wait(std::string("Iter1Quest: PersMessage ") + item).Pass(300);
    // The tree's photo, closed, brings four tutorial windows about the
    // shop; the first one's skip button ends them all, and Play answers
    // again.
    feed.Wait("Iter1Quest: FinishQuest").Pass(240).Click(512, 384);
    feed.Wait("Tutorial window EndQuestIter1History21 opens").Wait("AfterHistory Iter1History2").Pass(120);
    feed.Click(512, 743).Pass(120);
    feed.Click(890, 50).Wait("The board of Match3 Level").Pass(10);
    Play(1, feed.Quit(),
         {"StartLetter Letter1", "AfterLetterFunc", "Upload group: ISpyCh1", "The hidden-object level is won",
          "StartRanchISpy Bee", "RanchISpyLogic OnEmptyItems", "StartRanchISpy Bug2", "RanchISpyLogic OnEmptyItems",
          "GetNewspaper RanchFoto", "AfterHistory RanchFoto", "StartQuest Iter1History2", "Iter1Quest: FinishQuest",
          "Tutorial window EndQuestIter1History21 opens", "AfterHistory Iter1History2", "The board of Match3 Level"},
         -1, progress);
    if (HasFatalFailure())
        return;
    // The cash grew by each won level's pay, as the shop showed it last.
    const size_t shown = log.rfind("Cash ");
    ASSERT_NE(shown, std::string::npos);
    EXPECT_GT(Entry(profile, "Cash"), kCash) << profile;
    EXPECT_EQ(Entry(profile, "Cash"), std::atoi(log.c_str() + shown + 5)) << profile;
    ExpectTold({"Letter1", "RanchFoto", "Iter1History2", "Foto_MegaTree"});
    for (const char* flag : {"FirstISpyWon", "RanchISpyDoneBee", "RanchISpyDoneBug2"})
        EXPECT_TRUE(Flag(flag)) << flag << "\n" << profile;
    EXPECT_EQ(Entry(profile, "GardenLevelNumber"), 4) << profile;
    EXPECT_EQ(log.find("Tutorial window EndQuestIter1History22"), std::string::npos) << "the skip ends the chain";
}

// The ranch hand's call about the bridge; the bridge quest: the bucket by
// the barns, then the horseshoe it shows, and the bridge's photo; the
// teacher's letter; the attic's hidden-object level.
void StoryChapterRun::Chapter2()
{
    Feed feed = Start();
    feed.FirstLevelAndBack().Phone("Iter2History2");
    feed.LevelAndBack().Wait("StartQuest Iter2History1").Pass(120);
    feed.Find("Iter2Quest", 828, 481, "QuestBucket").Find("Iter2Quest", 311, 422, "QuestHorseshoe");
    feed.QuestEnding("Iter2Quest", "Iter2History1");
    feed.LevelAndBack().Letter("Iter2History3");
    feed.LevelAndBack().HiddenObjectLevel("Ch2");
    Play(2, feed.Quit(),
         {"StartPhone Iter2History2", "AfterHistory Iter2History2", "StartQuest Iter2History1",
          "Iter2Quest: FinishQuest", "AfterHistory Iter2History1", "StartLetter Iter2History3", "AfterLetterFunc",
          "Upload group: ISpyCh2", "The hidden-object level is won"});
    ExpectTold({"Iter2History2", "Iter2History1", "Foto_Bridge", "Iter2History3"});
    EXPECT_TRUE(Flag("ISpyWonCh2")) << profile;
}

// The animated scene; the market-cart quest: the key, then the basket it
// shows, and its newspaper page; the market keeper's letter; the
// workshop's hidden-object level.
void StoryChapterRun::Chapter3()
{
    Feed feed = Start();
    feed.FirstLevelAndBack().Scene("Iter3History2");
    feed.LevelAndBack().Wait("StartQuest Iter3History1").Pass(120);
    feed.Find("Iter3Quest", 448, 482, "QuestKey").Find("Iter3Quest", 720, 355, "QuestBasket");
    feed.QuestEnding("Iter3Quest", "Iter3History1");
    feed.LevelAndBack().Letter("Collector1");
    feed.LevelAndBack().HiddenObjectLevel("Ch3");
    Play(3, feed.Quit(),
         {"StartMult Iter3History2", "AfterHistory Iter3History2", "StartQuest Iter3History1",
          "Iter3Quest: FinishQuest", "AfterHistory Iter3History1", "StartLetter Collector1", "AfterLetterFunc",
          "Upload group: ISpyCh3", "The hidden-object level is won"});
    ExpectTold({"Iter3History2", "Iter3History1", "AfterQuest3", "Collector1"});
    EXPECT_TRUE(Flag("ISpyWonCh3")) << profile;
}

// The beekeeper's letter; the bee quest: the smoker found, taken from the
// panel's row and used on the five bees, and the hammock's photo; his call;
// his thanks; the trading house in the newspaper.
// The bees crawl and hop about the flowerbed; each is clicked while it
// rests where the log says it sat down (the smoke's point is 23 right of and
// 20 below the bee). A click can reach more than one bee.
void StoryChapterRun::Chapter4()
{
    Feed feed = Start();
    feed.FirstLevelAndBack().Letter("Iter4History2");
    feed.LevelAndBack().Wait("StartQuest Iter4History1").Pass(120);
    feed.Find("Iter4Quest", 748, 392, "QuestSmoker").Click(364, 46);
    // The premium ranch draws its random numbers otherwise: its bees rest
    // elsewhere. A click can take more than one bee.
    using Rest = std::tuple<const char*, int, int>;
    const std::vector<Rest> standardRests = {Rest{"QuestBee5", 392, 428}, Rest{"QuestBee1", 302, 399},
                                             Rest{"QuestBee4", 333, 426}};
    const std::vector<Rest> premiumRests = {Rest{"QuestBee4", 352, 437}, Rest{"QuestBee1", 334, 414},
                                            Rest{"QuestBee3", 389, 407}};
    for (const auto& [bee, x, y] : premium ? premiumRests : standardRests) {
        const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        feed.Wait(std::string(bee) + " rests at " + at).Click(x + 23, y - 20);
        feed.Wait(std::string(bee) + " is chased off");
    }
    feed.QuestEnding("Iter4Quest", "Iter4History1");
    feed.LevelAndBack().Phone("Iter4History3");
    feed.LevelAndBack().Letter("Iter4History4");
    feed.LevelAndBack().Newspaper("Iter4History5");
    Play(4, feed.Quit(),
         {"StartLetter Iter4History2", "AfterLetterFunc", "StartQuest Iter4History1",
          premium ? "QuestBee4 is chased off; 3 still sit" : "QuestBee5 is chased off; 2 still sit",
          premium ? "QuestBee3 is chased off; 0 still sit" : "QuestBee4 is chased off; 0 still sit",
          "Iter4Quest: used QuestSmoker", "Iter4Quest: FinishQuest", "AfterHistory Iter4History1",
          "StartPhone Iter4History3", "AfterHistory Iter4History3", "StartLetter Iter4History4", "AfterLetterFunc",
          "GetNewspaper Iter4History5", "AfterHistory Iter4History5"});
    ExpectTold({"Iter4History2", "Iter4History1", "Foto_Gamak", "Iter4History3", "Iter4History4", "Iter4History5"});
}

// The call about the big tree; its quest: the bucket, the key it shows,
// the horseshoe the key shows, and its newspaper page; the animated scene;
// the valley's letter.
void StoryChapterRun::Chapter5()
{
    Feed feed = Start();
    feed.FirstLevelAndBack().Phone("Iter5History2");
    feed.LevelAndBack().Wait("StartQuest Iter5History1").Pass(120);
    feed.Find("Iter5Quest", 828, 481, "QuestBucket").Find("Iter5Quest", 448, 482, "QuestKey");
    feed.Find("Iter5Quest", 311, 422, "QuestHorseshoe");
    feed.QuestEnding("Iter5Quest", "Iter5History1");
    feed.LevelAndBack().Scene("Iter5History3");
    feed.LevelAndBack().Letter("Iter5History4");
    Play(5, feed.Quit(),
         {"StartPhone Iter5History2", "AfterHistory Iter5History2", "StartQuest Iter5History1",
          "Iter5Quest: FinishQuest", "AfterHistory Iter5History1", "StartMult Iter5History3",
          "AfterHistory Iter5History3", "StartLetter Iter5History4", "AfterLetterFunc"});
    ExpectTold({"Iter5History2", "Iter5History1", "AfterQuest5", "Iter5History3", "Iter5History4"});
}

} // namespace

TEST_F(StoryChapterRun, Iter1History2) { Chapter1(); }
TEST_F(StoryChapterRun, Iter2History1) { Chapter2(); }
TEST_F(StoryChapterRun, Iter3History1) { Chapter3(); }
TEST_F(StoryChapterRun, Iter4History1) { Chapter4(); }
TEST_F(StoryChapterRun, Iter5History1) { Chapter5(); }

TEST_F(PremiumStoryChapterRun, Iter1History2) { Chapter1(); }
TEST_F(PremiumStoryChapterRun, Iter2History1) { Chapter2(); }
TEST_F(PremiumStoryChapterRun, Iter3History1) { Chapter3(); }
TEST_F(PremiumStoryChapterRun, Iter4History1) { Chapter4(); }
TEST_F(PremiumStoryChapterRun, Iter5History1) { Chapter5(); }
