-- The hub's shop: its pictures and sounds, its texts and its effects, read
-- before a layer that holds the "Shop" widget is built; and the messages of
-- the hub's own layer.
LoadResource("hub/shop_resources.xml")
LoadText("hub/shop_texts.xml")
LoadEffects("hub/ShopEffects.xml")

local function Hub()
	return GUI:getLayer("Shop"):getWidget("Shop")
end

-- Until the story displays come, the hub's story calls name no story (the
-- story scripts, where they define these, answer instead).
local function NoStory()
	local answer = Message("NoStory")
	answer:getVariables():setString("typeHistory", "")
	answer:getVariables():setString("nameHistory", "")
	return answer
end
if not StartRanch then
	function StartRanch()
		return NoStory()
	end
end
if not StartQuest then
	function StartQuest(kind)
		return NoStory()
	end
end

-- Shows the hub over the ranch. Every time its layer comes up, the ranch
-- and the hub start again in the main menu (below).
function OpenHub()
	if OpenRanch then
		OpenRanch()
	else
		Screen:pushLayer("Garden")
	end
	hubOverRanch = true
	Screen:pushLayer("Shop")
end

local function StartHub()
	if ReadTutorialLayers then
		ReadTutorialLayers()
	end
	if hubOverRanch then
		GUI:getLayer("Garden"):getWidget("Garden"):AcceptMessage(Message("InitGarden"))
	end
	local hub = Hub()
	hub:AcceptMessage(Message("InitMainMenu"))
	hub:AcceptMessage(Message("InitShop"))
	hub:AcceptMessage(Message("StartMainMenuPanel"))
end

-- 1 the ranch shop, 2 design mode, 3 the main menu, 4 a quest, 5 the
-- ranch's search; 0 any other mode.
local function HubState()
	return Hub():QueryState(Message("GetState")):getIntegerParam()
end

-- The player's money and the hub's state in the log, at each Play and on
-- the way back from a level.
local function LogHubState()
	Log_WriteMessage("Cash " .. (gameInfo and gameInfo:getLocalInt("Cash", 0) or 0))
	local state = HubState()
	Log_WriteMessage("GetState " .. state)
	return state
end

-- Back from a level the hub opened: the shop starts again.
function Match3Left()
	-- Under the ranch's fade (match3/match3.lua) the hub is just below it.
	local top = Screen:getMainLayerName()
	if top == "Shop" or (top == "GardenFade" and Screen:isLayerOnScreen("Shop")) then
		Hub():AcceptMessage(Message("InitShop"))
		LogHubState()
		-- The cross-fade into the ranch has ended: the after-fade tutorials.
		Hub():AcceptMessage(Message("OnCrosFadeOut"))
	end
end

-- The options layer (hub/options.xml), read the first time it is asked for;
-- its egg leads back.
local optionsRead = false
function OpenOptions()
	if not optionsRead then
		optionsRead = true
		GUI:LoadLayers("hub/options.xml")
	end
	Screen:pushLayer("Options")
end

-- The manors panel (hub/manors_layer.xml), read the first time it is asked
-- for, comes up over the hub with the player's ranches.
local manorsRead = false
function OpenManors()
	if not manorsRead then
		manorsRead = true
		GUI:LoadLayers("hub/manors_layer.xml")
	end
	Screen:pushLayer("MyManors")
	GUI:getLayer("MyManors"):getWidget("MyManors"):AcceptMessage(Message("InitPanel"))
end

-- A picked ranch or a new farm: the ranch being left keeps its state in
-- the profile, the picked one becomes active and the ranch and the shop's
-- slots start again with it; the cancel button (or the active ranch's slot)
-- just closes.
function ManorsLayerMessage(message)
	local name = message:getPublisher()
	if name == "StartRanch" or name == "NewFarm" then
		local garden = hubOverRanch and GUI:getLayer("Garden"):getWidget("Garden")
		if garden then
			garden:AcceptMessage(Message("SaveGarden"))
		end
		gameInfo:SetActiveRanch(message:getData())
		if garden then
			garden:AcceptMessage(Message("InitGarden"))
		end
		-- The shop offers what the chosen ranch has still to buy.
		Hub():AcceptMessage(Message("InitShop"))
		Log_WriteMessage("The ranch " .. message:getData() .. " is active")
		Screen:popLayer()
	elseif message:is("CancelButton", "press") or message:is("Escape") then
		Screen:popLayer()
	end
end

-- The help overlays (Help_GUI.xml), read the first time one is asked for:
-- the layer comes up over the hub, which holds the ranch still meanwhile.
local helpRead = false
local helpLayer = nil
local function OpenHelp(layer)
	if not helpRead then
		helpRead = true
		GUI:LoadLayers("Help_GUI.xml")
	end
	helpLayer = layer
	Screen:pushLayer(layer)
	Hub():AcceptMessage(Message("HelpMode"))
end

-- A click closes the overlay; once its hints are gone the layer goes.
function HelpLayerMessage(message)
	if not helpLayer then
		return
	end
	local window = GUI:getLayer(helpLayer):getWidget("HelpWindow")
	if message:is("Layer", "Init") then
		window:AcceptMessage(Message("Init"))
	elseif message:is("HelpWindow", "press") then
		window:AcceptMessage(Message("Hide"))
		Hub():AcceptMessage(Message("EndHelpMode"))
	elseif message:is("HelpWindow", "hidden") then
		Log_WriteMessage("The help " .. helpLayer .. " is closed")
		helpLayer = nil
		Screen:popLayer()
		Hub():AcceptMessage(Message("EndHelpMode"))
	end
end

-- Play in the ranch shop: a level left half-way goes on, else the kind of
-- level the profile names next ("next level type": "match3", "collector",
-- or "ISpy", which the developer's level-type selector sets) starts
-- (StartGame, history.lua).
function StartNextLevel()
	local saved = gameInfo:GetSavedLevelType()
	local settings = VariableSet()
	settings:setString("savedLevelType", saved)
	settings:setBool("isSavedLevel", saved ~= "")
	-- The match-3 screen resumes its saved level of either kind.
	local kind = saved ~= "" and saved or gameInfo:getLocalString("next level type", "match3")
	settings:setString("type", kind)
	if StartGame then
		StartGame(settings)
	elseif OpenMatch3Level then
		OpenMatch3Level()
	end
end

-- The panel buttons of the ranch shop.
local modeButtons = { Eye = "StartEyeMode", Design = "StartDesignMode", Back = "BackButtonPress" }

-- Play: from the main menu to the ranch shop, from the shop to the next
-- level. Options (the button "MainMenuOptions") opens the options layer,
-- Exit closes the game. The menu
-- button and Escape open the in-game menu over the shop, a quest or the
-- ranch's search; in the main menu Escape leaves the hub and the ranch
-- under it, the ranch saved; with nothing under them (the game without its
-- developer layers) the game closes. Every other message is the hub's.
function ShopLayerMessage(message)
	if message:is("Layer", "Init") then
		-- Back under a level after the album (match3/match3.lua), the hub
		-- stays as it was.
		if hubComesBackUnderLevel then
			hubComesBackUnderLevel = false
		else
			StartHub()
		end
	elseif message:is("Layer", "Deinit") then
		return
	elseif message:is("Escape") and HubState() ~= 3 then
		-- Over the ranch shop, a quest or the ranch's search Escape opens
		-- the in-game menu (hub/menu.lua); while a story, a purchase or a
		-- screen change runs it waits.
		if OpenGameMenu and GameMenuAllowed() then
			OpenGameMenu("hub")
		end
	elseif message:is("GameMenu", "press") then
		if OpenGameMenu and GameMenuAllowed() then
			OpenGameMenu("hub")
		end
	elseif message:is("Escape") then
		-- In the main menu Escape leaves: the ranch under the hub keeps its
		-- progress in the profile before both go.
		local garden = hubOverRanch and RanchScene and RanchScene("Garden")
		if garden then
			garden:AcceptMessage(Message("SaveGarden"))
			garden:AcceptMessage(Message("ReleaseResources"))
		end
		Log_WriteMessage("The hub is left")
		Screen:popLayer()
		if hubOverRanch then
			hubOverRanch = false
			Screen:popLayer()
		end
		if Screen:getMainLayerName() == "" then
			CloseApplication()
		end
	elseif message:is("Manors", "press") or message:is("PushManorsPanel") then
		OpenManors()
	elseif message:is("ChangePlayer", "press") and OpenPlayers then
		-- The players screen (players/players.lua) comes over the main
		-- menu; the ranch keeps its progress in the profile being left, and
		-- the main menu starts again, for the player chosen there.
		local garden = hubOverRanch and RanchScene and RanchScene("Garden")
		if garden then
			garden:AcceptMessage(Message("SaveGarden"))
		end
		OpenPlayers(StartHub)
	elseif (message:is("MainMenuOptions", "press") or message:is("MoreGames", "press")) and
			Screen:isLayerOnScreen(message:is("MoreGames") and "TrainMoreGames" or "TrainScreenSaver") then
		-- Pressed under the tip that glints at it: the tip closes first, and
		-- its end presses the button again (the hub's step "..._Yes").
		Hub():AcceptMessage(Message("HideTrainWindow", message:getPublisher()))
	elseif message:is("MainMenuOptions", "press") then
		OpenOptions()
	elseif message:is("TrophyRoom", "press") or message:is("Trophy", "press") then
		-- The main menu's and the ranch's trophy buttons.
		if OpenTrophyRoom then
			OpenTrophyRoom()
		end
	elseif message:is("Extras", "press") and gameInfo:PremiumMode() and OpenExtras then
		-- The premium edition's extras (Premium/extras.lua), the bonus
		-- levels among them.
		OpenExtras()
	elseif message:is("Guide", "press") and gameInfo:PremiumMode() and OpenGuide then
		-- The premium edition's quest guide (Premium/guide.lua).
		OpenGuide()
	elseif message:is("MoreGames", "press") and OpenMoreGames then
		-- The maker's other games (periphery/more_games.lua).
		OpenMoreGames()
	elseif message:is("Exit", "press") then
		-- The ranch and the profile are saved as the program ends.
		CloseApplication()
	elseif modeButtons[message:getPublisher()] and message:getData() == "press" then
		Hub():AcceptMessage(Message(modeButtons[message:getPublisher()]))
	elseif message:is("Help", "press") then
		OpenHelp("MenuHelp")
	elseif message:is("Hint", "press") and (HubState() == 1 or HubState() == 2) then
		-- The ranch shop's and design mode's help.
		OpenHelp(LogHubState() == 2 and "DesignHelp" or "ShopHelp")
	elseif message:is("Hint", "press") and (HubState() == 4 or HubState() == 5) then
		-- In a quest and in a search of the ranch the "?" gives the hint
		-- its tool-tip promises: it presses the hint jar, whose butterfly
		-- flies to a thing still to find.
		Hub():AcceptMessage(Message("ClickOnQuestButterfly"))
	elseif message:is("StartGame", "press") then
		-- Design and buy mode end first.
		Hub():AcceptMessage(Message("OnStartPressed"))
		local state = LogHubState()
		if state == 3 then
			Hub():AcceptMessage(Message("FromMainMenuToShop"))
			-- Linda comes to the ranch with the player (content/Linda.lua).
			if LindaToRanch and hubOverRanch then
				LindaToRanch()
			end
		else
			StartNextLevel()
		end
	else
		Hub():AcceptMessage(message)
	end
end
