-- The script of the statistics layers. A won level, and one whose time ran
-- out, pushes the statistics layer over the board and shows the level's
-- figures; the "next" button settles the level (the money is paid and the
-- statistics file written). Once the screen has closed the match-3 screen
-- goes on (Match3StatisticClosed, match3/match3.lua), or the next level
-- follows at once where that script is not read.

match3StatisticLayer = true

local function StatisticLayerName()
	if gameInfo and gameInfo:IsBonusLevel() then
		return "BonusMatch3Statistic"
	end
	return "Match3Statistic"
end

local function StatisticWidget()
	return GUI:getLayer(StatisticLayerName()):getWidget("Statistic")
end

local statisticStarted = {}

-- "Show statistic" from the board: the layer comes up and counts the level.
-- The title says whether the level was won or its time ran out.
function ShowMatch3Statistic(timedOut)
	local name = StatisticLayerName()
	-- The customers stop talking under the statistics.
	GUI:getLayer("Match3"):getWidget("Match3"):AcceptMessage(Message("CloseBuble"))
	GUI:getLayer(name):getWidget("CaptionText"):AcceptMessage(
		Message("SetText", timedOut and "StatCaptionTimeOut" or "StatCaption"))
	Screen:pushLayer(name)
	local statistic = StatisticWidget()
	if not statisticStarted[name] then
		statisticStarted[name] = true
		statistic:AcceptMessage(Message("FirstStartLayer"))
	end
	statistic:AcceptMessage(Message("show"))
end

function Match3StatisticMessage(message)
	local statistic = StatisticWidget()
	if message:is("StatNext", "press") or message:is("Hide statistic") then
		statistic:AcceptMessage(Message("Hide"))
	elseif message:is("End statistic") then
		Screen:popLayer()
		-- The level is settled: the player's progress is written.
		if gameInfo then gameInfo:Save() end
		if Match3StatisticClosed then
			Match3StatisticClosed()
		else
			GUI:getLayer("Match3"):getWidget("Match3"):AcceptMessage(Message("start next level"))
		end
	elseif message:is("Stat_Left_Arrow", "press") then
		statistic:AcceptMessage(Message("Left_Arrow_Press"))
	elseif message:is("Stat_Right_Arrow", "press") then
		statistic:AcceptMessage(Message("Right_Arrow_Press"))
	end
end
