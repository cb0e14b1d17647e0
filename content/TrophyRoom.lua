-- The trophy room. Each trophy has its place in the player's trophy
-- progress (21 digits, one per trophy): the three frames of finished
-- ranches first, then the match-3 trophies.

TrophyIds = {
	Frame1 = 0, Frame2 = 1, Frame3 = 2,
	videoclip = 3, Frame4 = 4, Chemistry = 5, Magic = 6, Sweet = 7, Globe = 8, Clock = 9,
	Fruits1 = 10, Fruits2 = 11, Fruits3 = 12, plate_bee = 13, plate_bomb = 14, plate_fireworks = 15,
	Gold1 = 16, Goldpot = 17, Chest = 18, TomatoGold = 19, Hive = 20,
}

-- The name of each place of the progress.
TrophyNames = {}
for name, id in pairs(TrophyIds) do
	TrophyNames[id] = name
end

-- The place of a trophy; nil for a name the room does not have.
function GetTrophyIdByName(name)
	return TrophyIds[name]
end

-- The trophy of a place of the progress; nil for a place without one.
function GetNameTrophyById(id)
	return TrophyNames[id]
end

-- In the game: the trophies' pictures and sounds, the morphers that turn
-- their big pictures into the shelf pictures, and the room's candle flame.
-- Their names and tool-tips are read by start.lua, after their font.
if GameStart then
	LoadResource("trophies/resources.xml")
	LoadResource("trophies/trophy_textures.xml")
	morphMap:Load("MorphersDB.xml")
	LoadEffects("TrophyRoomEffects.xml")
end
