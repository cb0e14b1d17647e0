// What the application's start-up, main loop and shut-down drive of the rest
// of the engine: the screen and its layers, the controllers, the game-speed
// factor, timed jobs, the message queue, the sound manager, the resource
// manager and the widget types. The engine's own implementation forwards to
// those subsystems; tests install one that records the order of the calls.
#pragma once

#include "app/Input.h"

namespace GUI {
class Services;
}

namespace Core {

class LoopServices : public InputTarget
{
public:
    ~LoopServices() override {}

    // The screen: delivers queued messages to their layers; updates the
    // transitions, layers and widgets (and delivers once more); draws them.
    virtual void DeliverMessages();
    virtual void UpdateScreen(float dt);
    virtual void DrawScreen();

    // The controller manager and the engine's effect observer.
    virtual bool HasNewControllers();
    virtual void FlushNewControllers();
    virtual void UpdateControllers(float dt);
    virtual void AddEffectObserver();

    // The current factor of the game-speed table.
    virtual float GameSpeedFactor();

    virtual void UpdateTimedJobs(float dt);
    // Moves the messages posted during the frame into the queue.
    virtual void MovePostedMessages();
    // Runs texture uploads that other threads asked for (returns how many).
    virtual int DrainUploads();

    // The sound manager.
    virtual void StartSoundThread();
    virtual void SetSoundPaused(bool paused);
    virtual void RunSoundCallbacks();

    // Start-up and shut-down.
    virtual void RegisterEngineWidgetTypes();
    // Deletes every particle effect still alive (before the resources go).
    virtual void DeleteAllEffects();
    virtual void ReleaseAllResources();
    virtual void DeleteAllLayers();

    // Texturing on stage 0 for untextured drawing.
    virtual void SetTexturing(bool on);

    // Input goes to the screen's top and debug layers.
    bool IsInputLocked() override;
    void MouseMove(const IPoint& point) override;
    void MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseDoubleClick(const IPoint& point) override;
    void MouseWheel(int step) override;
    void KeyPress(int code) override;
};

LoopServices& loopServices();

// The widgets' view of the application (cursor looks, mouse position, load
// steps); the application installs it while it lives. Install answers the
// services that were installed before (null: the engine's own), which
// Remove puts back.
GUI::Services* InstallGuiServices();
void RemoveGuiServices(GUI::Services* previous);
// Installs other services (null restores the engine's own); the caller keeps
// ownership.
void SetLoopServices(LoopServices* services);

} // namespace Core
