// The hidden-object item kinds that move: swinging items, mesh-deformed
// items, boxes and their contents, and the clock. Pointer positions are
// scripted, steps fixed, random draws seeded and the time of day injected.
#include "ISpyTestSupport.h"

#include "ispy/ISpyBox.h"
#include "ispy/ISpyClock.h"
#include "ispy/ISpyMovingPurchase.h"
#include "ispy/ISpyPurchaseSetkaWithMoving.h"

#include "platform/LocalTime.h"

#include <cmath>

using namespace ispytest;

namespace {

// Checks the moving, mesh-deformed, box and clock items by loading small XML scenes into the
// field, scripting the pointer and stepping the scene by hand. A test puts its pictures on the
// shelf, builds item XML with Typed, loads it, and then reads the items' own fields next to the
// recorded sounds and log text. The pointer comes in two ways: swinging and mesh tests set the
// polled mouse position between updates, while bounded swings and boxes get move and press calls
// through the field. Pictures and the random seed must be in place before a load. The mesh and box
// fixtures below build on this one.
class ISpyKinds : public SceneTest {
protected:
    ISpyKinds()
    {
        // Shelf names carry a leading G that the scene XML leaves out: a texture given as 'Box' is
        // found as "GBox". A picture added without the G would not be found for such an item.
        shelf.Add("GBox", MaskPicture(20, 20));
        shelf.Add("GWide", MaskPicture(120, 90));
        // Opaque only along its border.
        shelf.Add("GFrame", MaskPicture(40, 40, [](int x, int y) { return x < 4 || y < 4 || x >= 36 || y >= 36; }));
        // At 8 high this picture is too low for even one full strip band, which is what the strip
        // test needs it for.
        shelf.Add("GLow", MaskPicture(30, 8));
        Screen();
    }
    // The clock test installs a source that captures its loop variable by reference. Resetting it
    // here, and not at the end of that test, keeps the source from outliving the variable into
    // later tests, even when a test stops early.
    ~ISpyKinds() override { Platform::SetTimeOfDaySource(nullptr); }

    // This sets the polled position and sends no move to the field. Items that work from the
    // difference between two frames see it at their next update; kinds that track the pointer
    // being over them need field.MouseMove instead.
    static void Pointer(int x, int y) { Core::InputState::mousePos = IPoint(x, y); }

    template <class Kind> Kind& As(const std::string& id)
    {
        // The cast succeeds for a base class as well as the exact kind, so a drawer's ring can be
        // read as ISpyBoxChild for its box behaviour and as ISpyPurchase for its found state.
        Kind* item = dynamic_cast<Kind*>(Item(id));
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }

    // A picture of the given type with these attributes.
    static std::string Typed(const std::string& id, const std::string& type, int x, int y,
                             const std::string& attributes, const std::string& texture = "Box",
                             const std::string& more = std::string())
    {
        // The last two parameters are easy to mix up: the type and attributes go into the nested
        // attributes element, while more is handed on as the picture's own attributes, such as its
        // name.
        return Picture(id, x, y, more, texture, "<attributes type='" + type + "' " + attributes + "/>");
    }
};

// ---- "Moving" ----------------------------------------------------------------------

const char* const kMovingRect = "CenterX='300' CenterY='300' RectWidth='1000' RectHeight='200' "
                                "TranslationPointX='10' TranslationPointY='20'";

// A push comes from how far the pointer went between two frames. With the rectangle 1000 wide
// about x 300, each x used here lies inside it, so the refusals at a 400 move and at a start on x
// 0 come from the move itself and not from leaving the rectangle.
TEST_F(ISpyKinds, AMovingItemIsPushedOnlyByModestMovesInsideItsRectangle)
{
    struct Case {
        const char* what;
        std::string extra;
        int from, to;
        bool pushed;
    };
    const Case cases[] = {
        {"no AddV", "", 10, 70, false},
        {"a move of 60", "AddV='1'", 10, 70, true},
        {"a move of 300", "AddV='1'", 10, 310, true},
        {"a move of 400 pushes harder than 2", "AddV='1'", 10, 410, false},
        {"from the left edge", "AddV='1'", 0, 60, false},
        {"from the bottom edge", "AddV='1' ", -1, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("<objects>" + Typed("m", "Moving", 300, 300, std::string(kMovingRect) + " " + c.extra, "Box", "name='M'") +
             "</objects>");
        auto& item = As<ISpyMovingPurchase>("m");
        // -1 stands for a start on the bottom edge, at x 10.
        Pointer(c.from < 0 ? 10 : c.from, c.from < 0 ? 0 : 300);
        // One push takes two frames: the first leaves the item knowing where the pointer was, the
        // second gives it the difference. Setting both positions before a single update would lose
        // the starting point.
        field.Update(0.02f);
        Pointer(c.to, 300);
        field.Update(0.02f);
        EXPECT_EQ(item.angularSpeed != 0.0f, c.pushed) << item.angularSpeed;
        EXPECT_EQ(item.IsMoving(), c.pushed);
        // Eight seconds pass with the pointer at rest. The angle is then compared with exactly
        // zero, so a dying swing has to be brought to a full stop and not just shrink towards it.
        for (int i = 0; i < 400; ++i)
            field.Update(0.02f);
        EXPECT_EQ(item.swingAngle, 0.0f); // settled again
    }
}

// The three items share a position and differ in what can reach them, so comparing their fields
// after the same frames isolates a single rule. The item "far" is the control for what swinging
// and damping alone do.
TEST_F(ISpyKinds, AFastSwingIsNotPushedFurtherAndRevSwingsTheOtherWay)
{
    // "far" lies outside the pointer's reach: it only swings and damps.
    Load("<objects>" +
         Typed("near", "Moving", 300, 300, std::string(kMovingRect) + " AddV='1'", "Box", "name='N'") +
         Typed("far", "Moving", 300, 300,
               "CenterX='900' CenterY='700' RectWidth='10' RectHeight='10' TranslationPointX='10' "
               "TranslationPointY='20' AddV='1'",
               "Box", "name='F'") +
         Typed("rev", "Moving", 300, 300, std::string(kMovingRect) + " AddV='1' rev=''", "Box", "name='R'") +
         "</objects>");
    auto& near = As<ISpyMovingPurchase>("near");
    auto& far = As<ISpyMovingPurchase>("far");
    auto& rev = As<ISpyMovingPurchase>("rev");
    Pointer(100, 300);
    field.Update(0.02f);
    // The speed is set after the frame that recorded the pointer at 100. The next move of 60 is
    // enough to push a resting item, so equal speeds and angles afterwards show that at 2.5 the
    // push was withheld from "near".
    near.angularSpeed = far.angularSpeed = 2.5f;
    Pointer(160, 300);
    field.Update(0.02f);
    EXPECT_EQ(near.angularSpeed, far.angularSpeed);
    EXPECT_EQ(near.swingAngle, far.swingAngle);

    // The reversed item takes the same push but turns, and carries turning
    // children, the other way.
    Pointer(220, 300);
    field.Update(0.02f);
    EXPECT_GT(rev.swingAngle, 0.0f); // pushed rightwards, as any other
    // The sign is turned only as the values are handed out. The field swingAngle stays positive
    // after a rightward push, so code that reads it directly sees the unreversed swing.
    EXPECT_EQ(rev.GetMoveOffset(FPoint(0.0f, 0.0f), true).z, -rev.swingAngle);
    EXPECT_EQ(rev.GetShadePoint(FPoint(rev.origin), true).z, -rev.swingAngle);
    EXPECT_EQ(near.GetMoveOffset(FPoint(0.0f, 0.0f), true).z, near.swingAngle);
}

TEST_F(ISpyKinds, AMovingItemWithoutItsRectangleTakesThePictureAndItsPivot)
{
    // The three items lack their rectangle in different ways. "pivot" gives a full translation
    // point, which is kept, and the picture's 20 x 20 stands in without a log line. "bare" has a
    // width of 50 and nothing else, and the 50 is dropped. "thin" is half a unit wide and gives
    // just the X of its pivot, so the 7 is dropped too and the pivot becomes (0, 0).
    Load("<objects>" + Typed("pivot", "Moving", 200, 100, "TranslationPointX='4' TranslationPointY='6' AddV='1'") +
         Typed("bare", "Moving", 200, 300, "RectWidth='50' AddV='1'") +
         Typed("thin", "Moving", 200, 500, "CenterX='5' CenterY='5' RectWidth='0.5' RectHeight='30' "
                                           "TranslationPointX='7' AddV='1'") +
         "</objects>");
    auto& pivot = As<ISpyMovingPurchase>("pivot");
    EXPECT_EQ(pivot.rectWidth, 20.0f);
    EXPECT_EQ(pivot.rectHeight, 20.0f);
    EXPECT_EQ(pivot.centre, IPoint(200, 100));
    EXPECT_EQ(pivot.pivot, IPoint(4, 6));
    EXPECT_EQ(pivot.thingTexture, pivot.texture);
    auto& bare = As<ISpyMovingPurchase>("bare");
    EXPECT_EQ(bare.rectWidth, 20.0f);
    EXPECT_EQ(bare.pivot, IPoint(0, 0));
    EXPECT_EQ(As<ISpyMovingPurchase>("thin").pivot, IPoint(0, 0));
    EXPECT_NE(log.Text().find("\"bare\" has no rectangle"), std::string::npos);
    EXPECT_NE(log.Text().find("\"thin\" has no rectangle"), std::string::npos);
    EXPECT_EQ(log.Text().find("\"pivot\" has no rectangle"), std::string::npos);

    // The pivot as seen from a turning child, and the displacement of a
    // point turned by a quarter about it.
    pivot.swingAngle = 90.0f;
    // For a turning child the result is the pivot less the point, (4 - 1, 6 - 2) = (3, 4), with
    // the angle in z.
    const Vector3 turning = pivot.GetMoveOffset(FPoint(1.0f, 2.0f), true);
    EXPECT_EQ(turning, Vector3(3.0f, 4.0f, 90.0f));
    // For a point that does not turn, x and y hold its displacement. (14, 6) lies (10, 0) from the
    // pivot; a quarter turn takes that to (0, 10), a change of (-10, 10). The tolerance is there
    // because the sine and cosine of a float angle are not exact.
    const Vector3 moved = pivot.GetMoveOffset(FPoint(14.0f, 6.0f), false);
    EXPECT_TRUE(NearlyEqual(moved, Vector3(-10.0f, 10.0f, 90.0f), 1e-4f));
}

// ---- "Moving2" and "MovingWithLight" -----------------------------------------------

TEST_F(ISpyKinds, ABoundedSwingKeepsPushedByARestingPointerAndStopsAtItsBound)
{
    Load("<objects>" +
         Typed("m2", "Moving2", 200, 200, "angle_max='30' AddV='1' TranslationPointX='10' TranslationPointY='20'",
               "Box", "name='M'") +
         "</objects>");
    auto& item = As<ISpyMovingPurchase2>("m2");
    // Two moves are needed, since the first has no earlier position over the item to differ from.
    // The second leaves previousMouse at 195, and that standing difference of 5 is what goes on
    // pushing below.
    field.MouseMove(IPoint(195, 200)); // the first move over it starts from here
    field.MouseMove(IPoint(200, 200));
    EXPECT_EQ(item.previousMouse, IPoint(195, 200));
    EXPECT_TRUE(item.mouseOver);
    float before = 0.0f;
    int steps = 0;
    // The position is a fraction of the bound, so 1.0 goes with the full angle_max of 30. The
    // limit of 200 steps, two seconds, ends the loop if the bound is not reached, and the checks
    // after it then fail.
    for (; steps < 200 && item.swingPosition < 1.0f; ++steps) {
        field.Update(0.01f);
        // Growth is checked for the first three steps alone, because the speed has to drop to zero
        // once the swing meets its bound.
        if (steps < 3) {
            // The last move keeps pushing while the pointer rests.
            EXPECT_GT(item.swingSpeed, before);
            before = item.swingSpeed;
        }
        EXPECT_LE(std::fabs(item.swingAngle), 30.0f);
    }
    // These comparisons are exact: on arrival the position is set to the bound and the speed
    // cleared, so nothing carries the item past it on the next step.
    EXPECT_EQ(item.swingPosition, 1.0f);
    EXPECT_EQ(item.swingAngle, 30.0f);
    EXPECT_EQ(item.swingSpeed, 0.0f);

    // A pointer that leaves stops pushing; the item swings back.
    field.MouseMove(IPoint(600, 600));
    EXPECT_FALSE(item.mouseOver);
    for (int i = 0; i < 50; ++i)
        field.Update(0.01f);
    EXPECT_LT(item.swingPosition, 1.0f);
}

TEST_F(ISpyKinds, LongFramesAdvanceTheSwingByAtMostAHundredthOfASecond)
{
    // The sensitive rectangle spans 1000 x 700 while the picture is a 20 x 20 box at (200, 200). A
    // pointer at (500, 500) can therefore reach the items through the rectangle and not through
    // their pixels.
    const std::string attributes =
        "angle_max='20' AddV='0.5' rect_x='0' rect_y='0' rect_w='1000' rect_h='700' light='Box' time_scale='3'";
    Load("<objects>" + Typed("short", "MovingWithLight", 200, 200, attributes, "Box", "name='S'") +
         Typed("long", "MovingWithLight", 200, 200, attributes, "Box", "name='L'") + "</objects>");
    auto& shortStep = As<ISpyMovingWithLight>("short");
    auto& longStep = As<ISpyMovingWithLight>("long");
    field.MouseMove(IPoint(500, 500)); // inside the sensitive rectangle only
    field.MouseMove(IPoint(504, 500));
    EXPECT_TRUE(longStep.mouseOver);
    for (int i = 0; i < 5; ++i) {
        // The items are updated directly, past the field, because the field would give both the
        // same step. The second one is handed 2.5 seconds in total and must end where the first
        // does after 0.05.
        shortStep.Update(0.01f);
        longStep.Update(0.5f);
    }
    EXPECT_NE(longStep.swingPosition, 0.0f);
    EXPECT_EQ(longStep.swingPosition, shortStep.swingPosition);
    EXPECT_EQ(longStep.swingSpeed, shortStep.swingSpeed);
    // The step is cut to 0.01 before time_scale is applied: five steps give 5 * 0.01 * 3 = 0.15.
    // Scaling first and cutting afterwards would give 0.05.
    EXPECT_FLOAT_EQ(longStep.time, 5 * 0.01f * 3.0f);
}

// ---- mesh-deformed items ------------------------------------------------------------

class ISpyMeshes : public ISpyKinds {
protected:
    // 120 x 90 at (300, 300): corner (240, 255), 10 x 10 quads of 12 x 9.
    void LoadGrid(const std::string& attributes = std::string(), const std::string& children = std::string())
    {
        Load("<objects>" + Typed("grid", "DeformationSetka", 300, 300, attributes, "Wide", "name='G'") + children +
             "</objects>");
    }
    // The item is looked up on each call and not kept, so it is right again after a test loads a
    // new grid.
    ISpyPurchaseSetkaWithMoving& Grid() { return As<ISpyPurchaseSetkaWithMoving>("grid"); }

    std::vector<FPoint> Vertices()
    {
        // Points go row by row, with one more point than quads each way: a 10 x 10 grid gives 121.
        // MovedRows depends on this order to turn an index back into a row.
        std::vector<FPoint> all;
        for (int i = 0; i <= Grid().rows; ++i)
            for (int j = 0; j <= Grid().columns; ++j)
                all.push_back(Grid().Vertex(i, j));
        return all;
    }
    // Rows that moved by more than a hair since `start`.
    std::set<int> MovedRows(const std::vector<FPoint>& start)
    {
        // The start must be taken from the same loaded grid, since points are compared index by
        // index. With 11 points to a row, index 25 belongs to row 25 / 11 = 2.
        std::set<int> rows;
        const std::vector<FPoint> now = Vertices();
        const int perRow = Grid().columns + 1;
        for (std::size_t k = 0; k < now.size(); ++k)
            if (now[k].Distance(start[k]) > 1e-3f)
                rows.insert(static_cast<int>(k) / perRow);
        return rows;
    }
    void Sweep()
    {
        // The path crosses the default grid, which spans x 240 to 360 and y 255 to 345, in steps
        // of 10 a frame. Small steps matter, as one large jump might not count as a push.
        for (int x = 250; x <= 350; x += 10) {
            Pointer(x, 290);
            field.Update(0.02f);
        }
    }
};

TEST_F(ISpyMeshes, AGridRestsUntilThePointerSweepsItAndItsTopRowsNeverMove)
{
    LoadGrid();
    ASSERT_EQ(Grid().rows, 10);
    ASSERT_EQ(Grid().columns, 10);
    // Vertex takes the row first and the column second, and answers relative to the grid's corner:
    // column 4 * 12 = 48, row 3 * 9 = 27.
    EXPECT_EQ(Grid().Vertex(3, 4), FPoint(48.0f, 27.0f));
    // The draw position is the middle of the top edge and not the centre: y grows upwards here, so
    // the corner at 255 plus the height of 90 gives 345.
    EXPECT_EQ(Grid().GetDrawPosition(), IPoint(300, 345));
    const std::vector<FPoint> start = Vertices();
    Pointer(300, 290); // resting over the grid
    for (int i = 0; i < 50; ++i)
        field.Update(0.02f);
    EXPECT_TRUE(MovedRows(start).empty());
    EXPECT_EQ(Grid().whole.angle, 0.0f);

    Sweep();
    const std::set<int> moved = MovedRows(start);
    EXPECT_FALSE(moved.empty());
    // Rows count upwards from the corner, which makes 9 and 10 the top two. They hold the picture
    // where it hangs while the rows below them bend.
    EXPECT_EQ(moved.count(9) + moved.count(10), 0u);
    EXPECT_NE(Grid().whole.angle, 0.0f);
}

TEST_F(ISpyMeshes, BlocksAndTheStopRowHoldRowsInPlace)
{
    struct Case {
        const char* attributes;
        std::set<int> held; // rows that must not move; empty: every row
    };
    // With both blocks given, as in the first two cases, the whole grid stands still and not just
    // the rows named. A lower block alone holds row 0 up to and including its own row, and a stop
    // point holds the single row it names.
    const Case cases[] = {
        {"blockLower='2' blockUpper='3'", {}},
        {"blockLower='5' blockUpper='5'", {}},
        {"stopPoint='4'", {4}},
        {"blockLower='3'", {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        LoadGrid(c.attributes);
        const std::vector<FPoint> start = Vertices();
        Sweep();
        const std::set<int> moved = MovedRows(start);
        if (c.held.empty()) {
            EXPECT_TRUE(moved.empty());
            continue;
        }
        // Without this check a grid that did not react at all would pass the held-row checks that
        // follow.
        EXPECT_FALSE(moved.empty());
        for (int row : c.held)
            EXPECT_EQ(moved.count(row), 0u) << row;
    }
}

TEST_F(ISpyMeshes, QuadSizesThatDoNotFitTheGridAreKeptToIt)
{
    struct Case {
        const char* height;
        int rows;
    };
    // The row count is the picture's height of 90 over the quad height, cut to a whole number and
    // kept within 1 to 100. A height of 45 gives 2; 0.5 gives 180, kept to 100; 200 gives 0,
    // raised to 1. Zero goes to the upper end, while a negative size or one that is not a number
    // goes to a single row.
    const Case cases[] = {{"0", 100}, {"0.001", 100}, {"1e30", 1}, {"nan", 1}, {"-9", 1}, {"0.5", 100},
                          {"200", 1}, {"45", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        LoadGrid(std::string("HeightQuad='") + c.height + "' WidthQuad='" + c.height + "'");
        EXPECT_EQ(Grid().rows, c.rows);
        EXPECT_GE(Grid().columns, 1);
        EXPECT_LE(Grid().columns, 100);
        Sweep(); // stays inside its arrays
    }
    // A size of zero is reported as well as corrected, with the value as it was read.
    EXPECT_NE(log.Text().find("\"HeightQuad\" 0.000000 gives"), std::string::npos);
}

TEST_F(ISpyMeshes, ChildrenAreCarriedToTheirVertex)
{
    // Child corners at (250, 265) and (400, 400): the first inside the grid.
    const std::string children =
        Picture("on", 260, 275, "name='On'", "Box", "<attributes parentID='grid'/>") +
        Picture("off", 410, 410, "name='Off'", "Box", "<attributes parentID='grid'/>");
    LoadGrid("", children);
    field.Update(0.02f);
    // The child's point (its effect point, 260, 275) is q = (20, 20) from the
    // grid's corner: row 20 / 90 * 11 = 2, column 20 / 120 * 11 = 1.
    const FPoint v = Grid().Vertex(2, 1);
    // The child is moved onto its vertex, so the offset need not be zero on a flat grid. At rest
    // vertex (2, 1) is at (12, 18), which gives (12 - 20, 18 - 20) = (-8, -2).
    EXPECT_EQ(Item("on")->parentOffset, Vector3(v.x - 20.0f, v.y - 20.0f, 0.0f));
    // This child's corner at (400, 400) is beyond the grid's far corner at (360, 345). It belongs
    // to no vertex, so it keeps a zero offset and no index is looked up for it.
    EXPECT_EQ(Item("off")->parentOffset, Vector3());

    Sweep();
    field.Update(0.02f);
    const FPoint bent = Grid().Vertex(2, 1);
    EXPECT_EQ(Item("on")->parentOffset, Vector3(bent.x - 20.0f, bent.y - 20.0f, 0.0f));
}

TEST_F(ISpyMeshes, ALentaIsHitOnClearPixelsInsideItsPicture)
{
    // Both items use the same frame picture, opaque in its outer 4 pixels, so any difference in
    // the hits comes from the kind. The lenta goes by the picture's bounds, the grid by its opaque
    // pixels.
    Load("<objects>" + Typed("lenta", "Lenta", 100, 100, "", "Frame", "name='L'") +
         Typed("grid", "DeformationSetka", 300, 100, "", "Frame", "name='G'") + "</objects>");
    EXPECT_TRUE(Item("lenta")->HitTest(IPoint(100, 100)));  // clear middle
    EXPECT_TRUE(Item("lenta")->HitTest(IPoint(81, 81)));    // opaque border
    EXPECT_FALSE(Item("lenta")->HitTest(IPoint(130, 100))); // outside
    EXPECT_FALSE(Item("grid")->HitTest(IPoint(300, 100)));
    EXPECT_TRUE(Item("grid")->HitTest(IPoint(281, 100)));
}

TEST_F(ISpyMeshes, AStripSwingsWithThePointerAndALowPictureIsOneBand)
{
    Load("<objects>" + Typed("strip", "Deformation", 300, 300, "", "Wide") + Typed("low", "Deformation", 300, 600, "",
                                                                                     "Low") +
         "</objects>");
    auto& strip = As<ISpyDeformationPurchase>("strip");
    // A picture 90 high gets 9 bands, one for each 10 units. At that rate the low picture's 8
    // units would come to none, so the count is held at one and the item still has something to
    // draw and bend.
    EXPECT_EQ(strip.bands, 9);
    EXPECT_EQ(strip.lowerBlock, -1);
    EXPECT_EQ(strip.pushFactor, 5.0f);
    EXPECT_EQ(As<ISpyDeformationPurchase>("low").bands, 1);
    Pointer(300, 300);
    for (int i = 0; i < 20; ++i)
        field.Update(0.02f);
    EXPECT_EQ(strip.swingAngle, 0.0f);
    Pointer(320, 300);
    field.Update(0.02f);
    EXPECT_GT(strip.swingAngle, 0.0f); // rightwards: the speed grows
}

// ---- boxes -------------------------------------------------------------------------

class ISpyBoxes : public ISpyKinds {
protected:
    ISpyBoxes()
    {
        shelf.Add("GOpen", MaskPicture(20, 20));
        shelf.Add("GClosed", MaskPicture(20, 20));
        shelf.Add("GAura", MaskPicture(10, 10));
        // Box items without a dy draw their reveal shift at random while loading. The seed has to
        // be set before the first load for the drawn values, and the checks on them, to repeat
        // from run to run.
        SeedRandom(7);
    }
    // A drawer at (100, 100), corner (90, 90), sliding by 30 to the right
    // when closed, with a ring inside.
    void LoadDrawer(const std::string& childAttributes = "dy='-5'")
    {
        // The ring is written ahead of its drawer, so the parent has to be matched by id after
        // both are read. "under" shares the place of the closed drawer's aura, which lets a click
        // show whether the box took it or let it by.
        Load("<objects>" +
             Typed("ring", "BoxChild", 100, 100, "parentID='drawer' " + childAttributes, "Box", "name='Ring'") +
             Typed("drawer", "Box", 100, 100,
                   "texture_second='Closed' aura='Aura' offset_x='30' offset_y='0'", "Open") +
             Picture("under", 125, 95, "name='Under'") + "</objects>");
    }
    ISpyBox& Drawer() { return As<ISpyBox>("drawer"); }
};

TEST_F(ISpyBoxes, ABoxTakesClicksOnlyAfterThePointerCameOverIt)
{
    LoadDrawer();
    // The list must want the item, or the click that passes the box would have nothing to take and
    // the test could not tell where it went.
    Screen().wanted = {"under"};
    // The closed drawer's aura lies at (120..130, 90..100).
    EXPECT_TRUE(field.MouseDown(IPoint(125, 95))); // goes past the box
    EXPECT_EQ(As<ISpyPurchase>("under").state, ISpyPurchase::Lifting);
    EXPECT_EQ(Drawer().state, 0);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"IspyFoundItem"}); // the find, no box sound
    // The same press at the same point now opens the drawer, because the move has marked the
    // pointer as over the box. A state of 1 is open and 0 is closed.
    field.MouseMove(IPoint(125, 95));
    EXPECT_TRUE(field.MouseDown(IPoint(125, 95)));
    EXPECT_EQ(Drawer().state, 1);
    EXPECT_EQ(sounds.played.back(), "BoxOut");
}

TEST_F(ISpyBoxes, ClicksWithinAFifthOfASecondAreSwallowed)
{
    LoadDrawer();
    field.MouseMove(IPoint(125, 95));
    ASSERT_TRUE(Drawer().mouseOver);
    EXPECT_TRUE(field.MouseDown(IPoint(125, 95)));
    EXPECT_EQ(Drawer().state, 1);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"BoxOut"});
    field.Update(0.1f);
    // The press is answered with true although nothing changes. A false here would let a quick
    // second click fall through to whatever lies under the box.
    EXPECT_TRUE(field.MouseDown(IPoint(125, 95))); // taken, nothing else
    EXPECT_EQ(Drawer().state, 1);
    EXPECT_EQ(sounds.played.size(), 1u);
    // The pause runs out exactly at 0.2 s and the box toggles again.
    field.Update(0.1f);
    // Two steps of 0.1 make exactly 0.2, so this also fixes the boundary: a pause with nothing
    // left counts as over.
    EXPECT_TRUE(field.MouseDown(IPoint(125, 95)));
    EXPECT_EQ(Drawer().state, 0);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"BoxOut", "BoxIn"}));
}

TEST_F(ISpyBoxes, ADrawerSlidesOpenInATenthOfASecondAndRevealsItsItem)
{
    LoadDrawer();
    Screen().wanted = {"ring"};
    auto& ring = As<ISpyBoxChild>("ring");
    // The vector holds two things: x and y are how far the drawer is shifted from its open place,
    // and z is how far it has opened. It goes from (30, 0) with z 0 when closed to no shift with z
    // 1 when open.
    EXPECT_EQ(Drawer().GetShadePoint(FPoint(), false), Vector3(30.0f, 0.0f, 0.0f));
    EXPECT_FALSE(ring.HitTest(IPoint(100, 100)));
    field.MouseMove(IPoint(125, 95));
    field.MouseDown(IPoint(125, 95));
    field.Update(0.05f);
    EXPECT_FLOAT_EQ(Drawer().GetShadePoint(FPoint(), false).z, 0.5f);
    // Halfway the drawer is still shifted by 15, which puts the ring at about x 115. The miss
    // there shows that the ring stays out of reach until the drawer is fully open, and is not
    // merely somewhere else.
    EXPECT_FALSE(ring.HitTest(IPoint(115, 100))); // still opening
    field.Update(0.05f);
    EXPECT_EQ(Drawer().GetShadePoint(FPoint(), false), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(ring.GetPosition(), IPoint(100, 100));
    // The item follows its box (drawn and hit) from the next frame.
    field.Update(0.0f);
    EXPECT_TRUE(ring.HitTest(IPoint(100, 100)));
    EXPECT_TRUE(field.MouseDown(IPoint(100, 100)));
    EXPECT_TRUE(ring.IsFound());

    // "ClickOnBox" naming the box itself leaves it open; any other name
    // closes it, silently. A found item is hit whatever the box does.
    sounds.played.clear();
    field.AcceptMessage(Message("ClickOnBox", "drawer"));
    EXPECT_EQ(Drawer().state, 1);
    // The message carries the id of the box that was clicked. Each box compares it with its own,
    // so opening one closes the others without their having to know of each other.
    field.AcceptMessage(Message("ClickOnBox", "cupboard"));
    EXPECT_EQ(Drawer().state, 0);
    field.Update(0.1f);
    EXPECT_EQ(Drawer().GetShadePoint(FPoint(), false), Vector3(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(ring.GetPosition(), IPoint(130, 100));
    EXPECT_TRUE(ring.HitTest(IPoint(100, 100)));
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(ISpyBoxes, ItemsWithoutDyGetTheirOwnRevealShift)
{
    Load("<objects>" + Typed("a", "BoxChild", 100, 100, "parentID='box'", "Box", "name='A'") +
         Typed("b", "BoxChild", 100, 100, "parentID='box'", "Box", "name='B'") +
         Typed("c", "BoxChild", 100, 100, "parentID='box' dx='2' dy='4'", "Box", "name='C'") +
         Typed("box", "Box", 100, 100, "texture_second='Closed' aura='Aura' offset_x='30' offset_y='0'", "Open") +
         "</objects>");
    // The shift is drawn once for each item lacking a dy and falls above -7 and up to -3. Item "c"
    // names its own values and gets them unchanged.
    const float a = As<ISpyBoxChild>("a").revealShift.y;
    const float b = As<ISpyBoxChild>("b").revealShift.y;
    EXPECT_NE(a, b);
    for (float dy : {a, b}) {
        EXPECT_GT(dy, -7.0f);
        EXPECT_LE(dy, -3.0f);
    }
    EXPECT_EQ(As<ISpyBoxChild>("a").revealShift.x, 0.0f);
    EXPECT_EQ(As<ISpyBoxChild>("c").revealShift, Vector3(2.0f, 4.0f, 0.0f));
}

// A test run's "win" finds the wanted items one by one as clicks would;
// an item still shut in a drawer or behind a door is taken all the same,
// or the level could never be won that way.
TEST_F(ISpyBoxes, TheFeedsWinTakesAnItemStillShutInItsBox)
{
    LoadDrawer();
    Screen().wanted = {"ring"};
    // This precondition gives the test its point: the ring cannot be hit, so the find that follows
    // cannot have gone through the ordinary hit test.
    ASSERT_FALSE(As<ISpyBoxChild>("ring").HitTest(IPoint(100, 100)));
    EXPECT_EQ(field.FindOneWanted({}), "ring");
    EXPECT_EQ(As<ISpyPurchase>("ring").state, ISpyPurchase::Lifting);

    // The same check for linked pictures: "inside" belongs to "hidden", which starts out of sight
    // while "shown" stands in its place.
    Load("<objects>" + Typed("shown", "BoxAnimNew", 100, 100, "parentID='hidden' offset_x='10'", "Open") +
         Typed("hidden", "BoxAnimNew", 100, 100, "first='no'", "Closed") +
         Typed("inside", "BoxAnimNewChild", 100, 100, "parentID='hidden' offset_x='8'", "Box", "name='In'") +
         "</objects>");
    Screen().wanted = {"inside"};
    field.Update(0.01f);
    ASSERT_FALSE(As<ISpyBoxAnimNewChild>("inside").HitTest(IPoint(100, 100)));
    EXPECT_EQ(field.FindOneWanted({}), "inside");
    EXPECT_EQ(As<ISpyPurchase>("inside").state, ISpyPurchase::Lifting);
}

TEST_F(ISpyBoxes, BoxesLackingTheirPicturesAndItemsLackingABoxAreLoggedAndInert)
{
    // Three ways to be without a box: "lost" and "alone" name no parent, and "stray" names one
    // that exists but is a plain picture. The last shows that the parent's kind is checked and not
    // just its presence.
    Load("<objects>" + Typed("lost", "BoxChild", 300, 300, "", "Box", "name='Lost'") +
         Typed("stray", "BoxChild", 400, 300, "parentID='plain'", "Box", "name='Stray'") +
         Typed("alone", "BoxAnimNewChild", 500, 300, "", "Box", "name='Alone'") +
         Typed("bare", "Box", 100, 100, "", "Open") + Typed("turn", "ISpyBoxAnim", 200, 100, "", "Open") +
         Picture("plain", 600, 600) + "</objects>");
    // The list wants these items, so the refused clicks below are due to the missing box and not
    // to the list.
    Screen().wanted = {"lost", "stray", "alone"};
    field.Update(0.01f);
    for (const char* id : {"lost", "stray", "alone"}) {
        EXPECT_FALSE(Item(id)->HitTest(IPoint(Item(id)->position)));
        EXPECT_FALSE(field.MouseDown(Item(id)->position)) << id;
    }
    auto& bare = As<ISpyBox>("bare");
    // Without its attributes the box has no shift and no second picture. It falls back on its own
    // picture where it stands, 90 to 110 each way, so the hit at (95, 95) needs neither.
    EXPECT_EQ(bare.offset, Vector3());
    EXPECT_EQ(bare.secondTexture, nullptr);
    EXPECT_TRUE(bare.HitTest(IPoint(95, 95))); // its own picture
    EXPECT_TRUE(As<ISpyBoxAnim>("turn").HitTest(IPoint(195, 95)));
    const std::string text = log.Text();
    // The missing attributes are gathered into one log message in a fixed order, which this search
    // depends on.
    EXPECT_NE(text.find("\"bare\" has no \"texture_second\", \"aura\", \"offset_x\", \"offset_y\""),
              std::string::npos);
    EXPECT_NE(text.find("\"turn\" has no \"texture_second\""), std::string::npos);
    EXPECT_NE(text.find("\"lost\" does not lie in a \"Box\""), std::string::npos);
    EXPECT_NE(text.find("\"stray\" does not lie in a \"Box\""), std::string::npos);
    EXPECT_NE(text.find("\"alone\" has no box"), std::string::npos);
}

TEST_F(ISpyBoxes, ATurningBoxCrossFadesInAQuarterSecondWithItsOwnSounds)
{
    Load("<objects>" + Typed("turn", "ISpyBoxAnim", 100, 100, "texture_second='Aura'", "Open") + "</objects>");
    auto& turn = As<ISpyBoxAnim>("turn");
    // Closed: the second picture (10 x 10 at the corner) takes the clicks.
    EXPECT_FALSE(turn.HitTest(IPoint(105, 105)));
    field.MouseMove(IPoint(95, 95));
    EXPECT_TRUE(field.MouseDown(IPoint(95, 95)));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"BoxRotateOut"});
    field.Update(0.125f);
    // Progress here counts down as the box opens, from 1 to 0 in 0.25 seconds, unlike the drawer's
    // z value, which counts up.
    EXPECT_FLOAT_EQ(turn.progress, 0.5f);
    field.Update(0.125f);
    EXPECT_EQ(turn.progress, 0.0f);
    EXPECT_TRUE(turn.HitTest(IPoint(105, 105)));
    field.MouseMove(IPoint(105, 105));
    field.MouseDown(IPoint(105, 105));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"BoxRotateOut", "BoxRotateIn"}));
}

TEST_F(ISpyBoxes, LinkedPicturesSwapStatesWhenOneIsClicked)
{
    struct Case {
        const char* attributes;
        std::vector<std::string> sounds;
    };
    // The sign of the horizontal offset picks the sound: 10 slides out, -10 turns out. The last
    // two cases show that disable_sound is compared by exact case, so 'TRUE' leaves the sound on.
    const Case cases[] = {
        {"offset_x='10'", {"BoxOut"}},
        {"offset_x='-10'", {"BoxRotateOut"}},
        {"offset_y='5' disable_sound='true'", {}},
        {"offset_y='5' disable_sound='TRUE'", {"BoxOut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        sounds.played.clear();
        Load("<objects>" + Typed("shown", "BoxAnimNew", 100, 100, std::string("parentID='hidden' ") + c.attributes,
                                 "Open") +
             Typed("hidden", "BoxAnimNew", 100, 100, "first='no'", "Closed") +
             Typed("inside", "BoxAnimNewChild", 100, 100, "parentID='hidden' offset_x='8'", "Box", "name='In'") +
             "</objects>");
        auto& shown = As<ISpyBoxAnimNew>("shown");
        auto& hidden = As<ISpyBoxAnimNew>("hidden");
        EXPECT_EQ(shown.state, 1);
        EXPECT_EQ(hidden.state, 0);
        // For linked pictures progress is how far a picture is gone: 1 is fully out of sight, 0
        // fully shown. One click sends the pair in opposite directions, and both arrive after a
        // sixth of a second.
        EXPECT_EQ(hidden.progress, 1.0f);
        field.MouseMove(IPoint(100, 100));
        EXPECT_FALSE(hidden.mouseOver); // hidden pictures are not hit
        EXPECT_TRUE(field.MouseDown(IPoint(100, 100)));
        EXPECT_EQ(sounds.played, c.sounds);
        EXPECT_EQ(shown.state, 0);
        EXPECT_EQ(hidden.state, 1);
        field.Update(1.0f / 6.0f);
        EXPECT_EQ(shown.progress, 1.0f);
        EXPECT_EQ(hidden.progress, 0.0f);
        EXPECT_EQ(hidden.GetShadePoint(FPoint(), true), Vector3());
    }

    // A "first" picture, once shown, plays its in sound when clicked; its
    // parent gets no sound.
    sounds.played.clear();
    // The scene of the last case is still loaded, with this picture now the visible one. The
    // reference inside the loop has gone out of scope, so the item is fetched again.
    auto& hidden = As<ISpyBoxAnimNew>("hidden");
    hidden.Update(0.5f);
    field.MouseMove(IPoint(100, 100));
    EXPECT_TRUE(hidden.mouseOver);
    // The click is given straight to the picture, past the field's click order, so the sound
    // recorded can only come from its own handling.
    hidden.OnClick(IPoint(100, 100));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"BoxRotateIn"}); // it does not slide
}

// ---- the clock ---------------------------------------------------------------------

TEST_F(ISpyKinds, ClockHandsStandAtWholeDegreesOfTheLocalTime)
{
    struct Case {
        int h, m, s;
        int hour, minute, second;
    };
    // The hour hand is 30 degrees an hour plus half the minutes, rounded down: 9:59 gives 270 + 29
    // = 299. Hours above 12 lose 12, so 13:30 gives 45, but 12 itself stays and 12:30 gives 375,
    // not wrapped to 15. The other hands move 6 degrees a unit, and seconds do not shift the
    // minute hand.
    const Case cases[] = {
        {12, 30, 0, 375, 180, 0}, {0, 30, 0, 15, 180, 0},     {13, 30, 0, 45, 180, 0},
        {9, 59, 59, 299, 354, 354}, {4, 20, 7, 130, 120, 42}, {23, 0, 0, 330, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s));
        Platform::SetTimeOfDaySource([&c] {
            Platform::TimeOfDay t;
            t.hour = c.h;
            t.minute = c.m;
            t.second = c.s;
            return t;
        });
        EXPECT_EQ(ISpyClock::HandAngle(ISpyClock::HourHand), c.hour);
        EXPECT_EQ(ISpyClock::HandAngle(ISpyClock::MinuteHand), c.minute);
        EXPECT_EQ(ISpyClock::HandAngle(ISpyClock::SecondHand), c.second);
    }
}

TEST_F(ISpyKinds, AClockMissingAHandDrawsLinesAndMissingNamesFallBack)
{
    shelf.Add("center", MaskPicture(6, 6));
    shelf.Add("GFace", MaskPicture(40, 40));
    // "lines" names no second hand, "pictures" names all three, and "odd" names one that is not on
    // the shelf. The last is treated like a missing hand, so a single bad name switches the whole
    // clock to drawn lines.
    Load("<objects>" +
         Typed("lines", "Clock", 100, 100, "tx='20' ty='20' addY='3' h='Box' m='Box' Radius='15' center=''", "Box",
               "name='L'") +
         Typed("pictures", "Clock", 300, 100, "tx='20' ty='20' addY='3' h='Box' m='Box' s='Box' clock='Face' "
                                              "Radius='15'",
               "Box", "name='P'") +
         Typed("odd", "Clock", 500, 100, "h='Box' m='Box' s='Nowhere' clock='Nowhere'", "Box", "name='O'") +
         "</objects>");
    auto& lines = As<ISpyClock>("lines");
    EXPECT_TRUE(lines.lineHands);
    // From one Radius of 15 each hand gets its own length, so the three can be told apart when
    // drawn as plain lines.
    EXPECT_EQ(lines.LineLength(ISpyClock::HourHand), 12.0f);
    EXPECT_EQ(lines.LineLength(ISpyClock::MinuteHand), 14.0f);
    EXPECT_EQ(lines.LineLength(ISpyClock::SecondHand), 15.0f);
    EXPECT_EQ(lines.face, lines.texture); // no "clock": its own picture
    EXPECT_NE(lines.cap, nullptr);        // "center", even empty
    auto& pictures = As<ISpyClock>("pictures");
    EXPECT_FALSE(pictures.lineHands);
    EXPECT_EQ(pictures.radius, 0.0f); // read only for line hands
    EXPECT_EQ(pictures.face, shelf.Find("GFace"));
    EXPECT_EQ(pictures.cap, nullptr);
    auto& odd = As<ISpyClock>("odd");
    EXPECT_TRUE(odd.lineHands);
    // A face that cannot be found falls back to the item's own picture, just as when none is
    // named, but this time with a log line. The missing "tx" likewise leaves the centre at 0 and
    // is reported.
    EXPECT_EQ(odd.face, odd.texture);
    EXPECT_EQ(odd.centreX, 0.0f);
    const std::string text = log.Text();
    EXPECT_NE(text.find("\"odd\" has no \"tx\", \"ty\", \"addY\""), std::string::npos);
    EXPECT_NE(text.find("the hand picture \"Nowhere\""), std::string::npos);
    EXPECT_NE(text.find("the face \"Nowhere\""), std::string::npos);
}

} // namespace
