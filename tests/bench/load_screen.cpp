// The load screen's meadow, offscreen: one frame of a grown meadow (255
// grass blades, each drawn twice for its glow, and 20 flowers in bloom),
// updated and drawn, against 530 plain draws of the same pictures at the
// same places in the same run, each upright at the size the meadow draws it
// (blades grown taller than their pictures, flowers smaller), so that both
// cover as many pixels; the pixels each shades are printed. Pictures are
// solid stand-ins of the shipped sizes.
//
//   bench_load_screen [frames]    (default 120 frames)
#include "BenchMain.h"
#include "RawGl.h"

#include "frontend/Meadow.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Milliseconds of one frame: the work, then the drawing until it is done.
template <typename Work>
double TimeFrame(Work work)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    const auto a = std::chrono::steady_clock::now();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    work();
    renderDevice.End2D();
    renderDevice.EndScene();
    gl.ReadBackBuffer(0, 0, 1, 1, pixel);   // waits for the frame
    const auto b = std::chrono::steady_clock::now();
    renderDevice.Present();
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The fragments one frame's drawing shades (-1 where GL cannot count). A
// faint pixel drawn first keeps the device from copying opaque pictures
// (copies shade no fragments GL could count): every picture's pixels are
// counted.
template <typename Work>
long long CountFrame(Work work)
{
    return bench::CountFrameFragments(work, true).fragments;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

HM_BENCH(load_screen)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("load screen", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);

    controlstest::PictureShelf shelf;
    const int bladeSizes[7][2] = {{12, 36}, {14, 44}, {12, 30}, {14, 48}, {10, 34}, {12, 40}, {16, 52}};
    for (int i = 0; i < 7; ++i)
        shelf.Add("LSN_Grass" + std::to_string(i),
                  controlstest::Solid(bladeSizes[i][0], bladeSizes[i][1], Color(80, 160, 60)));
    for (int i = 0; i < 3; ++i)
        shelf.Add("LSN_Flower" + std::to_string(i), controlstest::Solid(22, 18, Color(230, 90, 110)));

    SeedRandom(3);
    Meadow meadow;
    // Grown and in bloom, as once the bar is full.
    for (int i = 0; i < 100; ++i)
        meadow.Update(1.0f, 0.1f);

    // Each piece upright at the size it is drawn at, grown and in bloom
    // (the blades twice), so that the reference covers as many pixels.
    const auto plainPicture = [](Render::Texture* texture, const Vector3& at, float width, float height) {
        texture->Bind(0, 0);
        FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
        renderDevice.AdjustBoundTextureRect(uv);
        DrawIRectUV(IRect(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(std::lround(width)),
                          static_cast<int>(std::lround(height))),
                    uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
    };
    const auto drawReference = [&] {
        for (int pass = 0; pass < 2; ++pass)
            for (const GrassBlade& blade : meadow.blades) {
                const IRect size = blade.texture->GetBitmapRect();
                plainPicture(blade.texture, blade.position, static_cast<float>(size.width),
                             static_cast<float>(size.height) * blade.grown * blade.scale);
            }
        for (const MeadowFlower& flower : meadow.flowers) {
            const IRect size = flower.texture->GetBitmapRect();
            const float s = flower.scale * flower.growth;
            plainPicture(flower.texture, flower.position, static_cast<float>(size.width) * s,
                         static_cast<float>(size.height) * s);
        }
    };
    const auto drawMeadow = [&] {
        meadow.Update(1.0f, 1.0f / 60.0f);
        meadow.Draw(1.0f);
    };
    std::vector<double> reference, frame;
    for (int f = 0; f < frames; ++f) {
        reference.push_back(TimeFrame(drawReference));
        frame.push_back(TimeFrame(drawMeadow));
    }
    const double r = Median(reference), m = Median(frame);
    const long long meadowPixels = CountFrame(drawMeadow), referencePixels = CountFrame(drawReference);
    std::printf("pixels shaded: reference %lld, meadow %lld\n", referencePixels, meadowPixels);
    std::printf("reference: %.3f ms (530 plain draws at the meadow's sizes)\n", r);
    std::printf("meadow: %.3f ms a frame (median)\n", m);
    std::printf("frame time ratio to the reference: %.2f\n", m / r);
    return 0;
}
