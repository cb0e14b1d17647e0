-- The match-3 board's developer scripts, read with the screen's scripts
-- (match3/layers.xml). In developer mode the board runs this file and then
-- gui.lua again on F4 and calls SetMatch3Layer; every key it gets calls
-- PlayNextMatch3Track first, and ',' calls ReloadSoundGroup.

-- The key's code as text. The board plays one music track for now, so no
-- key changes it.
function PlayNextMatch3Track(key)
end

-- The sounds are loaded with their resource group; the request is noted.
function ReloadSoundGroup(name)
	Log_WriteMessage("ReloadSoundGroup " .. name)
end

-- After F4 has read the scripts again.
function SetMatch3Layer()
	Log_WriteMessage("SetMatch3Layer: the match-3 scripts were read again")
end

-- The money a cleared golden cell brings, shown over its golden piece.
function getMoneyFor(what)
	if what == "GoldenPiece" then
		return 25
	end
	return 0
end
