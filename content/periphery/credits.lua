-- The credits layer (read at the start, start.lua), opened by the
-- options' "Credits" button: each time it comes up the screen starts from
-- its beginning, and the first click ("Exit") leads back.

local function CreditsWidget()
	return GUI:getLayer("Credits"):getWidget("Credits")
end

function OpenCredits()
	Screen:pushLayer("Credits")
end

function CreditsLayerMessage(message)
	if message:is("Layer", "Init") then
		CreditsWidget():AcceptMessage(Message("Reset"))
		CreditsWidget():AcceptMessage(Message("StartAppear"))
	elseif message:is("Exit") then
		Log_WriteMessage("Credits: Exit")
		Screen:popLayer()
	end
end
