Note("Preload_Start.lua")
GUI:LoadLayers("load_screen.xml")
