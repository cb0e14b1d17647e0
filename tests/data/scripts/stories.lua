-- Stories for tests of the hub: each call of StartQuest answers the next
-- kind of story in turn (newspaper, mult, quest, letter, phone), StartRanch
-- the same kinds and then a search of the ranch.
local kinds = { "newspaper", "mult", "quest", "letter", "phone" }
local questCalls, ranchCalls = 0, 0

local function Answer(kind, name)
	local answer = Message("Story")
	answer:getVariables():setString("typeHistory", kind)
	answer:getVariables():setString("nameHistory", name)
	return answer
end

function StartQuest(iteration)
	questCalls = questCalls % #kinds + 1
	return Answer(kinds[questCalls], "Test" .. kinds[questCalls] .. iteration)
end

function StartRanch()
	ranchCalls = ranchCalls % (#kinds + 1) + 1
	local kind = kinds[ranchCalls] or "ranch_ispy"
	return Answer(kind, "TestRanch" .. kind)
end
