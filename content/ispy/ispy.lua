-- The hidden-object screen's scripts: opening the screen, the messages of
-- its layer (its menu and help buttons, the end of a level) and of its
-- tutorial windows.

local function ISpyScreen()
	return GUI:getLayer("ISpyField"):getWidget("ISpyField")
end

-- Shows the hidden-object screen with the level the profile names, or the
-- level it keeps from last time. The first time it reads the tutorial's
-- layers; the screen's pictures and texts are read at the start (start.lua).
function OpenISpyLevel()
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
	if not ispyTutorialShown then
		-- How to play, once a session.
		ispyTutorialShown = true
		ISpyScreen():AcceptMessage(Message("RunTrainBox", "TrainISpyWay_0"))
	end
end

-- Leaves the screen; the level is kept for the next visit.
local function LeaveISpy()
	ISpyScreen():AcceptMessage(Message("SaveLevel"))
	Screen:popLayer()
end

function ISpyLayerMessage(message)
	if message:is("MenuButton", "press") then
		LeaveISpy()
	elseif message:is("HelpButton", "press") then
		-- The help button pauses the level until it is pressed again.
		ispyHelp = not ispyHelp
		ISpyScreen():AcceptMessage(Message(ispyHelp and "HelpMode" or "EndHelpMode"))
	elseif message:is("end level") then
		-- A finished level (with a ranch): the next visit starts afresh.
		LeaveISpy()
	elseif message:is("OnISpyFinish") then
		LeaveISpy()
	end
end

-- The tutorial windows' "OK" closes the window and tells the screen.
function ISpyTrainMessage(message)
	if message:is("TrainWindow", "press") then
		Screen:popLayer()
		ISpyScreen():AcceptMessage(Message("KillTrainWindow"))
	end
end
