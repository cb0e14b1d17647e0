Note("history.lua")
