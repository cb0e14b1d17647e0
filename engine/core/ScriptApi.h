// The engine's part of the script API: the classes, free functions and global
// objects that the scripts see. The application's RegisterEngineScriptApi
// (app/EngineScriptApi.h) registers them in a fixed order; parts that belong
// to other areas of the engine come in through the hooks below, which those
// areas (or the application) fill in before the Lua state is opened.
#pragma once

#include <functional>
#include <string>

struct lua_State;
class Message;

namespace Core {

typedef void (*ScriptRegistrar)(lua_State* L);

struct ScriptApiHooks {
    // Registration steps owned by the screen and widget area. An empty hook
    // registers nothing.
    ScriptRegistrar guiClasses = nullptr;        // "ScreenImpl", "GUIManager", "Layer", "Widget", "Effect"
    ScriptRegistrar controllerClasses = nullptr; // "ControllerManager", "TControllerFactory", "IController"
    ScriptRegistrar layerObjects = nullptr;      // "LayerSet", "AnimLayer", "LayerObject" and their functions
    ScriptRegistrar guiGlobals = nullptr;        // the globals "GUI" and "Screen"
    ScriptRegistrar controllerGlobals = nullptr; // the globals "controlFactory" and "kernel"

    // What the free functions act on. The application fills these in; an
    // empty one makes its function do nothing.
    std::function<void(int fps)> setMaxFps;              // only ever called with fps > 0
    std::function<void(bool on)> setCustomCursor;
    std::function<void(bool windowed)> setWindowedMode;  // pauses the frame timer around the switch
    std::function<void()> closeApplication;
    std::function<void(const std::string& file)> loadEffects;
    std::function<void(const std::string& file)> loadText;
};

ScriptApiHooks& scriptApiHooks();

// The steps of the registration that belong here, each in its own binding
// file.
void RegisterValueScriptClasses(lua_State* L);   // "Spline", "IPoint", "Color"
void RegisterScriptFunctions(lua_State* L);      // the free functions

// Opens the binding layer in a new state and makes engine exceptions reach
// the scripts as errors carrying their text.
void OpenScriptBindingLayer(lua_State* L);

// Pushes a new copy of the message as a script "Message" object owned by Lua.
void PushMessageCopy(lua_State* L, const Message& message);

// The free functions whose results are computed here.
float GetPeriod(float a, float b);
float LerpScalar(float a, float b, float t);

} // namespace Core
