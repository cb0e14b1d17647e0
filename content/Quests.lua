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

-- The first story quest on the ranch. Its items tell it when they are shown;
-- when the sign stands it shows the basket waiting hidden beside it.
local function Ranch()
	return GUI:getLayer("Garden"):getWidget("Garden")
end

function Iter1Quest(message)
	local values = message:getVariables()
	local name = message:getPublisher()
	if name == "OnShowQuestItem" then
		local item = values:getString("name")
		Log_WriteMessage("Iter1Quest: OnShowQuestItem " .. item)
		if item == "QuestSign" then
			local show = Message("Quest Command")
			show:getVariables():setString("to", "QuestBasket")
			show:getVariables():setString("message", "SHOW")
			Ranch():AcceptMessage(show)
		end
	else
		Log_WriteMessage("Iter1Quest: " .. name)
	end
end
