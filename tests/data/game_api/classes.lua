-- The classes DataStore, PeopleParent, GameInfo and MorphMap through their
-- globals; none can be made by a script.
for _, name in ipairs({"DataStore", "PeopleParent", "GameInfo", "MorphMap"}) do
    fails(nil, function() return _G[name]() end)
end

-- lua_Info: the script values of the player active at registration.
lua_Info:setInt("i", 7)
lua_Info:setBool("b", true)
lua_Info:setString("s", "text")
lua_Info:setFloat("f", 2.5)
same(lua_Info:getInt("i", 0), 7, "getInt")
same(lua_Info:getBool("b", false), true, "getBool")
same(lua_Info:getString("s", ""), "text", "getString")
same(lua_Info:getFloat("f", 0), 2.5, "getFloat")
same(lua_Info:getInt("missing", -1), -1, "getInt default")
lua_Info:addArrayElem("list", "a")
lua_Info:addArrayElem("list", "b")
same(lua_Info:getSizeArray("list"), 2, "getSizeArray")
same(lua_Info:getArrayElem("list", 1), "b", "getArrayElem")
same(lua_Info:getArrayElem("list", 5), "", "getArrayElem past the end")
lua_Info:clearArray("list")
same(lua_Info:getSizeArray("list"), 0, "clearArray")

-- Every method of a person, on Tom.
local tom = GetPers("Tom")
local m = Message("Go", "now")
tom:AcceptMessage(m)
same(tom:GetState(), "Recording", "GetState")
same(tom:CanRunBehaviour("FeedDog"), true, "CanRunBehaviour")
tom:FastFinishCurrentBehaviuor(false)
tom:AddTakeAction("Leyka")
tom:AddDropAction("Leyka")
tom:AddDropActionInPoint("Leyka", "Well", 1.5)
tom:AddEndMessageToLastAction(m)
tom:AddStartMessageToLastAction(m)
tom:AddMessageToLastAction(m, 2)
tom:AddTalkWindowToLastAction(1, "Talk")
tom:Wait(3)
tom:RunRandomAction(true)
same(tom:RunTalkingAboutPurchase("Bench"), true, "RunTalkingAboutPurchase")
tom:WaitText()
tom:WaitOtherPerson()
tom:AddAnimByCountAction("Run", 1, 2, false)
tom:SetPosition(IPoint(3, 4))
same(tom:RunNewAction(), true, "RunNewAction")
tom:RunGoInHouse("In", 2)
same(tom:InMainMenu(), true, "InMainMenu")
tom:ClearTalkAction(0.5)
tom:AddTalkText("t1")
tom:AddTalkTextByTime("t2", 1)
tom:AddTalkActionByTime("t3", 2)
tom:AddTextToFirstAction("t4")
tom:SetPosInRain(IPoint(5, 6), 2)
calls("Tom.AcceptMessage(Message(Go, now))",
      "Tom.GetState()",
      "Tom.CanRunBehaviour(FeedDog)",
      "Tom.FastFinishCurrentBehaviuor(false)",
      "Tom.AddTakeAction(Leyka)",
      "Tom.AddDropAction(Leyka)",
      "Tom.AddDropActionInPoint(Leyka, Well, 1.5)",
      "Tom.AddEndMessageToLastAction(Message(Go, now))",
      "Tom.AddStartMessageToLastAction(Message(Go, now))",
      "Tom.AddMessageToLastAction(Message(Go, now), 2)",
      "Tom.AddTalkWindowToLastAction(1, Talk)",
      "Tom.Wait(3)",
      "Tom.RunRandomAction(true)",
      "Tom.RunTalkingAboutPurchase(Bench)",
      "Tom.WaitText()",
      "Tom.WaitOtherPerson()",
      "Tom.AddAnimByCountAction(Run, 1, 2, false)",
      "Tom.SetPosition((3 4))",
      "Tom.RunNewAction()",
      "Tom.RunGoInHouse(In, 2)",
      "Tom.InMainMenu()",
      "Tom.ClearTalkAction(0.5)",
      "Tom.AddTalkText(t1)",
      "Tom.AddTalkTextByTime(t2, 1)",
      "Tom.AddTalkActionByTime(t3, 2)",
      "Tom.AddTextToFirstAction(t4)",
      "Tom.SetPosInRain((5 6), 2)")

-- GameInfo: all 79 methods are there.
local methods = {
    "setMusicVolume", "getMusicVolume", "setSoundVolume", "getSoundVolume", "setEnvVolume", "getEnvVolume",
    "setHintsEnabled", "isHintsEnabled", "setFullScreen", "isFullScreen", "setCustomCursor", "isCustomCursor",
    "setRelaxMode", "isRelaxMode", "AddNewPlayer", "DeletePlayer", "RenamePlayer", "setActivePlayer", "NoPlayers",
    "getName", "getPlayerName", "getNumberOfPlayers", "GetNumberOfPurchase", "isPlayerExist", "ContinueSavedGame",
    "ToggleSoundsScreen", "ShowDebagScreen", "SetLevelSystem", "getGardenIter", "getLocalInt", "getLocalBool",
    "getLocalString", "getLocalFloat", "SetRanchName", "setLocalString", "setLocalInt", "setLocalBool",
    "setLocalFloat", "PremiumMode", "HistoryWasNotShow", "KillSomeHistory", "StartGardenMusic", "Save", "getBool",
    "setBool", "getInt", "getFloat", "getGlobalFloat", "HintWasShowed", "ShowHint", "HintClear", "IsScreenSaver",
    "SetScreenSaverMode", "enableScreenSaver", "setEnableSS", "setMuteSS", "muteSS", "setRainSS",
    "isRainInScreenSaver", "getMusicVolumeInScreenSaver", "setMusicVolumeInScreenSaver",
    "getSoundVolumeInScreenSaver", "setSoundVolumeInScreenSaver", "getEnvVolumeInScreenSaver",
    "setEnvVolumeInScreenSaver", "getRainStrenghtSS", "setRainStrenghtSS", "getRandom", "SetTrophyProgress",
    "ShowTrophyRoom", "GetSavedLevelType", "GetSavedQuestName", "ChangeResolution", "GetGardenProgress",
    "SetGardenProgress", "SetActiveRanch", "IsRanchReady", "SetBonusLevel", "IsBonusLevel"}
same(#methods, 79, "GameInfo's method count")
for _, name in ipairs(methods) do
    check(type(gameInfo[name]) == "function", "GameInfo lacks " .. name)
end

-- The ten of the script interface itself.
same(gameInfo:getBool("NeverSetFlag"), false, "getBool of a missing name")
same(gameInfo:getFloat("NeverSetNumber"), 0, "getFloat of a missing name")
same(gameInfo:getGlobalFloat("NeverSetNumber", 2.5), 2.5, "getGlobalFloat default")
gameInfo:setBool("ScriptFlag", true)
same(gameInfo:getBool("ScriptFlag"), true, "getBool")
gameInfo:SetScreenSaverMode(true)
same(gameInfo:IsScreenSaver(), true, "IsScreenSaver")
gameInfo:SetScreenSaverMode(false)
gameInfo:SetBonusLevel(true)
same(gameInfo:IsBonusLevel(), true, "IsBonusLevel")
gameInfo:SetBonusLevel(false)
same(gameInfo:IsBonusLevel(), false, "IsBonusLevel off")
gameInfo:setFullScreen(true)
same(gameInfo:isFullScreen(), true, "isFullScreen")
gameInfo:setFullScreen(false)

-- Profiles: lua_Info stays with the player of the registration.
local players = gameInfo:getNumberOfPlayers()
Fixture("addPlayer", "ApiFirst")
Fixture("addPlayer", "ApiSecond")
same(gameInfo:getNumberOfPlayers(), players + 2, "getNumberOfPlayers")
gameInfo:setActivePlayer("ApiSecond")
same(gameInfo:getName(), "ApiSecond", "getName")
lua_Info:setString("owner", "registration")
gameInfo:setLocalString("probe", "second")
same(lua_Info:getString("probe", "none"), "none", "lua_Info is not the new player's values")
same(lua_Info:getString("owner", ""), "registration", "lua_Info keeps its store")

-- The rest, called once each.
gameInfo:setMusicVolume(40); same(gameInfo:getMusicVolume(), 40, "music volume")
gameInfo:setSoundVolume(30); same(gameInfo:getSoundVolume(), 30, "sound volume")
gameInfo:setEnvVolume(20); same(gameInfo:getEnvVolume(), 20, "environment volume")
gameInfo:setHintsEnabled(true); same(gameInfo:isHintsEnabled(), true, "hints")
gameInfo:setCustomCursor(false); same(gameInfo:isCustomCursor(), false, "custom cursor")
gameInfo:setRelaxMode(true); same(gameInfo:isRelaxMode(), true, "relax mode")
same(gameInfo:AddNewPlayer("ApiSecond"), false, "AddNewPlayer of a taken name")
same(gameInfo:isPlayerExist("ApiFirst"), true, "isPlayerExist")
same(gameInfo:NoPlayers(), false, "NoPlayers")
check(gameInfo:getPlayerName(0) ~= "", "getPlayerName")
gameInfo:setLocalInt("li", 3); same(gameInfo:getLocalInt("li", 0), 3, "local int")
gameInfo:setLocalBool("lb", true); same(gameInfo:getLocalBool("lb", false), true, "local bool")
gameInfo:setLocalFloat("lf", 1.5); same(gameInfo:getLocalFloat("lf", 0), 1.5, "local float")
same(gameInfo:getLocalString("probe", ""), "second", "local string")
gameInfo:ShowHint("H1"); same(gameInfo:HintWasShowed("H1"), true, "hint shown")
gameInfo:HintClear("H1"); same(gameInfo:HintWasShowed("H1"), false, "hint cleared")
check(type(gameInfo:HistoryWasNotShow("Story")) == "boolean", "HistoryWasNotShow")
gameInfo:KillSomeHistory("Story")
gameInfo:setMuteSS(true); same(gameInfo:muteSS(), true, "muteSS")
gameInfo:setRainSS(true); same(gameInfo:isRainInScreenSaver(), true, "rain in screensaver")
gameInfo:setMusicVolumeInScreenSaver(11); same(gameInfo:getMusicVolumeInScreenSaver(), 11, "ss music")
gameInfo:setSoundVolumeInScreenSaver(12); same(gameInfo:getSoundVolumeInScreenSaver(), 12, "ss sound")
gameInfo:setEnvVolumeInScreenSaver(13); same(gameInfo:getEnvVolumeInScreenSaver(), 13, "ss environment")
gameInfo:setRainStrenghtSS(2); same(gameInfo:getRainStrenghtSS(), 2, "ss rain strength")
gameInfo:setEnableSS(false); same(gameInfo:enableScreenSaver(), false, "screensaver off")
local draw = gameInfo:getRandom("ApiDraw", 1, 2)
check(draw == 1 or draw == 2, "getRandom")
gameInfo:SetActiveRanch("ApiRanch")
gameInfo:SetRanchName("ApiRanch", "Green Acre")
gameInfo:SetGardenProgress("11111111111111111111")
same(gameInfo:GetGardenProgress(), "11111111111111111111", "garden progress")
same(gameInfo:IsRanchReady(), true, "IsRanchReady")
check(gameInfo:GetNumberOfPurchase() >= 0, "GetNumberOfPurchase")
check(gameInfo:getGardenIter() >= 0, "getGardenIter")
same(gameInfo:GetSavedLevelType(), "", "no saved level")
same(gameInfo:GetSavedQuestName(), "", "no saved quest")
check(type(gameInfo:ShowTrophyRoom()) == "boolean", "ShowTrophyRoom")
check(type(gameInfo:PremiumMode()) == "boolean", "PremiumMode")
same(gameInfo:getInt("NeverSetInt"), 0, "getInt of a missing name")
gameInfo:StartGardenMusic()
gameInfo:ToggleSoundsScreen(); gameInfo:ToggleSoundsScreen()
gameInfo:ShowDebagScreen(); gameInfo:ShowDebagScreen()
gameInfo:SetLevelSystem(); gameInfo:SetLevelSystem()
gameInfo:ChangeResolution()
gameInfo:ContinueSavedGame()
gameInfo:Save()
gameInfo:RenamePlayer("ApiThird", "ApiFirst")
same(gameInfo:isPlayerExist("ApiThird"), true, "RenamePlayer")
gameInfo:DeletePlayer("ApiThird")
same(gameInfo:isPlayerExist("ApiThird"), false, "DeletePlayer")

-- MorphMap's two methods read a file through the file layer.
morphMap:Load(MORPHS)
morphMap:Reload(MORPHS)
