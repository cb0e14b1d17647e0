-- The dialogues between the ranch's characters, and the developer's keys.

function Dialog_Logic(what)
	LastDialogTest = what
end

-- Developer keys on the ranch.
GardenTrack = 0

function PlayGardenTrackOnKey(key)
	LastGardenKey = key
end

function StartNextGardenTrack()
	GardenTrack = GardenTrack + 1
end

function SkipISpyInQuest(name)
	SkippedISpy = name
end

function HotInitShop()
	ShopHotInit = true
end

-- The level a developer finishes at once.
function HotFinishLevel()
	local answer = Message("HotFinishLevel")
	local values = answer:getVariables()
	values:setInt("Level", 1)
	values:setString("type", "ISpy")
	return answer
end
