#include "GameScriptApi.h"

void RegisterGameScriptApi(lua_State*)
{
    // The game's bindings join here, in their order, as they are written.
}
