-- Run on the preload thread while the splashes show: the fonts and texts
-- of the first frames, and the animated load screen shown while the game's
-- scripts load: its pictures, font and effect, then its layer.
LoadResource("game/preload.xml")
LoadText("text/GameTexts.xml")
LoadResource("game/load_scene.xml")
LoadEffects("effects/LoadScreenEffects.xml")
GUI:LoadLayers("game/load_screen.xml")
