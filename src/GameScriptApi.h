// The game's half of the script API: the game's functions, classes and
// globals, bound into the engine's Lua state before the engine's own API.
#pragma once

struct lua_State;

void RegisterGameScriptApi(lua_State* L);
