-- Without people, ranch or hub every function that needs one writes one log
-- line naming itself and answers neutrally.
local p = IPoint(1, 2)
local m = Message("M")
local NOTHING = {}

local cases = {
    {"Linda_WalkTo", {p, 0, 1}, NOTHING},
    {"Linda_PlayAnim", {"a", 1, 1, false}, NOTHING},
    {"Linda_PlayReversedAnim", {"a", 1, 1, false}, NOTHING},
    {"Tom_WalkTo", {p, 0, 1}, NOTHING},
    {"Tom_SlinkTo", {p, 0, 1}, NOTHING},
    {"Tom_RunTo", {p, 0, 1}, NOTHING},
    {"Tom_RunChickenTo", {p, 0, 1}, NOTHING},
    {"Tom_WalkToObject", {"x", 0, 1}, NOTHING},
    {"Tom_PlayAnim", {"a", 1, 1, false}, NOTHING},
    {"Tom_RunRandomWalking", {1, "x"}, false},
    {"Tom_PlayReversedAnim", {"a", 1, 1, false}, NOTHING},
    {"Tom_RunFall", {"x", 1}, NOTHING},
    {"Tom_RunHunter", {}, NOTHING},
    {"Tom_RunCatchChicken", {"x"}, NOTHING},
    {"Tom_RunRogatka", {"a", "b", "c", "d"}, false},
    {"Tom_RunTalkChicken", {"x"}, false},
    {"Tom_RunPlayWithDog", {"x"}, NOTHING},
    {"Tom_RunKickBall", {"x", "y"}, NOTHING},
    {"Tom_RunSprinkler", {"x"}, NOTHING},
    {"LP_WalkToObject", {"x", 0, 1}, NOTHING},
    {"LP_WalkTo", {p, 0, 1}, NOTHING},
    {"LP_PlayAnim", {"a", 1, 1, false}, NOTHING},
    {"LP_RunRandomWalking", {1, "x"}, false},
    {"LP_PlayReversedAnim", {"a", 1, 1, false}, NOTHING},
    {"LP_RunTalkPhone", {"x"}, NOTHING},
    {"LP_RunDarts", {"x", "y"}, NOTHING},
    {"LP_RunWatercan", {"x"}, NOTHING},
    {"LP_RunFeedHen", {"x", "y"}, NOTHING},
    {"LP_RunTalkWithDog", {"x", "y"}, NOTHING},
    {"LP_ShowDream", {"x"}, NOTHING},
    {"LP_RunRockingChair", {"x"}, NOTHING},
    {"LP_RunGamak", {"x"}, NOTHING},
    {"LP_RunHelloPlayer", {"x"}, NOTHING},
    {"LP_RunSprinkler", {"x"}, NOTHING},
    {"LP_RunHoney", {"x", "y"}, NOTHING},
    {"LP_RunShears", {"x", "y"}, NOTHING},
    {"LP_RunFeedDog", {"x"}, NOTHING},
    {"LP_PlayButterfly", {"x"}, NOTHING},
    {"LP_PutInHouse", {1}, NOTHING},
    {"LP_SetPosition", {p}, NOTHING},
    {"LP_getX", {}, 0},
    {"LP_getY", {}, 0},
    {"LP_FastFinishCurrentBehav", {}, NOTHING},
    {"LP_GetPurchaseProgress", {"Bench"}, 0},
    {"RunIdle", {1, 0, false}, NOTHING},
    {"Dog_WalkTo", {p, 0, 1, true}, NOTHING},
    {"Dog_PlayAnim", {"a", 1, 1, false}, NOTHING},
    {"Dog_PlayReversedAnim", {"a", 1, 1, false}, NOTHING},
    {"Dog_FastFinishCurrentBehav", {}, NOTHING},
    {"Dog_GoInKennel", {}, NOTHING},
    {"Dog_RunPlayBall", {}, NOTHING},
    {"SetActiveLinda", {false}, NOTHING},
    {"Linda_AddTalkAction", {1, "x", true}, NOTHING},
    {"Tom_AddTalkAction", {1, "x", true}, NOTHING},
    {"LP_AddTalkAction", {1, "x", true}, NOTHING},
    {"AddTalkWindowToLastAction", {1, "x"}, NOTHING},
    {"AddPhraseToLastAction", {1, "x"}, NOTHING},
    {"LP_AddShowDreamCloudToLastAction", {1, "x", 1}, NOTHING},
    {"LP_AddMessageToLastAction", {m, 1}, NOTHING},
    {"TalkPhrase", {"x"}, NOTHING},
    {"LP_SetNotShowPhraseTime", {1}, NOTHING},
    {"SetTalkActivePerson", {"Tom"}, NOTHING},
    {"StartDialog", {"d", 1}, NOTHING},
    {"StartDialogWithPerson", {"d", 1, "Tom"}, NOTHING},
    {"MakeTalkAboutSell", {0, 1}, false},
    {"Garden_StartRain", {true, 1, 0, 0, 1}, NOTHING},
    {"SetEnableRain", {true}, NOTHING},
    {"IsRain", {}, false},
    {"IsNotPowerRain", {}, false},
    {"NextRainPause", {1}, NOTHING},
    {"GetRainStrength", {}, 0},
    {"LostRainTime", {}, 0},
    {"GetCurRainState", {}, 0},
    {"GetColActiveName", {}, ""},
    {"MakeShowHintInQuest", {}, false},
    {"UpdateShowHintInQuest", {}, NOTHING},
    {"SetNewPurchases", {1}, NOTHING},
    {"GetRandomGoodPurchase", {}, 0},
    {"GetRandomVeryGoodPurchase", {}, 0},
    {"GetRandomBadPurchase", {}, 0},
    {"GetRandomBadPurchaseFrom4", {}, 0},
    {"GetPrice", {3}, 0},
}

for _, case in ipairs(cases) do
    local name, args, expected = case[1], case[2], case[3]
    TakeLog()
    local results = {pcall(_G[name], unpack(args))}
    check(results[1], name .. " failed: " .. tostring(results[2]))
    if expected == NOTHING then
        same(#results, 1, name .. " answers nothing")
    else
        same(results[2], expected, name)
    end
    same(count_in_log(name .. ": there is no"), 1, "log lines of " .. name)
end

-- Answers that are objects (their values are checked by the test program).
check(LP_getPos() ~= nil, "LP_getPos")
check(GetColActivePos() ~= nil, "GetColActivePos")
local pond = GetPondPos()
same(pond:getBool("FindPoint"), false, "GetPondPos without a ranch")
same(GetPers("Tom"), nil, "GetPers without Tom")
TakeLog()

-- SetActiveLinda(true) asks after both the ranch and Linda.
SetActiveLinda(true)
same(count_in_log("SetActiveLinda: there is no"), 2, "SetActiveLinda's lines")

-- Functions that need nobody.
same(Div(5, 2), 2, "Div")
same(GetMemSize():sub(1, 13), "Used memory: ", "GetMemSize")
StartTimer()
GetTime("t")
LoadLuaScripts()
same(GetWidgetNameUnderTrain(), "", "GetWidgetNameUnderTrain")
Dog_SetName("Spot")
same(gameInfo:getLocalString("DogName", ""), "Spot", "Dog_SetName without a dog")
