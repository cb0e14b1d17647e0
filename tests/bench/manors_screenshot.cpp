// The manors panel's screenshot of the ranch being left: the shipped ranch
// scene (content/, every picture a solid stand-in, every purchase made)
// drawn into a 230 x 172 target, read back and written as a JPEG, as a
// ratio to one DrawAll of the same scene on the back buffer (waited for).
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
#include "render/RenderDevice.h"

#include <algorithm>
#include <chrono>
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

void Wait()
{
    std::vector<uint8_t> pixel;
    renderDevice.GetDevice().ReadBackBuffer(0, 0, 1, 1, pixel);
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

        std::vector<double> draws, saves;
        for (int i = 0; i < shots; ++i) {
            Clock::time_point start = Clock::now();
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            garden.DrawAll();
            renderDevice.End2D();
            renderDevice.EndScene();
            Wait();
            draws.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

            start = Clock::now();
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            if (!panel.SaveScreenshot(garden))
                result = 1;
            renderDevice.End2D();
            renderDevice.EndScene();
            saves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const double draw = Median(draws), save = Median(saves);
        std::printf("manors screenshot, %d shots (ms, medians)\n  DrawAll on the back buffer %8.3f\n"
                    "  screenshot (target, read, JPEG) %8.3f  x%.2f\n",
                    shots, draw, save, save / draw);
    }
    std::filesystem::remove_all(scratch);
    return result;
}
