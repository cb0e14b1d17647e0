-- The trophy room's layer: the settings are read the first time it comes
-- up, and every time it comes up a visit starts (the trophies won since
-- the last one appear). Escape, and the room's own way back, lead to the
-- layer below.
local trophyRoomRead = false

local function Room()
	return GUI:getLayer("TrophyRoom"):getWidget("TrophyRoom")
end

function OpenTrophyRoom()
	Screen:pushLayer("TrophyRoom")
end

function TrophyRoomLayerMessage(message)
	if message:is("Layer", "Init") then
		if not trophyRoomRead then
			trophyRoomRead = true
			Room():AcceptMessage(Message("FirstStartLayer"))
		end
		Room():AcceptMessage(Message("Start Trophy Room"))
	elseif message:is("Escape") or message:is("ExitTrophyRoom", "press") or message:is("TrophyRoomBack", "press") then
		Screen:popLayer()
	end
end
