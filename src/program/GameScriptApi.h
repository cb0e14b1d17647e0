// The game's half of the script API: the game's functions, classes and
// globals, bound into the engine's Lua state around the engine's own API.
#pragma once

struct lua_State;

// The game's 104 free functions, then the classes "DataStore",
// "PeopleParent", "GameInfo" and "MorphMap" (no constructors: scripts reach
// the objects through the globals and GetPers).
void RegisterGameScriptApi(lua_State* L);

// After the engine's API: the globals "gameInfo", "morphMap" and
// "lua_Info", the script values of the player active now. "lua_Info" keeps
// that player's store alive, also once the profile is deleted.
void SetGameScriptGlobals(lua_State* L);

// The binding blocks (wrap_GameFunctions.cpp, wrap_GameClasses.cpp).
void RegisterGameScriptFunctions(lua_State* L);
void RegisterGameScriptClasses(lua_State* L);
