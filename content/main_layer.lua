-- Messages of the first layer.
function MainLayerMessage(message)
	if message:is("openWidgets", "press") then
		Screen:pushLayer("Widgets")
	end
end
