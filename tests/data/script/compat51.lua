-- Written the Lua 5.1 way: these names must keep working.
local t = {1, 2, 3}
local a, b, c = unpack(t)
compat_unpack = a + b + c
compat_getn = table.getn(t)
compat_maxn = table.maxn({[1] = 1, [5] = 2})
local chunk = loadstring("return 6 * 7")
compat_loadstring = chunk()
compat_mod = math.mod(7, 3)
local words = {}
for w in string.gfind("one two", "%a+") do words[#words + 1] = w end
compat_gfind = table.concat(words, ",")
compat_log10 = math.log10(100)

local function readX() return x end
setfenv(readX, {x = "inside"})
compat_setfenv = readX()
compat_getfenv = getfenv(readX).x
compat_getfenv_default = (getfenv() == _G)

module("compatmodule", package.seeall)
function hello() return "hello" end
