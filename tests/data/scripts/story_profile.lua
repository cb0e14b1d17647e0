-- A profile for the story's decisions (history.lua's NextStory): the
-- purchases bought, the levels won, the stories shown and the flags set.
-- It answers only what a profile answers; a question about anything else
-- (a tutorial's hint, say) fails the call.
function StoryProfile(t)
	local p = {}
	local shown, flags = t.shown or {}, t.flags or {}
	function p:GetNumberOfPurchase() return t.bought or 0 end
	function p:getGardenIter() return math.min(5, math.floor((t.bought or 0) / 4) + 1) end
	function p:getLocalInt(name, default)
		if name == "GardenLevelNumber" then return t.levels or 0 end
		return default
	end
	function p:getLocalBool(name, default)
		if flags[name] ~= nil then return flags[name] end
		return default
	end
	function p:HistoryWasNotShow(name) return not shown[name] end
	return p
end

-- Marks every story of the first `count` chapters done in `t`.
function TellChapters(t, count)
	t.shown, t.flags = t.shown or {}, t.flags or {}
	for i = 1, count do
		for _, story in ipairs(StoryChapters[i].stories) do
			local kind, name = story[1], story[2]
			if kind == "ispy" then
				t.flags["ISpyWon" .. name] = true
			elseif kind == "ranch_ispy" then
				t.flags["RanchISpyDone" .. name] = true
			else
				t.shown[name] = true
			end
		end
	end
	return t
end

-- "kind name chapter" of the next story, "none" when there is none.
function NextStoryText(t)
	local kind, name, chapter = NextStory(StoryProfile(t))
	if not kind then return "none" end
	return kind .. " " .. name .. " " .. chapter
end
