// The ranch hand's behaviours as the queues they leave: shears, watering and
// honey; the dog, the hens and the butterflies; the chair, the hammock and
// the darts; the phone, the greeting, the newspaper, the sprinkler, random
// walks and the tutorial's gestures. A real ranch hand on a ranch of the
// test catalogue; his tables are filled here.
#include "people/LittlePeople.h"

#include "RanchControlFixture.h"

#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;
using ranchtest::Journal;

// Writes a message as publisher, data if there is some, then " name=value" for each variable, in
// the order the set yields them. The expected strings in the tests depend on that order and
// spacing.
std::string Values(const Message& message)
{
    std::ostringstream text;
    text << message.getPublisher();
    if (!message.getData().empty())
        text << " " << message.getData();
    for (const auto& value : message.getVariables().values()) {
        text << " " << value.first << "=";
        const VariableSet::Value& v = value.second;
        // The pointer form of boost::get gives null for a wrong type, so the types are tried in
        // turn. A value of another type leaves just its name and the equals sign. A float 3 prints
        // as "3", the same as an int.
        if (const int* i = boost::get<int>(&v))
            text << *i;
        else if (const float* f = boost::get<float>(&v))
            text << *f;
        else if (const std::string* s = boost::get<std::string>(&v))
            text << *s;
        else if (const IPoint* p = boost::get<IPoint>(&v))
            text << p->x << "," << p->y;
    }
    return text.str();
}

// The queue, one line per action: "Walk 1,2 d3", "Wait 20", "Anim Name"
// (" rev", " mir", " xN" for a count above 1, " @S" for a speed other than
// 1), then "| S ..." start, "| T0.5 ..." timed and "| E ..." end messages.
// Every walk's barn check is left out.
Strings Queue(const LittlePeople& hand)
{
    Strings lines;
    for (const ActionRecord& a : hand.actions) {
        std::ostringstream line;
        // Type 2 is a walk, types 0 and 1 are waits, and the rest are animations. Flags are
        // written only when they differ from the default, so a pattern without " rev" or " mir"
        // also proves that they are off.
        if (a.type == 2)
            line << "Walk " << a.target.x << "," << a.target.y << " d" << a.direction;
        else if (a.type == 0 || a.type == 1)
            line << "Wait " << a.time;
        else
            line << "Anim " << a.name << (a.reversed ? " rev" : "") << (a.mirrored ? " mir" : "")
                 << (a.count > 1 ? " x" + std::to_string(a.count) : "")
                 << (a.animSpeed != 1.0f ? " @" + std::to_string(a.animSpeed).substr(0, 4) : "");
        // The barn check is filtered from the start messages alone. In a timed or an end message
        // it would still be printed.
        for (const TimedMessage& m : a.startMessages)
            if (!m.message.is("CheckWalkThrowSaray"))
                line << " | S " << Values(m.message);
        for (const TimedMessage& m : a.timedMessages)
            line << " | T" << m.delay << " " << Values(m.message);
        for (const TimedMessage& m : a.endMessages)
            line << " | E " << Values(m.message);
        lines.push_back(line.str());
    }
    return lines;
}

// '*' stands for any run of characters.
bool Matches(const char* pattern, const char* text)
{
    // The end of the pattern fits only the end of the text, so a pattern must cover the whole line
    // and needs a closing star to allow extra messages.
    if (*pattern == '\0')
        return *text == '\0';
    // A star first stands for nothing; if the rest does not fit, it swallows one character and
    // tries again. For "a*c" and "abbc" it takes both letters b. The check of *text stops it at
    // the end of the line.
    if (*pattern == '*')
        return Matches(pattern + 1, text) || (*text && Matches(pattern, text + 1));
    // At the end of the text the pattern still has a character, so the comparison fails and
    // nothing past the end is read.
    return *pattern == *text && Matches(pattern + 1, text + 1);
}

// The queue against the patterns, line by line, with a readable failure.
::testing::AssertionResult QueueIs(const LittlePeople& hand, const Strings& patterns)
{
    const Strings queue = Queue(hand);
    // Equal lengths are required before the loop, which is what allows both lists to be read with
    // one index.
    bool same = queue.size() == patterns.size();
    for (std::size_t i = 0; same && i < queue.size(); ++i)
        same = Matches(patterns[i].c_str(), queue[i].c_str());
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "queue:\n";
    for (const std::string& line : queue)
        text << "  " << line << "\n";
    text << "expected:\n";
    for (const std::string& line : patterns)
        text << "  " << line << "\n";
    return ::testing::AssertionFailure() << text.str();
}

// Stands in the layer under the name "Garden" and writes what it is sent into the journal,
// prefixed with "Ranch".
class RanchEar : public GUI::Widget
{
public:
    RanchEar() : GUI::Widget("Garden") {}
    void AcceptMessage(const Message& message) override { Journal().push_back("Ranch " + Values(message)); }
};

// A dart sticking in the board.
class StuckDart : public GardenObject
{
public:
    StuckDart() : GardenObject("Dart") {}
    // Says yes to "IsDart" and no to any other question, which is how a flying object is told
    // apart from a dart.
    Message QueryState(const Message& query) override
    {
        return Message(query.is("IsDart") ? "true" : "false");
    }
};

// These are positions in the garden's purchaseKinds, passed to Level. A behaviour that depends on
// a purchase stays quiet while its level is 0.
const int kKennel = 4, kFlowerbed = 7, kHive = 8, kCoop = 11, kSprinkler = 13, kDartboard = 15, kHouse = 19;

class VurirBehaviours : public ranchcontrol::RanchControl
{
protected:
    VurirBehaviours()
    {
        Build();
        // Build may leave things bought. Starting from level 0 lets a test first show the refusal
        // and then buy just the one thing it needs.
        for (PurchaseRecord& record : garden->purchaseKinds)
            record.level = 0;
        gameInfo.SetGardenProgress("11111111");
        // The layer and the ear are handed to the GUI manager and not deleted here; the destructor
        // has the manager drop its layers.
        auto* layer = new Layer("Garden");
        layer->AddWidget(new RanchEar);
        Core::guiManager().AddLayer(layer);
        PersParent::mapsLoaded = true;
        hand = std::make_unique<LittlePeople>();
        // The nearest butterfly point and the least length of a random walk are measured from this
        // spot, so the distances in those tests assume 400,300.
        hand->x = 400.0f;
        hand->y = 300.0f;
        // Every behaviour's dream shows its cloud.
        hand->dreamFlag = false;
        // The object names match the lookup by five letters: "BushP1Mex" is cut to "BushP" and
        // finds P1, while "Flowers" is cut to "Flowe" and finds P3.
        hand->shearPoints = {{"P1", "BushP", false, IPoint(10, 20)},
                             {"P2", "Flowerbed", true, IPoint(30, 40)},
                             {"P3", "Flowe", false, IPoint(50, 60)}};
        hand->dogTalkPoints = {{IPoint(1, 2), true, IPoint(3, 4), 2, 6, "Sit"},
                               {IPoint(5, 6), false, IPoint(7, 8), 3, 1, "Stand"}};
        // The four points share one position and differ in arrow and mirroring, so any difference
        // in where the hens are sent comes from those two.
        hand->henFeedPoints = {{"A6", IPoint(100, 200), 6, true},
                               {"A7", IPoint(100, 200), 7, false},
                               {"A0", IPoint(100, 200), 0, true},
                               {"A3", IPoint(100, 200), 3, false}};
        hand->dartsPoints = {{"D1", {IPoint(300, 500), 3}}, {"D2", {IPoint(310, 510), 4}}};
        ArrowPoint tom{IPoint(11, 12), 1}, dog{IPoint(13, 14), 2}, vurir{IPoint(15, 16), 3};
        hand->greetingPoints = {{"Hi", "Vurir_Tom", "Tree1", 4, vurir, dog, tom},
                                {"Dog", "Vurir_Dog", "Tree2", 5, vurir, dog, tom},
                                {"TomDog", "Tom_Dog", "Tree3", 6, vurir, dog, tom}};
        // Seeding and clearing come last, so numbers drawn and messages sent during the set-up do
        // not reach the tests.
        SeedRandom(7);
        Journal().clear();
    }
    ~VurirBehaviours() override
    {
        // The hand goes first, while the layers are still there. The path map, the stored cells
        // and the history outlive the fixture, so they are emptied for the test that comes next.
        hand.reset();
        Core::guiManager().DeleteAllLayers();
        PersParent::pathMap.clear();
        PersParent::storedOpen.clear();
        gameInfo.KillSomeHistory("Foto_Gamak");
    }
    void Level(int kind, int level) { garden->purchaseKinds[kind].level = level; }
    // Drops the queue without running it. His position, his behaviour number and the purchases
    // stay as they are, so loops reset those themselves where it matters.
    void Clear() { hand->actions.clear(); }
    int Reports(const std::string& piece) const { return LogCount(piece); }

    std::unique_ptr<LittlePeople> hand;
};

// ---- shears, watering and honey ----------------------------------------------------------------

TEST_F(VurirBehaviours, ShearsAndWateringAtTheShearPoints)
{
    const char* const dream = "Wait 1 | S ShowDreamCloud ShearDream time=3 | S SetBehaviour ShearDream";
    struct Case {
        std::function<void()> run;
        Strings queue;
    } cases[] = {
        // A name is cut to five letters; "Flowerbed" is looked up whole and
        // its point is mirrored: direction 7, mirrored animations.
        {[this] { hand->RunShearObject("BushP1Mex", "Snip"); },
         {dream, "Walk 10,20 d1", "Anim TakeShears1", "Anim Shears1 x* @*| T* TalkText Snip",
          "Anim TakeShears1 rev*"}},
        {[this] { hand->RunShearObject("Flowerbed", ""); },
         {dream, "Walk 30,40 d7", "Anim TakeShears1 mir", "Anim Shears1 mir x*", "Anim TakeShears1 rev mir*"}},
        {[this] { hand->RunShears("P3", ""); },
         {dream, "Walk 50,60 d1", "Anim TakeShears1", "Anim Shears1 x*", "Anim TakeShears1 rev*"}},
    };
    for (auto& c : cases) {
        Clear();
        c.run();
        // The closing wait comes in some runs only.
        Strings queue = Queue(*hand);
        // The closing wait is random, so it is checked for a length between 1 and 2 seconds and
        // then removed. What remains has a fixed number of lines and can be compared as a whole.
        if (!queue.empty() && queue.back().rfind("Wait ", 0) == 0) {
            const float w = hand->actions.back().time;
            EXPECT_TRUE(w > 1.0f && w < 2.0f) << w;
            hand->actions.pop_back();
        }
        EXPECT_TRUE(QueueIs(*hand, c.queue));
    }

    // Watering fetches the can first and puts it back after.
    Clear();
    hand->RunWaterObject("Flowers", "Drip");
    const Strings water = Queue(*hand);
    ASSERT_GE(water.size(), 6u);
    EXPECT_TRUE(Matches("Wait 1 | S ShowDreamCloud LeykaDream time=3 | S SetBehaviour LeykaDream | E *Leyka",
                        water[0].c_str()))
        << water[0];
    std::size_t walk = 0;
    // Fetching the can puts its own actions in front, so the walk to the point is searched for and
    // not expected at a fixed index. The check after the loop makes sure that three more lines
    // follow.
    while (walk < water.size() && water[walk] != "Walk 50,60 d1")
        ++walk;
    ASSERT_LT(walk + 3, water.size());
    EXPECT_EQ(water[walk + 1], "Anim StayToWatercan");
    EXPECT_TRUE(Matches("Anim Watercan x*", water[walk + 2].c_str()));
    EXPECT_TRUE(Matches("Anim StayToWatercan rev | T* TalkText Drip", water[walk + 3].c_str()));
    EXPECT_GT(water.size(), walk + 4) << "the can is put back";

    // The counts and speeds: 2 to 4 cuts at 0.9 to 1.1; the closing wait in
    // about two thirds of the runs.
    std::set<int> counts;
    int waits = 0;
    // Without the closing wait a run has five actions: dream, walk, take, cut and put away, so the
    // cut is at index 3 and a sixth action is the wait. Two thirds of 300 runs are 200, and the
    // bounds leave 50 on either side.
    for (int i = 0; i < 300; ++i) {
        Clear();
        hand->RunShears("P1", "");
        counts.insert(hand->actions[3].count);
        EXPECT_GE(hand->actions[3].animSpeed, 0.9f);
        EXPECT_LT(hand->actions[3].animSpeed, 1.1f);
        waits += hand->actions.size() == 6;
    }
    EXPECT_EQ(counts, (std::set<int>{2, 3, 4}));
    EXPECT_GT(waits, 150);
    EXPECT_LT(waits, 250);

    // Unknown objects and points are reported; the first ranch iteration
    // queues nothing at all.
    Clear();
    // The reports carry the cut name, "Nothi" and "Nowhe", not the one passed in. RunShears takes
    // the name of a point and reports it whole.
    hand->RunShearObject("Nothing", "");
    hand->RunWaterObject("Nowhere", "");
    hand->RunShears("P9", "");
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("No shear point for object: Nothi"), 1);
    EXPECT_EQ(Reports("No shear point for object: Nowhe"), 1);
    EXPECT_EQ(Reports("No shear point for object: Flowe"), 0);
    EXPECT_EQ(Reports("Vurir hasn't such shear point as: P9"), 1);
    Clear();
    // "Flowerbeds" is not the whole name "Flowerbed", so it is cut to "Flowe" and ends at P3
    // rather than at the mirrored point.
    hand->RunWaterObject("Flowerbeds", "");
    EXPECT_FALSE(hand->actions.empty());

    gameInfo.SetGardenProgress("");
    Clear();
    hand->RunShearObject("BushP1Mex", "");
    hand->RunWaterObject("BushP1Mex", "");
    hand->RunShears("P1", "");
    EXPECT_TRUE(hand->actions.empty());
}

TEST_F(VurirBehaviours, HoneyFromTheHiveOfTheName)
{
    hand->RunHoney("", "Hive1");
    EXPECT_TRUE(hand->actions.empty()) << "no hive bought";

    Level(kHive, 1);
    // The number sent is the fifth character's digit plus one: "Hive1" gives 2 and "Hive9" gives
    // 10. A name too short or without a digit counts as hive 0 and gives 1. Hive9 has no place of
    // its own in the walks and goes to 602,108.
    const struct {
        const char* hive;
        const char* walk;
        int number;
    } cases[] = {{"Hive1", "Walk 695,98 d4", 2}, {"Hive0", "Walk 591,116 d4", 1}, {"Hive2", "Walk 762,53 d4", 3},
                 {"Hive", "Walk 591,116 d4", 1},  {"Hi", "Walk 591,116 d4", 1},    {"HiveX", "Walk 591,116 d4", 1},
                 {"Hive9", "Walk 602,108 d4", 10}};
    for (const auto& c : cases) {
        Clear();
        hand->RunHoney("Yum", c.hive);
        const std::string n = std::to_string(c.number);
        EXPECT_TRUE(QueueIs(*hand, {"Wait 1 | S ShowDreamCloud HoneyDream time=3 | S SetBehaviour HoneyDream",
                                    c.walk, "Anim Vurir_ToHive | S OpenHive num=" + n,
                                    "Anim Vurir_Hive* | T0 TalkText Yum",
                                    "Anim Vurir_ToHive rev | E CloseHive num=" + n + " | E TakeSimpleObject Honey"}))
            << c.hive;
    }
    std::set<int> hives;
    for (int i = 0; i < 100; ++i) {
        Clear();
        hand->RunHoney("", "");
        // Action 2 is the step to the hive, after the dream and the walk, and its first start
        // message is OpenHive. With no name given, the hive is one of the first three.
        hives.insert(hand->actions[2].startMessages[0].message.getVariables().getInt("num"));
    }
    EXPECT_EQ(hives, (std::set<int>{1, 2, 3}));
}

// ---- the dog, the hens and the butterflies -----------------------------------------------------

TEST_F(VurirBehaviours, FeedingAndTalkingWithTheDogNeedTheKennel)
{
    hand->RunFeedDog("Eat");
    // Feeding just does nothing without the kennel, while talking also tells the caller by
    // returning false.
    EXPECT_FALSE(hand->RunTalkWithDog("", ""));
    EXPECT_TRUE(hand->actions.empty());

    Level(kKennel, 1);
    hand->RunFeedDog("Eat");
    EXPECT_TRUE(QueueIs(*hand, {"Wait 1 | S ShowDreamCloud FeedDogDream time=3 | S SetBehaviour FeedDogDream",
                                "Walk 455,534 d5 | S StartFeedDog | E FeedDog", "Anim Vurir_FeedDog | T* TalkText Eat",
                                "Wait *"}));
    // The closing wait is drawn from 3 up to, but not including, 7 seconds.
    const float wait = hand->actions.back().time;
    EXPECT_TRUE(wait >= 3.0f && wait < 7.0f) << wait;

    Clear();
    // At a point where he sits, the dog is called over when he has finished sitting down, and he
    // gets up again at the end. At the standing point below, one wait of 20 takes the place of the
    // three animations and the dog is called at its start.
    EXPECT_TRUE(hand->RunTalkWithDog("Sit", "Good"));
    EXPECT_TRUE(QueueIs(*hand, {"Walk 1,2 d2 | E SetBehaviour TalkWithDog | E TalkText CallDog_*",
                                "Anim Sit | E TalkWithDog arrowDog=6 posDog=3,4",
                                "Anim Sitting x8 | T* TalkText Good", "Anim Sit rev"}));
    Clear();
    EXPECT_TRUE(hand->RunTalkWithDog("Stand", ""));
    EXPECT_TRUE(QueueIs(*hand, {"Walk 5,6 d3 | E SetBehaviour TalkWithDog | E TalkText CallDog_*",
                                "Wait 20 | S TalkWithDog arrowDog=1 posDog=7,8"}));
    std::set<std::string> calls;
    for (int i = 0; i < 100; ++i) {
        Clear();
        hand->RunTalkWithDog("", "");
        // The walk's end messages come in order: SetBehaviour at index 0, then the call to the dog
        // at index 1, with a number from 1 to 3.
        calls.insert(hand->actions[0].endMessages[1].message.getData());
    }
    EXPECT_EQ(calls, (std::set<std::string>{"CallDog_1", "CallDog_2", "CallDog_3"}));

    // With the kennel the answer is yes, even without a point to use.
    Clear();
    EXPECT_TRUE(hand->RunTalkWithDog("Nowhere", ""));
    hand->dogTalkPoints.clear();
    EXPECT_TRUE(hand->RunTalkWithDog("", ""));
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("Vurir hasn't such talk with dog point: Nowhere"), 1);
    EXPECT_EQ(Reports("Vurir has no talk with dog points"), 1);
}

TEST_F(VurirBehaviours, FeedingTheHensSendsThemToTheirPlace)
{
    hand->RunFeedHen("A6", "");
    EXPECT_TRUE(hand->actions.empty()) << "no coop bought";

    Level(kCoop, 1);
    // The hens' place is the point plus an offset by arrow: -40,0 for 6, so 100,200 becomes
    // 60,200; 20,-20 for 7; 0,-40 for 0. A mirrored arrow 6 is sent to the hens as 8 - 6 = 2, and
    // 0 stays 0, while the animation names keep the point's own number.
    const struct {
        const char* point;
        Strings queue;
    } cases[] = {
        {"A6",
         {"Walk 100,200 d6 | E SetBehaviour FeedHen", "Anim StayToFeedHen6 mir",
          "Anim FeedHen6 mir x* | S StartFeedHen arrow=2 pos=60,200 | T0 TalkText Grain", "Anim StayToFeedHen6 rev mir"}},
        {"A7",
         {"Walk 100,200 d7 | E SetBehaviour FeedHen", "Anim StayToFeedHen7",
          "Anim FeedHen7 x* | S StartFeedHen arrow=7 pos=120,180 | T0 TalkText Grain", "Anim StayToFeedHen7 rev"}},
        {"A0",
         {"Walk 100,200 d0 | E SetBehaviour FeedHen", "Anim StayToFeedHen0 mir",
          "Anim FeedHen0 mir x* | S StartFeedHen arrow=0 pos=100,160 | T0 TalkText Grain",
          "Anim StayToFeedHen0 rev mir"}},
        // An arrow without a place is reported; the hens come to the point.
        {"A3",
         {"Walk 100,200 d3 | E SetBehaviour FeedHen", "Anim StayToFeedHen3",
          "Anim FeedHen3 x* | S StartFeedHen arrow=3 pos=100,200 | T0 TalkText Grain", "Anim StayToFeedHen3 rev"}},
    };
    for (const auto& c : cases) {
        Clear();
        hand->RunFeedHen(c.point, "Grain");
        EXPECT_TRUE(QueueIs(*hand, c.queue)) << c.point;
    }
    EXPECT_EQ(Reports("Vurir hasn't such feed hen's arrow: 3"), 1);

    Clear();
    hand->RunFeedHen("Nowhere", "");
    hand->henFeedPoints.clear();
    hand->RunFeedHen("", "");
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("Vurir hasn't such feed hen point: Nowhere"), 1);
    EXPECT_EQ(Reports("Vurir has no feed hen points"), 1);
}

TEST_F(VurirBehaviours, ShowingAButterflyAtTheNearestPointButTheLast)
{
    hand->butterflyPoints = {{IPoint(800, 300), 1}, {IPoint(400, 700), 7}, {IPoint(400, 300), 7}};
    hand->PlayButterfly("");
    EXPECT_TRUE(hand->actions.empty()) << "no flowerbed bought";

    Level(kFlowerbed, 1);
    // Distances are squared and measured from 400,300. In the first case both candidates are 400
    // away, 160000 squared, which is over the limit of 100000, so the first is taken. In the
    // second, 410,310 gives 200 and wins. The last point is never chosen, even at distance 0. The
    // butterfly's offset is -20,39 for arrow 1 and 14,39 for arrow 7.
    const struct {
        std::vector<ArrowPoint> points;
        Strings queue;
    } cases[] = {
        // Both candidates lie 100000 or more away: the first, however near
        // the last one is.
        {{{IPoint(800, 300), 1}, {IPoint(400, 700), 7}, {IPoint(400, 300), 7}},
         {"Walk 800,300 d1", "Anim ToShowButterfly | S CallButterfly pos=780,339 | E TalkText Look",
          "Anim ShowButterfly x* | E ScareButterfly", "Anim ToShowButterfly rev"}},
        {{{IPoint(800, 300), 1}, {IPoint(410, 310), 7}, {IPoint(400, 300), 1}},
         {"Walk 410,310 d7", "Anim ToShowButterfly | S CallButterfly pos=424,349 | E TalkText Look",
          "Anim ShowButterfly x* | E ScareButterfly", "Anim ToShowButterfly rev"}},
        // Another arrow is reported; the butterfly comes to the point.
        {{{IPoint(300, 300), 3}, {IPoint(0, 0), 1}},
         {"Walk 300,300 d3", "Anim ToShowButterfly | S CallButterfly pos=300,300 | E TalkText Look",
          "Anim ShowButterfly x* | E ScareButterfly", "Anim ToShowButterfly rev"}},
    };
    for (const auto& c : cases) {
        Clear();
        hand->butterflyPoints = c.points;
        hand->PlayButterfly("Look");
        ASSERT_FALSE(hand->actions.empty());
        // The dream is taken off so that the patterns can begin with the walk. The check before it
        // keeps erase away from an empty queue.
        hand->actions.erase(hand->actions.begin()); // the dream
        EXPECT_TRUE(QueueIs(*hand, c.queue));
    }
    EXPECT_EQ(Reports("Vurir can't watch Butterly in arrow: 3"), 1);

    std::set<int> shows;
    for (int i = 0; i < 200; ++i) {
        Clear();
        hand->PlayButterfly("");
        // Index 3 is the showing itself, after the dream, the walk and the raising of the hand. It
        // repeats 5 to 9 times.
        shows.insert(hand->actions[3].count);
    }
    EXPECT_EQ(shows, (std::set<int>{5, 6, 7, 8, 9}));

    // Fewer than two points: nothing can be used.
    Clear();
    hand->butterflyPoints.resize(1);
    hand->PlayButterfly("");
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("Vurir needs two butterfly points at least"), 1);
}

// ---- the chair, the hammock and the darts ------------------------------------------------------

TEST_F(VurirBehaviours, RockingInTheChairAndLyingInTheHammock)
{
    // The chair needs no purchase, since every level is still 0. GetChair, SitChair and StandChair
    // are sent at the ends of actions, so each one follows a finished step.
    hand->RunRockingChair("Creak");
    EXPECT_TRUE(QueueIs(*hand, {"Wait 1 | S ShowDreamCloud KresloDream time=3 | S SetBehaviour KresloDream | E GetChair",
                                "Walk 672,677 d7 | E SitChair", "Anim SitChair",
                                "Anim RockingChair x* | T* TalkText Creak", "Anim SitChair rev | E StandChair"}));

    Clear();
    hand->RunGamak("Zzz");
    EXPECT_TRUE(hand->actions.empty()) << "the hammock's story not seen yet";
    // The history entry is what opens the hammock, not a purchase. It sits in the shared game
    // state, and the fixture's destructor takes it out again.
    gameInfo.AddHistory("Foto_Gamak");
    std::set<int> cycles;
    for (int i = 0; i < 100; ++i) {
        Clear();
        hand->RunGamak(i == 0 ? "Zzz" : "");
        // Index 3 is the lying itself, after the wait, the walk and the climb in. The full queue
        // is compared in the first round only, the one that passes a text.
        cycles.insert(hand->actions[3].count);
        if (i == 0) {
            EXPECT_TRUE(QueueIs(*hand, {"Wait 1 | E GetGamak", "Walk 880,534 d5 | E SitGamak", "Anim ToHammock5",
                                        "Anim Hammock5 x* | T* TalkText Zzz", "Anim FromHammock5 | E StandGamak"}));
        }
    }
    EXPECT_EQ(cycles, (std::set<int>{7, 8, 9}));
}

TEST_F(VurirBehaviours, DartsPullTheStuckOnesOutFirstAndThrowThreeOrFour)
{
    hand->RunDarts("", "D1");
    EXPECT_TRUE(hand->actions.empty()) << "no board bought";

    Level(kDartboard, 1);
    StuckDart a, b;
    // The darts are local and only lent to the garden. They are taken back right after the call,
    // before they go out of scope; by then RunDarts has already counted them into the queue.
    garden->flyingObjects = {&a, &b};
    hand->RunDarts("", "D1");
    garden->flyingObjects.clear();
    // The leading star is skipped with dream + 1 where the text before the message is known, which
    // allows the same messages to be joined to "Wait 1" and to the reversed StayToDart5.
    const char* const dream = "* | S ShowDreamCloud DartsDream time=3 | S SetBehaviour DartsDream";
    const Strings queue = Queue(*hand);
    ASSERT_GE(queue.size(), 11u);
    // Twelve lines are fixed and each throw adds two, one for throwing and one for pulling the
    // dart out: 18 lines mean three throws and 20 mean four.
    const int throws = (static_cast<int>(queue.size()) - 12) / 2;
    ASSERT_TRUE(queue.size() == 18u || queue.size() == 20u) << queue.size();
    // The two reversed Dart5 lines are the two darts already stuck in the board. He removes them
    // before he walks to the throwing point.
    Strings expected = {std::string("Wait 1") + (dream + 1), "Walk 340,604 d5",
                        "Anim StayToDart5",
                        "Anim Dart5 rev | S SendDeleteDart",
                        "Anim Dart5 rev | S SendDeleteDart",
                        std::string("Anim StayToDart5 rev") + (dream + 1),
                        "Walk 300,500 d3",
                        "Anim StayToDart3 | E TalkText"};
    for (int i = 0; i < throws; ++i)
        expected.push_back("Anim Dart3 @* | S SendAddDart pos=300,500 timeScale=*");
    expected.push_back("Anim StayToDart3 rev");
    expected.push_back("Walk 340,604 d5");
    expected.push_back("Anim StayToDart5");
    // After the throws he walks back to the board and pulls out as many darts as he threw, so it
    // is left empty.
    for (int i = 0; i < throws; ++i)
        expected.push_back("Anim Dart5 rev | S SendDeleteDart");
    expected.push_back("Anim StayToDart5 rev");
    EXPECT_TRUE(QueueIs(*hand, expected));
    // One speed for all the throws, sent with them.
    const float speed = hand->actions[8].animSpeed;
    EXPECT_TRUE(speed >= 0.9f && speed < 1.1f);
    EXPECT_FLOAT_EQ(hand->actions[8].startMessages[0].message.getVariables().getFloat("timeScale"), speed);

    // No darts in the board: straight to the point; a random point is one
    // of the two.
    Clear();
    hand->RunDarts("Aim", "");
    // Index 1 is already the walk to a throwing point, because an empty board needs no clearing.
    // The stars let both 300,500 and 310,510 fit.
    EXPECT_TRUE(Matches("Walk 3*0,5*0 d*", Queue(*hand)[1].c_str())) << Queue(*hand)[1];
    EXPECT_TRUE(Matches("Anim StayToDart* | E TalkText Aim", Queue(*hand)[2].c_str())) << Queue(*hand)[2];

    Clear();
    hand->RunDarts("", "D9");
    hand->dartsPoints.clear();
    hand->RunDarts("", "");
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("Vurir hasn't such darts point as: D9"), 1);
    EXPECT_EQ(Reports("Vurir has no darts points"), 1);
}

// ---- the phone and the greeting ----------------------------------------------------------------

TEST_F(VurirBehaviours, ThePhoneCallWalksByTheHousesLevel)
{
    const struct {
        int house;
        const char* walk;
    } cases[] = {{0, "Walk 444,631 d1"}, {2, "Walk 455,636 d1"}, {4, nullptr}};
    // At levels 0 and 2 he walks to the phone and says his line on the way. At level 4 there is no
    // walk, so the same line moves to the opening wait. The behaviour number is reset for each row
    // so that the call is seen to set it to 12.
    for (const auto& c : cases) {
        Level(kHouse, c.house);
        hand->behaviourNumber = 0;
        Clear();
        EXPECT_TRUE(hand->StartPhoneCall());
        EXPECT_EQ(hand->behaviourNumber, 12);
        Strings expected = {"Wait * | S StartPhoneCall"};
        if (c.walk)
            expected.push_back(std::string(c.walk) + " | T0.5 TalkText OnWayToPhone*");
        else
            expected[0] += " | T0.5 TalkText OnWayToPhone*";
        expected.push_back("Anim PhoneTake3 | S StartDialog");
        expected.push_back("Anim PhoneTalk* @0.50 | E ContinueTalkPhone");
        EXPECT_TRUE(QueueIs(*hand, expected)) << c.house;
        // The last pose's index is remembered. It must name the pose just queued, since the next
        // choice avoids it.
        EXPECT_EQ(hand->GetPhoneTalkAnim(hand->lastPhoneTalk), hand->actions.back().name);
    }

    // The talk: never the same pose twice running, except the third.
    Level(kHouse, 4);
    int repeatedTree = 0;
    for (int i = 0; i < 100; ++i) {
        hand->behaviourNumber = 0;
        Clear();
        hand->RunTalkPhone("Hello");
        const Strings queue = Queue(*hand);
        ASSERT_GE(queue.size(), 6u);
        EXPECT_TRUE(Matches("Wait 1 | S ShowDreamCloud PhoneDream time=3 | S SetBehaviour PhoneDream", queue[0].c_str()));
        EXPECT_EQ(queue[1], "Anim PhoneTake3 | S StartTakePhone | E TalkText Hello");
        EXPECT_TRUE(Matches("Anim PhoneTalk* @0.50", queue[2].c_str())) << queue[2];
        // Four actions are fixed: the dream, taking the phone, the first pose and hanging up. The
        // rest are 3 to 6 further poses.
        const int more = static_cast<int>(queue.size()) - 4;
        EXPECT_TRUE(more >= 3 && more <= 6);
        // Begins at the second pose and stops before hanging up, so only neighbouring poses are
        // compared. The names come from the actions because the printed lines may also carry
        // messages.
        for (std::size_t k = 3; k + 1 < queue.size(); ++k) {
            const std::string& previous = hand->actions[k - 1].name;
            const std::string& now = hand->actions[k].name;
            if (now == previous) {
                EXPECT_EQ(now, "PhoneTalkTree");
            }
            repeatedTree += now == previous;
        }
        EXPECT_TRUE(Matches("Anim PhoneTalk* | E TalkText Empty", queue[queue.size() - 2].c_str()));
        EXPECT_EQ(queue.back(), "Anim PhoneTake3 rev | S StartDropPhone");
    }
    // Over a hundred talks the tree pose has to follow itself at least once, which shows that the
    // exception is really in use.
    EXPECT_GT(repeatedTree, 0);

    // In design mode nothing.
    Clear();
    garden->mode = 1;
    hand->RunTalkPhone("Hello");
    EXPECT_TRUE(hand->actions.empty());
}

TEST_F(VurirBehaviours, AComingPhoneCallPutsHimAtOneOfSevenPlaces)
{
    hand->phoneDialogs.LoadDialogs(garden.get(), "PhoneDialog.xml");
    // An unknown dialogue changes nothing: he keeps his place, the timer stays 0 and nothing is
    // queued.
    hand->ShowAtRandomPlace("NoSuchDialog", 1.0f);
    EXPECT_EQ(hand->x, 400.0f);
    EXPECT_EQ(hand->phoneCallTimer, 0.0f);
    EXPECT_TRUE(hand->actions.empty());

    const std::set<std::pair<int, int>> places = {{591, 534}, {718, 584}, {444, 506}, {889, 493},
                                                  {386, 432}, {637, 557}, {533, 700}};
    std::set<std::pair<int, int>> seen;
    // The queue is not cleared between rounds, yet it holds one wait each time, so
    // ShowAtRandomPlace replaces what was there. A hundred draws from seven places are plenty to
    // see each of them.
    for (int i = 0; i < 100; ++i) {
        hand->ShowAtRandomPlace("PhoneWeather", 1.0f);
        seen.emplace(static_cast<int>(hand->x), static_cast<int>(hand->y));
        EXPECT_EQ(hand->phoneDialogName, "PhoneWeather");
        EXPECT_EQ(hand->phoneCallTimer, 1.0f);
        EXPECT_TRUE(QueueIs(*hand, {"Wait 1"}));
    }
    EXPECT_EQ(seen, places);
}

TEST_F(VurirBehaviours, GreetingThePlayerWithoutTheKennelLeavesTheDogOut)
{
    // The person, tree, first vertex, places and arrows of the chosen point all travel in one
    // start message. He himself only waits half a second.
    hand->RunHelloPlayer("Hi");
    EXPECT_TRUE(QueueIs(*hand, {"Wait 0.5 | S StartHelloPlayer arrowDog=2 arrowTom=1 arrowVurir=3 firstVertex=4 "
                                "person=Vurir_Tom posDog=13,14 posTom=11,12 posVurir=15,16 tree=Tree1"}));
    for (int i = 0; i < 100; ++i) {
        Clear();
        hand->RunHelloPlayer("");
        ASSERT_EQ(hand->actions.size(), 1u);
        EXPECT_EQ(hand->actions[0].startMessages[0].message.getVariables().getString("person"), "Vurir_Tom");
    }
    // A dog pair by name, a name no point has, every point a dog pair:
    // nothing.
    Clear();
    hand->RunHelloPlayer("Dog");
    hand->RunHelloPlayer("Nobody");
    // The first point is the one pair without a dog. With it gone and no kennel, no pair is left
    // to choose from.
    hand->greetingPoints.erase(hand->greetingPoints.begin());
    hand->RunHelloPlayer("");
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("Vurir hasn't such stay point: Nobody"), 1);

    Level(kKennel, 1);
    std::set<std::string> pairs;
    for (int i = 0; i < 100; ++i) {
        Clear();
        hand->RunHelloPlayer("");
        pairs.insert(hand->actions[0].startMessages[0].message.getVariables().getString("person"));
    }
    // The pair Vurir_Tom is missing because its point was erased above. With the kennel bought,
    // both remaining pairs come up.
    EXPECT_EQ(pairs, (std::set<std::string>{"Vurir_Dog", "Tom_Dog"}));
}

// ---- the newspaper, the sprinkler, random walks, the tutorial --------------------------------

TEST_F(VurirBehaviours, TheNewspaperIsTakenAtItsPlaceAndRead)
{
    // This wait is there to be thrown away: TakeNewspaper starts a new queue, and so the repeated
    // calls do not pile up either.
    hand->Wait(3.0f);
    std::set<std::string> texts;
    for (int i = 0; i < 100; ++i) {
        hand->TakeNewspaper();
        EXPECT_EQ(hand->x, 522.0f);
        EXPECT_EQ(hand->y, 321.0f);
        EXPECT_TRUE(QueueIs(*hand, {"Anim ToHandUp | T0 TalkText VurirNewspaper*", "Anim HandUp x2",
                                    "Anim ToHandUp rev", "Anim TakeNewspaperStay", "Anim ReadNewspaperStay x10",
                                    "Wait 1000"}));
        texts.insert(hand->actions[0].timedMessages[0].message.getData());
    }
    EXPECT_EQ(texts, (std::set<std::string>{"VurirNewspaper1", "VurirNewspaper2", "VurirNewspaper3",
                                            "VurirNewspaper4", "VurirNewspaper5"}));
    Clear();
    hand->Wait(3.0f);
    // Reading on its own adds to the queue, unlike taking: the wait of 3 stays in front. He also
    // keeps his place, and the behaviour number becomes 14.
    hand->ReadNewspaper();
    EXPECT_EQ(hand->behaviourNumber, 14);
    EXPECT_TRUE(QueueIs(*hand, {"Wait 3", "Anim ReadNewspaperStay x10", "Wait 1000"}));
}

TEST_F(VurirBehaviours, TheSprinklerIsCheckedOnceBought)
{
    hand->RunSprinkler("Splash");
    EXPECT_TRUE(hand->actions.empty());
    Level(kSprinkler, 1);
    // The behaviour is set as the walk begins, and the sprinkler starts only when the raising of
    // the hand has ended.
    hand->RunSprinkler("Splash");
    EXPECT_TRUE(QueueIs(*hand, {"Walk 533,494 d7 | S SetBehaviour Sprinkler",
                                "Anim ToShowButterfly | T0 TalkText Splash | E StartSprinkler",
                                "Anim ToShowButterfly rev"}));
}

TEST_F(VurirBehaviours, RandomWalksGoToOpenCellsInTheirBounds)
{
    // No walks asked for is still a success with an empty queue.
    EXPECT_TRUE(hand->RunRandomWalking(0, "Chat"));
    EXPECT_TRUE(hand->actions.empty());

    // A grid of 100 x 100 cells 10 px apart; the dog's, closed, raised and
    // out-of-bounds cells are all there.
    PersParent::pathMap.assign(100, std::vector<PathCell>(100));
    for (int line = 0; line < 100; ++line)
        for (int cell = 0; cell < 100; ++cell) {
            PathCell& c = PersParent::pathMap[std::size_t(line)][std::size_t(cell)];
            c.x = line * 10;
            c.y = cell * 10;
            // Cells on every seventh diagonal are closed, every fifth line belongs to person 2,
            // and the single raised cell at 400,300 makes a height edge around it.
            c.open = (line + cell) % 7 != 0;
            c.numPerson = line % 5 == 0 ? 2 : 4;
            c.h = line == 40 && cell == 30 ? 5 : 0;
        }
    EXPECT_TRUE(hand->RunRandomWalking(200, "Chat"));
    int waits = 0;
    for (const ActionRecord& a : hand->actions) {
        // Waits with talk are mixed in between the walks. They last from 3 up to, but not
        // including, 10 seconds.
        if (a.type == 0) {
            EXPECT_GE(a.time, 3.0f);
            EXPECT_LT(a.time, 10.0f);
            EXPECT_EQ(Values(a.startMessages[0].message), "TalkPhrase Chat");
            ++waits;
            continue;
        }
        ASSERT_EQ(a.type, 2);
        const int line = a.target.x / 10, cell = a.target.y / 10;
        EXPECT_TRUE(a.target.x >= 30 && a.target.x <= 780 && a.target.y >= 50 && a.target.y <= 520)
            << a.target.x << "," << a.target.y;
        const PathCell& c = PersParent::pathMap[std::size_t(line)][std::size_t(cell)];
        EXPECT_TRUE(c.open);
        EXPECT_NE(c.numPerson, 2);
        EXPECT_FALSE(PersParent::IsOnHeightEdge(line, cell));
        // He does not move while the queue is filled, so each target is measured from his starting
        // place. It must be more than 100 pixels away, 10000 squared.
        const float dx = 400.0f - a.target.x, dy = 300.0f - a.target.y;
        EXPECT_GT(dx * dx + dy * dy, 10000.0f);
        EXPECT_EQ(a.direction, -1);
        // The difference of the two addresses is the action's index, which needs the actions to
        // lie in one block of memory.
        EXPECT_TRUE(Matches("* | S SetBehaviour RandomWalking", Queue(*hand)[&a - &hand->actions[0]].c_str()));
    }
    // Whatever the number of waits, all 200 walks must be there. The waits are random and come
    // after some of the walks, hence the wide bounds that follow.
    EXPECT_EQ(static_cast<int>(hand->actions.size()) - waits, 200);
    EXPECT_GT(waits, 100);
    EXPECT_LT(waits, 180);

    // No cell qualifies: each walk is left out, reported once.
    Clear();
    for (auto& line : PersParent::pathMap)
        for (PathCell& c : line)
            c.numPerson = 2;
    // The answer stays true even though not one walk could be queued. Three failed walks share one
    // report.
    EXPECT_TRUE(hand->RunRandomWalking(3, "Chat"));
    EXPECT_TRUE(hand->actions.empty());
    EXPECT_EQ(Reports("finds no cell to walk to at random"), 1);
}

TEST_F(VurirBehaviours, TutorialGesturesNeverRepeatAndAskForMore)
{
    // With no gestures to play there is still a one second wait, whose end message asks for more,
    // so the chain does not break.
    hand->AddTutorialAnim(0);
    EXPECT_TRUE(QueueIs(*hand, {"Wait 1 | E AddTutorialAnim"}));

    // A gesture is known by its first animation.
    auto gestures = [this] {
        Strings firsts;
        for (const ActionRecord& a : hand->actions)
            if (!a.reversed && a.name != "HandUp" && a.name != "TalkPlayerOne" && a.name != "TalkPlayerTwo")
                firsts.push_back(a.name);
        return firsts;
    };
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        Clear();
        hand->AddTutorialAnim(3);
        const Strings firsts = gestures();
        ASSERT_EQ(firsts.size(), 3u);
        EXPECT_NE(firsts[0], "ToHandUp");
        // Neighbouring gestures must differ, with Neytral as the one that may follow itself. The
        // raised hand may not open the series, as checked above.
        for (std::size_t k = 1; k < firsts.size(); ++k)
            if (firsts[k] == firsts[k - 1]) {
                EXPECT_EQ(firsts[k], "Neytral");
            }
        names.insert(firsts.begin(), firsts.end());
        // Only when the last action ends is the next series asked for, so a new one never starts
        // while gestures are still waiting.
        EXPECT_TRUE(Matches("* | E AddTutorialAnim", Queue(*hand).back().c_str()));
        for (const ActionRecord& a : hand->actions) {
            if (a.name == "HandUp") {
                EXPECT_TRUE(a.count >= 4 && a.count <= 6);
            }
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"ToHandUp", "ToTalkPlayer", "Hlopaet", "TakeHatOff", "Neytral"}));
}

} // namespace
