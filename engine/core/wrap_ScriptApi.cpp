// The engine's free script functions.
#include "core/LoaderGate.h"
#include "core/Log.h"
#include "core/IResourceManager.h"
#include "core/ScriptApi.h"
#include "core/Spline.h"

#include <string>

using namespace luabind;

namespace {

// Asked anew on each call and not during registration, so the functions can be registered before
// their targets are installed.
Core::ScriptApiHooks& Hooks() { return Core::scriptApiHooks(); }

// A function whose target the program has not installed does nothing, and
// says so in the log.
bool Installed(bool installed, const char* function)
{
    if (!installed) {
        appLog.LogError(std::string("Script function ") + function + " has nothing to act on");
    }
    return installed;
}

// The range test comes first, so SetMaxFps(0) returns without a log entry even when no target is
// installed.
void SetMaxFps(int fps)
{
    // Values that are not positive are ignored: a script cannot switch the
    // frame-rate cap off.
    if (fps > 0 && Installed(bool(Hooks().setMaxFps), "SetMaxFps")) {
        Hooks().setMaxFps(fps);
    }
}

void SetCustomCursor(bool on)
{
    if (Installed(bool(Hooks().setCustomCursor), "SetCustomCursor")) {
        Hooks().setCustomCursor(on);
    }
}

// Does nothing and logs nothing, but stays registered so that scripts calling it do not fail on a
// nil value.
void ResetSplash() {}

void SetWindowedMode()
{
    if (Installed(bool(Hooks().setWindowedMode), "SetWindowedMode")) {
        Hooks().setWindowedMode(true);
    }
}

void SetFullscreenMode()
{
    // Both mode functions use the one setWindowedMode hook, with true or false; the log still
    // names the function the script called.
    if (Installed(bool(Hooks().setWindowedMode), "SetFullscreenMode")) {
        Hooks().setWindowedMode(false);
    }
}

void CloseApplication()
{
    if (Installed(bool(Hooks().closeApplication), "CloseApplication")) {
        Hooks().closeApplication();
    }
}

// Common path of the hooks that take one string. The target is tested before the call because
// calling an empty std::function throws.
void Forward(const std::function<void(const std::string&)>& target, const char* function, const std::string& argument)
{
    if (Installed(bool(target), function)) {
        target(argument);
    }
}

// The scripts' loading functions: a frame waiting on the loader may run
// between their steps (see LoadCall).
void LoadEffects(const std::string& file)
{
    // A named local lasts until the function returns, also when the load throws; an unnamed
    // temporary would end at this semicolon, before any loading.
    Core::LoadCall call;
    Forward(Hooks().loadEffects, "LoadEffects", file);
}
// The two release functions go straight to the resource manager without a LoadCall, unlike the
// upload and load functions around them.
void ReleaseResource(const std::string& id) { Core::resourceManager.ReleaseResource(id); }
void ReleaseResourceGroup(const std::string& group) { Core::resourceManager.ReleaseGroup(group); }
void UploadResource(const std::string& id)
{
    Core::LoadCall call;
    Core::resourceManager.UploadResource(id);
}
void UploadResourceGroup(const std::string& group)
{
    Core::LoadCall call;
    Core::resourceManager.UploadGroup(group);
}
void LoadResource(const std::string& file)
{
    // Declared before the load so that it covers the whole of it.
    Core::LoadCall call;
    Core::resourceManager.LoadResourceFile(file);
}
void LoadText(const std::string& file)
{
    Core::LoadCall call;
    Forward(Hooks().loadText, "LoadText", file);
}

} // namespace

namespace Core {

// Needs a state on which OpenScriptBindingLayer has already run, since luabind must be opened
// before module is used. The quoted names are what scripts call and may differ from the C++ ones:
// "lerp" is LerpScalar.
void RegisterScriptFunctions(lua_State* L)
{
    module(L)[def("SetMaxFps", &SetMaxFps),
              def("SetCustomCursor", &SetCustomCursor),
              def("ResetSplash", &ResetSplash),
              def("getPeriod", &GetPeriod),
              def("ease", &ease),
              def("lerp", &LerpScalar),
              def("SetWindowedMode", &SetWindowedMode),
              def("SetFullscreenMode", &SetFullscreenMode),
              def("LoadEffects", &LoadEffects),
              def("CloseApplication", &CloseApplication),
              def("ReleaseResource", &ReleaseResource),
              def("ReleaseResourceGroup", &ReleaseResourceGroup),
              def("UploadResource", &UploadResource),
              def("UploadResourceGroup", &UploadResourceGroup),
              def("LoadResource", &LoadResource),
              def("LoadText", &LoadText)];
}

} // namespace Core
