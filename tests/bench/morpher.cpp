// The trophy room's morphs: per frame, three morphers of 1000 mesh vertices
// each (half of them on bent paths) are moved to a new progress and drawn
// (both passes, coordinates and colours rewritten), against the two
// modulated draws of the same buffers alone. Prints the time per frame of
// both and their ratio.
//
//   bench_morpher [frames]    (default 120 frames per run)
#include "BenchMain.h"

#include "trophies/Morpher.h"

#include "../game/ControlsTestSupport.h"

#include "platform/GlWindow.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kVertices = 1000;

// 1000 vertices on a 40 × 25 grid over the 128 × 128 picture, every other one
// bent, and triangles over neighbouring points (the mesh repeats them).
std::string MorpherXml(int seed)
{
    std::string xml = "<Morpher src_texture_id='src' dst_texture_id='dst' lifetime='1' source_fading='1' "
                      "position='" + std::to_string(100 + seed * 300) + ",200'>";
    for (int i = 0; i < kVertices; ++i) {
        const float x = float(i % 40) * 3.2f, y = float(i / 40) * 5.1f;
        xml += "<vertex src='" + std::to_string(x) + "," + std::to_string(y) + ",0' dst='" +
               std::to_string(x * 0.8f + 10.0f) + "," + std::to_string(y * 0.9f + 5.0f) + ",0'" +
               (i % 2 ? " p='0.4' q='0.1'" : "") + "/>";
    }
    for (int t = 0; t < kVertices / 3; ++t) {
        const int a = (t * 7) % (kVertices - 41);
        xml += "<triangle indices='" + std::to_string(a) + "," + std::to_string(a + 1) + "," +
               std::to_string(a + 40) + "'/>";
    }
    return xml + "</Morpher>";
}

template <typename DrawFrame> double Run(int frames, DrawFrame drawFrame)
{
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        drawFrame(f);
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
    }
    std::vector<uint8_t> pixel;
    renderDevice.GetDevice().ReadBackBuffer(0, 0, 1, 1, pixel);  // waits for the last frame
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

} // namespace

HM_BENCH(morpher)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::GlWindow window;
    if (!window.Open("morpher", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    controlstest::PictureShelf shelf;
    shelf.Add("src", controlstest::Solid(128, 128, Color(200, 60, 60)));
    shelf.Add("dst", controlstest::Solid(128, 128, Color(60, 200, 60)));

    std::vector<std::unique_ptr<Morpher>> morphers;
    for (int i = 0; i < 3; ++i) {
        TiXmlDocument doc;
        doc.Parse(MorpherXml(i).c_str());
        morphers.push_back(CreateMorpherFromXml(doc.RootElement(), "bench"));
        if (!morphers.back()) {
            std::fprintf(stderr, "the bench morpher did not load\n");
            return 1;
        }
        morphers.back()->Start();
        morphers.back()->SetProgress(0.5f);
    }

    // Warm both paths once.
    auto full = [&](int f) {
        for (auto& m : morphers) {
            m->SetProgress(0.25f + 0.5f * float(f % 10) / 10.0f);
            m->Draw();
        }
    };
    auto passes = [&](int) {
        for (auto& m : morphers) {
            m->sourceTexture->Bind(0, 0);
            m->currentVertices.DrawModulated();
            m->destinationTexture->Bind(0, 0);
            m->currentVertices.DrawModulated();
        }
    };
    Run(5, full);
    Run(5, passes);
    const double morph = Run(frames, full);
    const double reference = Run(frames, passes);
    std::printf("morpher: 3 x %d vertices, SetProgress + Draw %.3f ms per frame, the two modulated draws alone "
                "%.3f ms: ratio %.2f\n",
                kVertices, morph * 1000.0, reference * 1000.0, reference > 0.0 ? morph / reference : 0.0);
    return 0;
}
