-- Messages of the game's demo layer: the button asks the picture for
-- another choice, the slider lights the background, "Engine demos" shows
-- the engine's first layer below.
local function GameWidget(name)
	return GUI:getLayer("GameDemo"):getWidget(name)
end

function GameDemoMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("Layer", "Init") then
		GameWidget("light"):AcceptMessage(Message("SetPos", "0"))
	elseif name == "another" and data == "press" then
		GameWidget("picture"):AcceptMessage(Message("Rand"))
	elseif name == "light" then
		local t = message:getIntegerParam() / 100
		GameWidget("back"):setColor(Color(34 + math.floor(t * 90), 68 + math.floor(t * 110), 40 + math.floor(t * 70), 255))
	elseif name == "openBackground" and data == "press" then
		ShowMatch3BackGround()
	elseif name == "openPlayers" and data == "press" and OpenPlayers then
		OpenPlayers()
	elseif name == "openISpy" and data == "press" then
		-- The hidden-object screen's layer is read on first use.
		if not ispyLayerLoaded then
			ispyLayerLoaded = true
			GUI:LoadLayers("ispy/layers.xml")
		end
		OpenISpyLevel()
	elseif name == "engineDemos" and data == "press" then
		Screen:popLayer()
	end
end
