// The ranch scene's message table and default route, its progress in the
// player's record, and what the people hear while a purchase is bought.
#include "RanchControlFixture.h"

#include "people/LittlePeople.h"
#include "fauna/PurchasePoints.h"
#include "people/Tom.h"

#include <algorithm>

namespace {

using namespace ranchcontrol;
using ranchtest::Journal;

// Searches the catalogue by name and answers the index of the first match, or -1. The tests use
// the result as an index without looking at it, so the name has to exist there.
int KindOf(const Garden& garden, const std::string& name)
{
    for (std::size_t i = 0; i < garden.purchaseKinds.size(); ++i)
        if (garden.purchaseKinds[i].name == name)
            return static_cast<int>(i);
    return -1;
}

TEST_F(RanchControl, UnhandledNamesGoToTheObjectsInNameOrderThenTheBeesThenTheModesGame)
{
    Garden& garden = Build();
    LoadQuestItem();
    ranchtest::AddSearchProbe(garden);
    // The objects hear the message in each mode, while the quest item hears it only in mode 2 and
    // the search only in mode 3.
    for (int mode : {0, 1, 2, 3}) {
        garden.mode = mode;
        Journal().clear();
        garden.AcceptMessage(Message("Wave"));
        const std::vector<std::string> expected = {
            "Message A Wave",           "Message B Wave",       "Message Bed0Eur Wave", "Message BedsP1Extra Wave", "Message BedsP1Mex Wave", "Message C Wave",
            "Message Dog Wave",         "Message Gamak Wave",   "Message HouseP06Eur Wave",
            "Message Linda Wave",       "Message LittlePeople Wave", "Message Tom Wave"};
        EXPECT_EQ(Lines("Message "), expected) << mode;
        // The comparison serves as the length of the vector: one expected line in mode 2, an empty
        // list in the others.
        EXPECT_EQ(Lines("Quest "), std::vector<std::string>(mode == 2, "Quest Message QItem Wave")) << mode;
        EXPECT_EQ(Lines("ISpy "), std::vector<std::string>(mode == 3, "ISpy Message Wave")) << mode;
    }

    // A key press takes the route outside developer mode only.
    garden.mode = 0;
    Journal().clear();
    garden.AcceptMessage(Message("KeyPress", "a"));
    // One line for each of the twelve objects listed above.
    EXPECT_EQ(Lines("Message ").size(), 12u);
    gameInfo.setGlobalBool("DevMode", true);
    Journal().clear();
    garden.AcceptMessage(Message("KeyPress", "a"));
    EXPECT_TRUE(Lines("Message ").empty());
}

// A receiver that removes objects while the route runs.
class Remover : public MouseObject
{
public:
    using MouseObject::MouseObject;
    // Takes the message like any other object, then deletes B and C and erases them from the
    // garden's map while the garden is still handing the message round. The second call finds them
    // gone and does nothing.
    void AcceptMessage(const Message& message) override
    {
        MouseObject::AcceptMessage(message);
        if (!gardenInstance)
            return;
        for (const char* doomed : {"B", "C"}) {
            auto found = gardenInstance->objects.find(doomed);
            if (found != gardenInstance->objects.end()) {
                delete found->second;
                gardenInstance->objects.erase(found);
            }
        }
    }
};

TEST_F(RanchControl, TheRouteSurvivesAReceiverThatRemovesObjects)
{
    Garden& garden = Build();
    // The map holds plain pointers, so the old object is deleted before its place is given to the
    // new one.
    delete garden.objects["A"];
    garden.objects["A"] = new Remover(nullptr, "A");
    Journal().clear();
    garden.AcceptMessage(Message("Wave"));
    const std::vector<std::string> lines = Lines("Message ");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Message A Wave");
    // A is first in name order, so B was removed before its turn and must not be called through a
    // stale pointer or iterator.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Message B Wave"), 0);
    // Tom comes last among the objects: one line from him shows that the route went on to the end
    // and did not start over.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Message Tom Wave"), 1);
}

TEST_F(RanchControl, ModeMessages)
{
    Garden& garden = Build();
    garden.AcceptMessage(Message("SetDesignMode"));
    EXPECT_EQ(garden.mode, 1);
    EXPECT_FLOAT_EQ(garden.peopleAlpha, 0.999f);
    // A value between the two ends tells whether the repeated message starts the fade again;
    // already being in design mode, it must not.
    garden.peopleAlpha = 0.5f;
    garden.AcceptMessage(Message("SetDesignMode"));
    EXPECT_FLOAT_EQ(garden.peopleAlpha, 0.5f);
    // Any valid kind will do here; leaving design mode has to reset it to -1, which stands for
    // none.
    garden.hoveredKind = 4;
    garden.AcceptMessage(Message("SetNormalMode"));
    EXPECT_EQ(garden.mode, 0);
    EXPECT_EQ(garden.hoveredKind, -1);
    EXPECT_FLOAT_EQ(garden.peopleAlpha, 0.001f);

    garden.AcceptMessage(Message("HelpMode"));
    EXPECT_TRUE(garden.updateFrozen);
    garden.AcceptMessage(Message("EndHelpMode"));
    EXPECT_FALSE(garden.updateFrozen);
    garden.AcceptMessage(Message("StartMainMenuMode"));
    EXPECT_TRUE(garden.IsMainMenuMode());
    garden.AcceptMessage(Message("EndMainMenuMode"));
    EXPECT_FALSE(garden.IsMainMenuMode());

    // The search's starts: without persons the mode alone changes.
    garden.AcceptMessage(Message("StartRanchISpyWithoutPers", "Level7"));
    EXPECT_EQ(garden.mode, 3);
    // (No level file here: the search stays empty and nameless.)
    EXPECT_EQ(garden.ranchISpy.levelName, "");
    // A restart loads the level again: the items there were go.
    ranchtest::AddSearchProbe(garden);
    garden.AcceptMessage(Message("RestartRanchISpy"));
    EXPECT_EQ(garden.ranchISpy.ItemCount(), 0);
    garden.AcceptMessage(Message("FinishRanchISpy"));
    EXPECT_EQ(garden.mode, 0);
    // Handled names never reach the objects.
    EXPECT_TRUE(Lines("Message A").empty());
}

// The search carries two progress strings, and they are given different digits so that the check
// can tell which one was taken.
TEST_F(RanchControl, TheDebugStartLoadsTheLevelsProgressAndForgetsTheDesignChoices)
{
    Garden& garden = Build();
    garden.ranchISpy.gardenProgress = "12000000000000000000";
    garden.ranchISpy.premiumProgress = "33000000000000000000";
    garden.designChoices["Lantern"] = {{2, 0}, {3, 1}};
    gameInfo.SetPurchase("Lantern", {{2, 0}});

    Message start("StartRanchISpy", "Level2");
    // The value is 0 and still has its effect: the presence of the variable counts, not its
    // content.
    start.getVariables().setInt("start_debug", 0);
    garden.AcceptMessage(start);
    EXPECT_EQ(garden.mode, 3);
    // The garden's string was taken, not the premium one, and its first digits 1 and 2 became the
    // levels of kinds 0 and 1.
    EXPECT_EQ(gameInfo.GetGardenProgress(), "12000000000000000000");
    EXPECT_EQ(garden.purchaseKinds[0].level, 1);
    EXPECT_EQ(garden.purchaseKinds[1].level, 2);
    // The ranch's stored choices are gone (the record answers its default).
    EXPECT_NE(gameInfo.GetPurchase("Lantern"), (GameInfo::PurchaseList{{2, 0}}));

    // Without the value the profile is not touched.
    garden.ranchISpy.gardenProgress = "33300000000000000000";
    // The same message without the variable. The profile keeps the earlier string although the
    // search now holds another.
    garden.AcceptMessage(Message("StartRanchISpy", "Level3"));
    EXPECT_EQ(gameInfo.GetGardenProgress(), "12000000000000000000");
}

// The counts separate the steps: what belongs to applying the progress appears twice in the
// journal, and the repair of the house and the state of the bed once.
TEST_F(RanchControl, InitGardenAppliesTheProgressTwiceAndRepairsTheHouses)
{
    Garden& garden = Build();
    gameInfo.SetGardenProgress("00000000000000000000");
    garden.AcceptMessage(Message("InitGarden"));
    // "SatNearKennel" goes to the dog once per application of the progress.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Message Dog SatNearKennel"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Message Gamak Init"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Message HouseP06Eur DeleteBroken"), 1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Message Bed0Eur SetPlantsState"), 1);
    // The pair of -1 means that no choice is selected.
    EXPECT_EQ(garden.selectedChoice, DesignChoice(-1, -1));
    EXPECT_STREQ(Garden::BreakableHouse(3), "HouseP06Eur");
    EXPECT_STREQ(Garden::BreakableHouse(4), "");
}

// Only "Iter4History4" seen without the other two starts the timer at 80; the other combinations
// switch it off with -1.
TEST_F(RanchControl, CheckSoundsAlwaysResetsTheTimer)
{
    Garden& garden = Build();
    struct Case {
        bool seen54, seen44, seen45;
        float timer;
    };
    for (const Case& c : {Case{false, false, false, -1.0f}, Case{true, true, false, -1.0f},
                          Case{false, true, false, 80.0f}, Case{false, true, true, -1.0f}}) {
        // The cases share one story record, so what the previous one added has to go before the
        // next is set up.
        for (const char* history : {"Iter5History4", "Iter4History4", "Iter4History5"})
            gameInfo.KillSomeHistory(history);
        if (c.seen54)
            gameInfo.AddHistory("Iter5History4");
        if (c.seen44)
            gameInfo.AddHistory("Iter4History4");
        if (c.seen45)
            gameInfo.AddHistory("Iter4History5");
        // Neither 80 nor -1, so a message that left the timer alone would fail in every case.
        garden.tradeHouseCueTimer = 5.0f;
        garden.AcceptMessage(Message("CheckSounds"));
        EXPECT_FLOAT_EQ(garden.tradeHouseCueTimer, c.timer);
    }
    // The record outlives the test, and the last case leaves two of the stories in it.
    for (const char* history : {"Iter5History4", "Iter4History4", "Iter4History5"})
        gameInfo.KillSomeHistory(history);
}

TEST_F(RanchControl, SearchStartsSetThePersonsDialogueStatesOnlyWithPersons)
{
    // The persons of the dialogue controller are stand-ins of the person
    // classes, so the flag is seen through their dialogue state.
    Garden& garden = Build();
    Tom tom;
    LittlePeople hand;
    // The controller is given the addresses of two local objects; the remaining two persons are
    // left null and must be tolerated.
    garden.persController.LoadDialogs(&tom, &hand, nullptr, nullptr);
    // A state that neither the start nor the end of a search sets, so it shows whether the persons
    // were touched at all.
    tom.dialogState = 3;
    garden.AcceptMessage(Message("StartRanchISpyWithoutPers", "L"));
    EXPECT_EQ(tom.dialogState, 3);
    garden.AcceptMessage(Message("StartRanchISpy", "L"));
    EXPECT_EQ(tom.dialogState, 8);
    EXPECT_EQ(hand.dialogState, 8);
    garden.AcceptMessage(Message("FinishRanchISpy"));
    // Ending the search takes the persons back from state 8 to 0, not to the 3 they had before.
    EXPECT_EQ(tom.dialogState, 0);
    // The start from the shop counts as one with persons.
    garden.AcceptMessage(Message("ShopStartISpyInRanch"));
    EXPECT_EQ(hand.dialogState, 8);
    // Tom and the hand are destroyed at the end of this test, so the controller must let go of
    // their addresses first.
    garden.persController.LoadDialogs(nullptr, nullptr, nullptr, nullptr);
}

// ---- progress --------------------------------------------------------------------------------

TEST_F(RanchControl, SavingWritesOneDigitPerKindTheRainAndTheChoices)
{
    Garden& garden = Build();
    // All levels are cleared first, so that each digit not set below is known to be 0.
    for (PurchaseRecord& record : garden.purchaseKinds)
        record.level = 0;
    garden.purchaseKinds[1].level = 2;
    garden.purchaseKinds[2].level = 1;
    garden.rainCurrentStrength = 0.25f;
    garden.designChoices["Lantern"] = {{1, 0}, {2, 1}};
    garden.AcceptMessage(Message("SaveGarden"));
    // The position in the string is the index of the kind: level 2 of kind 1 is the second digit
    // and level 1 of kind 2 the third.
    EXPECT_EQ(gameInfo.GetGardenProgress(), "02100000000000000000");
    EXPECT_FLOAT_EQ(gameInfo.getLocalFloat("GardenRain", 0.0f), 0.25f);
    EXPECT_EQ(gameInfo.GetPurchase("Lantern"), (GameInfo::PurchaseList{{1, 0}, {2, 1}}));

    // Eight lantern pairs take level 2 and keep their items.
    garden.designChoices["Lantern"].clear();
    for (int i = 0; i < 8; ++i)
        garden.designChoices["Lantern"].push_back({0, i});
    // The first number of each pair becomes the new level and the second, the item, is kept: 0, 5
    // turns into 2, 5.
    garden.SetNewPurchases(2);
    const GameInfo::PurchaseList stored = gameInfo.GetPurchase("Lantern");
    ASSERT_EQ(stored.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(stored[i], (PurchaseState{2, i}));
}

// A string may be shorter than the catalogue. Kinds beyond its end keep their level, and the
// messages to the objects depend on how far it reaches.
TEST_F(RanchControl, LoadingTheProgress)
{
    Garden& garden = Build();
    struct Case {
        const char* progress;
        int butterflies;
        bool hiveNews;
    };
    // Only the digit at index 8 is set. The string needs a name of its own because the case keeps
    // just a pointer to its characters.
    const std::string hiveOnly = "00000000100000000000";
    for (const Case& c : {Case{"00000000000000000000", 5, false}, Case{hiveOnly.c_str(), 2, true},
                          Case{"", 3, false}, Case{"0000", 3, false}}) {
        // Starting from 1 makes a loaded 0 differ from a level that was not touched.
        for (PurchaseRecord& record : garden.purchaseKinds)
            record.level = 1;
        gameInfo.SetGardenProgress(c.progress);
        Journal().clear();
        garden.AcceptMessage(Message("LoadGarden"));
        EXPECT_EQ(garden.butterflyCount, c.butterflies) << c.progress;
        const std::size_t n = std::string(c.progress).size();
        // Kinds covered by the string take its digit; the others must still have the 1 given
        // above.
        for (std::size_t i = 0; i < garden.purchaseKinds.size(); ++i)
            EXPECT_EQ(garden.purchaseKinds[i].level, i < n ? c.progress[i] - '0' : 1) << c.progress << " " << i;
        // Both strings of twenty digits send the dog its message once. The empty one and the one
        // of four digits end too early for it, while the hammock is told each time.
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Message Dog SatNearKennel"), n > 4 ? 1 : 0);
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Message Gamak Init"), 1);
    }
    EXPECT_EQ(garden.birds.GroupFlags().back(), std::make_pair(0, 2));
}

TEST_F(RanchControl, AnyProgressStringIsBoundedByTheCatalogue)
{
    Garden& garden = Build();
    // The string mixes digits with a letter, a byte beyond ASCII, far more digits than are needed
    // and a zero byte at the end. Characters that are not digits count as level 0, and reading
    // must stop at the last kind.
    gameInfo.SetGardenProgress(std::string("1x2\xff") + std::string(40, '3') + std::string(1, '\0'));
    garden.LoadProgress();
    EXPECT_EQ(garden.purchaseKinds[0].level, 1);
    EXPECT_EQ(garden.purchaseKinds[1].level, 0);
    EXPECT_EQ(garden.purchaseKinds[2].level, 2);
    EXPECT_EQ(garden.purchaseKinds[3].level, 0);
    // Index 19 falls into the run of threes, which goes on past the catalogue without doing harm.
    EXPECT_EQ(garden.purchaseKinds[19].level, 3);

    // Before any rain the speed is 0: the rain's progress is left alone.
    garden.rainEnabled = true;
    garden.rainSpeed = 0.0f;
    garden.rainProgress = 0.0f;
    garden.LoadProgress();
    EXPECT_EQ(garden.rainProgress, 0.0f);
    // With a speed above zero the same call does set the progress, here to 0.5, so the zero before
    // it came from the speed alone.
    garden.rainSpeed = 0.1f;
    garden.LoadProgress();
    EXPECT_FLOAT_EQ(garden.rainProgress, 0.5f);
}

TEST_F(RanchControl, TheResetClearsTheChoicesTellsTheHubAndDeletesTheFlyingObjects)
{
    Garden& garden = Build();
    garden.designChoices["Lantern"] = {{1, 0}};
    // The garden owns what is in this list: the object is not deleted here, and the line "Delete
    // Dart" shows that the reset did it.
    garden.flyingObjects.push_back(new ranchtest::TestObject(nullptr, "Dart"));
    garden.AcceptMessage(Message("DestroyGarden"));
    EXPECT_TRUE(garden.designChoices.empty());
    EXPECT_TRUE(garden.flyingObjects.empty());
    EXPECT_EQ(Lines("Hub "), std::vector<std::string>{"Hub ClearShop"});
    EXPECT_EQ(Lines("Delete "), std::vector<std::string>{"Delete Dart"});
    // "ClearPuddle" (no puddles here) and "ChangeQuest" are rows of their
    // own: neither reaches the objects.
    EXPECT_TRUE(Lines("Message A ClearPuddle").empty());
    EXPECT_TRUE(Lines("Message A ChangeQuest").empty());

    // Without a hub the message is dropped and reported once.
    this->garden->hub = nullptr;
    // The message is sent twice so that the single log line proves the report is not repeated.
    garden.AcceptMessage(Message("DestroyGarden"));
    garden.AcceptMessage(Message("DestroyGarden"));
    EXPECT_EQ(LogCount("no hub for the message ClearShop"), 1);
}

// ---- buying ----------------------------------------------------------------------------------

TEST_F(RanchControl, TheBuyersHearOfEachStepTheDogOnlyWithTheKennel)
{
    Garden& garden = Build();
    const int kennel = KindOf(garden, "Kennel");
    garden.activeKind = KindOf(garden, "Bench");
    // The bone belongs to the garden once it is stored here, and ending the purchase has to clear
    // the pointer.
    garden.bone = new ranchtest::TestObject(nullptr, "Kost");
    garden.purchaseKinds[kennel].level = 0;
    Journal().clear();
    garden.BeginShopping();
    garden.IsBuy(0.5f);
    garden.IsBuy(0.0f);
    garden.IsBuy(2.5f);
    garden.IsBuy(3.0f);
    garden.EndBuy();
    EXPECT_EQ(garden.bone, nullptr);
    // At kennel level 0 the dog hears none of the six calls, although it is among the objects.
    EXPECT_EQ(Lines("Message Dog").size(), 0u);
    EXPECT_EQ(Lines("Message Tom"),
              (std::vector<std::string>{"Message Tom BeginShopping", "Message Tom IsBuy", "Message Tom IsBuy",
                                        "Message Tom IsBuy", "Message Tom IsBuy", "Message Tom EndBuy"}));

    garden.purchaseKinds[kennel].level = 1;
    Journal().clear();
    // There is no bone this time, so ending a purchase must also work with a null pointer.
    garden.EndBuy();
    // The buyers have an order of their own, not that of the names, where the dog would come
    // first. Objects such as Linda are not told at all.
    EXPECT_EQ(Lines("Message "), (std::vector<std::string>{"Message LittlePeople EndBuy", "Message Tom EndBuy",
                                                           "Message Dog EndBuy"}));

    // Strong rain: nothing at all, the bone stays.
    garden.bone = new ranchtest::TestObject(nullptr, "Kost");
    // Both values are needed for strong rain: the flag that it rains and a strength, here 0.9,
    // that is high enough.
    garden.raining = true;
    garden.rainStrength = 0.9f;
    Journal().clear();
    garden.BeginShopping();
    garden.IsBuy(1.0f);
    garden.EndBuy();
    EXPECT_NE(garden.bone, nullptr);
    EXPECT_TRUE(Lines("Message ").empty());
    garden.raining = false;
}

// Records the texts the people are given.
class TextObject : public MouseObject
{
public:
    using MouseObject::MouseObject;
    // Keeps only the text that came with the message and does not call the base class, so each
    // call leaves one line starting with "Text".
    void AcceptMessage(const Message& message) override { Journal().push_back("Text " + message.getData()); }
};

TEST_F(RanchControl, TheBuyPauseIsWrittenShort)
{
    Garden& garden = Build();
    delete garden.objects["Tom"];
    garden.objects["Tom"] = new TextObject(nullptr, "Tom");
    // Up to six significant digits are written, without trailing zeros or a bare point: 2.5 stays
    // "2.5", 3.0 becomes "3" and a third "0.333333".
    for (auto c : {std::make_pair(2.5f, "2.5"), std::make_pair(3.0f, "3"), std::make_pair(0.0f, "0"),
                   std::make_pair(0.5f, "0.5"), std::make_pair(1.0f / 3.0f, "0.333333")}) {
        Journal().clear();
        garden.IsBuy(c.first);
        EXPECT_EQ(Lines("Text "), std::vector<std::string>{std::string("Text ") + c.second});
    }
}

TEST_F(RanchControl, BirdPerchesOfAPurchase)
{
    Garden& garden = Build();
    // The sets carry the keys the garden looks for: the plain name for a simple purchase, and the
    // name with the item number for a lantern. Bench is set 0 and Lantern2 set 1 below.
    for (const char* name : {"Bench", "Lantern2"}) {
        PurchasePoints set;
        set.name = name;
        set.enabled = true;
        garden.birdPoints.sets.push_back(set);
    }
    // "Bench" at level 0, nothing picked: no set changes, the birds still go.
    garden.activeKind = KindOf(garden, "Bench");
    garden.purchaseKinds[garden.activeKind].level = 0;
    garden.SetBirdPerchesForPurchase(true, 1, "");
    EXPECT_TRUE(garden.birdPoints.sets[0].enabled);
    EXPECT_EQ(garden.birds.SetMessages().back(), std::make_pair(std::string("Bench"), 1));
    garden.purchaseKinds[garden.activeKind].level = 2;
    // At level 2 the bench is really there, so its perches are switched off while the birds are
    // sent away; the call with false switches them on again.
    garden.SetBirdPerchesForPurchase(true, 1, "");
    EXPECT_FALSE(garden.birdPoints.sets[0].enabled);
    garden.SetBirdPerchesForPurchase(false, 1, "");
    EXPECT_TRUE(garden.birdPoints.sets[0].enabled);
    // Three calls but two messages: giving the perches back tells the birds nothing.
    EXPECT_EQ(garden.birds.SetMessages().size(), 2u);

    // The lantern's choice (0, 2): the key Lantern2, its set unchanged.
    garden.designChoices["Lantern"] = {{0, 0}, {0, 1}, {0, 2}};
    // The second number of the choice, 2, makes the key Lantern2. The first is the level, and at 0
    // the set is left alone just as for the bench.
    garden.selectedChoice = DesignChoice(0, 2);
    garden.SetBirdPerchesForPurchase(true, 1, "Lantern");
    EXPECT_TRUE(garden.birdPoints.sets[1].enabled);
    EXPECT_EQ(garden.birds.SetMessages().back(), std::make_pair(std::string("Lantern2"), 1));
    // The same item at level 1 has the same key, but now its set is switched off.
    garden.selectedChoice = DesignChoice(1, 2);
    garden.SetBirdPerchesForPurchase(true, 1, "Lantern");
    EXPECT_FALSE(garden.birdPoints.sets[1].enabled);
}

} // namespace
