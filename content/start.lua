-- First script of the content folder: reads the resources, effects and
-- layers and shows the first screen. In the game (gui.lua defines
-- GameStart) that is the hub over the ranch in its main menu. The engine's
-- demo layers (the first layer "Main", the widgets, the cut-scene) come up
-- when the engine's runner starts this folder; in the game only in
-- developer mode, under the hub, where Escape leads to them.
--
-- Every picture, sound, text and effect that the game's code asks for by
-- name is read here, before the first screen is built (the content check,
-- tests/game/test_content_check.cpp, follows this file).

-- The engine's demo layers: with the engine's runner, and in the game only
-- in developer mode.
local function DeveloperLayers()
	return not GameStart or DeveloperMode()
end

-- The screens' backdrop and the engine's widget pictures and sounds (the
-- hub's options use both).
LoadResource("resources.xml")
LoadResource("widgets/resources.xml")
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
-- The dialogue windows: the portraits' rings and faces, the bubbles' shadow.
LoadResource("dialog/resources.xml")
-- The hub's widgets: the money counter, the locks of the design slots, the
-- caption boards, the check boxes and the chickens of its options.
LoadResource("hub/resources.xml")
LoadText("hub/texts.xml")
-- The letters', newspapers' and quest photos' texts.
LoadText("hub/story_texts.xml")
-- The hidden-object screen: its scenes, its frame and its texts.
LoadResource("ispy/resources.xml")
LoadResource("ispy/ch2_resources.xml")
LoadResource("ispy/resources_ch3.xml")
LoadResource("ispy/screen_resources.xml")
LoadText("ispy/texts.xml")
-- The match-3 background; its layer needs the game's widget types.
LoadResource("background/resources.xml")
if GameStart then GUI:LoadLayers("background/layers.xml") end
-- The customers' sparkles and the fireworks of the game's end come with
-- the demo effects.
LoadEffects("effects/DemoEffects.xml")
LoadEffects("effects/DemoFireworks.xml")
LoadEffects("effects/ISpyLevelEffects.xml")
LoadEffects("match3/Match3Effects.xml")
LoadEffects("match3/table/TableEffects.xml")
-- The cut-scene: the story's animated scenes (history.lua), and a demo
-- layer in developer mode.
GUI:LoadLayers("cutscene.xml")
if DeveloperLayers() then
	GUI:LoadLayers("widgets.xml")
	LoadEffects("effects/DemoEffects2.xml")
	LoadEffects("effects/DemoEffects3.xml")
	GUI:LoadLayers("layers.xml")
	Screen:pushLayer("Main")
end
-- In the game: a first player profile when there is none, whose name the
-- game's first screen shows.
if gameInfo and gameInfo:NoPlayers() then
	gameInfo:AddNewPlayer("Player")
	gameInfo:setActivePlayer("Player")
	gameInfo:setLocalString("ActivePlayer", gameInfo:getName())
end
-- In the game the load screen stays on top, and in developer mode the
-- game's demo layer comes under it, over the engine's (gui.lua).
if GameStart then GameStart() end
-- In the game the match-3 screen is read; the hub's Play opens it with the
-- level the profile names (match3/match3.lua), and Escape keeps the level
-- and goes back.
if GameStart then
	LoadResource("match3/statistics/resources.xml")
	LoadText("match3/statistics/texts.xml")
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
	-- The ranch's own hidden-object search (RanchISpy_Settings.xml).
	LoadResource("ranch/ispy/resources.xml")
	LoadText("ranch/ispy/texts.xml")
	LoadEffects("ranch/RanchEffects.xml")
	LoadEffects("ranch/BuildEffects.xml")
	LoadEffects("ranch/WaterEffects.xml")
	GUI:LoadLayers("ranch/layers.xml")
	-- The main menu's animated title and the credits screen, which the
	-- options open (periphery/credits.lua).
	LoadResource("hub/logo_resources.xml")
	LoadResource("periphery/credits_resources.xml")
	LoadText("periphery/credits_texts.xml")
	LoadEffects("periphery/CreditsEffects.xml")
	GUI:LoadLayers("periphery/credits_layer.xml")
	GUI:LoadLayers("hub/shop_layer.xml")
	GUI:LoadLayers("hub/menu_layer.xml")
	-- The trophy room (its pictures and morphers come with TrophyRoom.lua),
	-- with the trophies' names and tool-tips, measured in ButtonNormal
	-- (widgets/resources.xml).
	LoadText("trophies/trophy_names.xml")
	GUI:LoadLayers("trophies/layers.xml")
	-- The premium screens' pictures; the back button's looks serve the
	-- cross-promotion panel of every edition too.
	LoadResource("Premium/resources.xml")
	GUI:LoadLayers("periphery/more_games.xml")
	-- The premium edition's bonus-levels and extras screens.
	if gameInfo:PremiumMode() then
		LoadText("Premium/texts.xml")
		LoadEffects("Premium/BonusEffects.xml")
		GUI:LoadLayers("BonuseWidget_GUI.xml")
	end
	-- The ranch and the hub show for the whole game: their pictures stay
	-- loaded when a screen change clears their layers for a while (the
	-- album on the way to a level), rather than being read again.
	for _, group in ipairs({ "Garden", "Ranch", "Game", "Shop", "Hub", "Controls" }) do
		UploadResourceGroup(group)
	end
	OpenHub()
	-- The load screen stays over the hub until the player clicks.
	RaiseLoadScreen()
end
