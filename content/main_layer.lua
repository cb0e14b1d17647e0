-- Layers made of the game's own widget types are read the first time they
-- are asked for.
local layerFilesRead = {}
local function PushLayerReadOnce(layer, file)
	if not layerFilesRead[file] then
		layerFilesRead[file] = true
		GUI:LoadLayers(file)
	end
	Screen:pushLayer(layer)
end

-- Messages of the first layer.
function MainLayerMessage(message)
	if message:is("openWidgets", "press") then
		Screen:pushLayer("Widgets")
	elseif message:is("openGame", "press") then
		Screen:pushLayer("GameDemo")
	elseif message:is("openBasketEditor", "press") then
		PushLayerReadOnce("BasketEditor", "customers/editor_layer.xml")
	elseif message:is("openShop", "press") then
		-- In the game the hub's layer is read at the start (start.lua).
		if OpenHub then
			OpenHub()
		else
			PushLayerReadOnce("Shop", "hub/shop_layer.xml")
		end
	elseif message:is("openOptions", "press") then
		-- The hub reads the options layer itself once it is there.
		if OpenOptions then
			OpenOptions()
		else
			PushLayerReadOnce("Options", "hub/options.xml")
		end
	elseif message:is("openCutScene", "press") then
		Screen:pushLayer("CutScene")
	elseif message:is("Layer", "Init") and not mainLayerEffects then
		-- The demo effects, added once: endless ones freeze while the layer
		-- is hidden and go on when it shows again.
		mainLayerEffects = true
		local layer = GUI:getLayer("Main")
		-- The way back to the game's layer exists only in the game.
		layer:getWidget("openGame"):setVisible(GameStart ~= nil)
		layer:getWidget("openShop"):setVisible(GameStart ~= nil)
		layer:getWidget("fountainSpot"):AddEffect("Fountain")
		layer:getWidget("ringSpot"):AddEffect("RingBurst")
		layer:getWidget("starSpot"):AddEffect("StarSheet")
		layer:getWidget("heartSpot"):AddEffect("HeartGlow")
		layer:getWidget("fireworkSpot"):AddEffect("Firework")
		layer:getWidget("sunSpot"):AddEffect("SunHalo")
	end
end
