-- The cut-scene layer: its resources and captions, and its messages. The
-- first showing loads the cut-scene; every showing starts it from its
-- beginning; the round button stops it and goes back.
LoadResource("cutscene/resources.xml")
LoadText("cutscene/texts.xml")
LoadEffects("cutscene/effects.xml")

local function Film()
	return GUI:getLayer("CutScene"):getWidget("film")
end

-- The scene a story shows (history.lua sets `CutSceneStory`): its captions,
-- played once (mult.lua), and its text on the plate; any other showing
-- plays the morning in the valley.
SceneCaptions = {
	Iter3History2 = {4, 5, 6},
	Iter5History3 = {7, 8, 9, 10},
}

function CutSceneLayerMessage(message)
	if message:is("Layer", "Init") then
		local story = CutSceneStory
		CutSceneScenes = story and SceneCaptions[story] or nil
		GUI:getLayer("CutScene"):getWidget("story"):AcceptMessage(
			Message("SetText", CutSceneScenes and ("ScenePlate_" .. story) or "ScenePlate"))
		local film = Film()
		film:AcceptMessage(Message("Upload"))
		film:AcceptMessage(Message("Reset"))
		film:AcceptMessage(Message("Play"))
	elseif message:is("closeCutScene", "press") then
		Film():AcceptMessage(Message("Stop"))
		CutSceneStory = nil
		Screen:popLayer()
		-- A story's scene over the hub ends its story (history.lua).
		if StoryFilmClosed then
			StoryFilmClosed()
		end
	end
end
