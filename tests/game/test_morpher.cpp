// Texture morphers: the mesh at the ends and on bent paths, the blending
// alphas, time-driven ping-pong, the morpher element and its broken forms,
// the dictionary's load and reload, and the two passes drawn offscreen.
#include "trophies/Morpher.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace controlstest;

namespace {

// A texture that knows its size but has no pixels (enough for the mesh).
std::unique_ptr<Render::Texture> Sized(int width, int height, int textureWidth, int textureHeight)
{
    // Image and texture sizes are separate because a picture may sit in a larger, padded texture.
    // Mesh coordinates refer to the image, and the tests below tell the two apart by 100 × 50 in
    // 128 × 64.
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = width;
    t->imageHeight = height;
    t->textureWidth = textureWidth;
    t->textureHeight = textureHeight;
    return t;
}

// The document is destroyed on return, so a morpher that outlives this call cannot keep pointers
// into its elements. The name is passed separately because the elements built here carry none of
// their own.
std::unique_ptr<Morpher> FromXml(const std::string& text, const std::string& name = "m")
{
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    return CreateMorpherFromXml(doc.RootElement(), name);
}

// One triangle: a straight vertex (0,0)->(40,20), one bent vertex
// (0,0)->(100,0) with the given p and q, one straight (10,50)->(10,60).
std::string Triangle(const std::string& p, const std::string& q, const std::string& more = "")
{
    // The extra attributes go into the opening tag, so a caller can add flags without repeating
    // the mesh. The third vertex has z = 1, which shows whether depth is carried through.
    return "<Morpher src_texture_id='a' dst_texture_id='b' lifetime='2' position='3,4' " + more +
           "><vertex src='0,0,0' dst='40,20,0'/><vertex src='0,0,0' dst='100,0,0' p='" + p + "' q='" + q +
           "'/><vertex src='10,50,1' dst='10,60,1'/><triangle indices='0,1,2'/></Morpher>";
}

// Both pictures are 100 × 50 in a texture of 128 × 64. They have no pixels, so tests on this
// fixture may look at the mesh and the alphas but not draw.
class Morphers : public ::testing::Test {
protected:
    Morphers()
    {
        shelf.Add("a", Sized(100, 50, 128, 64));
        shelf.Add("b", Sized(100, 50, 128, 64));
    }
    PictureShelf shelf;
    filestest::LogCapture log;
};

// The current vertices are stored per triangle corner and not per vertex element. With the single
// triangle 0, 1, 2 corner i happens to be vertex i.
const Vertex& At(const Morpher& m, int i) { return m.currentVertices.GetVertices()[static_cast<std::size_t>(i)]; }

// Positions are compared exactly, so at both ends the mesh has to hit its keys without a rounding
// rest. Progress outside 0 to 1 acts like the nearer end. At 0.25 the first vertex is at (40 ×
// 0.25, 20 × 0.25) = (10, 5) and the third at y = 50 + 10 × 0.25 = 52.5.
TEST_F(Morphers, TheEndsAreExactAndProgressIsClamped)
{
    auto m = FromXml(Triangle("0", "0"));
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->lifetime, 2.0f);
    EXPECT_EQ(m->position, FPoint(3.0f, 4.0f));
    m->Start();
    const struct {
        float t;
        float x0, y0, x2, y2;
    } cases[] = {{0.0f, 0, 0, 10, 50}, {1.0f, 40, 20, 10, 60}, {-1.0f, 0, 0, 10, 50}, {2.0f, 40, 20, 10, 60},
                 {0.25f, 10, 5, 10, 52.5f}};
    for (const auto& c : cases) {
        m->SetProgress(c.t);
        EXPECT_EQ(At(*m, 0).x, c.x0) << c.t;
        EXPECT_EQ(At(*m, 0).y, c.y0) << c.t;
        EXPECT_EQ(At(*m, 2).x, c.x2) << c.t;
        EXPECT_EQ(At(*m, 2).y, c.y2) << c.t;
        EXPECT_EQ(At(*m, 2).z, 1.0f);
        EXPECT_GE(m->progress, 0.0f);
        EXPECT_LE(m->progress, 1.0f);
    }
    // Coordinates over the image (100 × 50), not over the padded texture.
    EXPECT_FLOAT_EQ(m->sourceVertices.GetVertices()[2].u, 0.1f);
    EXPECT_FLOAT_EQ(m->sourceVertices.GetVertices()[2].v, 1.0f);
    EXPECT_FLOAT_EQ(m->destinationVertices.GetVertices()[2].v, 1.2f);
    EXPECT_EQ(m->sourceTextureRect, IRect(0, 0, 128, 64));
}

// A vertex with a p or q other than 0 gets a path of three keys, start, middle and end, while a
// straight one has no path and is blended directly. For p = 0.25 and q = 0.2 the middle is (0.25 ×
// 100, 0.2 × −100) = (25, −20), so a positive q bends this path upwards on the screen.
TEST_F(Morphers, ABentVertexPassesItsMiddleKeyAtHalfTheMorph)
{
    // d = (100, 0), n = (0, −100): the middle key is S + p·d + q·n.
    const struct {
        const char *p, *q;
        float x, y;
    } cases[] = {{"0.25", "0.2", 25.0f, -20.0f}, {"0.25", "0", 25.0f, 0.0f}, {"0.5", "-0.1", 50.0f, 10.0f}};
    for (const auto& c : cases) {
        auto m = FromXml(Triangle(c.p, c.q));
        ASSERT_TRUE(m);
        ASSERT_EQ(m->paths[1].keyCount(), 3u);
        EXPECT_EQ(m->paths[0].keyCount(), 0u);
        m->Start();
        m->SetProgress(0.5f);
        // Bent paths go through a curve, so they are compared with a tolerance, unlike the
        // straight vertices.
        EXPECT_NEAR(At(*m, 1).x, c.x, 1e-4) << c.p << " " << c.q;
        EXPECT_NEAR(At(*m, 1).y, c.y, 1e-4) << c.p << " " << c.q;
        m->SetProgress(0.0f);
        EXPECT_NEAR(At(*m, 1).x, 0.0f, 1e-4);
        m->SetProgress(1.0f);
        EXPECT_NEAR(At(*m, 1).x, 100.0f, 1e-4);
    }
}

// Alpha is progress × 255 rounded, so 0.5 gives 128. With source fading each pass runs at double
// speed and is capped at 255: the destination has min(255, 2 × alpha) and the source min(255, 2 ×
// (255 − alpha)). Alpha 128 thus gives 254 and 255, and alpha 127 gives 255 and 254, so at least
// one pass is opaque throughout. Without fading the source stays at 255 and the destination takes
// alpha itself.
TEST_F(Morphers, AlphasOfBothPasses)
{
    auto m = FromXml(Triangle("0", "0", "source_fading='1'"));
    ASSERT_TRUE(m);
    m->Start();
    const struct {
        float t;
        int alpha, source, destination;
    } cases[] = {{0.5f, 128, 254, 255}, {127.0f / 255.0f, 127, 255, 254}, {1.0f, 255, 0, 255}, {0.0f, 0, 255, 0}};
    for (const auto& c : cases) {
        m->SetProgress(c.t);
        EXPECT_EQ(m->alpha, c.alpha) << c.t;
        EXPECT_EQ(m->SourceAlpha(), c.source) << c.t;
        EXPECT_EQ(m->DestinationAlpha(), c.destination) << c.t;
    }
    auto plain = FromXml(Triangle("0", "0"));
    plain->Start();
    plain->SetProgress(0.5f);
    EXPECT_EQ(plain->SourceAlpha(), 255);
    EXPECT_EQ(plain->DestinationAlpha(), 128);
}

// Time that overshoots an end is dropped and not reflected: 1.9 + 0.3 stops at 2.0. With ping-pong
// the next 0.3 then leads back to 1.7; without it the time stays at the end.
TEST_F(Morphers, TimeTurnsAtTheEndsOnlyWithPingPong)
{
    for (bool pingPong : {true, false}) {
        auto m = FromXml(Triangle("0", "0"));
        m->pingPong = pingPong;
        m->Start();
        m->Update(1.9f);
        m->Update(0.3f);
        EXPECT_FLOAT_EQ(m->time, 2.0f);
        EXPECT_FLOAT_EQ(m->progress, 1.0f);
        m->Update(0.3f);
        EXPECT_FLOAT_EQ(m->time, pingPong ? 1.7f : 2.0f);
    }
}

// SetProgress and Update are ignored until Start has run. The mesh is nevertheless filled with the
// source positions already, so it can be read before that.
TEST_F(Morphers, NothingMovesBeforeStart)
{
    auto m = FromXml(Triangle("0.25", "0.2"));
    m->SetProgress(1.0f);
    m->Update(1.0f);
    EXPECT_EQ(m->progress, 0.0f);
    EXPECT_EQ(m->time, 0.0f);
    EXPECT_EQ(m->alpha, 0);
    EXPECT_EQ(At(*m, 1).x, 0.0f);
    EXPECT_FALSE(m->started);
}

// A flag is false if the attribute is missing or is exactly "0". An empty value and words such as
// "no" count as true. The editor reads the same attributes more strictly.
TEST_F(Morphers, FlagsAreTrueForAnyTextButZero)
{
    const struct {
        const char* attribute;
        bool value;
    } cases[] = {{"", false}, {"source_fading='0'", false}, {"source_fading=''", true},
                 {"source_fading='true'", true}, {"source_fading='1'", true}, {"source_fading='no'", true}};
    for (const auto& c : cases) {
        auto m = FromXml(Triangle("0", "0", c.attribute));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->sourceFading, c.value) << c.attribute;
    }
    auto m = FromXml(Triangle("0", "0", "flip_h='x' flip_v='0'"));
    EXPECT_TRUE(m->flipH);
    EXPECT_FALSE(m->flipV);
}

// One broken part drops the whole morpher, and the log names it. A triangle may refer just to
// vertices that precede it, so writers have to put the vertices first. The lifetime has to be a
// finite number above 0.
TEST_F(Morphers, BrokenElementsAreSkippedWithTheirName)
{
    const std::string good = "<vertex src='0,0,0' dst='1,1,0'/>";
    const struct {
        const char* what;
        std::string element;
    } cases[] = {
        {"a later vertex", "<M lifetime='1' position='0,0'><triangle indices='0,0,0'/>" + good + "</M>"},
        {"index 99", "<M lifetime='1' position='0,0'>" + good + "<triangle indices='0,99,0'/></M>"},
        {"short indices", "<M lifetime='1' position='0,0'>" + good + "<triangle indices='0,0'/></M>"},
        {"short src", "<M lifetime='1' position='0,0'><vertex src='1,2' dst='1,1,0'/></M>"},
        {"empty position", "<M lifetime='1' position=''/>"},
        {"lifetime 0", "<M lifetime='0' position='0,0'/>"},
        {"no lifetime", "<M position='0,0'/>"},
        {"lifetime nan", "<M lifetime='nan' position='0,0'/>"},
        {"lifetime inf", "<M lifetime='inf' position='0,0'/>"},
        {"nan vertex", "<M lifetime='1' position='0,0'><vertex src='nan,0,0' dst='1,1,0'/></M>"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(FromXml(c.element, "Broken")) << c.what;
        EXPECT_NE(log.Text().find("Morpher \"Broken\" is skipped"), std::string::npos) << c.what;
    }
    // Empty list pieces are skipped; pieces that are no numbers read 0;
    // unreadable path parameters read 0.
    auto m = FromXml("<M lifetime='1' position=',5,,6'><vertex src=',1,,x,3' dst='2,2,2' p='abc'/>"
                     "<triangle indices='0,,0,0'/></M>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->position, FPoint(5.0f, 6.0f));
    EXPECT_EQ(m->sourceVertices.GetVertexCount(), 3);
    EXPECT_EQ(m->sourceVertices.GetVertices()[0].x, 1.0f);
    EXPECT_EQ(m->sourceVertices.GetVertices()[0].y, 0.0f);
    EXPECT_EQ(m->paths[0].keyCount(), 0u);
    // No triangles is valid.
    auto empty = FromXml("<M lifetime='1' position='0,0'>" + good + "</M>");
    ASSERT_TRUE(empty);
    // The one vertex does not show up here because the mesh holds the corners of triangles, and
    // there are none.
    EXPECT_EQ(empty->currentVertices.GetVertexCount(), 0);
}

// Works in a scratch folder, so db.xml can be rewritten between a load and a reload.
class MorphMaps : public Morphers {
protected:
    filestest::ScratchFolder folder;
    MorphMap map;
    static std::string Db(const std::string& body) { return "<Morphers>" + body + "</Morphers>"; }
    // A morpher without a mesh is valid, so this short form is enough. The lifetime tells the
    // versions of one name apart, and "0" makes a broken one.
    static std::string One(const std::string& name, const std::string& lifetime)
    {
        return "<Morpher name='" + name + "' src_texture_id='a' dst_texture_id='b' lifetime='" + lifetime +
               "' position='0,0'/>";
    }
};

// Load and Reload put what the file lists into the map, a later element of the same name replacing
// an earlier one. Names that the file no longer lists stay, and a broken element adds nothing.
// RemoveListed takes out just the names in the file as it is now.
TEST_F(MorphMaps, LaterElementsWinAndReloadKeepsUnlistedNames)
{
    filestest::WriteFile("db.xml", Db(One("A", "1") + One("B", "1") + One("A", "3") + "<Other name='C'/>"));
    map.Load("db.xml");
    EXPECT_EQ(map.Size(), 2u);
    ASSERT_TRUE(map.Get("A"));
    EXPECT_FLOAT_EQ(map.Get("A")->lifetime, 3.0f);
    // Held across the reload to show that the map exchanges its pointer and does not change the
    // morpher in place; a morph that is running keeps its old data.
    const std::shared_ptr<Morpher> heldB = map.Get("B");

    filestest::WriteFile("db.xml", Db(One("B", "2") + One("D", "0")));
    map.Reload("db.xml");
    EXPECT_TRUE(map.Has("A"));   // no longer listed: stays
    ASSERT_TRUE(map.Get("B"));
    EXPECT_FLOAT_EQ(map.Get("B")->lifetime, 2.0f);
    EXPECT_FLOAT_EQ(heldB->lifetime, 1.0f);  // a holder keeps the old one
    EXPECT_FALSE(map.Has("D"));  // lifetime 0: skipped, logged
    EXPECT_NE(log.Text().find("Morpher \"D\" is skipped"), std::string::npos);
    EXPECT_EQ(map.Get("Nobody"), nullptr);
    EXPECT_NE(log.Text().find("no morpher named \"Nobody\""), std::string::npos);

    map.RemoveListed("db.xml");
    // The file lists B and D by now, so B goes, while A from the first version stays.
    EXPECT_FALSE(map.Has("B"));
    EXPECT_TRUE(map.Has("A"));
    map.Load("missing.xml");
    // A missing file leaves the map as it was, with A alone.
    EXPECT_EQ(map.Size(), 1u);
}

// ---- drawing --------------------------------------------------------------------------------

class MorpherDrawing : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("red", Solid(64, 64, Color(255, 0, 0)));
        shelf.Add("green", Solid(64, 64, Color(0, 255, 0)));
    }
    // A square (two triangles) over the whole picture at (200, 200).
    std::unique_ptr<Morpher> Square(const std::string& more)
    {
        // Source and destination positions are equal, so the mesh stands still and only the
        // blending changes the colours. The vertices run row by row, and the triangles share the
        // diagonal from 0 to 3.
        return FromXml("<M src_texture_id='red' dst_texture_id='green' lifetime='1' position='200,200' " + more +
                       "><vertex src='0,0,0' dst='0,0,0'/><vertex src='64,0,0' dst='64,0,0'/>"
                       "<vertex src='0,64,0' dst='0,64,0'/><vertex src='64,64,0' dst='64,64,0'/>"
                       "<triangle indices='0,1,3'/><triangle indices='0,2,3'/></M>");
    }
    // Starts a new scene each time, so the result does not depend on an earlier frame. The pixel
    // read is the middle of the square, 200 + 32 on both axes.
    rtest::Rgba Frame(Morpher& m)
    {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        renderDevice.SetAlphaBlending(true);
        m.Draw();
        renderDevice.End2D();
        return rtest::PixelRgba(232, 232);
    }
    PictureShelf shelf;
};

// At half the morph alpha is 128, and the destination's doubled value is capped at 255. The green
// pass, drawn over the red one, therefore hides it completely, although the source itself still
// has 254.
TEST_F(MorpherDrawing, TheSourceShowsFirstAndTheFadingDestinationLast)
{
    auto m = Square("source_fading='1'");
    ASSERT_TRUE(m);
    m->Start();
    const rtest::Rgba start = Frame(*m);
    EXPECT_GT(start.r, 200);
    EXPECT_LT(start.g, 40);
    m->SetProgress(1.0f);
    const rtest::Rgba end = Frame(*m);
    EXPECT_LT(end.r, 40);
    EXPECT_GT(end.g, 200);
    m->SetProgress(0.5f);
    const rtest::Rgba middle = Frame(*m);
    EXPECT_GT(middle.g, 200);  // the destination is opaque from alpha 128 on
    EXPECT_LT(middle.r, 40);
}

// An empty mesh is still a valid morpher: it can be started and drawn, and the background stays
// dark.
TEST_F(MorpherDrawing, AMeshWithoutTrianglesDrawsNothing)
{
    auto m = FromXml("<M src_texture_id='red' dst_texture_id='green' lifetime='1' position='200,200'/>");
    ASSERT_TRUE(m);
    m->Start();
    m->SetProgress(0.5f);
    const rtest::Rgba p = Frame(*m);
    EXPECT_LT(p.r, 40);
    EXPECT_LT(p.g, 40);
}

} // namespace
