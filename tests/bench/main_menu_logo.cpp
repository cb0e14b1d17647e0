// The main menu's animated title in its resting state, offscreen: the
// shipped settings (leaf grids, the title's shine, the premium badge on its
// cords) updated and drawn, against drawing the same pictures plainly in the
// same run: each layer picture once where the layer rests, the badge where
// it hangs and each cord as a plain picture as wide and as long as the
// cord's. Pictures are solid stand-ins of the shipped sizes. Both sides'
// fragments are counted (GL counts the fragments shaded) and printed.
//
//   bench_main_menu_logo [frames]    (default 240 frames)
#include "BenchMain.h"
#include "RawGl.h"

#include "frontend/MainMenuLogo.h"

#include "../game/ControlsTestSupport.h"

#include "base/GameInfo.h"
#include "core/Log.h"
#include "core/Message.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* name;
    int width, height;
};

const Picture kPictures[] = {
    {"LogoBoard", 560, 250}, {"LogoLeaf1", 150, 80},   {"LogoLeaf2", 120, 64},     {"LogoPumpkin", 96, 84},
    {"LogoTitle", 310, 56},  {"MyBeeEyes", 24, 15},    {"MyBeeEyes1", 44, 30},     {"CollectorEdition", 220, 90},
    {"LogoLeftCord", 16, 64}, {"LogoRightCord", 16, 64},
};

template <typename Update, typename Draw>
double TimeFrame(Update update, Draw draw)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    const auto a = std::chrono::steady_clock::now();
    update();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    draw();
    renderDevice.End2D();
    renderDevice.EndScene();
    gl.ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
    const auto b = std::chrono::steady_clock::now();
    renderDevice.Present();
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The fragments one frame's drawing shades (-1 where GL cannot count).
template <typename Draw>
long long CountFragments(Draw draw)
{
    return bench::CountFrameFragments(draw).fragments;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

HM_BENCH(main_menu_logo)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("main menu logo", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);

    controlstest::PictureShelf shelf;
    for (const Picture& p : kPictures)
        shelf.Add(p.name, controlstest::Solid(p.width, p.height, Color(200, 150, 90)));

    std::ifstream in(std::string(HM_SOURCE_DIR) + "/content/MainMenuLogo_Settings.xml");
    std::stringstream shipped;
    shipped << in.rdbuf();
    const std::string text = shipped.str();
    std::vector<char> settings(text.begin(), text.end());

    gameInfo.SetPremiumMode(true);
    MainMenuLogo logo;
    logo.LoadSettingsText(settings, "MainMenuLogo_Settings.xml");
    logo.AcceptMessage(Message("SetNormal"));
    // At rest (the appear and the badge's drop over) before anything is
    // counted or timed.
    for (int f = 0; f < 600; ++f)
        logo.Update(1.0f / 60.0f);

    // The reference: each picture drawn once, unturned and unscaled, where
    // it rests; a cord from the badge up to the board as a plain quad of its
    // width.
    struct Plain {
        Render::Texture* picture;
        FPoint at;
        float width, height;   // 0: the picture's own size
    };
    std::vector<Plain> plain;
    for (const auto& layer : logo.layers)
        if (layer->texture)
            plain.push_back({layer->texture,
                             FPoint(float(logo.position.x + layer->x), float(logo.position.y + layer->y)), 0.0f, 0.0f});
    if (logo.badge)
        plain.push_back({logo.badge, logo.BadgeToScreen(logo.centreOffset), 0.0f, 0.0f});
    const struct {
        Render::Texture* picture;
        FPoint anchor;
        float width, top;
    } cords[2] = {{logo.leftCord, FPoint(-150.0f, -1.0f), 15.0f, 764.0f},
                  {logo.rightCord, FPoint(134.0f, 13.0f), 18.0f, 765.0f}};
    for (const auto& cord : cords)
        if (cord.picture) {
            const FPoint a = logo.BadgeToScreen(cord.anchor);
            plain.push_back({cord.picture, a, cord.width, cord.top - a.y});
        }
    auto drawPlain = [&] {
        for (const Plain& p : plain) {
            if (p.width == 0.0f) {
                p.picture->DrawAtF(p.at);
            } else {
                p.picture->Bind(0, 0);
                DrawFloatRectUV(p.at.x, p.at.y, p.width, p.height, 0.0f, 1.0f, 0.0f, 1.0f);
            }
        }
    };
    const long long logoFragments = CountFragments([&] { logo.Draw(); });
    const long long plainFragments = CountFragments(drawPlain);

    // The two frames take turns, so that the machine's load weighs on each
    // alike; medians leave the odd slow frame out.
    std::vector<double> reference, frame;
    for (int f = 0; f < frames; ++f) {
        reference.push_back(TimeFrame([] {}, drawPlain));
        frame.push_back(TimeFrame([&] { logo.Update(1.0f / 60.0f); }, [&] { logo.Draw(); }));
    }
    const double r = Median(reference), f = Median(frame);
    std::printf("reference: %.3f ms (%zu plain pictures, %lld fragments)\n", r, plain.size(), plainFragments);
    std::printf("logo: %.3f ms update and draw per frame (median, %lld fragments)\n", f, logoFragments);
    std::printf("frame time ratio to the reference: %.2f\n", f / r);
    return 0;
}
