-- The match-3 background's layer: the first time it shows, the widget reads
-- its files; each time it shows, it takes the background of the player's
-- garden iteration and starts its sounds; hidden, it stops them.

-- The texts the plane's banner shows, and the creatures' effects.
LoadText("background/texts.xml")
LoadEffects("background/creature_effects.xml")

-- The match-3 screen shows the background under its board.
match3BackGroundLayer = true
function Match3BackGroundMessage(message)
	local widget = GUI:getLayer("Match3BackGround"):getWidget("BackGroundWidget")
	if message:is("Layer", "Init") then
		if not match3BackGroundLoaded then
			match3BackGroundLoaded = true
			widget:AcceptMessage(Message("FirstStartLayer"))
		end
		widget:AcceptMessage(Message("Init"))
	elseif message:is("Layer", "Deinit") then
		widget:AcceptMessage(Message("Finish"))
	end
end

-- The backdrop on its own, from the game's demo layer, with a way back.
function ShowMatch3BackGround()
	if not match3BackGroundDemoLoaded then
		match3BackGroundDemoLoaded = true
		GUI:LoadLayers("background/demo_layer.xml")
	end
	Screen:pushLayer("Match3BackGround")
	Screen:pushLayer("Match3BackGroundDemo")
end

function Match3BackGroundDemoMessage(message)
	if message:is("backgroundBack", "press") then
		Screen:popLayer()
		Screen:popLayer()
	end
end
