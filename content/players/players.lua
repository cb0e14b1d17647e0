-- The players screen: the list of players, its scroll buttons and the three
-- hanging signs, reached from the game's first screen by a cross-fade with
-- the loading album. The names live here until the profile functions reach
-- the scripts.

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

PlayerNames = PlayerNames or { "Anna", "Ben", "Clara", "Dario", "Emil", "Fay", "Gus" }
local nextPlayer = 1

local function PlayersWidget(name)
	return GUI:getLayer("Players"):getWidget(name)
end

local function CurrentPlayer()
	return PlayersWidget("playerList"):QueryState(Message("CurrentItem")):getData()
end

-- Runs on the loading worker while the album shows: the screen's pictures
-- are uploaded here, so the album's bar counts them.
function LoadPlayersScreen()
	UploadResourceGroup("Players")
	PlayersLoaded = true
end

-- From the game's first screen: the album shows while the worker loads.
function OpenPlayers()
	Transition("RanchCrossFade", { Layer1 = "Players", CrossHandler = "LoadPlayersScreen" })
end

function AlbumMessage(message)
end

function PlayersMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	local list = PlayersWidget("playerList")
	if message:is("Layer", "Init") then
		if not PlayersFilled then
			PlayersFilled = true
			for _, player in ipairs(PlayerNames) do
				list:AcceptMessage(Message("Add", player))
			end
			list:AcceptMessage(Message("Set", PlayerNames[1]))
		end
	elseif name == "listUp" and data == "press" then
		list:AcceptMessage(Message("ScrollUp"))
	elseif name == "listDown" and data == "press" then
		list:AcceptMessage(Message("ScrollDown"))
	elseif name == "New" and data == "press" then
		local player = "Player " .. nextPlayer
		nextPlayer = nextPlayer + 1
		list:AcceptMessage(Message("Add", player))
		list:AcceptMessage(Message("Set", player))
		Screen:pushLayer("PlayersWindow")
		Transition("Flyer", { Layer = "PlayersWindow" })
	elseif name == "Rename" and data == "press" then
		local old = CurrentPlayer()
		if old ~= "" then
			local rename = Message("Rename")
			rename:getVariables():setString("oldItem", old)
			rename:getVariables():setString("newItem", old .. "*")
			list:AcceptMessage(rename)
			list:AcceptMessage(Message("Set", old .. "*"))
		end
	elseif name == "Delete" and data == "press" then
		local player = CurrentPlayer()
		if player ~= "" then
			list:AcceptMessage(Message("Delete", player))
		end
	elseif name == "playerList" and data == "DoubleClick" then
		PlayersWidget("signs"):AcceptMessage(Message("Rand"))
	elseif name == "playersBack" and data == "press" then
		Transition("CrossFade", { Layer1 = "Main", Layer2 = "GameDemo" })
	end
end

function PlayersWindowMessage(message)
	if message:getPublisher() == "windowOk" and message:getData() == "press" then
		Transition("Flyer", { Layer = "PlayersWindow", PopLayer = true })
	end
end
