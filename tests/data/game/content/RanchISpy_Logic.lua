Note("RanchISpy_Logic.lua")
