Note("TrophyRoom.lua")
