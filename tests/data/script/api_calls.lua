-- Calls every bound name once with fitting arguments and once with arguments
-- that fit no signature. The results go to api_failures and api_checked.
api_checked = {}
local failures = {}
local overload = "No matching overload found, candidates:"

local function right(label, f, ...)
  api_checked[label] = true
  local ok, result = pcall(f, ...)
  if not ok then failures[#failures + 1] = label .. " (right): " .. tostring(result) end
  return result
end

local function wrong(label, f, ...)
  api_checked[label] = true
  local ok, err = pcall(f, ...)
  if ok or type(err) ~= "string" or err:find(overload, 1, true) ~= 1 then
    failures[#failures + 1] = label .. " (wrong): " .. tostring(err)
  end
end

-- Spline
local s = right("Spline", Spline)
wrong("Spline", Spline, 1)
right("addKey", s.addKey, s, 0) right("addKey", s.addKey, s, 10) right("addKey", s.addKey, s, 20)
wrong("addKey", s.addKey, s, "x")
right("CalculateGradient", s.CalculateGradient, s, false)
wrong("CalculateGradient", s.CalculateGradient, s)
right("getFrame", s.getFrame, s, 1, 0.5)
wrong("getFrame", s.getFrame, s, 1)
right("getGlobalFrame", s.getGlobalFrame, s, 0.25)
wrong("getGlobalFrame", s.getGlobalFrame, s, {})
right("getGradient", s.getGradient, s, 0, 0.5)
wrong("getGradient", s.getGradient, s, "a", "b")
right("getSectors", s.getSectors, s)
wrong("getSectors", s.getSectors, s, 1)
spline_frame = s:getGlobalFrame(0.25)
spline_sectors = s:getSectors()
right("Clear", s.Clear, s)
wrong("Clear", s.Clear, s, 1)
spline_cleared = s:getSectors()
spline_empty_frame = s:getFrame(5, 0.5)   -- no keys: a defined value, no crash

-- IPoint and Color
local p = right("IPoint", IPoint, 3, 4)
wrong("IPoint", IPoint, 3)
local c = right("Color", Color, 1, 2, 3, 4)
right("Color", Color, 1, 2, 3)
wrong("Color", Color, "red")

-- Message
local m = right("Message", Message, "Show")
right("Message", Message, "Show", "a")
right("Message", Message, "Show", 5)
right("Message", Message, "Show", "a", 5)
wrong("Message", Message)
wrong("Message", Message, 5)
right("is", m.is, m, "Show") right("is", m.is, m, "Show", "")
wrong("is", m.is, m, 1, 2, 3)
local vars = right("getVariables", m.getVariables, m)
wrong("getVariables", m.getVariables, m, 1)
right("getIntegerParam", m.getIntegerParam, m)
wrong("getIntegerParam", m.getIntegerParam, m, 1)
right("getData", m.getData, m)
wrong("getData", m.getData, m, true)
right("setTargetLayer", m.setTargetLayer, m, "Menu")
wrong("setTargetLayer", m.setTargetLayer, m)
right("getTargetLayer", m.getTargetLayer, m)
wrong("getTargetLayer", m.getTargetLayer, m, "x")
right("getPublisher", m.getPublisher, m)
wrong("getPublisher", m.getPublisher, m, "x")

-- VariableSet
local v = right("VariableSet", VariableSet)
wrong("VariableSet", VariableSet, 1)
right("setBool", v.setBool, v, "b", true)       wrong("setBool", v.setBool, v, "b")
right("setInt", v.setInt, v, "i", 3)            wrong("setInt", v.setInt, v, "i", "three")
right("setFloat", v.setFloat, v, "f", 0.5)      wrong("setFloat", v.setFloat, v, 0.5)
right("setString", v.setString, v, "s", "str")  wrong("setString", v.setString, v, "s", {})
right("setColor", v.setColor, v, "c", c)        wrong("setColor", v.setColor, v, "c", 5)
right("setPoint", v.setPoint, v, "p", p)        wrong("setPoint", v.setPoint, v, "p", c)
right("getBool", v.getBool, v, "b")             wrong("getBool", v.getBool, v)
right("getInt", v.getInt, v, "i")               wrong("getInt", v.getInt, v, 1, 2)
right("getFloat", v.getFloat, v, "f")           wrong("getFloat", v.getFloat, v)
right("getString", v.getString, v, "s")         wrong("getString", v.getString, v)
right("getColor", v.getColor, v, "c")           wrong("getColor", v.getColor, v)
right("getPoint", v.getPoint, v, "p")           wrong("getPoint", v.getPoint, v)
right("setWidget", v.setWidget, v, "w", nil)    wrong("setWidget", v.setWidget, v, "w", 5)
widget_nil = (right("getWidget", v.getWidget, v, "w") == nil)
wrong("getWidget", v.getWidget, v)
right("findName", v.findName, v, "s")           wrong("findName", v.findName, v)
right("eraseName", v.eraseName, v, "s")         wrong("eraseName", v.eraseName, v)
right("reset", v.reset, v)                      wrong("reset", v.reset, v, 1)
local ok, err = pcall(v.getInt, v, "never set")
vars_bad_get = err

-- free functions
right("SetMaxFps", SetMaxFps, 30)                 wrong("SetMaxFps", SetMaxFps)
right("SetCustomCursor", SetCustomCursor, true)   wrong("SetCustomCursor", SetCustomCursor, "yes")
right("ResetSplash", ResetSplash)                 wrong("ResetSplash", ResetSplash, 1)
right("getPeriod", getPeriod, 7.5, 2)             wrong("getPeriod", getPeriod, 7.5)
right("ease", ease, 0.5, 0, 0)                    wrong("ease", ease, 0.5)
right("lerp", lerp, 10, 20, 0.25)                 wrong("lerp", lerp, 10, 20)
right("SetWindowedMode", SetWindowedMode)         wrong("SetWindowedMode", SetWindowedMode, 1)
right("SetFullscreenMode", SetFullscreenMode)     wrong("SetFullscreenMode", SetFullscreenMode, 1)
right("LoadEffects", LoadEffects, "fx.xml")       wrong("LoadEffects", LoadEffects)
right("CloseApplication", CloseApplication)       wrong("CloseApplication", CloseApplication, 1)
right("ReleaseResource", ReleaseResource, "id")   wrong("ReleaseResource", ReleaseResource)
right("ReleaseResourceGroup", ReleaseResourceGroup, "g") wrong("ReleaseResourceGroup", ReleaseResourceGroup, 1, 2)
right("UploadResource", UploadResource, "id")     wrong("UploadResource", UploadResource)
right("UploadResourceGroup", UploadResourceGroup, "g")   wrong("UploadResourceGroup", UploadResourceGroup)
right("LoadResource", LoadResource, "r.xml")      wrong("LoadResource", LoadResource, {})
right("LoadText", LoadText, "t.xml")              wrong("LoadText", LoadText)

-- Sound
right("PlaySample", Sound.PlaySample, Sound, "no such sound", false)
wrong("PlaySample", Sound.PlaySample, Sound, "no such sound")
right("PlayTrack", Sound.PlayTrack, Sound, "no such track", true, 1)
wrong("PlayTrack", Sound.PlayTrack, Sound, "t")
right("SetSoundVolume", Sound.SetSoundVolume, Sound, 50)     wrong("SetSoundVolume", Sound.SetSoundVolume, Sound)
right("SetMusicVolume", Sound.SetMusicVolume, Sound, 50)     wrong("SetMusicVolume", Sound.SetMusicVolume, Sound, "x")
right("SetAmbienceVolume", Sound.SetAmbienceVolume, Sound, 50) wrong("SetAmbienceVolume", Sound.SetAmbienceVolume, Sound)
right("Stop", Sound.Stop, Sound)                             wrong("Stop", Sound.Stop, Sound, 1)
sound_stop_missing = right("StopSample", Sound.StopSample, Sound, -1)
wrong("StopSample", Sound.StopSample, Sound)
right("SetPause", Sound.SetPause, Sound, false)              wrong("SetPause", Sound.SetPause, Sound)
right("SetPauseSample", Sound.SetPauseSample, Sound, -1, true) wrong("SetPauseSample", Sound.SetPauseSample, Sound, -1)
right("Fade", Sound.Fade, Sound, 2, 0)                       wrong("Fade", Sound.Fade, Sound, 2)
right("FadeSample", Sound.FadeSample, Sound, 2, 0)           wrong("FadeSample", Sound.FadeSample, Sound)
right("FadeOutTrack", Sound.FadeOutTrack, Sound, 1)          wrong("FadeOutTrack", Sound.FadeOutTrack, Sound)
right("FadeInTrack", Sound.FadeInTrack, Sound, "no such track", 1, false) wrong("FadeInTrack", Sound.FadeInTrack, Sound, "t")
right("FadeOutAllSample", Sound.FadeOutAllSample, Sound, 1)  wrong("FadeOutAllSample", Sound.FadeOutAllSample, Sound)
right("ChangeTrack", Sound.ChangeTrack, Sound, "no such track", 2) wrong("ChangeTrack", Sound.ChangeTrack, Sound, 2)

-- Message queue and timed jobs
right("putMessage", messageManager.putMessage, messageManager, Message("FromScript"))
wrong("putMessage", messageManager.putMessage, messageManager, "FromScript")
right("ClearAll", messageManager.ClearAll, messageManager)
wrong("ClearAll", messageManager.ClearAll, messageManager, 1)
local job = right("doString", timeMachine.doString, timeMachine, "job_ran = true", 0)
wrong("doString", timeMachine.doString, timeMachine, "x")
right("doMessage", timeMachine.doMessage, timeMachine, Message("Later"), 1000000)
wrong("doMessage", timeMachine.doMessage, timeMachine, "Later", 1)
right("getState", timeMachine.getState, timeMachine, job)    wrong("getState", timeMachine.getState, timeMachine)
right("cancelJob", timeMachine.cancelJob, timeMachine, job)  wrong("cancelJob", timeMachine.cancelJob, timeMachine, "x")

api_failures = table.concat(failures, "\n")
