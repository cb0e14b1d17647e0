// The engine runner: runs a content folder with the engine alone.
//
//   hm_engine_run <content folder> [--frames N]
//
// It opens the log in the user folder, makes the content folder current,
// starts the application and runs the folder's "start.lua", which pushes the
// first layer. With --frames N (or HM_RUN_FRAMES=N) the window is closed
// after N frames through the ordinary close path.
#include "app/AppWindow.h"
#include "app/Application.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "platform/Events.h"
#include "platform/LeakCheck.h"
#include "platform/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class RunnerApplication : public Core::Application
{
public:
    explicit RunnerApplication(long frames)
        : Core::Application(nullptr, 1, false, nullptr), frameLimit(frames)
    {
    }

    void LoadScripts() override
    {
        if (FileExists("start.lua"))
            RunLuaFile("start.lua");
        else
            appLog.LogError("No start.lua in the content folder");
    }

    void Update(float) override
    {
        if (frameLimit > 0 && ++framesRun >= frameLimit && window) {
            Platform::WindowMessage close;
            close.type = Platform::WindowMessageType::Close;
            window->HandleMessage(close);
        }
    }

private:
    long frameLimit = 0;
    long framesRun = 0;
};

long ParseCount(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (end && *end == '\0' && value > 0) ? value : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string content;
    long frames = ParseCount(std::getenv("HM_RUN_FRAMES"));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = ParseCount(argv[++i]);
        else if (content.empty())
            content = argv[i];
    }
    if (content.empty()) {
        std::fprintf(stderr, "usage: %s <content folder> [--frames N]\n", argv[0]);
        return 2;
    }

    if (Core::CheckSingleInstance("EngineRun", "HollowmereEngine", "Hollowmere"))
        return 0;

    const std::string userFolder = Platform::DataHomeFolder() + "/Brevant Entertainment/Hollowmere/";
    CreateDirectories(userFolder);
    appLog.Open(userFolder + "log.htm", true);

    if (!SetCurrentDir(content)) {
        appLog.LogError("Can't open the content folder " + content);
        std::fprintf(stderr, "cannot open the content folder %s\n", content.c_str());
        return 1;
    }

    int result = 0;
    {
        RunnerApplication app(frames);
        app.applicationName = "Hollowmere";
        app.windowClassName = "HollowmereEngine";
        app.logicalWidth = 1024;
        app.logicalHeight = 768;
        app.saveImageInfo = false;
        app.Start(false);
        app.Run();
        app.Shutdown();
        if (app.noDisplay)
            result = 1;
    }
    Core::ReleaseSingleInstance();
    Platform::CheckLeaksBeforeExit();
    return result;
}
