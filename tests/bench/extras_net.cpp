// The extras screen's net, offscreen: a frame updates and draws a net of
// 100 x 100 cells (quads drawn one by one, the cursor sweeping through it)
// (ms per frame), as a ratio to one grid-mesh draw of the same picture cut
// 100 x 100.
//
//   bench_extras_net [frames]    (default 120 frames)
#include "BenchMain.h"

#include "frontend/ExtrasIconLayers.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times a net built from a small XML item against a static mesh showing the same texture. The
// texture has to be on the shelf under the name the XML gives before the net is built. The cell
// count is then checked, since the mesh and the printed text both assume 100 x 100. Both bodies go
// through FrameTime, which hands them the frame number; only the net uses it, to move the cursor.
typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

template <typename Frame>
double FrameTime(int frames, Frame frame)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    const auto a = Clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        frame(f);
        renderDevice.End2D();
        renderDevice.EndScene();
        // Read back inside the loop, so each frame is finished before the next begins and the mean
        // includes the drawing itself.
        gl.ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
        renderDevice.Present();
    }
    return Ms(a, Clock::now()) / frames;
}

} // namespace

HM_BENCH(extras_net)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("extras net", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);

    // 1200 x 900 pixels: 100 x 100 cells of 12 x 9.
    controlstest::PictureShelf shelf;
    Render::Texture* picture = shelf.Add("net", controlstest::MakePicture(1200, 900, [](int x, int y) {
                                             return x % 12 < 2 || y % 9 < 2 ? Color(240, 240, 230) : Color(0, 0, 0, 0);
                                         }));
    std::string text = "<Item x=\"0\" y=\"0\" textureId=\"net\" mouseIgnore=\"true\" blockUpper=\"98\"/>";
    std::vector<char> bytes(text.begin(), text.end());
    // rapidxml parses in place, so it needs a writable, zero-terminated buffer, and its nodes
    // point into bytes, which must outlive the document.
    bytes.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<0>(bytes.data());
    ExtrasSetka net(document.first_node(), nullptr);
    if (net.rows != 100 || net.columns != 100) {
        std::fprintf(stderr, "the net has %d x %d cells, not 100 x 100\n", net.rows, net.columns);
        return 1;
    }

    // The arguments count vertices, not cells: 101 along a side enclose 100 cells.
    GridMesh mesh(101, 101, false);
    mesh.SetRect(IRect(0, 0, 1200, 900), 0.0f, 1.0f, 0.0f, 1.0f);
    auto reference = [&](int) {
        picture->Bind();
        mesh.Draw();
    };
    // An untimed run, so the first use of the texture and mesh does not weigh on the reference.
    FrameTime(2, reference);
    const double plain = FrameTime(frames, reference);
    const double swaying = FrameTime(frames, [&](int f) {
        // The cursor moves 37 pixels a frame along the net's middle row (900 / 2 = 450) and wraps
        // at its width: frame 33 gives 1221 % 1200 = 21.
        net.MouseMove(IPoint((f * 37) % 1200, 450));
        net.Update(1.0f / 60.0f);
        net.Draw();
    });
    std::printf("reference: %.3f ms per frame (one grid mesh of 100 x 100 cells)\n", plain);
    std::printf("net: %.3f ms per frame (update and 10000 quads); ratio to the reference %.2f\n", swaying,
                swaying / plain);
    return 0;
}
