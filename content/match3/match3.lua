-- The match-3 screen's scripts: the functions the board, the clock and the
-- screen call by name, and the messages of the layer "Match3".

-- The group of "ChipsSets.xml" a new normal level draws its colours from:
-- the first levels of a session keep the five colours the player knows, then
-- new ones come in.
function GetChipsGroup()
	match3LevelsStarted = (match3LevelsStarted or 0) + 1
	if match3LevelsStarted <= 3 then
		return 1
	elseif match3LevelsStarted <= 10 then
		return 2
	end
	return 3
end

-- The customers' logic hears of the board's vegetables ("Match3AddVegetable"),
-- of the clock running low ("OnFinishClockTime"), of the bonuses going off
-- ("Start_Bee", "Start_Petard", "Start_Bomb", "Start_Dinamit") and of the
-- customers themselves (coming, standing, taking, paying, leaving, their
-- bubbles). It notes each event in the log; when the bubble timer runs out
-- a customer on screen says something, but not while the level's
-- statistics cover the screen.
local customerSayings = { "WelcomeText", "CustomerFresh", "CustomerHurry", "CustomerBasketFull" }
local customerSaid = 0

local function StatisticsShown()
	return Screen:isLayerOnScreen("Match3Statistic") or Screen:isLayerOnScreen("BonusMatch3Statistic")
end

function CustomersMatch3Logic(message)
	Log_WriteMessage("CustomersMatch3Logic: " .. message:getPublisher() .. " " .. message:getData())
	if message:getPublisher() == "OnFinishBubbleTimer" and not StatisticsShown() then
		customerSaid = customerSaid % #customerSayings + 1
		local bubble = Message("SetCustumerBubble", "any")
		bubble:getVariables():setString("text_id", customerSayings[customerSaid])
		GUI:getLayer("Match3"):getWidget("Match3"):AcceptMessage(bubble)
	end
end

-- The first level's training ("FirstMatch31"): it has no scripted steps of
-- its own, so it ends at once and the tutorial's first window (how to swap,
-- and the golden cells to clear) opens before the first move.
function Match3TrainBox(name)
	GUI:getLayer("Match3"):getWidget("Match3"):AcceptMessage(Message("OnChangeStateTutotial", ""))
end

-- Values the board asks the scripts for.
match3GlobalTable = {
	-- Bombs to explode before the lightning comes.
	getCountBombsBeforeLighning = function()
		local values = VariableSet()
		values:setInt("BombCount", 4)
		return values
	end,
	-- What a customer pays for the vegetables it wants.
	getCustomerPrice = function(count)
		local values = VariableSet()
		values:setFloat("chipsPrice", 12 + 2 * count)
		return values
	end
}

local function Match3Screen()
	return GUI:getLayer("Match3"):getWidget("Match3")
end

-- The groups of the screens that come back after the album: the ranch, the
-- hub over it (loaded for the whole game by start.lua: these cost nothing)
-- and the level's own.
local function ScreenGroupsAfterAlbum()
	local groups = { "Garden", "Ranch", "Game", "Shop", "Hub", "Match3", "Controls" }
	if match3BackGroundLayer then
		groups[#groups + 1] = "Match3BackGround"
	end
	return groups
end

-- Runs on the album's worker while its page shows: the pictures of the
-- ranch, the hub and the level, so that the album's bar counts them.
function LoadMatch3Screen()
	for _, group in ipairs(ScreenGroupsAfterAlbum()) do
		UploadResourceGroup(group)
	end
end

-- The album is gone: the ranch and the hub are back (without starting
-- again), and the level comes over them.
function Match3AfterAlbum()
	Log_WriteMessage("Album: the level comes over the ranch")
	OpenMatch3Level(true)
end

-- From the hub over the ranch a level comes through the album: a page of
-- the ranch's photos shows while the level's pictures load, and the ranch
-- and the hub come back under the level, as they were.
local function OpenMatch3ThroughAlbum()
	Log_WriteMessage("Album: from the ranch to a level")
	hubComesBackUnderLevel = true
	local p = VariableSet()
	p:setString("Layer1", "Garden")
	p:setString("Layer2", "Shop")
	if match3BackGroundLayer then
		p:setString("Layer3", "Match3BackGround")
	end
	p:setString("CrossHandler", "LoadMatch3Screen")
	p:setString("OnPushLayers", "Match3AfterAlbum")
	kernel:addController(controlFactory:Create("RanchCrossFade", p))
end

-- Shows the match-3 screen; the first time it makes the board and opens the
-- level the profile names. From the hub over the ranch the album comes
-- first (`afterAlbum` is set once it has gone and the background is back).
function OpenMatch3Level(afterAlbum)
	if not afterAlbum and hubOverRanch and Screen:getMainLayerName() == "Shop" then
		OpenMatch3ThroughAlbum()
		return
	end
	-- The animated background lies under the board where its layer is loaded
	-- (background/background.lua).
	if match3BackGroundLayer and not afterAlbum then
		Screen:pushLayer("Match3BackGround")
	end
	Screen:pushLayer("Match3")
	if not match3Opened then
		match3Opened = true
		Match3Screen():AcceptMessage(Message("FirstStartLayer"))
		Match3Screen():AcceptMessage(Message("start level"))
	else
		-- The last level ended on its statistics screen, or it was left
		-- half-way and waits in the profile (it is taken up where it was
		-- left), or a bonus level was played on the board: the board starts
		-- the level the profile names.
		match3NextLevelWaits = false
		Match3Screen():AcceptMessage(Message("start next level"))
	end
end

local function RemoveMatch3Layers()
	Screen:RemoveLayer("Match3")
	if match3BackGroundLayer then
		Screen:RemoveLayer("Match3BackGround")
	end
end

local function GardenFadeWidget()
	return GUI:getLayer("GardenFade"):getWidget("GardenFade")
end

local function FadeGardenTo(alpha, endHandler)
	local p = VariableSet()
	p:setWidget("Widget", GardenFadeWidget())
	p:setColor("To", Color(255, 255, 255, alpha))
	p:setString("EndHandler", endHandler)
	-- A quarter of a second each way.
	p:setFloat("timeScale", 4)
	kernel:addController(controlFactory:Create("Fader", p))
end

-- The ranch's fade (ranch/layers.xml) has covered the level with its
-- picture: the level goes, the ranch and the hub start again under the
-- picture, and the picture opens onto them.
function GardenFadeCovered()
	RemoveMatch3Layers()
	local fade = GardenFadeWidget()
	fade:AcceptMessage(Message("UPLOADING"))
	if Match3Left then
		Match3Left()
	end
	fade:AcceptMessage(Message("Finishing"))
	FadeGardenTo(0, "GardenFadeOpened")
end

function GardenFadeOpened()
	GardenFadeWidget():AcceptMessage(Message("ReleaseResource"))
	Screen:RemoveLayer("GardenFade")
	Log_WriteMessage("GardenFade: the ranch is open")
end

-- Back to the screen that opened the level. Back to the hub over the ranch,
-- a picture of the level covers the change.
local function LeaveMatch3Screen()
	if Match3Left and hubOverRanch and TakeGardenFadeSnapshot and TakeGardenFadeSnapshot() then
		Log_WriteMessage("GardenFade: from the level to the ranch")
		Screen:pushLayer("GardenFade")
		local fade = GardenFadeWidget()
		fade:setColor(Color(255, 255, 255, 0))
		fade:AcceptMessage(Message("Init"))
		FadeGardenTo(255, "GardenFadeCovered")
		return
	end
	Screen:popLayer()
	if match3BackGroundLayer then
		Screen:popLayer()
	end
	-- The screen that opened the level hears of it (hub/shop.lua).
	if Match3Left then
		Match3Left()
	end
end

-- The statistics screen has settled the level and closed
-- (match3/statistics_layer.lua). A level the hub opened goes back to the
-- hub, whose Play starts the next one; elsewhere the next level follows at
-- once. A bonus level goes back to the bonus-levels screen
-- (Premium/bonus.lua).
function Match3StatisticClosed()
	if gameInfo and gameInfo:IsBonusLevel() and FromBonusLevelToBonusGames then
		FromBonusLevelToBonusGames()
	elseif Match3Left then
		match3NextLevelWaits = true
		LeaveMatch3Screen()
	else
		Match3Screen():AcceptMessage(Message("start next level"))
	end
end

function Match3LayerMessage(message)
	if message:is("Show statistic") then
		-- A won level: the statistics screen shows and settles it
		-- (match3/statistics_layer.lua) and starts the next one.
		if match3StatisticLayer then
			ShowMatch3Statistic()
		else
			Match3Screen():AcceptMessage(Message("start next level"))
		end
	elseif message:is("TimeOutPush") then
		-- The time ran out: the level is over all the same (the board has
		-- set "LevelComplete"), and the statistics screen settles it as it
		-- settles a won one; the level's number stays, so the next level is
		-- this one again.
		if match3StatisticLayer then
			ShowMatch3Statistic(true)
		else
			Match3Screen():AcceptMessage(Message("restart level"))
		end
	elseif message:is("Escape") and gameInfo and gameInfo:IsBonusLevel() and FromBonusLevelToBonusGames then
		-- A bonus level left is not kept.
		FromBonusLevelToBonusGames()
	elseif message:is("Escape") then
		-- Leaving keeps the level for later.
		Match3Screen():AcceptMessage(Message("SaveLevel"))
		LeaveMatch3Screen()
	end
end
