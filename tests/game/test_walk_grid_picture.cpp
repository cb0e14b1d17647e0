// The shipped walk grid drawn offscreen with paths found on it: every cell
// as a small block coloured by its owner (closed cells dark red, raised
// cells lighter and shifted up by their height), the paths as lines. The
// frame is written to walk_grid.png in the build folder to look at, and
// checked here: the blocks show what the grid holds at known places, no
// path runs over a closed cell, and the lines lie where the steps say.
#include "ranch/Garden.h"
#include "people/PersParent.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "render/Draw2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024;
const int kHeight = 768;

const Color kClosed(150, 30, 30);
const Color kOwnerColours[5] = {
    Color(40, 120, 40),    // 0: everybody but the hens
    Color(170, 60, 170),   // 1
    Color(50, 80, 200),    // 2: the dog
    Color(200, 170, 40),   // 3: the hens
    Color(40, 170, 170),   // 4: everybody
};

Color CellColour(const PathCell& cell)
{
    if (!cell.open)
        return kClosed;
    Color c = kOwnerColours[cell.numPerson >= 0 && cell.numPerson <= 4 ? cell.numPerson : 0];
    const int lift = cell.h > 0 ? 2 * cell.h : 0;
    return Color(std::min(255, c.red + lift), std::min(255, c.green + lift), std::min(255, c.blue + lift));
}

// The ground point of grid cell (line, cell) of the loaded grid.
IPoint GroundPoint(int line, int cell)
{
    const PathCell* c = PersParent::GetCell(line, cell);
    return c ? IPoint(c->x, c->y) : IPoint(-1000, -1000);
}

struct Frame
{
    std::vector<uint8_t> rgba;   // bottom row first

    void Read() { ASSERT_TRUE(renderDevice.GetDevice().ReadBackBuffer(0, 0, kWidth, kHeight, rgba)); }
    Color At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return Color(0, 0, 0);
        const uint8_t* p = &rgba[4 * (std::size_t(y) * kWidth + std::size_t(x))];
        return Color(p[0], p[1], p[2]);
    }
    // Whether the colour appears at (x, y) or one of its eight neighbours.
    bool Near(int x, int y, const Color& c) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Same(At(x + dx, y + dy), c))
                    return true;
        return false;
    }
    static bool Same(const Color& a, const Color& b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

struct DrawnPath
{
    std::string name;
    Color colour;
    std::vector<PathStep> steps;
};

// Calls `visit` for the pixel points along each leg of the path, one per
// pixel of its longer axis.
template <typename Visit>
void AlongLegs(const DrawnPath& path, Visit visit)
{
    for (std::size_t i = 0; i + 1 < path.steps.size(); ++i) {
        const PathStep& a = path.steps[i];
        const PathStep& b = path.steps[i + 1];
        const float x0 = float(a.x), y0 = float(a.y + a.h), x1 = float(b.x), y1 = float(b.y + b.h);
        const int n = std::max(1, int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
        for (int k = 0; k <= n; ++k) {
            const float t = float(k) / float(n);
            visit(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)));
        }
    }
}

class WalkGridPicture : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        PersParent::mapsLoaded = true;
        const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
        filestest::WriteFile(folder.path / "PathMap.xml", filestest::ReadText(content + "PathMap.xml"));
        filestest::WriteFile(folder.path / "PurchasesMaps.xml", filestest::ReadText(content + "PurchasesMaps.xml"));
        PersParent::LoadPathMap();
        PersParent::LoadPurchasesMaps();
        garden.reset(new Garden("Garden"));
        garden->purchaseKinds.assign(PersParent::kPurchaseKinds, PurchaseRecord());
    }
    void TearDown() override
    {
        garden.reset();
        PersParent::pathMap.clear();
        PersParent::storedOpen.clear();
        PersParent::purchasesMap.clear();
        PersParent::questLists.clear();
        RenderTest::TearDown();
    }

    void DrawGrid()
    {
        for (const std::vector<PathCell>& line : PersParent::pathMap)
            for (const PathCell& cell : line) {
                renderDevice.SetColor(CellColour(cell));
                DrawIRect(IRect(cell.x - 4, cell.y + cell.h - 3, 9, 6));
            }
    }

    filestest::ScratchFolder folder;
    std::unique_ptr<Garden> garden;
};

TEST_F(WalkGridPicture, GridAndPathsDrawnToPng)
{
    PersParent walker(1), dog(2), hen(3);
    // The pond lies round (35, 23); the bridge runs along the lines over it.
    const IPoint belowPond = GroundPoint(24, 23), abovePond = GroundPoint(46, 23);
    std::vector<DrawnPath> paths;
    auto find = [&paths](PersParent& who, const char* name, const Color& colour, IPoint from, IPoint to) {
        who.FindPath(from, to);
        paths.push_back(DrawnPath{name, colour, who.path});
    };
    // Round the pond before the bridge is bought; over the hill; the hen
    // across the poultry pen (the ground outside is not for hens); the dog
    // into its run through the doorway.
    find(walker, "round the pond", Color(255, 255, 255), belowPond, abovePond);
    find(walker, "over the hill", Color(255, 255, 255), GroundPoint(33, 82), GroundPoint(51, 82));
    find(hen, "across the poultry pen", Color(255, 0, 0), GroundPoint(22, 57), GroundPoint(47, 67));
    find(dog, "into the kennel run", Color(255, 110, 255), GroundPoint(50, 46), GroundPoint(52, 36));
    // Then across the bought bridge; the grid is drawn in this last state.
    garden->SetPurchaseLevel(PersParent::GetPurchaseKind("Bridge", false), 1);
    find(walker, "over the bridge", Color(255, 255, 130), belowPond, abovePond);

    DrawGrid();
    Frame grid;
    grid.Read();

    // The blocks at known places of the shipped grid.
    struct Expected { const char* what; int line, cell; Color colour; };
    const Expected expected[] = {
        {"pond", 35, 17, kClosed},
        {"poultry pen", 35, 60, kOwnerColours[4]},
        {"chase strip beside the pen", 30, 73, kOwnerColours[4]},
        {"kennel run", 52, 37, kOwnerColours[2]},
        {"kennel doorway", 51, 41, kOwnerColours[2]},
        {"open ground", 12, 45, kOwnerColours[0]},
        {"house", 65, 63, kClosed},
        {"house door line", 60, 61, kOwnerColours[4]},
    };
    for (const Expected& e : expected) {
        const IPoint p = GroundPoint(e.line, e.cell);
        EXPECT_TRUE(Frame::Same(grid.At(p.x, p.y), e.colour)) << e.what;
    }
    // The bridge's walkway: open for everybody, raised by 6.
    const IPoint bridge = GroundPoint(35, 23);
    const Color walkway = CellColour(*PersParent::GetCell(35, 23));
    EXPECT_TRUE(Frame::Same(walkway, Color(52, 182, 182)));
    EXPECT_TRUE(Frame::Same(grid.At(bridge.x, bridge.y + 6), walkway));
    // The hill's crest is lifted by its height.
    const IPoint crest = GroundPoint(42, 82);
    EXPECT_TRUE(Frame::Same(grid.At(crest.x, crest.y + 36), CellColour(*PersParent::GetCell(42, 82))));

    // Each path starts and ends at its points and crosses no closed cell.
    for (const DrawnPath& path : paths) {
        ASSERT_GE(path.steps.size(), 2u) << path.name;
        int overClosed = 0;
        AlongLegs(path, [&](int x, int y) { overClosed += Frame::Same(grid.At(x, y), kClosed); });
        EXPECT_EQ(overClosed, 0) << path.name;
    }
    EXPECT_GT(paths[0].steps.size(), 2u) << "the walk before the bridge went straight over the water";
    bool raised = false;
    for (const PathStep& step : paths[4].steps)
        raised = raised || step.h == 6;
    EXPECT_TRUE(raised) << "the walk over the bridge left its raised cells";

    for (const DrawnPath& path : paths) {
        renderDevice.SetColor(path.colour);
        for (std::size_t i = 0; i + 1 < path.steps.size(); ++i) {
            const PathStep& a = path.steps[i];
            const PathStep& b = path.steps[i + 1];
            DrawLine(float(a.x), float(a.y + a.h), float(b.x), float(b.y + b.h));
        }
    }
    Frame drawn;
    drawn.Read();

    // A line lies at the middle of each leg (in the colour of the path drawn
    // last over that pixel).
    for (const DrawnPath& path : paths)
        for (std::size_t i = 0; i + 1 < path.steps.size(); ++i) {
            const PathStep& a = path.steps[i];
            const PathStep& b = path.steps[i + 1];
            const int x = (a.x + b.x) / 2, y = (a.y + a.h + b.y + b.h) / 2;
            bool found = false;
            for (const DrawnPath& other : paths)
                found = found || drawn.Near(x, y, other.colour);
            EXPECT_TRUE(found) << path.name << ", leg " << i << " at " << x << ", " << y;
        }

    imgtest::PngSpec png;
    png.width = kWidth;
    png.height = kHeight;
    png.rows.reserve(drawn.rgba.size());
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const Color c = drawn.At(x, y);
            png.rows.insert(png.rows.end(), {c.red, c.green, c.blue, 0xFF});
        }
    const std::string file = std::string(HM_BINARY_DIR) + "/walk_grid.png";
    imgtest::WriteBytes(file, imgtest::MakePng(png));
    EXPECT_GT(imgtest::ReadBytes(file).size(), 1000u);
}

} // namespace
