-- The intro movie: a cross-fade under the black cover brings it up, the
-- movie plays with its subtitles, and the skip button or the movie's end
-- fades back to the game's first layer.

LoadText("periphery/texts.xml")

local function Cross(values)
	local p = VariableSet()
	for key, value in pairs(values) do
		p:setString(key, value)
	end
	kernel:addController(controlFactory:Create("CrossFade", p))
end

local introLeaving = false

function OpenIntro()
	introLeaving = false
	Cross({ Layer1 = "IntroMovie", EndHandler = "IntroShown" })
end

function IntroShown()
end

function IntroClosed()
end

local function LeaveIntro()
	if introLeaving then
		return
	end
	introLeaving = true
	GUI:getLayer("IntroMovie"):getWidget("movie"):AcceptMessage(Message("StartFade"))
	Cross({ Layer1 = "Main", Layer2 = "GameDemo", EndHandler = "IntroClosed" })
end

function IntroMessage(message)
	local name = message:getPublisher()
	local data = message:getData()
	if message:is("Layer", "Init") then
		GUI:getLayer("IntroMovie"):getWidget("movie"):AcceptMessage(Message("Play"))
	elseif (name == "SkipButton" and data == "press") or name == "FinishMovie" then
		LeaveIntro()
	end
end
