-- A folder the engine runner can run: one layer with the clip player, which
-- plays the clip "story" (two scenes) and starts it again after the photo
-- has flown out of the frame.
LoadResource("resources.xml")
LoadText("text/Texts.xml")
GUI:LoadLayers("layers.xml")
Screen:pushLayer("Clip")
