Note("TalkAbsent.lua")
