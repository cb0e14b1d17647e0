-- Behaviour callbacks of the test persons ("Linda" and "Tester"). `person`
-- is the person under test; `called` lists the callbacks in order with
-- their arguments.
called = {}

local function note(text) called[#called + 1] = text end

function Linda_Logic() note("Linda_Logic") person:Wait(5) end
function Linda_Quest_Logic() note("Linda_Quest_Logic") person:Wait(6) end
function Linda_ISpy_Logic() note("Linda_ISpy_Logic") person:Wait(7) end
function Linda_RunRandomActionInMainMenu() note("Linda_RunRandomActionInMainMenu") person:Wait(8) end
function Linda_Dialog_Action() note("Linda_Dialog_Action") person:WaitOtherPerson() end
function Linda_RunRandomAction(name) note("Linda_RunRandomAction " .. name) person:Wait(2) end
function Linda_RunRandomActionMolcha(name) note("Linda_RunRandomActionMolcha " .. name) person:Wait(2) end
function Linda_TalkActionById(id) note("Linda_TalkActionById " .. id) person:Wait(1.5) end

-- The tester's callbacks queue nothing, or fail.
function Tester_Logic() note("Tester_Logic") end
function Tester_Quest_Logic() error("broken quest logic") end
function Tester_RunRandomActionScreensaver(message)
	local v = message:getVariables()
	note("Tester_RunRandomActionScreensaver " .. v:getString("nameAction") .. " " .. tostring(v:getBool("silenty")))
	person:Wait(3)
end

function TalkAfterPurchase(message) note("TalkAfterPurchase " .. message:getPublisher()) person:Wait(4) end
function TalkAfterDesign(message) note("TalkAfterDesign " .. message:getPublisher()) person:Wait(4) end

function CalledList() return table.concat(called, "|") end
