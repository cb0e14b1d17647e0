#pragma once

struct lua_State;
class LayerSet;

// Script classes of the screen, the layers, the widgets and the effects:
// "ScreenImpl", "GUIManager", "Layer", "Widget", "Effect", in this order.
void RegisterGuiBindings(lua_State* L);

// Script classes of the controllers: "ControllerManager",
// "TControllerFactory", "IController", in this order.
void RegisterControllerBindings(lua_State* L);

// The global objects, references to the engine's own objects that Lua never
// deletes: "GUI" (the layer manager) and "Screen" (the screen) ...
void SetGuiGlobals(lua_State* L);
// ... and "controlFactory" (the controller factory) and "kernel" (the
// controller manager).
void SetControllerGlobals(lua_State* L);

// Script classes of the layered animation: "LayerObject", "AnimLayer",
// "LayerSet", and the caption functions "SetIdTextScene", "SetAlpha",
// "SetSpeed".
void RegisterLayerObjectBindings(lua_State* L);
// Makes the set reachable from the scripts: a global table named after the
// set, holding for each layer a table under the layer's name with the layer
// under "layer" and each object under its own name.
void PublishLayerSetToScript(lua_State* L, LayerSet& set);

// Puts the four functions above into the engine's script registration, which
// calls them in its fixed order, with the layered animation's classes, and points the script function "LoadEffects"
// at the effect library. Call before the Lua state is opened.
void InstallGuiScriptHooks();

namespace Core {
// Script classes of messages: "Message", "VariableSet". Part of the engine's
// script registration, which calls it right after the value classes.
void RegisterMessageScriptClasses(lua_State* L);
} // namespace Core
