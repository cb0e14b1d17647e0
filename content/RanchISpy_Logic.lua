-- The hidden-object search on the ranch. The panel sends "Init" (with the
-- level's name), "OnFindItem", "OnKillDialog", "OnKillTrainWindow" and
-- "OnEmptyItems".

RanchISpyState = { level = "", found = 0, finished = false }

function RanchISpyLogic(message)
	if message:is("Init") then
		RanchISpyState = { level = message:getData(), found = 0, finished = false }
	elseif message:is("OnFindItem") then
		RanchISpyState.found = RanchISpyState.found + 1
	elseif message:is("OnEmptyItems") then
		RanchISpyState.finished = true
	end
	RanchISpyState.last = message:getPublisher()
end
