// The registration of the engine's script API, with the steps that belong to
// the application layer.
#pragma once

#include "core/ScriptApi.h"

namespace Core {

// Registers the engine's script API into the state, in this order: "Spline",
// "IPoint", "Color"; "Message", "VariableSet"; the screen and widget classes;
// the controller classes; the free functions; "SoundSystem";
// "MessageManager"; "TimeMachine"; the layered animations; then the globals
// "GUI", "Screen", "Sound", "controlFactory", "kernel", "messageManager",
// "timeMachine". The application's RegisterLua calls it once.
void RegisterEngineScriptApi(lua_State* L);

// The steps of the registration in the application's binding file.
void RegisterSoundScriptClass(lua_State* L);     // "SoundSystem"
void RegisterQueueScriptClasses(lua_State* L);   // "MessageManager", "TimeMachine"
void SetSoundScriptGlobal(lua_State* L);         // "Sound"
void SetQueueScriptGlobals(lua_State* L);        // "messageManager", "timeMachine"

} // namespace Core
