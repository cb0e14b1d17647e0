-- The basket editor's layer (a developer screen): its pictures, and the
-- button that leads back. The editor's keys act while "DevMode" is on.
LoadResource("customers/resources.xml")

function BasketEditorLayerMessage(message)
	if message:is("closeBasketEditor", "press") then
		Screen:popLayer()
	end
end
