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
-- In the game the game's own first screen comes over it (gui.lua).
if GameStart then GameStart() end
