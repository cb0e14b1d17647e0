// The script side of a clip player movie: its own Lua state with the class
// "Object", and the call of an object's function at every step.
#include "gui/MoviePlayerMovie.h"
#include "core/LuaBridge.h"

lua_State* OpenMovieScriptState()
{
	using namespace luabind;
	lua_State* L = Core::NewLuaState();
	module(L)
	[
		class_<MoviePlayerLuaObject>("Object")
			.def_readwrite("x", &MoviePlayerLuaObject::x)
			.def_readwrite("y", &MoviePlayerLuaObject::y)
			.def_readwrite("xZoom", &MoviePlayerLuaObject::xZoom)
			.def_readwrite("yZoom", &MoviePlayerLuaObject::yZoom)
			.def_readwrite("angle", &MoviePlayerLuaObject::angle)
			.def_readonly("id", &MoviePlayerLuaObject::id)
	];
	return L;
}

bool CallMovieObjectFunction(lua_State* L, const std::string& name, MoviePlayerLuaObject& values, float fraction,
	std::string& error)
{
	const int top = lua_gettop(L);
	lua_getglobal(L, name.c_str());
	// A pointer, so the script works on the object's own values.
	luabind::object(L, &values).push(L);
	lua_pushnumber(L, fraction);
	const bool ok = lua_pcall(L, 2, 0, 0) == LUA_OK;
	if (!ok) {
		error = Core::TakeLuaErrorText(L);
	}
	lua_settop(L, top);
	return ok;
}
