-- The start script in screensaver mode: the screensaver's layer, then the
-- ranch over it, framed by the screensaver's panels.
ScreensaverStart()
LoadResource("ranch/resources.xml")
LoadEffects("ranch/RanchEffects.xml")
GUI:LoadLayers("ranch/layers.xml")
OpenRanch()
