/*
 * Binds the game's free functions, then its classes, into the given Lua state.
 */
#include "program/GameScriptApi.h"

void RegisterGameScriptApi(lua_State* L)
{
    RegisterGameScriptFunctions(L);
    RegisterGameScriptClasses(L);
}
