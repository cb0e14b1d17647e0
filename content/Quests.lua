-- The quests of the ranch. Each quest's function gets the hub's messages:
-- "OnInitQuest", "OnStartQuest", "OnCloseLetter" and "KillTrainWindow".

QuestEvents = {}

-- Each quest opens its panel when it starts.
local function QuestHandler(name)
	return function(message)
		table.insert(QuestEvents, name .. ":" .. message:getPublisher())
		if message:is("OnStartQuest") and Screen and Screen:isLayerOnScreen("Shop") then
			GUI:getLayer("Shop"):getWidget("Shop"):AcceptMessage(Message("ShowQuestPanel"))
		end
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

local function Hub()
	return GUI:getLayer("Shop"):getWidget("Shop")
end

-- The end of a quest waits for its paper: the tasks struck last are seen
-- struck before the panel goes. The quest's hidden chime "QuestDone" is
-- shown; its pause outlasts the strike, and its notice ends the quest.
local function ShowQuestItem(item)
	local show = Message("Quest Command")
	show:getVariables():setString("to", item)
	show:getVariables():setString("message", "SHOW")
	Ranch():AcceptMessage(show)
end

local function EndAfterStrikes(label, tasks)
	for _, task in ipairs(tasks) do
		Hub():AcceptMessage(Message("Hide Task", task))
	end
	Log_WriteMessage(label .. ": all done")
	ShowQuestItem("QuestDone")
end

local function FinishOnDone(label, values)
	if values:getString("name") ~= "QuestDone" then
		return false
	end
	Log_WriteMessage(label .. ": FinishQuest")
	Ranch():AcceptMessage(Message("FinishQuest"))
	return true
end

-- The task each findable item of the first quest strikes out.
Iter1Tasks = {
	QuestKey = "Q1FindKey",
	QuestHorseshoe = "Q1FindHorseshoe",
	QuestBucket = "Q1FindBucket",
}

-- The items found so far in this run of the quest; the quest ends with the
-- last of Iter1Tasks.
Iter1Found = {}

local function Iter1AllFound()
	for item in pairs(Iter1Tasks) do
		if not Iter1Found[item] and Hub():QueryState(Message("Is Item In Inventar", item)):getPublisher() ~= "Item In Inventar" then
			return false
		end
	end
	return true
end

function Iter1Quest(message)
	local values = message:getVariables()
	local name = message:getPublisher()
	if name == "OnShowQuestItem" then
		local item = values:getString("name")
		Log_WriteMessage("Iter1Quest: OnShowQuestItem " .. item)
		if item == "QuestSign" then
			ShowQuestItem("QuestBasket")
		end
		FinishOnDone("Iter1Quest", values)
	elseif name == "PersMessage" and values:getBool("FoundItem") then
		-- A found item strikes its task out and the quest is saved.
		local item = values:getString("itemName")
		Log_WriteMessage("Iter1Quest: PersMessage " .. item)
		local task = Iter1Tasks[item]
		if task then
			Hub():AcceptMessage(Message("Hide Task", task))
			Iter1Found[item] = true
		end
		if task and Iter1AllFound() then
			Iter1Found = {}
			EndAfterStrikes("Iter1Quest", { "Q1MainTask" })
		else
			Ranch():AcceptMessage(Message("SaveQuestProgress"))
			Hub():AcceptMessage(Message("SaveQuestProgress"))
			if gameInfo then gameInfo:Save() end
		end
	elseif name == "PersMessage" and values:getBool("AcceptChoose") then
		-- The farmer used an item (or his hands) on an object.
		Log_WriteMessage("Iter1Quest: used " .. values:getString("itemName") .. " on " .. values:getString("auraName"))
	elseif name == "CartLoaded" then
		-- The cart's last step: the quest is done.
		Iter1Found = {}
		Log_WriteMessage("Iter1Quest: CartLoaded")
		EndAfterStrikes("Iter1Quest", { "Q1FindKey", "Q1FindHorseshoe", "Q1FindBucket", "Q1MainTask" })
	else
		Log_WriteMessage("Iter1Quest: " .. name)
	end
end

-- The bees on the flowerbed: the smoker is found, and the bees fly off one
-- by one as it is used on them; the last one's use ends the quest.
function Iter4Quest(message)
	local values = message:getVariables()
	local name = message:getPublisher()
	if name == "OnShowQuestItem" then
		FinishOnDone("Iter4Quest", values)
	elseif name == "PersMessage" and values:getBool("FoundItem") then
		local item = values:getString("itemName")
		Log_WriteMessage("Iter4Quest: found " .. item)
		if item == "QuestSmoker" then
			Hub():AcceptMessage(Message("Hide Task", "Q4FindSmoker"))
			-- The bird on the fence takes the news to the house.
			local fly = Message("Quest Command")
			fly:getVariables():setString("to", "Quest Bird")
			fly:getVariables():setString("message", "FlyToKrisha")
			Ranch():AcceptMessage(fly)
		end
		Ranch():AcceptMessage(Message("SaveQuestProgress"))
		Hub():AcceptMessage(Message("SaveQuestProgress"))
		if gameInfo then gameInfo:Save() end
	elseif name == "PersMessage" and values:getBool("AcceptChoose") then
		Log_WriteMessage("Iter4Quest: used " .. values:getString("itemName") .. " on " .. values:getString("auraName"))
		EndAfterStrikes("Iter4Quest", { "Q4FindSmoker", "Q4SmokeBees", "Q4MainTask" })
	else
		Log_WriteMessage("Iter4Quest: " .. name)
	end
end

-- The characters walk back to where a saved quest left them; their walks
-- come with their quest points, so for now the order is written down.
function SayGoToPointToPers(values)
	local pos = values:getPoint("pos")
	Log_WriteMessage("SayGoToPointToPers: " .. values:getString("persName") .. " to " .. pos.x .. "," .. pos.y ..
		" in " .. values:getString("questName"))
end

-- A quest of found items: each found item strikes its task out and the
-- quest is saved; the last one strikes the quest's own task (`main`) out
-- too, shows the quest's `ending` items (what the finds did) and ends the
-- quest once the strikes are seen.
local function FindAllQuest(label, tasks, main, ending)
	local found = {}
	return function(message)
		local values = message:getVariables()
		local name = message:getPublisher()
		if name == "OnShowQuestItem" then
			FinishOnDone(label, values)
		elseif name == "PersMessage" and values:getBool("FoundItem") then
			local item = values:getString("itemName")
			Log_WriteMessage(label .. ": found " .. item)
			local task = tasks[item]
			if task then
				Hub():AcceptMessage(Message("Hide Task", task))
				found[item] = true
			end
			local all = true
			for other in pairs(tasks) do
				if not found[other] and Hub():QueryState(Message("Is Item In Inventar", other)):getPublisher() ~= "Item In Inventar" then
					all = false
				end
			end
			if task and all then
				found = {}
				for _, item in ipairs(ending or {}) do
					ShowQuestItem(item)
				end
				EndAfterStrikes(label, { main })
			else
				Ranch():AcceptMessage(Message("SaveQuestProgress"))
				Hub():AcceptMessage(Message("SaveQuestProgress"))
				if gameInfo then gameInfo:Save() end
			end
		else
			Log_WriteMessage(label .. ": " .. name)
		end
	end
end

-- The bridge (second iteration), the market cart (third) and the big tree
-- (fifth).
Iter2Quest = FindAllQuest("Iter2Quest", { QuestBucket = "Q2FindBucket", QuestHorseshoe = "Q2FindHorseshoe" },
	"Q2MainTask")
Iter3Quest = FindAllQuest("Iter3Quest", { QuestKey = "Q3FindKey", QuestBasket = "Q3FindBasket" }, "Q3MainTask")
-- The big tree's quest ends at the tree: water, sparkles and a chime.
Iter5Quest = FindAllQuest("Iter5Quest",
	{ QuestBucket = "Q5FindBucket", QuestKey = "Q5FindKey", QuestHorseshoe = "Q5FindHorseshoe" }, "Q5MainTask",
	{ "QuestTreeWater", "QuestTreeSparkle", "QuestTreeChime" })
