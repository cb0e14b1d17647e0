// The game's application: the engine's application with the game's load
// screen, cursor and resource factory, its types and script API, the splash
// phase with the preload script, the game's scripts in their order, the
// pause screen, the developer overlay, and the player data saved at exit.
#pragma once

#include "app/Application.h"
#include "app/Input.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class Layer;
class RanchResourceFactory;

namespace GUI {
class Widget;
}

class MyApplication : public Core::Application
{
public:
    // Installs the game's load screen, cursor and resource factory, and
    // stores the active player's and the dog's names as "local:ActivePlayer"
    // and "local:DogName" for the texts that show them.
    MyApplication(void* instanceHandle, int showCommand, bool fullScreen);
    // Stores the load screen's count, saves the player data and opens the
    // site when the player asked for it.
    ~MyApplication() override;

    // The first frame after loading calls the script function
    // "OnGameLoaded".
    void Update(float dt) override;
    // The game's script API first, then the engine's, then the game's
    // globals.
    void RegisterLua() override;
    // The game's types first, then the engine's: a name keeps its first type.
    void RegisterTypes() override;
    void OnFullScreenToggle(bool fullScreen) override;
    // The mode the window really took (a display may refuse full screen):
    // the option and its check box follow it.
    void OnWindowModeChanged() override;
    // Stores the full-screen option and shows it on the options' check box.
    void KeepFullScreenOption(bool fullScreen);
    // "Splashes.xml" and "gui.lua", the preload script "Preload_Start.lua"
    // on a thread of its own (loading on a thread: on the loader, which goes
    // on with the game's scripts under the splashes), and the splash loop
    // until the last splash has faded and the preload script has run.
    void ShowSplashes() override;
    // Pushes the layer "LoadScreen".
    void ShowLoadScreen() override;
    // The game's scripts in their order (GameScripts).
    void LoadScripts() override;
    void DrawPause() override;
    void DrawDebugInfo() override;
    void SetPause(bool pause) override;
    // The engine's shut-down, with the ranch's state stored in the player
    // data first: the shut-down deletes the layers, the ranch's among them,
    // before the destructor saves.
    void Shutdown();

    // The scripts LoadScripts runs, in order.
    static std::vector<std::string> GameScripts(bool screenSaver);

    // The text the pause screen shows (empty until it was first drawn).
    const std::string& GetPauseText() const { return pauseText; }

    // Whether the game's scripts load on the engine's loader thread (set by
    // start-up from the settings).
    bool loadStream = false;

    // The preload thread's work: runs "Preload_Start.lua", then raises the
    // flag (Run on a loader that holds the gate already).
    struct ThreadPreloadLoader
    {
        std::atomic<bool>* done;
        void operator()() const;
        void Run() const;
    };

private:
    // Input while the splashes show over the layers the loader pushes: to
    // the splashes' layer alone.
    class SplashInput : public Core::InputTarget
    {
    public:
        SplashInput(::Layer* layer, Core::InputTarget* previous) : layer(layer), previous(previous) {}
        Core::InputTarget* Previous() const { return previous; }
        void MouseMove(const IPoint& point) override;
        void MouseDown(const IPoint& point) override;
        void MouseUp(const IPoint& point) override;
        void MouseDoubleClick(const IPoint& point) override;
        void MouseWheel(int steps) override;
        void KeyPress(int key) override;

    private:
        ::Layer* layer;
        Core::InputTarget* previous;
    };

    // One pass of the splash loop without a window message: controllers,
    // uploads and deferred script calls, the screen's update and one frame.
    void RunSplashPass();
    // The widget "Splashes" of the layer "Splashes"; null (logged) when the
    // layer or the widget is missing.
    GUI::Widget* FindSplashesWidget();

    std::string pauseText;
    bool pauseTextRead = false;
    std::atomic<bool> preloadDone{true};
    // While the game loads under the splashes: their layer, the only one
    // updated and drawn.
    ::Layer* splashLayer = nullptr;
    // The splash passes' clock (the frame timer leaves out upload time).
    Timer splashTimer;
    // "OnGameLoaded" was called.
    bool loadedReported = false;
    std::unique_ptr<RanchResourceFactory> ranchFactory;
    // The factory the ranch's replaced (the application's own).
    ResourceFactory* engineFactory = nullptr;
};
