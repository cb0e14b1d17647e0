// The engine's free script functions.
#include "core/ScriptApi.h"
#include "core/Spline.h"

#include <string>

using namespace luabind;

namespace {

Core::ScriptApiHooks& Hooks() { return Core::scriptApiHooks(); }

void SetMaxFps(int fps)
{
    // Values that are not positive are ignored: a script cannot switch the
    // frame-rate cap off.
    if (fps > 0 && Hooks().setMaxFps) {
        Hooks().setMaxFps(fps);
    }
}

void SetCustomCursor(bool on)
{
    if (Hooks().setCustomCursor) {
        Hooks().setCustomCursor(on);
    }
}

void ResetSplash() {}

void SetWindowedMode()
{
    if (Hooks().setWindowedMode) {
        Hooks().setWindowedMode(true);
    }
}

void SetFullscreenMode()
{
    if (Hooks().setWindowedMode) {
        Hooks().setWindowedMode(false);
    }
}

void CloseApplication()
{
    if (Hooks().closeApplication) {
        Hooks().closeApplication();
    }
}

void Forward(const std::function<void(const std::string&)>& target, const std::string& argument)
{
    if (target) {
        target(argument);
    }
}

void LoadEffects(const std::string& file) { Forward(Hooks().loadEffects, file); }
void ReleaseResource(const std::string& id) { Forward(Hooks().releaseResource, id); }
void ReleaseResourceGroup(const std::string& group) { Forward(Hooks().releaseResourceGroup, group); }
void UploadResource(const std::string& id) { Forward(Hooks().uploadResource, id); }
void UploadResourceGroup(const std::string& group) { Forward(Hooks().uploadResourceGroup, group); }
void LoadResource(const std::string& file) { Forward(Hooks().loadResource, file); }
void LoadText(const std::string& file) { Forward(Hooks().loadText, file); }

} // namespace

namespace Core {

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
