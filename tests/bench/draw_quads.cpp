// Draws 5000 textured 64×64 quads per frame offscreen, once as immediate
// rectangles (one draw call each) and once as one indexed batch, and reports
// frames per second and draw calls per frame for both.
//
//   bench_draw_quads [frames]    (default 60 frames per run)
#include "BenchMain.h"

#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/VertexBuffer.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Measures the same set of textured quads drawn in two ways. The texture and its blending state
// are set once, before either run, and neither drawing body binds anything, so both rely on that
// state staying in place. Run times a body over many frames and prints its rate and draw calls.
// Both bodies take their positions from QuadX and QuadY, so they cover the same pixels.
const int kQuads = 5000;

// Colour and alpha are both the incoming value times the texture's, so an opaque white vertex
// shows the picture unchanged, soft edge included.
void BindTexture(unsigned texture)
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
    gl.SetTextureStageState(0, StageState::MagFilter, FilterLinear);
    gl.SetTextureStageState(0, StageState::MinFilter, FilterLinear);
}

// Scatters quads while keeping them whole on the screen: x stays within 0 to 959, and y below
// within 0 to 703, leaving room for 64 pixels. Quad 30 gets x = 1110 % 960 = 150 and y = 1590 %
// 704 = 182. The results are whole numbers, so the int casts in the immediate run lose nothing.
float QuadX(int i) { return float((i * 37) % (1024 - 64)); }
float QuadY(int i) { return float((i * 53) % (768 - 64)); }

template <typename DrawFrame>
void Run(const char* label, int frames, DrawFrame drawFrame)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        // Reset after Begin2D and read before End2D, so calls made by the scene setup and closing
        // stay out of the count.
        gl.ResetDrawCalls();
        drawFrame();
        calls += gl.DrawCalls();
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
    }
    std::vector<uint8_t> pixel;
    // One read after the loop, not one per frame, lets frames queue up, so the figure is
    // throughput. The clock is read only afterwards, or work still pending would go uncounted.
    gl.ReadBackBuffer(0, 0, 1, 1, pixel);   // waits for the last frame
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-10s %d quads: %7.1f frames/s, %ld draw calls per frame (%d frames in %.2f s)\n", label, kQuads,
                frames / seconds, calls / frames, frames, seconds);
}

} // namespace

HM_BENCH(draw_quads)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::GlWindow window;
    if (!window.Open("draw quads", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    const Platform::AdapterInfo info = Platform::GetAdapterInfo();
    std::printf("%s, %s\n", info.renderer.c_str(), info.version.c_str());

    // A 64×64 picture with a soft alpha edge.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t a = (x == 0 || y == 0 || x == 63 || y == 63) ? 0x80 : 0xFF;
            // Packs alpha, red, green and blue from the top byte down, which on a little-endian
            // machine lies in memory as B, G, R, A. The largest ramp value is 63 * 4 = 252, so no
            // channel spills into the next.
            pixels[size_t(y * 64 + x)] = (a << 24) | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) | 0x40;
        }
    const unsigned texture = renderDevice.GetDevice().CreateTextureBGRA(64, 64, pixels.data(), true);
    BindTexture(texture);

    Run("immediate", frames, [] {
        for (int i = 0; i < kQuads; ++i)
            DrawIRect(IRect(int(QuadX(i)), int(QuadY(i)), 64, 64));
    });

    VertexBufferIndexed batch;
    batch.ResizeQuads(kQuads);
    for (int i = 0; i < kQuads; ++i)
        batch.SetRect(i, QuadX(i), QuadY(i), 64, 64, Color());
    // The batch is filled and uploaded outside the timed run, so its frames pay only for the draw,
    // while the immediate run passes all its rectangles again each frame.
    batch.Upload();
    Run("batched", frames, [&] { batch.Draw(); });
    return 0;
}
