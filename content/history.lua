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

-- The story of each iteration's quest; F2 and F3 ask for the second and third.
QuestStories = {
	{ "quest", "Iter1History2" },
	{ "quest", "Iter2History1" },
	{ "quest", "Iter3History1" },
}

function StartQuest(iteration)
	local story = QuestStories[tonumber(iteration) or 1] or QuestStories[1]
	return StoryAnswer(story[1], story[2])
end

-- Entering the ranch: the first visit of a run tells the newspaper's
-- story, later visits search the ranch.
RanchVisits = 0

function StartRanch()
	RanchVisits = RanchVisits + 1
	if RanchVisits > 1 then
		return StoryAnswer("ranch_ispy", "RanchISpy1")
	end
	return StoryAnswer("newspaper", "Iter1History1")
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

-- A letter was closed; its text follows.
function AfterLetterFunc(text)
	LastLetter = text or ""
end
