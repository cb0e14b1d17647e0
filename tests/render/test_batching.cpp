// Batching of 2D quads: a mixed scene drawn with batching and without it
// gives the same picture, pixel for pixel, from fewer GL draws; glyph boxes
// draw the same pixels as whole glyph cells; state that GL already holds is
// not sent again.
#include "RenderFixture.h"
#include "TextureTestUtil.h"

#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <filesystem>
#include <memory>

namespace {

using Render::Texture;

std::unique_ptr<Texture> MakeTexture(int w, int h, uint32_t seed, bool dynamic = false)
{
    imgtest::FillImage(w, h, [&](int x, int y) {
        // A pattern with soft and fully transparent parts.
        const uint8_t a = (x + y) % 7 == 0 ? 0 : uint8_t(80 + (x * 13 + y * 7 + seed) % 176);
        return std::array<uint8_t, 4>{uint8_t(seed * 40 + x * 9), uint8_t(y * 11 + seed), uint8_t(x * y + seed * 3),
                                      a};
    });
    auto t = std::make_unique<Texture>();
    t->name = "sprite" + std::to_string(seed);
    t->filter = int(seed % 2);
    if (dynamic)
        t->SetRestoreOnReset(true);
    t->SetImage(imgtest::Facts(w, h));
    t->Upload(!dynamic);
    return t;
}

// The game's own font, whose glyphs have transparent surroundings.
void LoadGameFont()
{
    if (IsFontLoaded("default"))
        return;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
    FontMetrics metrics("default", 0, 0, false, true);
    LoadFont(metrics);
    std::filesystem::current_path(previous);
}

class BatchingTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        LoadGameFont();
        ASSERT_TRUE(IsFontLoaded("default"));
        a = MakeTexture(32, 32, 1);
        b = MakeTexture(24, 40, 2);
        c = MakeTexture(16, 16, 3);
        live = MakeTexture(16, 16, 4, true);
    }
    void TearDown() override
    {
        renderDevice.SetBatching(true);
        RenderTest::TearDown();
    }

    // Every kind of 2D drawing, with the breaks a batch must respect.
    void DrawScene()
    {
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        renderDevice.SetAlphaTest(1);
        renderDevice.SetAlphaBlending(true);
        renderDevice.SetBlendMode(0);
        renderDevice.SetColorARGB(0xFFFFFFFF);

        // Runs of one texture, then textures alternating, overlapping.
        for (int i = 0; i < 60; ++i)
            a->Draw(IPoint((i % 12) * 30, (i / 12) * 30));
        for (int i = 0; i < 40; ++i)
            (i % 2 ? b : c)->Draw(IPoint(20 + i * 9, 40 + (i % 5) * 7));
        // Tints, parts, turned and fractional rectangles, corner colours.
        PushColor(Color(255, 128, 64, 200));
        a->DrawRectUV(IRect(400, 10, 50, 30), FRect(0.25f, 0.75f, 0.1f, 0.9f));
        b->DrawOriented(IPoint(460, 10), 1);
        c->DrawOrientedAt(FPoint(500.5f, 12.25f), 3);
        PushAlpha(0.5f);
        c->DrawAtF(FPoint(530.3f, 20.7f));
        b->DrawPart(IPoint(560, 10), 0.6f);
        PopAlpha();
        DrawQuadColored(Vector3(600, 10, 0), Vector3(660, 15, 0), Vector3(605, 60, 0), Vector3(650, 70, 0),
                        Color(255, 0, 0, 255), Color(0, 255, 0, 128), Color(0, 0, 255, 255),
                        Color(255, 255, 255, 0), 0, 1, 0, 1);
        PopColor();
        // A line and a triangle between quads of one texture.
        a->Draw(IPoint(700, 10));
        renderDevice.SetColorARGB(0xFF20E040);
        DrawLine(690, 5, 760, 60);
        renderDevice.SetColorARGB(0xFFFFFFFF);
        a->Draw(IPoint(720, 20));
        renderDevice.DrawTriangle(780, 10, 820, 10, 800, 50, 0, 0, 1, 0, 0.5f, 1, 0xFFFF0000, 0xFF00FF00,
                                  0xFF0000FF);
        a->Draw(IPoint(790, 20));

        // Matrices: moved, turned and scaled sprites.
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(150, 300, 0));
        renderDevice.Rotate(Vector3(0, 0, 1), 30.0f);
        for (int i = 0; i < 5; ++i)
            b->Draw(IPoint(i * 20, 0));
        renderDevice.Scale(1.5f, 0.75f, 1.0f);
        b->Draw(IPoint(0, 70));
        for (int i = 0; i < 5; ++i)
            c->Draw(IPoint(i * 20, 40));
        renderDevice.PopMatrix();

        // Clip rectangles, nested, sprites crossing them; the same texture
        // on both sides of each change.
        a->Draw(IPoint(290, 190));
        renderDevice.PushClipRect(300, 200, 120, 80, 0x01010101);
        for (int i = 0; i < 8; ++i)
            a->Draw(IPoint(280 + i * 20, 190 + i * 10));
        renderDevice.PushClipRect(330, 210, 40, 200, 0x00000101);
        b->Draw(IPoint(320, 220));
        renderDevice.PopClipRect();
        c->Draw(IPoint(410, 250));
        renderDevice.PopClipRect();
        c->Draw(IPoint(430, 270));

        // Blend modes and the alpha test switched off.
        renderDevice.SetBlendMode(2);
        for (int i = 0; i < 6; ++i)
            a->Draw(IPoint(500 + i * 12, 200));
        renderDevice.SetBlendMode(1);
        b->Draw(IPoint(520, 230));
        renderDevice.SetBlendMode(3);
        renderDevice.SetAlphaTest(0);
        c->Draw(IPoint(560, 230));
        renderDevice.SetAlphaTest(1);
        renderDevice.SetBlendMode(0);

        // Text: printed strings, a built batch drawn opaque and translucent,
        // and the alpha-only form.
        SetCurrentFont("default");
        PrintTextAt(20, 500, "Batched text, 0123456789", 1.0f, 0, false);
        PrintTextAt(500, 470, "right aligned", 1.5f, 1, true);
        renderDevice.SetColorARGB(0xC0FFD040);
        PrintTextAt(300.5f, 430.25f, "centred and tinted", 0.75f, 2, false);
        renderDevice.SetColorARGB(0xFFFFFFFF);
        VertexBuffer words;
        PrintTextToBuffer(Color(255, 255, 255, 255), "Words of a line", words);
        words.Upload();
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(600, 400, 0));
        words.DrawModulated();
        renderDevice.SetColorARGB(0x80FFFFFF);
        words.DrawModulated();
        renderDevice.Translate(Vector3(0, 30, 0));
        words.DrawModulated();
        renderDevice.SetColorARGB(0xFFFFFFFF);
        words.DrawModulated();
        renderDevice.PopMatrix();
        SetCurrentFontAlphaOnly("default");
        renderDevice.SetColorARGB(0xFF40A0FF);
        PrintTextAt(20, 560, "Alpha only", 1.0f, 0, false);
        renderDevice.SetColorARGB(0xFFFFFFFF);

        // Wipes and the glint, which sets blend states of its own.
        DrawTextureWipe1(b.get(), 700, 300, 0.4f, 10);
        DrawTextureWipe4(a.get(), 760, 300, 0.7f, 6);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(850, 300, 0));
        DrawTextureGrid(a.get(), 4, 4, 2.0f, 0.3f, 200, Color(255, 255, 200, 255));
        renderDevice.PopMatrix();

        // A texture changed between two draws of it.
        live->Draw(IPoint(900, 100));
        uint8_t* pixels = live->LockPixels();
        for (int i = 0; i < 16 * 16; ++i)
            pixels[i * 4 + 1] = 255;
        live->UnlockPixels();
        live->Draw(IPoint(920, 100));

        // A render target drawn between sprites.
        a->Draw(IPoint(20, 650));
        RenderTargetHolder holder(100, 60);
        holder.BeginRender(Color(30, 40, 50, 255));
        for (int i = 0; i < 6; ++i)
            (i % 2 ? a : b)->Draw(IPoint(i * 14, i * 5));
        SetCurrentFont("default");
        PrintTextAt(2, 30, "target", 1.0f, 0, false);
        holder.EndRender();
        b->Draw(IPoint(60, 660));
        holder.Draw(IPoint(150, 640));
        c->Draw(IPoint(200, 650));

        renderDevice.End2D();
        renderDevice.EndScene();
    }

    imgtest::Bytes Frame()
    {
        return imgtest::ReadPixels(0, 0, 1024, 768);
    }

    // How many pixels of two frames differ; the first five are reported.
    static int Differing(const imgtest::Bytes& a, const imgtest::Bytes& b)
    {
        int differing = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 4) != 0 && differing++ < 5)
                ADD_FAILURE() << "pixel " << (i / 4) % 1024 << "," << (i / 4) / 1024 << " differs";
        return differing;
    }

    std::unique_ptr<Texture> a, b, c, live;
};

TEST_F(BatchingTest, MixedSceneIsTheSameBatchedAndUnbatchedFromFewerDraws)
{
    renderDevice.End2D();
    renderDevice.SetBatching(false);
    renderDevice.GetDevice().ResetDrawCalls();
    DrawScene();
    const long unbatchedDraws = renderDevice.GetDevice().GlDrawCalls();
    const imgtest::Bytes unbatched = Frame();

    live = MakeTexture(16, 16, 4, true);
    renderDevice.SetBatching(true);
    renderDevice.GetDevice().ResetDrawCalls();
    DrawScene();
    const long batchedDraws = renderDevice.GetDevice().GlDrawCalls();
    const imgtest::Bytes batched = Frame();
    renderDevice.Begin2D();

    ASSERT_EQ(batched.size(), unbatched.size());
    int lit = 0;
    for (size_t i = 0; i < batched.size(); i += 4)
        if (batched[i] || batched[i + 1] || batched[i + 2])
            ++lit;
    EXPECT_EQ(Differing(batched, unbatched), 0);
    EXPECT_GT(lit, 30000);   // the scene really drew
    EXPECT_LT(batchedDraws * 2, unbatchedDraws) << batchedDraws << " against " << unbatchedDraws;
}

// A board of cells whose pictures take turns between textures (a base and
// a piece over it, then frames over two cells each) goes
// to GL in a few draws, one a texture, and gives the picture drawn one
// picture at a time. Pictures that overlap one of another texture keep
// their order: a stack taking turns, with a quad off the plane z = 0 in it
// and a tinted and a faded one, stays in as many draws as it has layers.
TEST_F(BatchingTest, TexturesTakingTurnsGoInOneDrawEachWhereNothingBetweenOverlaps)
{
    auto board = [&] {
        renderDevice.GetDevice().Clear(Platform::ClearTarget, 0xFF000000, 1.0f);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 12; ++column) {
                const IPoint corner(40 + column * 32, 40 + row * 32);
                a->Draw(corner);
                c->Draw(corner + IPoint(8, 8));
            }
        for (int row = 0; row < 8; row += 2)
            for (int column = 0; column < 12; column += 3)
                b->Draw(IPoint(60 + column * 32, 40 + row * 32));   // over two cells' bases and pieces
        renderDevice.GetDevice().FlushBatch();
    };
    auto stack = [&] {
        for (int i = 0; i < 6; ++i) {
            PushColor(Color(255, 255 - i * 30, 255, 255 - i * 20));
            (i % 2 ? b : c)->Draw(IPoint(600 + i * 3, 500 + i * 2));
            PopColor();
        }
        a->Bind();
        DrawQuadColored(Vector3(605, 505, 0.5f), Vector3(630, 505, 0.5f), Vector3(605, 530, 0.5f),
                        Vector3(630, 530, 0.5f), Color(), Color(), Color(), Color(), 0, 1, 0, 1);
        c->Draw(IPoint(610, 510));
        renderDevice.GetDevice().FlushBatch();
    };
    auto& gl = renderDevice.GetDevice();
    renderDevice.SetAlphaTest(1);
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);

    renderDevice.SetBatching(false);
    board();
    stack();
    const imgtest::Bytes single = Frame();

    renderDevice.SetBatching(true);
    gl.ResetDrawCalls();
    board();
    const long boardDraws = gl.GlDrawCalls();
    gl.ResetDrawCalls();
    stack();
    const long stackDraws = gl.GlDrawCalls();
    const imgtest::Bytes batched = Frame();

    ASSERT_EQ(batched.size(), single.size());
    EXPECT_EQ(Differing(batched, single), 0);
    EXPECT_EQ(boardDraws, 3);
    EXPECT_EQ(stackDraws, 8);
}

TEST_F(BatchingTest, PendingQuadsReachTheFrameBeforeReadsAndClears)
{
    a->Draw(IPoint(10, 10));
    EXPECT_GT(renderDevice.GetDevice().PendingBatchVertices(), 0);
    EXPECT_NE(rtest::Pixel(15, 15), 0xFF000000u);   // a read sends the batch first
    EXPECT_EQ(renderDevice.GetDevice().PendingBatchVertices(), 0);
    rtest::UseVertexColour();

    // A clear covers what was drawn before it, and only that.
    renderDevice.SetColorARGB(0xFFFF0000);
    DrawSizedRect(100, 100, 10, 10);
    renderDevice.GetDevice().Clear(Platform::ClearTarget, 0xFF0000FF, 1.0f);
    DrawSizedRect(200, 100, 10, 10);
    EXPECT_EQ(rtest::Pixel(105, 105), 0xFF0000FFu);
    EXPECT_EQ(rtest::Pixel(205, 105), 0xFFFF0000u);

    // Making a surface or a texture binds on GL behind the stages' back:
    // the texture bound again afterwards (with nothing changed on the
    // stages) still reaches GL.
    c->Draw(IPoint(500, 500));
    const uint32_t drawn = rtest::Pixel(505, 505);
    RenderTargetHolder holder(16, 16);
    holder.BeginRender(Color(0, 0, 0, 255));
    holder.EndRender();
    c->Draw(IPoint(520, 500));
    const uint32_t white = 0xFFFFFFFF;
    const unsigned scratch = renderDevice.GetDevice().CreateTextureBGRA(1, 1, &white, true);
    c->Draw(IPoint(540, 500));
    renderDevice.GetDevice().DeleteTexture(scratch);
    EXPECT_EQ(rtest::Pixel(525, 505), drawn);
    EXPECT_EQ(rtest::Pixel(545, 505), drawn);

    // A state changed and changed back in between keeps one batch.
    renderDevice.GetDevice().ResetDrawCalls();
    for (int i = 0; i < 10; ++i) {
        c->Draw(IPoint(300 + i * 20, 300));
        renderDevice.SetBlendMode(2);
        renderDevice.SetBlendMode(0);
        c->Bind(0, 0x202);
        c->Bind(0, 0);
    }
    renderDevice.GetDevice().FlushBatch();
    EXPECT_EQ(renderDevice.GetDevice().GlDrawCalls(), 1);
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), 10);
}

// More quads than the streaming buffer holds at once: they go through it
// in turns and still land in order.
TEST_F(RenderTest, BatchesLongerThanTheStreamKeepTheirOrder)
{
    const int quads = Platform::GlDevice::kStreamVertices / 6 + 100;
    renderDevice.SetColorARGB(0xFF00FF00);
    DrawSizedRect(10, 10, 4, 4);
    renderDevice.GetDevice().ResetDrawCalls();
    for (int i = 0; i < quads; ++i) {
        renderDevice.SetColorARGB(i % 2 ? 0xFFFF0000 : 0xFF0000FF);
        DrawSizedRect(20, 10, 4, 4);
    }
    renderDevice.GetDevice().FlushBatch();
    EXPECT_GE(renderDevice.GetDevice().GlDrawCalls(), 4);
    EXPECT_EQ(rtest::Pixel(11, 11), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(21, 11), quads % 2 ? 0xFF0000FFu : 0xFFFF0000u);   // the last one drawn
}

// A depth test that reads but does not write may be left out while the
// depth buffer is known to hold the far plane everywhere; once something
// wrote depth it must hold again, also after drawing into a target and
// coming back. Green lies nearer than red and blue farther, or the other
// way round: over red exactly one of them is hidden.
TEST_F(RenderTest, DepthTestStaysWhereDepthWasWritten)
{
    auto& gl = renderDevice.GetDevice();
    auto clear = [&] { gl.Clear(Platform::ClearTarget | Platform::ClearZBuffer, 0xFF000000, 1.0f); };
    auto rect = [&](uint32_t argb, float x, float z) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(0, 0, z));
        renderDevice.SetColorARGB(argb);
        DrawSizedRect(x, 10, 40, 40);
        renderDevice.PopMatrix();
    };
    struct Case {
        const char* what;
        bool wrote;
        bool targetBetween;
    } cases[] = {{"cleared only", false, false}, {"depth written", true, false}, {"written, target between", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        if (c.wrote) {
            renderDevice.SetDepthTest(true);
            rect(0xFFFF0000, 100, 0.0f);   // halfway between the two below
            rect(0xFFFF0000, 260, 0.0f);
            renderDevice.SetDepthTest(false);
        }
        if (c.targetBetween) {
            RenderTargetHolder holder(32, 32);
            holder.BeginRender(Color(0, 0, 0, 255));
            holder.EndRender();
        }
        gl.SetRenderState(Platform::RenderState::ZEnable, 1);   // the 2D default: test, no write
        rect(0xFF00FF00, 80, -500.0f);
        rect(0xFF0000FF, 280, 500.0f);
        EXPECT_EQ(rtest::Pixel(85, 30), 0xFF00FF00u);
        EXPECT_EQ(rtest::Pixel(310, 30), 0xFF0000FFu);
        const bool greenHidden = rtest::Pixel(110, 30) == 0xFFFF0000u;
        const bool blueHidden = rtest::Pixel(290, 30) == 0xFFFF0000u;
        if (c.wrote)
            EXPECT_NE(greenHidden, blueHidden);
        else
            EXPECT_FALSE(greenHidden || blueHidden);
    }
}

// Boxes from a page's alpha: an empty box for a clear cell, one pixel of
// margin around what is not clear (cut at the cell's edges), and no box for
// a cell that reaches outside the page.
TEST(GlyphBoxes, BoxTheVisiblePixelsWithOnePixelOfMargin)
{
    const int w = 32, h = 16;
    std::vector<uint8_t> alpha(size_t(w * h), 0);
    auto set = [&](int x, int y) { alpha[size_t(y * w + x)] = 255; };
    set(6, 9);               // 'b': cell column 2, row 3
    set(10, 6);              // 'c': its lower left corner...
    set(12, 15);             // ...and upper right corner
    // Cells 10 rows high from page row 6 (y = 16 - (7 + 2) - 1).
    const std::string description =
        "ascent = 8\ndescent = 2\nheight = 10\nxOffset = 0\nyOffset = 0\nnumChars = 4\n"
        "char = 97; A = 0; B = 4; C = 0; x = 0; y = 7; \n"
        "char = 98; A = 0; B = 6; C = 0; x = 4; y = 7; \n"
        "char = 99; A = 0; B = 3; C = 0; x = 10; y = 7; \n"
        "char = 100; A = 0; B = 4; C = 0; x = 30; y = 7; \n";
    FontMetrics metrics("boxes", description, w, h, 0, 0, &alpha);
    ASSERT_EQ(metrics.characters.size(), 4u);
    struct Case {
        bool boxed;
        int left, right, bottom, top;
    } cases[] = {
        {true, 0, 0, 0, 0},
        {true, 1, 4, 2, 5},
        {true, 0, 3, 0, 10},
        {false, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        const FontCharacter& ch = metrics.characters[i];
        const Case& c = cases[i];
        EXPECT_EQ(ch.boxed, c.boxed) << char(ch.code);
        if (!c.boxed)
            continue;
        EXPECT_EQ(ch.boxLeft, c.left) << char(ch.code);
        EXPECT_EQ(ch.boxRight, c.right) << char(ch.code);
        EXPECT_EQ(ch.boxBottom, c.bottom) << char(ch.code);
        EXPECT_EQ(ch.boxTop, c.top) << char(ch.code);
    }

    // The glyph's box coordinates follow the box; the cell's stay.
    BitmapFont font;
    font.Assign(metrics);
    const FontGlyph* b = font.FindGlyph('b');
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->boxULeft, 5.0f / w);
    EXPECT_FLOAT_EQ(b->boxURight, 8.0f / w);
    EXPECT_FLOAT_EQ(b->boxVBottom, 8.0f / h);
    EXPECT_FLOAT_EQ(b->boxVTop, 11.0f / h);
    EXPECT_FLOAT_EQ(b->uLeft, 4.0f / w);
    EXPECT_FLOAT_EQ(b->vTop, 16.0f / h);
}

// Glyph boxes against whole cells: the same text at whole and fractional
// places and scales, with the alpha test and with blending alone.
TEST_F(BatchingTest, GlyphBoxesDrawTheSamePixelsAsWholeCells)
{
    const BitmapFont* font = FindFont("default");
    const FontGlyph* w = font->FindGlyph('W');
    const FontGlyph* dot = font->FindGlyph('.');
    ASSERT_TRUE(w && dot);
    ASSERT_TRUE(w->boxed && dot->boxed);
    // A full stop sits low and narrow in its cell.
    EXPECT_LT((dot->boxRight - dot->boxLeft) * (dot->boxTop - dot->boxBottom),
              dot->b * (font->height + 2 * font->yOffset) / 4);
    EXPECT_LE(w->boxRight - w->boxLeft, w->b);

    ASSERT_TRUE(AliasFont("cells", "default"));
    for (FontGlyph& g : FindFont("cells")->glyphs)
        g.boxed = false;

    auto draw = [](const char* name, bool alphaTest) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        renderDevice.SetAlphaTest(alphaTest ? 1 : 0);
        renderDevice.SetColorARGB(0xFFFFFFFF);
        SetCurrentFont(name);
        PrintTextAt(10, 700, "Quick brown fox, 42.", 1.0f, 0, false);
        PrintTextAt(10.5f, 640.25f, "Quick brown fox, 42.", 1.0f, 0, false);
        PrintTextAt(10, 560, "Quick brown fox, 42.", 1.75f, 0, false);
        PrintTextAt(10.3f, 500.6f, "Quick brown fox, 42.", 0.6f, 0, false);
        // Into a render target, which turns y over.
        RenderTargetHolder holder(200, 40);
        holder.BeginRender(Color(20, 30, 40, 255));
        SetCurrentFont(name);
        PrintTextAt(3.5f, 10, "Quick brown fox", 1.25f, 0, false);
        holder.EndRender();
        holder.Draw(IPoint(400, 460));
        renderDevice.End2D();
        renderDevice.EndScene();
        return imgtest::ReadPixels(0, 450, 700, 318);
    };
    for (bool alphaTest : {true, false}) {
        const imgtest::Bytes boxes = draw("default", alphaTest);
        const imgtest::Bytes cells = draw("cells", alphaTest);
        EXPECT_TRUE(boxes == cells) << "alpha test " << alphaTest;
    }
    renderDevice.SetAlphaTest(1);
}

} // namespace

// Drawing hidden from the screen: the pictures, text and lines drawn while it
// is on leave the screen as it was, batched or not, while a render target
// drawn meanwhile still gets its picture; what follows draws as ever.
TEST_F(BatchingTest, HiddenDrawsLeaveTheScreenAndStillReachATarget)
{
    auto& gl = renderDevice.GetDevice();
    renderDevice.SetAlphaTest(1);
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    for (bool batching : {false, true}) {
        SCOPED_TRACE(batching ? "batched" : "one at a time");
        renderDevice.SetBatching(batching);
        RenderTargetHolder holder(100, 60);
        auto frame = [&](bool withHidden) {
            gl.Clear(Platform::ClearTarget, 0xFF000000, 1.0f);
            a->Draw(IPoint(20, 20));
            if (withHidden) {
                gl.SetBackBufferDrawsHidden(true);
                b->Draw(IPoint(25, 25));
                DrawQuadColored(Vector3(300, 300, 0), Vector3(400, 300, 0), Vector3(300, 400, 0),
                                Vector3(400, 400, 0), Color(255, 0, 0, 255), Color(255, 0, 0, 255),
                                Color(255, 0, 0, 255), Color(255, 0, 0, 255), 0, 1, 0, 1);
                SetCurrentFont("default");
                PrintTextAt(20, 500, "never seen", 1.0f, 0, false);
            }
            holder.BeginRender(Color(30, 40, 50, 255));
            c->Draw(IPoint(10, 10));
            holder.EndRender();
            if (withHidden)
                gl.SetBackBufferDrawsHidden(false);
            holder.Draw(IPoint(150, 640));
            c->Draw(IPoint(30, 30));
            gl.FlushBatch();
            return Frame();
        };
        const imgtest::Bytes plain = frame(false);
        const imgtest::Bytes hidden = frame(true);
        ASSERT_EQ(plain.size(), hidden.size());
        EXPECT_EQ(Differing(plain, hidden), 0);
        // The target's own picture (its clear colour and the sprite) shows.
        EXPECT_EQ(rtest::Pixel(150 + 90, 640 + 50) & 0xFFFFFF, 0x1E2832u);
    }
    EXPECT_FALSE(gl.BackBufferDrawsHidden());
}
