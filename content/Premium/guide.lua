-- The quest guide (BonuseWidget_GUI.xml): the guide's pages in a window
-- that the wheel and its scroll bar move. Each time it comes up its
-- settings are read again; the back button and Escape lead back to the hub.

local function GuideScreen()
	return GUI:getLayer("QuestGuide"):getWidget("QuestGuide")
end

function OpenGuide()
	Screen:pushLayer("QuestGuide")
end

function QuestGuideLayerMessage(message)
	if message:is("Layer", "Init") then
		GuideScreen():AcceptMessage(Message("Init"))
		Log_WriteMessage("The quest guide is open")
	elseif message:is("Layer", "Deinit") then
		return
	elseif message:is("Escape") or message:is("BonusBack", "press") then
		GuideScreen():AcceptMessage(Message("Reset"))
		Log_WriteMessage("The quest guide is closed")
		Screen:popLayer()
	end
end
