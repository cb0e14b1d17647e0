-- The start script in screensaver mode: the screensaver's layer, then the
-- ranch over it in its screensaver frame.
ScreensaverStart()
-- The frame around the ranch.
LoadResource("controls/resources.xml")
LoadResource("ranch/resources.xml")
-- The persons on the ranch: their animations and what they say.
LoadResource("persons/resources.xml")
LoadText("text/PersonTexts.xml")
LoadEffects("ranch/RanchEffects.xml")
LoadEffects("ranch/WaterEffects.xml")
GUI:LoadLayers("ranch/screensaver.xml")
OpenRanch("Garden")
-- The load screen stays over the ranch until loading has ended.
RaiseLoadScreen()
