/*
 * Connects the main loop to the engine's subsystems, and the widgets to the application. Callers
 * reach the subsystems through loopServices(), which answers the installed object or else the
 * engine's own; its methods forward to the screen, controllers, queues, sound and resources. In
 * the other direction, a GUI::Services implementation answers the widgets from the current cursor,
 * InputState, the resource manager and the global application. Both are installed as plain
 * pointers, so a replacement takes effect at the next call.
 */
#include "app/MainLoop.h"

#include "mm/Manager.h"
#include "core/Message.h"
#include "app/ResourceManager.h"
#include "core/TimedJobs.h"
#include "gui/ControllerManager.h"
#include "gui/EffectObserver.h"
#include "gui/GUIManager.h"
#include "gui/GameSpeed.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

namespace Core {

namespace {
LoopServices g_engine;
LoopServices* g_current = nullptr;
} // namespace

LoopServices& loopServices()
{
    return g_current ? *g_current : g_engine;
}

// Stores only the pointer, so the object must stay alive until another call replaces it.
void SetLoopServices(LoopServices* services)
{
    g_current = services;
}

void LoopServices::DeliverMessages()
{
    screen().DeliverMessages();
}

void LoopServices::UpdateScreen(float dt)
{
    screen().Update(dt);
}

void LoopServices::DrawScreen()
{
    screen().Draw();
}

bool LoopServices::HasNewControllers()
{
    return controllerManager().HasNew();
}

void LoopServices::FlushNewControllers()
{
    controllerManager().FlushNew();
}

void LoopServices::UpdateControllers(float dt)
{
    // Controllers move widgets, which the loading thread's scripts may reach.
    ScreenGuard guard(ScreenLock());
    // The guard lives to the end of the method, so the screen lock is held for the whole
    // controller update.
    controllerManager().Update(dt);
}

void LoopServices::AddEffectObserver()
{
    // The observer is a static object: the manager runs it but never deletes it.
    Core::controllerManager().addBorrowedController(&Core::effectObserver());
}

void LoopServices::DeleteAllEffects()
{
    Core::effectObserver().DeleteAll();
}

float LoopServices::GameSpeedFactor()
{
    return GUI::GetSpeedFactor();
}

void LoopServices::UpdateTimedJobs(float dt)
{
    timeMachine.Update(dt);
}

void LoopServices::MovePostedMessages()
{
    messageManager.MovePosted();
}

int LoopServices::DrainUploads()
{
    return Render::UploadQueue::Instance().Drain();
}

void LoopServices::StartSoundThread()
{
    MM::Manager::Instance()->StartUpdateThread();
}

void LoopServices::SetSoundPaused(bool paused)
{
    MM::Manager::Instance()->SetPause(paused);
}

void LoopServices::RunSoundCallbacks()
{
    MM::Manager::Instance()->RunFinishCallbacks();
}

void LoopServices::RegisterEngineWidgetTypes()
{
    // The GUI:: qualifier selects the free function; without it the name would find this method
    // and recurse without end.
    GUI::RegisterEngineWidgetTypes();
}

void LoopServices::ReleaseAllResources()
{
    resourceManager.ReleaseAll();
}

void LoopServices::DeleteAllLayers()
{
    guiManager().DeleteAllLayers();
}

void LoopServices::SetTexturing(bool on)
{
    Render::TextureUploader::SetTexturing(on);
}

bool LoopServices::IsInputLocked()
{
    return screen().IsInputLocked();
}

void LoopServices::MouseMove(const IPoint& p)
{
    screen().MouseMove(p);
}

void LoopServices::MouseDown(const IPoint& p)
{
    screen().MouseDown(p);
}

void LoopServices::MouseUp(const IPoint& p)
{
    screen().MouseUp(p);
}

void LoopServices::MouseDoubleClick(const IPoint& p)
{
    screen().MouseDoubleClick(p);
}

void LoopServices::MouseWheel(int step)
{
    screen().MouseWheel(step);
}

void LoopServices::KeyPress(int code)
{
    screen().KeyPress(code);
}

} // namespace Core

// ---- what the widgets see of the application ---------------------------------

#include "app/Application.h"
#include "app/Cursor.h"
#include "gui/GuiServices.h"

namespace Core {

namespace {

class ApplicationGuiServices : public GUI::Services
{
public:
    void CursorShowNormal() override
    {
        // The cursor is looked up at each call, so a newly set one is used at once, and with none
        // set the request is dropped.
        if (Cursor* c = GetCurrentCursor())
            c->ShowNormal();
    }
    void CursorShowActive() override
    {
        if (Cursor* c = GetCurrentCursor())
            c->ShowActive();
    }
    void CursorShowPressed() override
    {
        if (Cursor* c = GetCurrentCursor())
            c->ShowPressed();
    }
    IPoint GetMousePos() override { return InputState::GetMousePos(); }
    bool IsRightButtonDown() override { return InputState::IsRightButtonDown(); }
    // Qualified for the same reason as the widget registration: the plain name would call this
    // override again.
    bool IsControlDown() override { return Core::IsControlDown(); }
    Render::Texture* GetTexture(const std::string& name) override { return resourceManager.GetTexture(name); }
    void AutoUploadGroup(const std::string& group) override { resourceManager.AutoUploadGroup(group); }
    void AutoReleaseGroup(const std::string& group) override { resourceManager.AutoReleaseGroup(group); }
    void AdvanceLoadScreen() override
    {
        if (application)
            application->AdvanceLoadScreen();
    }
    // False without an application. The flag is atomic, so the loader thread and the main thread
    // may both ask.
    bool IsApplicationLoading() override { return application && application->loading; }
    LayerObject* CreateLayerObject(TiXmlElement* element) override
    {
        // With an application the virtual call reaches the game's override; without one the base
        // class's own creation is used.
        return application ? application->CreateLayerObject(element) : GUI::Services::CreateLayerObject(element);
    }
};

// Has static storage and no state of its own, so the pointer handed to SetServices stays valid
// between installs.
ApplicationGuiServices g_guiServices;

} // namespace

// The caller must keep the returned pointer, because nothing here remembers it and
// RemoveGuiServices needs it to restore the earlier services.
GUI::Services* InstallGuiServices()
{
    GUI::Services* previous = GUI::InstalledServices();
    GUI::SetServices(&g_guiServices);
    return previous;
}

// Restores the earlier services only while these are still the installed ones; if something else
// was installed in the meantime, it stays in place and the passed pointer is ignored.
void RemoveGuiServices(GUI::Services* previous)
{
    if (GUI::InstalledServices() == &g_guiServices)
        GUI::SetServices(previous);
}

} // namespace Core
