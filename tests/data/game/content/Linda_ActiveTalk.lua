Note("Linda_ActiveTalk.lua")
