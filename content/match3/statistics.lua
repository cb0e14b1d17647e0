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

local trophyIds = {
  videoclip = 0, Frame4 = 1, Chemistry = 2, Magic = 3, Sweet = 4, Globe = 5, Clock = 6,
  Fruits1 = 7, Fruits2 = 8, Fruits3 = 9, plate_bee = 10, plate_bomb = 11, plate_fireworks = 12,
  Gold1 = 13, Goldpot = 14, Chest = 15, TomatoGold = 16,
}

function GetTrophyIdByName(name)
  return trophyIds[name]
end
