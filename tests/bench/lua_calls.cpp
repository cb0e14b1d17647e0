// Calls of a global script function by name through CallLuaFunction,
// against the plain Lua API doing the same (lua_getglobal, then lua_pcall)
// in the same state. Prints nanoseconds per call and the ratio.
//
// Usage: bench_lua_calls [calls] [rounds]   (default 1000000 calls, 7 rounds; medians)
#include "BenchMain.h"

#include "core/LuaBridge.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

template <class F>
double NanosecondsPerCall(long calls, F call)
{
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(calls);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

HM_BENCH(lua_calls)
{
    const long calls = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    lua_State* L = Core::OpenLuaState();
    if (luaL_dostring(L, "counter = 0\nfunction tick() counter = counter + 1 end") != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return 1;
    }
    std::vector<double> engine, plain;
    for (int r = 0; r < rounds; ++r) {
        engine.push_back(NanosecondsPerCall(calls, [] { CallLuaFunction("tick"); }));
        plain.push_back(NanosecondsPerCall(calls, [L] {
            lua_getglobal(L, "tick");
            if (lua_pcall(L, 0, 0, 0) != LUA_OK)
                lua_pop(L, 1);
        }));
    }
    lua_getglobal(L, "counter");
    const long counted = long(lua_tointeger(L, -1));
    lua_pop(L, 1);
    const double e = Median(engine), p = Median(plain);
    std::printf("%ld calls x %d rounds (%ld counted): CallLuaFunction %.1f ns, lua_getglobal + lua_pcall %.1f ns, "
                "ratio %.2f\n",
                calls, rounds, counted, e, p, e / p);
    Core::CloseLuaState();
    return counted == 2L * calls * rounds ? 0 : 1;
}
