-- The trophy room's layer: the settings are read the first time it comes
-- up, and every time it comes up a visit starts (the trophies won since
-- the last one appear). The developer's "q" opens the morphing editor
-- (morphing_editor.lua). Escape, the room's back button and the developer's
-- way out lead to the layer below; the panel's OK button sends the trophy
-- on it back to its shelf.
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
		Room():AcceptMessage(Message("OnExitTrophy"))
		Screen:popLayer()
	elseif message:is("MorphingEditorLayer", "push") then
		OpenMorphingEditor()
	elseif message:is("TropyPanelOkButton", "press") then
		Room():AcceptMessage(Message("POP"))
		Room():AcceptMessage(Message("FlyDown"))
	end
end
