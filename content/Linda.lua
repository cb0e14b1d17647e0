-- The character Linda: she comes to the ranch when the player leaves the
-- main menu for it, walks in and greets the player, then stands about in
-- her idle poses; the main menu sends her away again. Every function the
-- game calls back logs a line.

-- Where she stands on the ranch; whether the player brought her there, and
-- whether she has greeted the player since.
LindaPlace = { x = 640, y = 260 }
LindaOnRanch = false
LindaGreeted = false

local function Say(text)
	Log_WriteMessage("Linda: " .. text)
end

local function Linda()
	return GetPers("Linda")
end

-- The hub sends her to the ranch (from the main menu to the ranch shop).
function LindaToRanch()
	Say("to the ranch")
	LindaOnRanch = true
	LindaGreeted = false
	SetActiveLinda(true)
end

-- Her queue ran dry: on the ranch she walks to her place (at once when she
-- is there), greets the player the first time and stands a while; off it
-- she waits.
function Linda_Logic()
	local linda = Linda()
	if not linda then
		return
	end
	if not LindaOnRanch then
		linda:Wait(6.0)
		return
	end
	Linda_WalkTo(IPoint(LindaPlace.x, LindaPlace.y), -1, 1.0)
	if not LindaGreeted then
		LindaGreeted = true
		Say("Linda_Logic walks in")
		linda:Wait(0.5)
		Linda_AddTalkAction(0.1, "LindaHello1", false)
		linda:Wait(4.0)
		return
	end
	linda:Wait(6.0)
end

-- Quests, hidden objects and the main menu: she stands and waits.
local function StandBy(what, seconds)
	if what then
		Say(what)
	end
	local linda = Linda()
	if linda then
		linda:Wait(seconds)
	end
end

function Linda_Quest_Logic()
	StandBy("Linda_Quest_Logic", 5.0)
end

function Linda_ISpy_Logic()
	StandBy("Linda_ISpy_Logic", 5.0)
end

function Linda_RunRandomActionInMainMenu()
	StandBy(nil, 5.0)
end

-- In a dialogue with nothing to say yet she waits for the others.
function Linda_Dialog_Action()
	StandBy("Linda_Dialog_Action", 2.0)
end

-- Her lines of the dialogues (content/DialogSettings.xml): the texts
-- "<id>_Linda" she says; at the others she listens.
LindaDialogLines = { DlgLinda0 = true, DlgLinda2 = true, DlgLinda3 = true }

function Linda_TalkActionById(id)
	Say("Linda_TalkActionById " .. id)
	local linda = Linda()
	if not linda then
		return
	end
	if LindaDialogLines[id] then
		linda:AddTalkText(id .. "_Linda")
		linda:WaitText()
	else
		linda:Wait(3.0)
	end
end

-- The name of the pose she stands in while she has nothing to say (asked
-- whenever a pose ends, several times a second: not worth a log line).
function LindaGetNameIdleAnim(time)
	if math.random(3) == 1 then
		return "Linda_Stand"
	end
	return "Linda_Ochki"
end

-- A click on her outside quests and dialogues ("TimeFromLastClick": the
-- seconds since the last one).
function LindaOnClick(message)
	local since = message:getVariables():getFloat("TimeFromLastClick")
	Say(string.format("LindaOnClick %.1f", since))
	if since > 3 then
		Linda_AddTalkAction(0.0, "LindaMorning1", false)
	end
end

-- A click on her in a quest: the quest's business.
function ClickInQuest(values)
	Say("ClickInQuest " .. values:getString("namePers") .. " " .. values:getString("nameQuest"))
end

-- Every message the game has no use for.
function Linda_AcceptMessage(message)
	Say("Linda_AcceptMessage " .. message:getPublisher())
end

-- A dialogue she was in ended early.
function Linda_FinishDialog()
	Say("Linda_FinishDialog")
end
