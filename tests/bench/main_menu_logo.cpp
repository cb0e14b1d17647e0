// The main menu's animated title in its resting state, offscreen: the
// shipped settings (leaf grids, the title's shine, the premium badge on its
// cords) updated and drawn, against drawing the same layer pictures plainly
// once each in the same run. Pictures are solid stand-ins of the shipped
// sizes.
//
//   bench_main_menu_logo [frames]    (default 240 frames)
#include "BenchMain.h"

#include "frontend/MainMenuLogo.h"

#include "../game/ControlsTestSupport.h"

#include "base/GameInfo.h"
#include "core/Log.h"
#include "core/Message.h"
#include "platform/GlWindow.h"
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
    std::vector<Render::Texture*> layerPictures;
    for (const auto& layer : logo.layers)
        if (layer->texture)
            layerPictures.push_back(layer->texture);

    // The two frames take turns, so that the machine's load weighs on each
    // alike; medians leave the odd slow frame out.
    std::vector<double> reference, frame;
    for (int f = 0; f < frames; ++f) {
        reference.push_back(TimeFrame([] {},
                                      [&] {
                                          for (Render::Texture* t : layerPictures)
                                              t->DrawAtF(FPoint(232.0f, 470.0f));
                                      }));
        frame.push_back(TimeFrame([&] { logo.Update(1.0f / 60.0f); }, [&] { logo.Draw(); }));
    }
    const double r = Median(reference), f = Median(frame);
    std::printf("reference: %.3f ms (%zu plain layer pictures)\n", r, layerPictures.size());
    std::printf("logo: %.3f ms update and draw per frame (median)\n", f);
    std::printf("frame time ratio to the reference: %.2f\n", f / r);
    return 0;
}
