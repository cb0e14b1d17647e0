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
