-- The hidden-object screen's scripts: opening the screen, the messages of
-- its layer (its menu and help buttons, the end of a level) and of its
-- tutorial windows.

local function ISpyScreen()
	return GUI:getLayer("ISpyField"):getWidget("ISpyField")
end

-- Whether the help note is over the level.
local ispyHelp = false

-- Shows the hidden-object screen with the level the profile names, or the
-- level it keeps from last time. The first time it reads the tutorial's
-- layers; the screen's pictures and texts are read at the start (start.lua).
-- A level begins out of the help.
function OpenISpyLevel()
	ispyHelp = false
	if ReadTutorialLayers then
		ReadTutorialLayers()
	elseif not ispyLoaded then
		ispyLoaded = true
		GUI:LoadLayers("Tutorial_GUI.xml")
	end
	Screen:pushLayer("ISpyField")
	if not ispyStarted then
		ispyStarted = true
		ISpyScreen():AcceptMessage(Message("FirstStartLayer"))
	end
	ISpyScreen():AcceptMessage(Message("init level"))
	ISpyScreen():AcceptMessage(Message("OnHideCrossISpy"))
	if not (gameInfo and gameInfo:HintWasShowed("TrainISpyWay_0")) then
		-- How to play, once for a player (the profile keeps it as shown).
		ISpyScreen():AcceptMessage(Message("RunTrainBox", "TrainISpyWay_0"))
	end
end

-- Leaves the screen for the one below; a level left half-way is kept for
-- the next visit (a finished one is not). Over the hub (hub/shop.lua) the
-- shop starts again.
local function LeaveISpy(finished)
	if not finished then
		ISpyScreen():AcceptMessage(Message("SaveLevel"))
	end
	Screen:RemoveLayer("ISpyField")
	if Match3Left then
		Match3Left()
	end
end

-- The in-game menu's ways out (hub/menu.lua): back to the ranch, or to the
-- hub's main menu; the level is kept for the next visit either way.
function LeaveISpyForRanch()
	LeaveISpy()
end

function LeaveISpyForMainMenu()
	ISpyScreen():AcceptMessage(Message("SaveLevel"))
	Screen:RemoveLayer("ISpyField")
end

-- The menu button and Escape open the in-game menu (hub/menu.lua) over the
-- level, or leave it where that menu is not read; a won level ("end level",
-- five seconds after its last find) tells the story (history.lua) and
-- leaves.
function ISpyLayerMessage(message)
	if message:is("MenuButton", "press") or message:is("Escape") then
		if OpenGameMenu and Screen:isLayerOnScreen("Shop") then
			OpenGameMenu("ispy")
		else
			LeaveISpy()
		end
	elseif message:is("HelpButton", "press") and not ispyHelp then
		-- The help note comes over the level, which waits meanwhile.
		ispyHelp = true
		Screen:pushLayer("ISpyHelp")
		ISpyScreen():AcceptMessage(Message("HelpMode"))
		Log_WriteMessage("The hidden-object help opens")
	elseif message:is("end level") then
		Log_WriteMessage("The hidden-object level is won")
		if AfterISpyLevel then
			AfterISpyLevel()
		end
		LeaveISpy(true)
	elseif message:is("OnISpyFinish") then
		LeaveISpy(true)
	end
end

-- The help note's OK, or Escape, closes it; the level goes on.
function ISpyHelpMessage(message)
	if message:is("HelpOK", "press") or message:is("Escape") then
		if ispyHelp then
			ispyHelp = false
			Screen:popLayer()
			ISpyScreen():AcceptMessage(Message("EndHelpMode"))
			Log_WriteMessage("The hidden-object help closes")
		end
	end
end

-- The tutorial windows' "OK" closes the window and tells the screen.
function ISpyTrainMessage(message)
	if message:is("TrainWindow", "press") then
		Screen:popLayer()
		ISpyScreen():AcceptMessage(Message("KillTrainWindow"))
	end
end
