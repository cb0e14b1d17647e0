Note("LP_Logic.lua")
