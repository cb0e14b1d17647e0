-- Start script of the runner test: shows the test layer and notes what the
-- screen holds afterwards.
GUI:LoadLayers("layers.xml")
Screen:pushLayer("Test")
Note("top layer " .. Screen:getMainLayerName())
