// Device creation, display modes, the logical screen on other aspects, the
// reset path, matrices, render states and clip rectangles.
#include "RenderFixture.h"

#include "render/Draw2D.h"
#include "render/VertexBuffer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

using namespace Platform;

namespace {
// Runs the renderer against a live GL context and checks it from two sides: the render states it
// stores, read through Rs, and the pixels it leaves in the back buffer. The cases that use the
// global renderDevice share one device, so a case that changes a matrix, a hook or the display
// mode has to put back what the next one relies on. The RenderTest cases begin inside an open 2D
// pass, which is why those that reset the device call End2D first. Display-mode choice runs on
// local RenderDeviceImpl objects that need no window. Cases that end the process run as gtest
// death tests in a child process.
uint32_t Rs(RenderState s)
{
    return renderDevice.GetDevice().GetRenderState(s);
}
}

// The device as it is made: a reset sets the same states as creation, so the
// check holds whatever earlier cases of the program changed.
struct RenderStartStates : RenderTest {
    void SetUp() override
    {
        // The order matters: ResetDevice needs a device to exist, and the fixture's own set-up has
        // to run on the device after the reset, not before it.
        rtest::EnsureDevice();
        renderDevice.ResetDevice(true, 1024, 768);
        RenderTest::SetUp();
    }
};

TEST_F(RenderStartStates, RdStartStatesAfterCreation)
{
    EXPECT_EQ(Rs(RenderState::CullMode), CullNone);
    EXPECT_EQ(Rs(RenderState::Lighting), 0u);
    // Depth is compared but not written, so drawing leaves the depth buffer as the clear set it.
    EXPECT_EQ(Rs(RenderState::ZEnable), 1u);
    EXPECT_EQ(Rs(RenderState::ZWriteEnable), 0u);
    // The three alpha-test states work together: with reference 1 and greater-or-equal, a pixel of
    // alpha 0 is dropped and one of alpha 1 is already drawn.
    EXPECT_EQ(Rs(RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(Rs(RenderState::AlphaRef), 1u);
    EXPECT_EQ(Rs(RenderState::AlphaFunc), CmpGreaterEqual);
    EXPECT_EQ(Rs(RenderState::FogTableMode), FogLinear);
    EXPECT_EQ(Rs(RenderState::FogColor), 0xFF012F8Du);
    EXPECT_EQ(Rs(RenderState::SrcBlend), BlendSrcAlpha);
    EXPECT_EQ(Rs(RenderState::DestBlend), BlendInvSrcAlpha);
    EXPECT_FALSE(renderDevice.IsPow2Only());
    EXPECT_NE(rtest::LogText().find("Textures pow2: true conditional non-pow2: true"), std::string::npos);
    // The two counts describe the same 300 quads: 300 · 4 = 1200 vertices and 300 · 6 = 1800
    // indices. A change to one needs the matching change to the other.
    EXPECT_EQ(particleBatch.GetVertexCount(), 1200);
    EXPECT_EQ(particleBatch.GetIndexCount(), 1800);
    EXPECT_TRUE(particleBatch.HasDeviceBuffer());
}

TEST(RdDisplayModes, ListKeepsDesktopFormatBestRefreshSorted)
{
    RenderDeviceImpl d;
    const DisplayMode desktop{1600, 1200, 60, 7};
    // The input is out of order on purpose. The 1024×768 entry has format 9 while the desktop has
    // 7, so it is dropped; the three 800×600 entries differ only in refresh rate and merge into
    // the one at 75 Hz. That leaves 800, 1280 and 1600, in rising width.
    d.SetDisplayModesForTest({{1280, 1024, 60, 7}, {800, 600, 60, 7}, {800, 600, 75, 7}, {800, 600, 70, 7},
                              {1024, 768, 60, 9}, {1600, 1200, 60, 7}},
                             desktop);
    const auto& m = d.GetDisplayModes();
    // An assertion that ends the case, because the lines below index the list and would read past
    // its end if it were shorter.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].width, 800);
    EXPECT_EQ(m[0].refreshRate, 75);
    EXPECT_EQ(m[1].width, 1280);
    EXPECT_EQ(m[2].width, 1600);
}

TEST(RdDisplayModes, ChoiceOfFullScreenMode)
{
    struct Case
    {
        // The desktop's aspect decides which rule applies: 1920×1080 is wide, 1600×1200 is 4:3.
        // The modes are listed in the order in which the rules "first" and "last" see them.
        DisplayMode desktop;
        std::vector<DisplayMode> modes;
        bool forceNative;
        int wantW, wantH;
    } cases[] = {
        // A wide desktop keeps its own resolution...
        {{1920, 1080, 60, 1}, {{1024, 768, 60, 1}, {1920, 1080, 60, 1}}, false, 1920, 1080},
        // ...unless the native resolution is forced.
        {{1920, 1080, 60, 1}, {{1024, 768, 60, 1}, {1920, 1080, 60, 1}}, true, 1024, 768},
        // Same aspect: the exact mode, else the first wider 4:3 one, else the last.
        {{1600, 1200, 60, 1}, {{800, 600, 60, 1}, {1024, 768, 60, 1}, {1600, 1200, 60, 1}}, false, 1024, 768},
        {{1600, 1200, 60, 1}, {{800, 600, 60, 1}, {1280, 1024, 60, 1}, {1280, 960, 60, 1}, {1600, 1200, 60, 1}},
         false, 1280, 960},
        {{1600, 1200, 60, 1}, {{640, 480, 60, 1}, {1280, 1024, 60, 1}}, false, 1280, 1024},
    };
    // In the fourth row 1024×768 is absent; 1280×1024 comes first but is 5:4, so it is passed over
    // for 1280×960, which is 4:3. The fifth row has no wider 4:3 mode, so its last entry,
    // 1280×1024, is taken.
    for (const Case& c : cases) {
        // A new device for each row keeps the mode list and the force flag of one row out of the
        // next.
        RenderDeviceImpl d;
        d.SetForceNativeResolution(c.forceNative);
        d.SetDisplayModesForTest(c.modes, c.desktop);
        const DisplayMode m = d.ChooseDisplayMode(1024, 768);
        EXPECT_EQ(m.width, c.wantW) << c.desktop.width << " force " << c.forceNative;
        EXPECT_EQ(m.height, c.wantH) << c.desktop.width << " force " << c.forceNative;
    }
}

TEST(RdFailures, CreationWithoutWindowEndsWithMessage)
{
    // The threadsafe style starts the test program again for the child instead of only forking, so
    // the child does not inherit a half-usable GL context or the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both parts have to match: the process ends with code 1, and the message appears on its
    // standard error. A crash or a plain return from Create fails the case.
    EXPECT_EXIT(
        {
            RenderDeviceImpl d;
            d.Create(1024, 768, nullptr);
        },
        ::testing::ExitedWithCode(1), "render device cannot continue: no window");
}

TEST(RdFailures, BackBufferFailureEndsWithMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The window is opened for real, so the failure comes from the 0×0 size and not from a missing
    // window. If the window itself cannot be opened, the child leaves with code 3, which keeps
    // that failure apart from the expected code 1.
    EXPECT_EXIT(
        {
            GlWindow w;
            if (!w.Open("t", 64, 64, true))
                std::_Exit(3);
            RenderDeviceImpl d;
            d.Create(0, 0, &w);
        },
        ::testing::ExitedWithCode(1), "back buffer of 0x0 could not be created");
}

// The logical screen on displays of other aspects.
TEST_F(RenderTest, RdLogicalScreenOnOtherAspects)
{
    struct Case
    {
        // Worked numbers for the first row: the scale is 720 / 768 = 0.9375, so the logical width
        // takes 1024 · 0.9375 = 960 pixels and leaves (1280 − 960) / 2 = 160 on each side. In
        // logical units that margin is 160 / 0.9375 = 170.6667. The second row is limited by
        // width: scale 1.25, height 960, margins of 32 pixels or 25.6 units.
        bool windowed;
        int w, h;
        bool wide, narrow;
        float ax0, ax1, ay0, ay1;   // area in back-buffer pixels
        float sx0, sx1, sy0, sy1;   // screen rectangle in logical units
    } cases[] = {
        {false, 1280, 720, true, false, 160, 1120, 0, 720, 170.6667f, 1194.6667f, 0, 768},
        {false, 1280, 1024, false, true, 0, 1280, 32, 992, 0, 1024, 25.6f, 793.6f},
        {false, 1280, 960, false, false, 0, 1280, 0, 960, 0, 1024, 0, 768},
        {true, 1280, 720, false, false, 0, 1280, 0, 720, 0, 1024, 0, 768},
    };
    // The 2D pass that is open on entry was set up for the old back buffer, so it is closed before
    // the resets; Begin2D at the end opens one that fits the last size.
    renderDevice.End2D();
    for (const Case& c : cases) {
        renderDevice.ResetDevice(c.windowed, c.w, c.h);
        // Full screen and windowed 1280×720 differ here: in a window the logical screen is
        // stretched over the whole area, so neither flag is set and there are no margins.
        EXPECT_EQ(renderDevice.IsWideScreen(), c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(renderDevice.IsNarrowScreen(), c.narrow) << c.w << "x" << c.h;
        float x0, x1, y0, y1;
        renderDevice.GetLogicalScreenArea(x0, x1, y0, y1);
        EXPECT_NEAR(x0, c.ax0, 0.01f);
        EXPECT_NEAR(x1, c.ax1, 0.01f);
        EXPECT_NEAR(y0, c.ay0, 0.01f);
        EXPECT_NEAR(y1, c.ay1, 0.01f);
        // The same four variables are filled again, now in logical units. The rectangle is
        // measured from the corner of the back buffer, so its left edge is the margin's width and
        // not zero.
        renderDevice.GetScreenRect(x0, x1, y0, y1);
        EXPECT_NEAR(x0, c.sx0, 0.01f);
        EXPECT_NEAR(x1, c.sx1, 0.01f);
        EXPECT_NEAR(y0, c.sy0, 0.01f);
        EXPECT_NEAR(y1, c.sy1, 0.01f);
    }
    renderDevice.ResetDevice(false, 1280, 720);
    // SetViewport takes logical units and turns them into pixels inside the centred area: the full
    // 1024×768 becomes x = 160 and 960×720.
    renderDevice.SetViewport(0, 0, 1024, 768);
    const Viewport& vp = renderDevice.GetDevice().GetViewport();
    EXPECT_EQ(vp.x, 160);
    EXPECT_EQ(vp.y, 0);
    EXPECT_EQ(vp.width, 960);
    EXPECT_EQ(vp.height, 720);
    renderDevice.Begin2D();
}

// A 1280×720 display: the logical screen fills the middle 960 columns, and
// the bar pass reaches the sides.
TEST_F(RenderTest, RdWideDisplayDrawsSideBars)
{
    renderDevice.End2D();
    renderDevice.ResetDevice(false, 1280, 720);
    // Clearing covers the viewport: the frame starts on the whole buffer.
    renderDevice.SetFullViewport();
    renderDevice.BeginScene();
    // The viewport is narrowed only after BeginScene. Narrowed earlier, the clear would miss the
    // side columns and they would keep old content.
    renderDevice.SetViewport(0, 0, 1024, 768);
    renderDevice.Begin2D();
    renderDevice.SetColorARGB(0xFFFFFFFF);
    DrawSizedRect(0, 0, 1024, 768);
    renderDevice.SetColorARGB(0xFFFF0000);
    DrawSizedRect(0, 0, 16, 16);   // 16 logical units = 15 pixels at 720/768
    // The bars, drawn over the whole back buffer.
    float x0, x1, y0, y1;
    renderDevice.GetScreenRect(x0, x1, y0, y1);
    // The projection now spans 170.67 + 1194.67 = 1365.33 units over 1280 pixels, which is the
    // same 0.9375 scale as before. The translation that follows moves the origin by the left
    // margin, so logical x = 0 still falls on pixel 160.
    renderDevice.SetOrthoProjection(x0 + x1, y0 + y1, -1000, 1000);
    renderDevice.Translate(Vector3(x0, y0, 0));
    // Without the full viewport the bars would be squeezed into the middle 960 columns instead of
    // reaching the sides.
    renderDevice.SetFullViewport();
    renderDevice.SetColorARGB(0xFF00FF00);
    // From −170.67 to 0 is pixels 0 to 159. The right bar starts at 1024, which is pixel 1120, and
    // runs to 1279.
    DrawSizedRect(-x0, 0, x0, 768);
    DrawSizedRect(1024, 0, x0, 768);

    // The samples sit on both sides of each seam: 159 and 160 on the left, 1119 and 1120 on the
    // right. The red square covers 160..174 by 0..14, so (175, 15) is the first white pixel on its
    // diagonal. An error of one pixel in the scale or offset shows up here.
    EXPECT_EQ(rtest::Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(159, 719), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(160, 0), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(174, 14), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(175, 15), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(1119, 719), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(1120, 0), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(1279, 719), 0xFF00FF00u);
}

TEST_F(RenderTest, RdQuadsLandInLogicalCoordinatesFromTheBottom)
{
    renderDevice.SetColorARGB(0xFFFF0000);
    // The arguments are x, y, width and height, so the quad covers columns 10..39 and rows 20..59,
    // with rows counted from the bottom.
    DrawSizedRect(10, 20, 30, 40);
    EXPECT_EQ(rtest::Pixel(10, 20), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(39, 59), 0xFFFF0000u);
    // One pixel beyond each of the four edges, which catches a quad that is shifted or grown by a
    // single pixel.
    for (auto p : {std::make_pair(9, 20), std::make_pair(40, 20), std::make_pair(10, 19), std::make_pair(10, 60)})
        EXPECT_EQ(rtest::Pixel(p.first, p.second), 0xFF000000u) << p.first << "," << p.second;
    // Translation through the world matrix, and Begin2DInRect's own origin.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(500, 300, 0));
    renderDevice.SetColorARGB(0xFF0000FF);
    // The quad is drawn at the origin and the world matrix alone moves it, so it fills 500..501 by
    // 300..301 and leaves (502, 302) black.
    DrawSizedRect(0, 0, 2, 2);
    renderDevice.PopMatrix();
    EXPECT_EQ(rtest::Pixel(500, 300), 0xFF0000FFu);
    EXPECT_EQ(rtest::Pixel(501, 301), 0xFF0000FFu);
    EXPECT_EQ(rtest::Pixel(502, 302), 0xFF000000u);
}

TEST_F(RenderTest, RdBlendModesCombineAsGiven)
{
    struct Case
    {
        // Row 0 worked through: alpha 0x80 is about 0.502, so red is 255 · 0.502 + 100 · 0.498 ≈
        // 177, and green is 200 · 0.498 ≈ 99. In row 2 the source is scaled by its alpha before it
        // is added: 64 · 0.502 ≈ 32, giving 132, 232 and 82.
        int mode;
        uint32_t source;
        int r, g, b;   // expected over the background (R 100, G 200, B 50)
    } cases[] = {
        {0, 0x80FF0000, 177, 99, 25},    // src·a + dst·(1 − a)
        {1, 0xFF808080, 50, 100, 25},    // multiply
        {2, 0x80404040, 132, 232, 82},   // additive
        {3, 0x10FF00FF, 255, 0, 255},    // replace
        {4, 0xFF800000, 49, 200, 50},    // dst·(1 − src)
    };
    for (const Case& c : cases) {
        // Replace mode lays the background down first, so no result depends on the row before it.
        // 0xFF64C832 is R 100, G 200, B 50.
        renderDevice.SetBlendMode(3);
        renderDevice.SetColorARGB(0xFF64C832);
        DrawSizedRect(0, 0, 8, 8);
        renderDevice.SetBlendMode(c.mode);
        renderDevice.SetColorARGB(c.source);
        DrawSizedRect(0, 0, 8, 8);
        const rtest::Rgba p = rtest::PixelRgba(4, 4);
        // The tolerance of 2 allows for rounding when the driver converts the blended value to 8
        // bits.
        EXPECT_NEAR(p.r, c.r, 2) << "mode " << c.mode;
        EXPECT_NEAR(p.g, c.g, 2) << "mode " << c.mode;
        EXPECT_NEAR(p.b, c.b, 2) << "mode " << c.mode;
    }
    renderDevice.SetBlendMode(2);
    // Mode 7 lies outside the modes tested above. The blend factors of mode 2 set just before
    // remain, so an unknown mode changes neither of them.
    renderDevice.SetBlendMode(7);
    EXPECT_EQ(Rs(RenderState::SrcBlend), BlendSrcAlpha);
    EXPECT_EQ(Rs(RenderState::DestBlend), BlendOne);
}

TEST_F(RenderTest, RdAlphaTestKeepsTransparentPixelsOut)
{
    renderDevice.SetBlendMode(3);   // replace: only the alpha test can keep a pixel out
    const Color clear(255, 255, 255, 0);
    // The corners go bottom left, bottom right, top left, top right. Their alpha of 0 is below the
    // reference of 1, so the test rejects the pixels before blending and the black background
    // stays.
    DrawQuadColored(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(4, 4, 0), clear, clear, clear,
                    clear, 0, 1, 0, 1);
    EXPECT_EQ(rtest::Pixel(1, 1), 0xFF000000u);
    // The same quad is drawn again with the test off. It now appears, which shows that the test,
    // and not the quad or the blend mode, kept it out before.
    renderDevice.SetAlphaTest(0);
    EXPECT_EQ(Rs(RenderState::AlphaTestEnable), 0u);
    DrawQuadColored(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(4, 4, 0), clear, clear, clear,
                    clear, 0, 1, 0, 1);
    // Only the colour is compared, because the quad brings an alpha of 0 with it in replace mode.
    EXPECT_EQ(rtest::Pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RenderTest, RdClipRectanglesMaskAndNest)
{
    // Each non-zero byte of the mask switches on one edge. All four give four clip planes, so the
    // enable bits are 1 + 2 + 4 + 8 = 15, and the visible area is columns 10..109 and rows 20..69.
    renderDevice.PushClipRect(10, 20, 100, 50, 0x01010101);
    EXPECT_EQ(Rs(RenderState::ClipPlaneEnable), 15u);
    DrawSizedRect(0, 0, 300, 300);
    EXPECT_EQ(rtest::Pixel(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(109, 69), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(9, 30), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(110, 30), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(30, 19), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(30, 70), 0xFF000000u);

    // A nested left edge at x = 50 adds one plane.
    renderDevice.PushClipRect(50, 0, 10, 10, 0x00000001);
    EXPECT_EQ(Rs(RenderState::ClipPlaneEnable), 31u);
    renderDevice.SetColorARGB(0xFFFF0000);
    DrawSizedRect(0, 0, 300, 300);
    // Still white from the first quad, because the new plane keeps the red one from reaching
    // column 49.
    EXPECT_EQ(rtest::Pixel(49, 30), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(50, 30), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(200, 30), 0xFF000000u);
    renderDevice.PopClipRect();
    // A pop removes just the planes its own push added: 31 goes back to 15, then to 0. Pushes and
    // pops have to be paired, or later drawing stays clipped.
    EXPECT_EQ(Rs(RenderState::ClipPlaneEnable), 15u);
    renderDevice.PopClipRect();
    EXPECT_EQ(Rs(RenderState::ClipPlaneEnable), 0u);

    // A rectangle pushed under a translation follows it.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(400, 400, 0));
    // The rectangle is placed by the world matrix in force at the push. The matrix is popped
    // before the quad is drawn, yet the clip stays at 400..404, so (402, 402) is filled while 399
    // and 406 are not.
    renderDevice.PushClipRect(0, 0, 5, 5, 0x01010101);
    renderDevice.PopMatrix();
    renderDevice.SetColorARGB(0xFF00FF00);
    DrawSizedRect(350, 350, 100, 100);
    renderDevice.PopClipRect();
    EXPECT_EQ(rtest::Pixel(402, 402), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(406, 402), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(399, 402), 0xFF000000u);

    // An unmatched pop is logged and changes nothing.
    renderDevice.PopClipRect();
    EXPECT_EQ(Rs(RenderState::ClipPlaneEnable), 0u);
    EXPECT_NE(rtest::LogText().find("PopClipRect: no clip rectangle"), std::string::npos);
}

TEST_F(RenderTest, RdMatrixStacks)
{
    // Begin2D/End2D restore the projection and world matrices around them.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    const Matrix4 projection2D = renderDevice.GetCurrentMatrix();
    // Element 0 is the x scale, and 12 and 13 are the offsets. The half unit moves the view centre
    // to (512.5, 383.5), which shifts the image by half a pixel on each axis. The quads in the
    // other cases land on exact pixels with this offset in place.
    EXPECT_FLOAT_EQ(projection2D.m[0], 2.0f / 1024);
    EXPECT_FLOAT_EQ(projection2D.m[12], -2.0f * (512.0f + 0.5f) / 1024);
    EXPECT_FLOAT_EQ(projection2D.m[13], -2.0f * (384.0f - 0.5f) / 768);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // A second 2D pass is opened inside the one already open, so this also checks that passes
    // nest. Its width of 100 gives an x scale of 2 / 100.
    renderDevice.Begin2DInRect(0, 0, 100, 50);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    EXPECT_FLOAT_EQ(renderDevice.GetCurrentMatrix().m[0], 2.0f / 100);
    renderDevice.End2D();
    // End2D was called with ModeProjection selected, but the mode is ModeWorld again, as it was
    // when the pass was opened. Callers need not select it themselves.
    EXPECT_EQ(renderDevice.GetMatrixMode(), RenderDeviceImpl::ModeWorld);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    EXPECT_FLOAT_EQ(renderDevice.GetCurrentMatrix().m[0], 2.0f / 1024);

    // Texture mode: a translation replaces the transform; a uniform scale
    // keeps the translation.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    renderDevice.Translate(Vector3(0.25f, 0.5f, 0));
    // The second call gives 0.125 and 0.75, not the sums 0.375 and 1.25. The offsets are in
    // elements 8 and 9 here, not 12 and 13 as in the projection matrix.
    renderDevice.Translate(Vector3(0.125f, 0.75f, 0));
    Matrix4 t = renderDevice.GetCurrentMatrix();
    EXPECT_FLOAT_EQ(t.m[8], 0.125f);
    EXPECT_FLOAT_EQ(t.m[9], 0.75f);
    EXPECT_FLOAT_EQ(t.m[0], 1.0f);
    renderDevice.ScaleUniform(2.0f);
    t = renderDevice.GetCurrentMatrix();
    EXPECT_FLOAT_EQ(t.m[0], 2.0f);
    EXPECT_FLOAT_EQ(t.m[15], 2.0f);
    EXPECT_FLOAT_EQ(t.m[8], 0.125f);
    // The texture transform outlives this block, so it is put back to identity before other
    // drawing uses it.
    renderDevice.LoadIdentity();

    // Rotation about z by 90 degrees turns (1, 0) into (0, 1).
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // PushMatrix keeps a copy of the world matrix; the identity makes sure that only the rotation
    // ends up in the matrix being checked.
    renderDevice.LoadIdentity();
    renderDevice.Rotate(Vector3(0, 0, 1), 90.0f);
    const Matrix4 r = renderDevice.GetCurrentMatrix();
    // Elements 0 and 1 are the cosine and sine of the angle, which is given in degrees. The
    // tolerance is needed because the cosine of 90 degrees in float is tiny but not exactly 0.
    EXPECT_NEAR(r.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r.m[1], 1.0f, 1e-6f);
    renderDevice.PopMatrix();

    // A mode without a transform pushes a zero matrix onto the stack selected before.
    const size_t depth = renderDevice.GetStackDepth();
    renderDevice.SetMatrixMode(11);
    renderDevice.PushMatrix();
    // The depth grows by one on the world stack, since that was the last valid mode. The pop that
    // follows is needed to take the extra matrix off again.
    EXPECT_EQ(renderDevice.GetStackDepth(), depth + 1);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
}

TEST_F(RenderTest, RdPopOfEmptyMatrixStackIsLoggedAndHarmless)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    // The loop removes whatever is on the stack, so the pop below meets an empty one regardless of
    // what ran before.
    while (renderDevice.GetStackDepth() > 0)
        renderDevice.PopMatrix();
    renderDevice.Translate(Vector3(0.5f, 0, 0));
    renderDevice.PopMatrix();
    // The translation is still there, so a pop without a saved matrix leaves the current one alone
    // rather than loading zeros or identity.
    EXPECT_FLOAT_EQ(renderDevice.GetCurrentMatrix().m[8], 0.5f);
    EXPECT_NE(rtest::LogText().find("PopMatrix: the matrix stack is empty"), std::string::npos);
    renderDevice.LoadIdentity();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
}

// The lost-device path: nothing happens while the device is lost; the reset
// releases and rebuilds every kind of object in its fixed order.
TEST_F(RenderTest, RdResetRebuildsObjectsInOrder)
{
    renderDevice.End2D();
    std::vector<std::string> events;
    // These integers only lend their addresses as distinct identities. They are not textures,
    // targets or shaders, so no code may look inside them; the hooks below catch them before the
    // device's own functions would.
    int a, b, c, d, e;
    auto* tex1 = reinterpret_cast<Render::Texture*>(&a);
    auto* tex2 = reinterpret_cast<Render::Texture*>(&b);
    auto* target = reinterpret_cast<Render::Target*>(&c);
    auto* shader1 = reinterpret_cast<Render::ShaderProgramDX8*>(&d);
    auto* shader2 = reinterpret_cast<Render::ShaderProgramDX8*>(&e);
    // Only this test's objects are recorded: textures, targets and shaders
    // that other tests left with the device (shared frame textures) go
    // through the device's own hooks, so the order among ours is checked
    // whatever else the device holds.
    auto name = [&](const void* p) -> const char* {
        return p == tex1 ? "tex1" : p == tex2 ? "tex2" : p == target ? "target" : p == shader1 ? "shader1"
                                                       : p == shader2 ? "shader2" : nullptr;
    };
    // A reference to the device's live hooks, with a copy kept beside it. Assigning the copy back
    // at the end is what restores them.
    RenderDeviceImpl::ResetHooks& hooks = renderDevice.GetResetHooks();
    const RenderDeviceImpl::ResetHooks saved = hooks;
    auto record = [&](const char* what, const void* p) {
        // False means that the object is not one of ours and the caller should pass it on to the
        // saved hook.
        if (!name(p))
            return false;
        events.push_back(std::string(what) + " " + name(p));
        return true;
    };
    hooks.releaseTargetSurfaces = [&](Render::Target* t) {
        // The saved hook may be empty, and calling an empty one would throw, so it is tested
        // first. The five hooks below follow the same pattern.
        if (!record("release", t) && saved.releaseTargetSurfaces)
            saved.releaseTargetSurfaces(t);
    };
    hooks.releaseShaders = [&](Render::ShaderProgramDX8* s) {
        if (!record("release", s) && saved.releaseShaders)
            saved.releaseShaders(s);
    };
    hooks.releaseTexture = [&](Render::Texture* t) {
        if (!record("release", t) && saved.releaseTexture)
            saved.releaseTexture(t);
    };
    hooks.reuploadTexture = [&](Render::Texture* t) {
        if (!record("upload", t) && saved.reuploadTexture)
            saved.reuploadTexture(t);
    };
    hooks.recreateTargetSurfaces = [&](Render::Target* t) {
        if (!record("recreate", t) && saved.recreateTargetSurfaces)
            saved.recreateTargetSurfaces(t);
    };
    hooks.recreateShaders = [&](Render::ShaderProgramDX8* s) {
        if (!record("recreate", s) && saved.recreateShaders)
            saved.recreateShaders(s);
    };
    renderDevice.AddTexture(tex1);
    renderDevice.AddTexture(tex2);
    // Added a second time on purpose: the expected list has tex1 once per step, so a duplicate is
    // ignored.
    renderDevice.AddTexture(tex1);
    renderDevice.GetTargets().push_back(target);
    renderDevice.AddShaderProgram(shader1);
    renderDevice.AddShaderProgram(shader2);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    // Leaves a texture transform that is not identity, so that the zero found after the reset can
    // only come from the reset.
    renderDevice.Translate(Vector3(0.5f, 0.5f, 0));
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);

    // While the device is lost, CheckDeviceLost may be called repeatedly, returns true and touches
    // no object. The first call after the device is back runs the reset and returns false.
    renderDevice.LoseDeviceForTest();
    EXPECT_TRUE(renderDevice.CheckDeviceLost());
    EXPECT_TRUE(renderDevice.CheckDeviceLost());
    EXPECT_TRUE(events.empty());
    renderDevice.RestoreDeviceForTest();
    EXPECT_FALSE(renderDevice.CheckDeviceLost());

    // Sets are ordered by address; build the expected order the same way.
    std::vector<std::string> textures = tex1 < tex2 ? std::vector<std::string>{"tex1", "tex2"}
                                                    : std::vector<std::string>{"tex2", "tex1"};
    std::vector<std::string> shaders = shader1 < shader2 ? std::vector<std::string>{"shader1", "shader2"}
                                                         : std::vector<std::string>{"shader2", "shader1"};
    // The rebuild is not the mirror of the release: targets, shaders and textures are let go in
    // that order, but textures come back first, then targets, then shaders. With two textures, one
    // target and two shaders that makes ten events.
    const std::vector<std::string> expected = {
        "release target",          "release " + shaders[0],  "release " + shaders[1],
        "release " + textures[0],  "release " + textures[1], "upload " + textures[0],
        "upload " + textures[1],   "recreate target",        "recreate " + shaders[0],
        "recreate " + shaders[1]};
    EXPECT_EQ(events, expected);
    // The reset sets identity transforms and the logical viewport again.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    EXPECT_FLOAT_EQ(renderDevice.GetCurrentMatrix().m[8], 0.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    EXPECT_EQ(renderDevice.GetDevice().GetViewport().width, 1024);
    // One more check on a working device must not start a second reset, so the number of events
    // stays at ten.
    EXPECT_FALSE(renderDevice.CheckDeviceLost());
    EXPECT_EQ(events.size(), expected.size());

    // The fake objects have to leave the device before the saved hooks return. Otherwise a later
    // reset would hand addresses of dead local variables to functions that treat them as real
    // objects.
    renderDevice.RemoveTexture(tex1);
    renderDevice.RemoveTexture(tex2);
    std::vector<Render::Target*>& targets = renderDevice.GetTargets();
    targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
    renderDevice.RemoveShaderProgram(shader1);
    renderDevice.RemoveShaderProgram(shader2);
    hooks = saved;
    // The scene and the 2D pass are opened again, because End2D closed the pass at the top and the
    // reset ran in between.
    renderDevice.BeginScene();
    renderDevice.Begin2D();
}

TEST_F(RenderTest, RdTextureFactorTintsByCurrentColour)
{
    renderDevice.SetColorARGB(0xFF00FF00);
    // The colour is set first and is taken over as the texture factor, which stage 0 then
    // multiplies in. White vertices therefore come out in exactly that colour.
    renderDevice.SetTextureFactorMode();
    EXPECT_EQ(Rs(RenderState::TextureFactor), 0xFF00FF00u);
    EXPECT_EQ(renderDevice.GetDevice().GetTextureStageState(0, StageState::ColorOp), OpModulate);
    EXPECT_EQ(renderDevice.GetDevice().GetTextureStageState(0, StageState::ColorArg1), ArgTFactor);
    const Color white;
    DrawQuadColored(Vector3(0, 0, 0), Vector3(8, 0, 0), Vector3(0, 8, 0), Vector3(8, 8, 0), white, white, white,
                    white, 0, 1, 0, 1);
    EXPECT_EQ(rtest::Pixel(4, 4), 0xFF00FF00u);
}

TEST_F(RenderTest, RdAdapterLines)
{
    // What the driver says, asked here of GL itself.
    auto text = [](GLenum name) {
        // glGetString returns null on failure, and building a string from null is undefined, so
        // that case becomes an empty string for the assertions below to catch.
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    const std::string vendor = text(GL_VENDOR), renderer = text(GL_RENDERER), version = text(GL_VERSION);
    ASSERT_FALSE(vendor.empty());
    ASSERT_FALSE(renderer.empty());
    ASSERT_FALSE(version.empty());
    // The log already holds text from earlier work, so only what is written after this point is
    // searched.
    const std::size_t before = rtest::LogText().size();
    renderDevice.LogAdapterInfo();
    const std::string written = rtest::LogText().substr(before);
    // Three plain lines, in this order.
    std::size_t at = 0;
    for (const std::string& line : {"D3D Driver: " + vendor, "Description: " + renderer, "Version: " + version}) {
        // Each search starts where the previous line was found, so a line that is present but out
        // of order is not found and fails the case.
        at = written.find(">" + line + "</Font><BR>", at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << written;
    }
}

// Culling drops triangles that run clockwise on screen: an upright quad
// (counter-clockwise, y upwards) stays, a mirrored one goes.
TEST_F(RenderTest, RdCullingDropsClockwiseTriangles)
{
    renderDevice.SetCullMode(true);
    EXPECT_EQ(Rs(RenderState::CullMode), CullCW);
    DrawSizedRect(0, 0, 8, 8);
    EXPECT_EQ(rtest::Pixel(4, 4), 0xFFFFFFFFu);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0, 100, 0));
    // The scale applies to the quad before the translation: y becomes 100 − y, so 0..8 turns into
    // 100..92. Mirroring one axis also reverses the winding, which is what makes the quad
    // clockwise.
    renderDevice.Scale(1, -1, 1);
    DrawSizedRect(0, 0, 8, 8);   // lands at y 92..100, mirrored
    renderDevice.PopMatrix();
    EXPECT_EQ(rtest::Pixel(4, 96), 0xFF000000u);
    renderDevice.SetCullMode(false);
    EXPECT_EQ(Rs(RenderState::CullMode), CullNone);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0, 100, 0));
    renderDevice.Scale(1, -1, 1);
    // The same mirrored quad with culling off does appear, so its absence above was due to culling
    // and not to its position.
    DrawSizedRect(0, 0, 8, 8);
    renderDevice.PopMatrix();
    EXPECT_EQ(rtest::Pixel(4, 96), 0xFFFFFFFFu);
}

// A program that ends while the device is open (the close during loading
// and the end after a loader thread call the process's exit), with its
// particle batch made and pictures still waiting in the batch under states
// the driver has made no code for yet: the device is shut before the
// driver's own exit handlers run (its code generator is gone after them),
// and the program exits with 0.
TEST(RdExit, AProgramThatEndsWithTheDeviceOpenExitsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit codes tell the outcomes apart: 3 if the window does not open, 4 if no
    // vertices are waiting in the batch and the case would prove nothing, and 0 for a clean end.
    // The first two use _Exit, which skips the exit handlers; the last uses std::exit, which runs
    // them and is the path being tested.
    EXPECT_EXIT(
        {
            auto* window = new GlWindow();
            if (!window->Open("exit", 256, 256, true))
                std::_Exit(3);
            renderDevice.SetLogicalSize(256, 256);
            renderDevice.Create(256, 256, window);
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            renderDevice.SetBlendMode(1);
            for (int i = 0; i < 8; ++i)
                SetParticleQuad(particleBatch, i, 20.0f * i, 30.0f, 12.0f, 12.0f, 1.0f, 1.5f, 0.3f * i,
                                Color(255, 200, 100, 180), 0.0f, 1.0f, 0.0f, 1.0f);
            particleBatch.DrawQuads(8);
            GlDevice& gl = renderDevice.GetDevice();
            gl.SetRenderState(RenderState::AlphaTestEnable, 1);
            gl.SetRenderState(RenderState::AlphaFunc, CmpGreater);
            gl.SetRenderState(RenderState::AlphaRef, 77);
            gl.SetTextureStageState(0, StageState::ColorOp, OpAdd);
            gl.SetTextureStageState(0, StageState::AlphaOp, OpSubtract);
            PushColor(Color(90, 160, 255, 128));
            DrawSizedRect(10.0f, 10.0f, 100.0f, 60.0f);
            if (gl.PendingBatchVertices() == 0)
                std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
