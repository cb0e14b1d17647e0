-- The character Tom: on the ranch he stands about, runs to the lawn and
-- now and then trips and falls there; in the main menu, quests and hidden
-- object searches he waits. Every function the game calls back logs a line.

local function Say(text)
	Log_WriteMessage("Tom: " .. text)
end

local function Tom()
	return GetPers("Tom")
end

-- What he does next, in turn: stand, run to the lawn, fall there, then his
-- games one after another, then walk back. Every step ends with a short wait
-- so that the queue never runs dry inside a step.
TomStep = 0
TomFalls = 0
TomGames = { "KickBall", "Hunter", "Sprinkler", "TalkChicken", "PlayWithDog", "Rogatka", "CatchChicken" }

local function RunGame(game)
	Say("Tom_Logic " .. game)
	if game == "KickBall" then
		Tom_RunKickBall("", "")
	elseif game == "Hunter" then
		Tom_RunHunter()
	elseif game == "Sprinkler" then
		Tom_RunSprinkler("TomRunSprinkler" .. math.random(10))
	elseif game == "TalkChicken" then
		Tom_RunTalkChicken("Chicken")
	elseif game == "PlayWithDog" then
		Tom_RunPlayWithDog("")
	elseif game == "Rogatka" then
		Tom_RunRogatka("", "", "", "")
	elseif game == "CatchChicken" then
		Tom_RunCatchChicken("")
	end
end

-- His queue ran dry.
function Tom_Logic()
	local tom = Tom()
	if not tom then
		return
	end
	TomStep = TomStep % (4 + #TomGames) + 1
	if TomStep == 1 then
		tom:Wait(4.0)
	elseif TomStep == 2 then
		Tom_RunTo(IPoint(480, 300), 3, 1.0)
		tom:Wait(1.0)
	elseif TomStep == 3 then
		TomFalls = TomFalls + 1
		Say("Tom_Logic falls " .. TomFalls)
		Tom_RunFall("Lawn", 2)
		tom:Wait(1.5)
	elseif TomStep == 4 + #TomGames then
		Tom_WalkTo(IPoint(560, 300), 0, 1.0)
		tom:Wait(3.0)
	else
		RunGame(TomGames[TomStep - 3])
		tom:Wait(1.0)
	end
end

-- In the screensaver he goes on as on the ranch.
function Tom_RunRandomActionScreensaver()
	Tom_Logic()
end

local function StandBy(what, seconds)
	if what then
		Say(what)
	end
	local tom = Tom()
	if tom then
		tom:Wait(seconds)
	end
end

function Tom_Quest_Logic()
	StandBy("Tom_Quest_Logic", 5.0)
end

function Tom_ISpy_Logic()
	StandBy("Tom_ISpy_Logic", 5.0)
end

function Tom_RunRandomActionInMainMenu()
	StandBy(nil, 5.0)
end

function Tom_RunRandomAction(what)
	StandBy("Tom_RunRandomAction " .. tostring(what), 3.0)
end

function Tom_RunRandomActionMolcha(what)
	StandBy(nil, 3.0)
end

-- In a dialogue with nothing to say yet he waits a moment, then tells the
-- dialogue that he is ready.
function Tom_Dialog_Action()
	Say("Tom_Dialog_Action")
	local tom = Tom()
	if not tom then
		return
	end
	tom:Wait(0.5)
	tom:AddEndMessageToLastAction(Message("ReadyToDialog"))
end

-- His lines of the dialogues (content/DialogSettings.xml): the texts
-- "<id>_Tom" he says; at the others he listens.
TomDialogLines = { DlgBench1 = true, DlgBench2 = true, DlgDog0 = true, DlgDog1 = true, DlgDog2 = true }

function Tom_TalkActionById(id)
	Say("Tom_TalkActionById " .. id)
	local tom = Tom()
	if not tom then
		return
	end
	if TomDialogLines[id] then
		tom:AddTalkText(id .. "_Tom")
		tom:WaitText()
	else
		tom:Wait(3.0)
	end
end

-- The stand he takes while he has nothing to say, and while he talks.
function TomGetNameIdleAnim(time)
	if time > 3 and math.random(4) == 1 then
		return "Tom_Hlopaet"
	end
	return "Tom_Neytral"
end

function TomGetNameIdleAnimForTalk(time)
	if math.random(2) == 1 then
		return "Tom_TalkPlayerOne"
	end
	return "Tom_Neytral"
end

-- Every message the game has no use for.
function Tom_AcceptMessage(message)
	Say("Tom_AcceptMessage " .. message:getPublisher())
end

function Tom_FinishDialog()
	Say("Tom_FinishDialog")
end

-- His games call back when they start.
function Tom_KickBall()
	Say("Tom_KickBall")
end

function Tom_WaitDogWithBall()
	Say("Tom_WaitDogWithBall")
end

-- The shop: he did not buy, or bought the purchase.
function Tom_NotBuy()
	Say("Tom_NotBuy")
	StandBy(nil, 2.0)
end

function Tom_IsBuy(what)
	Say("Tom_IsBuy " .. tostring(what))
	StandBy(nil, 2.0)
end

-- A click on him.
function TomOnClick(message)
	Say("TomOnClick")
end

-- A click on a person in the ranch's hidden-object search.
function ClickInISpy(values)
	Log_WriteMessage("ClickInISpy")
end
