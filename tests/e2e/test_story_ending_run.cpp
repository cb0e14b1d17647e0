// The end of the story on the shipped game, played as a player plays it from
// a profile saved at the last chapter's end: every purchase bought and every
// story told. Play in the menu and in the shop, the level won through the
// feed's test action "win", the statistics screen's button; back in the
// shop the end-of-game newspaper comes and a click closes it; the fireworks
// and the characters' last words follow at once, three clicks end them, and
// the manors panel comes up, whose cancel button leads back to the shop.
// Real window on a private X display; no error line or message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using e2erun::ProfileEntry;
using e2erun::ReadText;

std::string Click(int frame, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " move" + at + std::to_string(frame + 2) + " down" + at +
           std::to_string(frame + 4) + " up" + at;
}

// The profile's integer entry, -1 when it has none.
int Entry(const std::string& profile, const std::string& name)
{
    const std::string entry = "name=\"" + name + "\" type=\"int\" value=\"";
    const size_t at = profile.find(entry);
    return at == std::string::npos ? -1 : std::atoi(profile.c_str() + at + entry.size());
}

// A player whose ranch has every purchase and who has been told every
// chapter's story.
std::string EndingProfile()
{
    std::string flags;
    for (const char* flag : {"FirstISpyWon", "ISpyWonCh2", "ISpyWonCh3", "RanchISpyDoneBee", "RanchISpyDoneBug2"})
        flags += ProfileEntry(flag, "bool", "1");
    std::string profile = e2erun::FirstIterationProfile(500, flags, "11111111111111111111");
    const std::string levels = "\"GardenLevelNumber\" type=\"int\" value=\"0\"";
    profile.replace(profile.find(levels), levels.size(), "\"GardenLevelNumber\" type=\"int\" value=\"30\"");
    std::string stories = "<HistoryInfo>";
    for (const char* story : {"Letter1", "RanchFoto", "Iter1History2", "Iter2History2", "Iter2History1",
                              "Iter2History3", "Iter3History2", "Iter3History1", "Collector1", "Iter4History2",
                              "Iter4History1", "Iter4History3", "Iter4History4", "Iter4History5", "Iter5History2",
                              "Iter5History1", "Iter5History3", "Iter5History4"})
        stories += std::string("<History name=\"") + story + "\" />";
    const std::string none = "<HistoryInfo />";
    profile.replace(profile.find(none), none.size(), stories + "</HistoryInfo>");
    // The two lanterns stand where buying them puts them.
    const std::string progress = "          <GardenProgress";
    profile.replace(profile.find(progress), 0,
                    "          <NewPurchase name=\"Lantern\">\n"
                    "            <Object progress=\"1\" num=\"0\" />\n"
                    "            <Object progress=\"1\" num=\"1\" />\n"
                    "          </NewPurchase>\n");
    return profile;
}

class StoryEndingRun : public e2erun::ShippedGameTest
{
protected:
    StoryEndingRun() : ShippedGameTest("hm_e2e_ending_") {}

    void PlayTheEnding(bool premium = false);
};

void StoryEndingRun::PlayTheEnding(bool premium)
{
    // The newspaper waits 4.7 s before it swings in; each phrase of the
    // last words takes a click after its first second.
    const std::string feed = Click(70, 160, 470) + Click(150, 890, 50) + "156 wait Album: the level comes over the ranch\n400 test win\n" +
                             Click(1370, 512, 204) + "1380 wait GetNewspaper EndOfGameNews\n" +
                             Click(1800, 512, 384) + "1810 wait Story: mult EndOfGameNewsPaper\n" +
                             Click(1900, 512, 384) + Click(2000, 512, 384) + Click(2100, 512, 384) +
                             "2110 wait Automatic upload group: Manors\n" + "2200 key 27\n2300 quit\n";
    ASSERT_EQ(RunOn(premium ? e2erun::WithPremiumRanch(EndingProfile()) : EndingProfile(), feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_EQ(Complaints(), "");

    // In this order: the page, its end, the fireworks' words, their end.
    size_t at = 0;
    for (const char* line : {"GetNewspaper EndOfGameNews", "AfterHistory EndOfGameNews",
                             "Story: mult EndOfGameNewsPaper", "OnEndRestoresRanchEndHandler",
                             "AfterHistory OskelHistory", "Automatic upload group: Manors"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // Nothing more is told.
    EXPECT_EQ(log.find("Story: ", log.find("Story: mult EndOfGameNewsPaper") + 1), std::string::npos) << log;

    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(profile.find("name=\"FireShowShowed\" type=\"bool\" value=\"1\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("<History name=\"EndOfGameNews\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("<History name=\"EndOfGameNewsPaper\""), std::string::npos) << profile;
    // The level's pay and nothing else: the ending costs nothing.
    const int paid = Entry(profile, "MoneyForLastMatch3Level");
    EXPECT_GT(paid, 0) << profile;
    EXPECT_EQ(Entry(profile, "Cash"), 500 + paid) << profile;
    EXPECT_NE(profile.find("<GardenProgress value=\"11111111111111111111\""), std::string::npos) << profile;
    if (premium) {
        EXPECT_NE(profile.find("<GardenPremiumProgress value=\"11111111111111111111\""), std::string::npos)
            << profile;
        // The premium ranch's lanterns were read and are written back.
        const size_t lanterns = profile.find("<NewPremiumPurchase name=\"Lantern\">");
        ASSERT_NE(lanterns, std::string::npos) << profile;
        const std::string list = profile.substr(lanterns, profile.find("</NewPremiumPurchase>", lanterns) - lanterns);
        EXPECT_NE(list.find("<Object progress=\"1\" num=\"1\""), std::string::npos) << list;
    }
}

} // namespace

TEST_F(StoryEndingRun, TheLastPurchaseBringsTheNewspaperThenTheFireworksAndThePlayerPlaysOn)
{
    PlayTheEnding();
}

// The premium edition: its own ranch (every purchase bought there too) and
// its manors panel.
TEST_F(StoryEndingRun, InThePremiumEditionTheEndingComesTheSameWay)
{
    UsePremiumEdition();
    PlayTheEnding(true);
}
