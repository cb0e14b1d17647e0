-- The hub's options layer: its messages. The caption boards get a swing
-- when the layer shows, the switches make the chickens look up, and the egg
-- leads back to the layer below, as Escape does; the full-screen switch
-- changes the window and keeps the choice; the screensaver switch installs
-- the game's screensaver program or removes it and keeps the choice
-- (gameInfo's setEnableSS); "Credits" opens the credits
-- (periphery/credits.lua). Its pictures, sounds and texts are read at
-- the start (start.lua).

local function OptionsWidget(name)
	return GUI:getLayer("Options"):getWidget(name)
end

function OptionsLayerMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("Layer", "Init") then
		Log_WriteMessage("The options open")
		OptionsWidget("title"):AcceptMessage(Message("Rand"))
		OptionsWidget("switches"):AcceptMessage(Message("Rand"))
		local full = gameInfo and gameInfo:isFullScreen()
		OptionsWidget("Fullscreen"):AcceptMessage(Message("SetState", full and "1" or "0"))
		local saver = gameInfo and gameInfo:enableScreenSaver()
		OptionsWidget("ScreenSaver"):AcceptMessage(Message("SetState", saver and "1" or "0"))
	elseif ((name == "back" or name == "close") and data == "press") or message:is("OptionsEscape") then
		OptionsWidget("chickens"):AcceptMessage(Message("Out"))
		Screen:popLayer()
		Log_WriteMessage("The options close")
	elseif name == "Credits" and data == "press" then
		if OpenCredits then
			OpenCredits()
		end
	elseif name == "Fullscreen" and data == "press" then
		local full = message:getIntegerParam() == 1
		Log_WriteMessage("Options: Fullscreen " .. (full and "on" or "off"))
		if gameInfo then
			-- Stores the choice for the next start and switches the window.
			gameInfo:setFullScreen(full)
		elseif full then
			SetFullscreenMode()
		else
			SetWindowedMode()
		end
	elseif name == "ScreenSaver" and data == "press" then
		local on = message:getIntegerParam() == 1
		Log_WriteMessage("Options: ScreenSaver " .. (on and "on" or "off"))
		if gameInfo then
			gameInfo:setEnableSS(on)
		end
	elseif name == "Music" or name == "Sound" or name == "Environment" then
		if data == "press" then
			Log_WriteMessage("Options: " .. name .. " " .. (message:getIntegerParam() == 1 and "on" or "off"))
			OptionsWidget("chickens"):AcceptMessage(Message(name))
		end
	end
end
