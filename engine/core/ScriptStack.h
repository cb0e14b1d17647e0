// What stands on the script state's call stack.
#pragma once

struct lua_State;

namespace Core {

// How many of the engine's own functions (C functions the scripts call, such
// as the bound classes' methods) stand on the state's call stack, counted
// from the running function down to the bottom. 0 while a script runs at its
// own level; the bridge's own entry that calls a global on the engine's
// behalf is not counted. Read by the thread inside the state only.
int EngineCallsOnStack(lua_State* L);

} // namespace Core
