-- First script of the content folder: reads the resources, effects and
-- layers and shows the first layer.
LoadResource("resources.xml")
LoadResource("match3/resources.xml")
-- The level interface around the board and the shared controls it uses.
LoadResource("match3/interface/resources.xml")
-- The tutorial's windows, highlights and texts.
LoadResource("match3/tutorial/resources.xml")
LoadText("match3/tutorial/texts.xml")
-- The customers' table and money jar beside the board.
LoadResource("match3/table/resources.xml")
-- The customers' figures, bubbles and what they say.
LoadResource("customers/resources.xml")
LoadText("customers/texts.xml")
LoadResource("controls/resources.xml")
LoadResource("ispy/resources.xml")
LoadResource("ispy/ch2_resources.xml")
LoadResource("ispy/resources_ch3.xml")
-- The match-3 background; its layer needs the game's widget types.
LoadResource("background/resources.xml")
if GameStart then GUI:LoadLayers("background/layers.xml") end
GUI:LoadLayers("widgets.xml")
LoadEffects("effects/DemoEffects.xml")
LoadEffects("effects/DemoEffects2.xml")
LoadEffects("effects/DemoEffects3.xml")
LoadEffects("effects/DemoFireworks.xml")
LoadEffects("effects/ISpyLevelEffects.xml")
LoadEffects("match3/Match3Effects.xml")
LoadEffects("match3/table/TableEffects.xml")
GUI:LoadLayers("cutscene.xml")
GUI:LoadLayers("layers.xml")
Screen:pushLayer("Main")
-- In the game: a first player profile when there is none, whose name the
-- game's first screen shows.
if gameInfo and gameInfo:NoPlayers() then
	gameInfo:AddNewPlayer("Player")
	gameInfo:setActivePlayer("Player")
	gameInfo:setLocalString("ActivePlayer", gameInfo:getName())
end
-- In the game the game's own first screen comes over it (gui.lua).
if GameStart then GameStart() end
-- In the game the match-3 screen is read; the hub's Play opens it with the
-- level the profile names (match3/match3.lua), and Escape keeps the level
-- and goes back.
if GameStart then
	LoadResource("match3/statistics/resources.xml")
	LoadEffects("match3/StatisticsEffects.xml")
	GUI:LoadLayers("match3/statistics_layers.xml")
	GUI:LoadLayers("match3/layers.xml")
end
-- In the game the hub comes up over the ranch (ranch/ranch.lua,
-- hub/shop.lua) in its main menu; Escape leaves both.
if GameStart then
	LoadResource("ranch/resources.xml")
	-- The persons' animations (Linda_Settings.xml names them).
	LoadResource("persons/resources.xml")
	-- What the persons say.
	LoadText("text/PersonTexts.xml")
	LoadEffects("ranch/RanchEffects.xml")
	LoadEffects("ranch/BuildEffects.xml")
	GUI:LoadLayers("ranch/layers.xml")
	GUI:LoadLayers("hub/shop_layer.xml")
	OpenHub()
end
