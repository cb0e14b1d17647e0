// Movies of the clip player: the time line and its steps, triggers, how an
// object is drawn from its channels, the frame stepper, the movie's own Lua
// script, and movie files with missing or bad parts.
#include "EffectTestSupport.h"
#include "MovieTestSupport.h"

#include "gui/MoviePlayerMovie.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <cmath>

namespace {

using movietest::Keys;
using movietest::MovieXml;
using movietest::NoFrames;
using movietest::ObjectXml;

// A global that is missing, or holds something that is not a number, reads as 0, so an expected 0
// would not prove that the script ran.
double LuaNumber(lua_State* L, const char* name)
{
	lua_getglobal(L, name);
	const double v = lua_tonumber(L, -1);
	// The pop takes off the value that lua_getglobal pushed, so the movie's Lua stack is as deep
	// after the call as before it.
	lua_pop(L, 1);
	return v;
}

bool LuaNil(lua_State* L, const char* name)
{
	lua_getglobal(L, name);
	const bool nil = lua_isnil(L, -1);
	lua_pop(L, 1);
	return nil;
}

std::string LuaText(lua_State* L, const char* name)
{
	lua_getglobal(L, name);
	const char* s = lua_tostring(L, -1);
	// The text is copied before the pop, because Lua guarantees the pointer only while the value
	// is on the stack. A nil global gives a null pointer, which must not reach the std::string
	// constructor.
	const std::string text = s != nullptr ? s : "";
	lua_pop(L, 1);
	return text;
}

class Movies : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A skip in SetUp also keeps the test body from running, so the bodies can rely on a
		// render window.
		if (!guitest::EnsureRenderWindow()) {
			GTEST_SKIP() << "no offscreen GL";
		}
	}

	// Writes the movie file and loads it; the movie then starts as its
	// scene would.
	void Load(const std::string& text, const std::string& script = "")
	{
		// The script goes to disk before the movie is loaded, and a movie that wants it must name
		// it with bindedLua='movie.lua'.
		if (!script.empty()) {
			filestest::WriteFile("movie.lua", script);
		}
		filestest::WriteFile("movie.xml", text);
		movie.Load("movie.xml");
		Start();
	}

	// Used after a load and again to replay a loaded movie. The file is not read again, but
	// ResetObjects arms the frame 0 triggers and lets failed script functions be called once more.
	void Start()
	{
		movie.time = 0.0f;
		movie.timeFraction = 0.0f;
		movie.ResetObjects();
		movie.paused = false;
	}

	// The resource id is fixed to "sun", so a movie with these pictures needs SunTexture() among
	// its resources or the pictures are skipped.
	std::string Picture(const std::string& id, const std::map<std::string, std::string>& channels = {},
		const std::string& triggers = "", const std::string& attributes = "")
	{
		return ObjectXml("picture", id, "sun", channels, triggers, attributes);
	}

	std::string SunTexture() const
	{
		return "<texture id='sun' path='" + movietest::ClipPicture("sun.png") + "'/>";
	}

	// Members are destroyed in reverse order: the movie goes first, while the recorder, the
	// services and the scratch folder still exist.
	filestest::ScratchFolder folder;
	guitest::ServicesScope scope;
	effecttest::TextureRecorder particleTextures;
	MoviePlayerMovie movie;
};

} // namespace

TEST_F(Movies, LongAdvancesRunInStepsOfTwentyMilliseconds)
{
	// The animation has no frames to show; it is there so that its luaFunction runs once a step
	// and counts the steps. It carries pingpong because an animation without that attribute is
	// skipped.
	Load(MovieXml("duration='2' frameCount='51' bindedLua='movie.lua'",
		     ObjectXml("animation", "a", "none", {}, "", "pingpong='false' luaFunction='Count'"), NoFrames("none")),
		"steps = 0\nfunction Init() end\nfunction Count(object, fraction) steps = steps + 1 end\n");
	ASSERT_FALSE(movie.luaNotReady);

	movie.Advance(0.25f); // twelve steps of 0.02 and one of about 0.01
	EXPECT_EQ(13, LuaNumber(movie.LuaState(), "steps"));
	EXPECT_NEAR(0.25f, movie.time, 1e-5f);
	EXPECT_NEAR(0.125f, movie.timeFraction, 1e-5f);
	// An advance of 0.1 raises the count by one, from 13 to 14, so it runs as a single step
	// although it is longer than 0.02.
	movie.Advance(0.1f);
	EXPECT_EQ(14, LuaNumber(movie.LuaState(), "steps"));

	movie.paused = true;
	// While paused, neither the script nor the clock moves: the time stays at 0.25 + 0.1 = 0.35.
	movie.Advance(0.5f);
	EXPECT_EQ(14, LuaNumber(movie.LuaState(), "steps"));
	EXPECT_NEAR(0.35f, movie.time, 1e-5f);
}

TEST_F(Movies, TriggersFireAtTheirFramesAndFrameZeroOnlyAfterAReset)
{
	// 11 frames over one second: frame 5 is at 0.5 s. Steps of 1/16 s.
	Load(MovieXml("duration='1' frameCount='11'",
		     Picture("first", {}, "<trigger t='0' command='hide'/><trigger t='10' command='show'/>")
		         + Picture("middle", {}, "<trigger t='5' command='hide'/><trigger t='5' command='unknown'/>"),
		     SunTexture()));
	ASSERT_EQ(2u, movie.objects.size());
	MoviePlayerObject* first = movie.objects[0];
	MoviePlayerObject* middle = movie.objects[1];
	// The hide at frame 0 has not fired yet: loading and resetting leave the object visible until
	// the first step.
	EXPECT_TRUE(first->visible);

	movie.Advance(0.0625f);
	EXPECT_FALSE(first->visible) << "frame 0 fires on the first step";
	// Seven steps reach 0.4375, just short of 0.5. Sixteenths add up exactly in binary floating
	// point, so the eighth step lands on the trigger time with no rounding, and the sixteenth on
	// exactly 1.
	for (int i = 2; i <= 7; ++i) movie.Advance(0.0625f);
	EXPECT_TRUE(middle->visible);
	movie.Advance(0.0625f);
	// The unknown command at the same frame does not undo the hide.
	EXPECT_FALSE(middle->visible) << "frame 5 of 11 sits at 0.5";
	for (int i = 9; i <= 15; ++i) movie.Advance(0.0625f);
	EXPECT_FALSE(first->visible);
	movie.Advance(0.0625f);
	EXPECT_EQ(1.0f, movie.time);
	EXPECT_TRUE(first->visible) << "the last frame fires on the step that reaches the end";

	// Looping starts the time line again without firing frame 0 again.
	movie.looped = true;
	// The step wraps from 1.0 to 0.0625. The picture stays visible, which it would not if the hide
	// at frame 0 had fired again.
	movie.Advance(0.0625f);
	EXPECT_TRUE(movie.active);
	EXPECT_FLOAT_EQ(0.0625f, movie.time);
	EXPECT_TRUE(first->visible);

	// The next start of the scene resets the objects: frame 0 fires again.
	Start();
	EXPECT_TRUE(first->visible);
	movie.Advance(0.0625f);
	EXPECT_FALSE(first->visible);
}

TEST_F(Movies, ObjectsDrawThroughTheirChannelsClamped)
{
	// One key per channel keeps each value constant, so the time of the draw does not matter. Two
	// values are out of range on purpose: alpha 1.5 is drawn as 1 and xZoom 0 as 0.001.
	Load(MovieXml("duration='1' frameCount='11'",
		Picture("p", {{"x", Keys({{0, 5}})}, {"y", Keys({{0, 6}})}, {"alpha", Keys({{0, 1.5f}})},
			             {"xZoom", Keys({{0, 0}})}, {"yZoom", Keys({{0, 2}})}, {"angle", Keys({{0, 30}})},
			             {"centerX", Keys({{0, 48}})}, {"centerY", Keys({{0, 40}})}}),
		SunTexture()));
	movie.x = -10;
	movie.y = -20;
	movie.Advance(0.02f);
	scope.rec.calls.clear();
	movie.Draw(1.0f);
	// The movie's own position is subtracted from the object's: 5 - (-10) = 15 and 6 - (-20) = 26.
	// The shift by the centre comes last, so that the picture turns and scales about its point 48,
	// 40.
	const std::vector<std::string> expected = {"pushColor 255", "pushAlpha 1", "push", "translate 15 26",
		"rotate 30", "scale 0.001", "translate -48 -40", "background 0 0", "pop", "popAlpha", "popColor"};
	EXPECT_EQ(expected, scope.rec.calls);

	// A hidden object draws nothing; a scaled movie scales about its centre.
	movie.objects[0]->visible = false;
	scope.rec.calls.clear();
	movie.Draw(2.0f);
	// What remains is the movie's own transform: the centre 400, 300 is moved to the origin,
	// scaled and moved back. At scale 1 above, no such calls were recorded.
	const std::vector<std::string> scaled = {"push", "translate 400 300", "scale 2", "translate -400 -300", "pop"};
	EXPECT_EQ(scaled, scope.rec.calls);
}

TEST(MovieFrameStepper, FramesFollowTheMode)
{
	auto frames = [](int n) {
		auto list = std::make_shared<MoviePlayerAnimationResource>();
		for (int i = 0; i < n; ++i) list->frames.push_back(new Render::Texture());
		return list;
	};
	struct Case
	{
		const char* what;
		int frames;
		int mode;
		// The frame seen before each step, beginning with the start frame; the length of the list
		// also sets how many steps are run.
		std::vector<int> shown;
	} cases[] = {
		{"looping ping-pong", 4, MoviePlayerVariableSpeedAnimation::kLoopPingPong, {0, 1, 2, 3, 2, 1, 0, 1}},
		{"looping forward", 4, MoviePlayerVariableSpeedAnimation::kLoop, {0, 1, 2, 3, 0, 1}},
		{"once forward", 4, MoviePlayerVariableSpeedAnimation::kOnce, {0, 1, 2, 3, 3, 3}},
		{"once ping-pong", 3, MoviePlayerVariableSpeedAnimation::kOncePingPong, {0, 1, 2, 1, 0, 0, 0}},
		{"one frame", 1, MoviePlayerVariableSpeedAnimation::kLoopPingPong, {0, 0, 0}},
		{"no frame", 0, MoviePlayerVariableSpeedAnimation::kLoop, {0, 0, 0}},
	};
	for (const Case& c : cases) {
		MoviePlayerVariableSpeedAnimation stepper(frames(c.frames));
		stepper.SetMode(c.mode);
		// Matches the speed passed to Step, so the speed is the same from the first step on.
		stepper.previousSpeed = 1.0f;
		std::vector<int> shown;
		for (size_t i = 0; i < c.shown.size(); ++i) {
			// Read before stepping, so the first entry is the start frame. Once ping-pong with 3
			// frames gives 0, 1, 2, 1, 0 and then rests on 0.
			shown.push_back(stepper.current);
			stepper.Step(1.0f, 1.0f); // one frame per step
		}
		EXPECT_EQ(c.shown, shown) << c.what;
		// Without frames the index still reads 0, but there is no texture to hand out.
		EXPECT_EQ(c.frames == 0, stepper.CurrentTexture() == nullptr) << c.what;
	}

	// Absurd speeds end at once on a frame of the animation.
	MoviePlayerVariableSpeedAnimation fast(frames(5));
	fast.SetMode(MoviePlayerVariableSpeedAnimation::kLoopPingPong);
	fast.Step(1.0f, 1.0e30f);
	EXPECT_NE(nullptr, fast.CurrentTexture());
	// Near the largest finite float, about 3.4e38, so arithmetic on this speed can easily
	// overflow.
	fast.Step(1.0f, 3.0e38f);
	EXPECT_NE(nullptr, fast.CurrentTexture());
	MoviePlayerVariableSpeedAnimation odd(frames(5));
	odd.SetMode(MoviePlayerVariableSpeedAnimation::kLoop);
	odd.Step(1.0f, NAN);
	// Runs on the same stepper as the NaN, so a NaN kept from the step before would show in the
	// phase, as it compares unequal to 0.
	odd.Step(1.0f, INFINITY);
	EXPECT_EQ(0.0f, odd.phase) << "speeds that are no number count as 0";
	EXPECT_EQ(0, odd.current);
}

TEST_F(Movies, ScriptFunctionsSetTheObjectsValues)
{
	Load(MovieXml("duration='1' frameCount='11' bindedLua='movie.lua'",
		     Picture("mover", {{"x", Keys({{0, 5}})}}, "", "luaFunction='Move'")
		         + Picture("bad", {}, "", "luaFunction='Bad'") + Picture("renamer", {}, "", "luaFunction='Rename'")
		         + Picture("plain"),
		     SunTexture()),
		"calls = 0\n"
		"function Init() scale = 2 end\n"
		"function Move(object, fraction) object.x = 100 * scale; object.yZoom = 3; seen = object.id;"
		" at = fraction end\n"
		"function Bad(object, fraction) calls = calls + 1; error('boom') end\n"
		"function Rename(object, fraction) object.id = 'other' end\n");
	movie.Advance(0.05f);
	lua_State* L = movie.LuaState();
	FPoint p;
	ASSERT_TRUE(movie.ObjectPosition("mover", p));
	// Init has set scale to 2 before Move runs, so Move writes x = 200. The script's value is
	// added to the channel's: 200 + 5 = 205.
	EXPECT_FLOAT_EQ(205.0f, p.x);
	EXPECT_EQ(3.0f, movie.objects[0]->lua.yZoom);
	EXPECT_EQ("mover", LuaText(L, "seen"));
	EXPECT_FLOAT_EQ(0.05f, static_cast<float>(LuaNumber(L, "at")));
	// Reading the id works, as "seen" shows; assigning to it fails the function and marks the
	// object.
	EXPECT_TRUE(movie.objects[2]->luaError) << "\"id\" is read-only";
	EXPECT_FALSE(movie.FindObject("plain")->luaError);

	// A failing function is called once, until the scene starts again.
	for (int i = 0; i < 5; ++i) movie.Advance(0.05f);
	// Bad counts itself before it raises its error, so a repeated call would show here even if
	// nothing were logged.
	EXPECT_EQ(1, LuaNumber(L, "calls"));
	EXPECT_TRUE(movie.objects[1]->luaError);
	int boom = 0;
	for (const std::string& e : scope.rec.errors) boom += e.find("boom") != std::string::npos ? 1 : 0;
	EXPECT_EQ(1, boom);
	Start();
	movie.Advance(0.05f);
	// The count goes on from 1 to 2 instead of starting over, so the script's globals outlive a
	// restart of the scene.
	EXPECT_EQ(2, LuaNumber(L, "calls"));
	EXPECT_FALSE(movie.ObjectPosition("nobody", p));
}

TEST_F(Movies, ScriptsThatFailToStartCallNothing)
{
	const std::string objects = Picture("p", {}, "", "luaFunction='Move'");
	const struct
	{
		const char* what;
		std::string script;
	} cases[] = {
		{"syntax error", "function Init( end"},
		{"no Init", "function Move(object) moved = true end"},
		{"Init fails", "function Init() error('no') end\nfunction Move(object) moved = true end"},
	};
	for (const auto& c : cases) {
		scope.rec.errors.clear();
		// A new movie for each case, so no Lua state or error mark carries over from the case
		// before.
		MoviePlayerMovie m;
		filestest::WriteFile("s.lua", c.script);
		filestest::WriteFile("m.xml", MovieXml("duration='1' frameCount='11' bindedLua='s.lua'", objects, SunTexture()));
		m.Load("m.xml");
		m.ResetObjects();
		m.paused = false;
		m.Advance(0.05f);
		EXPECT_TRUE(m.hasLua) << c.what;
		// The two flags differ: hasLua says that the movie names a script, luaNotReady that its
		// start failed.
		EXPECT_TRUE(m.luaNotReady) << c.what;
		// Move would set this global, so nil shows that it was not called, even where the script
		// had defined it.
		EXPECT_TRUE(LuaNil(m.LuaState(), "moved")) << c.what;
		// The failed start is logged once; the advance adds no second error.
		EXPECT_EQ(1u, scope.rec.errors.size()) << c.what;
	}
}

TEST_F(Movies, AStoppingMovieEndsOnItsLastStepAndEmptiesOnTheNext)
{
	Load(MovieXml("duration='0.3' frameCount='11'", Picture("p"), SunTexture()));
	movie.Advance(0.5f);
	// The time is held at the duration and not at 0.5, and the movie keeps its objects until the
	// next advance.
	EXPECT_EQ(0.3f, movie.time) << "the caller sees the end";
	EXPECT_TRUE(movie.active);
	EXPECT_EQ(1u, movie.objects.size());
	movie.Advance(0.02f);
	EXPECT_FALSE(movie.active);
	EXPECT_TRUE(movie.objects.empty());
	EXPECT_EQ(nullptr, movie.resources.Texture("sun"));
	EXPECT_EQ(0.0f, movie.time);

	// A looping movie goes round within one long advance.
	Load(MovieXml("duration='0.3' frameCount='11'", Picture("p"), SunTexture()));
	movie.looped = true;
	movie.Advance(0.5f);
	EXPECT_TRUE(movie.active);
	// 0.5 - 0.3 leaves 0.2. The tolerance is about one step of 0.02, room for what the wrap may
	// gain or lose.
	EXPECT_NEAR(0.2f, movie.time, 0.021f);
	movie.Advance(1.0e30f); // no hang: a bounded number of steps
	EXPECT_TRUE(movie.active);
	movie.Advance(NAN);
	EXPECT_TRUE(movie.active);
}

TEST_F(Movies, MovieAttributesAndTheirFaults)
{
	struct Case
	{
		const char* what;
		std::string attributes;
		float duration;
		int frameCount;
		size_t errors;
	} cases[] = {
		{"full", "duration='2' x='3' y='4' width='640' height='480' frameCount='51'", 2.0f, 51, 0},
		{"no duration: the rest is not read", "x='3' frameCount='51'", 0.0f, 0, 2},
		{"a duration that is no number", "duration='long' frameCount='51'", 0.0f, 0, 2},
		{"zero duration", "duration='0' frameCount='51'", 0.0f, 51, 0},
		{"one frame", "duration='1' frameCount='1'", 1.0f, 1, 1},
	};
	for (const Case& c : cases) {
		scope.rec.errors.clear();
		MoviePlayerMovie m;
		// The second key sits on the last of 51 frames. With 0 or 1 frames there is no span to
		// divide by, which is where a NaN position could arise.
		filestest::WriteFile("m.xml", MovieXml(c.attributes, Picture("p", {{"x", Keys({{0, 0}, {50, 10}})}}),
			SunTexture()));
		m.Load("m.xml");
		EXPECT_EQ(c.duration, m.duration) << c.what;
		EXPECT_EQ(c.frameCount, m.frameCount) << c.what;
		EXPECT_EQ(c.errors, scope.rec.errors.size()) << c.what;
		FPoint p;
		// The object is there in every case, even when the movie's attributes were not read.
		ASSERT_TRUE(m.ObjectPosition("p", p)) << c.what;
		EXPECT_FALSE(std::isnan(p.x)) << c.what;
		m.ResetObjects();
		m.paused = false;
		m.Advance(0.05f);
		// With a duration of 0, dividing the time by it would give NaN or infinity; the fraction
		// must stay a number no greater than 1.
		EXPECT_FALSE(std::isnan(m.timeFraction)) << c.what;
		EXPECT_LE(m.timeFraction, 1.0f) << c.what;
	}

	// A file that cannot be read changes nothing; a root of another name
	// leaves the movie active and empty.
	MoviePlayerMovie m;
	m.Load("missing.xml");
	EXPECT_FALSE(m.active);
	filestest::WriteFile("other.xml", "<film duration='1'/>");
	m.Load("other.xml");
	EXPECT_TRUE(m.active);
	EXPECT_EQ(0.0f, m.duration);
}

TEST_F(Movies, ObjectsWithMissingPartsAreSkipped)
{
	const std::string resources = SunTexture() + NoFrames("frames");
	// The channel text matters: an object given "-" for a channel is dropped, while one given an
	// empty text is kept and that channel reads 0.
	const std::string objects = Picture("ok", {}, "<trigger t='2'/><trigger t='3' command='show'/>")
		+ Picture("noAlpha", {{"alpha", "-"}})
		+ ObjectXml("picture", "unknownTexture", "nothing")
		+ ObjectXml("animation", "noPingPong", "frames")
		+ ObjectXml("animation", "unknownFrames", "nothing", {}, "", "pingpong='true'")
		+ ObjectXml("animation", "noFps", "frames", {{"fps", "-"}}, "", "pingpong='true'")
		+ ObjectXml("animation", "empty", "frames", {}, "", "pingpong='true'")
		+ ObjectXml("effect", "noEffect", "nothing")
		+ ObjectXml("effect", "noEmitter", "nothing", {{"emitterPosY", "-"}})
		+ "<picture resId='sun'><triggers/></picture>"
		+ Picture("noKeys", {{"red", ""}})
		+ "<sound id='s' resId='sun'/>";
	Load(MovieXml("duration='1' frameCount='11'", objects, resources));
	std::vector<std::string> kept;
	for (MoviePlayerObject* o : movie.objects) kept.push_back(o->id);
	EXPECT_EQ((std::vector<std::string>{"ok", "empty", "noEffect", "noKeys"}), kept);
	// ok's trigger without a command, every skipped object, the animation
	// without frames, the effect without its resource, the channel without
	// keys.
	EXPECT_EQ(11u, scope.rec.errors.size());
	// The trigger without a command is dropped alone; its object and the other trigger stay.
	EXPECT_EQ(1u, movie.objects[0]->interpolator->triggers.size());

	movie.Advance(0.5f);
	scope.rec.calls.clear();
	movie.Draw(1.0f);
	// These are "ok" and "noKeys"; the effect without its resource adds no background call either.
	EXPECT_EQ(2u, scope.rec.With("background").size()) << "the two pictures draw, the empty animation not";
	EXPECT_EQ(0.0f, movie.FindObject("noKeys")->interpolator->red.Value(0.5f)) << "an empty channel reads 0";
}
