-- The dialogues between the ranch's characters, and the developer's keys.

-- The developer's list of dialogue trees: a tree named after its pair (as
-- those of content/DialogSettings.xml are, "Linda" being the trio) starts
-- with those persons.
DialogPairs = { Vurir_Tom = true, Vurir_Dog = true, Tom_Dog = true, Linda = true }

function Dialog_Logic(what)
	LastDialogTest = what
	Log_WriteMessage("Dialog_Logic " .. what)
	if DialogPairs[what] then
		StartDialogWithPerson(what, 0, what)
	end
end

-- A click on a person ended its dialogue ("personDialog": the pair,
-- "onClick": who was clicked).
function PersOnClick(message)
	local values = message:getVariables()
	Log_WriteMessage("PersOnClick " .. values:getString("personDialog") .. " " .. values:getString("onClick"))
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
