-- The ranch's layer: a field under the ranch scene until the ranch's own
-- pictures come; Escape goes back to the screen below.

-- The ranch scene of a layer, or nil.
function RanchScene(layer)
	local found = GUI:getLayer(layer or "Garden")
	return found and found:getWidget("Garden")
end

function GardenLayerMessage(message)
	if message:is("Escape") then
		-- Leaving keeps the ranch's progress in the profile.
		local garden = RanchScene("Garden")
		if garden then
			garden:AcceptMessage(Message("SaveGarden"))
			garden:AcceptMessage(Message("ReleaseResources"))
		end
		Screen:popLayer()
	end
end

-- The screensaver closes when the ranch asks for it (a click or a fast
-- move of the mouse).
function GardenScreensaverMessage(message)
	if message:is("CloseWindow") then
		CloseApplication()
	end
end

-- Opens the ranch over the screens already shown; the screensaver opens its
-- own layer of the ranch (ranch/screensaver.xml).
function OpenRanch(layer)
	Screen:pushLayer(layer or "Garden")
	-- The profile's ranch comes up.
	local garden = RanchScene(layer)
	if garden then
		garden:AcceptMessage(Message("InitGarden"))
	end
	-- The rain's cycle starts near the end of a dry spell.
	SetEnableRain(true)
	Garden_StartRain(false, 40, 0.95, 0.3, 1.0)
end
