-- The hub's tutorial windows (Tutorial_GUI.xml): their texts, and the
-- messages of each tutorial layer. The hub shows a step's layer over itself;
-- the window's buttons and keys come here.
LoadText("hub/tutorial_texts.xml")

-- The tutorial layers are read once, the first time the hub comes up.
function ReadTutorialLayers()
	if not tutorialLayersRead then
		tutorialLayersRead = true
		GUI:LoadLayers("Tutorial_GUI.xml")
	end
end

-- The hub's buttons that a tip glints at and lets the player press under
-- it: their press goes to the hub (hub/shop.lua).
local tipButtons = { MainMenuOptions = true, MoreGames = true, Design = true }

-- OK hides the window, skip ends the tutorial's chain, a click beside a
-- window that lets clicks through counts as OK. A window that has closed
-- sends "KillMe": its layer goes first, so that a next step's window comes
-- up over the screen, and then the window tells the screen below.
function TrainLayerMessage(message)
	local name = Screen:getMainLayerName()
	local layer = GUI:getLayer(name)
	local window = layer and layer:getWidget("TrainWindow")
	if not window then
		return
	end
	if message:is("KeyPress") then
		window:AcceptMessage(message)
	elseif message:is("Train-OK", "press") or message:is("SkipWithoutButton") then
		window:AcceptMessage(Message("Hide"))
	elseif message:is("Train-Skip", "press") then
		window:AcceptMessage(Message("TrainSkip"))
	elseif message:is("KillMe") then
		Screen:RemoveLayer(name)
		window:AcceptMessage(message)
	elseif message:getData() == "press" and tipButtons[message:getPublisher()] and ShopLayerMessage then
		ShopLayerMessage(message)
	end
end
