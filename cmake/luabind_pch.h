// Precompiled for the script-binding files (wrap_*.cpp): luabind's headers
// are heavy and every binding file includes them.
#pragma once
extern "C" {
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>
#include <luabind/adopt_policy.hpp>
#include <luabind/object.hpp>
#include <string>
#include <vector>
