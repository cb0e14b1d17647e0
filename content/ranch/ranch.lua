-- The ranch's layer: a field under the ranch scene until the ranch's own
-- pictures come; Escape goes back to the screen below.

function GardenLayerMessage(message)
	if message:is("KeyPress", "-27") then
		Screen:popLayer()
	end
end

-- Opens the ranch over the screens already shown; the screensaver opens its
-- own layer of the ranch (ranch/screensaver.xml).
function OpenRanch(layer)
	Screen:pushLayer(layer or "Garden")
	-- The rain's cycle starts near the end of a dry spell.
	SetEnableRain(true)
	Garden_StartRain(false, 40, 0.95, 0.3, 1.0)
end
