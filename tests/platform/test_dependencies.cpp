// The libraries the engine is built on answer with the versions we expect.
#include <gtest/gtest.h>
extern "C" {
#include <lua.h>
}
#include <png.h>
#include <SDL.h>

TEST(Dependencies, LuaIs52)
{
    EXPECT_EQ(LUA_VERSION_NUM, 502);
}

TEST(Dependencies, SdlIsVersion2)
{
    SDL_version v;
    SDL_GetVersion(&v);
    EXPECT_EQ(v.major, 2);
    EXPECT_GT(png_access_version_number(), 10000u);
}
