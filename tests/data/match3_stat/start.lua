-- A match-3 level played in the game over the start-up test content and won
-- at once with the developer key 'q': the board ends the level, the
-- statistics work its result out and their screen comes up; its developer
-- key 's' settles it. The game then closes (and saves the profile). Noted:
-- "show statistic", "hide statistic", "end statistic", or "no end" when
-- nothing came.
Note("start.lua")
LoadResource("match3/resources.xml")
LoadResource("match3/interface/resources.xml")
LoadResource("match3/table/resources.xml")
LoadResource("controls/resources.xml")
LoadResource("match3/statistics/resources.xml")
-- The chicken of the statistics panel.
LoadResource("hub/resources.xml")
LoadEffects("match3/Match3Effects.xml")
LoadEffects("match3/table/TableEffects.xml")
LoadEffects("match3/StatisticsEffects.xml")
GUI:LoadLayers("match3/statistics_layers.xml")
GUI:LoadLayers("match3/layers.xml")
Screen:RemoveLayer("LoadScreen")
OpenMatch3Level()

-- The statistics screen comes up; a second later its developer key 's'
-- closes it the way the "next" button does, and the game closes once the
-- next level has been asked for.
local gameLayerMessage = Match3LayerMessage
local statisticLayerMessage = Match3StatisticMessage
local closing = false
function Match3LayerMessage(message)
	gameLayerMessage(message)
	if message:is("Show statistic") then
		Note("show statistic")
		timeMachine:doString('GUI:getLayer("Match3Statistic"):getWidget("Statistic"):AcceptMessage(Message("KeyPress", "115"))', 1000)
	end
end
function Match3StatisticMessage(message)
	if message:is("Hide statistic") then
		Note("hide statistic")
	end
	statisticLayerMessage(message)
	if message:is("End statistic") and not closing then
		closing = true
		Note("end statistic")
		CloseApplication()
	end
end

gameInfo:setBool("DevMode", true)
timeMachine:doString('GUI:getLayer("Match3"):getWidget("Match3"):AcceptMessage(Message("KeyPress", "113"))', 1500)
timeMachine:doString("if not closing then Note('no end'); CloseApplication() end", 40000)
