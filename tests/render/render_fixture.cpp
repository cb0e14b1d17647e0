/*
 * Gives render tests one shared window, device and log, with helpers that set texture state and
 * read pixels back. SetUp calls EnsureDevice, which reuses a device that already exists, then
 * restores a known drawing state and opens a scene with a 2D pass. TearDown closes both in reverse
 * order and presents the frame, so pixels are to be read within the test body.
 */
#include "RenderFixture.h"

#include "core/Log.h"
#include "render/Draw2D.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rtest {

namespace {
Platform::GlWindow* g_window = nullptr;
std::string g_logPath;
}

void EnsureDevice()
{
    // The process id in the name keeps test programs running side by side from sharing a log.
    if (g_logPath.empty()) {
        g_logPath = "/tmp/hm_render_test_" + std::to_string(getpid()) + ".htm";
        appLog.Open(g_logPath, true);
        std::atexit([] {
            appLog.Open("/dev/null", false);   // the log's closing line goes nowhere
            std::remove(g_logPath.c_str());
        });
    } else if (appLog.GetPath() != g_logPath) {
        appLog.Open(g_logPath, false);   // another fixture pointed the log elsewhere
    }
    renderDevice.SetLogicalSize(1024, 768);
    if (renderDevice.IsCreated())
        return;   // made by another fixture of this program
    g_window = new Platform::GlWindow();
    ASSERT_TRUE(g_window->Open("render test", 1024, 768, true)) << g_window->LastError();
    renderDevice.Create(1024, 768, g_window);
}

std::string LogText()
{
    std::ifstream in(g_logPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Packs the R, G, B, A bytes as 0xAARRGGBB: 10 20 30 FF becomes 0xFF102030. A failed read gives 0,
// the same as transparent black.
uint32_t Pixel(int x, int y)
{
    std::vector<uint8_t> p;
    renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
    if (p.size() < 4)
        return 0;
    return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

Rgba PixelRgba(int x, int y)
{
    const uint32_t c = Pixel(x, y);
    return Rgba{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24)};
}

// With the first stage disabled, the vertex colour reaches the screen unmodified.
void UseVertexColour()
{
    using namespace Platform;
    GlDevice& gl = renderDevice.GetDevice();
    gl.SetTexture(0, 0);
    gl.SetTextureStageState(0, StageState::ColorOp, OpDisable);
}

// Multiplies texture and vertex colour, so white vertices show the texels as stored. Point
// filtering and clamping keep neighbouring or opposite texels from mixing in.
void UseTexture(unsigned texture)
{
    using namespace Platform;
    GlDevice& gl = renderDevice.GetDevice();
    gl.SetTexture(0, texture);
    gl.SetTextureStageState(0, StageState::ColorOp, OpModulate);
    gl.SetTextureStageState(0, StageState::ColorArg1, ArgCurrent);
    gl.SetTextureStageState(0, StageState::ColorArg2, ArgTexture);
    gl.SetTextureStageState(0, StageState::AlphaOp, OpModulate);
    gl.SetTextureStageState(0, StageState::AlphaArg1, ArgCurrent);
    gl.SetTextureStageState(0, StageState::AlphaArg2, ArgTexture);
    gl.SetTextureStageState(0, StageState::AddressU, AddressClamp);
    gl.SetTextureStageState(0, StageState::AddressV, AddressClamp);
    gl.SetTextureStageState(0, StageState::MagFilter, FilterPoint);
    gl.SetTextureStageState(0, StageState::MinFilter, FilterPoint);
}

unsigned MakeTexture(int width, int height, const std::vector<uint32_t>& argb)
{
    // 0xAARRGGBB in little-endian memory is B, G, R, A.
    return renderDevice.GetDevice().CreateTextureBGRA(width, height, argb.data(), true);
}

} // namespace rtest

void RenderTest::SetUp()
{
    rtest::EnsureDevice();
    // An earlier test may have changed the mode or size.
    if (!renderDevice.IsWindowed() || renderDevice.GetBackBufferWidth() != 1024 ||
        renderDevice.GetBackBufferHeight() != 768)
        renderDevice.ResetDevice(true, 1024, 768);
    // Colours left pushed by an earlier test are dropped before white is set.
    while (GetColorStackDepth() > 0)
        PopColor();
    renderDevice.SetColorARGB(0xFFFFFFFF);
    renderDevice.SetAlphaTest(1);
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    rtest::UseVertexColour();
    renderDevice.ResetViewport();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
}

void RenderTest::TearDown()
{
    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.Present();
}
