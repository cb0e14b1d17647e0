// The ranch scene's purchase messages: choosing a kind, buying, selling,
// dropping the choice, the design preview, the creatures' perches and the
// mega tree, with recording objects, persons, hub, sounds and scripts.
#include "RanchControlFixture.h"

#include "ranch/GardenFlying.h"
#include "controls/JingleController.h"
#include "people/LittlePeople.h"
#include "Match3TestSupport.h"
#include "people/Tom.h"

#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/ControllerManager.h"

#include <algorithm>
#include <map>

namespace {

using namespace ranchcontrol;
using ranchtest::Journal;

// The order is the rule here. The catalogue is written in it, so a position in this array is the
// number that SetActivePurchase takes (3 is Store, 4 is Kennel) and the place of the kind's digit
// in the garden progress. Moving an entry breaks the tests that use plain numbers.
const char* const kKinds[] = {"Beds",     "Spring",    "Fence",       "Store",     "Kennel",  "Bush",    "Road",
                              "Flowerbed", "Hive",     "Bench",       "Bridge",    "Coop",    "Windmill",
                              "Sprinkler", "FruitGarden", "Dartboard", "Lantern",  "Cowhouse", "Bower",  "House"};

// Records its messages with their texts and its highlights.
class PurchaseObject : public MouseObject
{
public:
    using MouseObject::MouseObject;
    // The journal line is "Message <object> <message name>", with the text appended after a space
    // only when there is one. Expected lines for messages without text therefore end at the
    // message name.
    void AcceptMessage(const Message& message) override
    {
        const std::string text = message.getData();
        Journal().push_back("Message " + name + " " + message.getPublisher() + (text.empty() ? "" : " " + text));
        if (message.is("Finish"))
            finished = true;
    }
    void SetHighlight(uint8_t mode, float pause) override
    {
        // The mode is cast to int because a uint8_t would be streamed as a character. The pause
        // goes through the stream's default format, so -1000.0f reads "-1000" and 0.15f reads
        // "0.15" in the expected lines.
        std::ostringstream line;
        line << "Highlight " << name << " " << int(mode) << " " << pause;
        Journal().push_back(line.str());
    }
};

// Factory with the signature Garden::SetObjectCreator takes. It hands out a bare new object; the
// last test deletes such objects itself through the scene's object map.
GardenObject* CreatePurchaseObject(const GardenXmlNode* element, const std::string& name)
{
    return new PurchaseObject(element, name);
}

class TextHub : public GUI::Widget
{
public:
    TextHub() : GUI::Widget("Shop") {}
    // Unlike the objects' lines, the space after the message name is written even for an empty
    // text, so such a line would end in a space.
    void AcceptMessage(const Message& message) override
    {
        Journal().push_back("Hub " + message.getPublisher() + " " + message.getData());
    }
};

// Stands in for a person that is not a garden object. The override records and does not pass the
// message on to Base, so none of the person's own reactions run. Lines begin with "Person", which
// keeps them apart from the "Message" lines of the garden objects called LittlePeople and Tom.
template <class Base>
struct RecordingPerson : Base {
    explicit RecordingPerson(const char* label) : label(label) {}
    void AcceptMessage(const Message& message) override
    {
        const std::string text = message.getData();
        Journal().push_back(std::string("Person ") + label + " " + message.getPublisher() +
                            (text.empty() ? "" : " " + text));
    }
    // Only the pointer is kept, so the text must outlive the person; the fixture passes string
    // literals.
    const char* label;
};

// A catalogue of the twenty kinds: level 0 "<Kind>Old", level 1 "<Kind>P1"
// and "<Kind>P1Extra", levels 2 and 3 "<Kind>P2" and "<Kind>P3"; the
// lantern has six levels and the kennel's level 2 shows the dog too.
// `renames` gives some kinds other names.
std::string Catalogue(const std::map<std::string, std::string>& renames = {})
{
    // The two sections grow side by side and are joined at the end, so each object a specimen
    // names is also declared under <Objects>.
    std::string objects = "<Objects>";
    std::string purchases = "<Purchases>";
    auto object = [&](const std::string& name) {
        objects += "<Object name=\"" + name + "\" type=\"staticTexture\" x=\"1\" y=\"1\" yBound=\"0\"/>";
    };
    // The type equals the name except for LittlePeople, whose type begins with a small letter.
    // These types and staticTexture must all have a creator registered in the fixture's
    // constructor to become recording objects.
    for (const char* person : {"LittlePeople", "Tom", "Dog", "Linda"})
        objects += std::string("<Object name=\"") + person + "\" type=\"" +
                   (std::string(person) == "LittlePeople" ? "littlePeople" : person) +
                   "\" x=\"10\" y=\"10\" yBound=\"0\"/>";
    for (const char* tool : {"Leyka", "Ball", "Box", "Shovel", "Vedro", "Gamak"})
        object(tool);
    for (const char* kind : kKinds) {
        // The lookup uses the usual name, but everything after it uses the new one. With {"Road",
        // "Gazone"} the objects become GazoneOld, GazoneP1 and so on, while the kind keeps
        // position 6.
        const auto renamed = renames.find(kind);
        const std::string name = renamed == renames.end() ? kind : renamed->second;
        // Distinct pauses let a test see where the number comes from: Store's 4 comes back in
        // "IsBuy 4" and "BackUpPanel 4", Kennel's 2.5 in "BackUpPanel 2.5".
        const std::string pause = name == "Store" ? "4" : name == "Kennel" ? "2.5" : "1";
        purchases += "<Purchase name=\"" + name + "\" buyPause=\"" + pause + "\">";
        // Levels count from 0, so six specimens make 5 the Lantern's highest level, and four make
        // 3 the highest of the others.
        const int levels = name == "Lantern" ? 6 : 4;
        for (int level = 0; level < levels; ++level) {
            const std::string base = level == 0 ? name + "Old" : name + "P" + std::to_string(level);
            purchases += "<Specimen><Object name=\"" + base + "\"/>";
            object(base);
            // Only level 1 lists two objects. Tests rely on this both for lighting a second item
            // and for asking level 2 for an item it does not have.
            if (level == 1) {
                purchases += "<Object name=\"" + base + "Extra\"/>";
                object(base + "Extra");
            }
            // Dog is already declared with the persons above, so only the reference is added and
            // no second object of that name appears.
            if (name == "Kennel" && level == 2)
                purchases += "<Object name=\"Dog\"/>";
            purchases += "</Specimen>";
        }
        purchases += "</Purchase>";
    }
    return "<Ranch>" + objects + "</Objects>" + purchases + "</Purchases></Ranch>";
}

// Fixture for a scene built on the generated catalogue. A test calls Make first, then usually
// Choose and Buy in pairs, and compares the journal, the scene's fields and the player's data. The
// active player is shared with other tests, so the constructor copies what the purchases change
// and the destructor puts it back.
class RanchPurchases : public RanchControl
{
protected:
    RanchPurchases()
    {
        // The creators have to be in place before Make builds the scene, because the objects come
        // from the catalogue by type.
        for (const char* type : {"staticTexture", "littlePeople", "Tom", "Dog", "Linda"})
            Garden::SetObjectCreator(type, &CreatePurchaseObject);
        filestest::WriteFile(folder.path / "NewPurchases.xml", "<N><Purchases name=\"Lantern\"/></N>");
        // A fixed seed makes the random choices, such as where the bought darts land, the same on
        // each run.
        SeedRandom(63);
        Core::OpenLuaState();
        // Gives trophy names their numbers. A test can set the global table trophyFor to redirect
        // a name: { Frame1 = 'Far' } makes Frame1 answer 40, while { Frame1 = 'Nothing' } finds no
        // entry and answers nil. Without the table, or without an entry in it, the name itself is
        // looked up.
        RunLuaString("function GetTrophyIdByName(name)\n"
                     "  local ids = { Frame1 = 0, Frame2 = 1, Frame3 = 2, Far = 40 }\n"
                     "  return ids[trophyFor and trophyFor[name] or name]\n"
                     "end");
        GameInfo::PlayerInfo& player = gameInfo.GetActivePlayer();
        // These are copies, not references; the destructor needs the values from before the test.
        savedValues = player.values;
        savedHints = player.shownHints;
        savedRanches = player.ranches;
        savedStatistics = player.statistics;
    }
    ~RanchPurchases() override
    {
        // The scene goes first, while the persons and the hub still exist. Left to the language,
        // hand, tom and textHub would be destroyed before garden, which belongs to a base class,
        // and the scene would outlast the hub it points to.
        garden.reset();
        hand.reset();
        tom.reset();
        Core::controllerManager().Clear();
        Core::CloseLuaState();
        // IsSaveStat is a global value and not part of the saved player data, so it is erased
        // separately; otherwise statistics would stay on for later tests.
        gameInfo.globals.erase("IsSaveStat");
        GameInfo::PlayerInfo& player = gameInfo.GetActivePlayer();
        player.values = savedValues;
        player.shownHints = savedHints;
        player.ranches = savedRanches;
        player.statistics = savedStatistics;
    }

    // The scene on the catalogue, with recording persons unless `persons`
    // is false.
    TestGarden& Make(const std::map<std::string, std::string>& renames = {}, bool persons = true)
    {
        // The catalogue must be on disk before Build makes the scene from it.
        filestest::WriteFile(folder.path / "Purchases.xml", Catalogue(renames));
        if (persons) {
            hand = std::make_unique<RecordingPerson<LittlePeople>>("Vurir");
            tom = std::make_unique<RecordingPerson<Tom>>("Tom");
        }
        TestGarden& g = Build();
        // The scene gets a plain pointer to the fixture's member. A test that wants no hub has to
        // clear it after Make.
        g.hub = &textHub;
        return g;
    }

    // Returns the position in the built catalogue, or -1 for an unknown name. Tests index
    // purchaseKinds with the result directly, so the name has to exist there; after a rename, ask
    // for the new name.
    int Kind(const std::string& name) const
    {
        for (std::size_t i = 0; i < garden->purchaseKinds.size(); ++i)
            if (garden->purchaseKinds[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // Makes the kind active and clears the journal.
    void Choose(const std::string& name)
    {
        // Needed before each Buy or Sell of a kind, since both leave no kind active. Clearing the
        // journal afterwards drops the BeginShopping lines, so what a test reads next comes from
        // its own message.
        garden->AcceptMessage(Message("SetActivePurchase", std::to_string(Kind(name))));
        Journal().clear();
    }

    // The text is the bought level counted from 0, so "0" buys level 1. The flag from_designe is
    // set only for a buy from the design strip; otherwise the message does not carry it at all.
    void Buy(const std::string& text, bool fromDesign = false)
    {
        Message buy("Buy", text);
        if (fromDesign)
            buy.getVariables().setBool("from_designe", true);
        garden->AcceptMessage(buy);
    }

    // The journal's lines with any of the prefixes, in order.
    static std::vector<std::string> Only(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> lines;
        // rfind with position 0 is a starts-with test. The break keeps a line that fits two
        // prefixes from being listed twice, and the journal's order is kept, so tests can check
        // sequences across receivers.
        for (const std::string& line : Journal())
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    lines.push_back(line);
                    break;
                }
        return lines;
    }

    TextHub textHub;
    std::unique_ptr<RecordingPerson<LittlePeople>> hand;
    std::unique_ptr<RecordingPerson<Tom>> tom;
    // The player's values, hints, statistics and ranches as they were.
    MyDataStore savedValues;
    std::set<std::string> savedHints;
    std::map<std::string, GameInfo::RanchRecord> savedRanches;
    std::map<std::string, GameInfo::Statistic> savedStatistics;
};

TEST_F(RanchPurchases, SetActivePurchaseChoosesAKindTellsTheBuyersAndKeepsItsLevel)
{
    Garden& g = Make();
    // Three different values show what moves where: the kind's own level 2 becomes
    // activeKindLevel, and the former activeKindLevel 5 becomes previousLevel.
    g.purchaseKinds[Kind("Store")].level = 2;
    g.activeKindLevel = 5;
    g.previewActive = true;
    g.AcceptMessage(Message("SetActivePurchase", "3"));
    EXPECT_EQ(g.activeKind, 3);
    EXPECT_EQ(g.previousLevel, 5);
    EXPECT_EQ(g.activeKindLevel, 2);
    EXPECT_FALSE(g.previewActive);
    EXPECT_EQ(g.previewLevel, -1);
    EXPECT_EQ(Only({"Message LittlePeople", "Message Tom", "Message Dog"}),
              (std::vector<std::string>{"Message LittlePeople BeginShopping Store", "Message Tom BeginShopping Store"}));
    // The birds at the purchase fly off with the flag 1.
    ASSERT_FALSE(g.birds.SetMessages().empty());
    EXPECT_EQ(g.birds.SetMessages().back(), std::make_pair(std::string("Store"), 1));

    // The kennel not bought: the dog waits by it.
    Journal().clear();
    g.AcceptMessage(Message("SetActivePurchase", "4"));
    EXPECT_EQ(Lines("Message Dog").back(), "Message Dog SatNearKennel 1000");

    // A negative number or one past the catalogue chooses nothing; only the
    // latter is reported, once per message.
    struct Case {
        // The kinds are numbered 0 to 19, so 20 is the first number past them. 99999999999 does
        // not fit a 32-bit int and must still count as past the end.
        const char* text;
        int reports;
    } cases[] = {{"-3", 0}, {"20", 1}, {"99", 1}, {"99999999999", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Log lines add up over the cases, so each case compares with the count taken before its
        // own message.
        const int before = LogCount("SetActivePurchase: no purchase kind");
        // Preset so that the effect is visible: a refused number still resets activeKind from 3 to
        // -1, but leaves previousLevel at 7 and sends nothing.
        g.activeKind = 3;
        g.previousLevel = 7;
        Journal().clear();
        g.AcceptMessage(Message("SetActivePurchase", c.text));
        EXPECT_EQ(g.activeKind, -1);
        EXPECT_EQ(g.previousLevel, 7);
        EXPECT_TRUE(Journal().empty());
        EXPECT_EQ(LogCount("SetActivePurchase: no purchase kind") - before, c.reports);
    }
    // Text that is no number is kind 0.
    g.AcceptMessage(Message("SetActivePurchase", "beds"));
    EXPECT_EQ(g.activeKind, 0);
}

TEST_F(RanchPurchases, SetActivePurchaseKeepsASelectedChoiceOnlyWhereItCanApply)
{
    Garden& g = Make();
    struct Case {
        const char* kind;
        int level;
        // Lantern has design choices, so a selection survives at level 2. Store has none, so its
        // selection survives only while it is unbought: kept at level 0, dropped at level 1.
        bool kept;
    } cases[] = {{"Lantern", 2, true}, {"Store", 0, true}, {"Store", 1, false}};
    g.designChoices["Lantern"] = {PurchaseState{1, 0}, PurchaseState{1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.level));
        g.purchaseKinds[Kind(c.kind)].level = c.level;
        g.selectedChoice = DesignChoice(1, 1);
        // The hovered choice starts empty and ends equal to the selected one, which shows that it
        // is copied from the selection when the kind becomes active.
        g.hoveredChoice = DesignChoice(-1, -1);
        g.AcceptMessage(Message("SetActivePurchase", std::to_string(Kind(c.kind))));
        const DesignChoice expected = c.kept ? DesignChoice(1, 1) : DesignChoice(-1, -1);
        EXPECT_EQ(g.selectedChoice, expected);
        EXPECT_EQ(g.hoveredChoice, expected);
    }
}

TEST_F(RanchPurchases, DroppingTheChoiceRestoresTheLevelAndSellingEmptiesIt)
{
    Garden& g = Make();
    g.purchaseKinds[Kind("Store")].level = 2;
    // Choosing remembers level 2. The level is then set to 3 by hand, and dropping the choice must
    // write the remembered 2 back.
    Choose("Store");
    g.purchaseKinds[Kind("Store")].level = 3; // a preview changed it
    g.selectedChoice = g.hoveredChoice = DesignChoice(1, 0);
    g.AcceptMessage(Message("SetDisActivePurchase"));
    EXPECT_EQ(g.purchaseKinds[Kind("Store")].level, 2);
    EXPECT_EQ(g.activeKind, -1);
    EXPECT_EQ(g.previousLevel, 2);
    EXPECT_EQ(g.activeKindLevel, -1);
    EXPECT_EQ(g.selectedChoice, DesignChoice(-1, -1));
    EXPECT_EQ(Only({"Message LittlePeople", "Message Tom"}),
              (std::vector<std::string>{"Message LittlePeople EndBuy", "Message Tom EndBuy"}));
    // Nothing is active: nothing happens.
    Journal().clear();
    g.AcceptMessage(Message("SetDisActivePurchase"));
    EXPECT_TRUE(Journal().empty());

    // Selling: level 0 for the kind and its design choices; the kennel's
    // birds go, the dartboard's darts end.
    g.designChoices["Lantern"] = {PurchaseState{3, 0}, PurchaseState{2, 1}};
    g.purchaseKinds[Kind("Lantern")].level = 3;
    Choose("Lantern");
    // The text does not pick the kind. Number 7 would be Flowerbed, yet the active Lantern is
    // sold: its level goes from 3 to 0, and previousLevel keeps the 3.
    g.AcceptMessage(Message("Sell", "7"));
    EXPECT_EQ(g.purchaseKinds[Kind("Lantern")].level, 0);
    EXPECT_EQ(g.activeKindLevel, 0);
    EXPECT_EQ(g.previousLevel, 3);
    EXPECT_EQ(g.activeKind, -1);
    for (const PurchaseState& choice : g.designChoices["Lantern"])
        EXPECT_EQ(choice.progress, 0);

    g.purchaseKinds[Kind("Kennel")].level = 1;
    Choose("Kennel");
    g.AcceptMessage(Message("Sell"));
    EXPECT_EQ(g.birds.GroupFlags().back(), std::make_pair(0, 1));

    g.flyingObjects.push_back(new GardenDart(1, 1, 1, 1, true));
    Choose("Dartboard");
    g.AcceptMessage(Message("Sell"));
    // The dart is not removed by the sale; it stays in the list and changes to Leaving.
    EXPECT_EQ(dynamic_cast<GardenDart*>(g.flyingObjects.back())->dartState, GardenDart::Leaving);

    // With no kind active only the preview ends.
    g.previewActive = true;
    g.previewLevel = 2;
    g.AcceptMessage(Message("Sell"));
    EXPECT_FALSE(g.previewActive);
    EXPECT_EQ(g.previewLevel, -1);
}

TEST_F(RanchPurchases, BuyingTheStoreShowsItTellsEveryoneRecordsAndSaves)
{
    Garden& g = Make();
    // Turns on the writing of statistics checked further down. The garden level 6 set next comes
    // back as "Lvl" in the Buy record.
    gameInfo.setGlobalBool("IsSaveStat", true);
    gameInfo.setLocalInt("GardenLevelNumber", 6);
    Choose("Store");
    Buy("0");
    const PurchaseRecord& store = g.purchaseKinds[Kind("Store")];
    EXPECT_EQ(store.level, 1);
    EXPECT_EQ(g.activeKindLevel, 1);
    EXPECT_EQ(g.previousLevel, 0);
    EXPECT_EQ(g.activeKind, -1);
    EXPECT_TRUE(gameInfo.HintWasShowed("TrainShopBuyBed_2_Fermer"));
    EXPECT_EQ(gameInfo.getLocalString("LastBuying", ""), "Store");
    EXPECT_EQ(gameInfo.getLocalString("LastPurchase", ""), "Store");
    // One digit per kind in catalogue order. Store is number 3, so its level 1 is the fourth
    // digit.
    EXPECT_EQ(gameInfo.GetGardenProgress().substr(0, 5), "00010");

    // The order is part of the check: the animation starts first, then the buyers learn the pause,
    // the level's objects light up, the hub gets the pause, the tools are told and the persons
    // come last.
    const std::vector<std::string> expected = {
        "Message Tom StartAnimationPurchase",   // the default route reaches every object
        "Message LittlePeople IsBuy 4",
        "Message Tom IsBuy 4",
        "Highlight StoreP1 1 -1000",
        "Highlight StoreP1Extra 1 -1000",
        "Hub BackUpPanel 4",
        "Message Leyka SetBuyingFromStore",
        "Message Ball SetBuyingFromStore",
        "Message Box SetBuyingFromStore",
        "Message Shovel SetBuyingFromStore",
        "Message Vedro SetBuyingFromStore",
        "Person Vurir BuyNewPurchase Store",
        "Person Tom BuyNewPurchase Store",
    };
    // "Message Tom" takes in all of Tom's lines, while the longer prefixes for LittlePeople and
    // the tools leave out their other messages, such as StartAnimationPurchase.
    EXPECT_EQ(Only({"Message Tom", "Message LittlePeople IsBuy", "Highlight", "Hub", "Message Leyka Set",
                    "Message Ball Set", "Message Box Set", "Message Shovel Set", "Message Vedro Set", "Person"}),
              expected);
    EXPECT_EQ(Lines("Message StoreOld StartAnimationPurchase").size(), 1u);

    EXPECT_EQ(gameInfo.GetStatValue("Buy", "Name"), "Store");
    EXPECT_EQ(gameInfo.GetStatValue("Buy", "Progress"), "1");
    EXPECT_EQ(gameInfo.GetStatValue("Buy", "Lvl"), "6");

    // A redesign of it is a "Design" with the level before.
    Choose("Store");
    // Text "2" means level 3. As Store already stood at level 1, the record goes under "Design"
    // with PrevProgr 1 and Progress 3, and the persons hear DesignPurchase instead of
    // BuyNewPurchase.
    Buy("2");
    EXPECT_EQ(Lines("Person").back(), "Person Tom DesignPurchase Store");
    EXPECT_EQ(gameInfo.GetStatValue("Design", "PrevProgr"), "1");
    EXPECT_EQ(gameInfo.GetStatValue("Design", "Progress"), "3");
    EXPECT_EQ(gameInfo.GetStatValue("Design", "Iter"), "1");
}

TEST_F(RanchPurchases, TheKennelBoughtFirstFetchesTheDogAndARedesignPausesTwo)
{
    Make();
    gameInfo.setGlobalBool("IsSaveStat", true);
    Choose("Kennel");
    Buy("0");
    // For the first kennel the persons get StartBuyDog in place of BuyNewPurchase, and the dog
    // itself is told after the hub.
    EXPECT_EQ(Only({"Message Dog", "Person", "Hub"}),
              (std::vector<std::string>{"Message Dog StartAnimationPurchase", "Person Vurir StartBuyDog",
                                        "Person Tom StartBuyDog", "Hub BackUpPanel 2.5", "Message Dog SturtBuy"}));
    // Statistics are on, yet at this point the first kennel has written no Buy record.
    EXPECT_TRUE(gameInfo.IsStatEmpty("Buy"));

    // The second time: pause "2", no dog fetched, and the dog of the level
    // is not lit.
    Choose("Kennel");
    Buy("1");
    // Level 2 lists KennelP2 and Dog, but only KennelP2 is lit. The hub gets 2 and not the
    // catalogue's 2.5, and no person is told anything.
    EXPECT_EQ(Only({"Hub", "Highlight", "Person"}),
              (std::vector<std::string>{"Highlight KennelP2 1 -1000", "Hub BackUpPanel 2"}));
}

TEST_F(RanchPurchases, ADartboardWithoutChoicesGetsFiveDartsAndTheHiveLightsOneByOne)
{
    Garden& g = Make();
    g.flyingObjects.push_back(new GardenDart(1, 1, 1, 1, true));
    Choose("Dartboard");
    Buy("0");
    // One dart from before plus five new ones; the old one stays at index 0, so the loop below
    // reads from index 1.
    ASSERT_EQ(g.flyingObjects.size(), 6u);
    // The dart that was there is pulled out.
    EXPECT_EQ(dynamic_cast<GardenDart*>(g.flyingObjects[0])->dartState, GardenDart::Leaving);
    for (int i = 0; i < 5; ++i) {
        const GardenDart* dart = dynamic_cast<GardenDart*>(g.flyingObjects[static_cast<std::size_t>(i) + 1]);
        ASSERT_NE(dart, nullptr);
        EXPECT_GE(dart->x, 172.0f);
        EXPECT_LE(dart->x, 231.0f);
        EXPECT_GE(dart->y, 590.0f);
        EXPECT_LE(dart->y, 649.0f);
        EXPECT_FLOAT_EQ(dart->speed, 3.0f);
        // The darts start at staggered negative times: -1.0, -1.3, -1.6, -1.9 and -2.2.
        EXPECT_FLOAT_EQ(dart->t, -(1.0f + 0.3f * i));
        EXPECT_EQ(dart->dartState, GardenDart::FlyingBought);
    }
    // The count includes the dart that is leaving.
    EXPECT_EQ(g.CountDarts(), 6);

    Choose("Hive");
    Buy("0");
    // The second object's pause is 1 longer than the first one's, 1.15 against 0.15, so the two do
    // not light up together.
    EXPECT_EQ(Lines("Highlight"), (std::vector<std::string>{"Highlight HiveP1 1 0.15", "Highlight HiveP1Extra 1 1.15"}));
}

TEST_F(RanchPurchases, ASelectedDesignChoiceTakesTheLevelAndOneOutsideIsSkippedOnce)
{
    Garden& g = Make();
    g.designChoices["Lantern"] = {PurchaseState{1, 0}, PurchaseState{1, 1}};
    g.purchaseKinds[Kind("Lantern")].level = 1;
    // Set before Choose on purpose: activating Lantern keeps the selection because the kind has
    // design choices.
    g.selectedChoice = DesignChoice(1, 1);
    Choose("Lantern");
    Buy("0");
    EXPECT_EQ(g.designChoices["Lantern"][0].progress, 1);
    EXPECT_EQ(g.designChoices["Lantern"][1].progress, 1);
    // Item 1 of level 1 is LanternP1Extra. Only that object is lit, with pause 0, and LanternP1
    // stays dark.
    EXPECT_EQ(Only({"Highlight", "Hub"}),
              (std::vector<std::string>{"Highlight LanternP1Extra 1 0", "Hub BackUpPanel 1"}));

    // Level 2 lists one object: item 1 is past its list. Item 5 is past the
    // choices. Each is reported once however often it comes.
    for (int round = 0; round < 2; ++round)
        for (int item : {1, 5}) {
            // Text "1" asks for level 2, whose list holds only LanternP2 as item 0. Item 1 is
            // still a valid choice, so its progress rises to 2 although there is nothing to light.
            // Item 5 fails both lookups and gives two log lines. In each case the purchase goes on
            // and the hub is told.
            g.selectedChoice = DesignChoice(1, item);
            Choose("Lantern");
            Buy("1");
            EXPECT_EQ(Lines("Hub").back(), "Hub BackUpPanel 1");
        }
    EXPECT_EQ(g.designChoices["Lantern"][1].progress, 2);
    EXPECT_EQ(LogCount("Buy: level 2 of Lantern has no item 1"), 1);
    EXPECT_EQ(LogCount("Buy: Lantern has no design choice 5"), 1);
    EXPECT_EQ(LogCount("Buy: level 2 of Lantern has no item 5"), 1);

    // Without a selection every choice takes the new level.
    Choose("Lantern");
    Buy("2");
    for (const PurchaseState& choice : g.designChoices["Lantern"])
        EXPECT_EQ(choice.progress, 3);
}

TEST_F(RanchPurchases, TheBoughtLevelIsHeldToTheKindsSpecimens)
{
    Garden& g = Make();
    // The level is the number read from the text plus one, held between 0 and the kind's highest
    // level. "-5" gives -4 and so 0; "1e9" is read as 1 and gives 2; "3" gives 4 and is held to
    // Store's 3; "x" is read as 0 and gives 1. 2147483647 is the largest 32-bit int, where adding
    // one before limiting would overflow.
    struct Case {
        const char* kind;
        const char* text;
        int level;
    } cases[] = {{"Store", "-5", 0},        {"Store", "1e9", 2},  {"Store", "2", 3},      {"Store", "3", 3},
                 {"Store", "99999999999", 3}, {"Store", "x", 1},  {"Lantern", "4", 5},    {"Lantern", "2147483647", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        Choose(c.kind);
        Buy(c.text);
        EXPECT_EQ(g.purchaseKinds[Kind(c.kind)].level, c.level);
        EXPECT_EQ(g.activeKindLevel, c.level);
        const std::string progress = gameInfo.GetGardenProgress();
        // The progress must keep one character for each of the twenty kinds, whatever text was
        // sent.
        ASSERT_EQ(progress.size(), 20u);
    }

    // The preview is held the same way; -1 ends it after 0.2 s.
    struct Preview {
        const char* text;
        // The same plus-one rule as for buying: "77" is held to 3, and "-9" ends at 0.
        int level;
    } previews[] = {{"0", 1}, {"1e9", 2}, {"77", 3}, {"-9", 0}};
    Choose("Store");
    for (const Preview& p : previews) {
        SCOPED_TRACE(p.text);
        g.AcceptMessage(Message("ChangeTexOfPurchase", p.text));
        EXPECT_TRUE(g.previewActive);
        EXPECT_EQ(g.previewLevel, p.level);
        EXPECT_FLOAT_EQ(g.previewTime, 0.0f);
    }
    // -1 is a case of its own and not just a low number: "-9" previews level 0 with the time at 0,
    // while -1 leaves the preview active and sets 0.2 s for it to run out.
    g.AcceptMessage(Message("ChangeTexOfPurchase", "-1"));
    EXPECT_TRUE(g.previewActive);
    EXPECT_FLOAT_EQ(g.previewTime, 0.2f);
}

TEST_F(RanchPurchases, KindStepsPlayJinglesRaiseButterfliesAndKeepThePlantLevel)
{
    m3test::RecordingSounds sounds;
    // Road becomes Gazone here because the butterfly steps below are tied to that name.
    Garden& g = Make({{"Road", "Gazone"}});
    gameInfo.setLocalInt("GardenLevelNumber", 4);
    struct Case {
        const char* kind;
        const char* text;
        // The Lantern has one jingle for level 1 and another for level 5. Beds has none, which the
        // empty text stands for.
        const char* jingle;
    } cases[] = {{"Lantern", "0", "BuildLantern"}, {"Lantern", "4", "BuildLanternNew"},
                 {"Bush", "0", "BuildBush"},      {"FruitGarden", "0", "BuildFruitGarden"}, {"Beds", "0", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        // Removes controllers left by the case before, so that only this purchase's jingle can be
        // heard.
        Core::controllerManager().Clear();
        sounds.played.clear();
        Choose(c.kind);
        Buy(c.text);
        // The jingle is played by a controller, not by the Buy message itself. New controllers
        // must first be taken in and then updated before the sound is recorded.
        Core::controllerManager().FlushNew();
        Core::controllerManager().Update(1.0f);
        // Builds a list of one jingle, or an empty list when the case names none.
        EXPECT_EQ(sounds.played, std::vector<std::string>(*c.jingle ? 1 : 0, c.jingle));
    }
    EXPECT_EQ(gameInfo.getLocalInt("PlantBuyLevelNumber", 0), 4);

    // "Gazone" bought first brings the butterflies up to eight; bought again
    // it stops them; sold it leaves three.
    g.butterflies.assign(8, Butterfly("Butterfly", &g.butterflyPoints));
    // The x of -5 is a marker. Three butterflies are in use at first, so after the purchase
    // numbers 0 to 2 must still have it, while 3 to 7 have been given a new place.
    for (Butterfly& butterfly : g.butterflies) {
        butterfly.x = -5.0f;
        butterfly.state = Butterfly::Flying;
    }
    g.butterflyCount = 3;
    Choose("Gazone");
    Buy("0");
    EXPECT_EQ(g.butterflyCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.butterflies[static_cast<std::size_t>(i)].x == -5.0f, i < 3) << i;
    Choose("Gazone");
    Buy("1");
    for (const Butterfly& butterfly : g.butterflies)
        EXPECT_EQ(butterfly.state, Butterfly::Resting);
    Choose("Gazone");
    g.AcceptMessage(Message("Sell"));
    EXPECT_EQ(g.butterflyCount, 3);
}

TEST_F(RanchPurchases, StatisticsOffOrABuyFromTheDesignStripWriteLess)
{
    Make();
    Choose("Fence");
    Buy("0");
    // Turned on only after the purchase, so the empty Buy record shows that nothing was written
    // while it was off.
    gameInfo.setGlobalBool("IsSaveStat", true);
    EXPECT_TRUE(gameInfo.IsStatEmpty("Buy"));

    // From the design strip: no animation, no hint; a value of another kind
    // reads false.
    gameInfo.ShowHint("TrainShopBuyBed_2_Fermer");
    Choose("Fence");
    Buy("1", true);
    EXPECT_TRUE(Lines("Message FenceOld StartAnimationPurchase").empty());
    Message odd("Buy", "1");
    // The flag is stored as an int on purpose. Read as a bool it counts as false, so this purchase
    // behaves like an ordinary one and the animation starts.
    odd.getVariables().setInt("from_designe", 1);
    Choose("Fence");
    garden->AcceptMessage(odd);
    EXPECT_EQ(Lines("Message FenceOld StartAnimationPurchase").size(), 1u);
}

TEST_F(RanchPurchases, TheLastKindOfTheFirstRanchGrantsTheFirstFrameOnce)
{
    Garden& g = Make();
    ASSERT_EQ(gameInfo.GetNumberOfRanches(), 1);
    // Brings the ranch to one step before completion: House at 0 and the other nineteen kinds at
    // 1. The garden is saved in that state, and then House is bought. It can be repeated, since it
    // sets the levels anew on each call.
    auto buyHouseLast = [&](bool fromDesign) {
        g.purchaseKinds[Kind("House")].level = 0;
        for (const char* kind : kKinds)
            if (std::string(kind) != "House")
                g.purchaseKinds[Kind(kind)].level = 1;
        g.SaveGarden();
        Choose("House");
        Buy("0", fromDesign);
    };
    gameInfo.setLocalBool("EndOfGameShowed", false);
    // One character per trophy, numbers 0 to 20, none won yet.
    gameInfo.setLocalString("TrophyProgress", std::string(21, '0'));
    // Bought from the design strip, the last kind neither ends the game nor grants a frame.
    buyHouseLast(true);
    EXPECT_EQ(gameInfo.GetTrophyProgress(), std::string(21, '0'));
    EXPECT_FALSE(gameInfo.getLocalBool("EndOfGameShowed", false));

    buyHouseLast(false);
    EXPECT_TRUE(gameInfo.getLocalBool("EndOfGameShowed", false));
    // Frame1 has number 0, so the first character changes to 1.
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "1" + std::string(20, '0'));
    // Frame1 won: the second frame needs a second ranch.
    buyHouseLast(false);
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "1" + std::string(20, '0'));

    // A frame the scripts number outside the progress, or not at all, is
    // not granted, and that is logged.
    gameInfo.setLocalString("TrophyProgress", std::string(21, '0'));
    // 'Far' leads to 40, past the 21 characters of the progress. 'Nothing' leads to nil. Each
    // answer has its own log line, checked after the loop.
    for (const char* answer : {"'Far'", "'Nothing'"}) {
        RunLuaString(std::string("trophyFor = { Frame1 = ") + answer + " }");
        buyHouseLast(false);
        EXPECT_EQ(gameInfo.GetTrophyProgress(), std::string(21, '0'));
    }
    EXPECT_EQ(LogCount("the trophy Frame1 has the number 40"), 1);
    EXPECT_EQ(LogCount("GetTrophyIdByName gave no number for Frame1"), 1);
    RunLuaString("trophyFor = nil");
}

TEST_F(RanchPurchases, ScaringTheButterfliesClosesAPurchaseAndTheMegaTreeSetsUpTheHammock)
{
    Garden& g = Make();
    g.purchaseKinds[Kind("Bench")].level = 1;
    g.AcceptMessage(Message("ScareButterflies", "Bench"));
    // The flag is 0 here, against the 1 sent when a kind is made active.
    EXPECT_EQ(g.birds.SetMessages().back(), std::make_pair(std::string("Bench"), 0));
    ASSERT_FALSE(g.bees.ChangedSets().empty());
    EXPECT_EQ(g.bees.ChangedSets().back(), "Bench");
    // The sizes are kept so that UnScareButterflies can be shown to add nothing for either the
    // bees or the birds.
    const std::size_t told = g.bees.ChangedSets().size();
    const std::size_t flown = g.birds.SetMessages().size();
    g.AcceptMessage(Message("UnScareButterflies", "Bench"));
    EXPECT_EQ(g.bees.ChangedSets().size(), told);
    EXPECT_EQ(g.birds.SetMessages().size(), flown);

    // The empty text means the active kind.
    Choose("Bench");
    g.AcceptMessage(Message("ScareButterflies", ""));
    EXPECT_EQ(g.birds.SetMessages().back(), std::make_pair(std::string("Bench"), 0));

    Journal().clear();
    g.AcceptMessage(Message("InitMegatree"));
    EXPECT_EQ(Lines("Message "), std::vector<std::string>{"Message Gamak Init"});
}

// Every row without persons, objects or hub: only log lines, one per
// missing receiver and message name.
TEST_F(RanchPurchases, WithoutPersonsObjectsOrHubTheRowsOnlyLog)
{
    TestGarden& g = Make({}, false);
    // Has to come after Make, which sets the hub.
    g.hub = nullptr;
    // The map holds bare pointers, so the objects are deleted by hand; clearing the map right
    // after leaves no dangling pointers for the messages below or for the scene's own destruction.
    for (auto& entry : g.objects)
        delete entry.second;
    g.objects.clear();
    Journal().clear();
    for (int kind = 0; kind < 20; ++kind) {
        // The kind is made active three times because Buy and Sell each end with none active, and
        // the later messages need one again. Each message carries the kind's number as its text,
        // so Buy also gets levels far past the end and ScareButterflies gets a number where a name
        // is usual.
        for (const char* name : {"SetActivePurchase", "ChangeTexOfPurchase", "Buy", "SetActivePurchase", "Sell",
                                 "SetActivePurchase", "ScareButterflies", "UnScareButterflies",
                                 "SetDisActivePurchase", "InitMegatree"})
            g.AcceptMessage(Message(name, std::to_string(kind)));
    }
    EXPECT_TRUE(Journal().empty());
    // Twenty rounds send these messages again and again, yet each pair of receiver and message
    // name is logged once.
    EXPECT_EQ(LogCount("no hub for the message BackUpPanel"), 1);
    EXPECT_EQ(LogCount("no LittlePeople for the message BuyNewPurchase"), 1);
    EXPECT_EQ(LogCount("no Tom for the message StartBuyDog"), 1);
    EXPECT_EQ(LogCount("Assertion failed"), 0);
    EXPECT_EQ(g.activeKind, -1);
}

} // namespace
