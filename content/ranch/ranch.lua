-- The ranch's layer: a field under the ranch scene until the ranch's own
-- pictures come; Escape goes back to the screen below.

function GardenLayerMessage(message)
	if message:is("KeyPress", "-27") then
		Screen:popLayer()
	end
end

-- Opens the ranch over the screens already shown.
function OpenRanch()
	Screen:pushLayer("Garden")
end
