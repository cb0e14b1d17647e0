/*
 * Runs one movie: Load turns an XML file into objects and starts its script, Advance cuts elapsed
 * time into steps, and Draw shows the objects as the last step left them. A step moves the time
 * line, then takes each object through its interpolator, its Update and its script function, in
 * that order. Pictures hold plain texture pointers got from the resources, so the objects are
 * deleted before the resources are cleared. A movie that does not loop empties itself one step
 * after reaching its duration.
 */
#include "gui/MoviePlayerMovie.h"

#include "gui/GuiServices.h"
#include "core/DiskIndex.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Xml.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>

namespace {

void LogProblem(const std::string& text)
{
	GUI::services().LogError(text);
}

} // namespace

MoviePlayerMovie::MoviePlayerMovie()
	: lua(OpenMovieScriptState())
{
}

MoviePlayerMovie::~MoviePlayerMovie()
{
	Release();
	if (lua != nullptr) {
		lua_close(lua);
	}
}

void MoviePlayerMovie::ClearObjects()
{
	for (MoviePlayerObject* o : objects) {
		delete o;
	}
	objects.clear();
}

void MoviePlayerMovie::Release()
{
	ClearObjects();
	resources.Clear();
	objects.shrink_to_fit();
}

void MoviePlayerMovie::ResetObjects()
{
	// Time stays where it is, but the interpolators go back to fraction -1, so the next step fires
	// again the triggers from the start up to that time.
	for (MoviePlayerObject* o : objects) {
		o->Reset();
	}
}

MoviePlayerObject* MoviePlayerMovie::FindObject(const std::string& id) const
{
	for (MoviePlayerObject* o : objects) {
		if (o->id == id) {
			return o;
		}
	}
	return nullptr;
}

bool MoviePlayerMovie::ObjectPosition(const std::string& id, FPoint& point) const
{
	const MoviePlayerObject* o = FindObject(id);
	if (o == nullptr) {
		return false;
	}
	// This is where DrawAt puts the object's centre point at scale 1: a Lua offset of 5, a channel
	// value of 100 and a movie x of 20 give 85.
	const float f = o->interpolator->currentFraction;
	point = FPoint(o->lua.x + o->interpolator->x.Value(f) - static_cast<float>(x),
		o->lua.y + o->interpolator->y.Value(f) - static_cast<float>(y));
	return true;
}

void MoviePlayerMovie::Load(const std::string& file)
{
	Xml::TiXmlDocument doc;
	if (!GUI::services().LoadXml(doc, file)) {
		return; // the file layer has said why
	}
	path = file;
	time = 0.0f;
	timeFraction = 0.0f;
	ClearObjects();
	resources.Clear();
	luaNotReady = true;
	hasLua = false;
	active = true;

	TiXmlElement* root = doc.RootElement();
	if (root == nullptr || root->ValueStr() != "movie") {
		LogProblem("Movie " + file + ": the root element is not \"movie\"; the movie is empty");
		return;
	}
	const std::string where = "Movie " + file;

	TiXmlElement* resourceList = root->FirstChildElement("Resources");
	if (resourceList == nullptr) {
		LogProblem(where + " has no \"Resources\"");
	}
	resources.Read(resourceList, where);

	float length = 0.0f;
	if (Core::ScanFloat(root->Attribute("duration"), length) && std::isfinite(length)) {
		duration = length;
		ReadIntAttribute(root, "x", x);
		ReadIntAttribute(root, "y", y);
		ReadIntAttribute(root, "width", width);
		ReadIntAttribute(root, "height", height);
		ReadIntAttribute(root, "frameCount", frameCount);
	} else {
		duration = 0.0f;
		LogProblem(where + " has no usable \"duration\"; its time line has no length");
	}
	if (frameCount < 2) {
		LogProblem(where + " has " + std::to_string(frameCount)
			+ " frames; every key and trigger sits at the start of its time line");
	}

	TiXmlElement* objectList = root->FirstChildElement("objects");
	if (objectList == nullptr) {
		LogProblem(where + " has no \"objects\"");
	} else {
		for (TiXmlElement* e = objectList->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
			std::string problem;
			// Needs the frame count and resources read above. Null with an empty problem means an
			// element of another kind, passed over silently.
			if (MoviePlayerObject* o = CreateMoviePlayerObject(e, frameCount, resources, where, problem)) {
				objects.push_back(o);
			} else if (!problem.empty()) {
				LogProblem(where + ": " + problem + "; the object is skipped");
			}
		}
	}

	const std::string script = GetXmlAttributeString(root, "bindedLua");
	if (!script.empty()) {
		BindScript(script);
	}
	// With a duration above 0 and no pause, this step of no length places the objects at time 0
	// and fires their triggers there, before the first Draw.
	Advance(0.0f);
}

void MoviePlayerMovie::BindScript(const std::string& file)
{
	// Set even if the script then fails; Step also waits for luaNotReady to become false, which
	// takes a successful run of both the file and "Init".
	hasLua = true;
	if (lua == nullptr) {
		return;
	}
	const int top = lua_gettop(lua);
	// The movie's script is read from the folder on disk, not from the packs.
	const std::string diskName = FindDiskPath(file);
	if (luaL_loadfile(lua, diskName.empty() ? file.c_str() : diskName.c_str()) != LUA_OK
		|| lua_pcall(lua, 0, 0, 0) != LUA_OK) {
		LogProblem("Movie " + path + ": its script " + file + " did not run: " + Core::TakeLuaErrorText(lua));
		lua_settop(lua, top);
		return;
	}
	lua_getglobal(lua, "Init");
	if (lua_pcall(lua, 0, 0, 0) != LUA_OK) {
		LogProblem("Movie " + path + ": \"Init\" of its script " + file + " failed: " + Core::TakeLuaErrorText(lua));
		lua_settop(lua, top);
		return;
	}
	lua_settop(lua, top);
	luaNotReady = false;
}

void MoviePlayerMovie::CallObjectFunction(MoviePlayerObject& object)
{
	// The error flag keeps a broken function from being logged at every step;
	// MoviePlayerObject::Reset clears it.
	if (object.luaFunction.empty() || object.luaError || lua == nullptr) {
		return;
	}
	// The function computes the values afresh at every step.
	object.lua = MoviePlayerLuaObject();
	object.lua.id = object.id;
	std::string error;
	if (!CallMovieObjectFunction(lua, object.luaFunction, object.lua, timeFraction, error)) {
		object.luaError = true;
		LogProblem("Movie " + path + ": the function " + object.luaFunction + " of object \"" + object.id
			+ "\" failed and is not called again until the scene starts again: " + error);
	}
}

void MoviePlayerMovie::Advance(float dt)
{
	if (paused || !std::isfinite(dt)) {
		return;
	}
	if (dt <= kLongAdvance) {
		Step(dt);
		return;
	}
	// A stopping movie ends on its last step, which the caller must see
	// before the next step empties the movie; a looping one runs at most
	// kMaxSteps steps, whatever time it is given.
	int budget = kMaxSteps;
	// An advance of 0.11 runs five steps of 0.02 and leaves about 0.01 for the last Step. On an
	// early return the rest of dt is dropped.
	while (dt > kStep) {
		Step(kStep);
		dt -= kStep;
		if (!active || (!looped && time == duration) || --budget <= 0) {
			return;
		}
	}
	Step(dt);
}

void MoviePlayerMovie::Step(float dt)
{
	if (!active) {
		return;
	}
	// The end is handled one step late, so that Draw can show the last position. The exact
	// comparison works because the clamp below sets time to duration itself; a duration of 0 meets
	// it at once.
	if (time == duration && !paused) {
		time = 0.0f;
		timeFraction = 0.0f;
		if (!looped) {
			active = false;
			ClearObjects();
			resources.Clear();
			return;
		}
	}
	time += dt;
	if (time > duration) {
		time = duration;
	}
	timeFraction = duration > 0.0f ? time / duration : 0.0f;

	const bool callLua = hasLua && !luaNotReady;
	for (MoviePlayerObject* o : objects) {
		// The interpolator goes first: Update reads the channels at the fraction it sets, and a
		// "start" or "stop" trigger takes effect in the same step.
		o->interpolator->Step(timeFraction);
		o->Update(dt);
		if (callLua) {
			CallObjectFunction(*o);
		}
	}
}

void MoviePlayerMovie::Draw(float scale)
{
	if (!active) {
		return;
	}
	GUI::Services& s = GUI::services();
	const bool scaled = scale != 1.0f;
	if (scaled) {
		s.PushMatrix();
		// Moves the centre to the origin, scales, and moves it back: at width 800 and scale 0.5, x
		// = 0 lands on 200 and x = 400 stays.
		s.Translate(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f, 0.0f);
		s.Scale(scale, scale, 1.0f);
		s.Translate(-static_cast<float>(width) / 2.0f, -static_cast<float>(height) / 2.0f, 0.0f);
	}
	for (MoviePlayerObject* o : objects) {
		o->DrawAt(static_cast<float>(-x), static_cast<float>(-y));
	}
	if (scaled) {
		s.PopMatrix();
	}
}
