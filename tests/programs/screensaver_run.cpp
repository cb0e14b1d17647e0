// The end-to-end tests' screensaver runner: the game's application in
// screensaver mode, in a window of the logical size, on a content folder
// (run from the folder that holds it, as the game is). It saves one
// screenshot and closes.
//
//   hm_screensaver_run <content folder> --shot FILE --shot-after SECONDS [--frames N]
//                      [--shot-when TEXT] [--fast-move-at SECONDS]
//
// The screenshot is a binary PPM of the back buffer, top row first, taken
// at the first frame drawn after SECONDS of game time; the window is then
// closed. --shot-when TEXT holds the screenshot back, past SECONDS, until
// the log has written a line holding TEXT. --frames N closes it after N
// frames at the latest. --fast-move-at
// moves the mouse at SECONDS of game time and, a frame later, 500 units
// further (a fast move that ends the screensaver).
#include "base/GameInfo.h"
#include "program/GameSettings.h"
#include "program/MyApplication.h"
#include "program/SplashesWidget.h"

#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/Cursor.h"
#include "core/DiskFiles.h"
#include "core/Log.h"
#include "core/LogLineWatch.h"
#include "mm/Manager.h"
#include "platform/Events.h"
#include "platform/GlDevice.h"
#include "render/RenderDevice.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text the screenshot waits for, and whether the log has written it
// yet (the log's lines come from any thread).
std::string shotWhen;
std::atomic<bool> shotWhenSeen{false};

void WatchForShotText(const std::string& text)
{
    if (text.find(shotWhen) != std::string::npos)
        shotWhenSeen = true;
}

class ScreensaverRunner : public MyApplication
{
public:
    ScreensaverRunner(long frames, std::string shot, float shotAfter)
        : MyApplication(nullptr, 1, false), frameLimit(frames), shotFile(std::move(shot)), shotAfter(shotAfter)
    {
    }

    void Update(float dt) override
    {
        MyApplication::Update(dt);
        gameTime += dt;
        if (fastMoveAt > 0.0f && gameTime >= fastMoveAt && movesMade < 2) {
            Core::OnMouseMove(movesMade == 0 ? 100 : 600, movesMade == 0 ? 100 : 500);
            ++movesMade;
        }
        if ((frameLimit > 0 && ++framesRun >= frameLimit) || shotTaken)
            Close();
    }

    // Drawn last in every frame: the place to read the finished picture.
    void DrawDebugInfo() override
    {
        if (shotTaken || shotFile.empty() || gameTime < shotAfter)
            return;
        if (!shotWhen.empty() && !shotWhenSeen)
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

public:
    float fastMoveAt = 0.0f;
    int movesMade = 0;

private:
    bool closing = false;
};

} // namespace

int main(int argc, char** argv)
{
    std::string content, shot;
    long frames = 0;
    float shotAfter = 0.0f;
    float fastMoveAt = 0.0f;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (std::strcmp(argv[i], "--shot-after") == 0 && i + 1 < argc)
            shotAfter = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--shot-when") == 0 && i + 1 < argc)
            shotWhen = argv[++i];
        else if (std::strcmp(argv[i], "--fast-move-at") == 0 && i + 1 < argc)
            fastMoveAt = std::strtof(argv[++i], nullptr);
        else if (content.empty())
            content = argv[i];
    }
    if (content.empty() || shot.empty()) {
        std::fprintf(stderr, "usage: %s <content folder> --shot FILE --shot-after SECONDS [--frames N]\n", argv[0]);
        return 2;
    }
    if (!SetCurrentDir(content)) {
        std::fprintf(stderr, "cannot open the content folder %s\n", content.c_str());
        return 1;
    }
    // The user folder and the player data as the game prepares them.
    StartupNotes notes;
    const int templateVersion = ReadPlayerFileVersion("GameInfo.xml", notes);
    userFolder = GetUserDataFolder();
    CreateDirectories(userFolder);
    PrepareWorkingCopy("GameInfo.xml", templateVersion, userFolder, notes);
    appLog.Open(userFolder + "log.htm", true);
    if (!shotWhen.empty())
        SetLogLineWatch(&WatchForShotText);
    notes.WriteToLog();
    gameInfo.Load();
    gameInfo.SetScreenSaverMode(true);
    splashCount = 0;
    Core::cursorOffset = IPoint(-15, 11);
    {
        ScreensaverRunner app(frames, shot, shotAfter);
        app.fastMoveAt = fastMoveAt;
        app.applicationName = "Hollowmere";
        app.windowClassName = "HollowmereScreensaverRun";
        app.logicalWidth = 1024;
        app.logicalHeight = 768;
        app.saveImageInfo = false;
        app.Start(false);
        app.showDebugInfo = true;
        app.Run();
        MM::Manager::Instance()->Stop();
        app.Shutdown();
        MM::Manager::Instance()->Shutdown();
    }
    SetLogLineWatch(nullptr);
    return 0;
}
