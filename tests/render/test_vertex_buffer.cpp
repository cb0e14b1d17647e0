// Vertex batches, the grid mesh and the immediate primitives.
#include "RenderFixture.h"

#include "render/Draw2D.h"
#include "render/UploadQueue.h"
#include "render/VertexBuffer.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {
void ExpectVertex(const Vertex& v, float x, float y, uint32_t color, float u, float vv)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_EQ(v.color, color);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
}
}

// The 4-byte colour follows 12 bytes of position, and the texture coordinates from offset 16 fill
// up the 24. VbMeshBuffersDrawIndexed passes this size as the stride next to a vertex format, so
// layout and format have to change together.
TEST(VbLayout, VertexIs24BytesInItsOrder)
{
    EXPECT_EQ(sizeof(Vertex), 24u);
    EXPECT_EQ(offsetof(Vertex, color), 12u);
    EXPECT_EQ(offsetof(Vertex, u), 16u);
}

TEST_F(RenderTest, VbSetRectWritesSixVerticesInCornerOrder)
{
    VertexBuffer b;
    b.ResizeQuads(1);
    b.SetRect(0, 10, 20, 30, 40, Color(255, 0, 0, 255));
    const auto& v = b.GetVertices();
    // The size is added to the corner: 10 + 30 = 40 and 20 + 40 = 60. Vertices 1 and 2 come again
    // as 3 and 4, because a quad without indices is two separate triangles that share this
    // diagonal.
    ExpectVertex(v[0], 10, 20, 0xFFFF0000, 0, 0);
    ExpectVertex(v[1], 40, 20, 0xFFFF0000, 1, 0);
    ExpectVertex(v[2], 10, 60, 0xFFFF0000, 0, 1);
    ExpectVertex(v[3], 40, 20, 0xFFFF0000, 1, 0);
    ExpectVertex(v[4], 10, 60, 0xFFFF0000, 0, 1);
    ExpectVertex(v[5], 40, 60, 0xFFFF0000, 1, 1);
}

TEST_F(RenderTest, VbIndexedQuadsAndRotation)
{
    VertexBufferIndexed b;
    b.ResizeQuads(3);
    // A quad takes 4 vertices and 6 indices. Those of quad 2 begin at 2 · 6 = 12 and count
    // vertices from 2 · 4 = 8, in the pattern 0 1 2, 1 3 2.
    EXPECT_EQ(b.GetVertexCount(), 12);
    EXPECT_EQ(b.GetIndexCount(), 18);
    b.SetRect(2, 0, 0, 1, 1, Color());
    const std::vector<uint16_t> quad2(b.GetIndices().begin() + 12, b.GetIndices().end());
    EXPECT_EQ(quad2, (std::vector<uint16_t>{8, 9, 10, 9, 11, 10}));

    // A quarter turn takes the lower-left corner to (x + h/2, y − w/2).
    b.SetRotatedQuadUV(0, 100, 50, 40, 20, float(M_PI / 2), Color(), 0, 1, 0, 1);
    // The corner starts at (−20, −10) from the centre (100, 50). A quarter turn maps (dx, dy) to
    // (−dy, dx) = (10, −20), which gives (110, 30).
    EXPECT_NEAR(b.GetVertices()[0].x, 110.0f, 1e-4f);
    EXPECT_NEAR(b.GetVertices()[0].y, 30.0f, 1e-4f);
    VertexBuffer plain;
    plain.ResizeQuads(1);
    plain.SetRotatedQuadUV(0, 100, 50, 40, 20, float(M_PI / 2), Color(), 0, 1, 0, 1);
    EXPECT_NEAR(plain.GetVertices()[0].x, 110.0f, 1e-4f);
    EXPECT_NEAR(plain.GetVertices()[0].y, 30.0f, 1e-4f);

    // Particles scale the corner offsets before turning them.
    SetParticleQuad(b, 1, 100, 50, 40, 20, 2.0f, 1.0f, 0.0f, Color(), 0, 1, 0, 1);
    // Quad 1 starts at vertex 4. Its offset (−20, −10) is scaled by 2 and 1 to (−40, −10); the
    // angle is 0, so only the scale shows.
    EXPECT_NEAR(b.GetVertices()[4].x, 60.0f, 1e-4f);
    EXPECT_NEAR(b.GetVertices()[4].y, 40.0f, 1e-4f);
}

TEST_F(RenderTest, VbQuadOutsideTheBatchIsLoggedAndNotWritten)
{
    VertexBuffer b;
    b.ResizeQuads(1);
    b.SetRect(0, 1, 1, 1, 1, Color());
    // Quad 1 would begin at vertex 6 of a batch that ends at 5. The call must neither write there
    // nor grow the batch.
    b.SetRect(1, 5, 5, 5, 5, Color());
    b.SetRect(-1, 5, 5, 5, 5, Color());
    EXPECT_EQ(b.GetVertices().size(), 6u);
    VertexBufferIndexed i;
    i.ResizeQuads(2);
    i.SetRect(2, 5, 5, 5, 5, Color());
    EXPECT_EQ(i.GetVertices().size(), 8u);
    EXPECT_EQ(i.GetIndices().size(), 12u);
    EXPECT_NE(rtest::LogText().find("quad 2 lies outside the batch of 8 vertices"), std::string::npos);
}

TEST_F(RenderTest, VbDrawCountsAndOneCallPerBatch)
{
    VertexBuffer b;
    b.ResizeQuads(2);
    b.SetRect(0, 0, 0, 4, 4, Color(255, 0, 0, 255));
    b.SetRect(1, 10, 0, 4, 4, Color(0, 255, 0, 255));
    b.Upload();
    renderDevice.GetDevice().ResetDrawCalls();
    // Seven vertices are rounded down to whole triangles. A count of 0, as further down, stands
    // for the whole batch.
    b.Draw(7);   // two triangles: the first quad only
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), 1);
    EXPECT_EQ(rtest::Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(12, 2), 0xFF000000u);
    b.Draw(0);
    EXPECT_EQ(rtest::Pixel(12, 2), 0xFF00FF00u);

    VertexBufferIndexed many;
    many.ResizeQuads(300);
    // Rows of 30 quads, 4 wide at a pitch of 5, leave one-pixel gaps. Quad 299 starts at x = 29 ·
    // 5 = 145 and y = 100 + 9 · 5 = 145 and ends before 149, so pixel 146 is blue and 149 black.
    for (int q = 0; q < 300; ++q)
        many.SetRect(q, float(q % 30) * 5, 100 + float(q / 30) * 5, 4, 4, Color(0, 0, 255, 255));
    many.Upload();
    renderDevice.GetDevice().ResetDrawCalls();
    many.Draw();
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), 1);
    EXPECT_EQ(rtest::Pixel(146, 146), 0xFF0000FFu);
    EXPECT_EQ(rtest::Pixel(149, 146), 0xFF000000u);
}

TEST_F(RenderTest, VbDrawModulatedScalesAlphaOnly)
{
    VertexBuffer b;
    b.ResizeQuads(1);
    b.SetRect(0, 0, 0, 8, 8, Color(255, 255, 255, 255));
    renderDevice.SetColorARGB(0x80FFFFFF);
    b.DrawModulated();
    // White at alpha 0x80 over black gives about 128. The vertices keep their own colour, and
    // dirty stays set so that the next draw does not reuse the faded copy.
    EXPECT_NEAR(rtest::PixelRgba(4, 4).r, 128, 1);
    EXPECT_EQ(b.GetVertices()[0].color, 0xFFFFFFFFu);
    EXPECT_TRUE(b.dirty);
    // Opaque again: the unmodulated vertices are uploaded again.
    renderDevice.SetColorARGB(0xFFFFFFFF);
    b.DrawModulated();
    EXPECT_EQ(rtest::Pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_FALSE(b.dirty);
}

TEST_F(RenderTest, VbGridMeshLayoutOffsetsAndDrawing)
{
    // Three columns by two rows, stored row by row: the vertex at (column, row) has index row · 3
    // + column.
    GridMesh small(3, 2, false);
    EXPECT_EQ(small.GetVertexCount(), 6);
    EXPECT_EQ(small.GetIndices(), (std::vector<uint16_t>{0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}));

    GridMesh g(3, 3, true);
    g.SetRect(IRect(0, 0, 100, 50), 0, 1, 0, 1);
    g.SetVertexOffset(1, 1, 0, 0, 1);
    // The rest position is column · 100 / 2 and row · 50 / 2, so the middle vertex is at (50, 25).
    // With a last argument of 0 the offset is added to it: (100 + 5, 50 − 5) below.
    EXPECT_FLOAT_EQ(g.GetVertices()[4].x, 50.0f);
    EXPECT_FLOAT_EQ(g.GetVertices()[4].y, 25.0f);
    g.SetVertexOffset(2, 2, 5, -5, 0);
    EXPECT_FLOAT_EQ(g.GetVertices()[8].x, 105.0f);
    EXPECT_FLOAT_EQ(g.GetVertices()[8].y, 45.0f);
    g.SetVertexOffset(0, 0, 7, 8, 2);
    EXPECT_FLOAT_EQ(g.GetVertices()[0].x, 7.0f);
    g.SetVertexOffset(3, 0, 1, 1, 0);   // outside: ignored
    // Row 3 would be index 9, one past the last vertex. Column 3 above would come out as index 3,
    // which exists but belongs to the next row, so a check of the index alone could not catch it.
    g.SetVertexColor(0, 3, 0);
    EXPECT_FLOAT_EQ(g.GetVertices()[8].v, 1.0f);
    EXPECT_FLOAT_EQ(g.GetVertices()[5].u, 1.0f);
    EXPECT_FLOAT_EQ(g.GetVertices()[5].v, 0.5f);

    // Brings the corner back from x = 7; pixel (2, 2), read below, would otherwise lie outside the
    // mesh.
    g.SetVertexOffset(0, 0, 0, 0, 0);
    g.SetVertexColor(1, 1, 0xFFFF0000);
    g.Draw();
    EXPECT_EQ(rtest::PixelRgba(50, 25).r, 255);
    EXPECT_EQ(rtest::PixelRgba(2, 2).g, 255);   // white near the corner
    EXPECT_LT(rtest::PixelRgba(50, 25).g, 20);
}

// A grid built on another thread (a widget made by the loading thread's
// scripts) makes its GL buffers on the main thread: the building thread
// waits until the main thread drains the upload queue, and so does its
// dropping of them. The grid then draws on the main thread.
TEST_F(RenderTest, VbGridMadeOnAnotherThreadHasItsBuffersMadeOnTheMainThread)
{
    std::unique_ptr<GridMesh> grid;
    std::atomic<bool> built{false}, dropped{false}, drop{false};
    std::thread loader([&] {
        grid.reset(new GridMesh(2, 2, false));
        grid->SetRect(IRect(0, 0, 40, 40), 0, 1, 0, 1);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                grid->SetVertexColor(c, r, 0xFF0000FF);
        // This flag hands the grid over. The main thread uses it only after seeing built and
        // finishes drawing before it sets drop, so the copy below is not made during the draw.
        built = true;
        while (!drop)
            std::this_thread::yield();
        {
            GridMesh copy(*grid);   // made and dropped here
        }
        dropped = true;
    });
    int drained = 0;
    // The main thread has to drain here instead of joining: the loader is blocked until its buffer
    // jobs have run, and a join would leave both waiting.
    while (!built) {
        drained += Render::UploadQueue::Instance().Drain();
        std::this_thread::yield();
    }
    EXPECT_GE(drained, 2);   // the vertex and the index buffer
    grid->Draw();
    EXPECT_EQ(rtest::PixelRgba(20, 20).b, 255);
    drop = true;
    drained = 0;
    while (!dropped) {
        drained += Render::UploadQueue::Instance().Drain();
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_GE(drained, 4);   // the copy's two buffers made, filled and dropped
}

TEST_F(RenderTest, VbGridBelowTwoByTwoIsLoggedAndNotDrawn)
{
    // One column makes no cells, and a spacing of width / (columns − 1) would divide by zero. The
    // grid stays empty, so the setters and Draw must cope with having no vertices.
    GridMesh bad(1, 5, false);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(bad.GetVertexCount(), 0);
    bad.SetRect(IRect(0, 0, 10, 10), 0, 1, 0, 1);
    bad.SetVertexOffset(0, 0, 1, 1, 0);
    renderDevice.GetDevice().ResetDrawCalls();
    bad.Draw();
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), 0);
    EXPECT_NE(rtest::LogText().find("a grid needs at least 2 x 2 vertices, not 1 x 5"), std::string::npos);
}

TEST_F(RenderTest, VbImmediatePrimitives)
{
    // A triangle in the current colour is skipped at alpha 0.
    renderDevice.SetColorARGB(0x00FFFFFF);
    renderDevice.GetDevice().ResetDrawCalls();
    renderDevice.DrawTriangleUV(0, 0, 10, 0, 0, 10, 0, 0, 1, 0, 0, 1);
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), 0);
    renderDevice.SetColorARGB(0xFF00FF00);
    renderDevice.DrawTriangleUV(0, 0, 10, 0, 0, 10, 0, 0, 1, 0, 0, 1);
    // The slanted edge is x + y = 10, with (2, 2) inside it and (8, 8) beyond.
    EXPECT_EQ(rtest::Pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(8, 8), 0xFF000000u);
    renderDevice.DrawTriangle(20, 0, 30, 0, 20, 10, 0, 0, 1, 0, 0, 1, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
    EXPECT_EQ(rtest::Pixel(22, 2), 0xFFFF0000u);
    // A line in the current colour, with z kept.
    renderDevice.SetColorARGB(0xFF0000FF);
    // Ends on pixel centres keep the line inside row 5; at whole coordinates it would run along
    // the border between two rows.
    renderDevice.DrawLine(Vector3(40.5f, 5.5f, 0), Vector3(60.5f, 5.5f, 0));
    EXPECT_EQ(rtest::Pixel(50, 5), 0xFF0000FFu);
    EXPECT_EQ(rtest::Pixel(50, 6), 0xFF000000u);
}

TEST_F(RenderTest, VbMeshBuffersDrawIndexed)
{
    auto vb = renderDevice.CreateVertexBuffer(4, sizeof(Vertex), Platform::FvfEngineVertex);
    auto ib = renderDevice.CreateIndexBuffer(6);
    ASSERT_TRUE(vb && ib);
    EXPECT_FALSE(renderDevice.CreateVertexBuffer(0, 24, Platform::FvfEngineVertex));
    const Vertex v[4] = {Vertex(200, 200, 0, 0xFFFFFF00, 0, 0), Vertex(210, 200, 0, 0xFFFFFF00, 1, 0),
                         Vertex(200, 210, 0, 0xFFFFFF00, 0, 1), Vertex(210, 210, 0, 0xFFFFFF00, 1, 1)};
    const uint16_t idx[6] = {0, 1, 2, 1, 3, 2};
    // Fill takes a size in bytes for vertices but a number of elements for indices.
    vb->Fill(v, sizeof v);
    ib->Fill(idx, 6);
    renderDevice.DrawIndexedMesh(*vb, *ib);
    EXPECT_EQ(rtest::Pixel(205, 205), 0xFFFFFF00u);
}

TEST_F(RenderTest, VbDepthStripDrawsItsStripAndSwitchesDepthOff)
{
    VertexBuffer strip;
    strip.Resize(4);
    auto& v = strip.GetVertices();
    v[0] = Vertex(300, 300, 0, 0xFFFF00FF, 0, 0);
    v[1] = Vertex(310, 300, 0, 0xFFFF00FF, 1, 0);
    v[2] = Vertex(300, 310, 0, 0xFFFF00FF, 0, 1);
    v[3] = Vertex(310, 310, 0, 0xFFFF00FF, 1, 1);
    // A strip of n triangles needs n + 2 vertices, so four hold two. Pixel (308, 308) lies in the
    // second one, which shows that both are drawn.
    strip.stripPrimitiveCount = 2;
    renderDevice.DrawDepthStrip(strip);
    EXPECT_EQ(rtest::Pixel(308, 308), 0xFFFF00FFu);
    EXPECT_EQ(renderDevice.GetDevice().GetRenderState(Platform::RenderState::ZEnable), 0u);
    // A count beyond the vertices draws only what is there.
    strip.stripPrimitiveCount = 50;
    renderDevice.GetDevice().ResetDrawCalls();
    renderDevice.DrawDepthStrip(strip);
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), 1);
}
