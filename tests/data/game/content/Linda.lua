Note("Linda.lua")
