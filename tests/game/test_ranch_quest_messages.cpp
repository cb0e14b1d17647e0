// The ranch scene's quest and story messages, with persons that record what
// they are asked, objects and a hub that record what they hear, and a Lua
// state for the letter's script function.
#include "fauna/Dog.h"
#include "base/GameGlobals.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "RanchControlFixture.h"
#include "people/Tom.h"

#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GuiBindings.h"

extern "C" {
#include <lua.h>
}

#include <fstream>
#include <sstream>

namespace {

using ranchcontrol::RanchControl;
using ranchcontrol::TestGarden;
using ranchtest::Journal;

// The persons, phones and hubs below write to one shared journal, so its order is the order of the
// calls across them. Tests pick out a group by its first word, as in Lines("Person "), so a new
// recorder needs a prefix that no existing filter matches by accident.
void Note(const std::string& line) { Journal().push_back(line); }

// The persons write "Person <name> <what>" into the journal.
class RecordingTom : public Tom
{
public:
    void AcceptMessage(const Message& m) override { Note("Person Tom " + m.getPublisher()); }
    // The flag is written as "all" or "one" because the tests tell the two apart: going to a quest
    // item expects "all", the end of a story expects "one".
    void FastFinishCurrentBehaviuor(bool all) override { Note(std::string("Person Tom finish ") + (all ? "all" : "one")); }
    void FindQuestItem(int quest, const std::string& item) override
    {
        Note("Person Tom find " + std::to_string(quest) + " " + item);
    }
    void UseQuestItem(int quest, const std::string& to, const std::string& from) override
    {
        Note("Person Tom use " + std::to_string(quest) + " " + from + " on " + to);
    }
    // Answers from the flag below, so a test can turn off Tom's walking and take the path where
    // the item is handed back by a later update.
    bool WalksToQuestItems() const override { return walks; }
    bool walks = true;
};

// Writes under "Vurir", the name by which "EndWaitPerson" addresses this person, not under the
// class name.
class RecordingHand : public LittlePeople
{
public:
    void AcceptMessage(const Message& m) override { Note("Person Vurir " + m.getPublisher()); }
    void FastFinishCurrentBehaviuor(bool all) override
    {
        Note(std::string("Person Vurir finish ") + (all ? "all" : "one"));
    }
    void TakeNewspaper() override { Note("Person Vurir take newspaper"); }
    void ReadNewspaper() override { Note("Person Vurir read newspaper"); }
};

class RecordingLinda : public Linda
{
public:
    void AcceptMessage(const Message& m) override { Note("Person Linda " + m.getPublisher()); }
    void FastFinishCurrentBehaviuor(bool all) override
    {
        Note(std::string("Person Linda finish ") + (all ? "all" : "one"));
    }
    // The note comes before the base call, so whatever the base class does in turn is written
    // after it. The "EndHistory" test relies on this when it expects "active off" ahead of "finish
    // one".
    void SetActiveLinda(bool on) override
    {
        Note(std::string("Person Linda active ") + (on ? "on" : "off"));
        Linda::SetActiveLinda(on);
    }
};

class RecordingDog : public Dog
{
public:
    void AcceptMessage(const Message& m) override { Note("Person Dog " + m.getPublisher()); }
    void FastFinishCurrentBehaviuor(bool all) override { Note(std::string("Person Dog finish ") + (all ? "all" : "one")); }
};

// Records the name and the float "pause" it is sent.
class PhoneProbe : public ranchtest::TestObject
{
public:
    using TestObject::TestObject;
    void AcceptMessage(const Message& m) override
    {
        const auto& values = m.getVariables().values();
        // The value is looked up by presence, so a message without a pause gives a line without a
        // number, such as "Phone Phone2 StartDzin". A pause of 0 is still written, as
        // "StartDisappear 0". A pause that is present but not a float would make boost::get throw.
        const auto pause = values.find("pause");
        std::ostringstream line;
        line << "Phone " << name << " " << m.getPublisher();
        if (pause != values.end())
            line << " " << boost::get<float>(pause->second);
        Note(line.str());
    }
};

// A hub that notes how many lines the quest's recording items had written
// when a message came.
class OrderHub : public GUI::Widget
{
public:
    OrderHub() : GUI::Widget("Shop") {}
    void AcceptMessage(const Message& m) override
    {
        // rfind with position 0 can match at the start only, so this counts the lines that begin
        // with "Quest ". If the item's "Quest Delete QItem" is already in the journal when the hub
        // hears "FinishQuest", the line reads "Hub FinishQuest after 1"; had the hub been told
        // first, it would read "after 0".
        const auto quest = std::count_if(Journal().begin(), Journal().end(),
                                         [](const std::string& line) { return line.rfind("Quest ", 0) == 0; });
        Note("Hub " + m.getPublisher() + " after " + std::to_string(quest));
    }
    Garden* garden = nullptr;
};

// A hub that, like the game's, passes what it does not handle back to the
// ranch.
class EchoHub : public GUI::Widget
{
public:
    EchoHub() : GUI::Widget("Shop") {}
    void AcceptMessage(const Message& m) override
    {
        // Noted before the message is passed back, so a message that made the hub speak again
        // would show as a second line.
        Note("Hub " + m.getPublisher());
        if (garden)
            garden->AcceptMessage(m);
    }
    // While this is null the hub records and passes nothing back.
    Garden* garden = nullptr;
};

// The objects the quest and story rows address.
const char* const kQuestObjects[] = {"DoorOldLeft", "DoorOldRight", "Bed0Mex", "Bed0Amer", "Bed1Mex", "Bed1Amer",
                                     "Bed1Eur",     "Chicken1",     "Chicken2", "Induk",   "BenchP0Mex",
                                     "BenchP1Mex"};

class RanchQuest : public RanchControl
{
protected:
    // The body runs before the members are destroyed, so the garden goes while the four persons
    // still exist. The quest name and the glints are emptied too, so that a later test does not
    // start with the ones left here.
    ~RanchQuest() override
    {
        garden.reset();
        gameInfo.setLocalString("QuestName", "");
        GlintNames.clear();
    }

    // The ranch with the quest objects, the phones and the bench bought at
    // level 1 ("Mex").
    TestGarden& BuildQuestRanch()
    {
        // Build() already brings some objects: "Bed0Eur" and "Gamak" are not in the list above,
        // yet the tests expect messages to reach them.
        TestGarden& g = Build();
        for (const char* name : kQuestObjects)
            g.objects[name] = new ranchtest::TestObject(nullptr, name);
        // There is no "Phone3" on purpose of the phone test, which needs a house level without a
        // phone object.
        for (const char* name : {"Phone0", "Phone2"})
            g.objects[name] = new PhoneProbe(nullptr, name);
        g.purchaseKinds[9].level = 1;
        // Emptied last, so that lines written while the ranch is built do not count in the tests.
        Journal().clear();
        return g;
    }

    std::vector<int> DialogueStates() const
    {
        // The order is Tom, Vurir, Linda, dog; returning a vector lets one comparison check the
        // four together.
        return {tom.dialogState, hand.dialogState, linda.dialogState, dog.dialogState};
    }

    // Built before the scene, so that its dialogue controller knows them.
    RecordingTom tom;
    RecordingHand hand;
    RecordingLinda linda;
    RecordingDog dog;
};

// In the checks, a list with several entries stands in its own parentheses, because the
// preprocessor splits macro arguments at commas inside braces. A list with one entry can do
// without them.
typedef std::vector<std::string> Strings;

// ---- the quest's course --------------------------------------------------------------------

TEST_F(RanchQuest, StartQuestPreparesTheRanchForEachOfTheFiveQuests)
{
    // One row per quest name. The objects are the expected "Message" lines in exact order, so an
    // extra, missing or swapped message fails the row.
    struct Case {
        const char* quest;
        int opened; // the walk grid's quest, -1 for none
        Strings objects;
    };
    // The walk grid's number counts from zero: "Iter1History2" opens 0 and "Iter5History1" opens
    // 4. The last row is a name outside the five: quest mode, help and name are still set, but no
    // object is told and nothing is opened for Tom.
    const Case cases[] = {
        {"Iter1History2", 0, {}},
        {"Iter2History1",
         1,
         {"Message DoorOldLeft Lock", "Message DoorOldRight Lock", "Message Bed0Mex StartQuest2",
          "Message Bed0Amer StartQuest2", "Message Bed0Eur StartQuest2"}},
        {"Iter3History1", 2, {}},
        {"Iter4History1",
         3,
         {"Message Chicken1 StartQuest", "Message BenchP0Mex BenchPrepareForQuest",
          "Message BenchP1Mex BenchPrepareForQuest"}},
        {"Iter5History1",
         4,
         {"Message Chicken1 StartQuest5", "Message Chicken2 StartQuest5", "Message Induk StartQuest5",
          "Message Bed1Mex StartQuest2", "Message Bed1Amer StartQuest2", "Message Bed1Eur StartQuest2"}},
        {"SomeOtherQuest", -1, {}},
    };
    Garden& g = BuildQuestRanch();
    // One garden serves all rows, so the fields are first set to values that differ from the
    // expected ones: mode 0 against 2, timer 7 against 0, dialogue state 0 against 7. Without this
    // a row could pass on what the row before it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        g.mode = 0;
        g.showQuestHelp = false;
        g.questHintTimer = 7.0f;
        tom.questTransparent = false;
        tom.questNumber = -5;
        // The casts give the list a single element type, which the braced list needs, since the
        // four persons are of different classes.
        for (PeopleParent* person : {static_cast<PeopleParent*>(&tom), static_cast<PeopleParent*>(&hand),
                                     static_cast<PeopleParent*>(&linda), static_cast<PeopleParent*>(&dog)})
            person->dialogState = 0;
        // A leftover glint that the message has to remove; the check at the end of the loop would
        // prove nothing on an empty collection.
        GlintNames["Stale"] = 1;
        Journal().clear();

        g.AcceptMessage(Message("StartQuest", c.quest));
        EXPECT_EQ(g.mode, 2);
        EXPECT_TRUE(g.showQuestHelp);
        EXPECT_EQ(g.questController.questName, c.quest);
        EXPECT_EQ(gameInfo.getLocalString("QuestName", "-"), c.quest);
        EXPECT_FLOAT_EQ(g.questHintTimer, 0.0f);
        EXPECT_EQ(DialogueStates(), (std::vector<int>{7, 7, 7, 7}));
        // The comparison is exact, so it also shows that starting a quest tells none of the
        // recorded persons to finish what they are doing.
        EXPECT_EQ(Lines("Person "), Strings{"Person Vurir HideLeyka"});
        EXPECT_EQ(Lines("Message "), c.objects);
        EXPECT_EQ(tom.questTransparent, c.opened >= 0);
        // For the unknown quest the number is not checked; the row asks just that Tom stays
        // non-transparent.
        if (c.opened >= 0) {
            EXPECT_EQ(tom.questNumber, c.opened);
        }
        EXPECT_TRUE(GlintNames.empty());
    }
}

TEST_F(RanchQuest, StartQuestEdgesTheMainMenuAndTheFourthQuestWithoutABench)
{
    Garden& g = BuildQuestRanch();
    // In the main menu the persons keep their dialogue states.
    g.mainMenuMode = true;
    // 3 is neither the quest's 7 nor the idle 0, so a write of either value would be seen.
    tom.dialogState = 3;
    g.AcceptMessage(Message("StartQuest", "Iter3History1"));
    EXPECT_EQ(tom.dialogState, 3);
    EXPECT_EQ(g.mode, 2);

    // The fourth quest without a bench prepares no bench, and the tutorial's
    // glints still go.
    g.mainMenuMode = false;
    // Level 0 stands for no bench. The table in the test above runs the same quest at level 1 and
    // expects two further lines for the bench parts.
    g.purchaseKinds[9].level = 0;
    GlintNames["BenchP0Mex"] = 1;
    Journal().clear();
    g.AcceptMessage(Message("StartQuest", "Iter4History1"));
    EXPECT_EQ(Lines("Message "), Strings{"Message Chicken1 StartQuest"});
    EXPECT_TRUE(GlintNames.empty());

    // "BenchStartAction" reaches both bench parts only with a bench.
    Journal().clear();
    // The bench objects exist in this ranch, so the silence comes from the level and not from a
    // missing object.
    g.AcceptMessage(Message("BenchStartAction", "sit"));
    EXPECT_TRUE(Lines("Message ").empty());
    g.purchaseKinds[9].level = 1;
    g.AcceptMessage(Message("BenchStartAction", "sit"));
    EXPECT_EQ(Lines("Message "),
              (Strings{"Message BenchP0Mex BenchStartAction", "Message BenchP1Mex BenchStartAction"}));
}

TEST_F(RanchQuest, FinishQuestLeavesQuestModeAndChangeQuestStaysInIt)
{
    TestGarden& g = BuildQuestRanch();
    OrderHub hub;
    hub.garden = &g;
    g.hub = &hub;
    // The first three quests get one item apiece in the file, so a loaded quest shows as
    // ItemCount() 1 and a removed one as 0.
    questtest::WriteQuestFile(questtest::OneItemQuest("Iter1History2") + questtest::OneItemQuest("Iter2History1") +
                              questtest::OneItemQuest("Iter3History1"));
    for (const char* quest : {"Iter1History2", "Iter2History1"}) {
        SCOPED_TRACE(quest);
        g.AcceptMessage(Message("StartQuest", quest));
        EXPECT_EQ(g.questController.ItemCount(), 1);
        Journal().clear();
        // Taken after "StartQuest", so the difference below counts the choices made by the finish
        // alone.
        const int choices = g.megaTree.StateChoices();

        // The quest's items go before the hub hears of the end.
        g.AcceptMessage(Message("FinishQuest"));
        EXPECT_EQ(g.questController.ItemCount(), 0);
        // The journal was cleared after the start, so the 1 is a line written by this finish: the
        // removal of the quest's item.
        EXPECT_EQ(Lines("Hub "), Strings{"Hub FinishQuest after 1"});
        EXPECT_EQ(g.mode, 0);
        EXPECT_FALSE(g.showQuestHelp);
        EXPECT_EQ(DialogueStates(), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_FLOAT_EQ(g.questHintTimer, -1.0f);
        EXPECT_FALSE(tom.questTransparent);
        // The two chickens and Induk are told of the end whichever quest ran, even after
        // "Iter1History2", whose start sends no object a message. "Gamak Init" comes last.
        EXPECT_EQ(Lines("Message "), (Strings{"Message Chicken1 EndQuest", "Message Chicken2 EndQuest",
                                             "Message Induk EndQuest", "Message Gamak Init"}));
        // Only the first quest's end chooses the tree's state again.
        EXPECT_EQ(g.megaTree.StateChoices() - choices, std::string(quest) == "Iter1History2" ? 1 : 0);
    }

    g.AcceptMessage(Message("StartQuest", "Iter3History1"));
    Journal().clear();
    g.AcceptMessage(Message("ChangeQuest"));
    // The item is removed as at a finish, but the hub is not told, the mode and dialogue states
    // stay, and "Gamak Init" is missing from the object messages below.
    EXPECT_EQ(Lines("Quest "), Strings{"Quest Delete QItem"});
    EXPECT_TRUE(Lines("Hub ").empty());
    EXPECT_EQ(g.mode, 2);
    EXPECT_TRUE(g.showQuestHelp);
    EXPECT_EQ(DialogueStates(), (std::vector<int>{7, 7, 7, 7}));
    EXPECT_FLOAT_EQ(g.questHintTimer, -1.0f);
    EXPECT_FALSE(tom.questTransparent);
    EXPECT_EQ(Lines("Message "), (Strings{"Message Chicken1 EndQuest", "Message Chicken2 EndQuest",
                                         "Message Induk EndQuest"}));
    // The next quest loads in quest mode.
    g.AcceptMessage(Message("StartQuest", "Iter4History1"));
    EXPECT_EQ(g.questController.questName, "Iter4History1");
}

TEST_F(RanchQuest, AFinishQuestThatTheHubPassesBackIsDropped)
{
    TestGarden& g = BuildQuestRanch();
    EchoHub hub;
    hub.garden = &g;
    g.hub = &hub;
    // The second round shows that dropping the returned message does not outlast the finish: if
    // the ranch went on ignoring "FinishQuest", the hub would hear nothing and the mode would stay
    // 2.
    for (int round = 0; round < 2; ++round) {
        g.AcceptMessage(Message("StartQuest", "Iter3History1"));
        Journal().clear();
        g.AcceptMessage(Message("FinishQuest"));
        EXPECT_EQ(Lines("Hub "), Strings{"Hub FinishQuest"});
        // One "Init" per round means the finish ran once, although the message reached the ranch
        // twice.
        EXPECT_EQ(Lines("Message Gamak"), Strings{"Message Gamak Init"});
        EXPECT_EQ(g.mode, 0);
    }
    // Two rounds, two dropped messages, one log line: the report is made once.
    EXPECT_EQ(LogCount("FinishQuest came back from the hub"), 1);
}

// ---- Tom and the quest items -------------------------------------------------------------------

TEST_F(RanchQuest, TomFindsAndUsesTheItemsOfThePlayersQuest)
{
    Garden& g = BuildQuestRanch();
    // Both lists are compared with the whole journal, not with a filtered part, so they fix the
    // order too: Tom stops first, then the doors unlock, then he is sent to the item.
    struct Case {
        const char* quest;
        const char* from;
        const char* to;
        Strings used;  // after "GoToUseItem"
        Strings found; // after "GoToFindItem" "Grabli"
    };
    const Case cases[] = {
        {"Iter2History1", "MagnitNaVerevke", "Rodnik",
         {"Person Tom finish all", "Message DoorOldLeft UnLock", "Message DoorOldRight UnLock",
          "Person Tom use 1 MagnitNaVerevke on Rodnik"},
         {"Person Tom finish all", "Person Tom find 1 Grabli"}},
        // Another pair, or the pair in another quest, leaves the doors locked.
        {"Iter2History1", "MagnitNaVerevke", "Kolodec",
         {"Person Tom finish all", "Person Tom use 1 MagnitNaVerevke on Kolodec"},
         {"Person Tom finish all", "Person Tom find 1 Grabli"}},
        {"Iter3History1", "MagnitNaVerevke", "Rodnik",
         {"Person Tom finish all", "Person Tom use 2 MagnitNaVerevke on Rodnik"},
         {"Person Tom finish all", "Person Tom find 2 Grabli"}},
        {"Iter1History2", "Lopata", "Gryadka", {"Person Tom finish all", "Person Tom use 0 Lopata on Gryadka"},
         {"Person Tom finish all", "Person Tom find 0 Grabli"}},
        {"Iter5History1", "Lopata", "Gryadka", {"Person Tom finish all", "Person Tom use 4 Lopata on Gryadka"},
         {"Person Tom finish all", "Person Tom find 4 Grabli"}},
        // No quest of the five: Tom has stopped, and nothing else happens.
        {"", "MagnitNaVerevke", "Rodnik", {"Person Tom finish all"}, {"Person Tom finish all"}},
        {"Iter9History9", "MagnitNaVerevke", "Rodnik", {"Person Tom finish all"}, {"Person Tom finish all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quest);
        // The name is stored directly, without "StartQuest", so Tom's quest number has to come
        // from it: "Iter2History1" gives the 1 in "Person Tom use 1". It also keeps the start's
        // own messages out of the journal.
        gameInfo.setLocalString("QuestName", c.quest);
        Journal().clear();
        Message use("GoToUseItem");
        use.getVariables().setString("from", c.from);
        use.getVariables().setString("to", c.to);
        g.AcceptMessage(use);
        EXPECT_EQ(Journal(), c.used);

        Journal().clear();
        g.AcceptMessage(Message("GoToFindItem", "Grabli"));
        EXPECT_EQ(Journal(), c.found);
    }
    // Each unknown name is met twice, by the use and by the find. That makes 2 lines for
    // "Iter9History9", and 4 for the shorter text, which matches those of the empty name as well.
    EXPECT_EQ(LogCount("No such Quest: Iter9History9"), 2);
    EXPECT_EQ(LogCount("No such Quest: "), 4);
}

TEST_F(RanchQuest, WithoutATomWhoWalksTheItemComesBackInTheNextUpdate)
{
    TestGarden& g = BuildQuestRanch();
    // Its garden stays null, so this hub just records and cannot send "UnLockQuest" back into the
    // ranch.
    EchoHub hub;
    g.hub = &hub;
    gameInfo.setLocalString("QuestName", "Iter1History2");
    tom.walks = false;
    g.AcceptMessage(Message("GoToFindItem", "Grabli"));
    Message use("GoToUseItem");
    use.getVariables().setString("from", "Lopata");
    use.getVariables().setString("to", "Gryadka");
    g.AcceptMessage(use);
    // Nothing comes back inside the click that asked.
    EXPECT_TRUE(Lines("Person Tom find").empty());
    EXPECT_TRUE(Lines("Person Tom use").empty());
    EXPECT_TRUE(Lines("Hub ").empty());
    // Both requests wait in the queue; neither replaces the other.
    ASSERT_EQ(g.questHandBacks.size(), 2u);
    EXPECT_EQ(LogCount("no Tom walks to Grabli; Find Quest Item comes back in the next update"), 1);
    EXPECT_EQ(LogCount("no Tom walks to Gryadka; Use Quest Item comes back in the next update"), 1);

    // One update empties the whole queue. Of the two messages handed back, the find is the one
    // that makes the hub hear "UnLockQuest", so a single hub line is expected.
    g.Update(1.0f / 60.0f);
    EXPECT_TRUE(g.questHandBacks.empty());
    EXPECT_EQ(Lines("Hub "), Strings{"Hub UnLockQuest"}) << "the find's row ran";
    // A second update must not hand the items back again, so the count of hub lines stays at 1.
    g.Update(1.0f / 60.0f);
    EXPECT_EQ(Lines("Hub ").size(), 1u);
}

TEST_F(RanchQuest, TheItemValuesAreReadByPresenceAndKind)
{
    Garden& g = BuildQuestRanch();
    gameInfo.setLocalString("QuestName", "Iter2History1");
    Message use("GoToUseItem");
    // "to" is present but holds a number, and "from" is missing. Both are read as empty text,
    // which gives the two spaces in "use 1  on ". Neither case may throw, and the doors stay
    // locked because the pair does not match.
    use.getVariables().setInt("to", 5);
    EXPECT_NO_THROW(g.AcceptMessage(use));
    EXPECT_EQ(Lines("Person Tom use"), Strings{"Person Tom use 1  on "});
    EXPECT_TRUE(Lines("Message ").empty());
}

// ---- the quest controller and the hint timer -------------------------------------------------------

TEST_F(RanchQuest, QuestMessagesReachTheQuestControllerAndSetTheHintTimer)
{
    TestGarden& g = BuildQuestRanch();
    OrderHub hub;
    hub.garden = &g;
    g.hub = &hub;
    LoadQuestItem();
    QuestItem* item = g.questController.FindItem("QItem");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->toolTip);
    // Gives the item a known status, so that a change made by "Set Status To Item" can be told
    // from no change.
    g.questController.RegisterItemStatus("QItem", "find item", "not found");
    lua_State* L = Core::OpenLuaState();
    Core::RegisterMessageScriptClasses(L);
    // QTest adds the name of each message it receives to QLog, which the loop reads back. The
    // message classes must be registered first, or m:getPublisher() could not be called from Lua.
    RunLuaString("QLog = '' function QTest(m) QLog = QLog .. m:getPublisher() .. ';' end");
    // A fixed seed makes the timer's draws the same in each run, so a failure can be repeated.
    SeedRandom(63);
    struct Case {
        const char* name;
        const char* seen; // what the quest did; "" nothing
        float low, high;  // the hint timer's range; low == high: left alone
    };
    // (Saving the quest's progress writes the items' states, which this
    // quest's item keeps none of.)
    const Case cases[] = {
        {"OnEndFlyFindedQuestItem", "script OnEndFlyFindedQuestItem;", 3, 3},
        {"Set Status To Item", "status seen", 3, 3},
        {"Sent Message To Script", "script PersMessage;", 3, 3},
        {"Quest Command", "Quest Message QItem Poke", 3, 3},
        {"Find Quest Item", "Quest Message QItem Find Quest Item", 20, 30},
        {"Script Quest Command", "Quest Message QItem Script Quest Command", 20, 30},
        {"Use Quest Item", "Quest Message QItem Use Quest Item", 20, 30},
        {"HideAllQuestToolTips", "tip hidden", 3, 3},
        {"HideAllQuestToolTipsNow", "tip hidden", 3, 3},
        {"SaveQuestProgress", "", 3, 3},
        {"ConsiderMouse", "mouse", 3, 3},
        {"QuestUpdateTimer", "", 20, 30},
        {"ShopStartQuest", "", 15, 25},
    };
    Strings hubLines;
    // In every mode, and many draws of the timer.
    for (int round = 0; round < 40; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The remainder runs through modes 0 to 3, so the 40 rounds give ten in each mode.
            g.mode = round % 4;
            // 3 lies outside both ranges, 20 to 30 and 15 to 25, so a row that should set the
            // timer but does not is caught.
            g.questHintTimer = 3.0f;
            g.questController.considerMouse = false;
            g.questController.itemStatus["QItem"].status = "not found";
            item->toolTip->shown = item->toolTip->updatedSinceShow = true;
            RunLuaString("QLog = ''");
            Journal().clear();
            // One message carries the values for the whole table: "Poke" is what "Quest Command"
            // passes on to the item, and "seen" is the new status.
            Message m(c.name);
            m.getVariables().setString("to", "QItem");
            m.getVariables().setString("message", "Poke");
            m.getVariables().setString("name", "QItem");
            m.getVariables().setString("status", "seen");
            g.AcceptMessage(m);

            // The effects found are joined into one text, so a row fails on an effect it should
            // not have as well as on a missing one.
            std::string seen;
            for (const std::string& line : Lines("Quest "))
                seen += line;
            lua_getglobal(L, "QLog");
            // Copied into a std::string before the pop, since Lua keeps the characters valid only
            // while the value is on the stack. A null result becomes empty text.
            const std::string script = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            if (!script.empty())
                seen += "script " + script;
            if (g.questController.itemStatus["QItem"].status != "not found")
                seen += "status " + g.questController.itemStatus["QItem"].status;
            if (!item->toolTip->shown)
                seen += "tip hidden";
            if (g.questController.considerMouse)
                seen += "mouse";
            EXPECT_EQ(seen, c.seen);
            // Kept outside the loop because the journal is cleared for each message. The check
            // after the loop expects 40 lines, one per round, so a single row of the table speaks
            // to the hub.
            for (const std::string& line : Lines("Hub "))
                hubLines.push_back(line);
            if (c.low == c.high) {
                EXPECT_FLOAT_EQ(g.questHintTimer, 3.0f);
            } else {
                // The upper bound is excluded: a timer of exactly 20 passes a 20 to 30 row, one of
                // exactly 30 does not.
                EXPECT_GE(g.questHintTimer, c.low);
                EXPECT_LT(g.questHintTimer, c.high);
            }
        }
    Core::CloseLuaState();
    // The hub hears "UnLockQuest" before the quest's item hears the message.
    EXPECT_EQ(hubLines, Strings(40, "Hub UnLockQuest after 0"));
    // "ShopStartQuest" sets the persons' dialogue states.
    EXPECT_EQ(DialogueStates(), (std::vector<int>{7, 7, 7, 7}));

    g.AcceptMessage(Message("SetShowQuestHelp"));
    EXPECT_TRUE(g.showQuestHelp);
    g.AcceptMessage(Message("SetNotShowQuestHelp"));
    EXPECT_FALSE(g.showQuestHelp);
    Journal().clear();
    // The name changes on the way: the object hears "QuestJump". "Chicken2" exists too and must
    // not hear it.
    g.AcceptMessage(Message("QuestKuricaJump"));
    EXPECT_EQ(Lines("Message "), Strings{"Message Chicken1 QuestJump"});
}

// ---- stories ---------------------------------------------------------------------------------------

TEST_F(RanchQuest, StoriesMoveThePersons)
{
    Garden& g = BuildQuestRanch();
    g.lindaActive = true;
    // Far from the place where the story puts Tom, so the two checks below prove that he was
    // moved.
    tom.x = tom.y = 5.0f;
    g.AcceptMessage(Message("StartHistory"));
    EXPECT_FALSE(g.lindaActive);
    EXPECT_FLOAT_EQ(tom.x, 512.0f);
    EXPECT_FLOAT_EQ(tom.y, 722.0f);
    ASSERT_FALSE(tom.actions.empty());

    Journal().clear();
    g.AcceptMessage(Message("EndHistory"));
    // Linda finishes what she does as she leaves.
    EXPECT_EQ(Lines("Person "), (Strings{"Person Tom finish one", "Person Vurir finish one",
                                         "Person Linda active off", "Person Linda finish one"}));

    Journal().clear();
    // Both messages are sent before the check, so the list fixes the order of the persons' lines
    // across the two.
    g.AcceptMessage(Message("StartNewspaper"));
    g.AcceptMessage(Message("StartQuestNewspaper"));
    EXPECT_EQ(Lines("Person "),
              (Strings{"Person Vurir take newspaper", "Person Tom StartNewspaper", "Person Vurir read newspaper"}));

    g.AcceptMessage(Message("LetterReady"));
    EXPECT_EQ(g.birds.LetterBirdRequests(), 1);
}

TEST_F(RanchQuest, ThePhoneIsTheOneOfTheHousesLevel)
{
    Garden& g = BuildQuestRanch();
    // The level is the number at the end of the object's name: 2 addresses "Phone2", and 0 further
    // down addresses "Phone0". Taking and dropping the phone become "StartDisappear" with pause 0
    // and "StartAppear" with pause 0.2.
    g.purchaseKinds[19].level = 2;
    g.AcceptMessage(Message("PhoneCall"));
    g.AcceptMessage(Message("TakePhone"));
    g.AcceptMessage(Message("DropPhone"));
    g.purchaseKinds[19].level = 0;
    g.AcceptMessage(Message("PhoneCall"));
    EXPECT_EQ(Lines("Phone "), (Strings{"Phone Phone2 StartDzin", "Phone Phone2 StartDisappear 0",
                                       "Phone Phone2 StartAppear 0.2", "Phone Phone0 StartDzin"}));
    // A level without a phone object drops the message.
    g.purchaseKinds[19].level = 3;
    g.AcceptMessage(Message("PhoneCall"));
    EXPECT_EQ(LogCount("the ranch has no object Phone3"), 1);
}

TEST_F(RanchQuest, TheClosedLetterGoesToItsScriptFunction)
{
    Garden& g = BuildQuestRanch();
    lua_State* L = Core::OpenLuaState();
    // The content's own function keeps the letter's text.
    std::ifstream in(std::string(HM_SOURCE_DIR) + "/content/history.lua");
    std::stringstream script;
    script << in.rdbuf();
    // If the file could not be read, the script would be empty and LastLetter unset; the text
    // below would then be null, which EXPECT_STREQ reports as a failure without crashing.
    RunLuaString(script.str());
    g.AcceptMessage(Message("FinishLetter", "Letter3"));
    lua_getglobal(L, "LastLetter");
    const char* text = lua_tostring(L, -1);
    EXPECT_STREQ(text, "Letter3");
    // Popped after the check, because the text belongs to the value on the stack.
    lua_pop(L, 1);
    // A box with "LUA" in its caption counts as a script error, and its text is printed with the
    // failure.
    for (const auto& box : boxes.boxes)
        EXPECT_EQ(box.caption.find("LUA"), std::string::npos) << box.text;
    Core::CloseLuaState();
}

// ---- the persons' dialogues -------------------------------------------------------------------------

TEST_F(RanchQuest, TheTalkingPersonAndTheDialogueClicks)
{
    Garden& g = BuildQuestRanch();
    // Choosing Tom marks him as talking and puts the others checked here into dialogue state 5;
    // "NoBody" further down takes both back to 0.
    g.AcceptMessage(Message("SetTalkActivePerson", "Tom"));
    EXPECT_EQ(tom.talkActive, 1);
    EXPECT_EQ(hand.talkActive, 0);
    EXPECT_EQ(hand.dialogState, 5);
    EXPECT_EQ(linda.dialogState, 5);
    EXPECT_EQ(g.persController.activePerson, "Tom");

    g.AcceptMessage(Message("SetTalkActivePerson", "NoBody"));
    EXPECT_EQ(tom.talkActive, 0);
    EXPECT_EQ(hand.dialogState, 0);
    EXPECT_EQ(g.persController.activePerson, "NoBody");

    // Linda cannot be made the talking person: reported, nobody changes.
    linda.dialogState = 2;
    g.AcceptMessage(Message("SetTalkActivePerson", "Linda"));
    EXPECT_EQ(linda.dialogState, 2);
    EXPECT_EQ(g.persController.activePerson, "NoBody");
    EXPECT_EQ(LogCount("We can't set Active Person Linda"), 1);

    Journal().clear();
    // Five messages but three expected lines: "Dog" and the empty name make no person finish.
    for (const char* person : {"Vurir", "Tom", "Linda", "Dog", ""})
        g.AcceptMessage(Message("EndWaitPerson", person));
    EXPECT_EQ(Lines("Person "), (Strings{"Person Vurir finish one", "Person Tom finish one", "Person Linda finish one"}));

    // A click in a dialogue ends it and goes to the script.
    g.persController.StartDialogBetween("Vurir_Tom", "NoSuchTree", 0);
    // Set by hand, so the click finds a dialogue running whatever the start with "NoSuchTree" left
    // behind.
    g.persController.dialogState = 1;
    g.AcceptMessage(Message("ClickInDialog", "Tom"));
    EXPECT_EQ(g.persController.dialogState, 0);
    EXPECT_EQ(LogCount("PersOnClick"), 1);
}

// ---- without persons or objects -----------------------------------------------------------------------

TEST_F(RanchQuest, WithoutPersonsOrObjectsTheRowsOnlyLog)
{
    const char* const names[] = {
        "StartQuest", "FinishQuest", "ChangeQuest", "GoToFindItem", "GoToUseItem", "OnEndFlyFindedQuestItem",
        "Set Status To Item", "Sent Message To Script", "Quest Command", "Find Quest Item", "Script Quest Command",
        "Use Quest Item", "HideAllQuestToolTips", "HideAllQuestToolTipsNow", "SaveQuestProgress", "ConsiderMouse",
        "QuestUpdateTimer", "ShopStartQuest", "SetShowQuestHelp", "SetNotShowQuestHelp", "QuestKuricaJump",
        "BenchStartAction", "StartHistory", "EndHistory", "StartNewspaper", "StartQuestNewspaper", "FinishLetter",
        "LetterReady", "PhoneCall", "TakePhone", "DropPhone", "SetTalkActivePerson", "EndWaitPerson",
        "ClickInDialog"};
    TestGarden& g = Build();
    g.hub = nullptr;
    // The persons leave; the scene's objects go.
    g.persController.LoadDialogs(nullptr, nullptr, nullptr, nullptr);
    // The persons themselves live on as members of the fixture; clearing these pointers and the
    // controller's takes away the ways to reach them. A line from one of them in the journal would
    // show that some way was left.
    tomInstance = nullptr;
    littlePeopleInstance = nullptr;
    lindaInstance = nullptr;
    dogInstance = nullptr;
    // The map holds bare pointers, so clearing it would not free the objects.
    for (auto& entry : g.objects)
        delete entry.second;
    g.objects.clear();
    // With level 0 the bench rows would stop early, and the missing "BenchP1Mex" would not be
    // reported.
    g.purchaseKinds[9].level = 1;
    Journal().clear();

    // These quests address different objects: the second the doors, the fourth the bench, the
    // fifth the chickens and Induk. Three quests of two rounds send a name six times, which gives
    // the checks for a single log line their weight.
    for (const char* quest : {"Iter2History1", "Iter4History1", "Iter5History1"}) {
        gameInfo.setLocalString("QuestName", quest);
        for (int round = 0; round < 2; ++round)
            for (const char* name : names) {
                SCOPED_TRACE(name);
                // The text is the quest's name for "StartQuest" and "Tom" for the rest, so the
                // rows that name a person ask for one who is gone. The std::string makes the
                // comparison one of text and not of pointers.
                Message message(name, name == std::string("StartQuest") ? quest : "Tom");
                // Together with "Rodnik" this is the pair that unlocks the doors in
                // "Iter2History1", so "GoToUseItem" looks for the missing doors as well.
                message.getVariables().setString("from", "MagnitNaVerevke");
                message.getVariables().setString("to", "Rodnik");
                // Without this a misspelt name in the list would pass unnoticed, since a message
                // that no row handles need not throw either.
                EXPECT_TRUE(Garden::IsHandledMessage(name));
                EXPECT_NO_THROW(g.AcceptMessage(message));
            }
    }
    EXPECT_TRUE(Journal().empty());
    // One line per missing person or object, and per message name.
    for (const char* line : {"no Tom for the message GoToFindItem", "no Tom for the message StartQuest",
                             "no LittlePeople for the message HideLeyka", "no Linda for the message EndHistory",
                             "no hub for the message FinishQuest", "the ranch has no object DoorOldLeft",
                             "the ranch has no object BenchP1Mex", "the ranch has no object Phone0",
                             "no LittlePeople for the message StartQuestNewspaper"})
        EXPECT_EQ(LogCount(line), 1) << line;
}

} // namespace
