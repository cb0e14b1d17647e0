-- Wrong types, missing and extra arguments: the binding layer raises a
-- script error, nothing reaches the people, and the script goes on.
local bad = {
    function() Tom_WalkTo("here", 1, 1) end,
    function() Tom_WalkTo(IPoint(1, 2)) end,
    function() Tom_RunSprinkler() end,
    function() Tom_RunSprinkler({}) end,
    function() LP_PutInHouse("soon") end,
    function() Dog_WalkTo(IPoint(1, 2), 1, 1, true, "extra") end,
    function() Div(1) end,
    function() Div("a", "b") end,
    function() AddPoints(IPoint(1, 2), 3) end,
    function() LP_AddMessageToLastAction("not a message", 1) end,
    function() GetPers() end,
    function() gameInfo:setMusicVolume("loud") end,
    function() gameInfo:getGlobalFloat() end,
    function() lua_Info:getInt(5) end,
    function() GetPers("Tom"):Wait("long") end,
    function() GetPers("Tom").Wait(nil, 1) end,
    function() morphMap:Load() end,
}
for i, f in ipairs(bad) do
    fails(nil, f)
end
calls()

-- A number is not a text; numbers for integers are cut toward zero.
fails("No matching overload", Tom_RunSprinkler, 42)
calls()
Tom_RunFall("x", 2.9)
calls("Tom.RunFall(x, 2)")
same(Div(-7.9, 2), -3, "Div of cut numbers")
reached_the_end = true
