-- What every character of the ranch does when nobody tells it.
-- Filled in together with that part of the game.

-- The dog. When its queue runs dry on the ranch it mostly walks about to a
-- spot near the middle of the ranch and sits or barks there, and every
-- fourth time it visits its kennel. In quests and hidden-object searches it
-- waits near where it stands. Each call logs a line.
DogStep = 0

local function DogSay(text)
	Log_WriteMessage("Dog: " .. text)
end

function Dog_Logic()
	DogStep = DogStep % 4 + 1
	if DogStep == 4 then
		DogSay("Dog_Logic kennel")
		Dog_GoInKennel()
	else
		local spots = { IPoint(480, 300), IPoint(600, 380), IPoint(420, 420) }
		DogSay("Dog_Logic walk " .. DogStep)
		Dog_WalkTo(spots[DogStep], -1, 1.0, false)
		Dog_PlayAnim("Dog_Laet", 1.0, 1, false)
	end
end

function Dog_Quest_Logic()
	DogSay("Dog_Quest_Logic")
	Dog_PlayAnim("Dog_Stand", 1.0, 5, false)
end

function Dog_ISpy_Logic()
	DogSay("Dog_ISpy_Logic")
	Dog_PlayAnim("Dog_Stand", 1.0, 5, false)
end
