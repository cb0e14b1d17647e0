-- Run while the splashes show, before the preload: the game's own screens.

-- Developer mode: the profile's global value "DevMode". It shows the
-- engine's and the game's demo layers under the hub, and the screens that
-- the game does not lead to yet.
function DeveloperMode()
	return gameInfo ~= nil and gameInfo:getBool("DevMode")
end

-- Called by start.lua once its resources are read. In developer mode the
-- game's demo layer comes over the engine's first layer, with its ways to
-- the players screen, the hidden-object screen and (F9) the intro movie.
-- The load screen stays on top until the player clicks it away.
function GameStart()
	-- The game's buttons (the tutorial windows and the ranch use them), the
	-- players screen's and the intro movie's pictures and texts.
	LoadResource("game/resources.xml")
	LoadResource("players/resources.xml")
	LoadText("players/texts.xml")
	-- The album load screen, the manors panel and its hub button.
	LoadResource("album/resources.xml")
	LoadText("album/texts.xml")
	LoadResource("periphery/resources.xml")
	-- The players screen, which the main menu's "Change player" opens, and
	-- the transitions' layers.
	GUI:LoadLayers("players/players_layers.xml")
	if DeveloperMode() then
		GUI:LoadLayers("game/game_layers.xml")
		GUI:LoadLayers("MoviePlayer_GUI.xml")
		Screen:pushLayer("GameDemo")
	end
	RaiseLoadScreen()
end

-- The screensaver's first screen (start_ss.lua).
function ScreensaverStart()
	LoadResource("game/resources.xml")
	GUI:LoadLayers("game/screensaver.xml")
	Screen:pushLayer("Screensaver")
	RaiseLoadScreen()
end

-- The load screen (the layer "LoadScreen") stays on top of the layers the
-- loading scripts push: it goes to the top again after them.
function RaiseLoadScreen()
	if Screen:isLayerOnScreen("LoadScreen") and Screen:getMainLayerName() ~= "LoadScreen" then
		Screen:RemoveLayer("LoadScreen")
		Screen:pushLayer("LoadScreen")
	end
end

-- Called by the game on the first frame after loading: the load screen
-- fills its bar (and learns how long loading took).
function OnGameLoaded()
	if not Screen:isLayerOnScreen("LoadScreen") then
		return
	end
	RaiseLoadScreen()
	local screen = GUI:getLayer("LoadScreen"):getWidget("LoadScreen")
	if screen then
		screen:AcceptMessage(Message("Loaded", "Full"))
	end
end

-- The load screen's layer: a click once the bar is full leaves it for the
-- screens under it (the hub's main menu); in screensaver mode the end of
-- loading leaves it for the screensaver's ranch, and a click or a quick
-- move of the mouse closes the game.
function LoadScreenMessage(message)
	if message:is("StartCross") or message:is("LoadScreenSaver") then
		Screen:RemoveLayer("LoadScreen")
	elseif message:is("CloseWindow") then
		CloseApplication()
	end
end
