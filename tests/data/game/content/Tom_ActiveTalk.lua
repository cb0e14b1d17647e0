Note("Tom_ActiveTalk.lua")
