-- The hub's shop: its pictures and sounds, its texts and its effects, read
-- before a layer that holds the "Shop" widget is built; and the messages of
-- the shop's own layer, which Escape leaves.
LoadResource("hub/shop_resources.xml")
LoadText("hub/shop_texts.xml")
LoadEffects("hub/ShopEffects.xml")

function ShopLayerMessage(message)
	if message:is("KeyPress", "-27") then
		Screen:popLayer()
	end
end
