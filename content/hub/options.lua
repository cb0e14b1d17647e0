-- The hub's options layer: its messages. The caption boards get a swing
-- when the layer shows, the switches make the chickens look up, and the egg
-- leads back to the layer below; "Credits" opens the credits
-- (periphery/credits.lua). Its pictures, sounds and texts are read at
-- the start (start.lua).

local function OptionsWidget(name)
	return GUI:getLayer("Options"):getWidget(name)
end

function OptionsLayerMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("Layer", "Init") then
		OptionsWidget("title"):AcceptMessage(Message("Rand"))
		OptionsWidget("switches"):AcceptMessage(Message("Rand"))
	elseif (name == "back" or name == "close") and data == "press" then
		OptionsWidget("chickens"):AcceptMessage(Message("Out"))
		Screen:popLayer()
	elseif name == "Credits" and data == "press" then
		if OpenCredits then
			OpenCredits()
		end
	elseif name == "Music" or name == "Sound" or name == "Environment" then
		if data == "press" then
			OptionsWidget("chickens"):AcceptMessage(Message(name))
		end
	end
end
