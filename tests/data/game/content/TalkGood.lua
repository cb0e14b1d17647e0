Note("TalkGood.lua")
