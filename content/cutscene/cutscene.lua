-- The cut-scene layer: its resources and captions, and its messages. The
-- first showing loads the cut-scene; every showing starts it from its
-- beginning; the round button stops it and goes back.
LoadResource("cutscene/resources.xml")
LoadText("cutscene/texts.xml")
LoadEffects("cutscene/effects.xml")

local function Film()
	return GUI:getLayer("CutScene"):getWidget("film")
end

function CutSceneLayerMessage(message)
	if message:is("Layer", "Init") then
		local film = Film()
		film:AcceptMessage(Message("Upload"))
		film:AcceptMessage(Message("Reset"))
		film:AcceptMessage(Message("Play"))
	elseif message:is("closeCutScene", "press") then
		Film():AcceptMessage(Message("Stop"))
		Screen:popLayer()
		-- A story's scene over the hub ends its story (history.lua).
		if StoryFilmClosed then
			StoryFilmClosed()
		end
	end
end
