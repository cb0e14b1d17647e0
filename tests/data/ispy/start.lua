-- The hidden-object screen played by the end-to-end test over the game's
-- start-up test content. ISPY_E2E_MODE says what to do:
--   "play"    find everything, one "HotFind" every half second while
--             something wanted is still in its place;
--   "two"     find two things, let them land on their lines, then quit;
--   "resume"  open the screen (the saved level comes back) and quit;
--   "hint"    wait for the test's clicks on the hint jar and quit after
--             eight seconds.
-- Every find and the "end level" the screen sends are noted with the game
-- time in tenths of a second. The steps are timed jobs laid out at the
-- start, one per tenth of a second of game time.
Note("start.lua")
LoadResource("game/preload.xml")
LoadResource("game/resources.xml")
LoadResource("controls/resources.xml")
LoadResource("match3/resources.xml")
LoadResource("ispy/resources.xml")
LoadResource("ispy/screen_resources.xml")
LoadEffects("effects/ISpyLevelEffects.xml")
LoadText("ispy/texts.xml")
GUI:LoadLayers("ispy/layers.xml")
GUI:LoadLayers("garden.xml")
Screen:RemoveLayer("LoadScreen")
Screen:pushLayer("ISpyField")

local screen = GUI:getLayer("ISpyField"):getWidget("ISpyField")
screen:AcceptMessage(Message("FirstStartLayer"))
screen:AcceptMessage(Message("init level"))
screen:AcceptMessage(Message("OnHideCrossISpy"))

local mode = os.getenv("ISPY_E2E_MODE") or "play"
local now = 0
local closing = false

local function Close()
	if not closing then
		closing = true
		CloseApplication()
	end
end

function ISpyLayerMessage(message)
	if message:is("end level") then
		Note("end level " .. now)
		Close()
	end
end

local function Find()
	Note("find " .. now)
	screen:AcceptMessage(Message("HotFind"))
end

function Step(tenth)
	now = tenth
	if mode == "play" then
		-- Only while something wanted is still in its place.
		if tenth % 5 == 0 and screen:QueryState(Message("GetHintPosition")):is("NotEmpty") then
			Find()
		end
		if tenth == 600 then
			Note("no end")
			Close()
		end
	elseif mode == "two" then
		if tenth == 5 or tenth == 10 then
			Find()
		elseif tenth == 60 then
			Close()
		end
	elseif mode == "hint" then
		if tenth == 80 then
			Close()
		end
	elseif tenth == 10 then
		Close()
	end
end

for tenth = 1, 600 do
	timeMachine:doString("Step(" .. tenth .. ")", tenth * 100)
end
