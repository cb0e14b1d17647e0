// One scene of a clip: a key-framed movie on a fixed time line. Its objects
// move along their channels, fire their triggers and may be driven further
// by functions of the movie's own Lua script, which runs in a Lua state of
// the movie's own (apart from the program's).
#pragma once

#include "core/Types.h"
#include "gui/MoviePlayerObjects.h"
#include "gui/MoviePlayerResources.h"

#include <string>
#include <vector>

struct lua_State;

class MoviePlayerMovie
{
public:
	// Steps of a long advance, in seconds.
	static constexpr float kStep = 0.02f;
	// An advance longer than this is cut into steps of kStep.
	static constexpr float kLongAdvance = 0.1f;
	// The most steps one advance runs (ten seconds of the time line).
	static constexpr int kMaxSteps = 500;

	// Opens the movie's Lua state.
	MoviePlayerMovie();
	// Releases everything and closes the Lua state.
	~MoviePlayerMovie();
	MoviePlayerMovie(const MoviePlayerMovie&) = delete;
	MoviePlayerMovie& operator=(const MoviePlayerMovie&) = delete;

	// Reads a movie file. A file that cannot be read changes nothing; any
	// other makes the movie active, emptied first.
	void Load(const std::string& path);
	// Deletes the objects and the resources.
	void Release();
	// Draws every object, the picture scaled about its centre.
	void Draw(float scale);
	// Advances the time line: steps of kStep when dt is above kLongAdvance,
	// else one step. Nothing while paused. A long advance stops at the end
	// of a movie that does not loop.
	void Advance(float dt);
	// The position of the first object of the id: its Lua offset plus its
	// "x" and "y" channels less the movie's offset, at the object's current
	// fraction. False (point untouched) when no object has the id.
	bool ObjectPosition(const std::string& id, FPoint& point) const;

	void ResetObjects();
	void ClearObjects();

	// The first object of an id (null when none).
	MoviePlayerObject* FindObject(const std::string& id) const;
	lua_State* LuaState() const { return lua; }
	const std::string& Path() const { return path; }

	bool active = false;
	MoviePlayerResources resources;
	std::vector<MoviePlayerObject*> objects;
	float duration = 0.0f;
	float time = 0.0f;
	float timeFraction = 0.0f;
	int x = 0;
	int y = 0;
	int width = 800;
	int height = 600;
	int frameCount = 0;
	bool paused = true;
	bool luaNotReady = true;
	bool hasLua = false;
	bool looped = false;

private:
	void Step(float dt);
	void BindScript(const std::string& file);
	void CallObjectFunction(MoviePlayerObject& object);

	lua_State* lua = nullptr;
	std::string path;
};

// The movie's Lua state: the standard libraries, the binding layer and the
// class "Object" (MoviePlayerLuaObject: "x", "y", "xZoom", "yZoom", "angle"
// read-write, "id" read-only). The caller closes it.
lua_State* OpenMovieScriptState();

// Calls the global function `name` with the values as an "Object" (by
// reference: the function's assignments reach them) and the fraction. False,
// with the error's text, when the call fails.
bool CallMovieObjectFunction(lua_State* L, const std::string& name, MoviePlayerLuaObject& values, float fraction,
	std::string& error);
