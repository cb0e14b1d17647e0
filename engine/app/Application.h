// The program's spine: one object (of the game's subclass) lives for the
// whole run. It owns the window, the cursor, the frame timer and the key
// scripts; it opens the Lua state, runs the start-up sequence, the main loop
// and the shut-down, and calls the game's virtual operations at fixed points.
#pragma once

#include "app/Timer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class TiXmlElement;
class LayerObject;
class ResourceFactory;

namespace Core {

class PausableClock;

class AppWindow;
class Cursor;
class LoadScreen;

class Application
{
public:
    Application(void* instanceHandle, int showCommand, bool fullScreen, LoadScreen* loadScreen);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void Start(bool loadOnThread);
    void Run();
    void Shutdown();

    virtual void Update(float dt);
    virtual void RegisterLua();
    virtual void AdvanceLoadScreen();
    virtual void RegisterTypes();
    virtual LayerObject* CreateLayerObject(TiXmlElement* element);
    virtual void OnFullScreenToggle(bool fullScreen);
    virtual void ShowSplashes();
    virtual void ShowLoadScreen();
    virtual void LoadScripts();
    virtual void DrawFrame();
    virtual void DrawPause();
    virtual void DrawWideScreenBorders();
    virtual void DrawDebugInfo();
    virtual void SetPause(bool pause);
    virtual void FinishLoading();
    virtual void OnWindowModeChanged();
    virtual bool QueryFlag();

    // The close box, Alt+F4, the script's "CloseApplication": stops the main
    // loop after its current pass. While loading on the main thread the
    // process ends at once (exit code 0); while a loader thread loads, the
    // loader is told to stop and the process ends (exit code 0) once it has.
    void RequestClose();
    // True once a close asked a running loader to stop; loading code may
    // poll it to end early.
    bool IsLoadingStopped() const { return stopLoading; }

    void LoadKeyMap();
    void LogSystemInfo();
    void UpdateSystemCursor();
    void DrawCursor();
    // Mode switch asked for by the scripts (the frame timer is paused around it).
    void SetWindowedMode(bool windowed);

    // One pass of the main loop's body after a message-free retrieval:
    // device check, pending switch, delivery, timing, updates and drawing.
    // False when the device is lost and the pass was skipped.
    bool RunFramePass();
    // The frame cap at the end of DrawFrame: sleeps for `sleepTime` and
    // carries the frame's time into the next one.
    void ApplyFrameCap();
    // Saves the finished picture where an input feed asked for it this frame.
    void SaveFeedShot();

    std::atomic<bool> loading{true};
    float frameTimeCarry = 0.0f;
    float sleepTime = 0.0f;
    AppWindow* window = nullptr;
    void* instanceHandle = nullptr;
    int showCommand = 0;
    bool fullScreen = false;
    bool drawOwnCursor = false;
    int fps = 0;
    // Advanced by the loader thread, read by the load screen every frame.
    std::atomic<int> loadingSteps{0};
    int arrowCursor = 0;
    int handCursor = 1;
    std::atomic<bool> running{false};
    std::string keyScripts[91];
    LoadScreen* loadScreen = nullptr;
    bool saveImageInfo = true;
    Cursor* cursor = nullptr;
    bool useCustomCursor = false;
    bool showDebugInfo = false;
    bool paused = false;
    std::atomic<bool> splashPhase{false};
    int maxFps = 100;
    Timer frameTimer;
    std::string settingsKey = "Please change setting reg key";
    std::string applicationName = "Please change application name";
    std::string windowClassName = "Please change window name";
    int logicalWidth = 800;
    int logicalHeight = 600;
    bool forceNativeResolution = false;
    // Set by Start when no window could be opened (no display): Start then
    // ends early, Run returns at once and the program ends with an error.
    bool noDisplay = false;
    // Whether Start loads the scripts on a loader thread (set before
    // ShowSplashes).
    bool threadedLoad = false;

protected:
    // Starts the loader thread (with threadedLoad, once): `first` (may be
    // empty) runs on it, then ShowLoadScreen (after a `first`), the scripts
    // (LoadScripts) and FinishLoading. A ShowSplashes that starts it has the
    // game load under the splashes; otherwise Start shows the load screen
    // and starts it once they are over. The screen, the layers
    // and the resources are the loader's between two frames' turns from then
    // on (see LoaderGate).
    void StartLoader(std::function<void()> first);
    bool LoaderStarted() const { return loader.joinable(); }

    // Frames since the last whole second and the time towards it.
    float secondAccum = 0.0f;
    int frameCount = 0;

private:
    void ThreadResourceLoader(const std::function<void()>& first);
    void WaitForLoaderAndExit();

    // The process-wide hooks the application replaced, put back at its end.
    struct ReplacedHooks;
    std::unique_ptr<ReplacedHooks> replaced;
    std::unique_ptr<ResourceFactory> resourceFactory;
    std::unique_ptr<PausableClock> uploadClock;
    std::thread loader;
    std::atomic<bool> loaderDone{false};
    std::atomic<bool> stopLoading{false};
    std::atomic<bool> exitAfterLoader{false};
};

// The one application of the process (set by the constructor).
extern Application* application;

} // namespace Core
