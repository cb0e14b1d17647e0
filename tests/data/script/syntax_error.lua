syntax_ran = true
local = = 3
