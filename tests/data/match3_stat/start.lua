-- A match-3 level played in the game over the start-up test content and won
-- at once with the developer key 'q': the board ends the level, the
-- statistics work its result out, and their layer's script settles it when
-- the screen asks for the statistics. The game then closes (and saves the
-- profile). Noted: "show statistic", or "no end" when nothing came.
Note("start.lua")
LoadResource("match3/resources.xml")
LoadResource("match3/interface/resources.xml")
LoadResource("match3/table/resources.xml")
LoadResource("controls/resources.xml")
LoadResource("match3/statistics/resources.xml")
LoadEffects("match3/Match3Effects.xml")
LoadEffects("match3/table/TableEffects.xml")
LoadEffects("match3/StatisticsEffects.xml")
GUI:LoadLayers("match3/statistics_layers.xml")
GUI:LoadLayers("match3/layers.xml")
Screen:RemoveLayer("LoadScreen")
OpenMatch3Level()

local gameLayerMessage = Match3LayerMessage
local closing = false
function Match3LayerMessage(message)
	gameLayerMessage(message)
	if message:is("Show statistic") and not closing then
		closing = true
		Note("show statistic")
		CloseApplication()
	end
end

gameInfo:setBool("DevMode", true)
timeMachine:doString('GUI:getLayer("Match3"):getWidget("Match3"):AcceptMessage(Message("KeyPress", "113"))', 1500)
timeMachine:doString("if not closing then Note('no end'); CloseApplication() end", 40000)
