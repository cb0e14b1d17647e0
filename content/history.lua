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

-- The story, chapter by chapter. A chapter opens once the ranch has reached
-- its iteration (four purchases each) and, for the ending, once every
-- purchase is bought. Each return to the ranch shop tells the first story of
-- the open chapters, in order, that is not done yet and whose terms hold
-- ("levels": won levels at least); a story whose terms do not hold yet waits
-- without holding up the ones after it, but a quest waits for every quest
-- before it, and the rest of its chapter with it. Kinds: the hub's "letter",
-- "newspaper", "phone", "mult" (an animated scene; "EndOfGameNewsPaper" is
-- the hub's fireworks at the end), "quest", "ranch_ispy" (a search of the
-- ranch), and "ispy" (a hidden-object level the characters announce).
StoryChapters = {
	{ name = "Iter1History2", iteration = 1, stories = {
		{ "letter", "Letter1" },
		{ "ispy", "Ch1", levels = 2 },
		{ "ranch_ispy", "Bee" },
		{ "ranch_ispy", "Bug2" },
		{ "newspaper", "RanchFoto" },
		{ "quest", "Iter1History2", levels = 4 },
	} },
	{ name = "Iter2History1", iteration = 2, stories = {
		{ "phone", "Iter2History2" },
		{ "quest", "Iter2History1" },
		{ "letter", "Iter2History3" },
		{ "ispy", "Ch2" },
	} },
	{ name = "Iter3History1", iteration = 3, stories = {
		{ "mult", "Iter3History2" },
		{ "quest", "Iter3History1" },
		{ "letter", "Collector1" },
		{ "ispy", "Ch3" },
	} },
	{ name = "Iter4History1", iteration = 4, stories = {
		{ "letter", "Iter4History2" },
		{ "quest", "Iter4History1" },
		{ "phone", "Iter4History3" },
		{ "letter", "Iter4History4" },
		{ "newspaper", "Iter4History5" },
	} },
	{ name = "Iter5History1", iteration = 5, stories = {
		{ "phone", "Iter5History2" },
		{ "quest", "Iter5History1" },
		{ "mult", "Iter5History3" },
		{ "letter", "Iter5History4" },
	} },
	{ name = "Ending", iteration = 5, purchases = 20, stories = {
		{ "newspaper", "EndOfGameNews" },
		{ "mult", "EndOfGameNewsPaper" },
	} },
}

-- Whether a story is done, read from the profile `p` (gameInfo, or a table
-- with the same functions).
local function StoryDone(p, kind, name)
	if kind == "ispy" then
		return p:getLocalBool("ISpyWon" .. name, false) or (name == "Ch1" and p:getLocalBool("FirstISpyWon", false))
	elseif kind == "ranch_ispy" then
		return p:getLocalBool("RanchISpyDone" .. name, false)
	end
	return not p:HistoryWasNotShow(name)
end

local function ChapterOpen(p, chapter)
	return p:getGardenIter() >= chapter.iteration and p:GetNumberOfPurchase() >= (chapter.purchases or 0)
end

-- The next story for the profile: its kind, its name and its chapter's
-- name; nil when every open chapter is told.
function NextStory(p)
	local levels = p:getLocalInt("GardenLevelNumber", 0)
	-- The quests share the ranch's things (the bucket, the horseshoe, the
	-- key): a quest waits until every quest before it is done, and the rest
	-- of its chapter, which tells what the quest did, waits with it.
	local questWaits = false
	for _, chapter in ipairs(StoryChapters) do
		if ChapterOpen(p, chapter) then
			for _, story in ipairs(chapter.stories) do
				local kind, name = story[1], story[2]
				if not StoryDone(p, kind, name) then
					if kind == "quest" and questWaits then
						break
					end
					if levels >= (story.levels or 0) then
						return kind, name, chapter.name
					end
					questWaits = questWaits or kind == "quest"
				end
			end
		end
	end
	return nil
end

-- The chapter the profile is in: the first open one with a story left, or
-- the last open one.
function CurrentChapter(p)
	local _, _, chapter = NextStory(p)
	if chapter then
		return chapter
	end
	local last = nil
	for _, c in ipairs(StoryChapters) do
		if ChapterOpen(p, c) then
			last = c.name
		end
	end
	return last
end

-- Entering the ranch with a quest: the story's own next quest, if that is
-- what comes next (developer mode's story start asks this).
function StartQuest(iteration)
	if gameInfo and gameInfo:getName() ~= "" then
		local kind, name = NextStory(gameInfo)
		if kind == "quest" then
			return StoryAnswer(kind, name)
		end
	end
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

-- The hub at the main menu (its state 3), also while the game still loads.
local function HubAtMainMenu()
	local layer = GUI and GUI:getLayer("Shop")
	local hub = layer and layer:getWidget("Shop")
	return hub ~= nil and hub:QueryState(Message("GetState")):getIntegerParam() == 3
end

local function Hub()
	return GUI:getLayer("Shop"):getWidget("Shop")
end

-- A story's animated scene: the cut-scene comes over the hub; its button
-- ends the story (StoryFilmClosed).
local storyFilm = nil
local function ShowStoryFilm(name)
	if not (GUI and Screen) then
		return
	end
	storyFilm = name
	CutSceneStory = name
	Screen:pushLayer("CutScene")
end

-- The cut-scene was closed: a story's scene ends as the hub's stories do.
function StoryFilmClosed()
	if storyFilm and Screen:isLayerOnScreen("Shop") then
		storyFilm = nil
		Hub():AcceptMessage(Message("EndHistoryMode"))
	end
end

-- Entering the ranch shop (back from a level): the next story of the
-- chapters. The first letter comes after the first level; after two won
-- levels the first hidden-object level, which the characters announce in a
-- dialogue (the hub's "StartISpyDialog": the dialogue named after the level
-- in DialogWindowBeforeISpy.xml, then StartGame), until it is won; then the
-- ranch's own hidden-object searches, "Bee" and then "Bug2", until each is
-- played to its end (RanchISpy_Logic.lua notes that); then the newspaper
-- page with the ranch's photo; and so on (StoryChapters).
function StartRanch()
	if not (gameInfo and gameInfo:getName() ~= "") then
		return StoryAnswer("", "")
	end
	local kind, name = NextStory(gameInfo)
	-- From the main menu the hub only looks ahead for a quest to start:
	-- any other story waits for the ranch and is told there.
	if kind and kind ~= "quest" and HubAtMainMenu() then
		return StoryAnswer("", "")
	end
	if kind == "ispy" then
		-- A level left half-way is not announced again: the shop's Play
		-- resumes it as it was left (hub/shop.lua).
		local hub = gameInfo:GetSavedLevelType() ~= "ISpy" and HubInShop()
		if hub then
			if Log_WriteMessage then
				Log_WriteMessage("Story: ispy " .. name)
			end
			gameInfo:setLocalString("CurISpyLevelName", name)
			hub:AcceptMessage(Message("StartISpyDialog"))
		end
		return StoryAnswer("", "")
	elseif kind == "mult" and name ~= "EndOfGameNewsPaper" then
		ShowStoryFilm(name)
	end
	if kind then
		if Log_WriteMessage then
			Log_WriteMessage("Story: " .. kind .. " " .. name)
		end
		return StoryAnswer(kind, name)
	end
	return StoryAnswer("", "")
end

-- A hidden-object level was won (ispy/ispy.lua).
function AfterISpyLevel()
	if gameInfo then
		gameInfo:setLocalBool("FirstISpyWon", true)
		gameInfo:setLocalBool("ISpyWon" .. gameInfo:getLocalString("CurISpyLevelName", "Ch1"), true)
		gameInfo:Save()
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
-- After the end-of-game newspaper the hub starts again at once, which
-- brings the fireworks.
local function AfterStory(name)
	-- Each story told is a step of the player's progress: it is written.
	if gameInfo then gameInfo:Save() end
	if name == "EndOfGameNews" and GUI and Screen and Screen:isLayerOnScreen("Shop") then
		Hub():AcceptMessage(Message("InitShop"))
	end
end

function SkipHistory(name)
	LastHistory = { name = name, skipped = true }
	if Log_WriteMessage then
		Log_WriteMessage("SkipHistory " .. (name or ""))
	end
	AfterStory(name)
end

function AfterHistory(name)
	LastHistory = { name = name, skipped = false }
	if Log_WriteMessage then
		Log_WriteMessage("AfterHistory " .. (name or ""))
	end
	AfterStory(name)
end

-- Whether the ending holds the ranch's rain off for its fireworks.
local endingHeldRain = false

-- The characters' dialogue at the end of the game has faded out: the
-- fireworks end, the ranch's rain comes and goes again, and the player plays
-- on freely.
function OnEndRestoresRanchEndHandler()
	if Log_WriteMessage then
		Log_WriteMessage("OnEndRestoresRanchEndHandler")
	end
	if GUI and Screen and Screen:isLayerOnScreen("Shop") then
		Hub():AcceptMessage(Message("FinishEndGameEffect"))
	end
	if endingHeldRain and Screen:isLayerOnScreen("Garden") then
		SetEnableRain(true)
	end
	endingHeldRain = false
end

-- The end of the game has begun (the fireworks): the sky clears and stays
-- clear for them, and the characters come together for their last words.
function OskelDialog()
	OskelDialogShown = true
	if GUI and Screen and Screen:isLayerOnScreen("Shop") then
		if Screen:isLayerOnScreen("Garden") then
			endingHeldRain = true
			SetEnableRain(false)
		end
		Hub():AcceptMessage(Message("StartEndGameDialog"))
	end
end

-- A letter was closed; its name follows.
function AfterLetterFunc(text)
	LastLetter = text or ""
	if Log_WriteMessage then
		Log_WriteMessage("AfterLetterFunc " .. LastLetter)
	end
end
