Note("Vurir.lua")
