// The end-to-end tests' game runner: the engine runner with the game's
// match-3 screen type registered, so that a content folder can open the
// match-3 screen and play a level. It can save one screenshot.
//
//   hm_match3_run <content folder> [--frames N] [--shot FILE --shot-after SECONDS]
//
// The screenshot is a binary PPM of the back buffer, top row first, taken
// at the first frame drawn after SECONDS of game time; the window is then
// closed. --frames N closes it after N frames at the latest.
//
// When the statistics screen ("Statistic" of the layer "Match3Statistic")
// has been told that a level ended, the runner logs the level time it took
// from the screen and closes the window half a second later.
#include "Match3Statistic.h"
#include "Match3Widget.h"

#include "app/AppWindow.h"
#include "app/Application.h"
#include "core/DiskFiles.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "platform/Events.h"
#include "platform/GlDevice.h"
#include "platform/SystemInfo.h"
#include "render/RenderDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Match3Runner : public Core::Application
{
public:
    Match3Runner(long frames, std::string shot, float shotAfter)
        : Core::Application(nullptr, 1, false, nullptr), frameLimit(frames), shotFile(std::move(shot)),
          shotAfter(shotAfter)
    {
        showDebugInfo = !shotFile.empty();
    }

    void RegisterTypes() override
    {
        GUI::RegisterWidgetType("Match3Widget", &CreateMatch3Widget);
        GUI::RegisterWidgetType("Match3Statistic", &CreateMatch3Statistic);
        Core::Application::RegisterTypes();
    }

    void LoadScripts() override { RunLuaFile("start.lua"); }

    void Update(float dt) override
    {
        gameTime += dt;
        if ((frameLimit > 0 && ++framesRun >= frameLimit) || shotTaken)
            Close();
        WatchStatistic();
    }

    // Drawn last in every frame: the place to read the finished picture.
    void DrawDebugInfo() override
    {
        if (shotTaken || shotFile.empty() || gameTime < shotAfter)
            return;
        shotTaken = true;
        const int width = renderDevice.GetBackBufferWidth(), height = renderDevice.GetBackBufferHeight();
        std::vector<uint8_t> rgba;
        if (!renderDevice.GetDevice().ReadBackBuffer(0, 0, width, height, rgba)) {
            appLog.LogError("The screenshot could not be read");
            return;
        }
        FILE* file = std::fopen(shotFile.c_str(), "wb");
        if (!file)
            return;
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
                std::fwrite(&rgba[(static_cast<size_t>(y) * width + x) * 4], 1, 3, file);
        std::fclose(file);
    }

private:
    void WatchStatistic()
    {
        if (finishSeenAt >= 0.0f) {
            if (gameTime > finishSeenAt + 0.5f)
                Close();
            return;
        }
        Core::GUIManager& layers = Core::guiManager();
        if (!layers.HasLayer("Match3Statistic"))
            return;
        Layer* layer = layers.getLayer("Match3Statistic");
        auto* statistic = dynamic_cast<Match3Statistic*>(layer ? layer->getWidget("Statistic") : nullptr);
        if (!statistic || statistic->record.levelTime <= 0)
            return;
        finishSeenAt = gameTime;
        appLog.WriteBlack("The statistics heard of the level's end: level time " +
                          std::to_string(statistic->record.levelTime) + " s, " + std::to_string(statistic->record.timePass) +
                          " s used");
    }

    void Close()
    {
        if (!window || closing)
            return;
        closing = true;
        Platform::WindowMessage close;
        close.type = Platform::WindowMessageType::Close;
        window->HandleMessage(close);
    }

    long frameLimit;
    long framesRun = 0;
    std::string shotFile;
    float shotAfter;
    float gameTime = 0.0f;
    bool shotTaken = false;
    bool closing = false;
    float finishSeenAt = -1.0f;
};

} // namespace

int main(int argc, char** argv)
{
    std::string content, shot;
    long frames = 0;
    float shotAfter = 0.0f;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (std::strcmp(argv[i], "--shot-after") == 0 && i + 1 < argc)
            shotAfter = std::strtof(argv[++i], nullptr);
        else if (content.empty())
            content = argv[i];
    }
    if (content.empty()) {
        std::fprintf(stderr, "usage: %s <content folder> [--frames N] [--shot FILE --shot-after SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string userFolder = Platform::DataHomeFolder() + "/Brevant Entertainment/Hollowmere/";
    CreateDirectories(userFolder);
    appLog.Open(userFolder + "log.htm", true);
    if (!SetCurrentDir(content)) {
        std::fprintf(stderr, "cannot open the content folder %s\n", content.c_str());
        return 1;
    }
    {
        Match3Runner app(frames, shot, shotAfter);
        app.applicationName = "Hollowmere";
        app.windowClassName = "HollowmereMatch3Run";
        app.logicalWidth = 1024;
        app.logicalHeight = 768;
        app.saveImageInfo = false;
        app.Start(false);
        app.Run();
        app.Shutdown();
    }
    return 0;
}
