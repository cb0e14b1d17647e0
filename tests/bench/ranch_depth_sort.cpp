// The ranch scene's depth order and the objects' aura hit test, on the
// processor:
//  1. 600 textured objects, a tenth of them with a depth offset above 999,
//     sorted as each frame sorts its drawing list (µs per sort), as a ratio
//     to std::stable_sort of the same list on y + yBound;
//  2. one mouse move over 300 objects with aura masks (µs per move), as a
//     ratio to testing the same point against their 300 rectangles.
//
//   bench_ranch_depth_sort [rounds]    (default 2000)
#include "BenchMain.h"

#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"

#include "core/Log.h"
#include "core/Random.h"
#include "render/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Us(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// A picture of the given size whose mask is clear on a checker of 8-pixel
// squares; nothing is uploaded.
std::unique_ptr<Render::Texture> Mask(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    const int rowLength = (width + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(rowLength * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 8 + y / 8) % 2 == 0)
                t->hitMask[std::size_t(y * rowLength + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

} // namespace

HM_BENCH(ranch_depth_sort)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    appLog.Open("/dev/null", false);
    SeedRandom(53);
    const std::unique_ptr<Render::Texture> picture = Mask(96, 80), aura = Mask(108, 92);

    std::vector<std::unique_ptr<GardenStaticTexture>> objects;
    for (int i = 0; i < 600; ++i) {
        objects.push_back(std::make_unique<GardenStaticTexture>("Object" + std::to_string(i)));
        GardenStaticTexture& o = *objects.back();
        o.x = static_cast<float>(RandomInt(0, 1000));
        o.y = static_cast<float>(RandomInt(0, 760));
        o.yBound = i % 10 == 0 ? static_cast<float>(RandomInt(1000, 3000)) : static_cast<float>(RandomInt(-50, 50));
        o.texture = picture.get();
        o.auraTexture = aura.get();
        o.posAura = IPoint(-6, -6);
        o.activeObject = true;
    }
    std::vector<GardenObject*> start;
    for (auto& o : objects)
        start.push_back(o.get());

    // 1. Sorting the drawing list.
    std::vector<GardenObject*> list;
    std::size_t check = 0;
    auto a = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        list = start;
        Garden::SortByDepth(list);
        check += static_cast<std::size_t>(list.front()->y);
    }
    const double ours = Us(a, Clock::now()) / rounds;
    a = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        list = start;
        std::stable_sort(list.begin(), list.end(), [](const GardenObject* p, const GardenObject* q) {
            return p->y + p->yBound > q->y + q->yBound;
        });
        check += static_cast<std::size_t>(list.front()->y);
    }
    const double reference = Us(a, Clock::now()) / rounds;

    // 2. A mouse move over 300 objects.
    const std::vector<GardenObject*> movers(start.begin(), start.begin() + 300);
    int hits = 0;
    a = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        const IPoint point(RandomInt(0, 1024), RandomInt(0, 768));
        for (GardenObject* o : movers) {
            o->MouseMove(point);
            hits += o->IsMouseOver() ? 1 : 0;
        }
    }
    const double moves = Us(a, Clock::now()) / rounds;
    int inside = 0;
    a = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        const IPoint point(RandomInt(0, 1024), RandomInt(0, 768));
        for (GardenObject* o : movers) {
            const IRect rect = o->GetRect();
            inside += rect.x < point.x && point.x < rect.x + rect.width && rect.y < point.y &&
                              point.y < rect.y + rect.height
                          ? 1
                          : 0;
        }
    }
    const double rectangles = Us(a, Clock::now()) / rounds;

    std::printf("depth sort of 600 objects: %.2f us per frame, %.2f x std::stable_sort on y + yBound (%.2f us)\n",
                ours, ours / reference, reference);
    std::printf("aura hit test of 300 objects: %.2f us per move, %.2f x rectangle tests (%.2f us)\n", moves,
                moves / rectangles, rectangles);
    std::printf("(check %zu %d %d)\n", check, hits, inside);
    return 0;
}
