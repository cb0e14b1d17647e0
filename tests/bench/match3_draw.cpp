// A full 14 x 12 match-3 board drawn offscreen with the content's pictures:
// boxes and aces over chips, golden cells with their borders, the outer
// frame with its glow running, and 50 board effects (chips blown away, bees,
// explosion counts). Prints milliseconds, pictures and GL draw calls per
// frame, and the board's drawing time as a ratio to as many plain pictures
// drawing as many pixels (both counted by GL and printed), drawn in the
// same run, frame by frame in turns with the board's; the medians are taken.
//
//   bench_match3_draw [frames]    (default 120 frames)
#include "BenchMain.h"
#include "PlainPictures.h"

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

} // namespace

HM_BENCH(match3_draw)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("ALSOFT_DRIVERS", "null", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "match-3 board"))
        return 1;
    Silence silence;
    SetGameSounds(&silence);

    const std::filesystem::path content = HM_SOURCE_DIR "/content";
    std::filesystem::current_path(content);
    Core::resourceManager.LoadResourceFile("match3/resources.xml");
    Core::resourceManager.UploadGroup("Match3");

    // The content's board settings, effect files and pictures beside the bench
    // level.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_match3_draw_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const char* file : {"match3setting.xml", "Binuses_GUI.xml", "FlyPieceEffect.xml", "StartLevelEffect.xml"})
        std::filesystem::copy_file(content / file, folder / file);
    std::filesystem::create_directory_symlink(content / "match3", folder / "match3");   // the pictures' files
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

        auto update = [&] {
            field.effects.Update(1.0f / 60.0f);
            field.glowTarget.Update(1.0f / 60.0f);
            topUp();
        };
        auto drawBoard = [&] {
            bench::EngineStates();
            field.Draw();
        };
        for (int i = 0; i < 5; ++i) {   // the glow's capture, the textures' first use
            update();
            bench::TimeFrame(drawBoard);
        }
        update();
        const bench::FrameCount board = bench::CountFrame(drawBoard);
        long glCalls = 0;
        {
            Platform::GlDevice& gl = renderDevice.GetDevice();
            gl.ResetDrawCalls();
            bench::TimeFrame(drawBoard);
            glCalls = gl.GlDrawCalls();
        }
        bench::PlainPictures plain;
        plain.Cover(board.pictures, board.samples);
        auto drawReference = [&] { plain.Draw(); };
        const bench::FrameCount reference = bench::CountFrame(drawReference);

        std::vector<double> boardMs, referenceMs;
        for (int f = 0; f < frames; ++f) {
            update();
            boardMs.push_back(bench::TimeFrame(drawBoard));
            referenceMs.push_back(bench::TimeFrame(drawReference));
        }
        const double boardFrame = bench::Median(boardMs), referenceFrame = bench::Median(referenceMs);

        std::printf("%zu effects, glow %s, %zu golden and %zu covered border pieces\n", field.effects.Size(),
                    field.glowTarget.running ? "running" : "off", field.goldenFrameRects.size(),
                    field.coveredFrameRects.size());
        std::printf("board: %.3f ms draw, %ld pictures, %ld GL draw calls per frame\n", boardFrame, board.pictures,
                    glCalls);
        std::printf("reference: %.3f ms draw, %ld plain pictures\n", referenceFrame, reference.pictures);
        std::printf("pixels drawn per frame: board %lld, reference %lld (fragments shaded: %lld, %lld)\n",
                    board.samples, reference.samples, board.fragments, reference.fragments);
        std::printf("draw time ratio to the reference: %.2f\n", boardFrame / referenceFrame);
    }
    SetGameSounds(nullptr);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return result;
}
