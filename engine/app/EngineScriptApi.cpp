/*
 * Fills a Lua state with the engine's script classes, functions and globals, in a fixed order that
 * mixes direct calls with steps supplied as hooks.
 */
#include "app/EngineScriptApi.h"

#include "gui/GuiBindings.h"

namespace Core {

namespace {
void Run(ScriptRegistrar registrar, lua_State* L)
{
    // A hook that is not set is skipped and the remaining steps still run.
    if (registrar) {
        registrar(L);
    }
}
} // namespace

void RegisterEngineScriptApi(lua_State* L)
{
    const ScriptApiHooks& hooks = scriptApiHooks();
    RegisterValueScriptClasses(L);
    RegisterMessageScriptClasses(L);
    Run(hooks.guiClasses, L);
    Run(hooks.controllerClasses, L);
    RegisterScriptFunctions(L);
    RegisterSoundScriptClass(L);
    RegisterQueueScriptClasses(L); // "MessageManager", then "TimeMachine"
    Run(hooks.layerObjects, L);
    Run(hooks.guiGlobals, L);
    SetSoundScriptGlobal(L);
    Run(hooks.controllerGlobals, L);
    SetQueueScriptGlobals(L);
}

} // namespace Core
