-- Run on the preload thread while the splashes show: the fonts and texts
-- of the first frames, and the animated load screen shown while the game's
-- scripts load: its pictures, font and effect, then its layer.
-- The texts are laid out when read: the fonts they name come first.
LoadResource("game/preload.xml")
LoadResource("game/load_scene.xml")
LoadText("text/GameTexts.xml")
LoadEffects("effects/LoadScreenEffects.xml")
GUI:LoadLayers("game/load_screen.xml")
