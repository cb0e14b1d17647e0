-- First script of the content folder: reads the resources and layers and
-- shows the first layer.
LoadResource("resources.xml")
GUI:LoadLayers("widgets.xml")
GUI:LoadLayers("layers.xml")
Screen:pushLayer("Main")
