#include "program/Transitions.h"

#include "base/ColorUtils.h"
#include "controls/MyCursor.h"
#include "controls/MyFader.h"
#include "frontend/LoadScreenAlbumWidget.h"

#include "core/IResourceManager.h"
#include "core/LoaderGate.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "render/Image.h"
#include "render/UploadQueue.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

const char* const kCoverLayer = "MyCross";
const char* const kCoverWidget = "MyBlackScreen";
const char* const kMovieLayer = "MoviePlayer";
const char* const kMovieWidget = "MoviePlayerWidget";
const char* const kAlbumLayer = "LoadScreenAlbum";
const char* const kBlockerLayer = "MyTransperentLayer";

void LogProblem(const std::string& text)
{
    GUI::services().LogError(text);
}

void CallScript(const std::string& name)
{
    if (!name.empty())
        CallLuaFunction(name.c_str());
}

// The optional string of that key; empty when absent.
std::string OptionalString(VariableSet& parameters, const char* key)
{
    return parameters.findName(key) ? parameters.getString(key) : std::string();
}

// A layer by name; an unknown name is reported by the layer manager.
Layer* LayerNamed(const std::string& name)
{
    return Core::guiManager().getLayer(name);
}

// A fixed layer the layer files must provide; a missing one is logged
// naming the transition that wanted it.
Layer* FixedLayer(const char* name, const char* who)
{
    if (Core::guiManager().HasLayer(name))
        return Core::guiManager().getLayer(name);
    LogProblem(std::string(who) + ": no layer \"" + name + "\"");
    return nullptr;
}

GUI::Widget* FixedWidget(Layer* layer, const char* name, const char* layerName, const char* who)
{
    GUI::Widget* widget = layer ? layer->getWidget(name) : nullptr;
    if (!widget && layer)
        LogProblem(std::string(who) + ": no widget \"" + name + "\" in layer \"" + layerName + "\"");
    return widget;
}

MyFader* FindCover(const char* who)
{
    Layer* layer = FixedLayer(kCoverLayer, who);
    GUI::Widget* widget = FixedWidget(layer, kCoverWidget, kCoverLayer, who);
    MyFader* cover = dynamic_cast<MyFader*>(widget);
    if (widget && !cover)
        LogProblem(std::string(who) + ": the widget \"" + kCoverWidget + "\" is not a fader");
    return cover;
}

// Pushes the cover's layer when it exists; true when pushed.
bool PushLayerIfLoaded(const char* name)
{
    if (!Core::guiManager().HasLayer(name))
        return false;
    Core::screen().pushLayer(Core::guiManager().getLayer(name));
    return true;
}

Layer* TopLayer()
{
    const std::string name = Core::screen().getMainLayerName();
    return name.empty() ? nullptr : Core::guiManager().getLayer(name);
}

void MouseToScreen()
{
    Core::screen().MouseMove(GUI::services().GetMousePos());
}

void SetCursorFade(int direction)
{
    if (myCursor)
        myCursor->SetFadeDirection(direction);
}

} // namespace

// ---- Fader -----------------------------------------------------------------------

Fader::Fader(const VariableSet& given) : IController("Fader varset")
{
    VariableSet parameters(given);
    widget = parameters.getWidget("Widget");
    to = parameters.getColor("To");
    if (parameters.findName("PopLayer"))
        pop = parameters.getBool("PopLayer");
    if (parameters.findName("EndHandler")) {
        hasEndHandler = true;
        endHandler = parameters.getString("EndHandler");
    }
    if (parameters.findName("FaderType"))
        scaled = parameters.getString("FaderType") == "Scaled";
    if (parameters.findName("Layer")) {
        hasLayer = true;
        layerName = parameters.getString("Layer");
    }
    if (parameters.findName("timeScale"))
        timeScale = parameters.getFloat("timeScale");
    if (widget)
        from = widget->getColor();
    else
        LogProblem("Fader: no widget to fade (\"Widget\" is nil)");
}

void Fader::Colour(const Color& colour)
{
    if (!widget)
        return;
    widget->setColor(colour);
    for (GUI::Widget* child : widget->getChildren())
        child->setColor(colour);
}

void Fader::Update(float dt)
{
    time += timeScale * dt;
    if (time < 1.0f) {
        if (scaled) {
            float s = pop ? 1.0f + 0.2f * time : 1.2f - 0.2f * time;
            s = s < 1.0f ? 1.0f : (s > 1.2f ? 1.2f : s);
            if (Layer* top = TopLayer())
                top->SetScale(s);
        }
        Colour(InterpolateColor(from, to, time));
    } else if (scaled) {
        if (Layer* top = TopLayer())
            top->SetScale(1.0f);
        Colour(to);
    }
}

bool Fader::IsFinished()
{
    if (time < 1.0f)
        return false;
    if (Layer* top = TopLayer())
        top->SetScale(1.0f);
    if (pop) {
        if (hasLayer)
            Core::screen().RemoveLayer(layerName);
        else
            Core::screen().popLayer();
    }
    if (hasEndHandler)
        CallScript(endHandler);
    Colour(to);
    MouseToScreen();
    return true;
}

// ---- FadeBlock -------------------------------------------------------------------

FadeBlock::FadeBlock(const VariableSet& given) : IController("Fader varset")
{
    VariableSet parameters(given);
    const std::string name = parameters.getString("Layer");
    if (parameters.findName("EndHandler")) {
        hasEndHandler = true;
        endHandler = parameters.getString("EndHandler");
    }
    if (parameters.findName("timeScale"))
        timeScale = parameters.getFloat("timeScale");
    layer = LayerNamed(name);
    if (layer)
        Core::screen().pushLayer(layer);
}

void FadeBlock::Update(float dt)
{
    time += timeScale * dt;
}

bool FadeBlock::IsFinished()
{
    // Without its layer nothing was pushed, so nothing is popped either.
    if (layer && time < 1.0f)
        return false;
    if (layer)
        Core::screen().popLayer();
    if (hasEndHandler)
        CallScript(endHandler);
    MouseToScreen();
    return true;
}

// ---- the cross-fades -------------------------------------------------------------

CrossFadeLayers::CrossFadeLayers(const VariableSet& given)
{
    VariableSet parameters(given);
    const char* const keys[3] = {"Layer1", "Layer2", "Layer3"};
    for (int i = 0; i < 3; ++i)
        if (parameters.findName(keys[i]))
            layers[i] = LayerNamed(parameters.getString(keys[i]));
    endHandler = OptionalString(parameters, "EndHandler");
    crossHandler = OptionalString(parameters, "CrossHandler");
    onPushLayers = OptionalString(parameters, "OnPushLayers");
}

void CrossFadeLayers::Push() const
{
    for (Layer* layer : layers)
        if (layer)
            Core::screen().pushLayer(layer);
}

CrossFade::CrossFade(const VariableSet& parameters) : exchange(parameters)
{
    coverPushed = PushLayerIfLoaded(kCoverLayer);
    cover = FindCover("CrossFade");
    if (cover)
        cover->AcceptMessage(Message("Fade_In"));
    SetCursorFade(1);
}

void CrossFade::Update(float dt)
{
    if (myCursor)
        myCursor->Update(dt);
    // A missing cover counts as finished, so the exchange still happens.
    if (!crossed && (!cover || cover->IsFinished())) {
        if (!darkened) {
            // One step under an opaque cover before the exchange.
            darkened = true;
            if (cover)
                cover->setColor(Color(0, 0, 0, 255));
            return;
        }
        crossed = true;
        Core::screen().Clear();
        CallScript("ResetFadeScreens");
        CallScript(exchange.crossHandler);
        exchange.Push();
        CallScript(exchange.onPushLayers);
        coverPushed = PushLayerIfLoaded(kCoverLayer);
        if (cover)
            cover->AcceptMessage(Message("Fade_Out"));
    }
    if (crossed && !done && (!cover || cover->IsFinished())) {
        SetCursorFade(0);
        done = true;
        if (coverPushed)
            Core::screen().popLayer();
    }
}

bool CrossFade::IsFinished()
{
    if (done && !exchange.endHandler.empty())
        CallScript(exchange.endHandler);
    return done;
}

MultCrossFade::MultCrossFade(const VariableSet& parameters) : exchange(parameters)
{
    Layer* movieLayer = FixedLayer(kMovieLayer, "MultCrossFade");
    movie = FixedWidget(movieLayer, kMovieWidget, kMovieLayer, "MultCrossFade");
    Core::screen().Clear();
    CallScript("ResetFadeScreens");
    CallScript(exchange.crossHandler);
    exchange.Push();
    if (movieLayer) {
        Core::screen().pushLayer(movieLayer);
        moviePushed = true;
    }
}

void MultCrossFade::Update(float dt)
{
    if (done)
        return;
    time += dt;
    if (time >= 1.0f) {
        done = true;
        if (moviePushed)
            Core::screen().popLayer();
    } else if (movie) {
        movie->setColor(InterpolateColor(Color(255, 255, 255, 255), Color(255, 255, 255, 0), time));
    }
}

bool MultCrossFade::IsFinished()
{
    if (done && !exchange.endHandler.empty())
        CallScript(exchange.endHandler);
    return done;
}

// ---- RanchCrossFade and its worker -----------------------------------------------

namespace {

// The album worker: one at a time. A new worker first waits for the one
// before it; the newest is kept here so that shut-down can wait for it.
struct AlbumWorkers
{
    std::mutex mutex;
    std::thread newest;
    std::shared_ptr<std::atomic<bool>> newestDone;
};

AlbumWorkers& albumWorkers()
{
    static AlbumWorkers workers;
    return workers;
}

void StartAlbumWorker(const RanchCrossFade::ThreadAlbum& job)
{
    AlbumWorkers& workers = albumWorkers();
    std::lock_guard<std::mutex> guard(workers.mutex);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread previous = std::move(workers.newest);
    workers.newest = std::thread([job, done, previous = std::move(previous)]() mutable {
        if (previous.joinable())
            previous.join();
        job();
        done->store(true);
    });
    workers.newestDone = done;
}

} // namespace

void WaitForAlbumWorker()
{
    AlbumWorkers& workers = albumWorkers();
    std::thread worker;
    std::shared_ptr<std::atomic<bool>> done;
    {
        std::lock_guard<std::mutex> guard(workers.mutex);
        worker = std::move(workers.newest);
        done = std::move(workers.newestDone);
    }
    if (!worker.joinable())
        return;
    // The worker may wait for the main thread to run its uploads.
    while (done && !done->load()) {
        if (Render::UploadQueue::OnMainThread())
            Render::UploadQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
}

namespace {

// The album layer's handler gets the message, then its album widgets.
void SendAlbumLayer(Layer* album, const Message& message)
{
    if (!album)
        return;
    album->HandleMessage(message);
    for (GUI::Widget* widget : album->GetWidgets())
        if (auto* page = dynamic_cast<LoadScreenAlbumWidget*>(widget))
            page->AcceptMessage(message);
}

} // namespace

void RanchCrossFade::ThreadAlbum::operator()() const
{
    // The loading script builds what the frames update and draw (layers,
    // controllers, effects, the next screen's objects): it takes turns with
    // them as the loader does, and the album's frames run between its steps.
    // The whole run holds the script lock, as the loader's scripts do: the
    // main thread's script calls wait meanwhile, and the script lock is
    // always taken before the screen's, on this thread as on the main one.
    {
        Core::LoaderWork work;
        Core::LuaLock lock;
        if (!shared->crossHandler.empty())
            CallLuaFunction(shared->crossHandler.c_str());
        Core::ScreenGuard guard(Core::ScreenLock());
        // Under the screen lock: the album's update and draw wait meanwhile.
        SendAlbumLayer(shared->album, Message("OnEndUpload"));
        PushLayerIfLoaded(kCoverLayer);
    }
    // Only once both locks and the turn are given back: the main thread that
    // sees the loading done must find the script state free, or its calls
    // would be set aside until the next entry.
    shared->state.store(3);
}

RanchCrossFade::RanchCrossFade(const VariableSet& parameters)
    : exchange(parameters)
    , shared(std::make_shared<Shared>())
{
    shared->crossHandler = exchange.crossHandler;
    PushCover();
    shared->album = FixedLayer(kAlbumLayer, "RanchCrossFade");
    cover = FindCover("RanchCrossFade");
    if (cover)
        cover->AcceptMessage(Message("Fade_In"));
}

RanchCrossFade::~RanchCrossFade()
{
    if (sideLoading)
        Core::LoaderGate::EndSideLoad();
}

bool RanchCrossFade::CoverFinished() const
{
    return !cover || cover->IsFinished();
}

void RanchCrossFade::PushCover()
{
    PushLayerIfLoaded(kCoverLayer);
}

void RanchCrossFade::PopCover()
{
    // The worker put the cover back on top when it exists; without the
    // cover's layer nothing of ours is on top.
    if (Core::guiManager().HasLayer(kCoverLayer))
        Core::screen().popLayer();
}

void RanchCrossFade::SendAlbum(const Message& message)
{
    SendAlbumLayer(shared->album, message);
}

void RanchCrossFade::Update(float dt)
{
    switch (shared->state.load()) {
    case 0:
        if (!CoverFinished())
            break;
        shared->state.store(1);
        GUI::services().UploadGroup(kAlbumLayer);
        Core::screen().Clear();
        if (shared->album)
            Core::screen().pushLayer(shared->album);
        SendAlbum(Message("OnPushLayer", exchange.crossHandler));
        PushCover();
        if (cover)
            cover->AcceptMessage(Message("Fade_Out"));
        break;
    case 1:
        if (!CoverFinished())
            break;
        PopCover();
        shared->state.store(2);
        SendAlbum(Message("OnBeginUpload"));
        // Counted as loading until its end is seen here (a run fed its input
        // lets its game time stand still meanwhile).
        Core::LoaderGate::BeginSideLoad();
        sideLoading = true;
        StartAlbumWorker(ThreadAlbum(shared));
        break;
    case 2:
        countdown -= dt;
        break;
    case 3:
        if (sideLoading) {
            sideLoading = false;
            Core::LoaderGate::EndSideLoad();
            // The worker is done: what decoding the level's pictures took
            // and left free goes back to the system, as after the load at
            // start.
            ReleaseImageWorkMemory();
        }
        countdown -= dt;
        if (countdown <= 0.0f) {
            shared->state.store(4);
            if (cover)
                cover->AcceptMessage(Message("Fade_In"));
        }
        break;
    case 4:
        if (!CoverFinished())
            break;
        GUI::services().ReleaseGroup(kAlbumLayer);
        shared->state.store(5);
        Core::screen().Clear();
        CallScript("ResetFadeScreens");
        exchange.Push();
        CallScript(exchange.onPushLayers);
        PushCover();
        if (cover)
            cover->AcceptMessage(Message("Fade_Out"));
        break;
    case 5:
        if (!CoverFinished())
            break;
        PopCover();
        shared->state.store(6);
        break;
    default:
        break;
    }
}

bool RanchCrossFade::IsFinished()
{
    if (shared->state.load() != 6)
        return false;
    CallScript(exchange.endHandler);
    return true;
}

// ---- Flyer ----------------------------------------------------------------------

Flyer::Flyer(const VariableSet& given) : IController("Fader varset")
{
    VariableSet parameters(given);
    const std::string name = parameters.getString("Layer");
    if (parameters.findName("PopLayer"))
        out = parameters.getBool("PopLayer");
    if (parameters.findName("EndHandler")) {
        hasEndHandler = true;
        endHandler = parameters.getString("EndHandler");
    }
    if (parameters.findName("timeScale"))
        timeScale = parameters.getFloat("timeScale");
    layer = LayerNamed(name);

    // y grows upwards: a layer flying in comes down from one screen height
    // above; one flying out drops below the bottom edge.
    const float keys[3] = {out ? 0.0f : 768.0f, out ? -50.0f : 50.0f, out ? -768.0f : 0.0f};
    for (float key : keys) {
        offset.addKey(key);
        angle.addKey(0.0f);
    }
    offset.CalculateGradient(false);
    angle.CalculateGradient(false);
    if (!layer)
        return;
    GUI::services().PlaySample(out ? "WindowMovingOut" : "WindowMovingIn");
    Place(0.0f);
}

void Flyer::Place(float at)
{
    if (!layer)
        return;
    layer->SetPosition(layer->GetPositionX(), offset.getGlobalFrame(at));
    layer->SetAngle(angle.getGlobalFrame(at));
}

void Flyer::Update(float dt)
{
    if (!layer)
        return;
    if (firstStep) {
        firstStep = false;
        // Holds back the input for the whole flight.
        if (Core::guiManager().HasLayer(kBlockerLayer)) {
            Core::screen().pushLayer(Core::guiManager().getLayer(kBlockerLayer));
            blockerPushed = true;
        } else {
            LogProblem(std::string("Flyer: no layer \"") + kBlockerLayer + "\"");
        }
    }
    time += timeScale * dt;
    Place(time < 1.0f ? time : 1.0f);
}

bool Flyer::IsFinished()
{
    // Without its layer nothing was pushed, so nothing is popped either.
    if (layer && time < 1.0f)
        return false;
    if (blockerPushed)
        Core::screen().popLayer();
    if (layer && out)
        Core::screen().popLayer();
    if (hasEndHandler)
        CallScript(endHandler);
    Place(1.0f);
    MouseToScreen();
    return true;
}

// ---- creators -------------------------------------------------------------------

IController* CreateFader(const VariableSet& parameters)
{
    return new Fader(parameters);
}

IController* CreateFadeBlock(const VariableSet& parameters)
{
    return new FadeBlock(parameters);
}

IController* CreateCrossFade(const VariableSet& parameters)
{
    return new CrossFade(parameters);
}

IController* CreateMultCrossFade(const VariableSet& parameters)
{
    return new MultCrossFade(parameters);
}

IController* CreateRanchCrossFade(const VariableSet& parameters)
{
    return new RanchCrossFade(parameters);
}

IController* CreateFlyer(const VariableSet& parameters)
{
    return new Flyer(parameters);
}
