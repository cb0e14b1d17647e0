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

-- The ranch hand's round: he fetches the bucket, carries it round a loop of
-- eight legs (up, up-right, right, down-right, down, down-left, left,
-- up-left, so that he is seen with it in every direction), puts it back in
-- the tool store and rests a little.
VurirRound = {
	{ 137, 421 }, { 245, 493 }, { 353, 493 }, { 461, 421 },
	{ 461, 325 }, { 353, 253 }, { 245, 253 }, { 137, 325 },
}

-- With a flower bed bought he waters it every other time: he fetches the
-- watering can, waters and puts the can back.
VurirWaters = true

-- The flower bed's object for each style of the purchase (Purchases.xml).
VurirFlowerbeds = { "FlowerbedP1Mex", "FlowerbedP2Eur", "FlowerbedP3Amer" }

-- Every third turn he does something else, among what he can do now.
VurirTurn = 0

local function VurirChoice(lp)
	local choices = {}
	if lp:CanRunBehaviour("FeedDog") then
		table.insert(choices, function() LP_RunFeedDog("") end)
	end
	if lp:CanRunBehaviour("PlayButterfly") then
		table.insert(choices, function() LP_PlayButterfly("") end)
	end
	if lp:CanRunBehaviour("TalkPhone") then
		table.insert(choices, function() LP_RunTalkPhone("TalkPhone" .. math.random(1, 10)) end)
	end
	if LP_GetPurchaseProgress("Dartboard") > 0 then
		table.insert(choices, function() LP_RunDarts("PlayDarts" .. math.random(1, 10), "") end)
	end
	if #choices == 0 then
		return false
	end
	choices[math.random(1, #choices)]()
	return true
end

function Vurir_Logic()
	local lp = GetPers("Vurir")
	if not lp then
		return
	end
	VurirTurn = VurirTurn + 1
	if VurirTurn % 3 == 0 and VurirChoice(lp) then
		lp:Wait(2.0)
		return
	end
	local bed = VurirFlowerbeds[LP_GetPurchaseProgress("Flowerbed")]
	if bed and VurirWaters then
		VurirWaters = false
		-- The bed of the style bought, by name: right after a purchase the
		-- ranch may not show it yet, and he goes all the same.
		LP_RunWatercan(bed)
		lp:Wait(2.0)
		return
	end
	VurirWaters = true
	lp:AddTakeAction("Vedro")
	for _, p in ipairs(VurirRound) do
		LP_WalkTo(IPoint(p[1], p[2]), -1, 1.0)
	end
	lp:AddDropAction("Vedro")
	lp:Wait(2.0)
end
