// The ranch's hidden-object items: 20 pictures, 10 bees and 10 crawlers
// searched and drawn a frame (UpdateSearch + DrawItem), 1024 x 768
// offscreen, against 40 plain pictures drawn with Render::Texture::Draw in
// the same run; drawing-thread CPU time, medians.
//
// Usage: bench_ranch_ispy_items [frames]   (default 61 of each kind)
#include "BenchMain.h"
#include "RawGl.h"

#include "ranch/RanchISpy.h"
#include "ranch/RanchISpyItem.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// Compares the processor cost of searching and drawing 40 hidden-object items with that of 40
// plain picture draws. Level builds the settings XML, which is written to a temporary folder and
// loaded back through RanchISpyGame, so the items come from the game's own loader. Frames of the
// two kinds then alternate, and the medians of their times give the ratio.
std::string Level()
{
    std::string items;
    // Five columns by four rows: item 19 lands at x 40 + 4 * 180 = 760, y 80 + 3 * 150 = 530,
    // turned by 133.
    for (int i = 0; i < 20; ++i)
        items += "<item type='Plain' x='" + std::to_string(40 + (i % 5) * 180) + "' y='" +
                 std::to_string(80 + (i / 5) * 150) + "' texID='Pic' angle='" + std::to_string(i * 7) +
                 "' size='1'/>";
    for (int i = 0; i < 10; ++i)
        items += "<item type='Bee' x='" + std::to_string(100 + i * 80) +
                 "' y='500' angle='0' size='1'><attributes><pos0 x='-40' y='-20'/><pos1 x='40' y='20'/>"
                 "</attributes></item>";
    for (int i = 0; i < 10; ++i)
        items += "<item type='Bug' x='" + std::to_string(100 + i * 80) +
                 "' y='650' angle='0' size='1' name_anim_to='A' name_anim_from='B'><attributes>"
                 "<pos0 x='-30' y='-10'/><pos1 x='30' y='10'/></attributes></item>";
    // The level's name has to match the one passed to LoadLevel.
    return "<R><spline_size><key value='1'/><key value='0.5'/></spline_size><level name='L' garden_progress='1' "
           "sound_find='S'><text_pos_0 x='0' y='0'/><text_pos_1 x='0' y='0'/>" +
           items + "</level></R>";
}

} // namespace

HM_BENCH(ranch_ispy_items)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 61;
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "ranch hidden-object items"))
        return 1;
    // The process id keeps runs at the same time out of each other's folder.
    const std::string folder = "/tmp/hm_bench_ranch_ispy_items_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadLevel reads it.
    std::ofstream(RanchISpyGame::kSettingsFile) << Level();

    controlstest::PictureShelf shelf;
    Render::Texture* picture = shelf.Add("Pic", controlstest::MakePicture(48, 40, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) ? Color(200, 120, 40) : Color(90, 160, 60);
    }));
    SeedRandom(5);
    RanchISpyGame game;
    game.LoadLevel("L", nullptr);
    // 20 + 10 + 10 items; with fewer, the 40 reference pictures would no longer be a matching
    // count.
    if (game.items.size() != 40) {
        std::fprintf(stderr, "the level did not give 40 items\n");
        return 1;
    }

    // Only the body lies between the two clock readings; scene set-up and Present are left out.
    // Thread CPU time also leaves out time spent waiting.
    auto frame = [&](const std::function<void()>& body) {
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        bench::EngineStates();
        const double start = bench::ThreadCpuSeconds();
        body();
        const double spent = bench::ThreadCpuSeconds() - start;
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
        return spent;
    };
    std::vector<double> items, pictures;
    // Taking the two kinds in turn spreads any drift in the machine's speed over both.
    for (int i = 0; i < frames; ++i) {
        items.push_back(frame([&] {
            for (RanchISpyItem* item : game.items) {
                item->UpdateSearch(0.016f);
                item->DrawItem();
            }
        }));
        pictures.push_back(frame([&] {
            for (int k = 0; k < 40; ++k) {
                picture->Bind();
                // Eight columns by five rows, the last picture at (880, 600).
                picture->Draw(IPoint(40 + (k % 8) * 120, 80 + (k / 8) * 130));
            }
        }));
    }
    const double a = bench::Median(items), b = bench::Median(pictures);
    std::printf("%-34s %8.3f ms a frame (drawing-thread CPU)\n", "search + draw, 40 items:", a * 1e3);
    std::printf("%-34s %8.3f ms a frame\n", "Texture::Draw, 40 pictures:", b * 1e3);
    // A reference too short for the clock to register prints 0 instead of dividing by zero.
    std::printf("%-34s %8.2f\n", "ratio:", b > 0.0 ? a / b : 0.0);
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
