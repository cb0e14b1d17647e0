-- The players screen: the player profiles in a list with its scroll
-- buttons, the three hanging signs (a new player, a new name, a player
-- removed) and the buttons that play as the selected player or go back.
-- The main menu's "Change player" brings it over the hub; the developer
-- demo layer reaches it by a cross-fade with the loading album.
--
-- Every change goes to the profiles at once and the profile file is saved.
-- Whenever another profile becomes active the ranch under the screen reads
-- that profile's ranch first, because saving writes the ranch on screen
-- into the active profile.

-- Called by every cross-fade when the old layers are gone.
function ResetFadeScreens()
end

local function Transition(kind, values)
	local p = VariableSet()
	for key, value in pairs(values) do
		if type(value) == "boolean" then
			p:setBool(key, value)
		else
			p:setString(key, value)
		end
	end
	kernel:addController(controlFactory:Create(kind, p))
end

-- The name a profile has while it is being made; never listed.
local reservedName = "~NewPlayer"
-- What the screen does when it goes: over the hub, the hub starts its main
-- menu again; without it (the demo layer) the demo layers come back.
local onReturn = nil
-- The names the list shows, in its order.
local listed = {}
-- What the name window is open for: "new" or "rename".
local windowMode = nil
-- The player the question window asks about.
local askedPlayer = nil

local function PlayersWidget(name)
	return GUI:getLayer("Players"):getWidget(name)
end

local function CurrentPlayer()
	return PlayersWidget("playerList"):QueryState(Message("CurrentItem")):getData()
end

-- The list shows the profiles in name order, the active one selected.
local function FillList()
	local list = PlayersWidget("playerList")
	for _, name in ipairs(listed) do
		list:AcceptMessage(Message("Delete", name))
	end
	listed = {}
	for i = 0, gameInfo:getNumberOfPlayers() - 1 do
		local name = gameInfo:getPlayerName(i)
		if name ~= reservedName then
			listed[#listed + 1] = name
			list:AcceptMessage(Message("Add", name))
		end
	end
	list:AcceptMessage(Message("Set", gameInfo:getName()))
end

local function Unlist(name)
	for i, shown in ipairs(listed) do
		if shown == name then
			table.remove(listed, i)
			break
		end
	end
end

-- The ranch under the screen takes the active profile's ranch, then the
-- profile file is written.
local function SaveProfiles()
	local garden = RanchScene and RanchScene("Garden")
	if garden then
		garden:AcceptMessage(Message("InitGarden"))
	end
	gameInfo:Save()
end

-- Runs on the loading worker while the album shows: the screen's pictures
-- are uploaded here, so the album's bar counts them.
function LoadPlayersScreen()
	UploadResourceGroup("Players")
	PlayersLoaded = true
end

-- With `returnTo` (the main menu's "Change player") the screen comes over
-- the screen on show and `returnTo` runs when it goes; without it (the
-- demo layer) the album shows while the worker loads.
function OpenPlayers(returnTo)
	onReturn = returnTo
	if returnTo then
		Screen:pushLayer("Players")
	else
		Transition("RanchCrossFade", { Layer1 = "Players", CrossHandler = "LoadPlayersScreen" })
	end
end

local function LeavePlayers()
	Log_WriteMessage("The players screen is left as " .. gameInfo:getName())
	if onReturn then
		local returnTo = onReturn
		onReturn = nil
		Screen:popLayer()
		returnTo()
	else
		Transition("CrossFade", { Layer1 = "Main", Layer2 = "GameDemo" })
	end
end

-- A window over the screen flies in from above (the input waits meanwhile).
local function OpenWindow(layer)
	Screen:pushLayer(layer)
	Transition("Flyer", { Layer = layer })
end

local function CloseWindow(layer)
	Transition("Flyer", { Layer = layer, PopLayer = true })
end

local function OpenNameWindow(mode)
	windowMode = mode
	local layer = GUI:getLayer("PlayersWindow")
	layer:getWidget("windowText"):AcceptMessage(Message("SetText", mode == "new" and "PlayersNewName" or "PlayersRename"))
	local field = layer:getWidget("playerName")
	field:AcceptMessage(Message("Clear"))
	if mode == "rename" then
		field:AcceptMessage(Message("Set", CurrentPlayer()))
	end
	OpenWindow("PlayersWindow")
end

-- The typed name without blanks at its ends; "" when it cannot name a new
-- profile (empty, reserved, or another player's name).
local function AcceptableName(typed, own)
	local name = typed:match("^%s*(.-)%s*$")
	if name == "" or name == reservedName then
		return ""
	end
	if name ~= own and gameInfo:isPlayerExist(name) then
		return ""
	end
	return name
end

local function ConfirmName()
	local layer = GUI:getLayer("PlayersWindow")
	local typed = layer:getWidget("playerName"):QueryState(Message("Text")):getData()
	local list = PlayersWidget("playerList")
	local old = CurrentPlayer()
	local name = AcceptableName(typed, windowMode == "rename" and old or nil)
	if name == "" then
		-- The window stays and says why.
		layer:getWidget("windowText"):AcceptMessage(Message("SetText", "PlayersNameTaken"))
		return
	end
	if windowMode == "new" then
		gameInfo:AddNewPlayer(name)
		listed[#listed + 1] = name
		list:AcceptMessage(Message("Add", name))
		list:AcceptMessage(Message("Set", name))
		Log_WriteMessage("The player " .. name .. " is new")
		SaveProfiles()
	elseif windowMode == "rename" and name ~= old then
		gameInfo:RenamePlayer(name, old)
		for i, shown in ipairs(listed) do
			if shown == old then
				listed[i] = name
			end
		end
		local rename = Message("Rename")
		rename:getVariables():setString("oldItem", old)
		rename:getVariables():setString("newItem", name)
		list:AcceptMessage(rename)
		list:AcceptMessage(Message("Set", name))
		Log_WriteMessage("The player " .. old .. " is now " .. name)
		SaveProfiles()
	end
	windowMode = nil
	CloseWindow("PlayersWindow")
end

-- The selected player becomes the active one and the screen goes.
local function Choose()
	local name = CurrentPlayer()
	if name ~= "" and name ~= gameInfo:getName() then
		gameInfo:setActivePlayer(name)
		Log_WriteMessage("The player " .. name .. " plays")
		SaveProfiles()
	end
	LeavePlayers()
end

-- The asked player goes; when it was the active one, the player the list
-- selects instead becomes active.
local function DeleteAsked()
	local name = askedPlayer
	askedPlayer = nil
	if not name or not gameInfo:isPlayerExist(name) then
		return
	end
	local wasActive = name == gameInfo:getName()
	gameInfo:DeletePlayer(name)
	Unlist(name)
	local list = PlayersWidget("playerList")
	list:AcceptMessage(Message("Delete", name))
	Log_WriteMessage("The player " .. name .. " is deleted")
	if wasActive then
		gameInfo:setActivePlayer(CurrentPlayer())
	end
	SaveProfiles()
end

function PlayersMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	local list = PlayersWidget("playerList")
	if message:is("Layer", "Init") then
		FillList()
	elseif name == "listUp" and data == "press" then
		list:AcceptMessage(Message("ScrollUp"))
	elseif name == "listDown" and data == "press" then
		list:AcceptMessage(Message("ScrollDown"))
	elseif name == "New" and data == "press" then
		OpenNameWindow("new")
	elseif name == "Rename" and data == "press" then
		if CurrentPlayer() ~= "" then
			OpenNameWindow("rename")
		end
	elseif name == "Delete" and data == "press" then
		-- The last player stays: the game always plays as someone.
		local player = CurrentPlayer()
		if player ~= "" and #listed > 1 then
			askedPlayer = player
			GUI:getLayer("PlayersAsk"):getWidget("askName"):AcceptMessage(Message("CreateText", player))
			OpenWindow("PlayersAsk")
		end
	elseif (name == "playerList" and data == "DoubleClick") or (name == "playersChoose" and data == "press") then
		Choose()
	elseif (name == "playersBack" and data == "press") or message:is("Escape") then
		LeavePlayers()
	end
end

-- The name window: its field takes the typed name; Enter or OK confirm it,
-- Cancel or Escape leave things as they were.
function PlayersWindowMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("Layer", "Init") then
		return
	elseif (name == "windowOk" or name == "Ok") and data == "press" then
		if windowMode then
			ConfirmName()
		end
	elseif (name == "windowCancel" and data == "press") or message:is("Escape") then
		if windowMode then
			windowMode = nil
			CloseWindow("PlayersWindow")
		end
	end
end

-- The question before a player is deleted.
function PlayersAskMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if name == "askYes" and data == "press" then
		if askedPlayer then
			DeleteAsked()
			CloseWindow("PlayersAsk")
		end
	elseif (name == "askNo" and data == "press") or message:is("Escape") then
		if askedPlayer then
			askedPlayer = nil
			CloseWindow("PlayersAsk")
		end
	end
end

function AlbumMessage(message)
end
