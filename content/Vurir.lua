-- The character Vurir, the ranch hand. The game calls these back by name:
-- his stand pose, and what he does in quests, hidden-object scenes, the main
-- menu, the screensaver and dialogues (for now he waits there). What he does
-- on the ranch itself is Vurir_Logic (LP_Logic.lua).

local function Hand()
	return GetPers("Vurir")
end

local function StandBy(seconds)
	local lp = Hand()
	if lp then
		lp:Wait(seconds)
	end
end

-- The pose he stands in: his plain stand, while talking too.
function VurirGetNameIdleAnim(time)
	return "Neytral"
end

function VurirGetNameIdleAnimForTalk(time)
	return "Neytral"
end

function Vurir_Quest_Logic()
	StandBy(5.0)
end

function Vurir_ISpy_Logic()
	StandBy(5.0)
end

function Vurir_RunRandomActionInMainMenu()
	StandBy(5.0)
end

function Vurir_RunRandomActionScreensaver()
	StandBy(5.0)
end

function Vurir_Dialog_Action()
	StandBy(2.0)
end

-- A line of a dialogue: he listens.
function Vurir_TalkActionById(id)
	StandBy(3.0)
end

local function Say(text)
	Log_WriteMessage("Vurir: " .. text)
end

-- What the game tells him, for the scripts to act on later; each leaves a
-- line in the log.
function StartHelloPlayer(message)
	Say("StartHelloPlayer")
end

function Vurir_NotBuy()
	Say("Vurir_NotBuy")
end

function Vurir_IsBuy(purchase)
	Say("Vurir_IsBuy " .. purchase)
end

function LP_AfterTutorial(action)
	Say("LP_AfterTutorial " .. action)
end

function LP_AfterAction(place)
	Say("LP_AfterAction " .. place)
end

-- Every message the game has no use for.
function Vurir_AcceptMessage(message)
	Say("Vurir_AcceptMessage " .. message:getPublisher())
end

-- A click on a ranch object while he is on the phone.
function OnClick(message)
	Say("OnClick")
end

-- A click on him, in play, in the ranch's search.
function VurirOnClick(message)
	Say("VurirOnClick")
end

function ClickInISpy(values)
	Say("ClickInISpy " .. values:getString("namePers"))
end

-- A click on a bed: the work he goes to do there.
function StartActionOnClick(values)
	Say("StartActionOnClick " .. values:getString("actionName") .. " " .. values:getString("posName"))
	StandBy(2.0)
end

-- A click on a bench: he goes to sit (for now he waits).
function Vurir_RunRandomAction(name)
	Say("Vurir_RunRandomAction " .. name)
	StandBy(2.0)
end

-- The developer's number keys: each digit starts one of his behaviours.
VurirMults = {
	["0"] = function() LP_RunRockingChair("RockingInChair1") end,
	["1"] = function() LP_RunGamak("RockingInHammock1") end,
	["2"] = function() LP_RunDarts("PlayDarts1", "") end,
	["3"] = function() LP_RunFeedDog("") end,
	["4"] = function() LP_RunTalkWithDog("", "") end,
	["5"] = function() LP_RunFeedHen("", "FeedHen1") end,
	["6"] = function() LP_PlayButterfly("") end,
	["7"] = function() LP_RunHoney("TakeHoney1", "") end,
	["8"] = function() LP_RunTalkPhone("TalkPhone1") end,
	["9"] = function() LP_RunHelloPlayer("") end,
}

function SomeMult(message)
	local key = message:getPublisher()
	Say("SomeMult " .. key)
	local run = VurirMults[key]
	local lp = Hand()
	if run and lp then
		lp:FastFinishCurrentBehaviuor(true)
		run()
	end
end
