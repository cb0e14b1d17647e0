Note("Tom.lua")
