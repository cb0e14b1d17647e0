-- The widget layer's messages (its pictures, fonts and sounds are read by
-- start.lua). The slider drives the progress bar, Enter in the edit box adds
-- its text to the list, the arrows scroll the list and "Back" returns to the
-- layer below.

local function Widget(name)
	return GUI:getLayer("Widgets"):getWidget(name)
end

function WidgetsLayerMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("Layer", "Init") then
		Widget("list"):AcceptMessage(Message("Set", "Apple"))
	elseif name == "slider" then
		Widget("bar"):AcceptMessage(Message("SetProgress", tostring(message:getIntegerParam())))
	elseif name == "Ok" then
		local edit = Widget("name")
		local text = edit:QueryState(Message("Text")):getData()
		if text ~= "" then
			local list = Widget("list")
			list:AcceptMessage(Message("Add", text))
			list:AcceptMessage(Message("Set", text))
			edit:AcceptMessage(Message("Clear"))
		end
	elseif name == "listUp" and data == "press" then
		Widget("list"):AcceptMessage(Message("ScrollUp"))
	elseif name == "listDown" and data == "press" then
		Widget("list"):AcceptMessage(Message("ScrollDown"))
	elseif name == "back" and data == "press" then
		Screen:popLayer()
	end
end
