-- The cut-scene of mults.xml: a sun rising over the hills, two birds crossing
-- the sky, markers turning over the fields, and a caption for each scene.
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

	-- The quiet moment hides the actors; they come back with the next scene.
	Meadow.Actors.layer.isVisible = scenes[scene] ~= 30
	if scenes[scene] == 30 and inScene < dt then
		Meadow.Sky.glow:Do("Finish")
	elseif scene == 1 and inScene < dt then
		Meadow.Sky.glow:Do("Reset")
	end
end
