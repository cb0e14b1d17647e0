-- Run on the preload thread while the splashes show: the fonts and texts
-- of the first frames and the layer shown while the game's scripts load.
LoadResource("game/preload.xml")
LoadText("text/GameTexts.xml")
GUI:LoadLayers("game/load_screen.xml")
