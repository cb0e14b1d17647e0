-- Messages of the first layer.
function MainLayerMessage(message)
	if message:is("openWidgets", "press") then
		Screen:pushLayer("Widgets")
	elseif message:is("openGame", "press") then
		Screen:pushLayer("GameDemo")
	elseif message:is("openBasketEditor", "press") then
		-- The developer's basket editor is the game's own widget: its layer
		-- is read the first time it is asked for.
		if not basketEditorLoaded then
			basketEditorLoaded = true
			GUI:LoadLayers("customers/editor_layer.xml")
		end
		Screen:pushLayer("BasketEditor")
	elseif message:is("openOptions", "press") then
		-- The options layer is made of the game's widget types: read on
		-- first use.
		if not optionsLayerLoaded then
			optionsLayerLoaded = true
			GUI:LoadLayers("hub/options.xml")
		end
		Screen:pushLayer("Options")
	elseif message:is("openCutScene", "press") then
		Screen:pushLayer("CutScene")
	elseif message:is("Layer", "Init") and not mainLayerEffects then
		-- The demo effects, added once: endless ones freeze while the layer
		-- is hidden and go on when it shows again.
		mainLayerEffects = true
		local layer = GUI:getLayer("Main")
		-- The way back to the game's layer exists only in the game.
		layer:getWidget("openGame"):setVisible(GameStart ~= nil)
		layer:getWidget("fountainSpot"):AddEffect("Fountain")
		layer:getWidget("ringSpot"):AddEffect("RingBurst")
		layer:getWidget("starSpot"):AddEffect("StarSheet")
		layer:getWidget("heartSpot"):AddEffect("HeartGlow")
		layer:getWidget("fireworkSpot"):AddEffect("Firework")
		layer:getWidget("sunSpot"):AddEffect("SunHalo")
	end
end
