-- The trophy room. Each trophy has its place in the player's trophy
-- progress (21 digits, one per trophy).

TrophyIds = { Frame1 = 0, Frame2 = 1, Frame3 = 2 }

function GetTrophyIdByName(name)
	return TrophyIds[name] or -1
end
