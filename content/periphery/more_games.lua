-- The cross-promotion panel (periphery/more_games.xml): the maker's other
-- games from the branding folder. Each time it comes up its files are read
-- and the game icons slide in; a click on an icon or the big button opens
-- one of its links in the browser. The back button and Escape lead back to
-- the hub.

local function MoreGamesPanel()
	return GUI:getLayer("MoreBrevantGames"):getWidget("MoreBrevantGames")
end

function OpenMoreGames()
	Screen:pushLayer("MoreBrevantGames")
end

function MoreBrevantGamesLayerMessage(message)
	if message:is("Layer", "Init") then
		local panel = MoreGamesPanel()
		panel:AcceptMessage(Message("Init"))
		panel:AcceptMessage(Message("Appear"))
	elseif message:is("Layer", "Deinit") then
		return
	elseif message:is("Escape") or message:is("MoreBrevantGamesBack", "press") then
		MoreGamesPanel():AcceptMessage(Message("Release"))
		Screen:popLayer()
	end
end
