// The lawn's appearance and the walk-grid editor, offscreen. First a fully
// opaque 1024 x 400 lawn: its scattering of ~5,300 leaves (ms), then one
// frame of its appearance (UpdateHighlight and DrawHighlighted over all the
// leaves), as a ratio to as many plain textured quads of the leaf in the
// same run. Then the editor's overlay over a 90 x 90 grid (ms per frame).
//
//   bench_ranch_ambience [frames]   (default 20)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "people/PersParent.h"
#include "ranch/GardenLawn.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

template <typename Frame>
double FrameTime(int frames, Frame frame)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    const auto a = Clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        frame();
        renderDevice.End2D();
        renderDevice.EndScene();
        gl.ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
        renderDevice.Present();
    }
    return Ms(a, Clock::now()) / frames;
}

} // namespace

HM_BENCH(ranch_ambience)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("ranch ambience", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    SeedRandom(47);

    controlstest::PictureShelf shelf;
    Render::Texture* leaf = shelf.Add("Listik", controlstest::Solid(16, 16, Color(90, 170, 60)));
    Render::Texture* field = shelf.Add("Lawn", controlstest::Solid(1024, 400, Color(80, 160, 50)));
    std::string xml = "<Object name=\"Lawn\" type=\"Gazone\" x=\"0\" y=\"100\" yBound=\"0\" activeObject=\"true\"/>";
    rapidxml::xml_document<char> document;
    document.parse<0>(&xml[0]);
    GardenGazone lawn(document.first_node(), "Lawn");
    lawn.texture = field;

    const auto a = Clock::now();
    lawn.SetHighlight(1, 0.0f);
    const double scatter = Ms(a, Clock::now());
    const int tufts = static_cast<int>(lawn.tufts.size());
    std::printf("lawn 1024 x 400: %d leaves scattered in %.3f ms\n", tufts, scatter);

    auto plain = [&] {
        field->Bind();
        field->Draw(IPoint(0, 100));
        leaf->Bind();
        for (int i = 0; i < tufts; ++i)
            leaf->Draw(IPoint((i * 37) % 1000, 100 + (i * 53) % 390));
    };
    FrameTime(2, plain);
    const double reference = FrameTime(frames, plain);
    // Every leaf in mid-flight (fully opaque from a quarter of the way on)
    // and the lawn half shown; a step of 0 keeps them there.
    for (GazoneTuft& tuft : lawn.tufts) {
        tuft.delay = 0.0f;
        tuft.t = 0.5f;
    }
    lawn.lawnAlpha = 0.5f;
    const double appearing = FrameTime(frames, [&] {
        lawn.UpdateHighlight(0.0f);
        lawn.DrawHighlighted();
    });
    std::printf("reference: %.3f ms per frame (%d plain leaf quads and the lawn)\n", reference, tufts);
    std::printf("lawn appearing: %.3f ms per frame; ratio to the reference %.2f\n", appearing, appearing / reference);

    PersParent::mapsLoaded = true;
    PersParent::pathMap.assign(90, std::vector<PathCell>(90));
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 90; ++j) {
            PathCell& c = PersParent::pathMap[i][j];
            c.x = 10 + 11 * j;
            c.y = 5 + 8 * i;
            c.open = (i * 7 + j * 3) % 11 != 0;
            c.numPerson = (i + j) % 5;
        }
    PersParent person(1);
    const double editor = FrameTime(frames, [&] { person.DrawPathMapEditor(); });
    std::printf("path-map editor over 90 x 90 cells: %.3f ms per frame\n", editor);
    lawn.texture = nullptr;
    return 0;
}
