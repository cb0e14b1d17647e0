#include "app/Application.h"

#include "app/AppWindow.h"
#include "app/Cursor.h"
#include "app/Input.h"
#include "app/LoadScreen.h"
#include "core/LoaderGate.h"
#include "core/Log.h"
#include "core/LogLineWatch.h"
#include "core/LuaBridge.h"
#include "app/MainLoop.h"
#include "core/Random.h"
#include "core/RandomReseed.h"
#include "core/StartFailure.h"
#include "app/ResourceFactory.h"
#include "core/ResourceHooks.h"
#include "core/ScriptApi.h"
#include "app/ResourceManager.h"
#include "gui/GuiBindings.h"
#include "gui/GuiServices.h"
#include "gui/LayerObject.h"
#include "app/EngineScriptApi.h"
#include "render/TextTable.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/InputFeed.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"
#include "render/Draw2D.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/TextCheck.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The frame log of an unattended run (HM_FRAME_LOG beside an input feed):
// each frame's working time and pictures, and every fourth frame's
// fragments, for the frame benchmarks; the frames drawn while the game
// loads as well, with how long the player waited for each frame, and the
// log's lines between the frames (where a screen or a move begins). A
// counted frame's line waits until GL has counted its fragments (two frames
// later); the lines after it wait too.
struct FrameLog
{
    FILE* file = nullptr;
    uint64_t opened = 0;     // counter when the log was opened
    uint64_t start = 0;      // counter at the start of the frame's work
    uint64_t slept = 0;      // counter ticks of the frame cap's sleep in it
    uint64_t lastEnd = 0;    // counter at the end of the frame before (its sleep included)
    long drawsBefore = 0;
    struct Line
    {
        long frame;
        double ms;
        long pictures;
        uint64_t count;   // the device's fragment count, 0 none
        long long textureBytes;
        bool loading;
        double seen;      // ms since the end of the frame before, the cap's sleep left out
        double at;        // ms since the log was opened, at the frame's end
        std::vector<std::string> notes;   // the log's lines written before the frame's end
    };
    std::deque<Line> waiting;
    // The log's lines not yet given to a frame (written on any thread).
    std::mutex notesLock;
    std::vector<std::string> notes;
    LogLineWatch previousWatch = nullptr;

    std::vector<std::string> TakeNotes()
    {
        std::lock_guard<std::mutex> guard(notesLock);
        std::vector<std::string> taken;
        taken.swap(notes);
        return taken;
    }

    // Writes the lines whose fragments are counted (all of them when `all`).
    void Write(Platform::GlDevice& device, bool all)
    {
        while (!waiting.empty()) {
            const Line& line = waiting.front();
            long long fragments = -1;
            if (line.count) {
                fragments = device.FragmentCount(line.count, all);
                if (fragments < 0 && !all && waiting.size() < 4)
                    break;   // not counted yet
            }
            for (const std::string& note : line.notes)
                std::fprintf(file, "# %s\n", note.c_str());
            std::fprintf(file, "%ld %.3f %ld %lld %lld %d %.3f %.3f\n", line.frame, line.ms, line.pictures,
                         fragments, line.textureBytes, line.loading ? 1 : 0, line.seen, line.at);
            waiting.pop_front();
        }
    }
};

FrameLog& frameLog()
{
    static FrameLog log;
    return log;
}

double CounterMs(uint64_t ticks)
{
    return 1000.0 * double(ticks) / double(Platform::CounterFrequency());
}

// Keeps each line the log writes for the frame log (on one line), then
// passes it on to the watch that was set before.
void NoteLogLine(const std::string& text)
{
    FrameLog& log = frameLog();
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    {
        std::lock_guard<std::mutex> guard(log.notesLock);
        log.notes.push_back(std::move(line));
    }
    if (log.previousWatch)
        log.previousWatch(text);
}

// Whether a fed run's random numbers have started again since its last
// load.
bool feedSeeded = false;

} // namespace

namespace Core {

Application* application = nullptr;

namespace {

// The seed of a thread's random numbers: the counter's low bits, or one in
// a run nobody plays (an input feed), which then repeats itself.
uint32_t StartSeed()
{
    const char* feed = std::getenv("HM_INPUT_FEED");
    if (feed && *feed)
        return 1;
    return static_cast<uint32_t>(counterSource().Now() & 0xFFFFFFFFu);
}

} // namespace

// What the application found installed where it installs its own: the
// destructor puts it back, so that the program (or a test) has again what it
// had before this application.
struct Application::ReplacedHooks
{
    Application* application = nullptr;
    ResourceFactory* resourceFactory = nullptr;
    PausableClock* uploadClock = nullptr;
    std::function<void()> loadStep;
    InputTarget* inputTarget = nullptr;
    GUI::Services* guiServices = nullptr;
    ScriptApiHooks scriptHooks;
    Cursor* cursor = nullptr;
};

Application::Application(void* instance, int show, bool full, LoadScreen* screen)
    : instanceHandle(instance), showCommand(show), fullScreen(full), loadScreen(screen),
      replaced(new ReplacedHooks)
{
    cursor = new Cursor;
    SeedRandom(StartSeed());
    replaced->application = application;
    application = this;
    LoadGfxFileInfo();
    resourceFactory.reset(new ResourceFactory);
    replaced->resourceFactory = GetResourceFactory();
    SetResourceFactory(resourceFactory.get());
    // Upload and release time of resources is not frame time.
    uploadClock.reset(new TimerClock<Timer>(frameTimer));
    replaced->uploadClock = GetUploadClock();
    SetUploadClock(uploadClock.get());
    replaced->loadStep = GetLoadStepHandler();
    SetLoadStepHandler([this] { AdvanceLoadScreen(); });
    replaced->inputTarget = GetInputTarget();
    SetInputTarget(&loopServices());
    replaced->guiServices = InstallGuiServices();
    replaced->scriptHooks = scriptApiHooks();
    InstallGuiScriptHooks();
}

Application::~Application()
{
    if (loader.joinable())
        loader.join();
    if (GetCurrentCursor() == cursor)
        SetCurrentCursor(replaced->cursor);
    delete cursor;
    cursor = nullptr;
    if (saveImageInfo)
        SaveGfxFileInfo();
    delete window;
    window = nullptr;
    // The hooks go back as they were, those of this application only.
    if (application == this)
        application = replaced->application;
    if (GetUploadClock() == uploadClock.get())
        SetUploadClock(replaced->uploadClock);
    SetLoadStepHandler(replaced->loadStep);
    if (GetResourceFactory() == resourceFactory.get())
        SetResourceFactory(replaced->resourceFactory);
    if (GetInputTarget() == &loopServices())
        SetInputTarget(replaced->inputTarget);
    RemoveGuiServices(replaced->guiServices);
    // The script hooks of this application call into it.
    scriptApiHooks() = replaced->scriptHooks;
}

// ---- start-up -------------------------------------------------------------

void Application::Start(bool loadOnThread)
{
    appLog.Write("Application start!", "Green");
    Core::BeginStart();
    loadingSteps = 0;
    RegisterTypes();
    OpenLuaState();
    RegisterLua();

    renderDevice.SetLogicalSize(logicalWidth, logicalHeight);
    renderDevice.SetForceNativeResolution(forceNativeResolution);
    // Unattended runs check the layout of every text the frames draw.
    const char* textCheck = std::getenv("HM_TEXT_CHECK");
    if (textCheck && *textCheck && std::string(textCheck) != "0")
        TextCheck::Start(logicalWidth, logicalHeight);
    window = new AppWindow;
    if (!window->Create(!fullScreen, applicationName, windowClassName)) {
        // Nothing can be shown: say so where a user starting the program
        // looks, and end (running stays false, so Run returns at once).
        std::string reason = window->GetGlWindow().LastError();
        if (reason.empty())
            reason = Platform::LastVideoError();
        appLog.LogError("No display could be opened: " + reason);
        std::fprintf(stderr, "No display could be opened: %s\n", reason.c_str());
        delete window;
        window = nullptr;
        noDisplay = true;
        return;
    }
    Platform::InstallMessageBoxHook(window->Handle());

    LogSystemInfo();
    renderDevice.LogAdapterInfo();
    LoadKeyMap();

    drawOwnCursor = useCustomCursor;
    if (cursor) {
        cursor->LoadCursors();
        if (GetCurrentCursor() != cursor)
            replaced->cursor = GetCurrentCursor();
        SetCurrentCursor(cursor);
    }
    Platform::SetSystemCursor(Platform::SystemCursor::Arrow);
    UpdateSystemCursor();

    running = true;
    splashPhase = true;
    threadedLoad = loadOnThread;
    ShowSplashes();
    splashPhase = false;
    if (!running)
        return;
    if (Core::StartFailed() && !loader.joinable()) {
        // A broken file of the game stopped the start (the player was
        // told): nothing more is loaded, and the program ends.
        running = false;
        return;
    }

    if (loadOnThread) {
        // A loader at work under the splashes has shown the load screen.
        if (!loader.joinable()) {
            ShowLoadScreen();
            StartLoader(nullptr);
        }
    } else {
        ShowLoadScreen();
        LoadScripts();
        FinishLoading();
    }
    if (paused && !loading)
        DrawFrame();
}

void Application::StartLoader(std::function<void()> first)
{
    if (!threadedLoad || loader.joinable())
        return;
    loaderDone = false;
    loader = std::thread([this, first] { ThreadResourceLoader(first); });
}

void Application::ThreadResourceLoader(const std::function<void()>& first)
{
    {
        Core::LoaderWork work;
        // Under the splashes: the preload, then the load screen goes under
        // them on the screen, as the scripts expect it there.
        if (first) {
            first();
            if (!stopLoading)
                ShowLoadScreen();
        }
        SeedRandom(StartSeed());
        if (!stopLoading)
            LoadScripts();
        if (!stopLoading)
            FinishLoading();
    }
    loaderDone = true;
}

void Application::LogSystemInfo()
{
    appLog.Write("System information", "Blue");
    appLog.WritePlain("OS: Linux " + Platform::OsRelease());
    uint64_t total = 0, free = 0;
    Platform::PhysicalMemoryKiB(total, free);
    appLog.WritePlain("Memory: " + std::to_string(total) + "K total, " + std::to_string(free) + "K free");
}

// ---- close and pause --------------------------------------------------------

void Application::RequestClose()
{
    // During the splashes Start returns after them, unless a loader thread
    // is at work under them already.
    if (loading && (!splashPhase || loader.joinable())) {
        if (!loader.joinable()) {
            // Loading on this thread: nothing runs under our feet.
            std::exit(0);
        }
        // A loader thread is still at work. Stop the loop; the process ends
        // once the loader has stopped (see Run), never under its feet.
        stopLoading = true;
        exitAfterLoader = true;
    }
    running = false;
    splashPhase = false;
}

void Application::WaitForLoaderAndExit()
{
    // The loader may wait for this thread to run its texture uploads.
    while (!loaderDone) {
        loopServices().DrainUploads();
        counterSource().Sleep(1);
    }
    loader.join();
    std::exit(0);
}

void Application::SetPause(bool pause)
{
    paused = pause;
    loopServices().SetSoundPaused(pause);
    if (!pause)
        frameTimer.Reset();
}

void Application::FinishLoading()
{
    // What decoding the pictures of the load took and left free goes back to
    // the system (the loader holds the turn: no frame decodes meanwhile).
    ReleaseImageWorkMemory();
    Core::EndStart();
    loading = false;
}

// ---- main loop ----------------------------------------------------------------

void Application::Run()
{
    if (!running) {
        if (exitAfterLoader && loader.joinable())
            WaitForLoaderAndExit();
        return;
    }
    LoopServices& services = loopServices();
    bool keepGoing = running;
    // The loader thread (Start) is at work already, and its scripts add
    // controllers and effects to the lists set up here: the set-up takes its
    // turn as a frame does (see LoaderGate).
    {
        Core::MainTurn turn;
        services.StartSoundThread();
        frameTimer.Reset();
        services.FlushNewControllers();
        services.AddEffectObserver();
        secondAccum = 0.0f;
        fps = 0;
        frameCount = 0;
        if (window) {
            AppWindow* target = window;
            feedSeeded = false;
            Platform::StartInputFeed([target](int x, int y, int& windowX, int& windowY) {
                const IPoint p = target->WindowPointOfLogical(IPoint(x, y));
                windowX = p.x;
                windowY = p.y;
            });
            const char* logName = std::getenv("HM_FRAME_LOG");
            if (logName && *logName && Platform::InputFeedRunning() && !frameLog().file) {
                FrameLog& log = frameLog();
                log.file = std::fopen(logName, "a");
                if (!log.file) {
                    appLog.LogError(std::string("The frame log ") + logName + " could not be opened");
                } else {
                    log.opened = log.lastEnd = Platform::CounterNow();
                    log.previousWatch = GetLogLineWatch();
                    SetLogLineWatch(&NoteLogLine);
                }
            }
        }
    }

    while (keepGoing) {
        // A start stopped by a broken file ends once the loader has given up.
        if (Core::StartFailed() && !loading) {
            running = false;
            break;
        }
        keepGoing = running;
        // A threaded load works on what the frames update and draw: one
        // after the other (see LoaderGate).
        Core::MainTurn turn;
        Platform::WindowMessage message;
        bool got;
        if (paused && !loading)
            got = running && Platform::WaitMessage(message);
        else
            got = Platform::PollMessage(message);
        if (got) {
            if (cursor)
                cursor->ShowNormal();
            if (message.type == Platform::WindowMessageType::Quit)
                break;
            if (window)
                window->HandleMessage(message);
            continue;
        }
        RunFramePass();
    }

    if (loader.joinable()) {
        if (exitAfterLoader)
            WaitForLoaderAndExit();
        while (!loaderDone) {
            services.DrainUploads();
            counterSource().Sleep(1);
        }
        loader.join();
    }
    if (frameLog().file && GetLogLineWatch() == &NoteLogLine)
        SetLogLineWatch(frameLog().previousWatch);
    Platform::StopInputFeed();
    if (FILE* file = frameLog().file) {
        frameLog().Write(renderDevice.GetDevice(), true);
        std::fclose(file);
        frameLog().file = nullptr;
    }
    delete window;
    window = nullptr;
}

bool Application::StartFramePass(LoopServices& services)
{
    if (renderDevice.IsCreated() && renderDevice.CheckDeviceLost())
        return false;
    if (window && window->switchPending) {
        OnFullScreenToggle(window->IsWindowed() != 0);
        window->SetWindowed(window->IsWindowed() ? 0 : 1);
        window->switchPending = false;
    }
    services.DrainUploads();
    // A driven feed that waits for its test's next chunk runs no frame.
    if (Platform::InputFeedRunning() && !loading && !Core::LoaderGate::SideLoadAtWork() && Platform::FeedHolds()) {
        counterSource().Sleep(1);
        return false;
    }
    return true;
}

void Application::FeedFrameInput(bool fed, bool loaded)
{
    if (Platform::FeedOnRealTime() && loaded) {
        Platform::FeedInputFrame();
    } else if (fed && loaded) {
        if (!feedSeeded) {
            feedSeeded = true;
            SeedRandomOnEveryThread(1);
        }
        Platform::FeedInputFrame();
    } else if (fed) {
        feedSeeded = false;
    }
}

float Application::TakeFrameTime(LoopServices& services, bool fed, bool loaded)
{
    float t = frameTimer.GetElapsed() + frameTimeCarry;
    const float work = t - sleepTime;
    if (maxFps > 0 && work < 1.0f / static_cast<float>(maxFps))
        sleepTime = 1.0f / static_cast<float>(maxFps) - work;
    else
        sleepTime = 0.0f;
    if (t > 0.1f)
        t = 0.1f;
    if (fed)
        t = loaded ? Platform::kFeedFrameTime : 0.0f;
    secondAccum += t;
    if (secondAccum >= 1.0f) {
        fps = frameCount;
        frameCount = 0;
        secondAccum -= 1.0f;
    }
    float dt = t * services.GameSpeedFactor();
    if (dt < 0.0f)
        dt = 0.0f;
    if (loaded)
        Platform::FeedGameTime(dt);
    frameTimeCarry = 0.0f;
    frameTimer.Reset();
    return dt;
}

void Application::UpdateFrame(LoopServices& services, float dt)
{
    services.RunSoundCallbacks();
    services.UpdateTimedJobs(dt);
    Update(dt);
    services.UpdateScreen(dt);
    services.UpdateControllers(dt);
    if (cursor)
        cursor->Update(dt);
}

void Application::DrawLoggedFrame(bool fed, bool loaded, bool logged)
{
    FrameLog& log = frameLog();
    // Every fourth frame counts its fragments; counting slows GL down, so
    // the benchmarks time the others.
    bool drawn = true;
    if (fed && loaded)
        drawn = Platform::FeedFrameDrawn();
    else if (fed && loading)
        drawn = Platform::FeedLoadingFrameDrawn();
    const bool counted = drawn && logged && loaded && Platform::FeedFrame() % 4 == 0;
    if (counted)
        renderDevice.GetDevice().BeginFragmentCount();
    if (drawn)
        DrawFrame();
    ++frameCount;
    if (logged) {
        Platform::GlDevice& device = renderDevice.GetDevice();
        const uint64_t count = counted ? device.EndFragmentCount() : 0;
        const uint64_t end = Platform::CounterNow();
        log.waiting.push_back({Platform::FeedFrame(), CounterMs(end - log.start - log.slept),
                               device.DrawCalls() - log.drawsBefore, count, Render::TextureUploader::LoadedBytes(),
                               !loaded, CounterMs(end - log.lastEnd - log.slept), CounterMs(end - log.slept - log.opened),
                               log.TakeNotes()});
        log.lastEnd = end;
        log.Write(device, false);
    }
}

bool Application::RunFramePass()
{
    LoopServices& services = loopServices();
    if (!StartFramePass(services))
        return false;
    services.DeliverMessages();
    if (services.HasNewControllers())
        services.FlushNewControllers();
    // A feed's frames count from the end of the loading. A run nobody plays
    // repeats itself: its game time stands still and its frames are not
    // counted while it loads (at start-up, or beside the frames for a
    // screen change), however many frames the machine draws meanwhile, and
    // at its frame 0 and after every load every thread's random numbers
    // start again from the same seed. A feed on real time leaves the clock
    // and the random numbers as a player's game has them.
    const bool fed = Platform::InputFeedRunning() && !Platform::FeedOnRealTime();
    const bool loaded = !loading && !Core::LoaderGate::SideLoadAtWork();
    FeedFrameInput(fed, loaded);
    const float dt = TakeFrameTime(services, fed, loaded);

    FrameLog& log = frameLog();
    const bool logged = log.file != nullptr;
    if (logged) {
        log.start = Platform::CounterNow();
        log.slept = 0;
        log.drawsBefore = renderDevice.GetDevice().DrawCalls();
    }
    UpdateFrame(services, dt);
    if (services.HasNewControllers())
        services.FlushNewControllers();
    DrawLoggedFrame(fed, loaded, logged);
    if (services.HasNewControllers())
        services.FlushNewControllers();
    services.MovePostedMessages();
    return true;
}

void Application::DrawFrame()
{
    if (!window)
        return;
    LoopServices& services = loopServices();
    renderDevice.BeginScene();
    renderDevice.SetViewport(0, 0, logicalWidth, logicalHeight);
    renderDevice.Begin2D();
    TextCheck::BeginFrame(Platform::FeedFrame());
    services.DrawScreen();
    if (paused && !loading)
        DrawPause();
    TextCheck::EndFrame();
    if (!renderDevice.IsWindowed() && (renderDevice.IsWideScreen() || renderDevice.IsNarrowScreen())) {
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        renderDevice.GetScreenRect(x0, x1, y0, y1);
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
        renderDevice.SetOrthoProjection(x0 + x1, y0 + y1, -1000.0f, 1000.0f);
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.Translate(Vector3(x0, y0, 0.0f));
        renderDevice.SetFullViewport();
        DrawWideScreenBorders();
    }
    DrawCursor();
    if (showDebugInfo)
        DrawDebugInfo();
    renderDevice.End2D();
    renderDevice.EndScene();
    SaveFeedShot();
    renderDevice.Present();
    ApplyFrameCap();
}

void Application::SaveFeedShot()
{
    const std::string file = Platform::TakeFeedShot();
    if (file.empty())
        return;
    const int width = renderDevice.GetBackBufferWidth(), height = renderDevice.GetBackBufferHeight();
    std::vector<uint8_t> rgba;
    if (!renderDevice.GetDevice().ReadBackBuffer(0, 0, width, height, rgba) ||
        !Platform::WritePpm(file, width, height, rgba))
        appLog.LogError("Input feed: the picture " + file + " could not be saved");
}

void Application::ApplyFrameCap()
{
    // A loader waits for the end of the frame: the frame does not wait.
    if (sleepTime > 0.0f && Core::LoaderGate::LoaderAtWork())
        sleepTime = 0.0f;
    if (sleepTime > 0.0f) {
        frameTimeCarry += frameTimer.GetElapsed();
        frameTimer.Reset();
        const uint64_t before = Platform::CounterNow();
        counterSource().Sleep(static_cast<int>(sleepTime * 1000.0f));
        frameLog().slept += Platform::CounterNow() - before;
        sleepTime = frameTimer.GetElapsed();
    } else {
        sleepTime = 0.0f;
    }
}

void Application::DrawPause()
{
    LoopServices& services = loopServices();
    services.SetTexturing(false);
    renderDevice.SetColorARGB(0xAF000000u);
    DrawSizedRect(0.0f, 0.0f, static_cast<float>(logicalWidth), static_cast<float>(logicalHeight));
    renderDevice.SetColorARGB(0xFFFFFFFFu);
    services.SetTexturing(true);
}

// ---- cursor ---------------------------------------------------------------------

void Application::UpdateSystemCursor()
{
    if (fullScreen) {
        drawOwnCursor = useCustomCursor;
        Platform::ShowSystemCursor(!drawOwnCursor);
        return;
    }
    if (window && window->IsCursorInside() && useCustomCursor) {
        Platform::ShowSystemCursor(false);
        drawOwnCursor = true;
    } else {
        Platform::ShowSystemCursor(true);
        drawOwnCursor = false;
    }
}

void Application::DrawCursor()
{
    const IPoint position = InputState::GetMousePos();
    if (cursor && InputState::leftDown && cursor->IsActive())
        cursor->ShowPressed();
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    UpdateSystemCursor();
    if (drawOwnCursor) {
        if (cursor)
            cursor->Draw(position);
    } else {
        Platform::SetSystemCursor(cursor && cursor->IsActiveOrPressed() ? Platform::SystemCursor::Hand
                                                                         : Platform::SystemCursor::Arrow);
    }
}

// ---- script-driven switches ----------------------------------------------------

void Application::SetWindowedMode(bool windowedMode)
{
    if (!window)
        return;
    frameTimer.Pause();
    window->SetWindowed(windowedMode ? 1 : 0);
    frameTimer.Resume();
}

// ---- shut-down ------------------------------------------------------------------

void Application::Shutdown()
{
    LoopServices& services = loopServices();
    services.DeleteAllEffects();
    services.ReleaseAllResources();
    appLog.Write("Application shutdown!", "DarkBlue");
    Platform::ShowSystemCursor(true);
    services.DeleteAllLayers();
}

// ---- virtual operations with a base behaviour ----------------------------------

void Application::Update(float) {}

void Application::RegisterLua()
{
    ScriptApiHooks& hooks = scriptApiHooks();
    hooks.setMaxFps = [this](int value) { maxFps = value; };
    hooks.setCustomCursor = [this](bool on) { useCustomCursor = on; };
    hooks.setWindowedMode = [this](bool windowedMode) { SetWindowedMode(windowedMode); };
    hooks.closeApplication = [this] { RequestClose(); };
    hooks.loadText = [](const std::string& file) { LoadText(file); };
    RegisterEngineScriptApi(GetLuaState());
}

void Application::AdvanceLoadScreen()
{
    ++loadingSteps;
    if (loadScreen)
        loadScreen->ShowProgress();
}

void Application::RegisterTypes()
{
    loopServices().RegisterEngineWidgetTypes();
}

LayerObject* Application::CreateLayerObject(TiXmlElement* element)
{
    // "Texture", "Effect", "Animation" and "Symbol", named by "name".
    return CreateEngineLayerObject(element);
}

void Application::OnFullScreenToggle(bool) {}
void Application::ShowSplashes() {}
void Application::ShowLoadScreen() {}
void Application::LoadScripts() {}
void Application::DrawWideScreenBorders() {}
void Application::DrawDebugInfo() {}
void Application::OnWindowModeChanged() {}

bool Application::QueryFlag()
{
    return false;
}

} // namespace Core
