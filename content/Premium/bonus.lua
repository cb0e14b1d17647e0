-- The bonus-levels screen (BonuseWidget_GUI.xml). The first time it comes
-- up its settings are read and the level tables fly in; later the tables
-- stand at once and the stars won since the last visit pop in while the
-- counter rolls up to the new total. A table starts its collector level on
-- the match-3 screen; when that level's statistics close, the screen comes
-- back with the level's stars.
local bonusScreenShown = false

local function BonusScreen()
	return GUI:getLayer("BonusWidget"):getWidget("BonusWidget")
end

local function Match3Board()
	return GUI:getLayer("Match3"):getWidget("Match3")
end

-- The tables stand at once with the stars already seen; the new ones pop
-- in and the counter rolls from the stars seen to all stars won.
local function ShowNewStars()
	local screen = BonusScreen()
	screen:AcceptMessage(Message("Reset"))
	screen:AcceptMessage(Message("StartNormal"))
	screen:AcceptMessage(Message("AppearStars"))
end

function OpenBonusGames()
	Screen:pushLayer("BonusWidget")
end

-- The level the widget chose ("CurBonusLevel") on the match-3 screen.
local function StartBonusMatch3Level()
	gameInfo:SetBonusLevel(true)
	if match3BackGroundLayer then
		Screen:pushLayer("Match3BackGround")
	end
	Screen:pushLayer("Match3")
	if not match3Opened then
		match3Opened = true
		Match3Board():AcceptMessage(Message("FirstStartLayer"))
	end
	Match3Board():AcceptMessage(Message("StartBonusLevel"))
end

-- From a bonus level (its statistics closed, or left) back to this screen.
function FromBonusLevelToBonusGames()
	if gameInfo:IsBonusLevel() then
		gameInfo:SetBonusLevel(false)
		Screen:popLayer()
		if match3BackGroundLayer then
			Screen:popLayer()
		end
	end
	ShowNewStars()
end

-- The counter reached all 90 stars: the player hears of it once.
function RunBonusCollectAllStars()
	if not gameInfo:HintWasShowed("EndBonusLevel") then
		gameInfo:ShowHint("EndBonusLevel")
		Log_WriteMessage("Bonus levels: all stars collected")
	end
end

function BonusWidgetLayerMessage(message)
	if message:is("Layer", "Init") then
		local screen = BonusScreen()
		screen:AcceptMessage(Message("Init"))
		if not bonusScreenShown then
			bonusScreenShown = true
			screen:AcceptMessage(Message("Reset"))
			screen:AcceptMessage(Message("Appear"))
		else
			ShowNewStars()
		end
	elseif message:is("Layer", "Deinit") then
		return
	elseif message:is("Escape") or message:is("BonusBack", "press") then
		Screen:popLayer()
		if ExtrasComeBack then
			ExtrasComeBack()
		end
	elseif message:is("StartBonusLevel") then
		StartBonusMatch3Level()
	end
end
