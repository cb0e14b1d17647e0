Note("Quests.lua")
