-- The hidden-object search on the ranch. The panel sends "Init" (with the
-- level's name), "OnFindItem" (with the count left as its integer),
-- "OnKillDialog", "OnKillTrainWindow" and "OnEmptyItems". The counter
-- comes in when the introductory dialogue is over, and goes out (ending the
-- level) when the last item is gone.

RanchISpyState = { level = "", found = 0, finished = false }

local function RanchISpyHub()
	local layer = GUI and GUI:getLayer("Shop")
	return layer and layer:getWidget("Shop")
end

local function TellHub(name)
	local hub = RanchISpyHub()
	if hub then
		hub:AcceptMessage(Message(name))
	end
end

function RanchISpyLogic(message)
	local name = message:getPublisher()
	if Log_WriteMessage then
		Log_WriteMessage("RanchISpyLogic " .. name .. " " .. message:getData() .. " " .. message:getIntegerParam())
	end
	if name == "Init" then
		RanchISpyState = { level = message:getData(), found = 0, finished = false }
	elseif name == "OnFindItem" then
		RanchISpyState.found = RanchISpyState.found + 1
	elseif name == "OnKillDialog" then
		TellHub("RanchISpyPanelIn")
	elseif name == "OnEmptyItems" then
		RanchISpyState.finished = true
		if gameInfo and RanchISpyState.level ~= "" then
			gameInfo:setLocalBool("RanchISpyDone" .. RanchISpyState.level, true)
			gameInfo:Save()
		end
		TellHub("RanchISpyPanelOut")
	end
	RanchISpyState.last = name
end
