Note("Person_Logic.lua")
