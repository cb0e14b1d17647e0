-- The story's events and what the game tells the player between them.
--
-- The hub asks which story comes next ("StartQuest" on entering the ranch
-- with a quest, "StartRanch" on entering it otherwise) and reads the answer's
-- values "typeHistory" (newspaper, mult, quest, letter, phone, and for the
-- ranch also ranch_ispy) and "nameHistory" (the story's name).

-- A story answer for the hub.
function StoryAnswer(kind, name)
	local answer = Message("Story")
	local values = answer:getVariables()
	values:setString("typeHistory", kind)
	values:setString("nameHistory", name)
	return answer
end

-- Entering the ranch with a quest names no story yet
-- (tests/data/scripts/stories.lua answers each kind).
function StartQuest(iteration)
	return StoryAnswer("", "")
end

-- The hub over the ranch, in the ranch shop (its state 1), or nil.
local function HubInShop()
	if not (GUI and Screen and Screen:isLayerOnScreen("Shop")) then
		return nil
	end
	local hub = GUI:getLayer("Shop"):getWidget("Shop")
	if hub:QueryState(Message("GetState")):getIntegerParam() ~= 1 then
		return nil
	end
	return hub
end

-- Entering the ranch shop (back from a level): the first letter, once;
-- after two won levels the first hidden-object level, which the characters
-- announce in a dialogue (the hub's "StartISpyDialog": the dialogue named
-- after the level in DialogWindowBeforeISpy.xml, then StartGame), until it
-- is won; then the ranch's own hidden-object searches, "Bee" and then "Bug2",
-- until each is played to its end (RanchISpy_Logic.lua notes that); then
-- the newspaper page with the ranch's photo, once.
function StartRanch()
	if gameInfo and gameInfo:HistoryWasNotShow("Letter1") then
		return StoryAnswer("letter", "Letter1")
	end
	if gameInfo and gameInfo:getName() ~= "" then
		if gameInfo:getLocalInt("GardenLevelNumber", 0) >= 2 and not gameInfo:getLocalBool("FirstISpyWon", false) then
			local hub = HubInShop()
			if hub then
				hub:AcceptMessage(Message("StartISpyDialog"))
				return StoryAnswer("", "")
			end
		end
		for _, level in ipairs({ "Bee", "Bug2" }) do
			if not gameInfo:getLocalBool("RanchISpyDone" .. level, false) then
				return StoryAnswer("ranch_ispy", level)
			end
		end
		if gameInfo:HistoryWasNotShow("RanchFoto") then
			return StoryAnswer("newspaper", "RanchFoto")
		end
	end
	return StoryAnswer("", "")
end

-- A hidden-object level was won (ispy/ispy.lua).
function AfterISpyLevel()
	if gameInfo then
		gameInfo:setLocalBool("FirstISpyWon", true)
	end
end

-- A value of the hub's settings: a table, or the hub's VariableSet.
local function Setting(settings, name, kind)
	if type(settings) == "table" then
		return settings[name]
	end
	if settings:findName(name) then
		if kind == "bool" then
			return settings:getBool(name)
		end
		return settings:getString(name)
	end
	return nil
end

-- Starts a level: the hub passes savedLevelType, type ("ISpy" from the
-- characters' dialogue before a hidden-object level; the hub's Play passes
-- the kind the player is due) and isSavedLevel. "ISpy" opens the
-- hidden-object screen (ispy/ispy.lua), "match3" and "collector" the match-3
-- screen with that kind (match3/match3.lua); any other kind starts nothing
-- and is reported.
function StartGame(settings)
	LastGameStart = {
		savedLevelType = Setting(settings, "savedLevelType") or "",
		type = Setting(settings, "type") or "ISpy",
		isSavedLevel = Setting(settings, "isSavedLevel", "bool") and true or false,
	}
	local kind = LastGameStart.type
	if kind == "ISpy" then
		-- The hidden-object screen's layer is read on first use.
		if not OpenISpyLevel and GUI then
			ispyLayerLoaded = true
			GUI:LoadLayers("ispy/layers.xml")
		end
		if OpenISpyLevel then
			OpenISpyLevel()
		end
	elseif kind == "match3" or kind == "collector" then
		if gameInfo and not LastGameStart.isSavedLevel then
			gameInfo:setLocalString("next level type", kind)
		end
		if OpenMatch3Level then
			OpenMatch3Level()
		end
	elseif LuaAssert then
		LuaAssert("StartGame: no level of the kind \"" .. tostring(kind) .. "\"")
	end
end

-- A story was skipped, or ran to its end.
function SkipHistory(name)
	LastHistory = { name = name, skipped = true }
	if Log_WriteMessage then
		Log_WriteMessage("SkipHistory " .. (name or ""))
	end
end

function AfterHistory(name)
	LastHistory = { name = name, skipped = false }
	if Log_WriteMessage then
		Log_WriteMessage("AfterHistory " .. (name or ""))
	end
end

-- The characters' dialogue at the end of the game has faded out.
function OnEndRestoresRanchEndHandler()
	if Log_WriteMessage then
		Log_WriteMessage("OnEndRestoresRanchEndHandler")
	end
end

-- The ranch hand's dialogue after the hub's first visit.
function OskelDialog()
	OskelDialogShown = true
end

-- A letter was closed; its name follows.
function AfterLetterFunc(text)
	LastLetter = text or ""
	if Log_WriteMessage then
		Log_WriteMessage("AfterLetterFunc " .. LastLetter)
	end
end
