-- Run while the splashes show, before the preload: the game's own screens.

-- The game's first screen, called by start.lua once the engine's first
-- layer is up: the game's demo layer over it, in place of the load screen.
function GameStart()
	LoadResource("game/resources.xml")
	GUI:LoadLayers("game/game_layers.xml")
	Screen:RemoveLayer("LoadScreen")
	Screen:pushLayer("GameDemo")
end

-- The screensaver's first screen (start_ss.lua).
function ScreensaverStart()
	LoadResource("game/resources.xml")
	GUI:LoadLayers("game/screensaver.xml")
	Screen:RemoveLayer("LoadScreen")
	Screen:pushLayer("Screensaver")
end
