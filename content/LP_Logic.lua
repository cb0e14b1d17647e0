-- The little people of the ranch, and what the ranch tells the scripts.

-- The ranch's rain began ("time" and "strength") or ended.
RanchRain = { raining = false, time = 0, strength = 0 }

function StartRain(message)
	local values = message:getVariables()
	RanchRain = { raining = true, time = values:getFloat("time"), strength = values:getFloat("strength") }
end

function EndRain()
	RanchRain.raining = false
end

-- A click on the ranch with its sound text: "Megatree" for the mega tree,
-- else the name of the purchase clicked; the empty text (empty ground)
-- plays nothing.
RanchClickSamples = { Megatree = "ClickMegatree" }

function CheckSound(sound)
	if sound == nil or sound == "" then
		return
	end
	LastClickSample = RanchClickSamples[sound] or "ClickPurchase"
	if Sound then
		Sound:PlaySample(LastClickSample, false)
	end
end

-- The ranch was initialised: its resources may be loaded.
function UploadGardenResource()
	GardenResourcesUploaded = true
end
