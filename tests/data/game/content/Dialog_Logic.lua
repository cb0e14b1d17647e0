Note("Dialog_Logic.lua")
