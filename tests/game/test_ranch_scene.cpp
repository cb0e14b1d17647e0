// The ranch scene's set-up: the files it reads and in which order, the
// object factory and loader, the purchase catalogue and its lists, the
// small operations, reloading, and the frame's drawing order.
#include "base/ColorUtils.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/LittlePeople.h"
#include "RanchTestObjects.h"
#include "TestText.h"

#include "GameTestSupport.h"

#include "core/Random.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using ranchtest::Journal;
using ranchtest::TestObject;

// The whole line must be equal; a mere prefix does not count as found.
bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The names are copied in list order, so a test can compare both the content and the order of a
// list. Each pointer must still be alive when this is called.
std::vector<std::string> Names(const std::vector<GardenObject*>& list)
{
    std::vector<std::string> names;
    for (const GardenObject* object : list)
        names.push_back(object->name);
    return names;
}

// The test ranch (tests/data/ranch) in a scratch working folder, with the
// test object in the rows its purchase file uses.
class RanchScene : public ::testing::Test
{
protected:
    // The journal and gameInfo outlive a single test, so each test starts by emptying the one and
    // taking EnableRain out of the other. Whether the value existed is kept apart from the value,
    // because a missing one and a 0 are restored differently.
    RanchScene()
    {
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        Journal().clear();
        hadRainValue = gameInfo.hasGlobal("EnableRain");
        rainValue = gameInfo.getGlobalInt("EnableRain", 0);
        gameInfo.globals.erase("EnableRain");
    }
    // Everything global that a test may change is put back here and not at the end of the test,
    // because a failed ASSERT leaves the test body early.
    ~RanchScene() override
    {
        gameInfo.SetPremiumMode(false);
        gameInfo.globals.erase("EnableRain");
        if (hadRainValue)
            gameInfo.setGlobalInt("EnableRain", rainValue);
        CurrentTrainStep.clear();
    }

    void Write(const std::string& file, const std::string& text) { filestest::WriteFile(folder.path / file, text); }

    // The constructor reads the files and the global values, so both must be prepared before this
    // call; later changes reach the scene only through its load methods.
    std::unique_ptr<Garden> Build() { return std::make_unique<Garden>("Garden"); }

    bool hadRainValue = false;
    int rainValue = 0;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    // Objects of these types are made as test objects, which write their links, draws, updates and
    // deletion to the journal that the tests read.
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople"};
    // The test data's "Cow" objects stand for a type whose class is not made.
    ranchtest::ScopedCreators unmade{std::initializer_list<const char*>{"Cow"}, nullptr};
};

// Building makes the objects first, then fills the lists that point at them, and links the persons
// last, since a person may look up other objects by name. The checks go through the result in
// those groups.
TEST_F(RanchScene, BuildsTheObjectsTheCatalogueAndTheListsAndLinksThePersons)
{
    std::unique_ptr<Garden> garden = Build();
    EXPECT_EQ(gardenInstance, garden.get());

    // Made, placed by the loader (the constructor's 77 replaced).
    ASSERT_EQ(garden->objects.count("BedsOld"), 1u);
    EXPECT_FLOAT_EQ(garden->objects["BedsOld"]->x, 12.5f);
    EXPECT_FLOAT_EQ(garden->objects["BedsOld"]->y, 400.0f);
    EXPECT_FLOAT_EQ(garden->objects["Gamak"]->yBound, 10.0f);
    // Not a finite number, or no number: 0.
    ASSERT_EQ(garden->objects.count("Strange"), 1u);
    EXPECT_EQ(garden->objects["Strange"]->x, 0.0f);
    EXPECT_EQ(garden->objects["Strange"]->y, 0.0f);
    EXPECT_EQ(garden->objects["Strange"]->yBound, 0.0f);
    // Chickens and leaves, children too; mailboxes by their four names.
    EXPECT_EQ(Names(garden->chickens), (std::vector<std::string>{"Chick1", "Hen1"}));
    EXPECT_EQ(Names(garden->leaves), (std::vector<std::string>{"HenLeaves", "Pile"}));
    EXPECT_EQ(Names(garden->mailBoxes), (std::vector<std::string>{"MailBoxP0Eur", "MailBoxOld"}));
    // Letterbox exists as an object but is missing from mailBoxes, since that list goes by name.
    EXPECT_EQ(garden->objects.count("Letterbox"), 1u);
    EXPECT_EQ(garden->objects["Hen1"]->children.size(), 2u);

    // The catalogue: twenty kinds in file order, levels 0, four specimens.
    ASSERT_EQ(garden->purchaseKinds.size(), 20u);
    EXPECT_EQ(garden->purchaseKinds[0].name, "Beds");
    EXPECT_EQ(garden->purchaseKinds[19].name, "House");
    EXPECT_FLOAT_EQ(garden->purchaseKinds[0].buyPause, 2.5f);
    EXPECT_EQ(garden->purchaseKinds[3].specimens.size(), 4u);
    // The second index is the level, and one level may consist of several objects that are shown
    // together.
    EXPECT_EQ(garden->purchaseKinds[3].specimens[1], (std::vector<std::string>{"StoreP1Mex", "StoreP1Extra"}));
    EXPECT_EQ(garden->CountBoughtPurchases(), 0);

    // The lists read before the purchase file.
    EXPECT_EQ(garden->newPurchases, (std::vector<std::string>{"Lantern", "Hive"}));
    ASSERT_EQ(garden->oneTimeObjects.size(), 2u);

    // The persons are linked in this order once every object exists.
    std::vector<std::string> links;
    for (const std::string& line : Journal())
        if (line.rfind("Link ", 0) == 0)
            links.push_back(line);
    // The order is fixed and does not depend on where the persons stand in the file.
    EXPECT_EQ(links, (std::vector<std::string>{"Link LittlePeople", "Link Tom", "Link Dog"}));

    // Defaults the set-up leaves.
    EXPECT_EQ(garden->mode, 0);
    // The fixture has removed EnableRain, and without it the rain is off.
    EXPECT_FALSE(garden->rainEnabled);
    // The first pause is drawn at random, so only its range can be checked.
    EXPECT_GE(garden->rainPause, 300.0f);
    EXPECT_LT(garden->rainPause, 500.0f);
    EXPECT_FLOAT_EQ(garden->logoSlideSpline.getGlobalFrame(0.0f), -150.0f);
    EXPECT_FLOAT_EQ(garden->logoSlideSpline.getGlobalFrame(1.0f), 6.0f);
    EXPECT_EQ(garden->megaTree.FileName(), "MegatreeDescription.xml");

    // The destructor clears the global pointer the constructor set; code that uses gardenInstance
    // must expect null between scenes.
    garden.reset();
    EXPECT_EQ(gardenInstance, nullptr);
}

// A faulty element costs only itself: it is logged, anything already made for it is deleted, and
// loading goes on with the next one.
TEST_F(RanchScene, BadElementsAreLeftOutAndReported)
{
    std::unique_ptr<Garden> garden = Build();
    const std::string text = log.Text();
    // A duplicate name keeps the first object; the second one and its child
    // are deleted and recorded nowhere.
    EXPECT_FLOAT_EQ(garden->objects["RoadOld"]->x, 100.0f);
    EXPECT_TRUE(Has(Journal(), "Delete RoadOld"));
    EXPECT_TRUE(Has(Journal(), "Delete LostChick"));
    // The lists hold bare pointers. If the rejected object or its child had been listed before it
    // was deleted, the list would point at freed memory.
    EXPECT_FALSE(Has(Names(garden->chickens), "RoadOld"));
    EXPECT_FALSE(Has(Names(garden->chickens), "LostChick"));
    EXPECT_EQ(testsupport::Count(text, "A second object named RoadOld"), 1);
    // Type names keep their case; an element without name or type is not made.
    EXPECT_EQ(garden->objects.count("Oddity"), 0u);
    // The known type is staticTexture with a small s, so the capital makes this an unknown type.
    EXPECT_EQ(testsupport::Count(text, "No such object type: StaticTexture"), 1);
    EXPECT_EQ(garden->objects.count("Untyped"), 0u);
    EXPECT_EQ(testsupport::Count(text, "An object without a type"), 1);
    EXPECT_EQ(testsupport::Count(text, "An object without a name"), 1);
    EXPECT_EQ(garden->objects.count(""), 0u);
    // A listed type whose class is not made yet: one line for two objects.
    EXPECT_EQ(garden->objects.count("Sprout"), 0u);
    // The report is made once for each type and not for each object, which keeps a type used many
    // times from flooding the log.
    EXPECT_EQ(testsupport::Count(text, "the objects of the type Cow are not made yet"), 1);
}

TEST_F(RanchScene, TheFactoryKnowsEveryTypeNameExactly)
{
    // The names are matched letter by letter against the data files. Spellings such as
    // RanchDunamicRoad and RanchSpringStandart are part of that format and cannot be tidied here
    // alone.
    for (const char* type :
         {"RanchDarts", "ZirizHouse", "WallGate", "RanchWindmill", "RanchBenchShadow", "RanchBridgeHandrails",
          "RanchStaticLantern", "RanchBridgeShadow", "RanchBench", "RanchCarrot", "RanchRoad", "RanchGutter",
          "RanchDunamicRoad", "RanchBed", "RanchSpringWater", "RanchSpringStandart", "RanchPlant", "RanchPlantOld",
          "RanchBridge", "RanchDynamicLantern", "Tom", "Cow", "Chicken", "Induk", "Dog", "Linda", "Ball",
          "RanchSprinkler", "RanchPolivalka", "RanchSpring", "SimpleAppearObject", "RanchStore", "RanchBower",
          "RanchCowhouse", "RanchHive", "HiveChildren", "Gamak", "RanchHouseAppear", "RanchKennel", "RanchCoop",
          "RanchFlowerbed", "HouseDoor", "Wall", "MailBox", "staticTexture", "lpStaticTexture", "StandartObject",
          "Phone", "Gazone", "Leaves", "Kreslo", "littlePeople", "RanchSprout", "RanchCabbage", "RanchAubergine"})
        EXPECT_TRUE(Garden::IsObjectType(type)) << type;
    // LittlePeople is the name of an object, while its type is littlePeople; the two must not be
    // mixed up.
    for (const char* type : {"StaticTexture", "littlepeople", "LittlePeople", "", "Garden"})
        EXPECT_FALSE(Garden::IsObjectType(type)) << type;
    EXPECT_EQ(Garden::SetObjectCreator("NoSuchType", &ranchtest::CreateTestObject), nullptr);
}

// Each row builds a scene with another state of the plain purchase file. In the premium row that
// file is broken and Gamak still stands at 333, the premium file's value, so the plain file was
// not touched. The remaining failures must leave a ranch that is empty but usable.
TEST_F(RanchScene, PurchaseFileChoiceAndFailures)
{
    struct Case {
        const char* what;
        bool premium;
        const char* plainFile;  // null: removed
        float gamakX;           // -1: no objects
        const char* logged;
    } cases[] = {
        {"plain", false, "keep", 300.0f, nullptr},
        {"premium reads only the premium file", true, "<broken", 333.0f, nullptr},
        {"no file", false, nullptr, -1.0f, nullptr},
        {"parse error", false, "<Ranch><Objects></Ranch>", -1.0f, "Error while parsing XML-file"},
        {"empty file", false, "", -1.0f, nullptr},
        {"too deep", false, "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                            "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                            "<a><a><a><a><a><a><a><a><a><a><a><a>",
         -1.0f, "deeper than"},
    };
    // The text is read once before the loop, because each round removes or overwrites the file.
    const std::string original = filestest::ReadText(folder.path / "Purchases.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene of the round before has logged its deletions on leaving the loop body; they
        // must go before the journal is checked for being empty.
        Journal().clear();
        gameInfo.SetPremiumMode(c.premium);
        // Removing the file first also serves the row with a null text, which writes nothing
        // afterwards.
        fs::remove(folder.path / "Purchases.xml");
        if (c.plainFile)
            Write("Purchases.xml", std::string(c.plainFile) == "keep" ? original : c.plainFile);
        std::unique_ptr<Garden> garden = Build();
        // -1 marks the rows where no object is expected; it is not a coordinate.
        if (c.gamakX < 0) {
            // The ranch stays empty, the lists read before it do not.
            EXPECT_TRUE(garden->objects.empty());
            EXPECT_TRUE(garden->purchaseKinds.empty());
            EXPECT_TRUE(Journal().empty());
            EXPECT_EQ(garden->newPurchases.size(), 2u);
            // With an empty catalogue a lookup by name still answers 0, so callers need no check
            // of their own.
            EXPECT_EQ(garden->GetPurchaseLevelByName("Beds"), 0);
        } else {
            ASSERT_EQ(garden->objects.count("Gamak"), 1u);
            EXPECT_FLOAT_EQ(garden->objects["Gamak"]->x, c.gamakX);
            EXPECT_EQ(garden->purchaseKinds.size(), 20u);
        }
        if (c.logged) {
            // The log runs on over all rows, but each expected text belongs to one row only, so
            // finding it anywhere is enough. Rows without a text do not check that the log stayed
            // silent.
            EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        }
    }
}

// Only a value above zero switches the rain on: 1 and 5 do, while 0, -2 and a missing value do
// not.
TEST_F(RanchScene, RainIsEnabledByTheGlobalValue)
{
    struct Case {
        bool set;
        int value;
        bool enabled;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 5, true}, {true, -2, false}};
    for (const Case& c : cases) {
        // Without this the value of the row before would still be there when a row asks for a
        // missing one.
        gameInfo.globals.erase("EnableRain");
        if (c.set)
            gameInfo.setGlobalInt("EnableRain", c.value);
        std::unique_ptr<Garden> garden = Build();
        EXPECT_EQ(garden->rainEnabled, c.enabled) << c.set << " " << c.value;
        // Without it the scripts' rain does not start.
        garden->StartRain(true, 20.0f, 0.0f, 0.5f, 0.5f);
        // The start is well formed, with 20 seconds, stage 0 and strength 0.5, so the switch alone
        // decides whether it rains.
        EXPECT_EQ(garden->IsRaining(), c.enabled);
    }
}

TEST_F(RanchScene, ListFiles)
{
    // The match with the previous level is worked out while the list is read, so the name has to
    // be set before the scene is built.
    gameInfo.setLocalString("PrevLevelName", "Level7");
    {
        std::unique_ptr<Garden> garden = Build();
        const OneTimeObject& basket = garden->oneTimeObjects[0];
        EXPECT_EQ(basket.name, "Basket");
        EXPECT_EQ(basket.levelNumber, 3);
        EXPECT_EQ(basket.previousLevelName, "Level7");
        // The file names Level7 for the basket and the local string says the same, hence the
        // match; the bucket has no such match and no positions.
        EXPECT_TRUE(basket.matchesPreviousLevel);
        ASSERT_EQ(basket.positions.size(), 2u);
        EXPECT_EQ(basket.positions[1].x, 30);
        EXPECT_EQ(basket.positions[1].y, 40);
        ASSERT_EQ(basket.peoplePositions.size(), 1u);
        EXPECT_EQ(basket.peoplePositions[0].y, 21);
        const OneTimeObject& bucket = garden->oneTimeObjects[1];
        EXPECT_EQ(bucket.levelNumber, 0);
        EXPECT_FALSE(bucket.matchesPreviousLevel);
        EXPECT_TRUE(bucket.positions.empty());

        // Reading again empties the lists and the choices first.
        garden->selectedChoice = DesignChoice(1, 2);
        garden->hoveredChoice = DesignChoice(3, 4);
        garden->designChoices["Lantern"].push_back(PurchaseState());
        Write("NewPurchases.xml", "<N><Purchases name=\"Bench\"/></N>");
        garden->LoadNewPurchases();
        EXPECT_EQ(garden->newPurchases, std::vector<std::string>{"Bench"});
        EXPECT_EQ(garden->selectedChoice, DesignChoice(-1, -1));
        EXPECT_EQ(garden->hoveredChoice, DesignChoice(-1, -1));
        EXPECT_TRUE(garden->designChoices.empty());
    }
    // The local string is shared beyond this scene, so it is emptied again before the next one is
    // built.
    gameInfo.setLocalString("PrevLevelName", "");

    // Missing or broken: empty lists, one line each; the ranch is built.
    fs::remove(folder.path / "NewPurchases.xml");
    // The closing tags do not match, which gives a parse error; the other list file is missing
    // altogether. The two cases are reported in different words.
    Write("OneTimeObject.xml", "<a><b></a>");
    std::unique_ptr<Garden> garden = Build();
    EXPECT_TRUE(garden->newPurchases.empty());
    EXPECT_TRUE(garden->oneTimeObjects.empty());
    // The purchase file is read independently of the two lists, so the catalogue is complete
    // although both of them failed.
    EXPECT_EQ(garden->purchaseKinds.size(), 20u);
    EXPECT_EQ(testsupport::Count(log.Text(), "NewPurchases.xml cannot be read"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "OneTimeObject.xml: Error while parsing XML-file"), 1);
}

// A purchase has a level: 0 is not bought, and a higher number picks the specimen shown. The style
// suffix comes from the end of the first object name in that specimen.
TEST_F(RanchScene, PurchaseLevelsAndStyleSuffixes)
{
    std::unique_ptr<Garden> garden = Build();
    garden->SetPurchaseLevel(2, 1);
    EXPECT_EQ(garden->GetPurchaseLevel(2), 1);
    EXPECT_EQ(garden->GetPurchaseLevelByName("Fence"), 1);
    EXPECT_EQ(garden->CountBoughtPurchases(), 1);
    EXPECT_TRUE(garden->IsPurchaseBought("Fence"));
    EXPECT_FALSE(garden->IsPurchaseBought("Beds"));
    EXPECT_TRUE(garden->IsPurchaseBought(""));
    EXPECT_FALSE(garden->IsPurchaseBought("trade_house"));
    // A name the catalogue does not know counts as bought, while GetPurchaseLevelByName answers 0
    // for such a name. The two must not be used in place of each other. The name trade_house is
    // answered with false.
    EXPECT_TRUE(garden->IsPurchaseBought("NoSuchKind"));

    // The sound cues of a purchase play once it is bought.
    garden->soundCues.LoadText("[Fence]\npurchase=Fence\n[Beds]\npurchase=Beds\n[Wind]\n");
    garden->soundCues.PlayAll();
    EXPECT_EQ(garden->soundCues.Cues()[0].started, 1);
    EXPECT_EQ(garden->soundCues.Cues()[1].started, 0);
    EXPECT_EQ(garden->soundCues.Cues()[2].started, 1);
    garden->soundCues.StopAll();

    // Kinds and names outside the catalogue: 0 or "", reported.
    for (int kind : {-1, 20, 25}) {
        EXPECT_EQ(garden->GetPurchaseLevel(kind), 0);
        EXPECT_EQ(garden->GetPurchaseStyleSuffix(kind), "");
    }
    EXPECT_EQ(garden->GetPurchaseLevelByName("Nope"), 0);
    EXPECT_EQ(testsupport::Count(log.Text(), "no purchase kind"), 6);
    EXPECT_EQ(testsupport::Count(log.Text(), "No such purchase: Nope"), 1);

    struct Case {
        const char* firstName;
        const char* suffix;
        bool reported;
    } cases[] = {{"WindmillP2Amer", "Amer", false}, {"WindmillNew1", "New1", false}, {"WindmillNew2", "New2", false},
                 {"WindmillEur", "Eur", false},     {"WindmillMex", "Mex", false},   {"WindmillNew", "New", false},
                 {"WindmillOld", "", true},         {"Ab", "", false},               {"", "", false}};
    for (const Case& c : cases) {
        // Only the first name decides; the second is there to show that it has no influence. The
        // names go into specimens[2] because the kind is then set to level 2.
        garden->purchaseKinds[12].specimens[2] = {c.firstName, "Other"};
        garden->SetPurchaseLevel(12, 2);
        // Earlier rows may already have logged the same text, so only the growth counts.
        // WindmillOld is long enough but has no known ending and is reported, while Ab is too
        // short for an ending and passes silently.
        const int before = testsupport::Count(log.Text(), "Ne standartnoe okonchanie y pokypki 12");
        EXPECT_EQ(garden->GetPurchaseStyleSuffix(12), c.suffix) << c.firstName;
        EXPECT_EQ(testsupport::Count(log.Text(), "Ne standartnoe okonchanie y pokypki 12") - before, c.reported ? 1 : 0)
            << c.firstName;
    }
    // A level that lists no objects has no name to read, so the suffix is empty.
    garden->purchaseKinds[12].specimens[2].clear();
    EXPECT_EQ(garden->GetPurchaseStyleSuffix(12), "");
    // Not bought, and a level past the specimens.
    garden->SetPurchaseLevel(12, 0);
    EXPECT_EQ(garden->GetPurchaseStyleSuffix(12), "");
    // The level is stored without being checked against the specimens; the lookup notices that 9
    // is past the end, reports it and answers with an empty suffix.
    garden->SetPurchaseLevel(12, 9);
    EXPECT_EQ(garden->GetPurchaseStyleSuffix(12), "");
    EXPECT_EQ(testsupport::Count(log.Text(), "has no specimen for level 9"), 1);
}

// The draws answer with the kind's index plus one, which leaves 0 free to mean that there is no
// candidate.
TEST_F(RanchScene, RandomPurchasesDrawAmongTheirCandidates)
{
    std::unique_ptr<Garden> garden = Build();
    SeedRandom(52);
    // Nothing is bought yet, so neither kind of good purchase has a candidate.
    EXPECT_EQ(garden->GetRandomVeryGoodPurchase(), 0);
    EXPECT_EQ(garden->GetRandomGoodPurchase(), 0);
    for (int i = 0; i < 40; ++i) {
        // The candidates are the first four unbought kinds, here 0 to 3, so the answers are 1 to
        // 4. The plain draw takes any unbought kind, up to 20.
        const int bad = garden->GetRandomBadPurchaseFrom4();
        EXPECT_TRUE(bad >= 1 && bad <= 4) << bad;
        const int any = garden->GetRandomBadPurchase();
        EXPECT_TRUE(any >= 1 && any <= 20) << any;
    }
    // Only the plain kinds bought: no good purchase, but very good ones.
    for (int kind : {0, 5, 7, 8, 18})
        garden->SetPurchaseLevel(kind, 1);
    EXPECT_EQ(garden->GetRandomGoodPurchase(), 0);
    std::set<int> seen;
    // Sixty draws among five candidates miss a given one with a chance of about one in 700000, and
    // the fixed seed makes the outcome the same in each run.
    for (int i = 0; i < 60; ++i)
        seen.insert(garden->GetRandomVeryGoodPurchase());
    EXPECT_EQ(seen, (std::set<int>{1, 6, 8, 9, 19}));
    // Kinds 0 to 9 bought: the first four unbought are 10 to 13.
    for (int kind = 0; kind < 10; ++kind)
        garden->SetPurchaseLevel(kind, 2);
    seen.clear();
    for (int i = 0; i < 60; ++i) {
        seen.insert(garden->GetRandomBadPurchaseFrom4());
        const int good = garden->GetRandomGoodPurchase();
        EXPECT_TRUE(good != 1 && good != 6 && good != 8 && good != 9 && good != 19) << good;
    }
    // Indexes 10 to 13 plus one. The window of four has moved up with the purchases and does not
    // stay at the start of the catalogue.
    EXPECT_EQ(seen, (std::set<int>{11, 12, 13, 14}));
}

TEST_F(RanchScene, SmallOperations)
{
    std::unique_ptr<Garden> garden = Build();

    // Directions: 8 is 0 again, others outside 0..8 do not move.
    const IPoint expected[] = {{100, 200}, {100, 230}, {115, 215}, {130, 200}, {115, 185}, {100, 170},
                               {85, 185},  {70, 200},  {85, 215},  {100, 230}, {100, 200}};
    // The table starts with direction -1, hence the index plus one. A straight step is 30 long and
    // a diagonal one moves 15 on both axes: direction 0 leads from (100, 200) to (100, 230) and
    // direction 1 to (115, 215).
    for (int direction = -1; direction <= 9; ++direction) {
        const IPoint p = Garden::OffsetByDirection(100, 200, direction);
        EXPECT_EQ(p.x, expected[direction + 1].x) << direction;
        EXPECT_EQ(p.y, expected[direction + 1].y) << direction;
    }

    // The quest hint timer.
    garden->questHintTimer = 3.0f;
    // With false the timer keeps its 3 seconds; with true it is drawn anew from 15 up to 25. The
    // returned text is empty in both cases.
    EXPECT_EQ(garden->RaiseQuestHintTimer(false), "");
    EXPECT_EQ(garden->questHintTimer, 3.0f);
    EXPECT_EQ(garden->RaiseQuestHintTimer(true), "");
    EXPECT_GE(garden->questHintTimer, 15.0f);
    EXPECT_LT(garden->questHintTimer, 25.0f);
    garden->questHintTimer = 16.0f;
    EXPECT_FALSE(garden->MakeShowHintInQuest());
    garden->showQuestHelp = true;
    EXPECT_TRUE(garden->MakeShowHintInQuest());
    // A running training step holds the hint back even though showQuestHelp is set.
    CurrentTrainStep = "TrainShop";
    EXPECT_FALSE(garden->MakeShowHintInQuest());
    // The step is cleared before the last check, so the false answer there comes from
    // UpdateShowHintInQuest and not from the training.
    CurrentTrainStep.clear();
    garden->UpdateShowHintInQuest();
    EXPECT_FALSE(garden->MakeShowHintInQuest());

    // Active objects, by name.
    EXPECT_FALSE(garden->IsObjectActive("Gamak"));
    garden->objects["Gamak"]->SetActive(true);
    EXPECT_TRUE(garden->IsObjectActive("Gamak"));
    EXPECT_FALSE(garden->IsObjectActive("Nothing"));
    // A missing object reached by name: nothing, one line per name.
    EXPECT_EQ(garden->FindObject("Linda"), nullptr);
    // The lookup is repeated on purpose: a missing object is asked for again and again during play
    // and must not fill the log.
    EXPECT_EQ(garden->FindObject("Linda"), nullptr);
    EXPECT_EQ(testsupport::Count(log.Text(), "the ranch has no object Linda"), 1);

    // The editor's neighbours in a list.
    std::vector<GardenObject*> list = {garden->objects["Gamak"], garden->objects["Pile"], garden->objects["Tom"]};
    // Neighbours are found by the pointer's place in the list. Past either end, and for an object
    // that is not in the list, the answer is null, so the caller has to check it.
    EXPECT_EQ(Garden::NextObject(list, list[0]), list[1]);
    EXPECT_EQ(Garden::NextObject(list, list[2]), nullptr);
    EXPECT_EQ(Garden::NextObject(list, garden->objects["Dog"]), nullptr);
    EXPECT_EQ(Garden::PreviousObject(list, list[1]), list[0]);
    EXPECT_EQ(Garden::PreviousObject(list, list[0]), nullptr);
    EXPECT_EQ(Garden::FirstObject(list), list[0]);
    EXPECT_EQ(Garden::FirstObject({}), nullptr);

    // Freezing reaches the ranch hand when there is one.
    EXPECT_FALSE(garden->charactersFrozen);
    garden->FreezeCharacters();
    EXPECT_TRUE(garden->charactersFrozen);
    EXPECT_TRUE(garden->ArePersonsFree());
}

// The bone and the flying objects are made outside the object map, but the scene owns them and
// deletes them when they are finished.
TEST_F(RanchScene, TheBoneAndTheDarts)
{
    std::unique_ptr<Garden> garden = Build();
    EXPECT_EQ(garden->GetBonePosition().x, -1);

    auto* bone = new TestObject(nullptr, "Bone");
    // The bare pointer passes to the scene here; the test must not delete it.
    garden->bone = bone;
    EXPECT_EQ(garden->GetBonePosition().x, 501);
    EXPECT_EQ(garden->GetBonePosition().y, 534);
    bone->activeAnswer = "NoAcive";  // not what a faded bone says
    EXPECT_EQ(garden->GetBonePosition().x, 501);
    // Asking for the position is also what clears a faded bone away: the call deletes it, sets the
    // pointer to null and answers -1. A pointer to the bone kept from before this call would
    // dangle.
    bone->activeAnswer = "NoActive";
    EXPECT_EQ(garden->GetBonePosition().y, -1);
    EXPECT_EQ(garden->bone, nullptr);
    EXPECT_TRUE(Has(Journal(), "Delete Bone"));

    rapidxml::xml_document<char> document;
    // rapidxml parses in place and its nodes point into this buffer, so the text must be a
    // writable array that stays alive while the nodes are used.
    char text[] = "<d dart=\"true\"/>";
    document.parse<0>(text);
    // The dart attribute of the node makes an object a dart; the stone has no node and is not
    // counted.
    garden->flyingObjects = {new TestObject(document.first_node(), "Dart1"), new TestObject(nullptr, "Stone"),
                             new TestObject(document.first_node(), "Dart2")};
    EXPECT_EQ(garden->CountDarts(), 2);
    // The darts are only told to finish and are still in the list after this call. Taking them out
    // is left to the update, so the list does not change while messages are sent.
    garden->FinishDarts();
    EXPECT_TRUE(Has(Journal(), "Message Dart1 Finish"));
    EXPECT_TRUE(Has(Journal(), "Message Dart2 Finish"));
    EXPECT_FALSE(Has(Journal(), "Message Stone Finish"));
    // Finished ones go at the next update; the rest keep their order.
    garden->Update(0.1f);
    EXPECT_EQ(Names(garden->flyingObjects), std::vector<std::string>{"Stone"});
    EXPECT_TRUE(Has(Journal(), "Delete Dart1"));
    EXPECT_EQ(garden->CountDarts(), 0);
}

// Reloading swaps an object for a new one of the same name. Each list that points at the old one
// must follow, or it would hold a freed object.
TEST_F(RanchScene, ReloadReplacesObjectsInTheirPlaces)
{
    std::unique_ptr<Garden> garden = Build();
    GardenObject* oldEur = garden->objects["MailBoxP0Eur"];
    GardenObject* tom = garden->objects["Tom"];
    // The editor's selection holds bare pointers too, and the reload must empty it even when the
    // selected object itself survives.
    garden->editorSelection.push_back(garden->objects["Gamak"]);
    char text[] = "<Objects>"
                  "<Object name=\"MailBoxP0Eur\" type=\"MailBox\"/>"
                  "<Object name=\"Tom\" type=\"Tom\"/>"
                  "<Object name=\"Gamak\" type=\"Cow\"/>"
                  "<Object name=\"NewHen\" type=\"Chicken\"/>"
                  "<Object name=\"NewHen\" type=\"Chicken\"/>"
                  "</Objects>";
    rapidxml::xml_document<char> document;
    document.parse<0>(text);
    // The links and deletions of the first build must go, so that what the journal holds below was
    // caused by the reload.
    Journal().clear();
    // Gamak is listed with a type that cannot be made. Its address is noted to show that the old
    // object is kept and not lost without a replacement.
    GardenObject* gamak = garden->objects["Gamak"];
    garden->ReloadObjects(document.first_node());

    // The new mailbox stands where the old one stood.
    EXPECT_NE(garden->objects["MailBoxP0Eur"], oldEur);
    // The first place is overwritten and the list keeps its length of two; appending the new
    // mailbox would have left the old pointer in place.
    EXPECT_EQ(garden->mailBoxes[0], garden->objects["MailBoxP0Eur"]);
    EXPECT_EQ(garden->mailBoxes.size(), 2u);
    EXPECT_TRUE(Has(Journal(), "Delete MailBoxP0Eur"));
    // Persons are not made again; an object that cannot be made stays.
    EXPECT_EQ(garden->objects["Tom"], tom);
    EXPECT_EQ(garden->objects["Gamak"], gamak);
    // The lists start again with the new objects; a name made twice keeps
    // the later object only.
    EXPECT_EQ(Names(garden->chickens), std::vector<std::string>{"NewHen"});
    // The map and the list must agree on which of the two NewHen objects survived, since the other
    // one is deleted.
    EXPECT_EQ(garden->chickens[0], garden->objects["NewHen"]);
    // The new text contains no leaves, and this list is begun again and not added to.
    EXPECT_TRUE(garden->leaves.empty());
    EXPECT_EQ(garden->objects.count("NewHen"), 1u);
    EXPECT_TRUE(garden->editorSelection.empty());
    std::vector<std::string> links;
    for (const std::string& line : Journal())
        if (line.rfind("Link ", 0) == 0)
            links.push_back(line);
    // The persons were not made again, but objects they refer to may have been, so all three are
    // linked anew after the reload.
    EXPECT_EQ(links, (std::vector<std::string>{"Link LittlePeople", "Link Tom", "Link Dog"}));
}

// Draw first decides which objects are shown and sets their active flags, then sorts them by y +
// yBound with the largest first. Update afterwards works on what was shown, so a changed level
// reaches it through a Draw.
TEST_F(RanchScene, FrameDrawsTheBoughtLevelsAndPersonsFarthestFirst)
{
    std::unique_ptr<Garden> garden = Build();
    garden->SetPurchaseLevel(0, 1);  // BedsP1Mex
    // Letterbox belongs to no level being shown. Setting it active beforehand proves that Draw
    // switches such objects off and does not merely leave them alone.
    garden->objects["Letterbox"]->SetActive(true);
    Journal().clear();
    garden->Draw();
    std::vector<std::string> draws, overlays;
    for (const std::string& line : Journal()) {
        // 5 and 8 are the lengths of "Draw " and "Overlay ", so that only the object's name is
        // left.
        if (line.rfind("Draw ", 0) == 0)
            draws.push_back(line.substr(5));
        if (line.rfind("Overlay ", 0) == 0)
            overlays.push_back(line.substr(8));
    }
    // Keys y + yBound: LittlePeople 722, RoadOld 650, Tom 500, BedsP1Mex 300,
    // Gamak 210; the other levels of the catalogue and the unlisted
    // objects are not drawn. The overlays come in the same order, the
    // characters' words after the rest.
    const std::vector<std::string> order = {"LittlePeople", "RoadOld", "Tom", "BedsP1Mex", "Gamak"};
    EXPECT_EQ(draws, order);
    // LittlePeople is drawn first, but its overlay comes after those of the things, so that words
    // are not covered by them.
    EXPECT_EQ(overlays, (std::vector<std::string>{"RoadOld", "BedsP1Mex", "Gamak", "LittlePeople", "Tom"}));
    for (const std::string& name : order)
        EXPECT_TRUE(garden->objects[name]->IsActive()) << name;
    for (const char* name : {"Letterbox", "BedsOld", "Dog", "Hen1"})
        EXPECT_FALSE(garden->objects[name]->IsActive()) << name;

    // Equal keys keep the order of the list; children follow their object.
    garden->objects["Tom"]->y = 650.0f;
    garden->SetPurchaseLevel(11, 0);
    // Level 0 shows specimens[0], so Hen1 enters the frame in place of what this kind showed
    // before. Its key of 650 now ties with RoadOld.
    garden->purchaseKinds[11].specimens[0] = {"Hen1"};
    garden->objects["Hen1"]->y = 650.0f;
    // With devToggle off, the expected list below holds neither LittlePeople nor Tom.
    garden->devToggle = false;
    Journal().clear();
    garden->Draw();
    draws.clear();
    for (const std::string& line : Journal())
        if (line.rfind("Draw ", 0) == 0)
            draws.push_back(line.substr(5));
    // RoadOld stays ahead of Hen1 although their keys are equal, which needs a sort that keeps the
    // order of equals. The children Chick1 and HenLeaves come after Hen1, though not directly
    // behind it.
    EXPECT_EQ(draws, (std::vector<std::string>{"RoadOld", "Hen1", "BedsP1Mex", "Gamak", "Chick1", "HenLeaves"}));

    // The update reaches the shown levels and the persons, not when frozen.
    Journal().clear();
    // Tom was not drawn in the last frame and is updated all the same, so the persons do not
    // depend on being shown. BedsOld is a level that is not shown and gets no update.
    garden->Update(0.5f);
    EXPECT_TRUE(Has(Journal(), "Update BedsP1Mex"));
    EXPECT_TRUE(Has(Journal(), "Update Chick1"));
    EXPECT_TRUE(Has(Journal(), "Update Tom"));
    EXPECT_FALSE(Has(Journal(), "Update BedsOld"));
    // The global clock is kept equal to the scene's own.
    EXPECT_FLOAT_EQ(RanchClock, garden->clock);
    // The two freezes differ in reach: this one stops the persons while the purchases go on, and
    // updateFrozen stops them all.
    garden->FreezeCharacters();
    Journal().clear();
    garden->Update(0.5f);
    EXPECT_FALSE(Has(Journal(), "Update Tom"));
    EXPECT_TRUE(Has(Journal(), "Update BedsP1Mex"));
    garden->updateFrozen = true;
    Journal().clear();
    garden->Update(0.5f);
    EXPECT_TRUE(Journal().empty());
}

// Ownership is checked by counting deletions. The second round shows that a scene built after
// another one starts clean and frees the same number.
TEST_F(RanchScene, TwoBuildsDeleteEverythingTheyMade)
{
    for (int round = 0; round < 2; ++round) {
        Journal().clear();
        std::unique_ptr<Garden> garden = Build();
        garden->bone = new TestObject(nullptr, "Bone");
        garden->flyingObjects.push_back(new TestObject(nullptr, "Stone"));
        // The destructor writes the lines to be counted, so the scene has to be gone before the
        // journal is read.
        garden.reset();
        int made = 0;
        for (const std::string& line : Journal())
            made += line.rfind("Delete ", 0) == 0;
        // 13 objects of the map, 2 children, the bone, the stone, and the
        // duplicate and its child deleted at loading.
        EXPECT_EQ(made, 19) << round;
        EXPECT_EQ(gardenInstance, nullptr);
    }
}

// Each character of the delimiter text separates on its own, and empty pieces are dropped, so ",,"
// yields nothing and "a, b" yields two pieces. Without any delimiter the text stays whole.
TEST(SplitString, PiecesBetweenDelimiters)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a, b", " ,", {"a", "b"}},
        {"a,", " ,", {"a"}},
        {",,", " ,", {}},
        {"", " ,", {}},
        {"  Tom/Dog\t(Ball):Box,", " /\t:,()", {"Tom", "Dog", "Ball", "Box"}},
        {"whole", "", {"whole"}},
        {"x", "x", {}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry already in it, because the pieces are appended and a
        // caller's earlier content must survive.
        std::vector<std::string> out = {"kept"};
        SplitString(c.text, out, c.delimiters);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << "\"" << c.text << "\"";
    }
}

} // namespace
