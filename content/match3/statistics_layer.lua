-- The script of the statistics layers. The screen has no layout of its own
-- yet, so a won level is settled at once: its figures are fixed ("show") and
-- the money is paid to the player ("Hide"), which also writes the level into
-- the player's statistics file.

match3StatisticLayer = true

local function StatisticWidget()
	local name = "Match3Statistic"
	if gameInfo and gameInfo:IsBonusLevel() then
		name = "BonusMatch3Statistic"
	end
	return GUI:getLayer(name):getWidget("Statistic")
end

function Match3StatisticMessage(message)
	if message:is("Show statistic") then
		local statistic = StatisticWidget()
		statistic:AcceptMessage(Message("show"))
		statistic:AcceptMessage(Message("Hide"))
	end
end
