-- The quests of the ranch. Each quest's function gets the hub's messages:
-- "OnInitQuest", "OnStartQuest", "OnCloseLetter" and "KillTrainWindow".

QuestEvents = {}

local function QuestHandler(name)
	return function(message)
		table.insert(QuestEvents, name .. ":" .. message:getPublisher())
	end
end

Q0 = QuestHandler("Q0")
Q00 = QuestHandler("Q00")
Q000 = QuestHandler("Q000")
Q0000 = QuestHandler("Q0000")
Q00000 = QuestHandler("Q00000")
