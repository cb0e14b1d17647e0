// The match-3 background's creatures: hives and their bees, butterflies,
// bugs and the plane with its banner; and the widget that makes them.
#include "match3/background/BackBees.h"
#include "match3/background/BackBug.h"
#include "match3/background/BackButterfly.h"
#include "match3/background/BackGroundWidget.h"
#include "match3/background/BackPlane.h"
#include "base/GameInfo.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Random.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

using TestXml = testsupport::ParsedXml;

// Sounds recorded instead of played.
class SoundRecord : public CueSounds
{
public:
    // Registers the recorder itself as the cue sink by raw pointer, and the destructor sets
    // nullptr again so that no pointer to a dead object stays behind. Keep one recorder alive at a
    // time: the end of either would also unhook the other.
    SoundRecord() { SetCueSounds(this); }
    ~SoundRecord() override { SetCueSounds(nullptr); }
    int PlaySample(const std::string& name) override
    {
        played.push_back(name);
        return 1;
    }
    // The loop's number, 7, differs from the 1 that PlaySample gives, so a test that finds 7 in
    // plane.soundId knows that the sound was started as a loop.
    int PlayLoop(const std::string& name, float) override
    {
        played.push_back(name);
        return 7;
    }
    void SetVolume(int, float v) override { volume = v; }
    void SetPan(int, float p) override { pan = p; }
    void FadeTo(int, float, float) override {}
    std::vector<std::string> played;
    // Both start outside the values the tests expect (a volume of 0 to 1, a pan of -1 to 1), so a
    // value that was not set cannot pass for one that was.
    float volume = -1.0f;
    float pan = -2.0f;
};

// Common ground for the creature tests. The random generator is seeded with the same number before
// each test, because paths, targets and waits are drawn at random; the tests therefore check
// ranges over many trials rather than exact draws.
class Creatures : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SeedRandom(11);
        shelf.Add("bee_eye", Solid(20, 16, Color(250, 200, 0)));
    }
    PictureShelf shelf;
};

// ---- bees ---------------------------------------------------------------------------------------

// A level's bee paths and hive points read from BeeSpline elements.
struct BeeLevel {
    // Wraps the splines in a root element so that several can stand side by side. The tests hand
    // FonHive pointers to these members, so a BeeLevel has to be declared before its hive and left
    // unchanged while the hive is in use.
    explicit BeeLevel(const std::string& splines, std::vector<Vector3> hivePoints = {})
        : xml("<L>" + splines + "</L>"), points(std::move(hivePoints))
    {
        for (const BackNode* n = xml.Root()->first_node("BeeSpline"); n; n = n->next_sibling("BeeSpline")) {
            BeeSpline path(n);
            // A path without a name counts as a chain's beginning, just like "begin". The rest are
            // found by name through name_next; since emplace does not replace an entry, the first
            // of two paths with the same name wins.
            if (path.name.empty() || path.name == "begin")
                begins.push_back(path);
            else
                named.emplace(path.name, path);
        }
    }
    TestXml xml;
    std::vector<BeeSpline> begins;
    std::map<std::string, BeeSpline> named;
    std::vector<Vector3> points;
};

// A shallow arch at depth 0 from (100, 100) to (500, 100). The tests below use these two ends as
// expected positions, so moving them changes the results they check.
const char* const kLine = "<Point x='100' y='100' z='0'/><Point x='300' y='150' z='0'/><Point x='500' y='100' z='0'/>";

TEST_F(Creatures, ABeginPathFliesAsManyBeesAsItAsks)
{
    BeeLevel level(std::string("<BeeSpline name='begin' bee_count='3' name_next='end'>") + kLine + "</BeeSpline>");
    FonHive hive(&level.begins, &level.named, &level.points);
    // One short step is enough to send the bees out. With bee_count 3, bees 0, 1 and 2 must be
    // active and those from index 3 on must stay idle.
    hive.Update(0.01f);
    EXPECT_EQ(hive.ActiveCount(), 3);
    for (int i = 0; i < FonHive::kBees; ++i)
        EXPECT_EQ(hive.Bee(i)->Active(), i < 3) << i;
}

TEST_F(Creatures, AChainKeepsItsBeesAndLandsThemOnlyAtItsEnd)
{
    // Three paths linked by name_next, begin to mid to last, where "end" closes the chain. The
    // short times let the whole round fit in the frame limit of the loop below.
    BeeLevel level(std::string("<BeeSpline name='begin' bee_count='2' name_next='mid' time='0.5'>") + kLine +
                   "</BeeSpline><BeeSpline name='mid' name_next='last' time='0.5'>" + kLine +
                   "</BeeSpline><BeeSpline name='last' name_next='end' time='0.5'>" + kLine + "</BeeSpline>");
    FonHive hive(&level.begins, &level.named, &level.points);
    // A name is added only when it differs from the one before, so a path flown for many frames
    // appears once. The fourth name shows that the chain starts over, and the frame limit keeps a
    // stuck hive from hanging the test.
    std::vector<std::string> order;
    std::set<std::string> landedOn;
    for (int frame = 0; frame < 2000 && order.size() < 4; ++frame) {
        const std::string name = hive.CurrentPath()->name;
        if (order.empty() || order.back() != name)
            order.push_back(name);
        hive.Update(0.02f);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(hive.Bee(i)->Active());
            // State 6 is the landing. It is looked at after the update, together with the path
            // current at that moment, so a bee landing between two linked paths would add "begin"
            // or "mid" to the set.
            if (hive.Bee(i)->State() == 6)
                landedOn.insert(hive.CurrentPath()->name);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "mid", "last", "begin"}));
    EXPECT_EQ(landedOn, (std::set<std::string>{"last"}));
}

TEST_F(Creatures, FastenedEndsUseTheHivePointsOnlyWhenTheyExist)
{
    // Three points give the valid indexes 0 to 2. Index 2 lies far from the path's own start at
    // (100, 100), so the two outcomes cannot be confused; 7 and -1 test both sides of the range.
    const std::vector<Vector3> points = {Vector3(10, 10, 0), Vector3(20, 20, 0), Vector3(600, 50, 100)};
    struct Case {
        const char* fasten;
        Vector3 start;
    };
    const Case cases[] = {
        {"fasten_begin='2'", Vector3(600, 50, 100)},
        {"fasten_begin='7'", Vector3(100, 100, 0)},  // outside the points: the path's own start
        {"fasten_begin='-1'", Vector3(100, 100, 0)},
    };
    for (const Case& c : cases) {
        BeeLevel level(std::string("<BeeSpline name='begin' bee_count='5' ") + c.fasten + ">" + kLine + "</BeeSpline>",
                       points);
        FonHive hive(&level.begins, &level.named, &level.points);
        EXPECT_TRUE(NearlyEqual(hive.StartPoint(), c.start, 0.001f)) << c.fasten;
        // The bees do not share one spot: each starts at the common start point plus its own
        // Spread. This is checked for all the hive's bees before the first update.
        for (int i = 0; i < FonHive::kBees; ++i)
            EXPECT_TRUE(NearlyEqual(hive.Bee(i)->Position(), c.start + hive.Bee(i)->Spread(), 0.001f)) << c.fasten;
    }
    // The pinned start glides onto the path: at the flight's end the bees
    // are at the path's own end.
    BeeLevel level(std::string("<BeeSpline name='begin' fasten_begin='2' name_next='x' time='0.5'>") + kLine +
                       "</BeeSpline><BeeSpline name='x' name_next='end'>" + kLine + "</BeeSpline>",
                   points);
    FonHive hive(&level.begins, &level.named, &level.points);
    FonBee* bee = hive.Bee(0);
    Vector3 last;
    // The position is taken before each update and only in state 5, the flight along the path, so
    // what remains is the last one seen before the hive moves on to "x". The flight began at (600,
    // 50); ending near (500, 100) shows that the pinned offset has faded away.
    for (int frame = 0; frame < 1000 && hive.CurrentPath()->name == "begin"; ++frame) {
        if (bee->State() == 5)
            last = bee->Position();
        hive.Update(0.01f);
    }
    EXPECT_NEAR(last.x, 500.0f, 8.0f);
    EXPECT_NEAR(last.y, 100.0f, 8.0f);
}

TEST_F(Creatures, DepthScalesTheBeeAndMayBeItsDepthKey)
{
    // Pairs of z and expected scale, which follow 1 - z / 700 held between 0 and 1: 350 gives 0.5,
    // 1400 would give -1 and becomes 0, and -50 would give more than 1 and becomes 1.
    const float depths[][2] = {{700, 0}, {1400, 0}, {350, 0.5f}, {0, 1}, {-50, 1}};
    for (const auto& d : depths) {
        const std::string z = std::to_string(d[0]);
        BeeLevel level("<BeeSpline name='begin' name_next='end'><Point x='0' y='0' z='" + z + "'/><Point x='9' y='0' z='" +
                       z + "'/></BeeSpline>");
        // The scale is read without an update, so the hive must already have placed its bees on
        // the path when it is constructed. Both points share one z, which leaves the scale
        // independent of the place along the path.
        FonHive hive(&level.begins, &level.named, &level.points);
        EXPECT_FLOAT_EQ(hive.Bee(0)->DepthScale(), d[1]) << d[0];
    }
    // Paths that start in the air (mode 0 and 1) fly at once; the key is z
    // with "use_bound", else -1000 (in front of everything).
    for (const bool bound : {true, false}) {
        // The first path lies at z 5 and the second at 300, so a key of 300 can only come from the
        // second path and not from a value left over from the first.
        BeeLevel level(std::string("<BeeSpline name='begin' name_next='on'><Point x='0' y='0' z='5'/>"
                                   "<Point x='1' y='0' z='5'/></BeeSpline><BeeSpline name='on' name_next='end' ") +
                       (bound ? "use_bound=''" : "") + "><Point x='0' y='0' z='300'/><Point x='90' y='0' z='300'/>"
                       "</BeeSpline>");
        FonHive hive(&level.begins, &level.named, &level.points);
        FonBee* bee = hive.Bee(0);
        // Waits until the bee is really flying along "on", as the hive may already name that path
        // while the bee is still in another state. The step after the loop runs one whole update
        // in that state before the key is read.
        for (int frame = 0; frame < 3000 && !(hive.CurrentPath()->name == "on" && bee->State() == 5); ++frame)
            hive.Update(0.01f);
        hive.Update(0.01f);
        ASSERT_EQ(bee->State(), 5);
        EXPECT_FLOAT_EQ(bee->yBound, bound ? 300.0f : -1000.0f);
    }
}

TEST_F(Creatures, HivesWithoutPathsIdleAndUnknownFollowersEndTheChain)
{
    // With no beginning to choose from, CurrentPath() is null even after an update. Code that
    // reads the path's name has to allow for that.
    BeeLevel none("");
    FonHive idle(&none.begins, &none.named, &none.points);
    idle.Update(0.1f);
    EXPECT_EQ(idle.CurrentPath(), nullptr);
    for (int i = 0; i < FonHive::kBees; ++i)
        EXPECT_FALSE(idle.Bee(i)->Active());

    // "nowhere" names no path: the bees land at the end as after "end", and
    // the next flight starts the chain again.
    BeeLevel broken(std::string("<BeeSpline name='begin' name_next='nowhere' time='0.2'>") + kLine + "</BeeSpline>");
    FonHive hive(&broken.begins, &broken.named, &broken.points);
    EXPECT_EQ(hive.Bee(0)->Mode(), 1);
    // Landing passes, and the bee flies again within these 500 frames, so the flag remembers that
    // it was seen at all.
    bool landed = false;
    for (int frame = 0; frame < 500; ++frame) {
        hive.Update(0.02f);
        landed = landed || hive.Bee(0)->State() == 6;
    }
    EXPECT_TRUE(landed);
    // The addresses are compared, not the names: the hive points into the level's own vector.
    // Adding to begins after the hive is made could move the elements and leave that pointer
    // dangling.
    EXPECT_EQ(hive.CurrentPath(), &broken.begins[0]);
}

// ---- butterflies --------------------------------------------------------------------------------

std::vector<ButterflyPointSet> PointSets(const std::string& sets)
{
    // The parsed document ends with this function while the sets live on in the caller, so a set
    // has to take what it needs from its node when it is constructed.
    TestXml xml("<L>" + sets + "</L>");
    std::vector<ButterflyPointSet> list;
    for (const BackNode* n = xml.Root()->first_node("ButterflyPoints"); n; n = n->next_sibling("ButterflyPoints"))
        list.emplace_back(n);
    // In these tests no level decides which sets are free, so all are opened here and a test
    // closes the ones it wants out of reach.
    for (ButterflyPointSet& s : list)
        s.available = true;
    return list;
}

bool OnAnExitLine(const Vector3& p)
{
    // Beyond the sides a whole range counts as outside, but at y only the line at -50 itself does.
    // The exact comparison works because -50 has an exact float value.
    return p.x <= -100.0f || p.x >= 1040.0f || p.y == -50.0f;
}

TEST_F(Creatures, AButterflyLeavesWhenNoNeighbourCanTakeIt)
{
    // Three ways to have nowhere to go: a neighbour that is withheld, neighbour numbers outside
    // the list on both sides, and a neighbour without a single point to sit on.
    const char* const cases[] = {
        // The neighbour is tied to an object not shown.
        "<ButterflyPoints Number='0'><Point x='500' y='300' z='100' x2='520' y2='300' z2='100'/>"
        "<OtherObject num='1'/></ButterflyPoints>"
        "<ButterflyPoints Number='1' name='hidden'><Point x='100' y='300'/></ButterflyPoints>",
        // The neighbour number names no set.
        "<ButterflyPoints Number='0'><Point x='500' y='300'/><OtherObject num='9'/><OtherObject num='-3'/>"
        "</ButterflyPoints>",
        // The neighbour has no perches.
        "<ButterflyPoints Number='0'><Point x='500' y='300'/><OtherObject num='1'/></ButterflyPoints>"
        "<ButterflyPoints Number='1'/>",
    };
    for (const char* c : cases) {
        std::vector<ButterflyPointSet> sets = PointSets(c);
        if (sets.size() > 1 && sets[1].name == "hidden")
            sets[1].available = false;
        M3BackButterfly butterfly(&sets);
        // The target is drawn at random, so one try would prove little. The set is put back to 0
        // each time, and it must still be 0 after the choice: leaving does not move the butterfly
        // to another set.
        for (int i = 0; i < 20; ++i) {
            butterfly.currentSet = 0;
            butterfly.ChooseTarget();
            EXPECT_TRUE(OnAnExitLine(butterfly.target)) << c;
            EXPECT_EQ(butterfly.currentSet, 0);
        }
    }
}

TEST_F(Creatures, PerchSegmentsAreReusedAloneButNeverTwiceInARow)
{
    for (const int segments : {1, 2, 3}) {
        // Set 0 is only the place to start from and is closed below, which leaves set 1 as the one
        // choice. Its segments do not overlap: segment s spans x from 100 * s to 100 * s + 50.
        std::string text = "<ButterflyPoints Number='0'><Point x='1' y='1'/><OtherObject num='1'/></ButterflyPoints>"
                           "<ButterflyPoints Number='1'><OtherObject num='0'/>";
        for (int s = 0; s < segments; ++s)
            text += "<Point x='" + std::to_string(100 * s) + "' y='200' z='50' x2='" + std::to_string(100 * s + 50) +
                    "' y2='200' z2='50'/>";
        std::vector<ButterflyPointSet> sets = PointSets(text + "</ButterflyPoints>");
        sets[0].available = false;
        M3BackButterfly butterfly(&sets);
        // No segment has the number -1, so the first choice is free to take whichever it likes.
        int previous = -1;
        for (int i = 0; i < 60; ++i) {
            butterfly.currentSet = 0;
            butterfly.ChooseTarget();
            ASSERT_EQ(butterfly.currentSet, 1);
            // The set itself remembers the segment used last, so the memory outlasts the reset of
            // currentSet. For segment 2 the target must lie at 225 give or take 25, that is from
            // 200 to 250.
            const int used = sets[1].lastSegment;
            EXPECT_NEAR(butterfly.target.x, 100.0f * used + 25.0f, 25.0f);
            if (segments == 1) {
                EXPECT_EQ(used, 0);
            } else {
                EXPECT_NE(used, previous) << segments;
            }
            previous = used;
        }
    }
}

TEST_F(Creatures, FlightRateIsCappedAndFrightMakesItFaster)
{
    // The set names itself as its neighbour, so the next target is its own segment, which the
    // cases below move about.
    std::vector<ButterflyPointSet> sets =
        PointSets("<ButterflyPoints Number='0'><Point x='300' y='300'/><OtherObject num='0'/></ButterflyPoints>");
    M3BackButterfly butterfly(&sets);
    struct Case {
        float x, depth, rate;
    };
    // The expected rates fit 70 * depth / distance with a cap of 1.2. From x 300 to 1000 is 700
    // pixels, giving 0.1, or 0.05 at half depth; 10 pixels would give 7 and is capped. The last
    // case has no distance at all and must give the cap too, with a heading that is still a
    // number.
    const Case cases[] = {{310, 1, 1.2f}, {1000, 1, 0.1f}, {1000, 0.5f, 0.05f}, {300, 1, 1.2f}};
    for (const Case& c : cases) {
        butterfly.startPoint = Vector3(300, 300, 0);
        butterfly.depthScale = c.depth;
        // Both ends of the segment are put on one point, so the random spot along it is always the
        // same and the distance is exact.
        sets[0].segments[0].first = sets[0].segments[0].second = Vector3(c.x, 300, 0);
        butterfly.currentSet = 0;
        butterfly.ChooseTarget();
        EXPECT_FLOAT_EQ(butterfly.flightRate, c.rate) << c.x;
        EXPECT_FALSE(std::isnan(butterfly.targetHeading));
    }

    // Scared while sitting: it turns at 1.2 times the pace until the scare
    // is over, and a second touch at once does nothing.
    butterfly.state = M3BackButterfly::Sitting;
    butterfly.position = FPoint(400, 400);
    butterfly.depthScale = 1.0f;
    butterfly.MouseMove(IPoint(405, 395));
    ASSERT_TRUE(butterfly.scared);
    ASSERT_EQ(butterfly.state, M3BackButterfly::TakingOff);
    // The length of the fright is kept to show that the second touch, at the same spot, does not
    // start it anew.
    const float fright = butterfly.frightTime;
    butterfly.MouseMove(IPoint(405, 395));
    EXPECT_FLOAT_EQ(butterfly.frightTime, fright);
    // A frightened step of 0.1 advances the take-off by 0.1 * 1.2 * 2 = 0.24, where 2 is the calm
    // rate.
    butterfly.Update(0.1f);
    EXPECT_NEAR(butterfly.progress, 0.1f * 1.2f * 2.0f, 1e-5f);
    // Less scare is left than the next step lasts, so it runs out within that step. The step
    // already counts at the calm rate, 0.1 * 2 = 0.2, which brings the progress to 0.44.
    butterfly.scaredTime = 0.05f;
    butterfly.Update(0.1f);
    EXPECT_FALSE(butterfly.scared);
    EXPECT_NEAR(butterfly.progress, 0.24f + 0.2f, 1e-5f);
}

// ---- bugs ---------------------------------------------------------------------------------------

std::vector<BugPlace> Places(const std::string& places, const std::string& progress = std::string(20, '0'))
{
    // The default progress of twenty zeros means that nothing has been bought. As with the
    // butterfly sets, the places outlive the document they are read from.
    TestXml xml("<BugPlaces>" + places + "</BugPlaces>");
    std::vector<BugPlace> list;
    for (const BackNode* n = xml.Root()->first_node("Place"); n; n = n->next_sibling("Place"))
        list.emplace_back(n, progress);
    return list;
}

// A square with sides of 200 pixels, much larger than the longest step of 25, so there is room to
// crawl in any direction.
const char* const kSquare = "<Point x='100' y='100'/><Point x='300' y='100'/><Point x='300' y='300'/>"
                            "<Point x='100' y='300'/>";

TEST_F(Creatures, PolygonCrawlsTakeManyShortSteps)
{
    for (const char* anim : {"Bug1", "Bug2"}) {
        std::vector<BugPlace> places = Places(std::string("<Place type='Polygon' size='1' animID='") + anim + "'>" +
                                              kSquare + "</Place>");
        Bug bug(&places);
        for (int trial = 0; trial < 20; ++trial) {
            // Leaving from and arriving at the same place makes a crawl inside it. Between 26 and
            // 75 keys means 25 to 74 steps, and each must be longer than 5 and shorter than 25
            // pixels.
            bug.BuildPath(0, 0);
            const auto& keys = bug.path.keys;
            ASSERT_GE(keys.size(), 26u);
            ASSERT_LE(keys.size(), 75u);
            float total = 0.0f;
            for (std::size_t k = 1; k < keys.size(); ++k) {
                const FPoint d = keys[k].value - keys[k - 1].value;
                EXPECT_GT(d.Length(), 5.0f);
                EXPECT_LT(d.Length(), 25.0f);
                // "Bug2" must keep within 22.5 degrees of the horizontal: a step of 10 pixels
                // sideways may rise or fall by about 4.1 at most. The small addition allows for
                // rounding.
                if (std::string(anim) == "Bug2") {
                    EXPECT_LE(std::fabs(d.y), std::fabs(d.x) * std::tan(3.14159f / 8.0f) + 1e-3f);
                }
                // Adds up the straight distances between keys. The path's length is a time, not a
                // distance: 600 pixels at the speed cap of 5 would make it 120.
                total += d.Length();
            }
            // The speed cap of size 1 is 5.
            EXPECT_NEAR(bug.length, total / 5.0f, 1e-3f);
        }
    }
}

TEST_F(Creatures, FlightsTouchingLinesOrBetweenHiddenPlacesAreUnseen)
{
    // Places 0 and 1 are polygons, 2 is a line, and 3 and 4 are hidden. The numbers in the cases
    // below are these indexes.
    std::vector<BugPlace> places = Places(std::string("<Place type='Polygon' size='1'>") + kSquare +
                                          "</Place><Place type='Polygon' size='1'>" + kSquare +
                                          "</Place><Place type='Spline' size='1'><Point x='0' y='0'/><Point x='50' "
                                          "y='0'/></Place><Place type='Unvisible' size='1'><Point x='5' y='5'/>"
                                          "</Place><Place type='Unvisible' size='1'><Point x='9' y='9'/></Place>");
    Bug bug(&places);
    bug.flying = true;
    // Each row holds the place left, the place reached and the expected alpha. A line at either
    // end makes the flight unseen, as do two hidden ends; a single hidden end, as from 3 to 0,
    // leaves it visible.
    const int cases[][3] = {{0, 2, 0}, {2, 0, 0}, {0, 1, 1}, {3, 4, 0}, {3, 0, 1}, {0, 3, 1}};
    for (const auto& c : cases) {
        bug.BuildPath(c[0], c[1]);
        EXPECT_FLOAT_EQ(bug.alpha, static_cast<float>(c[2])) << c[0] << "->" << c[1];
        EXPECT_GE(bug.path.keys.size(), 5u);
    }
}

TEST_F(Creatures, HiddenAndSizelessPlacesWaitARandomLength)
{
    // Three places without a usable speed: a hidden one, one whose negative size is read as 0, and
    // one that gives no size.
    std::vector<BugPlace> places = Places(
        "<Place type='Unvisible' size='1'><Point x='5' y='5'/></Place>"
        "<Place type='Polygon' size='-2'><Point x='0' y='0'/><Point x='200' y='0'/><Point x='200' y='90'/></Place>"
        "<Place type='Polygon'><Point x='300' y='0'/><Point x='500' y='0'/><Point x='500' y='90'/></Place>");
    Bug bug(&places);
    EXPECT_FLOAT_EQ(places[1].size, 0.0f);
    bug.flying = false;
    for (int trial = 0; trial < 20; ++trial) {
        // The wait is a path of just two keys, and its length is the time spent there, from 15 up
        // to but not including 45.
        bug.BuildPath(0, 0);
        EXPECT_EQ(bug.path.keys.size(), 2u);
        EXPECT_GE(bug.length, 15.0f);
        EXPECT_LT(bug.length, 45.0f);
        bug.BuildPath(1, 1);   // no speed cap
        EXPECT_GE(bug.length, 15.0f);
        EXPECT_LT(bug.length, 45.0f);
    }
    bug.flying = true;
    // A flight between two places without a speed also takes a random time, but a tenth of the
    // wait: from 1.5 to below 4.5.
    bug.BuildPath(1, 2);
    EXPECT_GE(bug.length, 1.5f);
    EXPECT_LT(bug.length, 4.5f);
}

// A plain TEST, since reading places needs no render device.
TEST(BugPlaces, PurchaseDigitsDecideAvailability)
{
    struct Case {
        const char* attributes;
        char digit;
        bool available;
    };
    // The digit stands at index 8 of the progress, the purchase most rows ask about. Without a
    // subpurchase, both '1' and '3' open the place and '0' does not. With subpurchase 2 the digit
    // '2' opens it and '1' does not, while subpurchase 0 is met before anything is bought.
    const Case cases[] = {
        {"", '0', true},
        {"purchase='8'", '0', false},
        {"purchase='8'", '1', true},
        {"purchase='8'", '3', true},
        {"purchase='8' subpurchase='2'", '2', true},
        {"purchase='8' subpurchase='2'", '1', false},
        {"purchase='8' subpurchase='0'", '0', true},
        {"purchase='40'", '1', false},   // beyond the progress: not bought
    };
    for (const Case& c : cases) {
        std::string progress(20, '0');
        progress[8] = c.digit;
        std::vector<BugPlace> places =
            Places(std::string("<Place type='Polygon' ") + c.attributes + "><Point x='1' y='1'/></Place>", progress);
        EXPECT_EQ(places[0].available, c.available) << c.attributes << " " << c.digit;
    }
    // An unknown type and an absent one both fall back to a polygon, and a place without points
    // can still be read.
    std::vector<BugPlace> kinds = Places("<Place type='Spline'/><Place type='Unvisible'/><Place type='Odd'/><Place/>");
    EXPECT_EQ(kinds[0].kind, BugPlace::Line);
    EXPECT_EQ(kinds[1].kind, BugPlace::Hidden);
    EXPECT_EQ(kinds[2].kind, BugPlace::Polygon);
    EXPECT_EQ(kinds[3].kind, BugPlace::Polygon);
}

TEST_F(Creatures, BugsIgnoreTheMouseWhilePausedOrBoosted)
{
    std::vector<BugPlace> places = Places(std::string("<Place type='Polygon' size='1'>") + kSquare + "</Place>");
    Bug bug(&places);
    // The first update puts the bug on its path; its position is needed below so that the mouse
    // touches it exactly.
    bug.Update(0.01f);
    ASSERT_FALSE(bug.flying);
    const IPoint at(static_cast<int>(bug.position.x), static_cast<int>(bug.position.y));
    // One pass has a pause and no boost, the other a boost and no pause, so each is shown to block
    // the mouse by itself. An unchanged number of keys is the sign that no new path was built.
    for (const bool paused : {true, false}) {
        bug.pause = paused ? 1.0f : 0.0f;
        bug.boost = paused ? 0.0f : 2.0f;
        const std::size_t keys = bug.path.keys.size();
        bug.MouseMove(at);
        EXPECT_FLOAT_EQ(bug.pause, paused ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(bug.boost, paused ? 0.0f : 2.0f);
        EXPECT_EQ(bug.path.keys.size(), keys);
    }
    // Calm, it reacts: a pause, a boost or a take-off (there is nowhere to
    // go here, so it crawls on).
    for (int trial = 0; trial < 10; ++trial) {
        bug.pause = 0.0f;
        bug.boost = 0.0f;
        // A progress other than 0 is set so that finding 0 afterwards means a new path was begun.
        // With pause and boost cleared as well, whichever sign is found must come from this touch.
        bug.progress = 3.0f;
        bug.MouseMove(at);
        EXPECT_TRUE(bug.pause > 0.0f || bug.boost == 8.0f || bug.progress == 0.0f);
    }
}

// ---- the plane ------------------------------------------------------------------------------------

std::vector<PlaneTrajectory> Trajectories(const std::string& text)
{
    // Reads the trajectories in document order. They are returned by value and used after the
    // document is gone.
    TestXml xml("<Plane>" + text + "</Plane>");
    std::vector<PlaneTrajectory> list;
    for (const BackNode* n = xml.Root()->first_node("Trajectory"); n; n = n->next_sibling("Trajectory"))
        list.emplace_back(n);
    return list;
}

// Adds what the plane depends on: a folder for its settings file and a recorder for its sound.
// Developer mode and the key state are shared by the whole process, so TearDown resets both, or a
// failed test would leave its launch keys to the next one.
class PlaneTest : public Creatures
{
protected:
    void SetUp() override
    {
        Creatures::SetUp();
        gameInfo.setGlobalBool("DevMode", false);
    }
    void TearDown() override
    {
        gameInfo.setGlobalBool("DevMode", false);
        Core::InputState::SetKeyDown(16, false);
        Creatures::TearDown();
    }
    filestest::ScratchFolder folder;
    SoundRecord sounds;
};

TEST_F(PlaneTest, TrajectoriesReadTheirBannerFlagSpeedAndDirection)
{
    // The direction follows from the points: from x 900 to 100 is leftward, from 0 to 900 is not.
    // A negative speed gets the same 150 as an absent one.
    std::vector<PlaneTrajectory> paths =
        Trajectories("<Trajectory flag='1' speed='300'><Point x='900' y='500'/><Point x='100' y='600'/></Trajectory>"
                     "<Trajectory flag='0' speed='-5'><Point x='0' y='500'/><Point x='900' y='500'/></Trajectory>"
                     "<Trajectory><Point x='0' y='500'/></Trajectory>");
    EXPECT_TRUE(paths[0].banner);
    EXPECT_FLOAT_EQ(paths[0].speed, 300.0f);
    EXPECT_TRUE(paths[0].leftward);
    EXPECT_FALSE(paths[1].banner);
    EXPECT_FLOAT_EQ(paths[1].speed, 150.0f);   // never 0 or less
    EXPECT_FALSE(paths[1].leftward);
    EXPECT_FALSE(paths[2].banner);
    EXPECT_FLOAT_EQ(paths[2].speed, 150.0f);
}

TEST_F(PlaneTest, WaitsUpToItsDelayAndPansItsSound)
{
    // The path is 1150 pixels long, which takes about 8.2 seconds at speed 140, inside the range
    // checked below.
    std::vector<PlaneTrajectory> paths =
        Trajectories("<Trajectory speed='140'><Point x='-50' y='500'/><Point x='1100' y='500'/></Trajectory>");
    TestXml element("<object type='M3BackPlane' delay='20'/>");
    M3BackPlane plane(element.Root(), &paths);
    for (int i = 0; i < 50; ++i) {
        plane.StartFlight();
        // While the plane waits, its time is negative and counts up to 0, where the flight begins.
        // With a delay of 20 the wait is therefore at least 10 and less than 20 seconds.
        EXPECT_LE(plane.time, -10.0f);
        EXPECT_GT(plane.time, -20.0f);
        EXPECT_GE(plane.duration, 8.0f);
        EXPECT_LT(plane.duration, 12.0f);
    }
    // No texts: a blank banner of the flag's ends alone.
    EXPECT_EQ(plane.bannerWidth, 60);

    // Position, pan and volume. The pan is x / 512 - 1 held between -1 and 1, so 768 gives 0.5 and
    // -300 gives -1. The volume is 0 at the screen's edges and beyond, but already full at 768.
    const float cases[][3] = {{0, -1, 0}, {512, 0, 1}, {1024, 1, 0}, {-300, -1, 0}, {768, 0.5f, 1}};
    for (const auto& c : cases) {
        float pan = 0.0f, volume = 0.0f;
        M3BackPlane::PanAndVolume(c[0], pan, volume);
        EXPECT_FLOAT_EQ(pan, c[1]) << c[0];
        EXPECT_NEAR(volume, c[2], 1e-6f) << c[0];
    }

    // The sound starts with the flight, not before.
    plane.Update(1.0f);
    EXPECT_TRUE(sounds.played.empty());
    // Just short of the start, so the first step crosses 0 and starts the loop. The second step
    // shows that a plane in flight does not start it again.
    plane.time = -0.01f;
    plane.Update(0.02f);
    plane.Update(0.02f);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Plane"}));
    EXPECT_EQ(plane.soundId, 7);
    EXPECT_FLOAT_EQ(sounds.pan, -1.0f);
}

TEST_F(PlaneTest, ShiftLaunchesAWaitingPlaneInDeveloperMode)
{
    std::vector<PlaneTrajectory> paths =
        Trajectories("<Trajectory><Point x='0' y='500'/><Point x='900' y='500'/></Trajectory>");
    TestXml element("<object type='M3BackPlane' delay='60'/>");
    M3BackPlane plane(element.Root(), &paths);
    // The key stays down for the rest of the test; only developer mode changes between the two
    // updates. The launch sets the time to exactly 0 and starts the sound in the same update.
    Core::InputState::SetKeyDown(16, true);
    plane.Update(0.1f);
    EXPECT_LT(plane.time, 0.0f);   // not in developer mode
    gameInfo.setGlobalBool("DevMode", true);
    plane.Update(0.1f);
    EXPECT_FLOAT_EQ(plane.time, 0.0f);
    EXPECT_EQ(sounds.played.size(), 1u);

    // Without trajectories it never flies.
    std::vector<PlaneTrajectory> none;
    // Developer mode is still on and the key still held, so even a forced launch must do nothing
    // here: the count stays at the first plane's one sound.
    M3BackPlane grounded(element.Root(), &none);
    grounded.Update(100.0f);
    grounded.Draw();
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(PlaneTest, TheStillZoneLiesNextToThePlane)
{
    std::vector<PlaneTrajectory> paths;
    TestXml element("<object type='M3BackPlane'/>");
    M3BackPlane plane(element.Root(), &paths);
    struct Case {
        float zone;
        bool left;
        int first, last;
    };
    // A banner 420 wide has columns 0 to 41. The still ones are at the end next to the plane: the
    // last columns when it flies right, the first when it flies left. A zone of 105 gives 10.5,
    // hence 11 still columns, so 0 to 30 or 11 to 41 wave. When none wave, first is greater than
    // last and a loop over them does not run.
    const Case cases[] = {
        {0, false, 0, 41},  {0, true, 0, 41},       // everything waves
        {420, false, 0, -1}, {420, true, 42, 41},   // the zone covers the banner
        {100, false, 0, 31}, {100, true, 10, 41},   // round(42 * 100 / 420) = 10 still columns
        {105, false, 0, 30}, {105, true, 11, 41},   // 10.5 rounds away from zero
    };
    for (const Case& c : cases) {
        plane.staticZone = c.zone;
        plane.movingLeft = c.left;
        int first = 0, last = 0;
        plane.WavingColumns(420, first, last);
        EXPECT_EQ(first, c.first) << c.zone << (c.left ? " left" : " right");
        EXPECT_EQ(last, c.last) << c.zone << (c.left ? " left" : " right");
    }
}

TEST_F(PlaneTest, TheBannerIsDrawnBehindThePlane)
{
    shelf.Add("plane_flag", Solid(64, 24, Color(220, 20, 20)));
    // The settings must be on disk before the plane is constructed, which reads its harmonics from
    // them. An amplitude of 0 keeps the banner flat, so the pixel checked below is sure to lie on
    // it.
    filestest::WriteFile("Fon_ObjectsSettings.xml",
                         "<S><Plane><FlagInfo flagStaticZone='0'><Harmonic amplitude='0' frequency='1'/></FlagInfo>"
                         "</Plane></S>");
    std::vector<PlaneTrajectory> paths =
        Trajectories("<Trajectory flag='1' speed='100'><Point x='1000' y='400'/><Point x='0' y='400'/></Trajectory>");
    TestXml element("<object type='M3BackPlane' delay='0'/>");
    M3BackPlane plane(element.Root(), &paths);
    ASSERT_EQ(plane.harmonics.size(), 1u);
    // The time is still at or below 0 here; subtracting it makes this single step end exactly
    // halfway through the flight, with plane and banner well on the screen.
    plane.Update(plane.duration / 2.0f - plane.time);
    plane.Update(0.1f);
    ASSERT_TRUE(plane.movingLeft);
    plane.Draw();
    // Flying left, the plane pulls the banner on its right, so half the banner's width to the
    // right of the plane is the banner's middle.
    const int x = static_cast<int>(plane.position.x) + plane.bannerWidth / 2;
    const int y = static_cast<int>(plane.position.y);
    const rtest::Rgba inside = rtest::PixelRgba(x, y);
    EXPECT_GT(inside.r, 150) << x << "," << y;
    EXPECT_LT(inside.g, 60);
    // Nothing on the plane's other side.
    const rtest::Rgba before = rtest::PixelRgba(static_cast<int>(plane.position.x) - 40, y);
    EXPECT_LT(before.r, 30);
    // Drawing has to leave the matrix stack as it found it, with one entry.
    EXPECT_EQ(renderDevice.GetStackDepth(), 1u);
}

// The banner's picture stays in its target while the plane flies one way:
// it is drawn again when the plane turns, and for the next flight's target.
TEST_F(PlaneTest, TheBannerPictureIsDrawnAgainOnlyWhenThePlaneTurnsOrFliesAgain)
{
    shelf.Add("plane_flag", Solid(64, 24, Color(220, 20, 20)));
    filestest::WriteFile("Fon_ObjectsSettings.xml",
                         "<S><Plane><FlagInfo flagStaticZone='0'><Harmonic amplitude='0' frequency='1'/></FlagInfo>"
                         "</Plane></S>");
    // The path goes left and comes back, so the plane turns about halfway through the flight.
    std::vector<PlaneTrajectory> paths = Trajectories(
        "<Trajectory flag='1' speed='100'><Point x='1000' y='400'/><Point x='0' y='400'/>"
        "<Point x='1000' y='400'/></Trajectory>");
    TestXml element("<object type='M3BackPlane' delay='0'/>");
    M3BackPlane plane(element.Root(), &paths);
    Platform::GlDevice& device = renderDevice.GetDevice();
    // The draws one update asks of the device.
    auto drawsOf = [&](float dt) {
        // The device's counter only grows, so the difference is what this update drew. Draw() is
        // not called here: the picture is made during Update().
        const auto before = device.DrawCalls();
        plane.Update(dt);
        return device.DrawCalls() - before;
    };
    EXPECT_GT(drawsOf(plane.duration / 4.0f - plane.time), 0L) << "the flight's first picture";
    ASSERT_TRUE(plane.movingLeft);
    EXPECT_EQ(drawsOf(0.1f), 0L) << "the same way: the picture stays";
    EXPECT_EQ(drawsOf(0.1f), 0L);
    // From a quarter of the flight this leads to about three quarters, past the turning point and
    // onto the way back.
    EXPECT_GT(drawsOf(plane.duration / 2.0f), 0L) << "the plane turned";
    ASSERT_FALSE(plane.movingLeft);
    EXPECT_EQ(drawsOf(0.1f), 0L);
    plane.StartFlight();
    EXPECT_GT(drawsOf(plane.duration / 4.0f - plane.time), 0L) << "the next flight's new target";
}

// ---- the widget -----------------------------------------------------------------------------------

class TestBackground : public BackGroundWidget
{
public:
    // The garden progress comes from a public member instead of the game's own state, so a test
    // can change what is bought and call SetLevel again.
    TestBackground() : BackGroundWidget("BackGroundWidget") {}
    std::string progress = std::string(20, '0');

protected:
    std::string GardenProgress() const override { return progress; }
};

class CreatureWidget : public Creatures
{
protected:
    filestest::ScratchFolder folder;
    SoundRecord sounds;
};

TEST_F(CreatureWidget, ALevelMakesItsCreaturesAndTheChosenHiveFlies)
{
    // The hive's purchase is number 8, so the digit at index 8 of the progress chooses its
    // specimen. Of the four bug places, one has no points and one waits for purchase 3, which
    // leaves two. The butterfly sets are written out of order on purpose, and number 5 is tied to
    // a bee of the third specimen.
    filestest::WriteFile(
        "Fon_ObjectsSettings.xml",
        std::string("<S><Purchases><Purchase name='hive'><Specimen><Object name='Unvisible'/></Specimen>"
                    "<Specimen><Object name='BeeAmer0_0'/></Specimen>"
                    "<Specimen><Object name='BeeEur0_0'/><Object name='BeeEur0_1'/></Specimen></Purchase></Purchases>"
                    "<LevelsInfo><Level countBugs='5' countBattefly='2'><Purchase name='hive' number='8'/>"
                    "<BugPlaces><Place type='Polygon' size='1'>") +
            kSquare + "</Place><Place type='Polygon' size='1'>" + kSquare +
            "</Place><Place type='Polygon' size='1'/><Place type='Polygon' purchase='3'>" + kSquare +
            "</Place></BugPlaces>"
            "<ButterflyPoints Number='5' name='BeeEur0_1'><Point x='10' y='10'/><OtherObject num='0'/>"
            "</ButterflyPoints><ButterflyPoints Number='1'><Point x='700' y='500'/><OtherObject num='1'/>"
            "</ButterflyPoints><HivePoints><Point x='1' y='2' z='3'/></HivePoints>"
            "<BeeSpline name='begin' bee_count='2'>" +
            kLine + "</BeeSpline></Level></LevelsInfo>"
                    "<Plane><Trajectory flag='1'><Point x='0' y='600'/><Point x='1024' y='650'/></Trajectory></Plane>"
                    "</S>");
    // The layout names the plane and the hive that the settings describe. Both files must exist
    // before LoadObjects() is called.
    filestest::WriteFile("Fon_Objects.xml", "<F><Levels><Level><object type='M3BackPlane' delay='5'/>"
                                            "<purchase type='FonHive'/></Level></Levels></F>");
    TestBackground widget;
    widget.LoadObjects();
    ASSERT_EQ(widget.Trajectories().size(), 1u);
    ASSERT_EQ(widget.Level(0).objects.size(), 1u);
    EXPECT_NE(dynamic_cast<M3BackPlane*>(widget.Level(0).objects[0].get()), nullptr);
    // Sorted by Number.
    ASSERT_EQ(widget.Level(0).pointSets.size(), 2u);
    EXPECT_EQ(widget.Level(0).pointSets[0].number, 1);
    EXPECT_EQ(widget.Level(0).hivePoints[0].size(), 1u);

    // Hive not bought: its bees are not shown and no hive flies.
    widget.SetLevel(0);
    EXPECT_EQ(widget.Level(0).hiveChoice, 0);
    // Two places with points are free: two bugs of five, with a log line.
    int bugs = 0, butterflies = 0;
    for (const auto& c : widget.Creatures()) {
        // The comparison gives 0 or 1, so each creature adds to the count of its own kind.
        bugs += dynamic_cast<Bug*>(c.get()) != nullptr;
        butterflies += dynamic_cast<M3BackButterfly*>(c.get()) != nullptr;
    }
    EXPECT_EQ(bugs, 2);
    EXPECT_EQ(butterflies, 2);
    EXPECT_NE(rtest::LogText().find("no free place for bug 3 of 5"), std::string::npos);
    // The set tied to the unseen bee waits; the other is free to use.
    EXPECT_TRUE(widget.Level(0).pointSets[0].available);
    EXPECT_FALSE(widget.Level(0).pointSets[1].available);
    widget.Update(0.1f);
    // Choice 0 means no hive. The hives themselves are numbered one lower than the choice: choice
    // 2 flies hives[1], as the checks further down show.
    EXPECT_FALSE(widget.Level(0).hives[1]->Bee(0)->Active());

    // The hive bought at level 1: the second hive kind flies, its bees shown.
    widget.progress = "00000000100000000000";
    widget.SetLevel(0);
    EXPECT_EQ(widget.Level(0).hiveChoice, 1);
    widget.progress = "00000000200000000000";
    widget.SetLevel(0);
    EXPECT_EQ(widget.Level(0).hiveChoice, 2);
    // This is the set numbered 5, second after sorting. It opens now because the bee it is tied
    // to, BeeEur0_1, is among the objects shown.
    EXPECT_TRUE(widget.Level(0).pointSets[1].available);
    const auto& shown = widget.CurrentObjects();
    EXPECT_NE(std::find(shown.begin(), shown.end(), widget.NamedObject("BeeEur0_1")), shown.end());
    // One second of play in short steps, with the mouse passing through the bugs' square, to run
    // update, touch and drawing together.
    for (int frame = 0; frame < 20; ++frame) {
        widget.Update(0.05f);
        widget.MouseMove(IPoint(200 + frame, 200));
        widget.Draw();
    }
    // With bee_count 2 the highest active index is 1, so this also shows that the whole number
    // asked for is flying.
    EXPECT_TRUE(widget.Level(0).hives[1]->Bee(1)->Active());
    EXPECT_FALSE(widget.Level(0).hives[0]->Bee(0)->Active());
    EXPECT_EQ(renderDevice.GetStackDepth(), 1u);

    // Perches but no butterflies asked for: none.
    widget.Level(0).countBattefly = 0;
    widget.SetLevel(0);
    for (const auto& c : widget.Creatures())
        EXPECT_EQ(dynamic_cast<M3BackButterfly*>(c.get()), nullptr);
}

} // namespace
