#include "program/MyApplication.h"

#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "program/GameTypes.h"
#include "frontend/LoadScreens.h"
#include "people/DialogController.h"
#include "people/TrainWindow.h"
#include "ranch/RanchAppearObject.h"
#include "controls/MyCursor.h"
#include "program/Transitions.h"

#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/Cursor.h"
#include "app/MainLoop.h"
#include "app/Timer.h"
#include "core/LoaderGate.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/StartFailure.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "platform/Events.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"

#include <thread>

namespace {

// The splash loop draws at most this many frames a second; presenting does
// not wait for the display, so without it the loop would only spin.
const int kSplashFramesPerSecond = 100;

// The longest time a splash pass counts while the game loads under the
// splashes (longer: the machine stood still).
const float kLongestLoaderPass = 5.0f;

// The widget of a loaded layer, or null (logged) when the layer is loaded
// without that widget. A layer that is not loaded answers null quietly.
GUI::Widget* FindLayerWidget(const std::string& layerName, const std::string& widgetName)
{
    Core::GUIManager& manager = Core::guiManager();
    if (!manager.HasLayer(layerName))
        return nullptr;
    GUI::Widget* widget = manager.getLayer(layerName)->getWidget(widgetName);
    if (!widget)
        appLog.LogError("The layer \"" + layerName + "\" has no widget \"" + widgetName + "\"");
    return widget;
}

} // namespace

// ---- construction and destruction ---------------------------------------------------

MyApplication::MyApplication(void* instanceHandle, int showCommand, bool fullScreen)
    : Core::Application(instanceHandle, showCommand, fullScreen, new LoadScreen)
{
    if (Core::GetCurrentCursor() == cursor)
        Core::SetCurrentCursor(nullptr);
    delete cursor;
    cursor = new MyCursor;
    ranchFactory.reset(new RanchResourceFactory);
    engineFactory = GetResourceFactory();
    SetResourceFactory(ranchFactory.get());

    gameInfo.setString("local:ActivePlayer", gameInfo.getName());
    gameInfo.setString("local:DogName", gameInfo.GetDogName());
    Core::GetTextTable().UpdateTexts();
}

MyApplication::~MyApplication()
{
    // A loading worker of a screen change may still be running its script.
    WaitForAlbumWorker();
    // The load screen stores how far the loading went among the player
    // data; it goes first so that the save below keeps it.
    delete loadScreen;
    loadScreen = nullptr;
    // A start stopped by a broken file of the game leaves the player data
    // as it was read: nothing was played.
    if (!Core::StartFailed())
        gameInfo.Save();
    gameInfo.GoToSite();
    // The application's own factory, which it puts back as it found it.
    if (GetResourceFactory() == ranchFactory.get())
        SetResourceFactory(engineFactory);
}

void MyApplication::Shutdown()
{
    // A screen change's loading script still at work uses the layers,
    // effects and resources released here: it ends first.
    WaitForAlbumWorker();
    // A match-3 level whose end plays works its result out (its pay) while
    // its statistics are still there: the level number has moved on.
    Core::GUIManager& layers = Core::guiManager();
    if (layers.HasLayer("Match3"))
        if (GUI::Widget* match3 = layers.getLayer("Match3")->getWidget("Match3"))
            match3->AcceptMessage(Message("Game closes"));
    gameInfo.StoreGardenState();
    Core::Application::Shutdown();
}

// ---- start-up ----------------------------------------------------------------------------

void MyApplication::Update(float)
{
    // The first frame after loading, on this thread: the scripts hear that
    // the game is loaded (the load screen's bar then fills).
    if (!loading && !loadedReported && !Core::StartFailed()) {
        loadedReported = true;
        appLog.WriteBlack("The game is loaded");
        if (Core::IsLuaFunction("OnGameLoaded"))
            CallLuaFunction("OnGameLoaded");
    }
}

void MyApplication::RegisterLua()
{
    lua_State* L = Core::GetLuaState();
    RegisterGameScriptApi(L);
    Core::Application::RegisterLua();
    SetGameScriptGlobals(L);
}

void MyApplication::RegisterTypes()
{
    RegisterGameTypes();
    InstallRanchAppearTestHook();
    InstallTestLayerDialogs();
    InstallTestLayerTrainWindows();
    Core::Application::RegisterTypes();
}

void MyApplication::ThreadPreloadLoader::Run() const
{
    RunLuaFile("Preload_Start.lua");
    *done = true;
}

void MyApplication::ThreadPreloadLoader::operator()() const
{
    Core::LoaderWork work;
    Run();
}

void MyApplication::SplashInput::MouseMove(const IPoint& point) { layer->MouseMove(point); }
void MyApplication::SplashInput::MouseDown(const IPoint& point) { layer->MouseDown(point); }
void MyApplication::SplashInput::MouseUp(const IPoint& point) { layer->MouseUp(point); }
void MyApplication::SplashInput::MouseDoubleClick(const IPoint& point) { layer->MouseDoubleClick(point); }
void MyApplication::SplashInput::MouseWheel(int steps) { layer->MouseWheel(steps); }
void MyApplication::SplashInput::KeyPress(int key) { layer->KeyPress(key); }

GUI::Widget* MyApplication::FindSplashesWidget()
{
    if (!Core::guiManager().HasLayer("Splashes")) {
        appLog.LogError("Splashes.xml has no layer \"Splashes\"; the splashes end with the preload");
        return nullptr;
    }
    GUI::Widget* widget = FindLayerWidget("Splashes", "Splashes");
    if (!widget)
        appLog.LogError("The splashes end with the preload");
    return widget;
}

void MyApplication::ShowSplashes()
{
    loadScreenDrawing = false;
    Core::guiManager().LoadLayers("Splashes.xml");
    if (!loadStream)
        loadScreenDrawing = true;
    GUI::Widget* splashes = FindSplashesWidget();
    if (Core::guiManager().HasLayer("Splashes"))
        Core::screen().pushLayer("Splashes");
    RunLuaFile("gui.lua");
    if (loadScreen)
        loadScreen->Start();

    frameTimer.Reset();
    splashTimer.Reset();
    preloadDone = false;
    std::thread preload;
    // Loading on a thread, the whole load goes on under the splashes: the
    // preload, then the game's scripts. The layers those push lie under the
    // splashes, which alone are updated, drawn and given input meanwhile.
    splashLayer = nullptr;
    std::unique_ptr<SplashInput> input;
    if (threadedLoad) {
        if (Core::guiManager().HasLayer("Splashes")) {
            splashLayer = Core::guiManager().getLayer("Splashes");
            input.reset(new SplashInput(splashLayer, Core::GetInputTarget()));
            Core::SetInputTarget(input.get());
        }
        StartLoader([this] { ThreadPreloadLoader{&preloadDone}.Run(); });
    } else {
        preload = std::thread(ThreadPreloadLoader{&preloadDone});
    }

    // Without the splash widget nothing would end the splash phase: it then
    // lasts as long as the preload.
    bool splashRuns = true;
    while (splashRuns || !preloadDone) {
        // A start stopped by a broken file shows no more splashes.
        splashRuns = splashPhase && splashes != nullptr && !Core::StartFailed();
        Core::MainTurn turn;
        Platform::WindowMessage message;
        if (Platform::PollMessage(message)) {
            if (cursor)
                cursor->ShowNormal();
            if (message.type == Platform::WindowMessageType::Quit) {
                // A loader at work under the splashes is stopped first.
                RequestClose();
                splashRuns = false;
            } else if (window) {
                window->HandleMessage(message);
            }
            continue;
        }
        RunSplashPass();
    }
    if (preload.joinable())
        preload.join();

    Core::MainTurn turn;
    if (input) {
        Core::SetInputTarget(input->Previous());
        input.reset();
    }
    splashLayer = nullptr;
    // Only the splashes leave the screen: the load screen and what the
    // loader has pushed stay.
    if (threadedLoad)
        Core::screen().RemoveLayer("Splashes");
    else
        Core::screen().Clear();
    if (splashes)
        splashes->AcceptMessage(Message("Release"));
}

void MyApplication::RunSplashPass()
{
    Core::LoopServices& services = Core::loopServices();
    if (renderDevice.IsCreated() && renderDevice.CheckDeviceLost()) {
        Core::counterSource().Sleep(1000 / kSplashFramesPerSecond);
        return;
    }
    if (window && window->switchPending) {
        const bool toFullScreen = window->IsWindowed() != 0;
        OnFullScreenToggle(toFullScreen);
        window->SetWindowed(toFullScreen ? 0 : 1);
        window->switchPending = false;
    }
    if (services.HasNewControllers())
        services.FlushNewControllers();
    // The splashes' fades and holds follow the clock (the frame timer stops
    // while pictures are uploaded), also while a loader at work under them
    // keeps the frames apart for a while.
    float dt = splashTimer.GetElapsed();
    const float longest = splashLayer ? kLongestLoaderPass : 0.1f;
    if (dt > longest)
        dt = longest;
    splashTimer.Reset();
    frameTimer.Reset();

    // The preload script's uploads wait for this thread, and script calls
    // made here while the preload script runs wait to be run.
    services.DrainUploads();
    Core::RunDeferredLuaCalls();
    if (splashLayer) {
        splashLayer->Update(dt);
        services.DeliverMessages();
    } else {
        services.UpdateScreen(dt);
    }

    if (window) {
        renderDevice.BeginScene();
        renderDevice.SetViewport(0, 0, logicalWidth, logicalHeight);
        renderDevice.Begin2D();
        if (splashLayer)
            splashLayer->Draw();
        else
            services.DrawScreen();
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
    }
    if (services.HasNewControllers())
        services.FlushNewControllers();

    // A loader at work waits for the end of the pass: the pass does not wait
    // for the frame rate's cap.
    if (Core::LoaderGate::LoaderAtWork())
        return;
    const float work = splashTimer.GetElapsed();
    const float frame = 1.0f / static_cast<float>(kSplashFramesPerSecond);
    if (work < frame)
        Core::counterSource().Sleep(static_cast<int>((frame - work) * 1000.0f));
}

void MyApplication::ShowLoadScreen()
{
    // The layer's push runs its script handler: the script lock is taken
    // before the screen's, on the loader thread as everywhere else.
    Core::LuaLock lock;
    if (!Core::guiManager().HasLayer("LoadScreen")) {
        appLog.LogError("There is no layer \"LoadScreen\" to show while the game loads");
        return;
    }
    Core::screen().pushLayer("LoadScreen");
}

std::vector<std::string> MyApplication::GameScripts(bool screenSaver)
{
    return {"history.lua",         "Dialog_Logic.lua",        "Vurir.lua",
            "Tom.lua",             "Linda.lua",               "Person_Logic.lua",
            "LP_Logic.lua",        "TalkAbsent.lua",          "TalkAppear.lua",
            "TalkGood.lua",        "Tom_ActiveTalk.lua",      "Vurir_ActiveTalk.lua",
            "Linda_ActiveTalk.lua", "TrophyRoom.lua",         "morphing_editor.lua",
            "Quests.lua",          "RanchISpy_Logic.lua",     screenSaver ? "start_ss.lua" : "start.lua",
            "SkeletalAnimation.lua"};
}

void MyApplication::LoadScripts()
{
    for (const std::string& script : GameScripts(gameInfo.IsScreenSaver())) {
        if (IsLoadingStopped() || Core::StartFailed())
            return;
        RunLuaFile(script);
    }
}

// ---- window mode and pause ---------------------------------------------------------------

void MyApplication::OnFullScreenToggle(bool fullScreen)
{
    if (gameInfo.IsScreenSaver()) {
        // In screensaver mode a switch means leaving.
        if (gameInfo.getGlobalBool("ScreensaverFromGame", false)) {
            Core::messageManager.putMessage(Message("ExitScreenSaverPreview"));
        } else {
            // Leaving the screensaver by the keyboard: a note.
            appLog.Write("alt+enter", "Gray");
            Core::messageManager.putMessage(Message("CloseWindow"));
        }
        return;
    }
    KeepFullScreenOption(fullScreen);
}

void MyApplication::KeepFullScreenOption(bool fullScreen)
{
    gameInfo.setGlobalBool("FullScreen", fullScreen);
    if (Core::guiManager().HasLayer("Shop")) {
        if (GUI::Widget* box = FindLayerWidget("Options", "Fullscreen"))
            box->AcceptMessage(Message("SetState", fullScreen ? "1" : "0"));
    }
}

void MyApplication::OnWindowModeChanged()
{
    if (gameInfo.IsScreenSaver() || !window)
        return;
    const bool fullScreen = window->IsWindowed() == 0;
    if (gameInfo.getGlobalBool("FullScreen", false) != fullScreen)
        KeepFullScreenOption(fullScreen);
}

void MyApplication::SetPause(bool pause)
{
    Core::Application::SetPause(pause);
    if (GUI::Widget* player = FindLayerWidget("MoviePlayer", "MoviePlayerWidget"))
        player->AcceptMessage(Message(pause ? "Pause" : "Unpause"));
}

// ---- overlays ----------------------------------------------------------------------------------

void MyApplication::DrawPause()
{
    if (!pauseTextRead) {
        // Looked up once: a later change of language leaves it as it is.
        pauseTextRead = true;
        if (const TText* text = GUI::services().GetText("PAUSED"))
            pauseText = text->GetText();
    }
    Core::LoopServices& services = Core::loopServices();
    services.SetTexturing(false);
    renderDevice.SetColorARGB(0xAF000000u);
    DrawSizedRect(0.0f, 0.0f, static_cast<float>(logicalWidth), static_cast<float>(logicalHeight));
    renderDevice.SetColorARGB(0xFFFFFFFFu);
    services.SetTexturing(true);
    SetCurrentFont("BigMoney");
    PrintTextAt(static_cast<float>(logicalWidth / 2), static_cast<float>(logicalHeight / 2), pauseText, 1.0f, 2,
                false);
}

void MyApplication::DrawDebugInfo()
{
    if (!gameInfo.getGlobalBool("DevMode", false))
        return;
    SetCurrentFont("arial");
    PrintTextAt(1010.0f, 750.0f, "fps " + std::to_string(fps), 1.0f, 1, false);
    PrintTextAt(1010.0f, 735.0f, "mem " + std::to_string(renderDevice.GetUsedVideoMemoryMB()), 1.0f, 1, false);
}
