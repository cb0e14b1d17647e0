-- Script of the meadow scene: the sun bobs and turns a little. Each object's
-- function gets the object's values and the time fraction (0 to 1).
local swing = 0

function Init()
	swing = 14
end

function SunBob(object, fraction)
	object.y = math.sin(fraction * math.pi * 4) * swing
	object.angle = fraction * 40
end
