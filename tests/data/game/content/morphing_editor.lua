Note("morphing_editor.lua")
