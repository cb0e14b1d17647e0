-- The extras screen (BonuseWidget_GUI.xml): icons hanging on ropes. Each
-- time it comes up its settings are read and the icons appear; the
-- wallpapers, soundtracks and screensaver icons open their files (the
-- widget knows where they are), the bonus-games icon opens the bonus-levels
-- screen above it and the pictures icon the picture viewer. The back button
-- and Escape lead back to the hub, and from the viewer to the extras.

local function ExtrasScreen()
	return GUI:getLayer("Extras"):getWidget("Extras")
end

function OpenExtras()
	Screen:pushLayer("Extras")
end

function ExtrasLayerMessage(message)
	if message:is("Layer", "Init") then
		local screen = ExtrasScreen()
		screen:AcceptMessage(Message("Init"))
		screen:AcceptMessage(Message("Appear"))
	elseif message:is("Layer", "Deinit") then
		return
	elseif message:is("Escape") or message:is("BonusBack", "press") then
		ExtrasScreen():AcceptMessage(Message("Reset"))
		Screen:popLayer()
	elseif message:is("BonusGames", "press") then
		OpenBonusGames()
	elseif message:is("Pictures", "press") then
		Screen:pushLayer("ExtrasPictures")
		Log_WriteMessage("Extras: the picture viewer is open")
	elseif message:is("Wallpapers", "press") or message:is("Soundtracks", "press")
			or message:is("Screensaver", "press") then
		ExtrasScreen():AcceptMessage(message)
	end
end

-- Back on the extras from a screen above it: the icon that opened that
-- screen is no longer under the pointer.
function ExtrasComeBack()
	if Screen:getMainLayerName() == "Extras" then
		ExtrasScreen():AcceptMessage(Message("Reset"))
	end
end

function ExtrasPicturesLayerMessage(message)
	if message:is("Escape") or message:is("PicturesBack", "press") then
		Screen:popLayer()
		ExtrasComeBack()
	end
end
