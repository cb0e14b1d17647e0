-- The story's events and what the game tells the player between them.
--
-- The hub asks which story comes next ("StartQuest" on entering the ranch
-- with a quest, "StartRanch" on entering it otherwise) and reads the answer's
-- values "typeHistory" (newspaper, mult, quest, letter, phone, and for the
-- ranch also ranch_ispy) and "nameHistory" (the story's name).

-- A story answer for the hub.
function StoryAnswer(kind, name)
	local answer = Message("Story")
	local values = answer:getVariables()
	values:setString("typeHistory", kind)
	values:setString("nameHistory", name)
	return answer
end

-- Entering the ranch with a quest names no story yet
-- (tests/data/scripts/stories.lua answers each kind).
function StartQuest(iteration)
	return StoryAnswer("", "")
end

-- Entering the ranch shop (back from a level): the first letter, once;
-- after it the ranch's own hidden-object searches, "Bee" and then "Bug2",
-- until each is played to its end (RanchISpy_Logic.lua notes that).
function StartRanch()
	if gameInfo and gameInfo:HistoryWasNotShow("Letter1") then
		return StoryAnswer("letter", "Letter1")
	end
	if gameInfo and gameInfo:getName() ~= "" then
		for _, level in ipairs({ "Bee", "Bug2" }) do
			if not gameInfo:getLocalBool("RanchISpyDone" .. level, false) then
				return StoryAnswer("ranch_ispy", level)
			end
		end
	end
	return StoryAnswer("", "")
end

-- Starts a hidden-object level; the hub passes savedLevelType, type and
-- isSavedLevel.
function StartGame(settings)
	LastGameStart = {
		savedLevelType = settings.savedLevelType or "",
		type = settings.type or "ISpy",
		isSavedLevel = settings.isSavedLevel and true or false,
	}
end

-- A story was skipped, or ran to its end.
function SkipHistory(name)
	LastHistory = { name = name, skipped = true }
end

function AfterHistory(name)
	LastHistory = { name = name, skipped = false }
end

-- The ranch hand's dialogue after the hub's first visit.
function OskelDialog()
	OskelDialogShown = true
end

-- A letter was closed; its name follows.
function AfterLetterFunc(text)
	LastLetter = text or ""
	if Log_WriteMessage then
		Log_WriteMessage("AfterLetterFunc " .. LastLetter)
	end
end
