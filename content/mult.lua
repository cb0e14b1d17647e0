-- The cut-scene of mults.xml: a sun rising over the hills, two birds crossing
-- the sky, markers turning over the fields, and a caption for each scene.
-- The storm's scenes (captions 7 to 10) have a weather of their own: clouds
-- that gather and darken the sky, the big tree in the wind, the night with
-- rain and lightning, and the clear morning after it.
-- Objects are reached as Meadow.<layer>.<object>, layers as
-- Meadow.<layer>.layer.

local time = 0
local sceneLength = 5
-- The scenes shown one after another, and where their captions stand. A
-- story's scene (cutscene/cutscene.lua sets `CutSceneScenes`) shows its own
-- captions once and stays on the last; the morning in the valley loops.
local morning = {1, 2, 3, 30}
local scenes = morning
local loops = true
local captionX, captionY = 400, 348

local function Place(object, x, y)
	object.x = x
	object.y = y
end

-- The storm's scenes by caption.
local storm = { [7] = "gather", [8] = "wind", [9] = "night", [10] = "after" }
-- When the lightning strikes in the night's scene (seconds into it).
local strikes = { 0.8, 2.3, 3.6 }

local function Hide(...)
	for _, object in ipairs({...}) do
		object.isVisible = false
	end
end

-- The weather of the scene with the caption `caption`, `inScene` seconds
-- into it; false when the scene has none (a clear sky).
local function Weather(caption, inScene)
	local sky, hills, weather = Meadow.Sky, Meadow.Hills, Meadow.Weather
	local kind = storm[caption]
	if not kind then
		Hide(sky.night, sky.cloud1, sky.cloud2, sky.cloud3, hills.tree, weather.rain1, weather.rain2, weather.bolt,
			weather.flash)
		sky.sun.isVisible = true
		sky.glow.isVisible = true
		return false
	end
	local share = inScene / sceneLength
	-- How dark the sky is, and how far the clouds have come in.
	local dark, clouds = 0, 1
	if kind == "gather" then
		dark, clouds = 0.45 * share, share
	elseif kind == "wind" then
		dark = 0.5
	elseif kind == "night" then
		dark = 0.82
	else
		dark, clouds = 0.3 * (1 - share), 1 - share
	end
	sky.night.isVisible = true
	sky.night.color = Color(14, 18, 40, math.floor(255 * dark))
	Place(sky.night, 250, 170)
	local drift = 30 * math.sin(time * 0.4)
	local cloudsShown = clouds > 0.02
	for k, cloud in ipairs({ sky.cloud1, sky.cloud2, sky.cloud3 }) do
		cloud.isVisible = cloudsShown
		local from = 620 + 120 * k
		local at = ({ 110, 300, 450 })[k] + drift * (k % 2 == 0 and -1 or 1)
		Place(cloud, from + (at - from) * clouds, ({ 280, 300, 265 })[k])
	end
	-- The sun hides in the night; the morning after it climbs again.
	sky.sun.isVisible = kind ~= "night"
	sky.glow.isVisible = kind ~= "night"
	if kind == "after" then
		Place(sky.sun, 110 + 80 * share, 120 + 90 * share)
		Place(sky.glow, sky.sun.x, sky.sun.y)
	end
	-- The big tree on the hill bends in the wind and stands.
	hills.tree.isVisible = true
	Place(hills.tree, 330, 150)
	local gust = (kind == "wind" or kind == "night") and 4 or 0
	hills.tree.angle = gust * math.sin(time * 2.6)
	-- Rain falls in the wind and the night, in two sheets one above the other.
	local raining = kind == "wind" or kind == "night"
	weather.rain1.isVisible = raining
	weather.rain2.isVisible = raining
	if raining then
		local fall = (time * (kind == "night" and 420 or 260)) % 340
		Place(weather.rain1, 250 - fall * 0.25, 170 - fall)
		Place(weather.rain2, 250 + (340 - fall) * 0.25, 510 - fall)
	end
	-- The lightning: a bolt and a flash that fades within a third of a second.
	local flash = 0
	if kind == "night" then
		for _, at in ipairs(strikes) do
			local since = inScene - at
			if since >= 0 and since < 0.35 then
				flash = math.max(flash, 1 - since / 0.35)
			end
		end
	end
	weather.flash.isVisible = flash > 0
	weather.flash.color = Color(235, 235, 255, math.floor(150 * flash))
	Place(weather.flash, 250, 170)
	weather.bolt.isVisible = flash > 0.4
	Place(weather.bolt, 190, 230)
	return true
end

function AnimationInit()
	SetSpeed(4)
	Meadow.Hills.shade.color = Color(24, 60, 28, 150)
	Meadow.Actors.follower:Do("Nothing")
	Meadow.Sky.sun:Do("Additive")
end

function AnimationReset()
	time = 0
	scenes = CutSceneScenes or morning
	loops = CutSceneScenes == nil
	SetIdTextScene(scenes[1], captionX, captionY)
	SetAlpha(0)
	Meadow.Actors.layer.isVisible = true
	Meadow.Sky.glow:Do("Reset")
	AnimationDo(0)
end

function AnimationDo(dt)
	time = time + dt
	local cycle = sceneLength * #scenes
	local t = loops and time % cycle or math.min(time, cycle - 0.001)
	local scene = math.floor(t / sceneLength) + 1
	local inScene = t - (scene - 1) * sceneLength

	-- The caption fades in and out within its scene.
	SetIdTextScene(scenes[scene], captionX, captionY)
	local fade = math.min(1, inScene / 0.6, (sceneLength - inScene) / 0.6)
	if not loops and scene == #scenes then
		fade = math.min(1, inScene / 0.6)
	end
	SetAlpha(math.floor(255 * math.max(0, fade)))

	-- The sun rises along an arc over the whole cycle.
	local rise = t / cycle
	Place(Meadow.Sky.sky, 250, 170)
	Place(Meadow.Sky.sun, 120 + 260 * rise, 90 + 190 * math.sin(math.pi * 0.5 * rise + 0.3))
	Place(Meadow.Sky.glow, Meadow.Sky.sun.x, Meadow.Sky.sun.y)
	Meadow.Sky.sun.scale = 1 + 0.05 * math.sin(time * 2)

	-- The hills sway a little; the shade lies along the bottom edge.
	local hills = Meadow.Hills.layer
	hills.x = 4 * math.sin(time * 0.3)
	Place(Meadow.Hills.hills, 250, 90)
	Place(Meadow.Hills.shade, 250, 18)

	-- Two birds cross the sky, the second one mirrored and smaller.
	local bird = Meadow.Actors.bird
	Place(bird, -40 + (t * 70) % 580, 230 + 18 * math.sin(time * 2.2))
	bird.angle = 8 * math.sin(time * 2.2 + 1)
	local follower = Meadow.Actors.follower
	Place(follower, 540 - (t * 55) % 580, 270 + 12 * math.sin(time * 1.7))
	follower.scale = 0.7
	follower.scaleX = -1

	-- Markers over the fields turn by themselves.
	Place(Meadow.Actors.marker, 110, 60)
	Place(Meadow.Actors.beacon, 390, 70)
	Meadow.Actors.beacon.scale = 1.3

	-- The quiet moment hides the actors, and so does the storm but for its
	-- morning after; they come back with the next scene.
	local stormy = Weather(scenes[scene], inScene)
	Meadow.Actors.layer.isVisible = scenes[scene] ~= 30 and (not stormy or storm[scenes[scene]] == "after")
	if scenes[scene] == 30 and inScene < dt then
		Meadow.Sky.glow:Do("Finish")
	elseif scene == 1 and inScene < dt then
		Meadow.Sky.glow:Do("Reset")
	end
end
