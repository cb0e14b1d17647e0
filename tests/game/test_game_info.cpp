/*
 * Checks how player profiles are created, renamed, deleted and chosen, and how values are kept for
 * the active profile and for the whole game. Most tests add a player first, because new profiles
 * become active and the local values read afterwards are theirs. Later tests cover the saved
 * slots, the messages that continue a saved game, and random numbers that do not repeat within a
 * pass. The fixture supplies the game info and a log, which is searched where a refusal shows up
 * as a message.
 */
#include "base/GameInfo.h"

#include "GameTestSupport.h"

#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <set>
#include <string>

namespace {

using GameInfoProfiles = gametest::ProfileTest;

TEST_F(GameInfoProfiles, NoProfileMeansADetachedEmptyOne)
{
    EXPECT_TRUE(info.NoPlayers());
    EXPECT_EQ(info.getName(), "");
    // Local values can be set and read without a profile, but this does not create one.
    info.setLocalInt("x", 3);
    EXPECT_EQ(info.getLocalInt("x", 0), 3);
    EXPECT_FALSE(info.isHintsEnabled());
    EXPECT_EQ(info.GetDogName(), "Bobik");
    EXPECT_TRUE(info.NoPlayers());
    // The caller's default is true, so the false has to come from somewhere other than the
    // default.
    EXPECT_FALSE(info.getGlobalBool("NeedDrawDebag", true));
}

TEST_F(GameInfoProfiles, TheFirstNewPlayer)
{
    // Set before the player is added, because a new profile takes its first Cash from this value.
    info.setGlobalInt("StartCash", 250);
    ASSERT_TRUE(info.AddNewPlayer("Ann"));
    EXPECT_EQ(info.getNumberOfPlayers(), 1);
    EXPECT_EQ(info.getName(), "Ann");
    EXPECT_EQ(info.getValueText("local:ActivePlayer", ""), "Ann");
    // The first profile takes id 0 and moves the global counter on to 1.
    EXPECT_EQ(info.getLocalString("uniqueName", ""), "0");
    EXPECT_EQ(info.getGlobalInt("nextUniqueId", -1), 1);
    EXPECT_EQ(info.GetNumberOfRanches(), 1);
    EXPECT_EQ(info.GetActiveRanchId(), "0");
    EXPECT_EQ(info.getLocalString("ActiveRanch", ""), "0");
    EXPECT_TRUE(info.isHintsEnabled());
    EXPECT_TRUE(info.isCustomCursor());
    EXPECT_EQ(info.getLocalString("next level type", ""), "match3");
    EXPECT_EQ(info.getLocalInt("GardenLevelNumber", -1), 0);
    EXPECT_EQ(info.getLocalInt("Cash", 0), 250);
    EXPECT_EQ(info.getLocalString("Match3LevelNumberForShow", ""), "1");
    EXPECT_EQ(info.GetSavedLevel(), nullptr);
    // The index is the level number less one but does not go below 0, so level number 0 gives 0
    // here.
    EXPECT_EQ(info.GetGardenLevelIndex(), 0);

    info.setLocalInt("Cash", 7);
    // A name that exists is refused before anything changes: the Cash of 7 is not set back to 250
    // and no id is used up.
    EXPECT_FALSE(info.AddNewPlayer("Ann"));
    EXPECT_EQ(info.getLocalInt("Cash", 0), 7);
    EXPECT_EQ(info.getGlobalInt("nextUniqueId", -1), 1);

    ASSERT_TRUE(info.AddNewPlayer("Bob"));
    EXPECT_EQ(info.getLocalString("uniqueName", ""), "1");
    EXPECT_EQ(info.getLocalInt("Cash", 0), 250);
}

TEST_F(GameInfoProfiles, RenamingTheActiveProfile)
{
    info.AddNewPlayer("Ann");
    info.AddNewPlayer("Bob");
    // Adding Bob made him active, so Ann has to be chosen again before her values are set.
    info.setActivePlayer("Ann");
    info.setLocalInt("Cash", 11);

    // The new name comes first and the old one second. Renaming keeps the profile's id and values
    // and moves the stored active name along.
    info.RenamePlayer("Anna", "Ann");
    EXPECT_EQ(info.getName(), "Anna");
    EXPECT_EQ(info.getValueText("local:ActivePlayer", ""), "Anna");
    EXPECT_FALSE(info.isPlayerExist("Ann"));
    EXPECT_EQ(info.getLocalString("uniqueName", ""), "0");
    EXPECT_EQ(info.getLocalInt("Cash", 0), 11);

    // Refused: the same or an empty name, an unknown old name, another
    // profile's name.
    info.RenamePlayer("Anna", "Anna");
    info.RenamePlayer("", "Anna");
    info.RenamePlayer("Carl", "Nobody");
    info.RenamePlayer("Bob", "Anna");
    EXPECT_EQ(info.getNumberOfPlayers(), 2);
    EXPECT_TRUE(info.isPlayerExist("Anna"));
    EXPECT_TRUE(info.isPlayerExist("Bob"));
    EXPECT_FALSE(info.isPlayerExist("Carl"));
    // Bob still has id 1, so the refused attempt to give Anna his name did not overwrite him.
    info.setActivePlayer("Bob");
    EXPECT_EQ(info.getLocalString("uniqueName", ""), "1");
    EXPECT_NE(log.Text().find("RenamePlayer: Anna not renamed"), std::string::npos);
    EXPECT_NE(log.Text().find("RenamePlayer: no profile Nobody"), std::string::npos);
}

TEST_F(GameInfoProfiles, NamesComeInByteOrder)
{
    info.AddNewPlayer("zed");
    info.AddNewPlayer("Amy");
    // Amy was added second but is listed first. An index past the end or below zero gives an empty
    // name.
    EXPECT_EQ(info.getPlayerName(0), "Amy");
    EXPECT_EQ(info.getPlayerName(1), "zed");
    EXPECT_EQ(info.getPlayerName(2), "");
    EXPECT_EQ(info.getPlayerName(-1), "");
}

TEST_F(GameInfoProfiles, DeletedActiveProfileLivesOnUntilAnotherIsChosen)
{
    info.AddNewPlayer("Ann");
    info.setLocalInt("Cash", 5);
    // Deleting takes the profile off the list but leaves the active values in memory. Deleting an
    // unknown name changes nothing.
    info.DeletePlayer("Ann");
    info.DeletePlayer("Nobody");
    EXPECT_TRUE(info.NoPlayers());
    EXPECT_EQ(info.getName(), "Ann");
    EXPECT_EQ(info.getLocalInt("Cash", 0), 5);

    // An unknown name gives an empty profile that is not entered.
    EXPECT_FALSE(info.setActivePlayer("Ghost"));
    EXPECT_EQ(info.getLocalInt("Cash", 0), 0);
    EXPECT_EQ(info.getValueText("local:ActivePlayer", ""), "Ghost");
    EXPECT_TRUE(info.NoPlayers());
}

TEST_F(GameInfoProfiles, StoryPairAndHints)
{
    info.AddNewPlayer("Ann");
    info.AddHistory("a");
    info.AddHistory("b");
    EXPECT_EQ(info.getLocalString("LastHistory", ""), "b");
    EXPECT_EQ(info.getLocalString("LastLastHistory", ""), "a");
    // Removing the newest story moves the older one up and leaves it in both places, so the pair
    // reads a, a.
    info.KillSomeHistory("b");
    EXPECT_EQ(info.getLocalString("LastHistory", ""), "a");
    EXPECT_EQ(info.getLocalString("LastLastHistory", ""), "a");
    EXPECT_TRUE(info.HistoryWasNotShow("b"));
    EXPECT_FALSE(info.HistoryWasNotShow("a"));
    info.KillSomeHistory("never");
    EXPECT_EQ(info.getLocalString("LastHistory", ""), "a");

    info.ShowHint("h1");
    EXPECT_TRUE(info.HintWasShowed("h1"));
    EXPECT_TRUE(info.IsHintDone("h1"));
    EXPECT_FALSE(info.IsHintDone("h2"));
    info.HintClear("h1");
    EXPECT_FALSE(info.HintWasShowed("h1"));
    // With hints turned off a hint counts as done even if it was not shown, which is why h2 now
    // answers true.
    info.setLocalBool("HintsEnabled", false);
    EXPECT_TRUE(info.IsHintDone("h2"));
}

TEST_F(GameInfoProfiles, SavedSlotsHoldCopies)
{
    info.AddNewPlayer("Ann");
    TiXmlElement level("SavedLevel");
    level.SetAttribute("type", "match3");
    info.SetSavedLevel(&level);
    // The caller's element is changed after it was stored. The slot still answers match3, so it
    // holds a copy and the element may live on the stack.
    level.SetAttribute("type", "changed");
    EXPECT_EQ(info.GetSavedLevelType(), "match3");

    TiXmlElement quest("SavedQuest");
    info.SetSavedQuest(&quest);
    // A quest without the nameQuest attribute gives an empty name, not an error.
    EXPECT_EQ(info.GetSavedQuestName(), "");
    quest.SetAttribute("nameQuest", "Q1");
    info.SetSavedQuest(&quest);
    EXPECT_EQ(info.GetSavedQuestName(), "Q1");
    EXPECT_EQ(info.GetSavedRanchISpyName(), "");

    // A null pointer empties the slot.
    info.SetSavedLevel(nullptr);
    EXPECT_EQ(info.GetSavedLevel(), nullptr);
    EXPECT_EQ(info.GetSavedLevelType(), "");
}

TEST_F(GameInfoProfiles, PlantAndLevelCounters)
{
    info.AddNewPlayer("Ann");
    info.setLocalInt("GardenLevelNumber", 9);
    info.setLocalInt("PlantBuyLevelNumber", 4);
    // 9 - 4 = 5 levels since the purchase, and the index is 9 - 1 = 8. Ann took id 0, so the next
    // ids handed out are 1 and 2.
    EXPECT_EQ(info.GetLevelsSincePlantBuy(), 5);
    EXPECT_EQ(info.GetGardenLevelIndex(), 8);
    EXPECT_EQ(info.NextUniqueId(), 1);
    EXPECT_EQ(info.NextUniqueId(), 2);
}

TEST_F(GameInfoProfiles, ContinueSavedGameWithoutItsLayersIsLogged)
{
    // No layers exist here, so both lookups fail and have to be logged without stopping the call.
    info.ContinueSavedGame();
    EXPECT_NE(log.Text().find("no layer Garden"), std::string::npos);
    EXPECT_NE(log.Text().find("no layer Shop"), std::string::npos);
}

// Keeps just the publisher of each message, which is enough to tell who was told what and in which
// order.
struct RecordingWidget : GUI::Widget {
    using GUI::Widget::Widget;
    void AcceptMessage(const Message& message) override { received.push_back(message.getPublisher()); }
    std::vector<std::string> received;
};

TEST_F(GameInfoProfiles, ContinueSavedGameTellsTheRanchAndTheHub)
{
    auto* gardenLayer = new Layer("Garden");
    auto* garden = new RecordingWidget("Garden");
    gardenLayer->AddWidget(garden);
    auto* shopLayer = new Layer("Shop");
    auto* shop = new RecordingWidget("Shop");
    shopLayer->AddWidget(shop);
    Core::guiManager().AddLayer(gardenLayer);
    Core::guiManager().AddLayer(shopLayer);
    info.ContinueSavedGame();
    EXPECT_EQ(garden->received, (std::vector<std::string>{"LoadGarden"}));
    EXPECT_EQ(shop->received, (std::vector<std::string>{"InitShop"}));
    // The manager is shared between tests, so the layers are removed once the received lists have
    // been read.
    Core::guiManager().DeleteAllLayers();
}

// ---- getRandom ------------------------------------------------------------------

struct RandomRange : gametest::ProfileTest {
    RandomRange() { SeedRandom(12345); }
};

TEST_F(RandomRange, EveryValueOncePerPassAndNoRepeatAcrossPasses)
{
    // Three draws have to give 1, 2 and 3 in some order, and the fourth starts a new pass that
    // must not begin with the last value. Chance alone could avoid a repeat once, so 50 fresh keys
    // are tried.
    for (int round = 0; round < 50; ++round) {
        const std::string key = "k" + std::to_string(round);
        std::set<int> pass;
        int last = 0;
        for (int i = 0; i < 3; ++i) {
            last = info.getRandom(key, 1, 3);
            pass.insert(last);
        }
        EXPECT_EQ(pass, (std::set<int>{1, 2, 3}));
        EXPECT_NE(info.getRandom(key, 1, 3), last);
    }
}

TEST_F(RandomRange, Ranges)
{
    struct Case {
        int low, high;
        int min, max;
    } const cases[] = {
        {4, 4, 4, 4},
        {5, 2, 5, 5},
        {-3, -1, -3, -1},
        {0, 65535, 0, 65535},
        {0, 65536, 0, 0},             // too many values: logged, answers low
        {-2147483647 - 1, 2147483647, -2147483647 - 1, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        const std::string key = "r" + std::to_string(c.low) + "_" + std::to_string(c.high);
        for (int i = 0; i < 5; ++i) {
            const int value = info.getRandom(key, c.low, c.high);
            EXPECT_GE(value, c.min);
            EXPECT_LE(value, c.max);
        }
    }
    EXPECT_NE(log.Text().find("is too large"), std::string::npos);
}

TEST_F(RandomRange, AChangedRangeNeverAnswersOldValues)
{
    // This draw leaves two values of the old range in the pass. They must be dropped when the same
    // key is asked for 10 to 12.
    info.getRandom("k", 1, 3);
    for (int i = 0; i < 10; ++i) {
        const int value = info.getRandom("k", 10, 12);
        EXPECT_GE(value, 10);
        EXPECT_LE(value, 12);
    }
}

} // namespace
