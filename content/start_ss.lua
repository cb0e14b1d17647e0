-- The start script in screensaver mode: the screensaver's layer.
ScreensaverStart()
