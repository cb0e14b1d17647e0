Note("Vurir_ActiveTalk.lua")
