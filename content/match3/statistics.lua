-- Money rules of the match-3 level statistics and the trophy numbers.

-- The time multiplier follows how much of the level's time was used
-- (percent): a quick level pays more for every second left.
local timeMul = 1

function ReCalculateTimeMult(percent)
  if percent < 30 then
    timeMul = 2
  elseif percent < 60 then
    timeMul = 1.5
  else
    timeMul = 1
  end
end

local prices = { HintMul = 0.5, GoldenPiece = 5 }

function getMoneyFor(what)
  if what == "TimeMul" then
    return timeMul
  end
  return prices[what] or 0
end

-- The trophy numbers are the trophy room's (TrophyRoom.lua, read at the
-- start); where it is not read, the match-3 trophies keep the same places.
if not GetTrophyIdByName then
  local trophyIds = {
    videoclip = 3, Frame4 = 4, Chemistry = 5, Magic = 6, Sweet = 7, Globe = 8, Clock = 9,
    Fruits1 = 10, Fruits2 = 11, Fruits3 = 12, plate_bee = 13, plate_bomb = 14, plate_fireworks = 15,
    Gold1 = 16, Goldpot = 17, Chest = 18, TomatoGold = 19,
  }
  function GetTrophyIdByName(name)
    return trophyIds[name]
  end
end
