-- The start script in screensaver mode: the screensaver's layer, then the
-- ranch over it in its screensaver frame.
ScreensaverStart()
LoadResource("ranch/resources.xml")
LoadEffects("ranch/RanchEffects.xml")
GUI:LoadLayers("ranch/screensaver.xml")
OpenRanch("GardenScreensaver")
