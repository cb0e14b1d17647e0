// The morphing editor: the grid mesh (edge rules, triangles, validity, the
// automatic triangulation, copying), the grid widget (presses, clicks,
// zoom, pan, wheel, dragging) and the editor (its messages, the morpher
// element, the database it saves to and loads from, the test morph).
#include "trophies/MorphingEditor.h"
#include "trophies/MorphingGrid.h"
#include "trophies/Morpher.h"

#include "../core/FilesTestUtil.h"
#include "ControlsTestSupport.h"

#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

// Here the picture fills its texture, since the editor tests need just its size.
std::unique_ptr<Render::Texture> Sized(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    return t;
}

// Builds the grid from the same kind of element a layout file would hold. The pointer belongs to
// the caller: the mesh tests put it into a unique_ptr, the editor tests hand it to a layer.
// Without a texture the grid takes its size from the client area.
MorphingGrid* NewGrid(const std::string& name, int x, int y, int w, int h, const std::string& texture = "")
{
    std::string text = "<MorphingGrid name='" + name + "'><clientrect x='" + std::to_string(x) + "' y='" +
                       std::to_string(y) + "' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
                       "'/>";
    if (!texture.empty())
        text += "<background texture='" + texture + "'/>";
    text += "</MorphingGrid>";
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    return new MorphingGrid(name, doc.RootElement());
}

// AddNode works just in the adding mode, so the mode is switched for the call and put back
// afterwards. Tests can place nodes at a given moment without disturbing the mode they examine.
void Put(MorphingGrid& grid, float x, float y)
{
    const int mode = grid.GetMode();
    grid.SetMode(MorphingGrid::AddingNodes);
    MorphingGrid::Node node;
    node.position = Vector3(x, y, 0.0f);
    grid.AddNode(node);
    grid.SetMode(mode);
}

// Unlike Put, this leaves the grid in the edge-adding mode; a test that goes on to something else
// has to set its own mode.
void Join(MorphingGrid& grid, int a, int b)
{
    grid.SetMode(MorphingGrid::AddingEdges);
    grid.AddEdge(a, b);
}

// A border edge has a triangle on exactly one side. An unused side holds a negative number, so the
// comparison is true if one of the two is set, and false for inner edges as well as for edges
// without a triangle.
int Boundary(const MorphingGrid& grid)
{
    int count = 0;
    for (const MorphingGrid::Edge& e : grid.GetEdges())
        count += (e.triangles[0] >= 0) != (e.triangles[1] >= 0);
    return count;
}

// Tells whether two edges cross at a point inside both. The ends of each edge must lie on opposite
// sides of the other, so the product of the two signs is negative. An end that lies on the line
// gives 0 and makes the product 0, so mere touching does not count, and neither do edges with a
// common node.
bool Cross(const MorphingGrid& grid, const MorphingGrid::Edge& e, const MorphingGrid::Edge& f)
{
    auto at = [&grid](int n) { return grid.GetNodes()[std::size_t(n)].position; };
    auto side = [](const Vector3& a, const Vector3& b, const Vector3& c) {
        // Twice the signed area of the triangle a, b, c: for (0, 0), (10, 0), (5, 5) it is 50, so
        // the side is 1. Values below 1e-6 count as on the line, which keeps rounding from
        // inventing a crossing.
        const double v = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
        return std::fabs(v) < 1e-6 ? 0 : (v > 0 ? 1 : -1);
    };
    if (e.a == f.a || e.a == f.b || e.b == f.a || e.b == f.b)
        return false;
    return side(at(e.a), at(e.b), at(f.a)) * side(at(e.a), at(e.b), at(f.b)) < 0 &&
           side(at(f.a), at(f.b), at(e.a)) * side(at(f.a), at(f.b), at(e.b)) < 0;
}

// A grid of 100 × 100 texels (no texture; client 120 × 120), view at (10, 10).
class MorphingMesh : public ::testing::Test {
protected:
    MorphingMesh() : grid(NewGrid("g", 0, 0, 120, 120)) {}
    std::unique_ptr<MorphingGrid> grid;
};

// The corners are the centres of the outermost texels, so they run from 0 to 99 and not to 100.
// Node 2 is the one at the lower right. Four nodes without a triangle are not yet a valid mesh.
TEST_F(MorphingMesh, StartsWithTheCornersOfItsFirstLayout)
{
    EXPECT_EQ(grid->Width(), 100);
    EXPECT_EQ(grid->GetMode(), MorphingGrid::Viewing);
    ASSERT_EQ(grid->GetNodes().size(), 4u);
    EXPECT_EQ(grid->GetNodes()[2].position.x, 99.0f);
    EXPECT_EQ(grid->GetNodes()[2].position.y, 99.0f);
    EXPECT_FALSE(grid->IsValid());
}

// Edges may meet at a common end, even on one line, but must not overlap, cross, repeat or lead
// back to their own node. Each is stored with the lower number first, so 4-0 becomes 0-4, and 1-0
// is recognised as the edge 0-1.
TEST_F(MorphingMesh, EdgesThatRepeatOverlapOrCrossAreRefused)
{
    // Drops the corners, so the nodes added next are numbered from 0 as the table expects.
    grid->nodes.clear();
    for (const FPoint& p : {FPoint(10, 10), FPoint(50, 10), FPoint(30, 10), FPoint(70, 10), FPoint(30, 40),
                            FPoint(30, 2)})
        Put(*grid, p.x, p.y);
    const struct {
        int a, b;
        std::size_t edges;
        const char* what;
    } cases[] = {{0, 1, 1, "first edge"},
                 {2, 3, 1, "overlaps 0-1 on its line"},
                 {1, 3, 2, "same line, only the end 1 shared"},
                 {4, 5, 2, "crosses 0-1"},
                 {0, 0, 2, "a loop"},
                 {1, 0, 2, "exists the other way round"},
                 {4, 0, 3, "touches 0-1 at its end"},
                 {4, 1, 4, "closes the triangle 0, 1, 4"}};
    for (const auto& c : cases) {
        // The cases build on each other: the count includes the edges accepted before. Four are
        // accepted in the end, 0-1, 1-3, 0-4 and 1-4.
        Join(*grid, c.a, c.b);
        EXPECT_EQ(grid->GetEdges().size(), c.edges) << c.what;
        EXPECT_LT(grid->GetEdges().back().a, grid->GetEdges().back().b) << c.what;
    }
    // Only in its own mode.
    grid->SetMode(MorphingGrid::AddingNodes);
    grid->AddEdge(5, 3);
    grid->SetMode(MorphingGrid::RemovingNodes);
    grid->RemoveEdge(0, 1);
    EXPECT_EQ(grid->GetEdges().size(), 4u);
    grid->SetMode(MorphingGrid::ErasingEdges);
    // The ends are given the other way round on purpose; removal finds the stored edge 0-1 all the
    // same.
    grid->RemoveEdge(1, 0);
    EXPECT_EQ(grid->GetEdges().size(), 3u);
}

// Triangles are not added by hand; they appear once the edges close one. Validity needs each node
// to belong to a triangle, so a lone fourth node undoes it.
TEST_F(MorphingMesh, OneTriangleIsValidUntilALoneNodeJoins)
{
    grid->nodes.clear();
    Put(*grid, 0, 0);
    Put(*grid, 60, 0);
    Put(*grid, 0, 60);
    Join(*grid, 0, 1);
    Join(*grid, 1, 2);
    EXPECT_FALSE(grid->IsValid()); // two edges, no triangle
    Join(*grid, 2, 0);
    EXPECT_TRUE(grid->IsValid());
    EXPECT_EQ(grid->GetTriples(), (std::set<MorphingGrid::Triple>{{{0, 1, 2}}}));
    EXPECT_EQ(Boundary(*grid), 3);
    Put(*grid, 80, 80);
    EXPECT_FALSE(grid->IsValid());
    // Checking again on request gives the same answer, so the earlier result was not just out of
    // date.
    grid->Validate();
    EXPECT_FALSE(grid->IsValid());
}

// The automatic edges start from the node nearest the centre. If that is a corner there is no
// inner node to work from, and nothing is done.
TEST_F(MorphingMesh, AutoEdgesAroundTheCentre)
{
    grid->SetMode(MorphingGrid::AddingNodes);
    grid->AutoEdges(); // the corners only: the hub is a corner
    EXPECT_TRUE(grid->GetEdges().empty());
    EXPECT_FALSE(grid->IsValid());

    // 49.5 is the exact middle of 0 to 99. Put restores the mode, so this does not itself enable
    // the call that is tested next.
    Put(*grid, 49.5f, 49.5f);
    grid->SetMode(MorphingGrid::Viewing);
    grid->AutoEdges();
    EXPECT_TRUE(grid->GetEdges().empty()); // not while viewing

    grid->SetMode(MorphingGrid::MovingNodes);
    grid->AutoEdges();
    EXPECT_EQ(grid->GetNodes().size(), 5u);
    // Four edges along the border and four spokes from the centre node; they enclose four
    // triangles, each with one border edge.
    EXPECT_EQ(grid->GetEdges().size(), 8u);
    EXPECT_EQ(grid->GetTriangles().size(), 4u);
    EXPECT_EQ(Boundary(*grid), 4);
    EXPECT_TRUE(grid->IsValid());
}

// Checks properties a sound triangulation must have whatever the points are: valid, no two edges
// crossing, each node used and each edge legal. The comparison with a fixed list of edges is left
// to the small meshes.
TEST_F(MorphingMesh, AutoEdgesMakesASoundMeshOfAnyScatter)
{
    std::vector<std::vector<FPoint>> scatters;
    unsigned seed = 7;
    auto next = [&seed]() {
        // A linear congruential generator with a fixed seed, so the scatters do not change from
        // run to run. The overflow of the unsigned seed is defined and intended. The 15 bits
        // divided by 32768 stay below 1, so the coordinates stay below 99.
        seed = seed * 214013u + 2531011u;
        return float((seed >> 16) & 0x7FFF) / 32768.0f * 99.0f;
    };
    for (int s = 0; s < 4; ++s) {
        std::vector<FPoint> points;
        for (int i = 0; i < 40; ++i)
            points.push_back(FPoint(next(), next()));
        scatters.push_back(points);
    }
    // On one line through the hub, on the diagonals, on the border, twice
    // the same point and points close to a corner.
    scatters.push_back({FPoint(50, 50), FPoint(10, 50), FPoint(20, 50), FPoint(30, 50), FPoint(70, 50),
                        FPoint(90, 50)});
    scatters.push_back({FPoint(50, 50), FPoint(25, 25), FPoint(75, 75), FPoint(25, 75), FPoint(80, 20)});
    scatters.push_back({FPoint(50, 50), FPoint(0, 30), FPoint(0, 60), FPoint(40, 99), FPoint(99, 10),
                        FPoint(40, 0)});
    scatters.push_back({FPoint(40, 60), FPoint(40, 60), FPoint(41, 61), FPoint(1, 1), FPoint(98, 97)});
    for (std::size_t s = 0; s < scatters.size(); ++s) {
        // A fresh grid for each scatter, with its four corners already in place before the points
        // are added.
        std::unique_ptr<MorphingGrid> g(NewGrid("g", 0, 0, 120, 120));
        for (const FPoint& p : scatters[s])
            Put(*g, p.x, p.y);
        g->SetMode(MorphingGrid::AddingNodes);
        g->AutoEdges();
        EXPECT_TRUE(g->IsValid()) << "scatter " << s;
        const auto& edges = g->GetEdges();
        for (std::size_t i = 0; i < edges.size(); ++i)
            for (std::size_t j = i + 1; j < edges.size(); ++j)
                EXPECT_FALSE(Cross(*g, edges[i], edges[j])) << "scatter " << s << " edges " << i << ", " << j;
        // Sized after AutoEdges from the nodes it leaves, so the check also covers the scatter
        // with the point (40, 60) given twice: no node may remain outside the triangles.
        std::vector<bool> used(g->GetNodes().size(), false);
        for (const auto& t : g->GetTriples())
            for (int n : t) {
                ASSERT_LT(n, int(used.size()));
                used[std::size_t(n)] = true;
            }
        for (std::size_t n = 0; n < used.size(); ++n)
            EXPECT_TRUE(used[n]) << "scatter " << s << " node " << n;
        // Delaunay: every inner edge is legal after the flips.
        for (const auto& e : edges)
            EXPECT_TRUE(g->IsLegalEdge(e)) << "scatter " << s;
    }
}

// Edges name their nodes by index, so removing node 2 deletes the edge 2-3 and moves the higher
// numbers down by one: 0-3 becomes 0-2, 1-4 becomes 1-3 and 3-4 becomes 2-3. Edges left with the
// old numbers would point to the wrong nodes or past the end.
TEST_F(MorphingMesh, RemovingANodeRenumbersTheEdges)
{
    grid->nodes.clear();
    for (const FPoint& p : {FPoint(10, 10), FPoint(10, 80), FPoint(40, 40), FPoint(70, 10), FPoint(70, 80)})
        Put(*grid, p.x, p.y);
    Join(*grid, 0, 3);
    Join(*grid, 1, 4);
    Join(*grid, 2, 3);
    Join(*grid, 3, 4);
    ASSERT_EQ(grid->GetEdges().size(), 4u);
    grid->SetMode(MorphingGrid::RemovingNodes);
    grid->RemoveNode(2);
    ASSERT_EQ(grid->GetNodes().size(), 4u);
    EXPECT_EQ(grid->GetNodes()[2].position.x, 70.0f); // the old node 3
    std::set<std::pair<int, int>> edges;
    for (const auto& e : grid->GetEdges())
        edges.insert({e.a, e.b});
    EXPECT_EQ(edges, (std::set<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 3}}));
}

// Positions are clamped to 0 to 99, and a coordinate very close to a border is put exactly on it.
// Exact comparison matters because a node 0.00005 away from the border would leave a sliver there.
TEST_F(MorphingMesh, NodesAreHeldInsideTheImage)
{
    const struct {
        float in, out;
    } cases[] = {{-3.7f, 0.0f}, {105.0f, 99.0f}, {0.00005f, 0.0f}, {98.99995f, 99.0f}, {42.5f, 42.5f}};
    for (const auto& c : cases) {
        grid->nodes.clear();
        Put(*grid, c.in, c.in);
        EXPECT_EQ(grid->GetNodes()[0].position.x, c.out) << c.in;
        EXPECT_EQ(grid->GetNodes()[0].position.y, c.out) << c.in;
    }
}

// Copying scales by the ratio of the pictures, here 2 across and 1 down: node 4 goes from (50, 25)
// to (100, 25). A corner would end at 99 × 2 = 198, one texel short of the wide grid's border, and
// is therefore moved to 199. Bends are shares of the path's length, so p is copied unscaled.
TEST_F(MorphingMesh, CopyingScalesToThisGridAndSnapsToItsCorners)
{
    PictureShelf shelf;
    shelf.Add("wide", Sized(200, 100));
    std::unique_ptr<MorphingGrid> other(NewGrid("o", 0, 0, 220, 220, "wide"));
    Put(*grid, 50, 25);
    grid->nodes[4].p = 0.25f;
    grid->SetMode(MorphingGrid::AddingNodes);
    grid->AutoEdges();
    ASSERT_TRUE(grid->IsValid());
    grid->highlighted = 2;
    other->CopyFrom(*grid);
    ASSERT_EQ(other->GetNodes().size(), 5u);
    EXPECT_EQ(other->GetNodes()[1].position.x, 199.0f); // 99 × 2 = 198: snapped
    EXPECT_EQ(other->GetNodes()[2].position.y, 99.0f);
    EXPECT_EQ(other->GetNodes()[4].position.x, 100.0f);
    EXPECT_EQ(other->GetNodes()[4].position.y, 25.0f);
    EXPECT_EQ(other->GetNodes()[4].p, 0.25f);
    EXPECT_EQ(other->GetTriples(), grid->GetTriples());
    EXPECT_TRUE(other->IsValid());
    // The copy also clears the highlight of the grid it was taken from.
    EXPECT_EQ(grid->highlighted, -1);
    // Copying onto itself must not empty the nodes before reading them.
    other->CopyFrom(*other); // itself: nothing
    EXPECT_EQ(other->GetNodes().size(), 5u);
}

// ---- the editor's layer -----------------------------------------------------------------------

class Recorder : public GUI::Widget
{
public:
    // Stands in for a real widget and writes down its own name, the publisher and the data of each
    // message. It holds a reference to the fixture's list, so the messages to different widgets
    // appear in the order they were sent.
    Recorder(const std::string& name, std::vector<std::string>& log) : GUI::Widget(name), log(log) {}
    void AcceptMessage(const Message& m) override { log.push_back(_name + " " + m.publisher + " " + m.data); }
    std::vector<std::string>& log;
};

class RecordingHandler : public MessageFunc
{
public:
    // Records the publisher alone, with the prefix "handler", so messages to the layer's handler
    // can be told from those to widgets.
    explicit RecordingHandler(std::vector<std::string>& log) : log(log) {}
    void operator()(const Message& m) override { log.push_back("handler " + m.publisher); }
    std::vector<std::string>& log;
};

// Grid 1 over "a" (100 × 50) at client (20, 20, 120, 120): scale 1, view at
// (30, 55). Grid 2 over "b" (100 × 50) at client (200, 20, 120, 120).
class MorphingEditorTest : public ::testing::Test {
protected:
    // Builds both layers the editor talks to. The recorders carry the names of the check boxes and
    // of the load dialog's list, since messages reach them by name. "Init" comes last because the
    // editor looks up its grids then, and they have to be in the layer already.
    void SetUp() override
    {
        shelf.Add("a", Sized(100, 50));
        shelf.Add("b", Sized(100, 50));
        shelf.Add("c", Sized(200, 100));
        Layer* layer = new Layer("MorphingEditorLayer");
        TiXmlElement element("MorphingEditor");
        editor = new MorphingEditor("MorphingEditor", &element);
        layer->AddWidget(editor);
        grid1 = NewGrid("MorphingGrid1", 20, 20, 120, 120, "a");
        grid2 = NewGrid("MorphingGrid2", 200, 20, 120, 120, "b");
        layer->AddWidget(grid1);
        layer->AddWidget(grid2);
        for (const char* name : {"SrcFading", "FlipH", "FlipV"})
            layer->AddWidget(new Recorder(name, log));
        layer->SetHandler(new RecordingHandler(log));
        Core::guiManager().AddLayer(layer);
        Layer* dialog = new Layer("MorphLoadDlgLayer");
        dialog->AddWidget(new Recorder("Morphers", log));
        Core::guiManager().AddLayer(dialog);
        Send("Init");
    }
    // The layers own the editor, the grids and the recorders, so the raw pointers of the fixture
    // are not deleted one by one. This runs before the fixture's members are destroyed, so the
    // lists the recorders refer to still exist.
    void TearDown() override { Core::guiManager().DeleteAllLayers(); }

    // Messages go straight to the editor, as a button's message would in the end.
    void Send(const std::string& name, const std::string& data = "", int integer = 0)
    {
        editor->AcceptMessage(Message(name, data, integer));
    }
    // Both grids: the corners and one node near the centre, joined.
    void Mesh(float x = 40.0f, float y = 20.0f)
    {
        Send("clear");
        Put(*grid1, x, y);
        // "duplicate grid" copies from the focused grid to the other one, so the focus has to be
        // on the grid that was just edited.
        Send("set focus", "MorphingGrid1");
        grid1->SetMode(MorphingGrid::AddingNodes);
        grid1->AutoEdges();
        Send("duplicate grid");
    }
    std::string Saved() const { return filestest::ReadText("MorphersDB.xml"); }
    // Lists name and position of each morpher in file order, so a test can see replacing and
    // appending. It relies on a file that exists and parses, as the root element is used
    // unchecked.
    std::vector<std::string> Names() const
    {
        TiXmlDocument doc;
        doc.LoadFile("MorphersDB.xml");
        std::vector<std::string> names;
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement("Morpher"); e;
             e = e->NextSiblingElement("Morpher"))
            names.push_back(std::string(e->Attribute("name")) + "@" + e->Attribute("position"));
        return names;
    }

    PictureShelf shelf;
    filestest::LogCapture capture;
    std::vector<std::string> log;
    MorphingEditor* editor = nullptr;
    MorphingGrid* grid1 = nullptr;
    MorphingGrid* grid2 = nullptr;
};

// The right edge is excluded: grid 2 begins at 200 and is 120 wide, so 200 is inside and 320 is
// not. The first press on an unfocused grid is used up by the focus change, so a click meant to
// select a grid cannot alter its mesh.
TEST_F(MorphingEditorTest, PressesFocusTheGridAndViewingStartsNothing)
{
    EXPECT_TRUE(grid1->HasFocus());
    EXPECT_EQ(editor->FocusedGrid(), grid1);
    EXPECT_FALSE(grid2->MouseDown(IPoint(199, 60))); // just outside
    EXPECT_FALSE(grid2->MouseDown(IPoint(320, 60)));
    EXPECT_TRUE(grid2->MouseDown(IPoint(250, 60)));  // unfocused: only focuses
    EXPECT_FALSE(grid2->IsPressed());
    EXPECT_TRUE(grid2->HasFocus());
    EXPECT_FALSE(grid1->HasFocus());
    EXPECT_EQ(editor->FocusedGrid(), grid2);
    EXPECT_TRUE(grid2->MouseDown(IPoint(250, 60)));  // viewing: taken, nothing starts
    EXPECT_FALSE(grid2->IsPressed());
    grid2->MouseUp(IPoint(250, 60));
    EXPECT_EQ(grid2->GetNodes().size(), 4u);
}

// A press becomes a click if it was short, even when the pointer moved, or if it was released at
// the same place, however long it was held. A long press that moved is a drag and adds no node.
TEST_F(MorphingEditorTest, AReleaseIsAClickWhenQuickOrWhereThePressWas)
{
    Send("grid add nodes");
    ASSERT_EQ(grid1->GetMode(), MorphingGrid::AddingNodes);
    const struct {
        IPoint press, release;
        float held;
        bool click;
    } cases[] = {{IPoint(70, 75), IPoint(90, 80), 0.1f, true},
                 {IPoint(100, 90), IPoint(100, 90), 0.5f, true},
                 {IPoint(50, 65), IPoint(60, 70), 0.5f, false}};
    for (const auto& c : cases) {
        const std::size_t before = grid1->GetNodes().size();
        EXPECT_TRUE(grid1->MouseDown(c.press));
        // The time between press and release is fed in through Update; 0.1 s counts as quick and
        // 0.5 s does not.
        grid1->Update(c.held);
        grid1->MouseUp(c.release);
        EXPECT_EQ(grid1->GetNodes().size(), before + (c.click ? 1 : 0)) << c.press.x;
    }
    // The node lands on the press texel: (70 − 30.5, 75 − 55.5).
    EXPECT_FLOAT_EQ(grid1->GetNodes()[4].position.x, 39.5f);
    EXPECT_FLOAT_EQ(grid1->GetNodes()[4].position.y, 19.5f);

    // A press on a node shows it in the other grid until the release.
    Put(*grid2, 10, 10);
    EXPECT_TRUE(grid1->MouseDown(IPoint(70, 75)));
    EXPECT_EQ(grid2->highlighted, 4);
    grid1->MouseUp(IPoint(70, 75));
    EXPECT_EQ(grid2->highlighted, -1);
    // The four corners plus the two clicks accepted above.
    EXPECT_EQ(grid1->GetNodes().size(), 6u); // a click on a node adds none
    // A number outside the other grid's nodes clears the highlight.
    Send("node click", "", 2);
    EXPECT_EQ(grid2->highlighted, 2);
    // Grid 2 has five nodes, so 17 clears the highlight instead of being stored as an index past
    // the end.
    Send("node click", "", 17);
    EXPECT_EQ(grid2->highlighted, -1);
}

TEST_F(MorphingEditorTest, ZoomAndPanKeepTheWindowInsideThePicture)
{
    for (int i = 0; i < 12; ++i)
        Send("zoom in");
    EXPECT_NEAR(grid1->zoom, std::pow(0.8, 10), 1e-5);
    for (int i = 0; i < 12; ++i)
        Send("zoom out");
    EXPECT_EQ(grid1->zoom, 1.0f);
    EXPECT_EQ(grid1->centre, FPoint(0.5f, 0.5f));

    grid1->zoom = 0.5f;
    // At zoom 0.5 half the picture is visible, so the centre may lie between 0.25 and 0.75. The
    // steps of 0.1 reach 0.7, and the next is cut to 0.75.
    for (float expected : {0.6f, 0.7f, 0.75f, 0.75f}) {
        Send("cliprect right");
        EXPECT_NEAR(grid1->centre.x, expected, 1e-6);
    }
    Send("cliprect down");
    // Moving down lowers the centre's y, from 0.5 to 0.4.
    EXPECT_NEAR(grid1->centre.y, 0.4f, 1e-6);
    EXPECT_EQ(grid2->centre, FPoint(0.5f, 0.5f)); // the unfocused grid stays
}

// One notch changes p by 0.05, so 1 + 2 − 3 notches must come back to 0. The exact comparison
// matters: a tiny rest would turn a straight vertex into a bent one with a path of its own.
TEST_F(MorphingEditorTest, TheWheelBendsTheSelectedNodesPath)
{
    Mesh();
    // The click selects the node only in this mode; in the adding mode it would be about new
    // nodes.
    Send("grid move nodes");
    EXPECT_TRUE(grid1->MouseDown(IPoint(70, 75)));
    grid1->MouseUp(IPoint(70, 75));
    ASSERT_EQ(grid1->selected, 4);
    grid1->MouseWheel(1);
    EXPECT_FLOAT_EQ(grid1->GetNodes()[4].p, 0.05f);
    grid1->MouseWheel(2);
    grid1->MouseWheel(-1);
    grid1->MouseWheel(-1);
    grid1->MouseWheel(-1);
    EXPECT_EQ(grid1->GetNodes()[4].p, 0.0f); // exactly, not a rounding rest
    // Without the focus the wheel is ignored, although the node is still selected.
    grid1->SetFocus(false);
    grid1->MouseWheel(3);
    EXPECT_EQ(grid1->GetNodes()[4].p, 0.0f);
}

// A drag starts once the press has lasted long enough: 0.1 s is too short, 0.3 s in total is not.
// A position that would flatten or turn over one of the node's triangles is refused, and the node
// stays at its last good place.
TEST_F(MorphingEditorTest, ADraggedNodeStopsBeforeItsTrianglesFold)
{
    Mesh();
    Send("grid move nodes");
    const Vector3 start = grid1->GetNodes()[4].position;
    // A small drag moves it; a drag beyond the right border line of its
    // triangles is refused.
    EXPECT_TRUE(grid1->MouseDown(IPoint(70, 75)));
    grid1->Update(0.1f);
    grid1->MouseMove(IPoint(80, 80));
    EXPECT_EQ(grid1->GetNodes()[4].position.x, start.x); // too early
    grid1->Update(0.2f);
    grid1->MouseMove(IPoint(80, 80));
    // At scale 1 ten pixels are ten texels. The node moves by the pointer's distance from the
    // press, so it does not jump by the half texel between the two.
    EXPECT_FLOAT_EQ(grid1->GetNodes()[4].position.x, start.x + 10.0f);
    // 40 + (129 − 70) = 99, which would put nodes 1, 2 and 4 on one line and leave their triangle
    // without area.
    grid1->MouseMove(IPoint(129, 80)); // onto x = 99, the right border line
    EXPECT_FLOAT_EQ(grid1->GetNodes()[4].position.x, start.x + 10.0f);
    grid1->MouseUp(IPoint(129, 80));
    EXPECT_TRUE(grid1->IsValid());
}

// Messages that begin with "grid" are handed to the focused grid, and the other one is untouched.
// A bare "grid" or "grid." carries no command and has no effect.
TEST_F(MorphingEditorTest, GridMessagesGoToTheFocusedGrid)
{
    Send("grid add nodes");
    EXPECT_EQ(grid1->GetMode(), MorphingGrid::AddingNodes);
    EXPECT_EQ(grid2->GetMode(), MorphingGrid::Viewing);
    Send("set focus", "MorphingGrid2");
    Send("grid change texture", "c");
    EXPECT_EQ(grid2->GetTextureName(), "c");
    EXPECT_EQ(grid2->Width(), 200);
    Send("grid");
    Send("grid.");
    Send("set focus", "SrcFading"); // not a grid
    EXPECT_EQ(editor->FocusedGrid(), grid2);
    Send("node color", "", 0x123456);
    // The message brings the colour without alpha; the editor sets the upper byte to FF, so the
    // nodes are drawn opaque.
    EXPECT_EQ(grid2->nodeColor, 0xFF123456u);

    // Before "Init" the editor knows no grid.
    TiXmlElement element("MorphingEditor");
    // This editor is in no layer and got no "Init", so the grid message has nowhere to go and must
    // be dropped.
    MorphingEditor lone("lone", &element);
    lone.AcceptMessage(Message("grid move nodes"));
    EXPECT_EQ(grid2->GetMode(), MorphingGrid::Viewing);
}

// A step is half a second, and the result is cut to the limits: 4.75 + 0.5 = 5.25 becomes 5. A
// word other than "inc" or "dec" leaves the lifetime alone.
TEST_F(MorphingEditorTest, LifetimeStaysBetweenHalfASecondAndFive)
{
    const struct {
        float start;
        const char* step;
        float expected;
    } cases[] = {{5.0f, "inc", 5.0f}, {4.75f, "inc", 5.0f}, {0.5f, "dec", 0.5f},
                 {2.5f, "dec", 2.0f}, {2.5f, "half", 2.5f}};
    for (const auto& c : cases) {
        editor->SetLifetime(c.start);
        Send("lifetime", c.step);
        EXPECT_FLOAT_EQ(editor->GetLifetime(), c.expected) << c.start << " " << c.step;
    }
    Send("src fading state", "1");
    Send("fliph state", "x");
    EXPECT_TRUE(editor->GetSrcFading());
    // The state message turns the flag on for "1", but "x" leaves it off, unlike a flag attribute
    // in a morpher element, where "x" is true.
    EXPECT_FALSE(editor->GetFlipH());
}

// The element pairs the nodes of both grids by number: grid 1 gives src and grid 2 dst. It is
// possible only while both have the same triangles.
TEST_F(MorphingEditorTest, TheMorpherElementFollowsTheGrids)
{
    Mesh();
    EXPECT_TRUE(editor->CanPlay());
    EXPECT_EQ(editor->QueryState(Message("can play")).getIntegerParam(), 1);
    // Written to grid 2 directly, without a message, so the grids differ until the element is
    // built.
    grid2->nodes[4].q = 0.3f;
    Send("src fading state", "1");
    ASSERT_TRUE(editor->BuildMorpherXml("M"));
    const TiXmlElement& e = editor->GetElement();
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next())
        names.push_back(a->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"name", "src_texture_id", "dst_texture_id", "lifetime",
                                               "source_fading", "flip_h", "flip_v", "position"}));
    EXPECT_STREQ(e.Attribute("position"), "350,275"); // (800 − 100) / 2, (600 − 50) / 2
    EXPECT_STREQ(e.Attribute("lifetime"), "2.5");
    EXPECT_STREQ(e.Attribute("source_fading"), "1");
    std::vector<std::string> children;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        children.push_back(c->ValueStr() == "vertex" ? std::string("v") + c->Attribute("index")
                                                       : std::string("t") + c->Attribute("indices"));
    // The vertices come before the triangles because the morpher's loader refuses a triangle whose
    // vertices are still to come. The triangles appear in ascending order of their numbers.
    EXPECT_EQ(children, (std::vector<std::string>{"v0", "v1", "v2", "v3", "v4", "t0,1,4", "t0,3,4", "t1,2,4",
                                                  "t2,3,4"}));
    const TiXmlElement* centre = e.FirstChildElement("vertex")->NextSiblingElement()->NextSiblingElement()
                                     ->NextSiblingElement()->NextSiblingElement();
    EXPECT_STREQ(centre->Attribute("src"), "40,20,0");
    EXPECT_STREQ(centre->Attribute("q"), "0.3"); // grid 2's bend, shared
    // Building the element also evens out the bends, so both grids hold the same p and q
    // afterwards.
    EXPECT_EQ(grid1->GetNodes()[4].q, 0.3f);
    // Vertex 0 has no bend, and a p of 0 is left out of the element.
    EXPECT_EQ(e.FirstChildElement("vertex")->Attribute("p"), nullptr);

    // Different triangles: no play.
    grid2->SetMode(MorphingGrid::ErasingEdges);
    // The edge 0-4 belonged to the triangles 0, 1, 4 and 0, 3, 4. Without them the sets of the two
    // grids differ, so playing is refused.
    grid2->RemoveEdge(0, 4);
    EXPECT_EQ(editor->QueryState(Message("can play")).getIntegerParam(), 0);
    Send("clear");
    for (MorphingGrid* g : {grid1, grid2}) {
        // Clearing restores the four corners and does not leave the grids empty.
        EXPECT_EQ(g->GetNodes().size(), 4u);
        EXPECT_TRUE(g->GetEdges().empty());
        EXPECT_TRUE(g->GetTriangles().empty());
    }
    EXPECT_FALSE(editor->CanPlay());
}

// Escape works in two stages: while a test morph plays it ends the morph and shows the grids
// again, and only the next one asks the handler to leave the editor.
TEST_F(MorphingEditorTest, TheTestMorphPlaysUntilEscapeThenEscapeLeaves)
{
    Send("switch test morpher"); // corners only: cannot play
    // Nodes without triangles cannot be played, so the switch does nothing and the grids stay
    // visible.
    EXPECT_EQ(editor->GetTestMorpher(), nullptr);
    Mesh();
    Send("switch test morpher");
    ASSERT_NE(editor->GetTestMorpher(), nullptr);
    EXPECT_TRUE(editor->GetTestMorpher()->pingPong);
    EXPECT_EQ(editor->GetTestMorpher()->position, FPoint(350.0f, 275.0f));
    EXPECT_FALSE(grid1->isVisible());
    editor->Update(1.0f);
    EXPECT_FLOAT_EQ(editor->GetTestMorpher()->time, 1.0f);

    Send("escape");
    EXPECT_EQ(editor->GetTestMorpher(), nullptr);
    EXPECT_TRUE(grid1->isVisible());
    EXPECT_TRUE(grid2->isVisible());
    // Nothing has reached the handler yet, so the first Escape did not leave the editor.
    EXPECT_TRUE(log.empty());
    Send("escape");
    EXPECT_EQ(log, (std::vector<std::string>{"handler exit morphing editor"}));
}

// The editor reads and writes MorphersDB.xml in the current folder; the scratch folder gives each
// test an empty one.
class MorphingDatabase : public MorphingEditorTest {
protected:
    filestest::ScratchFolder folder;
};

// Saving takes out an element of the same name and appends the new one, so saving "First" again
// moves it behind "Second". An empty name saves nothing. The saved position is 0,0, whereas the
// test morph is centred on the screen.
TEST_F(MorphingDatabase, SavingReplacesTheNameAndLoadingRestoresTheGrids)
{
    Send("save", "First"); // corners only, no file yet: a new database
    Mesh();
    // The two grids now differ in the place of node 4, and just grid 1 has a bend. After loading,
    // the places have to differ still, while the bend of 0.5 belongs to both.
    grid2->nodes[4].position = Vector3(60.0f, 30.0f, 0.0f);
    grid1->nodes[4].p = 0.5f;
    Send("fliph state", "1");
    Send("lifetime", "inc");
    Send("save", "Second");
    Send("save", "");
    Send("save", "First");
    EXPECT_NE(Saved().find("<MorphersDB>"), std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Second@0,0", "First@0,0"}));
    EXPECT_TRUE(editor->IsSaved());

    // Moves grids, lifetime and flag away from the saved values, so that what is checked below
    // must come from the file.
    Send("clear");
    editor->SetLifetime(1.0f);
    Send("fliph state", "0");
    log.clear();
    Send("load", "First");
    EXPECT_EQ(grid1->GetTextureName(), "a");
    EXPECT_EQ(grid2->GetTextureName(), "b");
    EXPECT_FLOAT_EQ(editor->GetLifetime(), 3.0f);
    EXPECT_TRUE(editor->GetFlipH());
    // Loading also sends the three flags to their check boxes, which would otherwise show the old
    // state.
    EXPECT_EQ(log, (std::vector<std::string>{"SrcFading SetState 0", "FlipH SetState 1", "FlipV SetState 0"}));
    ASSERT_EQ(grid2->GetNodes().size(), 5u);
    EXPECT_EQ(grid2->GetNodes()[4].position.x, 60.0f);
    EXPECT_EQ(grid2->GetNodes()[4].p, 0.5f);
    EXPECT_EQ(grid1->GetNodes()[4].position.x, 40.0f);
    // The file holds triangles but no edges; the eight edges are rebuilt from them.
    EXPECT_EQ(grid1->GetEdges().size(), 8u);
    EXPECT_TRUE(grid1->IsValid());
    EXPECT_TRUE(editor->CanPlay());

    // The load dialog lists the database.
    log.clear();
    Send("init load dlg");
    EXPECT_EQ(log, (std::vector<std::string>{"Morphers Clear ", "Morphers Add Second", "Morphers Add First"}));

    // Leaving after a save reloads the database into the morphers.
    EXPECT_FALSE(morphMap.Has("First"));
    Send("escape");
    EXPECT_TRUE(morphMap.Has("First"));
    EXPECT_FALSE(editor->IsSaved());
    // morphMap is global and outlives the test. The names are taken from the file, so this has to
    // happen while the scratch folder still exists.
    morphMap.RemoveListed("MorphersDB.xml");
}

// While the morpher skips an element with one broken part, the editor keeps what it can read.
// "yes" is false here and "true" and "1" are true, and the lifetime of 7 is cut to 5.
TEST_F(MorphingDatabase, LoadingReadsBooleansStrictlyAndSkipsBrokenParts)
{
    filestest::WriteFile("MorphersDB.xml",
                         "<Morphers><Morpher name='B' src_texture_id='a' dst_texture_id='b' lifetime='7' "
                         "source_fading='yes' flip_h='true' flip_v='1' position='0,0'>"
                         "<vertex src='0,0,0' dst='0,0,0'/><vertex src='99,0,0' dst='99,0,0'/>"
                         "<vertex src='5' dst='5,5,0'/><vertex src='0,49,0' dst='0,49,0' p='x'/>"
                         "<triangle indices='0,1,2'/><triangle indices='0,1,999'/><triangle indices='1,2'/>"
                         "</Morpher><Morpher name='C' src_texture_id='a' dst_texture_id='b' lifetime='1' "
                         "position='0,0'/></Morphers>");
    Send("load", "Nobody");
    // An unknown name leaves the grids as they were, with their four corners.
    EXPECT_EQ(grid1->GetNodes().size(), 4u);
    Send("load", "B");
    EXPECT_FLOAT_EQ(editor->GetLifetime(), 5.0f);
    EXPECT_FALSE(editor->GetSrcFading());
    EXPECT_TRUE(editor->GetFlipH());
    EXPECT_TRUE(editor->GetFlipV());
    ASSERT_EQ(grid1->GetNodes().size(), 3u); // the vertex with one number is skipped
    // Triangle numbers refer to the vertices that were kept: with the third element skipped, the
    // fourth becomes node 2, at y = 49, and the triangle 0, 1, 2 is complete.
    EXPECT_EQ(grid1->GetNodes()[2].position.y, 49.0f);
    EXPECT_EQ(grid1->GetTriples(), (std::set<MorphingGrid::Triple>{{{0, 1, 2}}}));
    EXPECT_TRUE(grid2->IsValid());
    const std::string text = capture.Text();
    EXPECT_NE(text.find("a vertex without two numbers"), std::string::npos);
    EXPECT_NE(text.find("a triangle that does not name three of its 3 vertices"), std::string::npos);
    Send("load", "C"); // lifetime 1, no vertices
    EXPECT_FLOAT_EQ(editor->GetLifetime(), 1.0f);
    // A morpher without vertices empties the grids; the corners are not put back by a load.
    EXPECT_TRUE(grid1->GetNodes().empty());
}

// A save that cannot be done leaves the disk alone: no new file is made, and an existing one keeps
// its bytes.
TEST_F(MorphingDatabase, NothingIsSavedThatWouldLoseData)
{
    // Grids of different node counts.
    Put(*grid1, 30, 30);
    // Nodes are paired by number, so five against four cannot be written as vertices. The save is
    // given up before the file is created.
    Send("save", "Uneven");
    EXPECT_FALSE(std::filesystem::exists("MorphersDB.xml"));
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_NE(capture.Text().find("the grids hold 5 and 4 nodes"), std::string::npos);

    // A database that is not one is left as it is.
    Send("clear");
    filestest::WriteFile("MorphersDB.xml", "<Morphers><Morpher name='A'");
    Send("save", "New");
    // The comparison covers the whole text, since rewriting a file that could not be parsed would
    // lose the morphers still in it.
    EXPECT_EQ(Saved(), "<Morphers><Morpher name='A'");
    EXPECT_NE(capture.Text().find("is not well-formed"), std::string::npos);

    // An empty file starts a new database.
    filestest::WriteFile("MorphersDB.xml", "  \n");
    // White space alone holds nothing that could be lost, so it is treated like a missing file.
    Send("save", "New");
    EXPECT_EQ(Names(), (std::vector<std::string>{"New@0,0"}));
}

} // namespace
