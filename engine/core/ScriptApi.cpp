#include "core/ScriptApi.h"

#include <cmath>
#include <cstdint>

namespace Core {

ScriptApiHooks& scriptApiHooks()
{
    static ScriptApiHooks hooks;
    return hooks;
}

namespace {
void Run(ScriptRegistrar registrar, lua_State* L)
{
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

float GetPeriod(float a, float b)
{
    // The remainder of a by b with the sign of a. A zero divisor gives 0, and
    // a quotient beyond the 32-bit range (or not a number) uses the exact
    // remainder instead of a truncated quotient.
    if (b == 0.0f) {
        return 0.0f;
    }
    const float q = a / b;
    if (!(std::fabs(q) < 2147483648.0f)) {
        return std::fmod(a, b);
    }
    const std::int32_t whole = static_cast<std::int32_t>(q);
    const float product = b * static_cast<float>(whole);
    return a - product;
}

float LerpScalar(float a, float b, float t)
{
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    const float difference = b - a;
    const float step = difference * t;
    return a + step;
}

} // namespace Core
