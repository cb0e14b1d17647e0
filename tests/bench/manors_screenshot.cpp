// The manors panel's screenshot of the ranch being left: the shipped ranch
// scene (content/, every picture a solid stand-in, every purchase made)
// drawn into a 230 x 172 target, read back and written as a JPEG, as a
// ratio to the same done plainly in the same run: as many plain pictures
// (a 64 x 64 texture) as the scene draws, together shading as many
// fragments as the scene's drawing into the target, drawn into a target of
// the same size, read back and written as a JPEG alike. Both sides'
// fragments are counted (GL counts the fragments shaded) and printed.
//
//   bench_manors_screenshot [shots]   (default 40; medians are reported)
#include "BenchMain.h"

#include "frontend/MyManorsPanel.h"
#include "ranch/Garden.h"

#include "../game/ControlsTestSupport.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"

#include "RawGl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

class AnyPicture : public controlstest::PictureShelf
{
public:
    Render::Texture* GetTexture(const std::string& name, bool setFilter) override
    {
        const std::string key = !name.empty() && name[0] == '#' ? name.substr(1) : name;
        if (!Find(key))
            Add(key, controlstest::Solid(64, 64, Color(120 + int(key.size() * 7 % 120), 150, 60)));
        return PictureShelf::GetTexture(name, setFilter);
    }
};

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return -1; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The plain side: `pictures` squares of the texture with sides of `side`
// pixels, drawn into a target of the screenshot's size, read back and
// written as a JPEG.
bool PlainShot(unsigned texture, long pictures, int side, int width, int height, const std::string& path)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    const int roomX = std::max(width - side, 1), roomY = std::max(height - side, 1);
    Render::Target* target = Render::CreateTarget(width, height);
    if (!target)
        return false;
    Render::BeginRenderToTarget(target, Color(255, 0, 0, 255));
    gl.SetTexture(0, texture);
    for (long i = 0; i < pictures; ++i)
        DrawIRect(IRect(int((i * 37) % roomX), int((i * 53) % roomY), side, side));
    Render::EndRenderToTarget();
    const bool saved = target->SaveJpeg(path, 80);
    Render::DeleteTarget(target);
    return saved;
}

// The fragments shaded and pictures drawn by `draw` in one frame.
template <typename Draw>
void Count(Draw draw, long long& fragments, long& pictures)
{
    const bench::FrameFragments counted = bench::CountFrameFragments(draw);
    fragments = counted.fragments;
    pictures = counted.pictures;
}

} // namespace

HM_BENCH(manors_screenshot)
{
    const int shots = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("manors screenshot bench", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    AnyPicture shelf;
    Silence silence;
    SetGameSounds(&silence);
    SeedRandom(3);

    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "hm_bench_manors_screenshot";
    std::filesystem::create_directories(scratch);
    userFolder = scratch.string() + "/";
    gameInfo.AddNewPlayer("Bench");
    gameInfo.setActivePlayer("Bench");
    gameInfo.setLocalString("ActivePlayer", "Bench");
    gameInfo.AddRanch("0");
    gameInfo.SetActiveRanch("0");
    gameInfo.SetGardenProgress(std::string(20, '1'));
    std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");

    int result = 0;
    {
        Garden garden("Garden");
        garden.AcceptMessage(Message("InitGarden"));
        garden.Update(0.0f);
        MyManorsPanel panel("MyManors", nullptr);
        panel.SetScreenshotSize(230, 172);

        // The screenshot's fragments and pictures; its own drawing into the
        // target is the part counted (the target's clear shades nothing).
        long long sceneFragments = 0;
        long scenePictures = 0;
        Count([&] { result |= panel.SaveScreenshot(garden) ? 0 : 1; }, sceneFragments, scenePictures);
        // bench_draw_quads' picture: 64 x 64 with a soft alpha edge.
        std::vector<uint32_t> pixels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t a = (x == 0 || y == 0 || x == 63 || y == 63) ? 0x80 : 0xFF;
                pixels[size_t(y * 64 + x)] = (a << 24) | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) | 0x40;
            }
        const unsigned texture = renderDevice.GetDevice().CreateTextureBGRA(64, 64, pixels.data(), true);
        const std::string plainPath = (scratch / "plain.jpg").string();
        // GL counts small pictures' fragments by whole blocks of pixels: the
        // squares' side is the one whose count comes nearest the scene's.
        long long plainFragments = -1;
        long plainPictures = 0;
        int side = 1;
        for (int s = 1; s <= 172; ++s) {
            long long fragments = 0;
            long pictures = 0;
            Count([&] { result |= PlainShot(texture, scenePictures, s, 230, 172, plainPath) ? 0 : 1; }, fragments,
                  pictures);
            if (plainFragments < 0 || std::llabs(fragments - sceneFragments) < std::llabs(plainFragments - sceneFragments)) {
                plainFragments = fragments;
                plainPictures = pictures;
                side = s;
            }
            if (fragments >= sceneFragments)
                break;
        }

        std::vector<double> plains, saves;
        for (int i = 0; i < shots; ++i) {
            Clock::time_point start = Clock::now();
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            bench::EngineStates();
            if (!PlainShot(texture, scenePictures, side, 230, 172, plainPath))
                result = 1;
            renderDevice.End2D();
            renderDevice.EndScene();
            plains.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

            start = Clock::now();
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            if (!panel.SaveScreenshot(garden))
                result = 1;
            renderDevice.End2D();
            renderDevice.EndScene();
            saves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        renderDevice.GetDevice().DeleteTexture(texture);
        const double plain = Median(plains), save = Median(saves);
        std::printf("manors screenshot, %d shots (ms, medians)\n"
                    "  plain: %ld pictures of %d x %d, %lld fragments, into a 230 x 172 target, read, JPEG %8.3f\n"
                    "  screenshot: %ld pictures, %lld fragments (target, read, JPEG) %8.3f  x%.2f\n",
                    shots, plainPictures, side, side, plainFragments, plain, scenePictures, sceneFragments, save, save / plain);
    }
    std::filesystem::remove_all(scratch);
    return result;
}
