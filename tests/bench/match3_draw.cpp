// A full 14 x 12 match-3 board drawn offscreen with the content's pictures:
// boxes and aces over chips, golden cells with their borders, the outer
// frame with its glow running, and 50 board effects (chips blown away, bees,
// explosion counts). Prints milliseconds and draw calls per frame, and the
// board's drawing time as a ratio to 500 plain 45 x 45 pictures drawn in the
// same run.
//
//   bench_match3_draw [frames]    (default 120 frames)
#include "BenchMain.h"

#include "match3/Chip.h"
#include "base/GameSounds.h"
#include "match3/Match3Field.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kEffects = 50;
const int kPictures = 500;

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return -1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// 14 columns, 12 rows: golden and silver cells, boxes of every strength and
// aces scattered over the board.
std::string Level()
{
    const char kinds[] = "agsatfyhauj";
    std::string level = "<Levels><Level id='bench' time='600'>";
    for (int row = 0; row < 12; ++row) {
        level += "<Line>";
        for (int column = 0; column < 14; ++column)
            level += kinds[(row * 5 + column * 3) % 11];
        level += "</Line>";
    }
    return level + "</Level></Levels>";
}

struct Timing {
    double draw = 0.0;
    long calls = 0;
};

template <typename Update, typename Draw>
Timing Run(int frames, Update update, Draw draw)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    Timing t;
    for (int f = 0; f < frames; ++f) {
        update();
        const auto a = std::chrono::steady_clock::now();
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        gl.ResetDrawCalls();
        draw();
        t.calls += gl.DrawCalls();
        renderDevice.End2D();
        renderDevice.EndScene();
        gl.ReadBackBuffer(0, 0, 1, 1, pixel);  // waits for the frame
        const auto b = std::chrono::steady_clock::now();
        renderDevice.Present();
        t.draw += std::chrono::duration<double, std::milli>(b - a).count();
    }
    t.draw /= frames;
    t.calls /= frames;
    return t;
}

} // namespace

HM_BENCH(match3_draw)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("match-3 board", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    Silence silence;
    SetGameSounds(&silence);

    const std::filesystem::path content = HM_SOURCE_DIR "/content";
    std::filesystem::current_path(content);
    Core::resourceManager.LoadResourceFile("match3/resources.xml");
    Core::resourceManager.UploadGroup("Match3");

    // The content's board settings and effect files beside the bench level.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_match3_draw_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const char* file : {"match3setting.xml", "Binuses_GUI.xml", "FlyPieceEffect.xml", "StartLevelEffect.xml"})
        std::filesystem::copy_file(content / file, folder / file);
    std::filesystem::current_path(folder);
    std::ofstream("match3Levels.xml") << Level();

    int result = 0;
    {
        Match3Field field;
        if (!field.LoadNewLevel(0, false)) {
            std::fprintf(stderr, "the bench level did not load\n");
            result = 1;
        }
        for (int i = 0; i < 600 && field.state == 1; ++i)
            field.Update(1.0f / 30.0f);
        field.glowTarget.glowLength = 1000.0f;
        field.glowTarget.Start(BorderGlow::Glow);

        // Effects over the board; explosion counts that end are replaced.
        const int w = Match3Field::GetCellWidth(), h = Match3Field::GetCellHeight();
        const IPoint half(7 * w, 6 * h);
        for (int i = 0; i < kEffects; ++i) {
            const int column = (i * 3) % 14, row = (i * 7) % 12;
            const Cell* cell = field.GetCell(column, row);
            const auto animation = cell->chip != field.emptyChip ? cell->chip->GetAnimation() : nullptr;
            const IPoint corner(column * w, row * h);
            if (i % 3 == 0)
                field.effects.Add(2, new HidePieceEffect(corner, animation, 1000.0f,
                                                         field.FindBonusEntry("HidePieceEffect")));
            else if (i % 3 == 1)
                field.effects.Add(2, new BeesEffect(corner, IPoint(0, 0), half, animation, false, 1000.0f, 0.0f,
                                                    i % 2 == 0, field.FindBonusEntry("BeesEffect")));
        }
        auto topUp = [&] {
            for (int i = 0; field.effects.Size() < static_cast<std::size_t>(kEffects); ++i)
                field.effects.Add(2, new BoomEffect(IPoint((i * 5 % 14) * w, (i % 12) * h), 2 + i % 6,
                                                    field.FindBonusEntry("BoomEffect")));
        };
        topUp();

        Render::Texture* piece = Core::resourceManager.GetTexture("golden_piece");
        const Timing reference = Run(
            frames, [] {},
            [&] {
                piece->Bind();
                for (int i = 0; i < kPictures; ++i)
                    piece->DrawAtF(FPoint(float((i * 37) % 960), float((i * 53) % 700)));
            });
        const Timing board = Run(
            frames,
            [&] {
                field.effects.Update(1.0f / 60.0f);
                field.glowTarget.Update(1.0f / 60.0f);
                topUp();
            },
            [&] { field.Draw(); });

        std::printf("%zu effects, glow %s, %zu golden and %zu covered border pieces\n", field.effects.Size(),
                    field.glowTarget.running ? "running" : "off", field.goldenFrameRects.size(),
                    field.coveredFrameRects.size());
        std::printf("reference: %.3f ms draw, %ld draw calls per frame (%d plain pictures)\n", reference.draw,
                    reference.calls, kPictures);
        std::printf("board: %.3f ms draw, %ld draw calls per frame\n", board.draw, board.calls);
        std::printf("draw time ratio to the reference: %.2f\n", board.draw / reference.draw);
    }
    SetGameSounds(nullptr);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return result;
}
