// The walk grid and the path search of the persons, and the purchase map
// that writes the bought objects into the grid.
#include "ranch/Garden.h"
#include "people/PersParent.h"
#include "TestText.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A grid from rows of characters, one row per line, one character per cell:
// '#' closed, '.' open for everybody but person 3, '1'..'4' open with that
// owner, 'a'..'i' open with height 10 × (letter - 'a' + 1). Cell (line, cell)
// stands at (10 × cell, 10 × line).
std::string GridXml(const std::vector<std::string>& rows)
{
    std::string xml = "<root>";
    for (std::size_t line = 0; line < rows.size(); ++line) {
        xml += "<Line>";
        for (std::size_t cell = 0; cell < rows[line].size(); ++cell) {
            const char c = rows[line][cell];
            int owner = 0, h = 0;
            if (c >= '1' && c <= '4')
                owner = c - '0';
            if (c >= 'a' && c <= 'i')
                h = 10 * (c - 'a' + 1);
            xml += "<Elem x=\"" + std::to_string(10 * cell) + "\" y=\"" + std::to_string(10 * line) + "\" t=\"" +
                   (c == '#' ? "0" : "1") + "\" numPerson=\"" + std::to_string(owner) + "\" h=\"" +
                   std::to_string(h) + "\" yBound=\"" + std::to_string(line) + "\"/>";
        }
        xml += "</Line>";
    }
    return xml + "</root>";
}

std::vector<std::string> OpenRows(int lines, int cells) { return std::vector<std::string>(lines, std::string(cells, '4')); }

class WalkGrid : public ::testing::Test
{
protected:
    WalkGrid() { PersParent::mapsLoaded = true; }
    ~WalkGrid() override
    {
        PersParent::pathMap.clear();
        PersParent::storedOpen.clear();
        PersParent::purchasesMap.clear();
        PersParent::questLists.clear();
    }

    void Load(const std::vector<std::string>& rows, const std::string& purchases = "")
    {
        LoadText(GridXml(rows), purchases);
    }
    void LoadText(const std::string& grid, const std::string& purchases)
    {
        filestest::WriteFile(folder.path / "PathMap.xml", grid);
        if (!purchases.empty())
            filestest::WriteFile(folder.path / "PurchasesMaps.xml", purchases);
        PersParent::LoadPathMap();
        PersParent::LoadPurchasesMaps();
    }
    // A ranch scene whose catalogue holds every kind at level 0.
    Garden& Ranch()
    {
        if (!garden) {
            garden.reset(new Garden("Garden"));
            garden->purchaseKinds.assign(PersParent::kPurchaseKinds, PurchaseRecord());
        }
        return *garden;
    }
    static PathCell& Cell(int line, int cell) { return *PersParent::GetCell(line, cell); }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    std::unique_ptr<Garden> garden;
};

TEST_F(WalkGrid, StraightRunsSameCellAndRates)
{
    Load(OpenRows(3, 10));
    PersParent walker(1);
    // One straight line: the start point facing the target, then the target.
    walker.FindPath(IPoint(0, 10), IPoint(70, 10));
    ASSERT_EQ(walker.path.size(), 2u);
    EXPECT_EQ(walker.path[0].x, 0);
    EXPECT_EQ(walker.path[0].y, 10);
    EXPECT_EQ(walker.path[0].direction, 6);
    EXPECT_FLOAT_EQ(walker.path[0].length, 70.0f);
    EXPECT_FLOAT_EQ(walker.path[0].rate, 75.0f / 70.0f);
    EXPECT_EQ(walker.path[1].x, 70);
    EXPECT_EQ(walker.path[1].direction, -1);
    EXPECT_FLOAT_EQ(walker.path[1].rate, 1.0f);
    EXPECT_FLOAT_EQ(walker.path[1].length, 0.0f);

    PersParent hen(3);
    hen.FindPath(IPoint(0, 10), IPoint(70, 10));
    ASSERT_EQ(hen.path.size(), 2u);
    EXPECT_FLOAT_EQ(hen.path[0].rate, 0.5f);

    // Start and target in one cell.
    walker.FindPath(IPoint(11, 9), IPoint(12, 12));
    ASSERT_EQ(walker.path.size(), 2u);
    EXPECT_EQ(walker.path[0].x, 11);
    EXPECT_EQ(walker.path[1].x, 12);
    EXPECT_EQ(walker.path[1].y, 12);
}

TEST_F(WalkGrid, ClosedStartAndUnreachableGoalSnapToUsableCells)
{
    Load({"....#.....",
          "#...#.....",
          "....#.....",
          "....#....."});
    PersParent walker(1);
    // The start (0, 10) is nearest to the closed cell (1, 0): the wave
    // starts from the nearest open cell in grid steps, (0, 0).
    walker.FindPath(IPoint(0, 10), IPoint(30, 10));
    EXPECT_EQ(Cell(0, 0).cost, 0.0f);
    EXPECT_EQ(Cell(1, 0).cost, 10000.0f);
    EXPECT_EQ(walker.path.front().x, 0);
    EXPECT_EQ(walker.path.front().y, 10);
    EXPECT_EQ(walker.path.back().x, 30);

    // Behind the wall: the route ends at the reached cell nearest to the
    // goal, the last step still lies at the target point.
    walker.FindPath(IPoint(0, 0), IPoint(80, 20));
    EXPECT_EQ(walker.route.back(), IPoint(2, 3));
    EXPECT_EQ(walker.path.back().x, 80);
    EXPECT_EQ(walker.path.back().y, 20);
    EXPECT_EQ(Cell(2, 8).cost, 10000.0f);
    EXPECT_FALSE(Cell(2, 8).visited);
}

TEST_F(WalkGrid, OwnersDecideWhoMayWalk)
{
    struct Case {
        int person;
        bool owners[5];
    } cases[] = {
        {1, {true, true, false, false, true}},
        {2, {true, false, true, false, true}},
        {3, {false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        PersParent person(c.person);
        for (int owner = 0; owner <= 4; ++owner)
            EXPECT_EQ(person.IsCellOpenForPerson(owner), c.owners[owner]) << c.person << " on " << owner;
        EXPECT_FALSE(person.IsCellOpenForPerson(5));
        EXPECT_FALSE(person.IsCellOpenForPerson(-1));
    }

    // The hen yard (owner 3) is a short cut only the hen takes.
    Load({"4444444",
          "4333334",
          "4444444"});
    PersParent walker(1), hen(3);
    walker.FindPath(IPoint(0, 10), IPoint(60, 10));
    hen.FindPath(IPoint(0, 10), IPoint(60, 10));
    EXPECT_EQ(hen.path.size(), 2u);
    for (const IPoint& cell : walker.route)
        EXPECT_FALSE(cell.x == 1 && cell.y >= 1 && cell.y <= 5) << "the walker entered the hen yard";
}

TEST_F(WalkGrid, HoldMakesAStraightPathWithoutThePurchaseMap)
{
    Load({"....", "....", "...."},
         "<P><Purchase name=\"Store\"><IRect x=\"0\" y=\"0\" width=\"3\" height=\"4\" numPerson=\"4\" h=\"5\""
         " transparent=\"false\"/></Purchase><Quests/></P>");
    PersParent walker(1);
    walker.SetHold(true);
    walker.FindPath(IPoint(0, 0), IPoint(30, 20));
    ASSERT_EQ(walker.path.size(), 2u);
    EXPECT_EQ(walker.path[0].x, 0);
    EXPECT_EQ(walker.path[1].x, 30);
    EXPECT_EQ(walker.path[1].y, 20);
    EXPECT_TRUE(Cell(1, 1).open);
    EXPECT_EQ(Cell(1, 1).h, 0);
    EXPECT_FALSE(walker.IsWalking());
}

TEST_F(WalkGrid, BackTrackTiesTakeTheFirstNeighbourOrTheStart)
{
    Load({"...", ".#.", "..."});
    PersParent walker(1);
    // From (2, 2) back to (0, 0): (1, 2) and (2, 1) cost the same, the
    // first in table order is taken.
    walker.FindPath(IPoint(0, 0), IPoint(20, 20));
    EXPECT_EQ(walker.route, (std::vector<IPoint>{IPoint(0, 1), IPoint(1, 2), IPoint(2, 2)}));
    // From (2, 1) back to (0, 1): (1, 0) and (1, 2) tie, and (1, 2) lies
    // next to the start, so the back-track jumps to the start.
    walker.FindPath(IPoint(10, 0), IPoint(10, 20));
    EXPECT_EQ(walker.route, (std::vector<IPoint>{IPoint(0, 1), IPoint(2, 1)}));
    ASSERT_EQ(walker.path.size(), 2u);
    EXPECT_EQ(walker.path[0].direction, 4);
}

TEST_F(WalkGrid, HeightChangesAndCornersStayAsSteps)
{
    // A straight run over a step of height: the raised cells start a step.
    Load({"....aaa...."});
    PersParent walker(1);
    walker.FindPath(IPoint(0, 0), IPoint(100, 0));
    ASSERT_EQ(walker.path.size(), 4u);
    EXPECT_EQ(walker.path[1].h, 10);
    EXPECT_EQ(walker.path[1].x, 40);
    EXPECT_EQ(walker.path[2].h, 0);
    EXPECT_EQ(walker.path[2].x, 70);
    // The leg ends at the next step's point, which is raised.
    EXPECT_FLOAT_EQ(walker.path[0].length, std::sqrt(40.0f * 40.0f + 10.0f * 10.0f));

    // Round a corner: the corner is not straightened away.
    Load({"......",
          "#####.",
          "#####.",
          "#####.",
          "#####."});
    walker.FindPath(IPoint(0, 0), IPoint(50, 40));
    ASSERT_GE(walker.path.size(), 3u);
    EXPECT_EQ(walker.path[1].x, 40);
    EXPECT_EQ(walker.path[1].y, 0);
}

TEST_F(WalkGrid, DirectionCodesAndAngles)
{
    struct Case {
        float degrees;
        int code;
    } cases[] = {{14.5f, 6}, {15.5f, 5}, {59.5f, 5}, {60.5f, 4}, {119.5f, 4}, {120.5f, 3}, {164.5f, 3},
                 {165.5f, 2},
                 // Below the x axis the angle is negative and truncated towards
                 // zero before 360 is added: 194.5 degrees counts as 195.
                 {193.5f, 2}, {194.5f, 1}, {238.5f, 1}, {239.5f, 0}, {298.5f, 0}, {299.5f, 7},
                 {343.5f, 7}, {344.5f, 6}, {0.0f, 6}};
    for (const Case& c : cases) {
        const float radians = c.degrees * 3.14159265f / 180.0f;
        EXPECT_EQ(PersParent::GetDirectionCode(100.0f * std::cos(radians), 100.0f * std::sin(radians)), c.code)
            << c.degrees;
    }
    EXPECT_NEAR(PersParent::GetDirectionAngle(0.0f, -1.0f), 270.0f, 0.01f);
    EXPECT_NEAR(PersParent::GetDirectionAngle(0.0f, 1.0f), 90.0f, 0.01f);
    EXPECT_NEAR(PersParent::GetDirectionAngle(-1.0f, 0.0f), 180.0f, 0.01f);
    EXPECT_NEAR(PersParent::GetDirectionAngle(1.0f, -1.0f), 315.0f, 0.01f);
}

TEST_F(WalkGrid, NearestCellHeightEdgeAndEmptyGrid)
{
    PersParent walker(1);
    walker.path.resize(3);
    walker.FindPath(IPoint(0, 0), IPoint(10, 10));
    EXPECT_TRUE(walker.path.empty());
    EXPECT_EQ(PersParent::FindNearestCell(IPoint(0, 0)), IPoint(-1, -1));

    Load({"...", ".a.", "..."});
    EXPECT_EQ(PersParent::FindNearestCell(IPoint(11, 19)), IPoint(1, 1));
    EXPECT_EQ(PersParent::FindNearestCell(IPoint(5000, 0)), IPoint(-1, -1));
    EXPECT_TRUE(PersParent::IsOnHeightEdge(0, 0));
    EXPECT_TRUE(PersParent::IsOnHeightEdge(1, 1));
    EXPECT_FALSE(PersParent::IsOnHeightEdge(7, 7));
    EXPECT_EQ(PersParent::GetCell(3, 0), nullptr);
    EXPECT_EQ(PersParent::GetCell(0, -1), nullptr);
    // Nothing within 1000 pixels of the target: no path.
    walker.FindPath(IPoint(0, 0), IPoint(0, 5000));
    EXPECT_TRUE(walker.path.empty());
}

TEST_F(WalkGrid, RaggedAndIncompleteLinesKeepTheirIndices)
{
    LoadText("<root><Line><Elem x=\"0\" y=\"0\" t=\"1\"/><Elem x=\"10\" t=\"1\"/><Elem x=\"20\" y=\"0\" t=\"1\"/></Line>"
             "<Line><Elem x=\"0\" y=\"10\" t=\"1\"/></Line>"
             "<Line><Elem x=\"0\" y=\"20\" t=\"1\"/><Elem x=\"10\" y=\"20\" t=\"x\"/><Elem x=\"20\" y=\"20\"/></Line>"
             "</root>",
             "");
    ASSERT_EQ(PersParent::pathMap.size(), 3u);
    EXPECT_FALSE(Cell(0, 1).open);
    EXPECT_EQ(Cell(0, 1).x, 10);
    EXPECT_TRUE(Cell(2, 1).open);
    EXPECT_FALSE(Cell(2, 2).open);
    EXPECT_EQ(PersParent::GetCell(1, 1), nullptr);
    EXPECT_EQ(testsupport::Count(log.Text(), "an Elem lacks x, y or t"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "line 1 has 1 cells"), 1);
    PersParent walker(1);
    walker.FindPath(IPoint(0, 0), IPoint(20, 20));
    EXPECT_FALSE(walker.path.empty());

    LoadText("<root><Line>", "<P><Purchase");
    EXPECT_TRUE(PersParent::pathMap.empty());
    EXPECT_TRUE(PersParent::purchasesMap.empty());
    EXPECT_EQ(testsupport::Count(log.Text(), "Error while parsing XML-file"), 2);
}

const char* const kPurchases =
    "<PurchasesMaps>"
    "<Purchase name=\"Bridge\"><IRect x=\"1\" y=\"1\" width=\"1\" height=\"2\" numPerson=\"0\" h=\"-1\""
    " transparent=\"false\"/></Purchase>"
    "<Purchase name=\"Bridge1\"><IRect x=\"1\" y=\"2\" width=\"1\" height=\"2\" numPerson=\"4\" h=\"7\""
    " transparent=\"true\"/></Purchase>"
    "<Purchase name=\"Bridge1\"><IRect x=\"0\" y=\"0\" width=\"3\" height=\"5\" numPerson=\"1\" h=\"1\""
    " transparent=\"false\"/></Purchase>"
    "<Purchase name=\"Store\"><IRect x=\"2\" y=\"0\" width=\"1\" height=\"1\" numPerson=\"2\" h=\"-1\""
    " transparent=\"true\"/></Purchase>"
    "<Purchase name=\"Bridge12\"><IRect x=\"0\" y=\"0\" width=\"3\" height=\"5\" numPerson=\"1\" h=\"0\""
    " transparent=\"true\"/></Purchase>"
    "<Purchase name=\"bridge1\"><IRect x=\"0\" y=\"0\" width=\"3\" height=\"5\" numPerson=\"1\" h=\"0\""
    " transparent=\"true\"/></Purchase>"
    "<Purchase name=\"Fence\"><IRect x=\"-5\" y=\"4\" width=\"2147483647\" height=\"2147483647\" numPerson=\"3\""
    " h=\"2\" transparent=\"true\"/></Purchase>"
    "<Purchase><IRect x=\"0\" y=\"0\" width=\"1\" height=\"1\" numPerson=\"3\" h=\"2\" transparent=\"true\"/>"
    "</Purchase>"
    "<Purchase name=\"Coop1\"><IRect x=\"0\" y=\"0\" width=\"1\" numPerson=\"3\" h=\"2\" transparent=\"true\"/>"
    "</Purchase>"
    "<Sound name=\"x\"/>"
    "<Quests><Q0/><Q1/><Q2><IRect x=\"4\" y=\"0\" width=\"1\" height=\"3\" transparent=\"true\"/></Q2></Quests>"
    "</PurchasesMaps>";

TEST_F(WalkGrid, PurchaseMapWritesTheBoughtLevels)
{
    Load({"....#", ".##.#", "#...#"}, kPurchases);
    EXPECT_EQ(PersParent::purchasesMap.size(), 7u);
    EXPECT_EQ(PersParent::purchasesMap["Bridge1"].size(), 1u);
    EXPECT_EQ(PersParent::questLists.size(), 3u);
    EXPECT_EQ(testsupport::Count(log.Text(), "a Purchase without a name"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "an IRect of Coop1 lacks a number"), 1);

    Garden& ranch = Ranch();
    PersParent walker(1);

    // Bridge not bought: its level-0 entry is written, keeping heights.
    Cell(1, 1).h = 3;
    walker.ApplyPurchasesToGrid();
    EXPECT_FALSE(Cell(1, 1).open);
    EXPECT_FALSE(Cell(1, 2).open);
    EXPECT_EQ(Cell(1, 1).h, 3);
    EXPECT_TRUE(Cell(1, 3).open);
    // The store is not bought: written.
    EXPECT_TRUE(Cell(2, 0).open);
    EXPECT_EQ(Cell(2, 0).numPerson, 2);
    // Lines and cells outside the grid are skipped.
    EXPECT_TRUE(Cell(0, 4).open);
    EXPECT_EQ(Cell(2, 4).numPerson, 3);

    // Bought at level 1: the level-0 cells get their file state back first.
    ranch.SetPurchaseLevel(PersParent::GetPurchaseKind("Bridge", false), 1);
    ranch.SetPurchaseLevel(PersParent::GetPurchaseKind("Store", false), 1);
    Cell(2, 0).open = false;
    walker.ApplyPurchasesToGrid();
    EXPECT_FALSE(Cell(1, 1).open);  // closed in the file
    EXPECT_TRUE(Cell(1, 2).open);
    EXPECT_EQ(Cell(1, 2).h, 7);
    EXPECT_EQ(Cell(1, 3).numPerson, 4);
    EXPECT_FALSE(Cell(2, 0).open);  // the bought store leaves its cells alone

    // "Bridge12" and "bridge1" are reported once each, whatever the searches.
    walker.ApplyPurchasesToGrid();
    walker.FindPath(IPoint(0, 0), IPoint(30, 0));
    EXPECT_EQ(testsupport::Count(log.Text(), "In PurchasesMaps.xml : No such purchase as: Bridge1"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "In PurchasesMaps.xml : No such purchase as: bridge"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "No such purchase: bridge"), 1);
}

TEST_F(WalkGrid, PurchaseKindsAndNames)
{
    EXPECT_EQ(PersParent::GetPurchaseKind("Beds", true), 0);
    EXPECT_EQ(PersParent::GetPurchaseKind("House", true), 19);
    EXPECT_EQ(PersParent::GetPurchaseKind("bridge", false), 20);
    EXPECT_EQ(testsupport::Count(log.Text(), "No such purchase"), 0);
    EXPECT_EQ(PersParent::GetPurchaseKind("bridge", true), 20);
    EXPECT_EQ(testsupport::Count(log.Text(), "No such purchase: bridge"), 1);
    EXPECT_EQ(PersParent::GetPurchaseName(10), "Bridge");
    EXPECT_EQ(PersParent::GetPurchaseName(20), "");
    EXPECT_EQ(PersParent::GetPurchaseName(-1), "");
    EXPECT_EQ(testsupport::Count(log.Text(), "No name for NoSuchPerchase"), 2);
    EXPECT_EQ(PersParent::GetPurchaseLevel(3), 0);
}

TEST_F(WalkGrid, QuestCellsOpenForTheQuestAndComeBack)
{
    Load({"....#", ".##.#", "#...#", "#####", "#####"}, kPurchases);
    Ranch();
    PersParent tom(1), other(1);
    tom.SetQuestTransparent(true, 2);
    tom.ApplyPurchasesToGrid();
    EXPECT_TRUE(Cell(4, 0).open);
    EXPECT_TRUE(Cell(4, 2).open);
    EXPECT_FALSE(Cell(4, 3).open);
    // Another person's search leaves them.
    other.ApplyPurchasesToGrid();
    EXPECT_TRUE(Cell(4, 0).open);
    // Off: the cells of quest 2 as PathMap.xml has them.
    tom.SetQuestTransparent(false, 0);
    EXPECT_FALSE(Cell(4, 0).open);
    EXPECT_FALSE(Cell(4, 2).open);

    tom.SetQuestTransparent(true, 3);
    EXPECT_EQ(testsupport::Count(log.Text(), "SetQuestTransparent y kvesta N: 3"), 1);
    tom.ApplyPurchasesToGrid();
    EXPECT_FALSE(Cell(4, 0).open);
}

TEST_F(WalkGrid, OpenGroundStaysWithinTheRouteBudget)
{
    Load(OpenRows(90, 90));
    PersParent walker(1);
    PersParent::routeSearchPeak = 0;
    walker.FindPath(IPoint(0, 0), IPoint(890, 890));
    EXPECT_EQ(walker.path.size(), 2u);
    walker.FindPath(IPoint(0, 0), IPoint(890, 300));
    EXPECT_LE(walker.path.size(), 4u);
    EXPECT_LT(PersParent::routeSearchPeak, long(PersParent::kRouteSearchBudget));
    EXPECT_EQ(testsupport::Count(log.Text(), "ran out of its budget"), 0);
}

} // namespace

namespace {

// The neighbours in the order of the search's table, as (line, cell) offsets.
const int kNeighbourLine[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
const int kNeighbourCell[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

class ShippedWalkGrid : public WalkGrid
{
protected:
    void SetUp() override
    {
        const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
        LoadText(filestest::ReadText(content + "PathMap.xml"), filestest::ReadText(content + "PurchasesMaps.xml"));
        ASSERT_EQ(PersParent::pathMap.size(), 90u);
        for (const std::vector<PathCell>& line : PersParent::pathMap)
            ASSERT_EQ(line.size(), 90u);
    }
    static IPoint Ground(int line, int cell) { return IPoint(Cell(line, cell).x, Cell(line, cell).y); }
};

// The shipped ranch grid: 90 × 90 cells; the pond is crossed only once the
// bridge is bought, and no search on it runs out of the route budget.
TEST_F(ShippedWalkGrid, BridgeAndRouteBudget)
{
    EXPECT_EQ(PersParent::questLists.size(), 5u);
    ASSERT_NE(PersParent::GetCell(89, 89), nullptr);

    Garden& ranch = Ranch();
    PersParent walker(1);
    // Across the pond (round (35, 23)) along a cell, through the bridge's cells.
    const IPoint below = Ground(24, 23), above = Ground(46, 23);
    walker.FindPath(below, above);
    EXPECT_GT(walker.path.size(), 2u) << "walked round the pond";
    ranch.SetPurchaseLevel(PersParent::GetPurchaseKind("Bridge", false), 1);
    walker.FindPath(below, above);
    bool raised = false;
    for (const PathStep& step : walker.path)
        raised = raised || step.h == 6;
    EXPECT_TRUE(raised) << "the bridge's raised cells are not on the path";

    PersParent::routeSearchPeak = 0;
    unsigned seed = 7;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 214013u + 2531011u;
        const IPoint from(30 + static_cast<int>((seed >> 16) % 980), 40 + static_cast<int>((seed >> 4) % 712));
        seed = seed * 214013u + 2531011u;
        const IPoint to(30 + static_cast<int>((seed >> 16) % 980), 40 + static_cast<int>((seed >> 4) % 712));
        walker.FindPath(from, to);
        ASSERT_FALSE(walker.path.empty());
        EXPECT_EQ(walker.path.back().x, to.x);
    }
    EXPECT_LT(PersParent::routeSearchPeak, long(PersParent::kRouteSearchBudget));
    EXPECT_EQ(testsupport::Count(log.Text(), "ran out of its budget"), 0);
}

// A path's middle legs take their direction from the neighbour table, its
// first and last legs from their angle on the screen. On the shipped grid
// the two must agree: every cell's k-th neighbour lies in walking direction
// k, and nobody walks off the screen.
TEST_F(ShippedWalkGrid, NeighboursLieInTheirWalkingDirections)
{
    int wrong = 0;
    for (int line = 1; line < 89; ++line)
        for (int cell = 1; cell < 89; ++cell)
            for (int k = 0; k < 8; ++k) {
                const PathCell& a = Cell(line, cell);
                const PathCell& b = Cell(line + kNeighbourLine[k], cell + kNeighbourCell[k]);
                const int code = PersParent::GetDirectionCode(float(b.x - a.x), float(b.y - a.y));
                if (code != k && ++wrong <= 5)
                    ADD_FAILURE() << "cell (" << line << ", " << cell << "), neighbour " << k << " lies in direction "
                                  << code;
            }
    EXPECT_EQ(wrong, 0);

    int offScreen = 0;
    for (const std::vector<PathCell>& line : PersParent::pathMap)
        for (const PathCell& c : line)
            offScreen += c.open && (c.x < 0 || c.x >= 1024 || c.y < 0 || c.y >= 768);
    EXPECT_EQ(offScreen, 0);
}

TEST_F(ShippedWalkGrid, MiddleLegsFaceTheWayTheyGo)
{
    Ranch();
    PersParent walker(1), dog(2), hen(3);
    PersParent* persons[3] = {&walker, &dog, &hen};
    std::vector<IPoint> open[3];
    for (int p = 0; p < 3; ++p)
        for (int line = 0; line < 90; ++line)
            for (int cell = 0; cell < 90; ++cell)
                if (Cell(line, cell).open && persons[p]->IsCellOpenForPerson(Cell(line, cell).numPerson))
                    open[p].push_back(Ground(line, cell));
    int legs = 0, wrong = 0;
    unsigned seed = 11;
    for (int i = 0; i < 300; ++i) {
        const int p = i % 3;
        seed = seed * 214013u + 2531011u;
        const IPoint from = open[p][(seed >> 8) % open[p].size()];
        seed = seed * 214013u + 2531011u;
        const IPoint to = open[p][(seed >> 8) % open[p].size()];
        persons[p]->FindPath(from, to);
        const std::vector<PathStep>& path = persons[p]->path;
        for (std::size_t s = 1; s + 2 < path.size(); ++s, ++legs) {
            const int code = PersParent::GetDirectionCode(float(path[s + 1].x - path[s].x), float(path[s + 1].y - path[s].y));
            if (code != path[s].direction && ++wrong <= 5)
                ADD_FAILURE() << "person " << p + 1 << ", leg from " << path[s].x << ", " << path[s].y << " to "
                              << path[s + 1].x << ", " << path[s + 1].y << " goes in direction " << code
                              << " but carries " << path[s].direction;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(legs, 100);
}

} // namespace
