// The GL side of the platform layer: window and context, adapter strings,
// display modes, and the drawing device's texture-stage combine.
#include "platform/GlDevice.h"
#include "platform/GlWindow.h"

#include "../core/FilesTestUtil.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <thread>

using namespace Platform;

namespace {

// One window and device for the whole program.
struct GlEnv
{
    GlWindow window;
    GlDevice device;
    bool ok = false;
    std::string error;
};

GlEnv& Env()
{
    static GlEnv* env = [] {
        auto* e = new GlEnv();
        e->ok = e->window.Open("platform test", 320, 200, true) && e->window.CreateContext();
        if (!e->ok)
            e->error = e->window.LastError();
        else
            e->ok = e->device.Init(&e->window, 64, 64, e->error);
        return e;
    }();
    return *env;
}

uint32_t ReadPixel(GlDevice& d, int x, int y)
{
    std::vector<uint8_t> p;
    d.ReadBackBuffer(x, y, 1, 1, p);
    return p.size() < 4 ? 0 : (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

struct V
{
    float x, y, z;
    uint32_t c;
    float u, v;
};

// A quad over the whole 64 × 64 back buffer in clip space.
void DrawFullQuad(GlDevice& d, uint32_t color)
{
    const V q[4] = {{-1, -1, 0.5f, color, 0, 0}, {1, -1, 0.5f, color, 1, 0}, {-1, 1, 0.5f, color, 0, 1},
                    {1, 1, 0.5f, color, 1, 1}};
    d.SetVertexFormat(FvfEngineVertex);
    d.DrawUP(Primitive::TriangleStrip, 2, q, sizeof(V));
}

} // namespace

TEST(GlPlatform, WindowContextAndAdapterStrings)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_TRUE(IsOffscreenVideo());
    const AdapterInfo info = GetAdapterInfo();
    EXPECT_FALSE(info.vendor.empty());
    EXPECT_FALSE(info.renderer.empty());
    EXPECT_GE(info.major * 10 + info.minor, 33) << info.version;
    int w, h;
    e.window.GetDrawableSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_TRUE(e.window.SetMode(true, 400, 300));
    e.window.GetDrawableSize(w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    DisplayMode desktop;
    EXPECT_TRUE(GetDesktopMode(desktop));
    EXPECT_GT(desktop.width, 0);
    for (const DisplayMode& m : ListDisplayModes())
        EXPECT_GT(m.width * m.height, 0);
}

TEST(GlPlatform, ClearCoversTheViewportOnly)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    d.SetViewport(Viewport{0, 0, 64, 64, 0, 1});
    d.Clear(ClearTarget | ClearZBuffer, 0xFF000000, 1.0f);
    // Rows counted from the top: 16 rows from the top edge.
    d.SetViewport(Viewport{8, 16, 10, 4, 0, 1});
    d.Clear(ClearTarget, 0xFFFF0000, 1.0f);
    EXPECT_EQ(ReadPixel(d, 8, 64 - 17), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(d, 17, 64 - 20), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(d, 18, 64 - 17), 0xFF000000u);
    EXPECT_EQ(ReadPixel(d, 8, 64 - 21), 0xFF000000u);
}

// Texture-stage operations against a texture of colour (R 200, G 100, B 0,
// A 255) and a vertex colour of (R 50, G 50, B 50, A 128).
TEST(GlPlatform, StageCombineOperations)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    const uint32_t texel = 0xFFC86400;
    const unsigned tex = d.CreateTextureBGRA(1, 1, &texel, true);
    ASSERT_NE(tex, 0u);
    d.SetViewport(Viewport{0, 0, 64, 64, 0, 1});
    d.SetRenderState(RenderState::ZEnable, 0);
    d.SetRenderState(RenderState::Lighting, 0);
    d.SetRenderState(RenderState::CullMode, CullNone);
    d.SetRenderState(RenderState::AlphaBlendEnable, 0);
    d.SetRenderState(RenderState::TextureFactor, 0xFF0000FF);
    d.SetTexture(0, tex);
    struct Case
    {
        uint32_t op, arg1, arg2;
        uint32_t expect;   // 0x00RRGGBB
    } cases[] = {
        {OpSelectArg1, ArgTexture, ArgCurrent, 0xC86400},
        {OpSelectArg2, ArgTexture, ArgCurrent, 0x323232},
        {OpSelectArg1, ArgTFactor, ArgCurrent, 0x0000FF},
        {OpModulate, ArgCurrent, ArgTexture, 0x271400},               // 50·200/255, 50·100/255
        {OpAdd, ArgCurrent, ArgTexture, 0xFA9632},
        {OpSubtract, ArgTexture, ArgCurrent, 0x963200},
        {OpModulate, ArgCurrent, ArgTexture | ArgComplement, 0x0B1E32},  // 50·(255 − t)/255
        {OpBlendDiffuseAlpha, ArgTexture, ArgCurrent, 0x7D4919},      // t·0.5 + c·0.5
        {OpDisable, ArgTexture, ArgCurrent, 0x323232},                // the vertex colour
    };
    for (const Case& c : cases) {
        d.SetTextureStageState(0, StageState::ColorOp, c.op);
        d.SetTextureStageState(0, StageState::ColorArg1, c.arg1);
        d.SetTextureStageState(0, StageState::ColorArg2, c.arg2);
        d.SetTextureStageState(0, StageState::AlphaOp, OpSelectArg1);
        d.SetTextureStageState(0, StageState::AlphaArg1, ArgCurrent);
        DrawFullQuad(d, 0x80323232);
        const uint32_t p = ReadPixel(d, 32, 32);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((c.expect >> shift) & 0xFF), 2)
                << "op " << c.op << " channel " << shift << " got " << std::hex << p;
    }
    d.DeleteTexture(tex);
    EXPECT_EQ(d.GetTexture(0), 0u);
}

// Offscreen surfaces are drawn mirrored on the GL side: what lands at the top
// of clip space is their first row, as in the back buffer's rows from the top.
TEST(GlPlatform, SurfaceRowsRunFromTheTop)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    SurfaceIds s;
    ASSERT_TRUE(d.CreateSurface(16, 8, s));
    d.SetRenderSurface(&s);
    EXPECT_TRUE(d.IsDrawingToSurface());
    d.SetViewport(Viewport{0, 0, 16, 8, 0, 1});
    d.Clear(ClearTarget | ClearZBuffer, 0xFF000000, 1.0f);
    d.SetTextureStageState(0, StageState::ColorOp, OpDisable);
    d.SetRenderState(RenderState::ZEnable, 0);
    d.SetRenderState(RenderState::AlphaBlendEnable, 0);
    d.SetRenderState(RenderState::Lighting, 0);
    d.SetRenderState(RenderState::CullMode, CullNone);
    // The upper quarter of clip space (y from 0.5 to 1): rows 0 and 1.
    const V q[4] = {{-1, 0.5f, 0.5f, 0xFFFF0000, 0, 0}, {1, 0.5f, 0.5f, 0xFFFF0000, 1, 0},
                    {-1, 1, 0.5f, 0xFFFF0000, 0, 1}, {1, 1, 0.5f, 0xFFFF0000, 1, 1}};
    d.SetVertexFormat(FvfEngineVertex);
    d.DrawUP(Primitive::TriangleStrip, 2, q, sizeof(V));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(d.ReadSurface(s, 0, 0, 1, 8, rgba));
    EXPECT_EQ(rgba[0 * 4], 255);
    EXPECT_EQ(rgba[1 * 4], 255);
    EXPECT_EQ(rgba[2 * 4], 0);
    EXPECT_EQ(rgba[7 * 4], 0);
    d.SetRenderSurface(nullptr);
    EXPECT_FALSE(d.IsDrawingToSurface());
    d.ReleaseSurface(s);
    EXPECT_EQ(s.framebuffer, 0u);
}

namespace {

// The 64 x 64 back buffer, rows from the bottom.
std::vector<uint8_t> ReadAll(GlDevice& d)
{
    std::vector<uint8_t> rgba;
    d.ReadBackBuffer(0, 0, 64, 64, rgba);
    return rgba;
}

// How two readings of the 64 x 64 back buffer differ: the colour values
// that differ, the largest difference and the first pixel that differs.
struct Difference
{
    int values = 0, most = 0, at = -1;
};

Difference Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            ++d.values;
            if (d.at < 0)
                d.at = int(i / 4);
            d.most = std::max(d.most, std::abs(int(a[i]) - int(b[i])));
        }
    return d;
}

std::ostream& operator<<(std::ostream& out, const Difference& d)
{
    return out << "largest difference " << d.most << ", first at (" << d.at % 64 << ", " << d.at / 64 << ")";
}

// The 2D states the engine draws pictures with: blending by the source's
// alpha, the alpha test that drops clear pixels, linear sampling, no depth.
void PictureStates(GlDevice& d)
{
    d.SetViewport(Viewport{0, 0, 64, 64, 0, 1});
    d.SetRenderState(RenderState::Lighting, 0);
    d.SetRenderState(RenderState::CullMode, CullNone);
    d.SetRenderState(RenderState::ZEnable, 0);
    d.SetRenderState(RenderState::ZWriteEnable, 0);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    d.SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
    d.SetRenderState(RenderState::AlphaTestEnable, 1);
    d.SetRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
    d.SetRenderState(RenderState::AlphaRef, 1);
    d.SetTextureStageState(0, StageState::ColorOp, OpModulate);
    d.SetTextureStageState(0, StageState::ColorArg1, ArgTexture);
    d.SetTextureStageState(0, StageState::ColorArg2, ArgCurrent);
    d.SetTextureStageState(0, StageState::AlphaOp, OpModulate);
    d.SetTextureStageState(0, StageState::AlphaArg1, ArgTexture);
    d.SetTextureStageState(0, StageState::AlphaArg2, ArgCurrent);
    d.SetTextureStageState(0, StageState::MagFilter, FilterLinear);
    d.SetTextureStageState(0, StageState::MinFilter, FilterLinear);
}

// A quad from (x0, y0) to (x1, y1) in clip space, one colour.
void DrawQuad(GlDevice& d, float x0, float y0, float x1, float y1, uint32_t color)
{
    const V q[4] = {{x0, y0, 0.5f, color, 0, 0}, {x1, y0, 0.5f, color, 1, 0}, {x0, y1, 0.5f, color, 0, 1},
                    {x1, y1, 0.5f, color, 1, 1}};
    d.SetVertexFormat(FvfEngineVertex);
    d.DrawUP(Primitive::TriangleStrip, 2, q, sizeof(V));
}

std::vector<uint32_t> Texels(int count, uint32_t alphaMask, unsigned seed)
{
    std::vector<uint32_t> texels(static_cast<size_t>(count));
    for (uint32_t& t : texels) {
        seed = seed * 1103515245u + 12345u;
        t = (seed >> 4) | alphaMask;
    }
    return texels;
}

} // namespace

// Drawing an opaque texture or colour leaves blending and the alpha test
// out, and these and one colour without a texture go to the framebuffer
// without depth until the frame's first draw that does not: the pixels are
// those of the plain blended draws into the framebuffer with depth.
TEST(GlPlatform, OpaqueAndFlatDrawsGiveThePixelsOfTheBlendedDraw)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    const std::vector<uint32_t> under = Texels(32 * 32, 0x00000000, 7), over = Texels(8 * 8, 0xFF000000, 11);
    const unsigned background = d.CreateTextureBGRA(32, 32, under.data(), true);
    const unsigned picture = d.CreateTextureBGRA(8, 8, over.data(), true);
    ASSERT_NE(background, 0u);
    ASSERT_NE(picture, 0u);
    // Draws the scene; `reference` marks the picture as not opaque and lets
    // every draw test depth (always passing), which keeps them all on the
    // plain path.
    auto scene = [&](bool reference) {
        PictureStates(d);
        d.Clear(ClearTarget | ClearZBuffer, 0xFF203040, 1.0f);
        if (reference) {
            d.SetRenderState(RenderState::ZEnable, 1);
            d.SetRenderState(RenderState::ZWriteEnable, 1);
            d.SetRenderState(RenderState::ZFunc, CmpAlways);
        }
        // What the fast path draws, where there is no depth buffer: an
        // opaque picture, then one-colour quads over it.
        d.SetTextureOpaque(picture, !reference);
        d.SetTexture(0, picture);
        DrawQuad(d, -0.5f, -0.5f, 0.5f, 0.5f, 0xFFC08040);   // magnified four times, tinted
        DrawQuad(d, 0.5f, 0.5f, 1.0f, 1.0f, 0xFFFFFFFF);
        d.SetTexture(0, 0);
        d.SetTextureStageState(0, StageState::ColorOp, OpDisable);
        // An opaque colour: the reference blends it by one instead of by
        // its alpha, the same pixels on the plain path.
        if (reference)
            d.SetRenderState(RenderState::SrcBlend, BlendOne);
        DrawQuad(d, 0.3f, -0.95f, 0.95f, -0.6f, 0xFF5599CC);
        d.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        DrawQuad(d, -0.9f, 0.1f, 0.2f, 0.8f, 0x80336699);    // laid over by its alpha
        d.SetRenderState(RenderState::DestBlend, BlendOne);
        DrawQuad(d, -0.2f, -0.9f, 0.9f, 0.3f, 0x40FFEEDD);   // added
        d.SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        // Then the plain path, over what the fast one drew: half-clear
        // texels, point-sampled and magnified under colours that vary from
        // corner to corner, and a one-colour quad after them.
        d.SetTextureStageState(0, StageState::ColorOp, OpModulate);
        d.SetTexture(0, background);
        d.SetTextureStageState(0, StageState::MagFilter, FilterPoint);
        d.SetTextureStageState(0, StageState::MinFilter, FilterPoint);
        const V shaded[4] = {{-1.0f, -0.3f, 0.5f, 0xFF20C040, 0, 0}, {0.45f, -0.3f, 0.5f, 0x80FF8000, 1, 0},
                             {-1.0f, 0.9f, 0.5f, 0xC00040FF, 0, 1}, {0.45f, 0.9f, 0.5f, 0xFFFFFFFF, 1, 1}};
        d.DrawUP(Primitive::TriangleStrip, 2, shaded, sizeof(V));
        d.SetTextureStageState(0, StageState::MagFilter, FilterLinear);
        d.SetTextureStageState(0, StageState::MinFilter, FilterLinear);
        d.SetTexture(0, 0);
        d.SetTextureStageState(0, StageState::ColorOp, OpDisable);
        DrawQuad(d, 0.6f, -0.2f, 0.9f, 0.9f, 0x9010E0A0);
        return ReadAll(d);
    };
    const std::vector<uint8_t> fast = scene(false), plain = scene(true);
    ASSERT_EQ(fast.size(), size_t(64 * 64 * 4));
    const Difference diff = Differing(fast, plain);
    EXPECT_EQ(diff.values, 0) << diff;
    d.SetRenderState(RenderState::ZEnable, 0);
    d.SetRenderState(RenderState::ZWriteEnable, 0);
    d.DeleteTexture(background);
    d.DeleteTexture(picture);
}

// What is not opaque is blended: a texture with one clear texel (it lets
// the background through), an opaque texture under a vertex colour whose
// alpha is not full, and a one-colour quad of such a colour.
TEST(GlPlatform, APictureWithAClearTexelOrAHalfClearColourIsBlended)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    std::vector<uint32_t> texels(4 * 4, 0xFF00FF00);
    texels[0] = 0x0000FF00;   // the bottom-left texel is clear
    const unsigned holed = d.CreateTextureBGRA(4, 4, texels.data(), true);
    const std::vector<uint32_t> solid(4 * 4, 0xFF00FF00);
    const unsigned opaque = d.CreateTextureBGRA(4, 4, solid.data(), true);
    PictureStates(d);
    d.SetTextureStageState(0, StageState::AddressU, AddressClamp);
    d.SetTextureStageState(0, StageState::AddressV, AddressClamp);
    d.Clear(ClearTarget | ClearZBuffer, 0xFFFF0000, 1.0f);
    d.SetTexture(0, holed);
    DrawQuad(d, -1, -1, 0, 0, 0xFFFFFFFF);   // 32 x 32 pixels, 8 x 8 a texel
    EXPECT_EQ(ReadPixel(d, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(d, 20, 20), 0xFF00FF00u);
    d.SetTexture(0, opaque);
    DrawQuad(d, 0, 0, 1, 1, 0x80FFFFFF);
    const uint32_t mixed = ReadPixel(d, 48, 48);
    EXPECT_NEAR(int((mixed >> 16) & 0xFF), 127, 2) << std::hex << mixed;
    EXPECT_NEAR(int((mixed >> 8) & 0xFF), 128, 2) << std::hex << mixed;
    // A one-colour quad whose alpha is not full, over the red corner.
    d.SetTexture(0, 0);
    d.SetTextureStageState(0, StageState::ColorOp, OpDisable);
    DrawQuad(d, -1, -1, -0.5f, -0.5f, 0x800000FF);
    const uint32_t shaded = ReadPixel(d, 1, 1);
    EXPECT_NEAR(int((shaded >> 16) & 0xFF), 127, 2) << std::hex << shaded;
    EXPECT_NEAR(int(shaded & 0xFF), 128, 2) << std::hex << shaded;
    d.SetTextureStageState(0, StageState::ColorOp, OpModulate);
    d.SetTextureStageState(0, StageState::AddressU, AddressWrap);
    d.SetTextureStageState(0, StageState::AddressV, AddressWrap);
    d.DeleteTexture(holed);
    d.DeleteTexture(opaque);
}

// A quad of window pixels [x0, x1) x [y0, y1) (the device's clip space has
// pixel centres on whole coordinates) with texture coordinates u0..u1 and
// v0..v1 across it, drawn as a strip, or indexed as a list.
std::array<V, 4> PixelCorners(float x0, float y0, float x1, float y1, float u0, float u1, float v0, float v1,
                              uint32_t color, float viewport = 64.0f)
{
    auto clip = [viewport](float pixel) { return (pixel - 0.5f) / (viewport / 2.0f) - 1.0f; };
    return {{{clip(x0), clip(y0), 0.5f, color, u0, v0}, {clip(x1), clip(y0), 0.5f, color, u1, v0},
             {clip(x0), clip(y1), 0.5f, color, u0, v1}, {clip(x1), clip(y1), 0.5f, color, u1, v1}}};
}

void DrawPixels(GlDevice& d, float x0, float y0, float x1, float y1, float u0, float u1, float v0, float v1,
                uint32_t color, bool indexed)
{
    const std::array<V, 4> q = PixelCorners(x0, y0, x1, y1, u0, u1, v0, v1, color);
    d.SetVertexFormat(FvfEngineVertex);
    if (indexed) {
        const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
        d.DrawIndexedUP(Primitive::TriangleList, 4, 2, list, q.data(), sizeof(V));
    } else {
        d.DrawUP(Primitive::TriangleStrip, 2, q.data(), sizeof(V));
    }
}

// A picture at its own size on whole pixels is sampled at the nearest texel
// (linear filtering weighs no neighbour there): its pixels are those of the
// same draws made with linear filtering (indexed draws are not looked at) -
// at whole-pixel offsets, mirrored, under a texture transform that leaves
// the coordinates alone, opaque on the fast path and half clear blended.
// A picture half a pixel off or magnified stays linearly filtered, also
// right after one that was not.
TEST(GlPlatform, APictureOnWholePixelsGivesThePixelsOfLinearFiltering)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    const std::vector<uint32_t> clear = Texels(16 * 8, 0x00000000, 5), solid = Texels(8 * 8, 0xFF000000, 9);
    const unsigned varied = d.CreateTextureBGRA(16, 8, clear.data(), true);
    const unsigned opaque = d.CreateTextureBGRA(8, 8, solid.data(), true);
    ASSERT_NE(varied, 0u);
    ASSERT_NE(opaque, 0u);
    auto scene = [&](bool indexed) {
        PictureStates(d);
        d.SetRenderState(RenderState::AlphaRef, 0);   // every texel drawn, however clear
        d.Clear(ClearTarget | ClearZBuffer, 0xFF203040, 1.0f);
        d.SetTexture(0, opaque);
        DrawPixels(d, 0, 0, 8, 8, 0, 1, 0, 1, 0xFFFFFFFF, indexed);        // the frame's background: fast path
        d.SetTexture(0, varied);
        DrawPixels(d, 3, 10, 19, 18, 0, 1, 0, 1, 0xFFFFFFFF, indexed);
        DrawPixels(d, 40, 2, 56, 10, 1, 0, 1, 0, 0xC0FFFFFF, indexed);     // turned over both ways
        DrawPixels(d, 20, 20, 28, 28, 0.25f, 0.75f, 0, 1, 0xFFFFFFFF, indexed);   // part of it
        d.SetTextureStageState(0, StageState::TransformFlags, TtffCount2);
        DrawPixels(d, 30, 30, 46, 38, 0, 1, 0, 1, 0xFFFFFFFF, indexed);
        d.SetTextureStageState(0, StageState::TransformFlags, TtffDisable);
        d.SetTexture(0, opaque);
        DrawPixels(d, 50, 40, 58, 48, 0, 1, 0, 1, 0xFFFFFFFF, indexed);
        return ReadAll(d);
    };
    const std::vector<uint8_t> whole = scene(false), linear = scene(true);
    ASSERT_EQ(whole.size(), size_t(64 * 64 * 4));
    const Difference diff = Differing(whole, linear);
    EXPECT_EQ(diff.values, 0) << diff;

    // Black and white texels side by side: half a pixel off, or magnified,
    // the pixels between them are grey.
    const uint32_t stripes[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    const unsigned striped = d.CreateTextureBGRA(4, 1, stripes, true);
    ASSERT_NE(striped, 0u);
    auto grey = [](uint32_t pixel) {
        const int g = int((pixel >> 8) & 0xFF);
        return g > 40 && g < 215;
    };
    PictureStates(d);
    d.Clear(ClearTarget | ClearZBuffer, 0xFF000000, 1.0f);
    d.SetTexture(0, striped);
    d.SetTextureStageState(0, StageState::AddressU, AddressClamp);
    // Bands the height of the buffer: whole texels, half a pixel to the
    // right, four times as wide.
    DrawPixels(d, 0, 0, 4, 64, 0, 1, 0, 1, 0xFFFFFFFF, false);
    DrawPixels(d, 8.5f, 0, 12.5f, 64, 0, 1, 0, 1, 0xFFFFFFFF, false);
    DrawPixels(d, 16, 0, 32, 64, 0, 1, 0, 1, 0xFFFFFFFF, false);
    for (int x = 0; x < 4; ++x)
        EXPECT_FALSE(grey(ReadPixel(d, x, 30))) << x;
    EXPECT_TRUE(grey(ReadPixel(d, 10, 30))) << std::hex << ReadPixel(d, 10, 30);
    int greys = 0;
    for (int x = 16; x < 32; ++x)
        greys += grey(ReadPixel(d, x, 30)) ? 1 : 0;
    EXPECT_GE(greys, 4);
    d.SetTextureStageState(0, StageState::AddressU, AddressWrap);
    d.DeleteTexture(varied);
    d.DeleteTexture(opaque);
    d.DeleteTexture(striped);
}

// A quad in pixels as the batch takes it (corners 0, 1, 2, 2, 1, 3), or
// drawn on its own while batching is off.
void BatchPixels(GlDevice& d, float x0, float y0, float x1, float y1, float u0, float u1, float v0, float v1,
                 uint32_t color, float viewport = 64.0f)
{
    const std::array<V, 4> c = PixelCorners(x0, y0, x1, y1, u0, u1, v0, v1, color, viewport);
    const V q[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
    d.SetVertexFormat(FvfEngineVertex);
    if (void* room = d.BatchVertices(6))
        std::memcpy(room, q, sizeof q);
    else
        d.DrawUP(Primitive::TriangleList, 2, q, sizeof(V));
}

// Batched pictures on whole pixels leave out the 8 x 8 blocks of their
// texture that are all clear where a clear texel changes nothing, and a
// batched quad with clear corners is left out whole: the pixels are those
// of the same quads drawn one by one, in fewer fragments. Covered: whole
// and part of the texture, mirrored, next to a magnified quad in the same
// batch, added by their alpha, and thrown away by the alpha test alone.
// Where a clear texel or corner does count (premultiplied blending, depth
// written) nothing is left out. A texture said to have changed is drawn
// whole again.
TEST(GlPlatform, BatchedPicturesLeaveOutTheirClearBlocks)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    // Clear texels with colour bits set, and a few islands that show: a
    // 5 x 3 opaque patch, a half-clear texel and one corner texel.
    std::vector<uint32_t> texels = Texels(32 * 32, 0x00000000, 13);
    for (uint32_t& t : texels)
        t &= 0x00FFFFFF;
    for (int y = 4; y < 7; ++y)
        for (int x = 9; x < 14; ++x)
            texels[size_t(y * 32 + x)] |= 0xFF000000;
    texels[20 * 32 + 3] |= 0x80000000;
    texels[31 * 32 + 31] |= 0xFF000000;
    const unsigned sparse = d.CreateTextureBGRA(32, 32, texels.data(), true);
    ASSERT_NE(sparse, 0u);
    auto scene = [&](bool batched, uint64_t* fragments) {
        PictureStates(d);
        d.SetRenderState(RenderState::AlphaTestEnable, 0);
        d.Clear(ClearTarget | ClearZBuffer, 0xFF406080, 1.0f);
        d.SetBatching(batched);
        d.SetTexture(0, sparse);
        if (fragments)
            d.BeginFragmentCount();
        BatchPixels(d, 2, 3, 34, 35, 0, 1, 0, 1, 0xFFFFFFFF);
        BatchPixels(d, 30, 30, 62, 62, 1, 0, 1, 0, 0xC0FFFFFF);          // turned over both ways
        BatchPixels(d, 40, 0, 64, 24, 0, 1, 0, 1, 0xFFFFFFFF);           // magnified: drawn whole
        BatchPixels(d, 36, 2, 52, 18, 0.25f, 0.75f, 0, 0.5f, 0xFFFFFFFF);  // part of it
        BatchPixels(d, 0, 0, 64, 64, 0, 1, 0, 1, 0x00FFFFFF);            // faded out: nothing
        d.SetRenderState(RenderState::DestBlend, BlendOne);
        BatchPixels(d, 10, 40, 42, 72, 0, 1, 0, 1, 0xFFFFFFFF);
        d.SetRenderState(RenderState::AlphaBlendEnable, 0);
        d.SetRenderState(RenderState::AlphaTestEnable, 1);
        BatchPixels(d, 20, 14, 52, 46, 0, 1, 0, 1, 0xFFFFFFFF);
        d.FlushBatch();
        if (fragments)
            *fragments = d.EndFragmentCount();
        // Premultiplied: a clear texel adds its colour, under clear corners too.
        d.SetRenderState(RenderState::AlphaTestEnable, 0);
        d.SetRenderState(RenderState::AlphaBlendEnable, 1);
        d.SetRenderState(RenderState::SrcBlend, BlendOne);
        d.SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        BatchPixels(d, 0, 32, 32, 64, 0, 1, 0, 1, 0x00FFFFFF);
        // Depth written under a clear texel hides what comes after.
        d.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        d.SetRenderState(RenderState::ZEnable, 1);
        d.SetRenderState(RenderState::ZWriteEnable, 1);
        d.SetRenderState(RenderState::ZFunc, CmpLessEqual);
        BatchPixels(d, 24, 24, 56, 56, 0, 1, 0, 1, 0xFFFFFFFF);
        d.SetTexture(0, 0);
        const V cover[4] = {{-1, -1, 0.8f, 0xFFFF0000, 0, 0}, {1, -1, 0.8f, 0xFFFF0000, 1, 0},
                            {-1, 1, 0.8f, 0xFFFF0000, 0, 1}, {1, 1, 0.8f, 0xFFFF0000, 1, 1}};
        d.SetVertexFormat(FvfEngineVertex);
        d.DrawUP(Primitive::TriangleStrip, 2, cover, sizeof(V));
        d.SetRenderState(RenderState::ZEnable, 0);
        d.SetRenderState(RenderState::ZWriteEnable, 0);
        d.SetBatching(true);
        return ReadAll(d);
    };
    uint64_t trimmedCount = 0, wholeCount = 0;
    const std::vector<uint8_t> trimmed = scene(true, &trimmedCount), reference = scene(false, &wholeCount);
    ASSERT_EQ(trimmed.size(), size_t(64 * 64 * 4));
    const Difference diff = Differing(trimmed, reference);
    EXPECT_EQ(diff.values, 0) << diff;
    // The islands show, and the clear texels added their colour.
    EXPECT_EQ(ReadPixel(d, 2 + 11, 3 + 5) >> 24, 0xFFu);
    if (trimmedCount == 0 || wholeCount == 0)
        GTEST_SKIP() << "GL cannot count fragments here";
    const long long few = d.FragmentCount(trimmedCount, true), all = d.FragmentCount(wholeCount, true);
    EXPECT_LT(few * 2, all) << few << " of " << all;

    // Told that its texels changed, the texture is drawn whole.
    d.SetTextureOpaque(sparse, false);
    PictureStates(d);
    d.Clear(ClearTarget | ClearZBuffer, 0xFF000000, 1.0f);
    d.SetTexture(0, sparse);
    d.BeginFragmentCount();
    BatchPixels(d, 2, 3, 34, 35, 0, 1, 0, 1, 0xFFFFFFFF);
    d.FlushBatch();
    const uint64_t again = d.EndFragmentCount();
    EXPECT_GE(d.FragmentCount(again, true), 32 * 32);
    d.DeleteTexture(sparse);
}

// A batched opaque picture at its own size on whole pixels (its first row
// on top: clip space's y grows upwards), drawn before anything but clears
// and backgrounds, is copied into the target: the pixels are those of the
// same quads drawn (the texture not said to be opaque), and none of its
// fragments is shaded. Covered: the whole texture, a part of it, ones
// reaching out of the target on either side or out of the viewport, into
// the back buffer and into a surface. A tinted one, one turned over, one
// half a pixel off and one after a blended picture are drawn.
TEST(GlPlatform, OpaquePicturesOnWholePixelsAreCopiedAtTheFrameStart)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    const std::vector<uint32_t> texels = Texels(32 * 32, 0xFF000000, 17), halfClear = Texels(16 * 16, 0x80000000, 19);
    const unsigned picture = d.CreateTextureBGRA(32, 32, texels.data(), true);
    const unsigned soft = d.CreateTextureBGRA(16, 16, halfClear.data(), true);
    SurfaceIds surface;
    ASSERT_TRUE(d.CreateSurface(64, 64, surface));
    auto scene = [&](bool opaque, bool onSurface, long long& shaded) {
        d.Present();   // a frame of its own
        if (onSurface)
            d.SetRenderSurface(&surface);
        PictureStates(d);
        d.Clear(ClearTarget | ClearZBuffer, 0xFF406080, 1.0f);
        d.SetTextureOpaque(picture, opaque);
        d.SetTexture(0, picture);
        d.BeginFragmentCount();
        BatchPixels(d, 4, 6, 36, 38, 0, 1, 1, 0, 0xFFFFFFFF);
        BatchPixels(d, 40, 2, 56, 10, 0.25f, 0.75f, 0.75f, 0.5f, 0xFFFFFFFF);
        BatchPixels(d, 48, 40, 80, 72, 0, 1, 1, 0, 0xFFFFFFFF);
        BatchPixels(d, -20, -24, 12, 8, 0, 1, 1, 0, 0xFFFFFFFF);
        d.FlushBatch();
        // A viewport of 32 x 32 pixels from (16, 16): what lies outside it is not drawn.
        d.SetViewport(Viewport{16, 16, 32, 32, 0, 1});
        BatchPixels(d, 20, -12, 52, 20, 0, 1, 1, 0, 0xFFFFFFFF, 32.0f);
        d.FlushBatch();
        d.SetViewport(Viewport{0, 0, 64, 64, 0, 1});
        const uint64_t count = d.EndFragmentCount();
        BatchPixels(d, 10, 44, 42, 76, 0, 1, 1, 0, 0xFFC08040);
        d.FlushBatch();
        BatchPixels(d, 30, 20, 62, 52, 1, 0, 0, 1, 0xFFFFFFFF);
        d.FlushBatch();
        BatchPixels(d, 0.5f, 30, 32.5f, 62, 0, 1, 1, 0, 0xFFFFFFFF);
        d.SetTexture(0, soft);
        BatchPixels(d, 20, 0, 36, 16, 0, 1, 0, 1, 0xFFFFFFFF);
        d.SetTexture(0, picture);
        BatchPixels(d, 2, 30, 34, 62, 0, 1, 1, 0, 0xFFFFFFFF);
        d.FlushBatch();
        shaded = count ? d.FragmentCount(count, true) : -1;
        std::vector<uint8_t> rgba;
        if (onSurface) {
            d.ReadSurface(surface, 0, 0, 64, 64, rgba);
            d.SetRenderSurface(nullptr);
        } else {
            rgba = ReadAll(d);
        }
        return rgba;
    };
    for (const bool onSurface : {false, true}) {
        SCOPED_TRACE(onSurface ? "surface" : "back buffer");
        long long copiedShaded = 0, drawnShaded = 0;
        const std::vector<uint8_t> copied = scene(true, onSurface, copiedShaded),
                                   drawn = scene(false, onSurface, drawnShaded);
        ASSERT_EQ(copied.size(), size_t(64 * 64 * 4));
        const Difference diff = Differing(copied, drawn);
        EXPECT_EQ(diff.values, 0) << diff;
        if (copiedShaded >= 0 && drawnShaded >= 0) {
            EXPECT_EQ(copiedShaded, 0);
            EXPECT_GE(drawnShaded, 32 * 32);
        }
    }
    d.ReleaseSurface(surface);
    d.DeleteTexture(picture);
    d.DeleteTexture(soft);
}

// Fragments counted between the two calls: a quad over the whole back
// buffer shades its 4096 pixels (and a few more along the diagonal, where
// GL shades pixels in blocks of four), one over a quarter a quarter as
// many, though both are opaque; a count four counts old is gone.
TEST(GlPlatform, FragmentCountsOfADrawing)
{
    GlEnv& e = Env();
    ASSERT_TRUE(e.ok) << e.error;
    GlDevice& d = e.device;
    const std::vector<uint32_t> solid(4 * 4, 0xFF00FF00);
    const unsigned opaque = d.CreateTextureBGRA(4, 4, solid.data(), true);
    PictureStates(d);
    d.Clear(ClearTarget | ClearZBuffer, 0xFF000000, 1.0f);
    d.SetTexture(0, opaque);
    d.BeginFragmentCount();
    DrawQuad(d, -1, -1, 1, 1, 0xFFFFFFFF);
    const uint64_t first = d.EndFragmentCount();
    if (first == 0)
        GTEST_SKIP() << "GL cannot count fragments here";
    const long long whole = d.FragmentCount(first, true);
    EXPECT_GE(whole, 4096);
    EXPECT_LE(whole, 4096 + 2 * 64 * 4);
    d.BeginFragmentCount();
    DrawQuad(d, -1, -1, 0, 0, 0xFFFFFFFF);
    const uint64_t second = d.EndFragmentCount();
    const long long quarter = d.FragmentCount(second, true);
    EXPECT_GE(quarter, 1024);
    EXPECT_LE(quarter, 1024 + 2 * 32 * 4);
    for (int i = 0; i < 3; ++i) {
        d.BeginFragmentCount();
        d.EndFragmentCount();
    }
    EXPECT_EQ(d.FragmentCount(first, true), -1);
    EXPECT_EQ(d.FragmentCount(second, true), quarter);
    d.DeleteTexture(opaque);
}

// GL belongs to the thread that opened the device: in the builds that check
// it, a call from another thread ends a program whose environment asks for
// it (HM_GL_THREAD_ABORT=1, as the tests have it) at once and names the
// call; the owning thread's calls go on as ever.
TEST(GlPlatformDeathTest, ACallFromAnotherThreadEndsTheProgram)
{
#if !(defined(HM_GL_THREAD_CHECK) && HM_GL_THREAD_CHECK)
    GTEST_SKIP() << "built without HM_GL_THREAD_CHECK";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("HM_GL_THREAD_ABORT", "1", 1);
    struct Case
    {
        const char* call;
        void (*run)(GlDevice&);
    };
    const Case cases[] = {
        {"SetRenderState", [](GlDevice& d) { d.SetRenderState(RenderState::ZEnable, 0); }},
        {"Clear", [](GlDevice& d) { d.Clear(ClearTarget, 0xFF000000, 1.0f); }},
        {"GetRenderState", [](GlDevice& d) { (void)d.GetRenderState(RenderState::ZEnable); }},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(
            {
                GlEnv& e = Env();
                if (!e.ok)
                    std::_Exit(3);
                e.device.Clear(ClearTarget, 0xFF000000, 1.0f);
                std::thread other([&e, &c] { c.run(e.device); });
                other.join();
                std::_Exit(0);
            },
            std::string("GL device: ") + c.call + " was called on a thread that does not own the GL context")
            << c.call;
}

// A player's game (no HM_GL_THREAD_ABORT): the first call from another
// thread is written to the log and to the error output, later ones are
// not, and the game goes on drawing on its own thread.
TEST(GlPlatformDeathTest, InAPlayersGameACallFromAnotherThreadIsLoggedOnceAndTheGameGoesOn)
{
#if !(defined(HM_GL_THREAD_CHECK) && HM_GL_THREAD_CHECK)
    GTEST_SKIP() << "built without HM_GL_THREAD_CHECK";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("HM_GL_THREAD_ABORT");
            filestest::LogCapture log;
            GlEnv& e = Env();
            if (!e.ok)
                std::_Exit(3);
            std::thread other([&e] {
                e.device.SetRenderState(RenderState::ZEnable, 0);
                (void)e.device.GetRenderState(RenderState::ZEnable);
            });
            other.join();
            e.device.Clear(ClearTarget, 0xFF000000, 1.0f);
            const int logged = testsupport::Count(log.Text(), "does not own the GL context");
            std::_Exit(logged == 1 ? 0 : 10 + logged);
        },
        ::testing::ExitedWithCode(0),
        "GL device: SetRenderState was called on a thread that does not own the GL context");
}
