-- Run while the splashes show, before the preload: the game's own screens.

-- Developer mode: the profile's global value "DevMode". It shows the
-- engine's and the game's demo layers under the hub, and the screens that
-- the game does not lead to yet.
function DeveloperMode()
	return gameInfo ~= nil and gameInfo:getBool("DevMode")
end

-- Called by start.lua once its resources are read: the load screen goes.
-- In developer mode the game's demo layer comes over the engine's first
-- layer, with its ways to the players screen, the hidden-object screen and
-- (F9) the intro movie.
function GameStart()
	-- The game's buttons (the tutorial windows and the ranch use them), the
	-- players screen's and the intro movie's pictures and texts.
	LoadResource("game/resources.xml")
	LoadResource("players/resources.xml")
	-- The album load screen, the manors panel and its hub button.
	LoadResource("album/resources.xml")
	LoadText("album/texts.xml")
	LoadResource("periphery/resources.xml")
	Screen:RemoveLayer("LoadScreen")
	if DeveloperMode() then
		GUI:LoadLayers("game/game_layers.xml")
		GUI:LoadLayers("MoviePlayer_GUI.xml")
		GUI:LoadLayers("players/players_layers.xml")
		Screen:pushLayer("GameDemo")
	end
end

-- The screensaver's first screen (start_ss.lua).
function ScreensaverStart()
	LoadResource("game/resources.xml")
	GUI:LoadLayers("game/screensaver.xml")
	Screen:RemoveLayer("LoadScreen")
	Screen:pushLayer("Screensaver")
end
