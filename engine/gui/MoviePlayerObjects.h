// The objects of a clip player movie: pictures, frame animations and
// particle effects, each moved by an interpolator of keyed channels along
// the movie's time line and shown, hidden, started and stopped by triggers
// at given frames.
#pragma once

#include "gui/MoviePlayerResources.h"
#include "gui/ParticleEffect.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MoviePlayerObject;

// The values a movie script may set on an object at every step. Scripts see
// them as the class "Object".
struct MoviePlayerLuaObject
{
	float x = 0.0f;
	float y = 0.0f;
	float xZoom = 1.0f;
	float yZoom = 1.0f;
	float angle = 0.0f;
	std::string id;
};

// A command at a frame of an object's time line.
struct Trigger
{
	bool fired = false;
	MoviePlayerObject* owner = nullptr;
	std::string command;
};

// The channels and triggers of one object.
class ObjectInterpolator
{
public:
	ObjectInterpolator(int frameCount, MoviePlayerObject* owner);
	virtual ~ObjectInterpolator() {}
	virtual void Update(float /*fraction*/) {}

	// Reads the "triggers" element and every channel of the kind from the
	// object element; false (with the missing part named) when a required
	// child is absent. Empty channels are logged, naming `where`.
	bool Read(TiXmlElement* element, const std::string& where, std::string& missing);

	// Fires the triggers in (current fraction, fraction], in time order, and
	// moves the current fraction there; a time line that started again
	// first moves the current fraction back.
	void Step(float fraction);
	// Current fraction -1, every trigger not fired.
	void Reset();

	// Triggers by time fraction; equal times keep their file order.
	std::multimap<float, std::shared_ptr<Trigger>> triggers;
	float currentFraction = -1.0f;
	int frameCount = 0;
	MoviePlayerObject* owner = nullptr;

	ValueChannel angle{true};
	ValueChannel x;
	ValueChannel y;
	ValueChannel xZoom;
	ValueChannel yZoom;
	ValueChannel centerX;
	ValueChannel centerY;
	ValueChannel alpha;
	ValueChannel red;
	ValueChannel green;
	ValueChannel blue;

protected:
	struct NamedChannel
	{
		const char* name;
		ValueChannel* channel;
	};
	// The channels of the kind, by element name.
	virtual std::vector<NamedChannel> Channels();
};

class PictureInterpolator : public ObjectInterpolator
{
public:
	using ObjectInterpolator::ObjectInterpolator;
};

class AnimationInterpolator : public ObjectInterpolator
{
public:
	using ObjectInterpolator::ObjectInterpolator;
	ValueChannel fps;

protected:
	std::vector<NamedChannel> Channels() override;
};

class EffectInterpolator : public ObjectInterpolator
{
public:
	using ObjectInterpolator::ObjectInterpolator;
	ValueChannel emitterPosX;
	ValueChannel emitterPosY;

protected:
	std::vector<NamedChannel> Channels() override;
};

// Steps through the frames of an animation at a speed that may change from
// step to step.
class MoviePlayerVariableSpeedAnimation
{
public:
	enum Mode { kOnce = 0, kOncePingPong = 2, kLoop = 4, kLoopPingPong = 6 };

	explicit MoviePlayerVariableSpeedAnimation(std::shared_ptr<MoviePlayerAnimationResource> frames);

	// Sets the mode and goes to the first frame.
	void SetMode(int mode);
	// Advances by dt at `speed` frames a second (the mean of the previous
	// speed and this one).
	void Step(float dt, float speed);
	// The texture of the current frame, null when there is none.
	Render::Texture* CurrentTexture() const;

	int current = 0;
	int first = 0;
	int last = -1;
	float previousSpeed = 0.0f;
	float phase = 0.0f;
	bool playing = true;
	bool forward = true;
	bool loop = false;
	bool pingPong = false;
	std::shared_ptr<MoviePlayerAnimationResource> frames;

private:
	void NextFrame();
};

class MoviePlayerObject
{
public:
	MoviePlayerObject() = default;
	virtual void Reset();
	virtual ~MoviePlayerObject();
	virtual void Draw() = 0;
	virtual void Update(float dt) = 0;
	virtual bool Command(const Trigger& /*trigger*/) { return false; }

	MoviePlayerObject(const MoviePlayerObject&) = delete;
	MoviePlayerObject& operator=(const MoviePlayerObject&) = delete;

	// Runs a trigger: "show" and "hide" for every kind, the rest through
	// Command.
	void RunTrigger(Trigger& trigger);
	// Draws the object through its channels and Lua values, moved by the
	// offset.
	void DrawAt(float offsetX, float offsetY);

	ObjectInterpolator* interpolator = nullptr;
	bool visible = true;
	bool luaError = false;
	std::string id;
	std::string luaFunction;
	MoviePlayerLuaObject lua;
};

class MoviePlayerStaticObject : public MoviePlayerObject
{
};

class MoviePlayerDynamicObject : public MoviePlayerObject
{
public:
	void Update(float dt) override { Advance(dt); }
	bool Command(const Trigger& trigger) override;

	virtual void Advance(float dt) = 0;
	virtual void Start() = 0;
	virtual void Stop() = 0;
	virtual bool OtherCommand(const Trigger& /*trigger*/) { return false; }
};

class MoviePlayerPicture : public MoviePlayerStaticObject
{
public:
	void Draw() override;
	void Update(float /*dt*/) override {}

	Render::Texture* texture = nullptr;
};

class MoviePlayerAnimation : public MoviePlayerDynamicObject
{
public:
	explicit MoviePlayerAnimation(std::shared_ptr<MoviePlayerAnimationResource> frames) : stepper(frames) {}
	void Reset() override;
	void Draw() override;
	void Advance(float dt) override;
	void Start() override { stepper.playing = true; }
	void Stop() override { stepper.playing = false; }

	MoviePlayerVariableSpeedAnimation stepper;
	bool pingPong = false;
};

class MoviePlayerEffect : public MoviePlayerDynamicObject
{
public:
	void Reset() override;
	void Draw() override { effect.Draw(); }
	void Advance(float dt) override;
	void Start() override { effect.Reset(); }
	void Stop() override { effect.Finish(); }

	ParticleEffect effect;
};

// Builds the object of an element of a movie's "objects" for a time line of
// `frameCount` frames. Null, with the reason in `problem`, for an element
// that is not an object kind, lacks a required attribute or child, or names
// a picture or animation the resources lack.
MoviePlayerObject* CreateMoviePlayerObject(TiXmlElement* element, int frameCount,
	MoviePlayerResources& resources, const std::string& where, std::string& problem);
