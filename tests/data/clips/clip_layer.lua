-- Messages of the clip layer: the clip starts with the layer and, once its
-- photo has come out of the frame, is released and played again.
local function Player()
	return GUI:getLayer("Clip"):getWidget("player")
end

function ClipLayerMessage(message)
	if message:is("Layer", "Init") then
		Player():AcceptMessage(Message("Play", "story"))
	elseif message:is("EndSkipMult", "story") then
		Player():AcceptMessage(Message("ReleaseResource"))
		Player():AcceptMessage(Message("Play", "story"))
	end
end
