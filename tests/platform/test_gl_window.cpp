// The GL side of the platform layer: window and context, adapter strings,
// display modes, and the drawing device's texture-stage combine.
#include "platform/GlDevice.h"
#include "platform/GlWindow.h"

#include <gtest/gtest.h>

#include <cstring>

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
