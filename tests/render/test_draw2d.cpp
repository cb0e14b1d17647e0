// Immediate 2D drawing: the colour stack, rectangles and their orientations,
// lines, wipes and the glint.
#include "RenderFixture.h"

#include "render/Draw2D.h"

#include <cmath>

namespace {

// Draws shapes through the immediate 2D functions, then checks them by reading single pixels back
// and by counting the device's draw calls. The counter lives on the shared render device and keeps
// adding up, so a test resets it just before the calls it wants to count. Current colour, blend
// mode and selected texture are device state too, and each draw depends on what was set before it.
// Rows count upwards from the bottom, and untouched pixels read as opaque black, 0xFF000000.
long Calls()
{
    return renderDevice.GetDevice().DrawCalls();
}

// A 100 × 50 picture, no padding.
TextureArea Area100x50()
{
    TextureArea a;
    a.imageWidth = 100;
    a.imageHeight = 50;
    a.rect = FRect(0, 100, 0, 50);
    // The full 0 to 1 range stretches whichever texture is selected over the area, so even a 4 × 4
    // texture fills all 100 × 50 pixels.
    a.uv = FRect(0, 1, 0, 1);
    return a;
}

// Adds an opaque white texture for the wipe and glint tests. White leaves the drawing colour
// unchanged, so a pixel's brightness shows directly how strongly it was covered.
class Draw2DTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        white = rtest::MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    }
    void TearDown() override
    {
        // Drawing is switched away from the texture before it is deleted, and both happen before
        // the base fixture is torn down.
        rtest::UseVertexColour();
        renderDevice.GetDevice().DeleteTexture(white);
        RenderTest::TearDown();
    }
    unsigned white = 0;
};

} // namespace

TEST_F(RenderTest, D2ColorStackMultiplies)
{
    PushAlpha(0.5f);
    EXPECT_EQ(renderDevice.GetColorARGB(), 0x80FFFFFFu);
    PushAlpha(0.5f);
    // Alphas multiply as fractions of 255: 128 * 128 / 255 is about 64, or 0x40. White drawn at
    // that alpha over black then reads back as about 64.
    EXPECT_EQ(renderDevice.GetColorARGB(), 0x40FFFFFFu);
    DrawSizedRect(0, 0, 4, 4);
    EXPECT_NEAR(rtest::PixelRgba(1, 1).r, 64, 1);
    PopAlpha();
    EXPECT_EQ(renderDevice.GetColorARGB(), 0x80FFFFFFu);
    PushColor(Color(255, 128, 0, 255));
    // Colour comes from the new entry and alpha from the entry below it, since each channel is
    // multiplied by its own counterpart.
    EXPECT_EQ(renderDevice.GetColorARGB(), 0x80FF8000u);
    PopColor();
    PopAlpha();
    EXPECT_EQ(renderDevice.GetColorARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(GetColorStackDepth(), 0u);

    // A pop too many is logged and leaves opaque white.
    renderDevice.SetColorARGB(0x12345678);
    // The odd colour set beforehand shows that the surplus pop really writes white instead of
    // leaving the device colour alone.
    PopColor();
    EXPECT_EQ(renderDevice.GetColorARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(GetColorStackDepth(), 0u);
    EXPECT_NE(rtest::LogText().find("PopColor: the colour stack is empty"), std::string::npos);

    // Corner colours are multiplied by the top of the stack.
    PushColor(Color(255, 255, 255, 128));
    // In this mode the source replaces the target, alpha included, so the multiplied 0x80 can be
    // read back unblended.
    renderDevice.SetBlendMode(3);
    renderDevice.SetAlphaTest(0);
    const Color red(255, 0, 0, 255);
    DrawQuadColored(Vector3(10, 0, 0), Vector3(14, 0, 0), Vector3(10, 4, 0), Vector3(14, 4, 0), red, red, red, red,
                    0, 1, 0, 1);
    PopColor();
    EXPECT_EQ(rtest::Pixel(12, 2), 0x80FF0000u);
}

TEST_F(RenderTest, D2InvisibleColourSkipsRectanglesButNotLines)
{
    // Only the alpha is zero; the colour channels stay full, so it is the alpha that makes the
    // rectangles skip their draw.
    renderDevice.SetColorARGB(0x00FFFFFF);
    const IRect r(0, 0, 10, 10);
    renderDevice.GetDevice().ResetDrawCalls();
    DrawIRect(r);
    DrawIRectUV(r, 0, 1, 0, 1);
    DrawIRectFRect(r, FRect(0, 1, 0, 1));
    DrawRectUV(0, 0, 10, 10, 0, 1, 0, 1);
    DrawSizedRect(0, 0, 10, 10);
    DrawFloatRectUV(0, 0, 10, 10, 0, 1, 0, 1);
    DrawFRectUV(FRect(0, 10, 0, 10), FRect(0, 1, 0, 1));
    DrawRectPart(r, 0.5f, 0.5f);
    DrawRectRepeated(0, 0, 10, 10, 2, 2);
    DrawIRectOriented(1, r);
    DrawIRectUVOriented(r, 0, 1, 0, 1, 2);
    DrawFloatRectOriented(3, 0, 0, 10, 10);
    DrawQuadUV(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), 0, 1, 0, 1);
    EXPECT_EQ(Calls(), 0);
    DrawLine(0, 0, 5, 5);
    DrawRectOutline(0, 0, 5, 5);
    DrawQuadColored(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Color(), Color(),
                    Color(), Color(), 0, 1, 0, 1);
    // The count was not reset after the rectangles, so all six calls belong to these three shapes.
    EXPECT_EQ(Calls(), 6);
}

TEST_F(RenderTest, D2RectangleShapes)
{
    DrawRectPart(IRect(0, 0, 40, 20), 0.5f, 0.25f);   // 20 × 5
    EXPECT_EQ(rtest::Pixel(19, 4), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(20, 4), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(19, 5), 0xFF000000u);
    DrawRectRepeated(100, 0, 10, 4, 3, 2);             // 30 × 8
    EXPECT_EQ(rtest::Pixel(129, 7), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(130, 7), 0xFF000000u);
    // FRect takes both x edges and then both y edges, while IRect takes a corner and a size. This
    // one covers columns 200 to 209 and rows 50 to 59.
    DrawFRectUV(FRect(200, 210, 50, 60), FRect(0, 1, 0, 1));
    EXPECT_EQ(rtest::Pixel(205, 55), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(205, 60), 0xFF000000u);
}

TEST_F(RenderTest, D2OutlinePassesThroughPixelCentres)
{
    // A 10 × 5 outline stays inside its box: the right side lies in column 9 and the top in row 4,
    // so column 10 and row 5 remain black.
    DrawRectOutline(0, 0, 10, 5);
    for (auto p : {std::make_pair(1, 0), std::make_pair(5, 0), std::make_pair(9, 2), std::make_pair(5, 4),
                   std::make_pair(0, 2)})
        EXPECT_EQ(rtest::Pixel(p.first, p.second), 0xFFFFFFFFu) << p.first << "," << p.second;
    EXPECT_EQ(rtest::Pixel(5, 2), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(10, 2), 0xFF000000u);
}

TEST_F(RenderTest, D2OrientationCodesTurnThePicture)
{
    // Texels: lower left red, lower right green, upper left blue, upper right white.
    const unsigned tex = rtest::MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    rtest::UseTexture(tex);
    const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;
    // Codes 1, 2 and 3 turn the picture clockwise by 90, 180 and 270 degrees. With code 1 the blue
    // upper left corner moves to the upper right and the red lower left to the upper left.
    struct Case
    {
        int code;
        uint32_t lowerLeft, lowerRight, upperLeft, upperRight;
    } cases[] = {
        {0, R, G, B, W},
        {1, G, W, R, B},   // the top edge (B, W) along the right side
        {2, W, B, G, R},
        {3, B, R, W, G},
    };
    int x = 0;
    for (const Case& c : cases) {
        DrawIRectOriented(c.code, IRect(x, 0, 20, 20));
        EXPECT_EQ(rtest::Pixel(x + 5, 5), c.lowerLeft) << "code " << c.code;
        EXPECT_EQ(rtest::Pixel(x + 15, 5), c.lowerRight) << "code " << c.code;
        EXPECT_EQ(rtest::Pixel(x + 5, 15), c.upperLeft) << "code " << c.code;
        EXPECT_EQ(rtest::Pixel(x + 15, 15), c.upperRight) << "code " << c.code;
        x += 30;
    }
    // Float form, and an unknown code.
    DrawFloatRectOriented(1, 200, 0, 20, 20);
    EXPECT_EQ(rtest::Pixel(205, 5), G);
    renderDevice.GetDevice().ResetDrawCalls();
    DrawIRectOriented(4, IRect(300, 0, 20, 20));
    EXPECT_EQ(Calls(), 0);
    rtest::UseVertexColour();
    renderDevice.GetDevice().DeleteTexture(tex);
}

TEST_F(Draw2DTest, D2WipesRevealWithSoftEdge)
{
    rtest::UseTexture(white);
    // From the left: 25 columns, then a 20-pixel fade.
    renderDevice.GetDevice().ResetDrawCalls();
    DrawWipe(1, Area100x50(), 100, 100, 0.25f, 20);
    // One call is the solid part, columns 100 to 124, and the other the fade, columns 125 to 144.
    EXPECT_EQ(Calls(), 2);
    EXPECT_EQ(rtest::Pixel(100, 100), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(124, 149), 0xFFFFFFFFu);
    EXPECT_GT(rtest::PixelRgba(126, 120).r, 200);
    EXPECT_LT(rtest::PixelRgba(143, 120).r, 30);
    EXPECT_GT(rtest::PixelRgba(143, 120).r, 0);
    EXPECT_EQ(rtest::Pixel(145, 120), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(124, 150), 0xFF000000u);

    // Near the end the fade is what is left; at the end there is none.
    DrawWipe(1, Area100x50(), 300, 100, 0.9f, 20);
    // 90 columns are solid, 300 to 389. Only 10 remain for the 20-pixel fade, which must not run
    // past the picture's edge at 400.
    EXPECT_EQ(rtest::Pixel(389, 120), 0xFFFFFFFFu);
    EXPECT_GT(rtest::PixelRgba(391, 120).r, 0);
    EXPECT_EQ(rtest::Pixel(400, 120), 0xFF000000u);
    renderDevice.GetDevice().ResetDrawCalls();
    DrawWipe(1, Area100x50(), 500, 100, 1.0f, 20);
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(rtest::Pixel(599, 149), 0xFFFFFFFFu);

    // From the right, from the bottom, from the top.
    DrawWipe(2, Area100x50(), 100, 300, 0.25f, 20);
    // The solid part is columns 175 to 199, and the fade runs left from 174 to 155.
    EXPECT_EQ(rtest::Pixel(175, 320), 0xFFFFFFFFu);
    EXPECT_GT(rtest::PixelRgba(173, 320).r, 200);
    EXPECT_EQ(rtest::Pixel(150, 320), 0xFF000000u);
    // Vertical wipes take their share of the height: half of 50 gives rows 300 to 324, then the
    // fade up to row 334.
    DrawWipe(3, Area100x50(), 300, 300, 0.5f, 10);
    EXPECT_EQ(rtest::Pixel(350, 324), 0xFFFFFFFFu);
    EXPECT_GT(rtest::PixelRgba(350, 326).r, 150);
    EXPECT_EQ(rtest::Pixel(350, 336), 0xFF000000u);
    // Mirrored: rows 325 to 349 are solid and the fade runs down to row 315.
    DrawWipe(4, Area100x50(), 500, 300, 0.5f, 10);
    EXPECT_EQ(rtest::Pixel(550, 325), 0xFFFFFFFFu);
    EXPECT_GT(rtest::PixelRgba(550, 323).r, 150);
    EXPECT_EQ(rtest::Pixel(550, 313), 0xFF000000u);
    // Nothing revealed: no fade either.
    renderDevice.GetDevice().ResetDrawCalls();
    DrawWipe(1, Area100x50(), 700, 300, 0.0f, 20);
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(rtest::Pixel(700, 320), 0xFF000000u);
}

TEST_F(Draw2DTest, D2GlintBandAndAdditiveCells)
{
    // b = 2, c = 0.25: brightest at the lower-left corner, nothing from the
    // middle of the diagonal on.
    EXPECT_EQ(GlintAlpha(0, 4, 4, 2.0f, 0.25f, 200), 200);
    EXPECT_EQ(GlintAlpha(4, 4, 4, 2.0f, 0.25f, 200), 0);
    EXPECT_EQ(GlintAlpha(8, 4, 4, 2.0f, 0.25f, 200), 0);
    // Step 2 of 8 along the diagonal gives sin(45°) * 200 = 141.4, rounded down to 141.
    EXPECT_EQ(GlintAlpha(2, 4, 4, 2.0f, 0.25f, 200), int(std::floor(std::sin(3.14159265f * 0.25f) * 200)));

    rtest::UseTexture(white);
    // Lays down an exact grey of 0x20 as the base against which the added light is measured.
    renderDevice.SetBlendMode(3);
    renderDevice.SetColorARGB(0xFF202020);
    DrawSizedRect(0, 0, 100, 50);
    renderDevice.SetColorARGB(0xFFFFFFFF);
    renderDevice.SetBlendMode(0);
    DrawGlintCells(Area100x50(), 4, 4, 2.0f, 0.25f, 200, Color(255, 255, 255));
    EXPECT_GT(rtest::PixelRgba(1, 1).r, 0x20 + 150);   // added on top of the picture
    EXPECT_EQ(rtest::PixelRgba(98, 48).r, 0x20);       // outside the band: unchanged
    // The glint has to put the normal blend factor back, or later draws would also be added to the
    // picture.
    EXPECT_EQ(renderDevice.GetDevice().GetRenderState(Platform::RenderState::DestBlend), Platform::BlendInvSrcAlpha);
}
