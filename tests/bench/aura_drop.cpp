// A carried item dropped on the ranch: each release asks every aura whether
// the 128 × 128 cursor picture covers an opaque pixel of it. 200 releases
// over 20 auras of 128 × 128 pictures (both pictures a fine pattern with
// few clear pixels, so a scan ends early only on a hit), reported as a
// ratio to as many plain opacity probes of a picture as the work made.
//
// Usage: bench_aura_drop [rounds]   (default 5; the best round is reported)
#include "BenchMain.h"

#include "quests/QuestController.h"
#include "quests/QuestItemAura.h"

#include "../game/ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long long probes = 0;

class CountingTexture : public Render::Texture
{
public:
    bool IsTransparent(int x, int y) override
    {
        ++probes;
        return Render::Texture::IsTransparent(x, y);
    }
};

template <class T> std::unique_ptr<T> Picture(int w, int h, int clearEvery)
{
    std::unique_ptr<T> t(new T());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    const int row = (w + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x * 3 + y * 5) % clearEvery != 0)
                t->hitMask[std::size_t(y * row + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

// The hub: the cursor holds "Key", shown by the picture "Cursor".
class Hub : public GUI::Widget
{
public:
    Hub() : GUI::Widget("Shop") {}
    Message QueryState(const Message& q) override
    {
        if (q.is("GetItemTextureId"))
            return Message("RezMes", "Cursor");
        return q.is("Quest Command") ? Message("Have Active Item", "Key") : Message();
    }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

HM_BENCH(aura_drop)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    appLog.Open("/dev/null", false);
    const std::string folder = "/tmp/hm_bench_aura_drop_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    controlstest::PictureShelf shelf;
    // The auras' pictures are clear on one pixel in 2; the cursor's on one in 3.
    shelf.Add("Aura", std::unique_ptr<Render::Texture>(Picture<CountingTexture>(128, 128, 2).release()));
    shelf.Add("Cursor", std::unique_ptr<Render::Texture>(Picture<CountingTexture>(128, 128, 3).release()));
    std::unique_ptr<Render::Texture> plain = Picture<Render::Texture>(256, 256, 2);
    auto* layer = new Layer("Shop");
    layer->AddWidget(new Hub());
    Core::guiManager().AddLayer(layer);
    {
        std::ofstream out("Quest_Settings.xml");
        out << "<Quests><Quest name='Q' scriptName=''>";
        for (int i = 0; i < 20; ++i)
            out << "<Items type='QuestItemAura' name='A" << i << "' texID='Aura' x='" << (i % 5) * 200 << "' y='"
                << (i / 5) * 190 << "' yBound='0' angle='" << i * 9 << "' size='1' alpha='255' r='255' g='255' "
                << "b='255' state='SHOW'><OnUseMessages><message from='Saw' message='m'/></OnUseMessages></Items>";
        out << "</Quest></Quests>";
    }
    QuestController controller;
    controller.LoadQuest("Q");
    if (controller.ItemCount() != 20) {
        std::fprintf(stderr, "the quest did not load\n");
        return 1;
    }

    double best = 1e9, bestRef = 1e9;
    volatile int sink = 0;
    for (int round = 0; round < rounds; ++round) {
        probes = 0;
        auto start = std::chrono::steady_clock::now();
        for (int release = 0; release < 200; ++release) {
            Core::InputState::mousePos = IPoint((release * 37) % 1000, (release * 53) % 760);
            for (int i = 0; i < controller.ItemCount(); ++i)
                sink = sink + static_cast<QuestItemAura*>(controller.Item(i))->IsActiveItemOver("Key");
        }
        best = std::min(best, Seconds(start));
        const long long work = probes;
        start = std::chrono::steady_clock::now();
        for (long long i = 0; i < work; ++i)
            sink = sink + plain->IsOpaque(int(i * 7 % 300) - 20, int(i * 13 % 300) - 20);
        bestRef = std::min(bestRef, Seconds(start));
        if (round == 0)
            std::printf("probes: %lld for 200 releases over 20 auras\n", work);
    }
    std::printf("aura drop test: %.2f times the plain probes\n", best / std::max(bestRef, 1e-9));
    Core::guiManager().DeleteAllLayers();
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
