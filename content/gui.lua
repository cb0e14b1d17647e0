-- Run while the splashes show, before the preload: the game's own screens.

-- The game's first screen, called by start.lua once the engine's first
-- layer is up: the game's demo layer over it, in place of the load screen.
function GameStart()
	LoadResource("game/resources.xml")
	GUI:LoadLayers("game/game_layers.xml")
	-- The intro movie (F9 on the first layer) and the texts of both.
	LoadResource("periphery/resources.xml")
	GUI:LoadLayers("MoviePlayer_GUI.xml")
	Screen:RemoveLayer("LoadScreen")
	Screen:pushLayer("GameDemo")
	-- The way to the players screen (players/players_layers.xml).
	LoadResource("players/resources.xml")
	GUI:LoadLayers("players/players_layers.xml")
end

-- The screensaver's first screen (start_ss.lua).
function ScreensaverStart()
	LoadResource("game/resources.xml")
	GUI:LoadLayers("game/screensaver.xml")
	Screen:RemoveLayer("LoadScreen")
	Screen:pushLayer("Screensaver")
end
