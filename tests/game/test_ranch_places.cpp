// The ranch scene's named positions, the objects that stand for a purchase
// (levels, design choices, the preview), the active and photo lists, the
// one-time objects' places, the creatures' settings and perches, and the
// ranch's side of the sound cues.
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "RanchTestObjects.h"
#include "TestText.h"

#include "GameTestSupport.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using ranchtest::Journal;
using ranchtest::TestObject;

std::vector<std::string> Names(const std::vector<GardenObject*>& list)
{
    std::vector<std::string> names;
    for (const GardenObject* object : list)
        names.push_back(object->name);
    return names;
}

// The journal's lines of one kind ("Draw ", "Update "), without the word.
std::vector<std::string> Told(const std::string& word)
{
    std::vector<std::string> names;
    for (const std::string& line : Journal())
        if (line.rfind(word, 0) == 0)
            names.push_back(line.substr(word.size()));
    return names;
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

const int kKennel = 4;
const int kHive = 8;
const int kBench = 9;
const int kLantern = 16;
const int kCowhouse = 17;

const char* const kPositions = R"(<AnyRoot>
  <Position name="Kennel">
    <Variant num="2"><Point x="20" y="21" arrow="3"/></Variant>
    <Variant num="0"><Point x="0" y="1"/></Variant>
    <Variant num="1"><Point x="10" y="11" arrow="5"/><Point x="12"/></Variant>
  </Position>
  <Position name="Kennel"><Variant num="0"><Point x="999" y="999"/></Variant></Position>
  <Position name="Gate">
    <Variant num="1"><Point x="5" y="6"/></Variant>
    <Variant num="0"><Point x="7" y="8" arrow="2"/></Variant>
  </Position>
  <Position name="Empty"><Variant num="0"/></Position>
  <Position name="Bench"><Variant num="0"><Point x="1" y="1"/></Variant></Position>
</AnyRoot>)";

// Sets named after the lantern's placed instances, a kennel set, start
// points; two sets share a Number; one has none; one spot lacks "z2".
const char* const kCreatures = R"(<Creatures>
  <Butterfly>
    <Points name="Lantern3" Number="4"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/><Point2 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
    <Points name="Lantern1" Number="2"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/><Point1 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
    <Points name="Kennel" Number="2"><OtherPurchase num="0"/><OtherPurchase num="3"/><Point0 x="7" y="8" z="9" x2="1" y2="2" z2="3" name="door"/></Points>
    <Points name="StartPointLeft" Number="1"><Point0 x="-50" y="0" z="0" x2="-40" y2="0" z2="0"/></Points>
    <Points name="Unnumbered"><Point0 x="1" y="2" z="3" x2="4" y2="5"/><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
  </Butterfly>
  <Birds>
    <Points name="Kennel" Number="1"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
    <Points name="Lantern3" Number="0"><Point2 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
    <Bird type="0"/>
  </Birds>
</Creatures>)";

const char* const kBees = R"(<Bees>
  <Points name="Hive0" Number="0"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
  <Points name="Hive1" Number="1"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
  <Points name="StartPointRight" Number="3"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
  <Points name="Lantern3" Number="2"><Point0 x="1" y="2" z="3" x2="4" y2="5" z2="6"/></Points>
  <Bee type="0"/>
</Bees>)";

// The test ranch (tests/data/ranch) with the files above, in a scratch
// working folder.
class RanchPlaces : public ::testing::Test
{
protected:
    RanchPlaces()
    {
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        Write("RanchPositions.xml", kPositions);
        Write("Butterfly_Bird.xml", kCreatures);
        Write("Ranch_BeeSettings.xml", kBees);
        Journal().clear();
        // The scene applies the player's progress when it is built: none here.
        savedProgress = gameInfo.GetGardenProgress();
        gameInfo.SetGardenProgress("");
    }
    ~RanchPlaces() override
    {
        gameInfo.SetGardenProgress(savedProgress);
        gameInfo.ClearPurchases();
        gameInfo.setLocalString("PrevLevelName", "");
        gameInfo.setLocalBool("PlayBuildSound", false);
    }

    void Write(const std::string& file, const std::string& text) { filestest::WriteFile(folder.path / file, text); }
    std::unique_ptr<Garden> Build() { return std::make_unique<Garden>("Garden"); }
    std::string savedProgress;

    // Gives the lantern three instances per level, "Unvisible" as the third
    // one of level 2, and makes the objects.
    static void LanternLevels(Garden& garden)
    {
        garden.purchaseKinds[kLantern].specimens = {
            {"LanternOld"}, {"L1a", "L1b", "L1c"}, {"L2a", "L2b", "Unvisible"}, {"L3a", "L3b", "L3c"}};
        for (const char* name : {"LanternOld", "L1a", "L1b", "L1c", "L2a", "L2b", "L3a", "L3b", "L3c"})
            garden.objects[name] = new TestObject(nullptr, name);
        garden.SetPurchaseLevel(kLantern, 1);
    }
    static void Add(Garden& garden, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            garden.objects[name] = new TestObject(nullptr, name);
    }
    static std::vector<std::string> Current(Garden& garden, int kind)
    {
        std::vector<GardenObject*> list;
        garden.AppendCurrentObjects(kind, list);
        return Names(list);
    }
    static void Choices(Garden& garden, std::vector<PurchaseState> pairs) { garden.designChoices["Lantern"] = pairs; }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople"};
};

TEST_F(RanchPlaces, PositionsByVariantOfThePurchaseLevel)
{
    std::unique_ptr<Garden> garden = Build();
    ASSERT_EQ(garden->ranchPositions.count("Kennel"), 1u);
    // Sorted by number; the first "Kennel" stays.
    const std::vector<RanchPositionVariant>& kennel = garden->ranchPositions["Kennel"];
    ASSERT_EQ(kennel.size(), 3u);
    EXPECT_EQ(kennel[0].number, 0);
    EXPECT_EQ(kennel[2].number, 2);

    struct Case {
        const char* name;
        int kennelLevel;
        IPoint point;
        int arrow;
        const char* reported;
    } cases[] = {
        {"Kennel", 0, IPoint(0, 1), -1, nullptr},
        {"Kennel", 2, IPoint(20, 21), 3, nullptr},
        {"Gate", 3, IPoint(7, 8), 2, nullptr},  // no purchase: the first variant
        {"Kennel", 3, IPoint(0, 0), 0, "No any point in ranch position Kennel"},  // past the variants
        {"Empty", 0, IPoint(0, 0), 0, "No any point in ranch position Empty"},
        {"Nowhere", 0, IPoint(0, 0), 0, "No ranch position with name = Nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.kennelLevel));
        garden->SetPurchaseLevel(kKennel, c.kennelLevel);
        const int before = c.reported ? testsupport::Count(log.Text(), c.reported) : 0;
        const RanchPosition place = garden->GetRanchPosition(c.name);
        EXPECT_EQ(place.point.x, c.point.x);
        EXPECT_EQ(place.point.y, c.point.y);
        EXPECT_EQ(place.arrow, c.arrow);
        if (c.reported) {
            EXPECT_EQ(testsupport::Count(log.Text(), c.reported), before + 1);
        }
    }
    EXPECT_NE(log.Text().find("Garden, line"), std::string::npos);
    // A bought bench with a single variant.
    garden->SetPurchaseLevel(kBench, 1);
    EXPECT_EQ(garden->GetRanchPosition("Bench").point.x, 0);

    // Level 1: the variant numbered 1, the point at floor(r * n).
    garden->SetPurchaseLevel(kKennel, 1);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SeedRandom(seed);
        const int index = RandomDraw() * 2 / 32768;
        SeedRandom(seed);
        const RanchPosition place = garden->GetRanchPosition("Kennel");
        EXPECT_EQ(place.point.x, index == 0 ? 10 : 12) << seed;
        EXPECT_EQ(place.point.y, index == 0 ? 11 : 0) << seed;
        EXPECT_EQ(place.arrow, index == 0 ? 5 : -1) << seed;
    }
}

TEST_F(RanchPlaces, PositionFileMissingOrBroken)
{
    for (const char* text : {"", "<a><b></a>"}) {
        fs::remove(folder.path / "RanchPositions.xml");
        if (*text)
            Write("RanchPositions.xml", text);
        const std::string before = log.Text();
        std::unique_ptr<Garden> garden = Build();
        EXPECT_TRUE(garden->ranchPositions.empty());
        const std::string added = log.Text().substr(before.size());
        // Missing: nothing said; broken: the parse error.
        EXPECT_EQ(testsupport::Count(added, "RanchPositions.xml"), *text ? 1 : 0) << added;
        EXPECT_EQ(garden->GetRanchPosition("Kennel").point.x, 0);
    }
}

TEST_F(RanchPlaces, CurrentObjectsFollowLevelsChoicesAndThePreview)
{
    std::unique_ptr<Garden> garden = Build();
    LanternLevels(*garden);
    Add(*garden, {"KennelOld", "KennelP2Amer"});
    typedef std::vector<std::string> Names;

    // Plain kinds: the bought level, or the preview's level for the active kind.
    EXPECT_EQ(Current(*garden, kKennel), Names{"KennelOld"});
    garden->activeKind = kKennel;
    garden->previewActive = true;
    garden->previewLevel = 2;
    EXPECT_EQ(Current(*garden, kKennel), Names{"KennelP2Amer"});
    garden->previewActive = false;

    // Per placed instance, its choice.
    Choices(*garden, {{1, 0}, {2, 1}, {3, 2}});
    EXPECT_EQ(Current(*garden, kLantern), (Names{"L1a", "L2b", "L3c"}));
    // A preview of level 3: the selected instance only, or all without a selection.
    garden->activeKind = kLantern;
    garden->previewActive = true;
    garden->previewLevel = 3;
    garden->selectedChoice = DesignChoice(2, 1);
    EXPECT_EQ(Current(*garden, kLantern), (Names{"L1a", "L3b", "L3c"}));
    garden->selectedChoice = DesignChoice(-1, -1);
    EXPECT_EQ(Current(*garden, kLantern), (Names{"L3a", "L3b", "L3c"}));
    garden->previewActive = false;
    // Unbought, the choices are not consulted.
    garden->SetPurchaseLevel(kLantern, 0);
    EXPECT_EQ(Current(*garden, kLantern), Names{"LanternOld"});
    garden->SetPurchaseLevel(kLantern, 1);

    // Pairs from the player's record that the catalogue lacks show nothing,
    // reported once each however often they are asked for.
    Choices(*garden, {{-1, 0}, {1, 9}, {12, 0}, {1, -1}, {2, 0}});
    EXPECT_EQ(Current(*garden, kLantern), Names{"L2a"});
    EXPECT_EQ(Current(*garden, kLantern), Names{"L2a"});
    for (const char* pair : {"(-1, 0)", "(1, 9)", "(12, 0)", "(1, -1)"})
        EXPECT_EQ(testsupport::Count(log.Text(), std::string("no object for the design choice ") + pair), 1) << pair;
    // A level past the specimens of a plain kind: nothing, reported once.
    garden->SetPurchaseLevel(kKennel, 7);
    EXPECT_TRUE(Current(*garden, kKennel).empty());
    EXPECT_TRUE(Current(*garden, kKennel).empty());
    EXPECT_EQ(testsupport::Count(log.Text(), "has no objects for level 7"), 1);
    EXPECT_TRUE(Current(*garden, -1).empty());
    EXPECT_TRUE(Current(*garden, 20).empty());
}

TEST_F(RanchPlaces, UnvisibleEndsTheInstancesInUpdateDrawingAndPhoto)
{
    std::unique_ptr<Garden> garden = Build();
    LanternLevels(*garden);
    Choices(*garden, {{1, 0}, {3, 1}, {2, 2}, {1, 2}});
    Journal().clear();
    garden->Update(0.1f);
    garden->Draw();
    const std::vector<GardenObject*> photo = garden->CollectPhotoObjects();
    for (const char* name : {"L1a", "L3b"}) {
        EXPECT_TRUE(Has(Told("Update "), name)) << name;
        EXPECT_TRUE(Has(Told("Draw "), name)) << name;
        EXPECT_TRUE(Has(Names(photo), name)) << name;
    }
    for (const char* name : {"L1c", "LanternOld"}) {
        EXPECT_FALSE(Has(Told("Update "), name)) << name;
        EXPECT_FALSE(Has(Told("Draw "), name)) << name;
        EXPECT_FALSE(Has(Names(photo), name)) << name;
    }
}

TEST_F(RanchPlaces, DesignChoiceOperations)
{
    std::unique_ptr<Garden> garden = Build();
    LanternLevels(*garden);

    // A stored level 0 is the bought level; purchases outside the list are left alone.
    gameInfo.SetPurchase("Lantern", {{0, 0}, {2, 1}});
    gameInfo.SetPurchase("Kennel", {{1, 0}});
    garden->RestoreDesignChoices("Lantern", 3);
    garden->RestoreDesignChoices("Kennel", 3);
    EXPECT_EQ(garden->designChoices["Lantern"], (GameInfo::PurchaseList{{3, 0}, {2, 1}}));
    EXPECT_EQ(garden->designChoices.count("Kennel"), 0u);

    struct Case {
        int level;
        GameInfo::PurchaseList pairs;
        DesignChoice hovered;
        int effective;
    } cases[] = {
        {1, {{1, 0}, {1, 1}}, {-1, -1}, 1},
        {1, {{1, 0}, {2, 1}}, {-1, -1}, -1},
        {0, {{1, 0}, {2, 1}}, {-1, -1}, 0},  // not bought
        {1, {{1, 0}, {2, 1}}, {3, 0}, 3},     // the hovered choice wins
        {1, {{1, 0}, {2, 1}}, {3, -1}, -1},   // half set is not set
    };
    for (const Case& c : cases) {
        garden->SetPurchaseLevel(kLantern, c.level);
        garden->designChoices["Lantern"] = c.pairs;
        garden->hoveredChoice = c.hovered;
        EXPECT_EQ(garden->GetEffectiveLevel(kLantern), c.effective) << c.level << " " << c.hovered.first;
    }
    garden->hoveredChoice = DesignChoice(-1, -1);

    garden->ResetDesignChoiceLevels(kLantern);
    EXPECT_EQ(garden->designChoices["Lantern"], (GameInfo::PurchaseList{{0, 0}, {0, 1}}));
    garden->ResetDesignChoiceLevels(kKennel);
    EXPECT_EQ(garden->designChoices.count("Kennel"), 0u);
}

TEST_F(RanchPlaces, ActiveAndPhotoListsAndTheOneTimeObjects)
{
    gameInfo.setLocalString("PrevLevelName", "Level7");
    std::unique_ptr<Garden> garden = Build();
    garden->objects["Basket"] = new TestObject(nullptr, "Basket");
    garden->SetPurchaseLevel(0, 1);  // BedsP1Mex
    garden->objects["Letterbox"]->SetActive(true);
    garden->bone = new TestObject(nullptr, "Bone");
    garden->flyingObjects.push_back(new TestObject(nullptr, "Dart"));
    garden->purchaseKinds[11].specimens[0] = {"Hen1"};

    garden->RefreshActiveObjects();
    for (const char* name : {"BedsP1Mex", "Hen1", "LittlePeople", "Tom"})
        EXPECT_TRUE(garden->objects[name]->IsActive()) << name;
    for (const char* name : {"Letterbox", "BedsOld", "Dog", "Basket"})
        EXPECT_FALSE(garden->objects[name]->IsActive()) << name;
    EXPECT_TRUE(garden->bone->IsActive());
    EXPECT_TRUE(garden->flyingObjects[0]->IsActive());
    // A hidden ranch hand hides the bone and the darts (which are not
    // objects of the ranch's table, so only marking sets them).
    garden->objects["LittlePeople"]->alpha = 0.0f;
    garden->bone->SetActive(false);
    garden->flyingObjects[0]->SetActive(false);
    garden->RefreshActiveObjects();
    EXPECT_FALSE(garden->bone->IsActive());
    EXPECT_FALSE(garden->flyingObjects[0]->IsActive());

    // The photo: the ground first, the basket at its place for the cowhouse
    // level, then each purchase's objects with their children; no persons.
    std::vector<std::string> photo = Names(garden->CollectPhotoObjects());
    EXPECT_EQ(std::vector<std::string>(photo.begin(), photo.begin() + 3),
              (std::vector<std::string>{"RoadOld", "Gamak", "Basket"}));
    EXPECT_FLOAT_EQ(garden->objects["Basket"]->x, 10.0f);
    const auto hen = std::find(photo.begin(), photo.end(), "Hen1");
    ASSERT_NE(hen, photo.end());
    EXPECT_EQ(*(hen + 1), "Chick1");
    for (const char* name : {"LittlePeople", "Tom", "Dog", "BedsOld"})
        EXPECT_FALSE(Has(photo, name)) << name;

    // The people's place: by the cowhouse level; (132, 205) past the list's
    // end, and the basket stays where it was; each reported once.
    struct Case {
        int level;
        IPoint people;
        float basketX;
    } cases[] = {{0, IPoint(11, 21), 10.0f}, {1, IPoint(132, 205), 30.0f}, {3, IPoint(132, 205), 30.0f}};
    for (const Case& c : cases) {
        garden->SetPurchaseLevel(kCowhouse, c.level);
        for (int twice = 0; twice < 2; ++twice) {
            const IPoint place = garden->GetColActivePos();
            EXPECT_EQ(place.x, c.people.x) << c.level;
            EXPECT_EQ(place.y, c.people.y) << c.level;
            garden->CollectPhotoObjects();
            EXPECT_FLOAT_EQ(garden->objects["Basket"]->x, c.basketX) << c.level;
        }
    }
    EXPECT_EQ(garden->GetColActiveName(), "Basket");
    EXPECT_EQ(testsupport::Count(log.Text(), "The one-time object Basket has no people's place for the cowhouse level 1"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "The one-time object Basket has no place for the cowhouse level 3"), 1);

    // No one-time object matches: (132, 205) and "".
    for (OneTimeObject& object : garden->oneTimeObjects)
        object.matchesPreviousLevel = false;
    garden->SetPurchaseLevel(kCowhouse, 0);
    EXPECT_EQ(garden->GetColActivePos().x, 132);
    EXPECT_EQ(garden->GetColActivePos().y, 205);
    EXPECT_EQ(garden->GetColActiveName(), "");
}

TEST_F(RanchPlaces, CreatureSettings)
{
    std::unique_ptr<Garden> garden = Build();
    // Eight butterflies, three of them respawned into play.
    ASSERT_EQ(garden->butterflies.size(), 8u);
    EXPECT_EQ(garden->butterflyCount, 3);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(garden->butterflies[i].name, "Butterfly");
        EXPECT_EQ(garden->butterflies[i].points, &garden->butterflyPoints);
        EXPECT_EQ(garden->butterflies[i].yBound, -1000.0f) << i; // on an edge line
    }
    // Sorted by Number, equal Numbers in file order; no Number reads as 0.
    std::vector<std::string> order;
    for (const PurchasePoints& set : garden->butterflyPoints.sets)
        order.push_back(set.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Unnumbered", "StartPointLeft", "Lantern1", "Kennel", "Lantern3"}));
    EXPECT_EQ(testsupport::Count(log.Text(), "The point set \"Unnumbered\" has no Number"), 1);
    // A spot lacking a coordinate is left out.
    EXPECT_EQ(garden->butterflyPoints.At(0).points[0].size(), 1u);
    EXPECT_EQ(testsupport::Count(log.Text(), "lacks a coordinate"), 1);
    const PurchasePoints& kennel = garden->butterflyPoints.At(3);
    EXPECT_EQ(kennel.otherPurchases, (std::vector<int>{0, 3}));
    EXPECT_EQ(kennel.points[0][0].name, "door");
    EXPECT_FLOAT_EQ(kennel.points[0][0].end.z, 3.0f);
    EXPECT_EQ(garden->butterflyPoints.At(1).points[0][0].name, "noName");
    EXPECT_FALSE(kennel.enabled);
    EXPECT_EQ(kennel.currentList, 0);

    ASSERT_EQ(garden->birdPoints.Count(), 2);
    EXPECT_EQ(garden->birdPoints.At(0).name, "Lantern3");
    EXPECT_EQ(garden->birds.Points(), &garden->birdPoints);
    EXPECT_EQ(garden->birds.Leaves(), &garden->leaves);
    ASSERT_EQ(garden->beePoints.Count(), 4);
    EXPECT_EQ(garden->beePoints.At(2).name, "Lantern3");
    EXPECT_EQ(garden->bees.Points(), &garden->beePoints);

    // Without the bee file only the bees go without; without the first file
    // nothing is set, and nothing is said about either.
    for (const char* missing : {"Ranch_BeeSettings.xml", "Butterfly_Bird.xml"}) {
        fs::remove(folder.path / missing);
        const std::string before = log.Text();
        garden = Build();
        const bool all = std::string(missing) == "Butterfly_Bird.xml";
        EXPECT_EQ(garden->butterflies.size(), all ? 0u : 8u) << missing;
        EXPECT_EQ(garden->ButterfliesInPlay(), all ? 0 : 3) << missing;
        EXPECT_EQ(garden->birdPoints.Count(), all ? 0 : 2) << missing;
        EXPECT_EQ(garden->beePoints.Count(), 0) << missing;
        EXPECT_EQ(garden->bees.Points(), nullptr) << missing;
        EXPECT_EQ(log.Text().substr(before.size()).find(missing), std::string::npos) << missing;
    }
    // A file that does not parse counts as missing, with its error.
    Write("Butterfly_Bird.xml", "<a><Butterfly></a>");
    garden = Build();
    EXPECT_TRUE(garden->butterflies.empty());
    EXPECT_EQ(testsupport::Count(log.Text(), "Butterfly_Bird.xml: Error while parsing XML-file"), 1);
}

TEST_F(RanchPlaces, PerchesFollowThePurchases)
{
    std::unique_ptr<Garden> garden = Build();
    LanternLevels(*garden);
    CreaturePoints& sets = garden->butterflyPoints;  // Unnumbered, StartPointLeft, Lantern1, Kennel, Lantern3
    PurchasePoints& lantern1 = sets.At(2);
    PurchasePoints& kennel = sets.At(3);
    PurchasePoints& lantern3 = sets.At(4);
    Choices(*garden, {{2, 3}, {1, 1}});

    // Opening at the levels of the placed instances, for every creature.
    garden->SetPerchLevelForPurchase(0, "Lantern");
    EXPECT_TRUE(lantern3.enabled);
    EXPECT_EQ(lantern3.currentList, 2);
    EXPECT_TRUE(lantern3.IsAvailable());
    EXPECT_EQ(lantern1.currentList, 1);
    EXPECT_EQ(garden->birdPoints.At(0).currentList, 2);
    EXPECT_EQ(garden->beePoints.At(2).currentList, 2);
    EXPECT_TRUE(garden->beePoints.At(3).enabled);  // the start point
    EXPECT_FALSE(garden->beePoints.At(0).enabled);

    // Blocking "" while the lantern is active and instance 3 selected: only
    // Lantern3 closes, and the butterfly at it takes off again.
    garden->activeKind = kLantern;
    garden->selectedChoice = DesignChoice(2, 3);
    Butterfly& atLantern = garden->butterflies[0];
    Butterfly& atKennel = garden->butterflies[1];
    auto sit = [&]() {
        atLantern.currentSet = 4;
        atKennel.currentSet = 3;
        for (Butterfly* b : {&atLantern, &atKennel}) {
            b->state = Butterfly::Flying;
            b->restTimer = 5.0f;
        }
    };
    sit();
    garden->SetPerchesBlockedForPurchase(true, "");
    EXPECT_FALSE(lantern3.enabled);
    EXPECT_TRUE(lantern1.enabled);
    EXPECT_EQ(atLantern.state, Butterfly::Resting);
    EXPECT_EQ(atLantern.restTimer, 0.0f);
    EXPECT_EQ(atKennel.state, Butterfly::Flying);
    // Level 0 in the selection: no set changes, the butterflies still leave.
    lantern3.enabled = true;
    garden->selectedChoice = DesignChoice(0, 3);
    sit();
    garden->SetPerchesBlockedForPurchase(true, "");
    EXPECT_TRUE(lantern3.enabled);
    EXPECT_EQ(atLantern.state, Butterfly::Resting);
    // Unblocking opens and sends nobody away.
    garden->selectedChoice = DesignChoice(2, 3);
    lantern3.enabled = false;
    sit();
    garden->SetPerchesBlockedForPurchase(false, "Lantern");
    EXPECT_TRUE(lantern3.enabled);
    EXPECT_EQ(atLantern.state, Butterfly::Flying);
    // No selection: every instance of the purchase.
    garden->selectedChoice = DesignChoice(-1, -1);
    garden->SetPerchesBlockedForPurchase(true, "Lantern");
    EXPECT_FALSE(lantern3.enabled);
    EXPECT_FALSE(lantern1.enabled);
    // A purchase without choices by its name; a name no kind has changes nothing.
    kennel.enabled = true;
    garden->SetPerchesBlockedForPurchase(true, "Nope");
    EXPECT_TRUE(kennel.enabled);
    garden->SetPerchesBlockedForPurchase(true, "Kennel");
    EXPECT_FALSE(kennel.enabled);
    EXPECT_EQ(atKennel.state, Butterfly::Resting);

    // Bees: the selected instance's key with its level, told to the bees
    // only when asked.
    garden->selectedChoice = DesignChoice(3, 3);
    garden->SetBeePerchesForPurchase(false, "");
    EXPECT_EQ(garden->beePoints.At(2).currentList, 3);
    EXPECT_TRUE(garden->bees.ChangedSets().empty());
    garden->selectedChoice = DesignChoice(-1, -1);
    garden->SetBeePerchesForPurchase(true, "Lantern");
    EXPECT_EQ(garden->bees.ChangedSets(), (std::vector<std::string>{"Lantern3", "Lantern1"}));
    EXPECT_EQ(garden->beePoints.At(2).currentList, 2);
    garden->SetBeePerchesForPurchase(true, "Kennel");
    EXPECT_EQ(garden->bees.ChangedSets().back(), "Kennel");

    // Unbought purchases open their sets at level 0.
    garden->SetPurchaseLevel(kKennel, 0);
    kennel.enabled = false;
    kennel.currentList = 2;
    garden->ApplyUnboughtPerches();
    EXPECT_TRUE(kennel.enabled);
    EXPECT_EQ(kennel.currentList, 0);

    // Levels from the player's record outside 0..3 leave a set with no spot.
    for (int level : {-1, 4, 12}) {
        Choices(*garden, {{level, 3}});
        garden->SetPerchLevelForPurchase(1, "Lantern");
        EXPECT_TRUE(lantern3.enabled);
        EXPECT_EQ(lantern3.GetPointCount(), 0) << level;
        EXPECT_FALSE(lantern3.IsAvailable()) << level;
        EXPECT_EQ(lantern3.CurrentList(), nullptr) << level;
    }
}

TEST_F(RanchPlaces, NearestButterflies)
{
    std::unique_ptr<Garden> garden = Build();
    auto place = [&](int i, float x, float y, bool ordered = false) {
        garden->butterflies[i].x = x;
        garden->butterflies[i].y = y;
        garden->butterflies[i].ordered = ordered;
    };
    for (int i = 0; i < 8; ++i)
        place(i, 5000.0f, 5000.0f);
    // Exactly 200000 away (400² + 200²): none.
    place(0, 400.0f, 200.0f);
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), nullptr);
    place(0, 399.0f, 200.0f);
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), &garden->butterflies[0]);
    // Ties keep the earlier; a called one does not count.
    place(1, 200.0f, 399.0f);
    place(2, -399.0f, 200.0f);
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), &garden->butterflies[0]);
    place(0, 399.0f, 200.0f, true);
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), &garden->butterflies[1]);
    // Only those in play; the index looks at all eight, up to 1000000.
    place(1, 5000.0f, 5000.0f);
    place(2, 5000.0f, 5000.0f);
    place(6, 10.0f, 10.0f);
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), nullptr);
    EXPECT_EQ(garden->FindNearestButterflyIndex(0.0f, 0.0f), 6);
    place(6, 1000.0f, 0.0f);
    EXPECT_EQ(garden->FindNearestButterflyIndex(0.0f, 0.0f), -1);
    place(6, 999.0f, 0.0f);
    EXPECT_EQ(garden->FindNearestButterflyIndex(0.0f, 0.0f), 6);

    // More in play than there are: every walk stops at the end.
    garden->butterflyCount = 20;
    place(7, 1.0f, 1.0f);
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), &garden->butterflies[7]);
    EXPECT_EQ(garden->ButterfliesInPlay(), 8);
    garden->butterflies.clear();
    garden->butterflyCount = 5;
    EXPECT_EQ(garden->FindNearestButterfly(0.0f, 0.0f), nullptr);
    EXPECT_EQ(garden->FindNearestButterflyIndex(0.0f, 0.0f), -1);
    garden->RefreshActiveObjects();
    garden->CollectPhotoObjects();
}

TEST_F(RanchPlaces, SoundCuesAskTheRanchWhileItExists)
{
    Write("GardenSounds.txt", "[Wind]\nloop=1\n[Fountain]\npurchase=Spring\n[Stall]\npurchase=trade_house\n"
                              "[Hammer]\nBuildingSound=1\n[Gone]\npurchase=NoSuchKind\n");
    std::unique_ptr<Garden> garden = Build();
    ASSERT_EQ(garden->soundCues.Count(), 5);
    gameInfo.setLocalBool("PlayBuildSound", true);
    SoundCueTable table;
    table.LoadText("[Wind]\nloop=1\n[Fountain]\npurchase=Spring\n[Stall]\npurchase=trade_house\n"
                   "[Hammer]\nBuildingSound=1\n[Gone]\npurchase=NoSuchKind\n");
    auto started = [&]() {
        std::vector<int> flags;
        for (const SoundCue& cue : table.Cues())
            flags.push_back(cue.started);
        table.StopAll();
        return flags;
    };
    // The spring is not bought and the trade house is the ranch's own.
    table.PlayAll();
    EXPECT_EQ(started(), (std::vector<int>{1, 0, 0, 1, 1}));
    garden->SetPurchaseLevel(1, 2);
    table.PlayAll();
    EXPECT_EQ(started(), (std::vector<int>{1, 1, 0, 1, 1}));
    // Without a ranch every cue starts.
    garden.reset();
    table.PlayAll();
    EXPECT_EQ(started(), (std::vector<int>{1, 1, 1, 1, 1}));
}

} // namespace
