-- First script of the content folder: reads the resources, effects and
-- layers and shows the first layer.
LoadResource("resources.xml")
LoadResource("match3/resources.xml")
GUI:LoadLayers("widgets.xml")
LoadEffects("effects/DemoEffects.xml")
LoadEffects("effects/DemoEffects2.xml")
LoadEffects("effects/DemoEffects3.xml")
LoadEffects("effects/DemoFireworks.xml")
GUI:LoadLayers("cutscene.xml")
GUI:LoadLayers("layers.xml")
Screen:pushLayer("Main")
-- In the game, where the match-3 screen's widget exists, the screen comes up
-- and opens a level (match3/match3.lua).
if GameStart then
	GUI:LoadLayers("match3/layers.xml")
	OpenMatch3Level()
end
