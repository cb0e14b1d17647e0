-- The developer's morphing editor (morphing_editor.xml). The trophy room
-- opens it on "q" in developer mode; its buttons become the editor's
-- messages, the load dialog lists the morphers of the database and the
-- texture chooser gives a grid its picture. The editor says "exit morphing
-- editor" when Escape or "Back" leads out.

if GameStart then
	LoadResource("morphing/resources.xml")
end

local morphingEditorRead = false
-- The grid the texture chooser is open for.
local textureGrid = "MorphingGrid1"

local function Editor()
	return GUI:getLayer("MorphingEditorLayer"):getWidget("MorphingEditor")
end

local function Send(name, data)
	if data then
		Editor():AcceptMessage(Message(name, data))
	else
		Editor():AcceptMessage(Message(name))
	end
end

function OpenMorphingEditor()
	if not morphingEditorRead then
		morphingEditorRead = true
		GUI:LoadLayers("morphing_editor.xml")
	end
	Screen:pushLayer("MorphingEditorLayer")
	Send("Init")
end

-- Buttons whose press goes to the focused grid.
local gridButtons = {
	btnAddNodes = "grid add nodes",
	btnDelNodes = "grid del nodes",
	btnConnect = "grid connect nodes",
	btnDisconnect = "grid disconnect nodes",
	btnMoveNodes = "grid move nodes",
	btnAutoEdges = "grid auto edges",
}

-- Buttons whose press is one message of the editor.
local editorButtons = {
	btnDuplicate = "duplicate grid",
	btnZoomIn = "zoom in",
	btnZoomOut = "zoom out",
	btnLeft = "cliprect left",
	btnRight = "cliprect right",
	btnUp = "cliprect up",
	btnDown = "cliprect down",
	btnClear = "clear",
	btnTest = "switch test morpher",
	btnBack = "escape",
}

-- The check boxes and the editor's messages that take their state.
local checkBoxes = {
	SrcFading = "src fading state",
	FlipH = "fliph state",
	FlipV = "flipv state",
}

local function Save()
	local layer = GUI:getLayer("MorphingEditorLayer")
	local name = layer:getWidget("MorpherName"):QueryState(Message("Text")):getData()
	Send("save", name)
end

function MorphingEditorLayerMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("exit morphing editor") then
		Screen:popLayer()
	elseif name == "Escape" then
		Send("escape")
	elseif name == "Ok" then
		Save()
	elseif checkBoxes[name] and data == "Change" then
		local state = GUI:getLayer("MorphingEditorLayer"):getWidget(name):QueryState(Message("GetState")):getData()
		Send(checkBoxes[name], state)
	elseif data ~= "press" then
		return
	elseif gridButtons[name] then
		Send(gridButtons[name])
	elseif editorButtons[name] then
		Send(editorButtons[name])
	elseif name == "lifetimeInc" then
		Send("lifetime", "inc")
	elseif name == "lifetimeDec" then
		Send("lifetime", "dec")
	elseif name == "btnSave" then
		Save()
	elseif name == "btnLoad" then
		Send("init load dlg")
		Screen:pushLayer("MorphLoadDlgLayer")
	elseif name == "btnTexture1" or name == "btnTexture2" then
		textureGrid = name == "btnTexture1" and "MorphingGrid1" or "MorphingGrid2"
		Send("move tex selector", textureGrid)
		Screen:pushLayer("MorphTexSelectionLayer")
	end
end

local function LoadChosen()
	local list = GUI:getLayer("MorphLoadDlgLayer"):getWidget("Morphers")
	local chosen = list:QueryState(Message("CurrentItem")):getData()
	Screen:popLayer()
	if chosen ~= "" then
		Send("load", chosen)
	end
end

function MorphLoadDlgLayerMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if name == "Escape" or (name == "loadCancel" and data == "press") then
		Screen:popLayer()
	elseif (name == "loadOk" and data == "press") or (name == "Morphers" and data == "DoubleClick") then
		LoadChosen()
	end
end

function MorphTexSelectionLayerMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if name == "Escape" or (name == "texCancel" and data == "press") then
		Screen:popLayer()
	elseif data == "press" and string.sub(name, 1, 4) == "tex_" then
		Screen:popLayer()
		Send("set focus", textureGrid)
		Send("grid change texture", string.sub(name, 5))
	end
end
