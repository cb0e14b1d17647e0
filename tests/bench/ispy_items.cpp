// A mesh-deformed hidden-object item of 100 x 100 quads under a pointer
// sweeping across it, 1024 x 768 offscreen:
//   - its update, milliseconds a frame;
//   - its drawing, frames per second against the same 10 000 quads drawn
//     from one client array with one raw GL draw call (wall and drawing-
//     thread CPU time), with the engine's draw requests and GL draw calls.
//
// Usage: bench_ispy_items [frames]   (default 31 of each kind; medians are reported)
#include "BenchMain.h"
#include "RawGl.h"

#include "ispy/ISpyField.h"
#include "ispy/ISpyPurchaseSetkaWithMoving.h"

#include "../game/ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Log.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// A 500 x 400 picture in quads of 5 x 4: 100 rows and 100 columns.
const char* const kScene =
    "<scene><objects><picture objectId='net' textureId='Net' x='512' y='384' angle='0' xZoom='1' yZoom='1' "
    "alpha='255' name='Net'><attributes type='DeformationSetka' HeightQuad='4' WidthQuad='5' AddV='1'/>"
    "</picture></objects></scene>";

// The pointer sweeps to and fro across the middle of the picture.
IPoint SweepPoint(int frame)
{
    const int step = frame % 80;
    const int x = step < 40 ? 280 + step * 12 : 760 - (step - 40) * 12;
    return IPoint(x, 384 + (frame % 7) * 9 - 27);
}

} // namespace

HM_BENCH(ispy_items)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "hidden-object meshes"))
        return 1;

    const std::string folder = "/tmp/hm_bench_ispy_items_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    std::ofstream("ISpySettings.xml") << "<s/>";
    std::ofstream("scene.xml") << kScene;

    controlstest::PictureShelf shelf;
    Render::Texture* net = shelf.Add("GNet", controlstest::MakePicture(500, 400, [](int x, int y) {
        return ((x / 20 + y / 20) % 2) ? Color(40, 160, 60) : Color(230, 220, 120);
    }));
    ISpyField field;
    ISpyLevelInfo level;
    level.resourceGroup = "G";
    level.path = "scene.xml";
    field.LoadScene(level);
    auto* mesh = dynamic_cast<ISpyPurchaseSetkaWithMoving*>(field.items.at(0).get());
    if (!mesh || mesh->rows != 100 || mesh->columns != 100) {
        std::fprintf(stderr, "the scene did not give a 100 x 100 mesh\n");
        return 1;
    }

    // Update alone.
    int frame = 0;
    std::vector<double> updates;
    for (int i = 0; i < frames * 4; ++i) {
        Core::InputState::mousePos = SweepPoint(frame++);
        const double start = bench::ThreadCpuSeconds();
        field.Update(0.016f);
        updates.push_back(bench::ThreadCpuSeconds() - start);
    }
    std::printf("%-30s %8.3f ms a frame (drawing-thread CPU)\n", "update, 100 x 100 quads:",
                bench::Median(updates) * 1e3);

    // The reference: the resting grid's quads as two triangles each.
    std::vector<Vertex> quads;
    quads.reserve(100 * 100 * 6);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            bench::AppendQuad(quads, 262.0f + 5.0f * float(j), 184.0f + 4.0f * float(i), 5.0f, 4.0f, 0xFFFFFFFF,
                              float(j) / 100.0f, float(j + 1) / 100.0f, float(i) / 100.0f, float(i + 1) / 100.0f);

    long requests = 0, glCalls = 0;
    const bench::Timing draw = bench::Compare(
        frames,
        [&] {
            Core::InputState::mousePos = SweepPoint(frame++);
            field.Update(0.016f);
            renderDevice.BeginScene();
            renderDevice.ResetViewport();
            renderDevice.Begin2D();
            bench::EngineStates();
            renderDevice.GetDevice().ResetDrawCalls();
            field.Draw();
            renderDevice.End2D();
            requests = renderDevice.GetDevice().DrawCalls();
            glCalls = renderDevice.GetDevice().GlDrawCalls();
            renderDevice.EndScene();
            renderDevice.Present();
        },
        [&] {
            bench::RawStates(net->deviceTexture);
            bench::RawArrays(quads.data());
        },
        [&] {
            bench::RawClear();
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
            window.SwapBuffers();
        });
    bench::Report("update + draw, 10000 quads:", "raw GL one array", draw);
    std::printf("%-30s engine %7.3f ms a frame, raw GL %7.3f ms; %ld draw requests, %ld GL draw calls a frame\n", "",
                draw.engine * 1e3, draw.reference * 1e3, requests, glCalls);

    field.ClearResource();
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
