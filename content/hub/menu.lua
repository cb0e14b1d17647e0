-- The in-game menu (hub/menu_layer.xml). It comes over the hub (the ranch
-- shop, a quest, the ranch's search) from the shop's menu button or Escape,
-- and over a hidden-object level from its menu button or Escape. Back to
-- the game closes it; the main menu leaves what runs below for the hub's
-- main menu (the level and the quest are kept); the third button starts a
-- quest or the ranch's search again, or leaves a hidden-object level for
-- the ranch.

-- "hub" or "ispy": what the menu came over.
local gameMenuOver = nil

local function MenuWidget(name)
	return GUI:getLayer("GameMenu"):getWidget(name)
end

local function Hub()
	return GUI:getLayer("Shop"):getWidget("Shop")
end

-- The hub's state as hub/shop.lua logs it: 1 the ranch shop, 2 design
-- mode, 3 the main menu, 4 a quest, 5 the ranch's search; 0 another mode.
local function HubState()
	return Hub():QueryState(Message("GetState")):getIntegerParam()
end

-- Whether the menu may come over the hub now: in the ranch shop, design
-- mode, a quest or the ranch's search, and not while a story, a purchase
-- or a screen change runs there.
function GameMenuAllowed()
	local state = HubState()
	return state == 1 or state == 2 or state == 4 or state == 5
end

-- Opens the menu over `over` ("hub" or "ispy").
function OpenGameMenu(over)
	gameMenuOver = over
	Screen:pushLayer("GameMenu")
	Log_WriteMessage("The game menu opens over the " .. over)
end

local function CloseGameMenu()
	Screen:popLayer()
	Log_WriteMessage("The game menu closes")
end

function GameMenuLayerMessage(message)
	local name = message:getPublisher()
	local pressed = message:getData() == "press"
	if message:is("Layer", "Init") then
		local state = gameMenuOver == "hub" and HubState() or 0
		MenuWidget("Restart"):setVisible(state == 4 or state == 5)
		MenuWidget("LeaveLevel"):setVisible(gameMenuOver == "ispy")
	elseif message:is("Layer", "Deinit") then
		return
	elseif (name == "Continue" and pressed) or message:is("GameMenuEscape") then
		CloseGameMenu()
	elseif name == "MainMenu" and pressed then
		CloseGameMenu()
		if gameMenuOver == "ispy" then
			-- The level is kept; the hub's main menu comes at once.
			if LeaveISpyForMainMenu then
				LeaveISpyForMainMenu()
			end
			Hub():AcceptMessage(Message("FromISpyToMainMenu"))
		else
			Hub():AcceptMessage(Message("FromShopToMainMenu"))
		end
		Log_WriteMessage("The game menu leads to the main menu")
	elseif name == "Restart" and pressed then
		CloseGameMenu()
		Hub():AcceptMessage(Message("RestartLevel"))
		Log_WriteMessage("The game menu starts it again")
	elseif name == "LeaveLevel" and pressed then
		CloseGameMenu()
		if LeaveISpyForRanch then
			LeaveISpyForRanch()
		end
	end
end
