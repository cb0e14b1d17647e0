// The creatures' point sets: random spots without repeats, jittered and
// stepped spots, linked sets, start points and hives, and what a position
// outside a list answers.
#include "fauna/RanchCreatures.h"

#include "core/Log.h"
#include "core/Random.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A set with `spots` horizontal segments of 100 units at y = 10 * i.
PurchasePoints MakeSet(const std::string& name, int spots, std::vector<int> others = {}, int number = 0)
{
    // Only variant 0 receives spots. A test that switches currentList to another variant finds no
    // spots there unless it adds them itself.
    PurchasePoints set;
    set.name = name;
    set.number = number;
    set.enabled = true;
    for (int i = 0; i < spots; ++i) {
        PurchasePoint point;
        // The coordinates identify a result: y tells which spot it came from (spot 1 lies at y =
        // 10), and x is the percentage of the way along, so a fraction of 0.5 means x = 50.
        point.start = Vector3(0.0f, 10.0f * i, 0.0f);
        point.end = Vector3(100.0f, 10.0f * i, 0.0f);
        point.name = "spot" + std::to_string(i);
        set.points[0].push_back(point);
    }
    set.otherPurchases = others;
    return set;
}

float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(DotProduct(d, d));
}

// Keeps the text and the parsed tree together, because rapidxml parses in place and its nodes
// point into the buffer instead of copying names and values.
struct Doc {
    explicit Doc(const std::string& xml) : text(xml.begin(), xml.end())
    {
        // rapidxml reads up to a terminating zero, which the iterator copy does not bring along.
        // It must be added before data() is taken, since push_back may move the buffer.
        text.push_back('\0');
        doc.parse<0>(text.data());
    }
    // Declared before doc so that it is destroyed after it; the nodes point into this buffer.
    std::vector<char> text;
    rapidxml::xml_document<char> doc;
};

} // namespace

TEST(CreaturePointSets, RandomPointNeverRepeatsFromTwoPointsOn)
{
    SeedRandom(7);
    PurchasePoints one = MakeSet("One", 1);
    PurchasePoints two = MakeSet("Two", 2);
    for (int i = 0; i < 20; ++i) {
        // Starts at -1 so that the 0 expected below proves the call wrote the index.
        int index = -1;
        const Vector3 at = one.GetRandomPoint(&index);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_GE(at.x, 0.0f);
        EXPECT_LT(at.x, 100.0f);
    }
    // With two spots, ruling out the previous one leaves a single choice, 1 - last: after 0 comes
    // 1, after 1 comes 0. The first draw is held to this too, so a new set's lastIndex has to be 0
    // or 1; a start of -1 would make the expected index 2.
    int last = two.lastIndex;
    for (int i = 0; i < 20; ++i) {
        int index = -1;
        two.GetRandomPoint(&index);
        EXPECT_EQ(index, 1 - last) << i;
        last = index;
    }
    // Empty, or at a variant outside 0..3: the zero vector.
    PurchasePoints none = MakeSet("None", 0);
    EXPECT_EQ(none.GetRandomPoint(), Vector3());
    two.currentList = 7;
    EXPECT_EQ(two.GetRandomPoint(), Vector3());
    EXPECT_EQ(two.GetPointCount(), 0);
}

TEST(CreaturePointSets, JitterStaysWithinItsWindowAtBothEnds)
{
    SeedRandom(3);
    PurchasePoints set = MakeSet("Bed", 1);
    // The window is 15 units to either side on this 100-unit segment, cut off at the ends:
    // fraction 0 gives x in 0..15, fraction 1 gives 85..100. Many draws are needed because a
    // single one could fall inside by luck.
    for (int i = 0; i < 200; ++i) {
        const Vector3 low = set.GetJitteredPoint(0.0f, 0);
        EXPECT_GE(low.x, 0.0f);
        EXPECT_LE(low.x, 15.0f + 1e-3f);
        const Vector3 high = set.GetJitteredPoint(1.0f, 0);
        EXPECT_GE(high.x, 85.0f - 1e-3f);
        EXPECT_LE(high.x, 100.0f);
    }
    // The set has one spot, so 1 is the first index past the end and -1 the nearest one below it.
    EXPECT_EQ(set.GetJitteredPoint(0.5f, 1), Vector3());
    EXPECT_EQ(set.GetJitteredPoint(0.5f, -1), Vector3());
}

TEST(CreaturePointSets, AStepLandsOnTheEndWithin20UnitsElseGoesAFifthToTwoFifths)
{
    // One point whose start and end are the same spot, so either coin side
    // gives the same target.
    PurchasePoints set = MakeSet("Perch", 0);
    PurchasePoint spot;
    spot.start = spot.end = Vector3(200.0f, 100.0f, 0.0f);
    set.points[0].push_back(spot);
    SeedRandom(11);
    for (int i = 0; i < 50; ++i) {
        // From x = 181 the target at 200 is 19 units away, inside the 20-unit limit, so the result
        // must equal the end exactly, without a tolerance.
        EXPECT_EQ(set.StepTowardPoint(Vector3(181.0f, 100.0f, 0.0f), 0), spot.end);
        const Vector3 from(100.0f, 100.0f, 0.0f);
        const Vector3 to = set.StepTowardPoint(from, 0);
        // The distance starts at 100 units, so the gain reads as a percentage: a step to x = 125
        // leaves 75 and counts as 25, within the 20 to 40 allowed.
        const float closer = 100.0f - Distance(to, spot.end);
        EXPECT_GE(closer, 20.0f - 1e-3f);
        EXPECT_LT(closer, 40.0f);
        // Past the list a random point is taken.
        EXPECT_EQ(set.StepTowardPoint(Vector3(190.0f, 100.0f, 0.0f), 5), spot.end);
    }
    // A disabled set must hand the given position back unchanged, not the zero vector that a bad
    // index gives in the other queries.
    set.enabled = false;
    EXPECT_EQ(set.StepTowardPoint(Vector3(1.0f, 2.0f, 3.0f), 0), Vector3(1.0f, 2.0f, 3.0f));
}

TEST(CreaturePointSets, PointQueriesOutsideTheListAnswerEmpty)
{
    PurchasePoints set = MakeSet("Bed", 2);
    EXPECT_EQ(set.GetPointName(1), "spot1");
    EXPECT_FLOAT_EQ(set.GetPointLength(1), 100.0f);
    EXPECT_EQ(set.GetPointEnd(1), Vector3(100.0f, 10.0f, 0.0f));
    // One index below the list, the first one past its two spots, and one far beyond.
    for (int i : {-1, 2, 99}) {
        EXPECT_EQ(set.GetPointName(i), "");
        EXPECT_EQ(set.GetPointLength(i), 0.0f);
        EXPECT_EQ(set.GetPointStart(i), Vector3());
        EXPECT_EQ(set.GetPointEnd(i), Vector3());
    }
    // Index 0 was valid in variant 0; with no variant selected it has to answer empty as well.
    set.currentList = -1;
    EXPECT_EQ(set.GetPointName(0), "");
}

TEST(CreaturePointSets, LinkedSetDrawsSkipTheOwnNumberOnlyWhileDisabled)
{
    SeedRandom(5);
    // The links are 2 and 4, and the set's own number is 2, so the first link leads back to the
    // set itself. An argument of -1 asks for a random link, while 0 and up name a position in the
    // list.
    PurchasePoints set = MakeSet("Bed", 1, {2, 4}, 2);
    set.enabled = false;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(set.GetOtherPurchase(-1), 4);
    set.enabled = true;
    bool sawOwn = false;
    // Enabled, the set may draw itself. Sixty draws make it practically certain that 2 turns up at
    // least once if both links have even odds.
    for (int i = 0; i < 60; ++i)
        sawOwn |= set.GetOtherPurchase(-1) == 2;
    EXPECT_TRUE(sawOwn);
    EXPECT_EQ(set.GetOtherPurchase(1), 4);
    EXPECT_EQ(set.GetOtherPurchase(2), -1);
    // Nothing to give: -1 at once instead of drawing for ever.
    EXPECT_EQ(MakeSet("Lone", 1).GetOtherPurchase(-1), -1);
    // Both links are the set's own number, so while it is disabled no draw could ever be accepted.
    // Redrawing until a link fits would hang here.
    PurchasePoints self = MakeSet("Self", 1, {2, 2}, 2);
    self.enabled = false;
    EXPECT_EQ(self.GetOtherPurchase(-1), -1);
}

TEST(CreaturePointSets, LoadingSortsByNumberAndReportsLinksOutsideTheList)
{
    // The file order of the numbers is 2, 0, 1, 1. Sorting has to keep sets with equal numbers in
    // file order, so One stays ahead of OneToo.
    Doc doc("<B><Points name='Two' Number='2'/><Points name='Zero' Number='0'>"
            "<OtherPurchase num='2'/><OtherPurchase num='7'/></Points>"
            "<Points name='One' Number='1'/><Points name='OneToo' Number='1'/></B>");
    CreaturePoints points;
    points.LoadFromXml(doc.doc.first_node());
    ASSERT_EQ(points.Count(), 4);
    EXPECT_EQ(points.GetSetName(0), "Zero");
    EXPECT_EQ(points.GetSetName(1), "One");
    EXPECT_EQ(points.GetSetName(2), "OneToo");
    EXPECT_EQ(points.GetSetName(3), "Two");
    // Links are positions in the sorted list, not Number values: link 2 leads to OneToo at
    // position 2, although the set with Number 2 is Two at position 3.
    EXPECT_EQ(points.GetSetName(points.At(0).GetOtherPurchase(0)), "OneToo");
    EXPECT_EQ(&points.Self(), &points);
    // A link past the list names no set: its queries answer empty.
    EXPECT_EQ(points.GetSetName(7), "");
    EXPECT_FALSE(points.IsHiveSet(7));
    EXPECT_EQ(points.GetPoint(7), Vector3());

    // Written back and read again, the sets are the same.
    points.At(0).points[2].push_back(PurchasePoint{Vector3(1.5f, 2, 3), Vector3(4, 5, 6.25f), "p"});
    TiXmlElement root("B");
    points.SaveToXml(&root);
    TiXmlPrinter printer;
    root.Accept(&printer);
    // Doc copies the printed text, so the new tree does not depend on the printer's buffer.
    Doc again(printer.CStr());
    CreaturePoints reread;
    reread.LoadFromXml(again.doc.first_node());
    ASSERT_EQ(reread.Count(), 4);
    // Saving must keep link 7 although no set stands at that position; dropping it would change
    // the data on each round trip.
    EXPECT_EQ(reread.At(0).otherPurchases, (std::vector<int>{2, 7}));
    ASSERT_EQ(reread.At(0).points[2].size(), 1u);
    // 1.5 and 6.25 have exact binary forms and short decimal ones, so the values can be compared
    // exactly after passing through text.
    EXPECT_EQ(reread.At(0).points[2][0].start, Vector3(1.5f, 2, 3));
    EXPECT_EQ(reread.At(0).points[2][0].end, Vector3(4, 5, 6.25f));
    EXPECT_EQ(reread.At(0).points[2][0].name, "p");
}

TEST(CreaturePointSets, HivesStartPointsAndTheNextSet)
{
    CreaturePoints points;
    points.sets = {MakeSet("Hive0", 1), MakeSet("HiveX", 1), MakeSet("Hive2", 1),
                   MakeSet("StartPointLeft", 1), MakeSet("Bed", 1, {0, 5}), MakeSet("Flower", 1)};
    // The bed links to 0 and 5. Disabling 5 leaves position 0 as its one usable target, which the
    // draws below rely on.
    points.At(5).enabled = false;
    // HiveX counts as a hive set here, yet the random pick below must never return its position.
    EXPECT_TRUE(points.IsHiveSet(1));
    EXPECT_FALSE(points.IsHiveSet(-1));
    EXPECT_TRUE(points.IsStartPointSet(3));
    EXPECT_FALSE(points.IsStartPointSet(-1));
    EXPECT_EQ(points.FindAvailableSet("Flower"), -1);
    SeedRandom(9);
    std::vector<int> hives;
    for (int i = 0; i < 40; ++i) {
        const int hive = points.PickRandomHive();
        EXPECT_TRUE(hive == 0 || hive == 2) << hive; // never "HiveX"
        EXPECT_EQ(points.PickRandomStartPoint(), 3);
        // From the bed: the hive (its one available link) or, one time in
        // ten, the start point.
        const int next = points.ChooseNextSet(4);
        EXPECT_TRUE(next == 0 || next == 3) << next;
        // No linked set: always the start point.
        EXPECT_EQ(points.ChooseNextSet(5), 3);
    }
    // The start position of -1 lies on the start-point set.
    points.At(3).points[0][0].start = points.At(3).points[0][0].end = Vector3(-50.0f, 7.0f, 0.0f);
    // The spot's start and end were just made equal, so a random place along it can have only one
    // value.
    EXPECT_EQ(points.GetStartPosition(-1), Vector3(-50.0f, 7.0f, 0.0f));
    // The index goes in and out: -1 lets the call choose a spot and write it back, and the second
    // call then reuses spot 0. Fraction 0.5 gives 50 plus or minus 15, hence 35..65.
    int index = -1;
    points.GetPointOnSegment(4, index, 0.5f);
    EXPECT_EQ(index, 0);
    const Vector3 mid = points.GetPointOnSegment(4, index, 0.5f);
    EXPECT_GE(mid.x, 35.0f - 1e-3f);
    EXPECT_LE(mid.x, 65.0f + 1e-3f);

    // Without start points: -1, and no position to go to.
    CreaturePoints bare;
    bare.sets = {MakeSet("Bed", 1)};
    EXPECT_EQ(bare.PickRandomStartPoint(), -1);
    EXPECT_EQ(bare.GetStartPosition(-1), Vector3());
    EXPECT_EQ(bare.PickRandomHive(), -1);
}

TEST(CreaturePointSets, MarkingVariants)
{
    CreaturePoints points;
    points.sets = {MakeSet("StartPointRight", 1), MakeSet("Lantern3", 1), MakeSet("Lantern3", 1),
                   MakeSet("Lantern1", 1)};
    points.ResetVariants(false);
    // Marking reaches every set of that name, so both Lantern3 entries are enabled at variant 2,
    // while Lantern1 stays as the reset left it.
    points.MarkStartPoints("Lantern3", 2);
    EXPECT_TRUE(points.At(0).enabled);
    EXPECT_EQ(points.At(0).currentList, 0);
    EXPECT_TRUE(points.At(1).enabled);
    EXPECT_EQ(points.At(2).currentList, 2);
    EXPECT_FALSE(points.At(3).enabled);
    EXPECT_EQ(points.At(3).currentList, 0);
    points.MarkStartPointsByName(3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(points.At(i).enabled);
        // The start-point set keeps variant 0 whatever number is passed; the lanterns take 3, the
        // highest variant there is.
        EXPECT_EQ(points.At(i).currentList, i == 0 ? 0 : 3) << i;
    }
}
