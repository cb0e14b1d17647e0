// The quest cursor: 1000 mouse moves of the quest controller (cursor kind,
// tool-tips, the items' moves) over 30 rotated 256 × 256 items, and the hint
// point of a 512 × 512 picture with a clear centre (the scan round the
// centre), each as a ratio to as many plain opacity probes of a picture as
// the work made (the picture is clear but for a thin ring, so the scan runs
// long).
//
// Usage: bench_quest_cursor [rounds]   (default 5; the best round is reported)
#include "BenchMain.h"

#include "base/GameInfo.h"
#include "quests/QuestController.h"
#include "quests/QuestItems.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long long probes = 0;

// Counts its opacity probes.
class CountingTexture : public Render::Texture
{
public:
    bool IsOpaque(int x, int y) override
    {
        ++probes;
        return Render::Texture::IsOpaque(x, y);
    }
};

template <class T> std::unique_ptr<T> Picture(int w, int h, bool clearCentre)
{
    std::unique_ptr<T> t(new T());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    const int row = (w + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With a clear centre only a thin ring of radius 0.4 w is opaque;
            // else a fine pattern with a few clear pixels.
            const double r = std::hypot(x - w / 2, y - h / 2);
            const bool opaque = clearCentre ? std::fabs(r - 0.4 * w) < 3.0 : (x * x + y * y) % 7 != 0;
            if (opaque)
                t->hitMask[std::size_t(y * row + x / 8)] |= uint8_t(1u << (x % 8));
        }
    return t;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

HM_BENCH(quest_cursor)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    appLog.Open("/dev/null", false);
    const std::string folder = "/tmp/hm_bench_quest_cursor_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    controlstest::PictureShelf shelf;
    std::unique_ptr<CountingTexture> big = Picture<CountingTexture>(256, 256, false);
    std::unique_ptr<CountingTexture> holed = Picture<CountingTexture>(512, 512, true);
    shelf.Add("Big", std::unique_ptr<Render::Texture>(big.release()));
    shelf.Add("Holed", std::unique_ptr<Render::Texture>(holed.release()));
    std::unique_ptr<Render::Texture> plain = Picture<Render::Texture>(256, 256, false);
    {
        std::ofstream out("Quest_Settings.xml");
        out << "<Quests><Quest name='Q' scriptName=''>";
        for (int i = 0; i < 30; ++i)
            out << "<Items type='StaticQuestItem' name='I" << i << "' texID='Big' x='" << (i % 6) * 150 << "' y='"
                << (i / 6) * 140 << "' yBound='0' angle='" << i * 12 << "' size='1.1' alpha='255' r='255' g='255' "
                << "b='255' state='SHOW' cursor_type='cursor_take'/>";
        out << "<Items type='StaticQuestItem' name='Holed' texID='Holed' x='300' y='100' yBound='0' angle='0' "
               "size='1' alpha='255' r='255' g='255' b='255' state='SHOW'/>";
        out << "</Quest></Quests>";
    }
    QuestController controller;
    controller.LoadQuest("Q");
    controller.considerMouse = true;
    QuestItem* holedItem = controller.FindItem("Holed");
    if (controller.ItemCount() != 31 || !holedItem) {
        std::fprintf(stderr, "the quest did not load\n");
        return 1;
    }

    double bestMoves = 1e9, bestMovesRef = 1e9, bestHint = 1e9, bestHintRef = 1e9;
    volatile int sink = 0;
    for (int round = 0; round < rounds; ++round) {
        probes = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            controller.UpdateCursor(IPoint((i * 37) % 1000, (i * 53) % 800));
        bestMoves = std::min(bestMoves, Seconds(start));
        const long long moveProbes = probes;
        start = std::chrono::steady_clock::now();
        for (long long i = 0; i < moveProbes; ++i)
            sink = sink + plain->IsOpaque(int(i * 7 % 300) - 20, int(i * 13 % 300) - 20);
        bestMovesRef = std::min(bestMovesRef, Seconds(start));

        probes = 0;
        start = std::chrono::steady_clock::now();
        const IPoint hint = holedItem->GetHintPoint();
        bestHint = std::min(bestHint, Seconds(start));
        sink = sink + hint.x;
        const long long hintProbes = probes;
        start = std::chrono::steady_clock::now();
        for (long long i = 0; i < hintProbes; ++i)
            sink = sink + plain->IsOpaque(int(i * 7 % 300) - 20, int(i * 13 % 300) - 20);
        bestHintRef = std::min(bestHintRef, Seconds(start));
        if (round == 0)
            std::printf("probes: %lld for the moves, %lld for the hint point\n", moveProbes, hintProbes);
    }
    std::printf("quest cursor moves: %.2f times the plain probes\n", bestMoves / std::max(bestMovesRef, 1e-9));
    std::printf("hint point scan:    %.2f times the plain probes\n", bestHint / std::max(bestHintRef, 1e-9));
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
