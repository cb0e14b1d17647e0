// The end-to-end tests' game runner: the engine runner with the game's
// match-3 screen type registered, so that a content folder can open the
// match-3 screen and play a level. It can save one screenshot.
//
//   hm_match3_run <content folder> [--frames N] [--shot FILE --shot-after SECONDS]
//                 [--new-profile LEVEL] [--step-shot SECONDS] [--step-click SECONDS X Y]...
//                 [--seconds SECONDS] [--game-script]
//
// The screenshot is a binary PPM of the back buffer, top row first, taken
// at the first frame drawn after SECONDS of game time; the window is then
// closed. --frames N closes it after N frames at the latest.
//
// --new-profile LEVEL plays as a new player (hints on, no tutorial step
// seen) whose next level is LEVEL. The runner logs every step of the match-3 tutorial that opens and
// closes. --step-shot takes the screenshot SECONDS after the first step has
// opened instead; each --step-click clicks at the window pixel (X, Y) (from
// the top left) SECONDS after it opened and logs whether the board took the
// press and whether the step is still open after the release.
//
// --seconds closes the window after SECONDS of game time. --game-script
// gives the scripts the game's own functions and classes (the customers'
// script logs through them).
//
// When the statistics screen ("Statistic" of the layer "Match3Statistic")
// has been told that a level ended, the runner logs the level time it took
// from the screen and closes the window half a second later.
#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "match3/Match3Field.h"
#include "statistics/Match3Statistic.h"
#include "match3/Match3Tutorial.h"
#include "match3/Match3Widget.h"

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

// A click SECONDS after the first tutorial step opened, at a window pixel.
struct StepClick {
    float at;
    int x, y;
    bool done;
};

class Match3Runner : public Core::Application
{
public:
    Match3Runner(long frames, std::string shot, float shotAfter, float stepShot, std::vector<StepClick> clicks)
        : Core::Application(nullptr, 1, false, nullptr), frameLimit(frames), shotFile(std::move(shot)),
          shotAfter(shotAfter), stepShot(stepShot), stepClicks(std::move(clicks))
    {
        showDebugInfo = !shotFile.empty();
    }

    float secondsLimit = 0.0f;
    bool gameScript = false;

    void RegisterTypes() override
    {
        GUI::RegisterWidgetType("Match3Widget", &CreateMatch3Widget);
        GUI::RegisterWidgetType("Match3Statistic", &CreateMatch3Statistic);
        Core::Application::RegisterTypes();
    }

    void RegisterLua() override
    {
        if (!gameScript) {
            Core::Application::RegisterLua();
            return;
        }
        lua_State* L = Core::GetLuaState();
        RegisterGameScriptApi(L);
        Core::Application::RegisterLua();
        SetGameScriptGlobals(L);
    }

    void LoadScripts() override { RunLuaFile("start.lua"); }

    void Update(float dt) override
    {
        gameTime += dt;
        if ((frameLimit > 0 && ++framesRun >= frameLimit) || (shotTaken && ClicksDone()) ||
            (secondsLimit > 0.0f && gameTime >= secondsLimit))
            Close();
        WatchStatistic();
        WatchTutorial();
    }

    // Drawn last in every frame: the place to read the finished picture.
    void DrawDebugInfo() override
    {
        if (shotTaken || shotFile.empty())
            return;
        if (stepShot >= 0.0f ? stepOpenedAt < 0.0f || gameTime < stepOpenedAt + stepShot : gameTime < shotAfter)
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

    // Logs the tutorial's steps as they open and close, and makes the clicks
    // that are due.
    void WatchTutorial()
    {
        const Match3Tutorial* tutorial = Match3Tutorial::Instance();
        const std::string step = tutorial ? tutorial->GetCurrentStepName() : std::string();
        if (step != shownStep) {
            if (!shownStep.empty())
                appLog.WriteBlack("The tutorial step \"" + shownStep + "\" closed");
            if (!step.empty()) {
                const Match3TrainWindow* shown = tutorial->Window(step);
                appLog.WriteBlack("The tutorial step \"" + step + "\" opened at (" +
                                  std::to_string(shown->position.x) + ", " + std::to_string(shown->position.y) +
                                  "), " + std::to_string(shown->width) + " x " + std::to_string(shown->height));
                if (stepOpenedAt < 0.0f)
                    stepOpenedAt = gameTime;
            }
            shownStep = step;
        }
        if (stepOpenedAt < 0.0f || !window)
            return;
        for (StepClick& click : stepClicks) {
            if (click.done || gameTime < stepOpenedAt + click.at)
                continue;
            click.done = true;
            Click(click);
        }
    }

    void Click(const StepClick& click)
    {
        const float into = gameTime - stepOpenedAt;
        Platform::WindowMessage m;
        m.type = Platform::WindowMessageType::MouseMove;
        m.x = click.x;
        m.y = click.y;
        window->HandleMessage(m);
        m.type = Platform::WindowMessageType::LeftDown;
        window->HandleMessage(m);
        const Match3Field* field = Board();
        const bool taken = field && field->selectedCell != IPoint(-1, -1);
        m.type = Platform::WindowMessageType::LeftUp;
        window->HandleMessage(m);
        const Match3Tutorial* tutorial = Match3Tutorial::Instance();
        const Match3TrainWindow* shown = tutorial ? tutorial->Window(tutorial->GetCurrentStepName()) : nullptr;
        const bool open = shown && !shown->hidden;
        char when[32];
        std::snprintf(when, sizeof when, "%.2f", into);
        appLog.WriteBlack(std::string("A click ") + when + " s into the tutorial step: the board " +
                          (taken ? "took" : "refused") + " the press; the step is " + (open ? "open" : "closing") +
                          " after the release");
    }

    // Every click made and, after clicks, the step closed again.
    bool ClicksDone() const
    {
        for (const StepClick& click : stepClicks)
            if (!click.done)
                return false;
        return stepClicks.empty() || shownStep.empty();
    }

    Match3Field* Board()
    {
        Core::GUIManager& layers = Core::guiManager();
        Layer* layer = layers.HasLayer("Match3") ? layers.getLayer("Match3") : nullptr;
        auto* screen = dynamic_cast<Match3Widget*>(layer ? layer->getWidget("Match3") : nullptr);
        return screen ? screen->field : nullptr;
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
    float stepShot;
    std::vector<StepClick> stepClicks;
    std::string shownStep;
    float stepOpenedAt = -1.0f;
};

} // namespace

int main(int argc, char** argv)
{
    std::string content, shot;
    long frames = 0;
    float shotAfter = 0.0f, stepShot = -1.0f, seconds = 0.0f;
    bool gameScript = false;
    int profileLevel = -1;
    std::vector<StepClick> clicks;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (std::strcmp(argv[i], "--shot-after") == 0 && i + 1 < argc)
            shotAfter = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--step-shot") == 0 && i + 1 < argc)
            stepShot = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--game-script") == 0)
            gameScript = true;
        else if (std::strcmp(argv[i], "--new-profile") == 0 && i + 1 < argc)
            profileLevel = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--step-click") == 0 && i + 3 < argc) {
            StepClick click{std::strtof(argv[i + 1], nullptr), static_cast<int>(std::strtol(argv[i + 2], nullptr, 10)),
                            static_cast<int>(std::strtol(argv[i + 3], nullptr, 10)), false};
            clicks.push_back(click);
            i += 3;
        }
        else if (content.empty())
            content = argv[i];
    }
    if (content.empty()) {
        std::fprintf(stderr, "usage: %s <content folder> [--frames N] [--shot FILE --shot-after SECONDS] [--new-profile LEVEL]\n"
                     "       [--step-shot SECONDS] [--step-click SECONDS X Y]...\n", argv[0]);
        return 2;
    }
    const std::string userFolder = Platform::DataHomeFolder() + "/Brevant Entertainment/Hollowmere/";
    CreateDirectories(userFolder);
    appLog.Open(userFolder + "log.htm", true);
    if (!SetCurrentDir(content)) {
        std::fprintf(stderr, "cannot open the content folder %s\n", content.c_str());
        return 1;
    }
    if (profileLevel >= 0) {
        // The player of the session as a new one sees it: hints on, at the
        // given level, no step shown yet.
        gameInfo.setHintsEnabled(true);
        gameInfo.ClearShowedHints();
        gameInfo.setLocalInt("GardenLevelNumber", profileLevel);
    }
    {
        Match3Runner app(frames, shot, shotAfter, stepShot, clicks);
        app.secondsLimit = seconds;
        app.gameScript = gameScript;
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
