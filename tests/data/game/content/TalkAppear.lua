Note("TalkAppear.lua")
