/*
 * Builds the pictures, animations and effects of a movie, then moves and draws them along its time
 * line. CreateMoviePlayerObject pairs each object with an interpolator of the matching kind, which
 * reads channels and triggers from the element. On each step ObjectInterpolator::Step must run
 * before the object's Update, since it sends due triggers to the owner and sets the fraction at
 * which Update and DrawAt read the channels. The object owns its interpolator; the interpolator
 * and its triggers only point back.
 */
#include "gui/MoviePlayerObjects.h"

#include "gui/GuiServices.h"
#include "core/Convert.h"
#include "core/Xml.h"

#include <algorithm>
#include <cmath>

namespace {

void LogProblem(const std::string& text)
{
	GUI::services().LogError(text);
}

// A colour channel (0..1) as a byte.
int ColorByte(float value)
{
	// Adding 0.5 rounds to the nearest byte: 0.5 gives 128. The negated test sends NaN to 0, and
	// the upper test comes before the cast because converting a float too large for int is
	// undefined.
	const float v = value * 255.0f + 0.5f;
	if (!(v > 0.0f)) {
		return 0;
	}
	return v >= 255.0f ? 255 : static_cast<int>(v);
}

float Clamp01(float value)
{
	if (!(value > 0.0f)) {
		return 0.0f;
	}
	return value > 1.0f ? 1.0f : value;
}

// Zoom channels draw at least at a thousandth, so nothing is squashed flat.
float AtLeastThousandth(float zoom)
{
	// Negative and NaN zooms become 0.001 as well, so a channel cannot mirror an object, and
	// MoviePlayerEffect::Advance can divide by the result.
	return zoom > 0.001f ? zoom : 0.001f;
}

const float kPi = 3.14159265358979f;

} // namespace

// ---- interpolators ---------------------------------------------------------------

ObjectInterpolator::ObjectInterpolator(int frameCount, MoviePlayerObject* owner)
	: frameCount(frameCount)
	, owner(owner)
{
}

// Read demands a child element for each name listed, so an entry added here becomes required for
// every kind of object in the movie files.
std::vector<ObjectInterpolator::NamedChannel> ObjectInterpolator::Channels()
{
	return {{"angle", &angle}, {"x", &x}, {"y", &y}, {"xZoom", &xZoom}, {"yZoom", &yZoom},
		{"centerX", &centerX}, {"centerY", &centerY}, {"alpha", &alpha}, {"red", &red}, {"green", &green},
		{"blue", &blue}};
}

std::vector<ObjectInterpolator::NamedChannel> AnimationInterpolator::Channels()
{
	std::vector<NamedChannel> all = ObjectInterpolator::Channels();
	all.push_back({"fps", &fps});
	return all;
}

std::vector<ObjectInterpolator::NamedChannel> EffectInterpolator::Channels()
{
	std::vector<NamedChannel> all = ObjectInterpolator::Channels();
	all.push_back({"emitterPosX", &emitterPosX});
	all.push_back({"emitterPosY", &emitterPosY});
	return all;
}

// Checks for every required child before it changes anything, so a false result leaves the
// triggers and channels as they were.
bool ObjectInterpolator::Read(TiXmlElement* element, const std::string& where, std::string& missing)
{
	TiXmlElement* triggerList = element->FirstChildElement("triggers");
	if (triggerList == nullptr) {
		missing = "triggers";
		return false;
	}
	const std::vector<NamedChannel> channels = Channels();
	for (const NamedChannel& c : channels) {
		if (element->FirstChildElement(c.name) == nullptr) {
			missing = c.name;
			return false;
		}
	}

	triggers.clear();
	for (TiXmlElement* t = triggerList->FirstChildElement("trigger"); t != nullptr;
	     t = t->NextSiblingElement("trigger")) {
		int frame = 0;
		ReadIntAttribute(t, "t", frame);
		const char* command = t->Attribute("command");
		if (command == nullptr) {
			LogProblem(where + ": a trigger at frame " + std::to_string(frame)
				+ " has no \"command\"; it is skipped");
			continue;
		}
		std::shared_ptr<Trigger> trigger = std::make_shared<Trigger>();
		trigger->owner = owner;
		trigger->command = command;
		// Inserted after the equal keys, so that those keep their file order.
		triggers.emplace(FrameFraction(frame, frameCount), trigger);
	}

	for (const NamedChannel& c : channels) {
		const std::string channelWhere = where + ", channel " + c.name;
		c.channel->Read(element->FirstChildElement(c.name), frameCount, channelWhere);
		// An empty channel is accepted: without keys, alpha leaves the object fully transparent
		// and a zoom draws it at a thousandth.
		if (c.channel->IsEmpty()) {
			LogProblem(channelWhere + " has no key; it reads 0");
		}
	}
	return true;
}

void ObjectInterpolator::Step(float fraction)
{
	// NaN would break the ordered search in triggers and then stay in currentFraction, so it
	// counts as 0.
	if (!(fraction == fraction)) {
		fraction = 0.0f;
	}
	if (fraction < currentFraction) {
		currentFraction = fraction; // the time line started again
	}
	// Two upper bounds leave out the old fraction and take in the new one: going from 0.2 to 0.5
	// fires a trigger at 0.5 but not one at 0.2. The initial -1 lets a trigger at 0 fire on the
	// first step.
	const auto from = triggers.upper_bound(currentFraction);
	const auto to = triggers.upper_bound(fraction);
	for (auto it = from; it != to; ++it) {
		it->second->fired = true;
		if (owner != nullptr) {
			owner->RunTrigger(*it->second);
		}
	}
	Update(fraction);
	currentFraction = fraction;
}

void ObjectInterpolator::Reset()
{
	currentFraction = -1.0f;
	for (auto& t : triggers) {
		t.second->fired = false;
	}
}

// ---- the frame stepper --------------------------------------------------------------

MoviePlayerVariableSpeedAnimation::MoviePlayerVariableSpeedAnimation(
	std::shared_ptr<MoviePlayerAnimationResource> frameList)
	: frames(std::move(frameList))
{
	// An empty or absent frame list gives -1, which keeps Step idle and makes CurrentTexture
	// return null.
	last = frames != nullptr ? static_cast<int>(frames->frames.size()) - 1 : -1;
}

void MoviePlayerVariableSpeedAnimation::SetMode(int mode)
{
	loop = (mode & 4) != 0;
	pingPong = (mode & 2) != 0;
	current = first;
	if (pingPong) {
		forward = true;
	}
}

// With three frames, a plain run goes 0, 1, 2 and stops there, or returns to 0 when looping.
// Ping-pong goes 0, 1, 2, 1, 0 without repeating an end frame and, when not looping, stops on the
// return to 0.
void MoviePlayerVariableSpeedAnimation::NextFrame()
{
	if (!pingPong) {
		if (current < last) {
			++current;
			if (current == last && !loop) {
				playing = false;
			}
		} else {
			current = first;
		}
	} else if (forward) {
		++current;
		if (current >= last) {
			forward = false;
		}
	} else {
		--current;
		if (current <= first) {
			forward = true;
			if (!loop) {
				playing = false;
			}
		}
	}
}

void MoviePlayerVariableSpeedAnimation::Step(float dt, float speed)
{
	// One frame has nothing to step through, and no frame nothing at all.
	if (!playing || last <= first) {
		return;
	}
	if (!std::isfinite(speed)) {
		speed = 0.0f;
	}
	// Mean speed times dt: going from 10 to 20 frames a second over 0.1 s adds 1.5, which is one
	// frame now and 0.5 kept for later steps. A negative speed only lowers phase; it does not step
	// frames backward.
	phase += (previousSpeed + speed) * dt * 0.5f;
	previousSpeed = speed;
	if (!std::isfinite(phase)) {
		phase = 0.0f;
		return;
	}
	// A looping animation comes back to the same frame after each whole
	// cycle; only the steps beyond whole cycles are walked.
	const float period = static_cast<float>(pingPong ? 2 * (last - first) : last - first + 1);
	// One whole cycle is kept on top of the remainder: with a period of 3, a phase of 7.5 becomes
	// 4.5, and its four steps end on the same frame as seven would.
	if (loop && phase > 2.0f * period) {
		phase = period + std::fmod(phase, period);
	}
	while (phase >= 1.0f && playing) {
		phase -= 1.0f;
		NextFrame();
	}
}

Render::Texture* MoviePlayerVariableSpeedAnimation::CurrentTexture() const
{
	if (frames == nullptr || current < 0 || current >= static_cast<int>(frames->frames.size())) {
		return nullptr;
	}
	return frames->frames[static_cast<std::size_t>(current)];
}

// ---- objects ----------------------------------------------------------------------

MoviePlayerObject::~MoviePlayerObject()
{
	delete interpolator;
}

void MoviePlayerObject::Reset()
{
	visible = true;
	// Lets the script function be called again after an error; the values in lua stay until that
	// call replaces them.
	luaError = false;
	if (interpolator != nullptr) {
		interpolator->Reset();
	}
}

void MoviePlayerObject::RunTrigger(Trigger& trigger)
{
	if (trigger.command == "show") {
		visible = true;
	} else if (trigger.command == "hide") {
		visible = false;
	} else {
		// The result is ignored, so a command the kind does not know has no effect.
		Command(trigger);
	}
}

void MoviePlayerObject::DrawAt(float offsetX, float offsetY)
{
	if (!visible || interpolator == nullptr) {
		return;
	}
	const ObjectInterpolator& c = *interpolator;
	const float f = c.currentFraction;
	GUI::Services& s = GUI::services();
	s.PushColor(Color(ColorByte(c.red.Value(f)), ColorByte(c.green.Value(f)), ColorByte(c.blue.Value(f)), 255));
	s.PushAlpha(Clamp01(c.alpha.Value(f)));
	s.PushMatrix();
	// Points pass through these calls in reverse: the centre moves to the origin, then come zoom,
	// rotation and placement. The centre therefore lands on (x, y): with centerX 32, x 100, zoom 2
	// and no offsets or rotation, the left edge sits at 36.
	s.Translate(lua.x + c.x.Value(f) + offsetX, lua.y + c.y.Value(f) + offsetY, 0.0f);
	s.Rotate(lua.angle + c.angle.AngleValue(f));
	s.Scale(AtLeastThousandth(c.xZoom.Value(f)) * lua.xZoom, AtLeastThousandth(c.yZoom.Value(f)) * lua.yZoom, 1.0f);
	s.Translate(-c.centerX.Value(f), -c.centerY.Value(f), 0.0f);
	Draw();
	s.PopMatrix();
	s.PopAlpha();
	s.PopColor();
}

bool MoviePlayerDynamicObject::Command(const Trigger& trigger)
{
	if (trigger.command == "start") {
		Start();
		return true;
	}
	if (trigger.command == "stop") {
		Stop();
		return true;
	}
	return OtherCommand(trigger);
}

void MoviePlayerPicture::Draw()
{
	GUI::services().DrawTexture(texture, IPoint(0, 0));
}

void MoviePlayerAnimation::Reset()
{
	MoviePlayerObject::Reset();
	stepper.phase = 0.0f;
	stepper.playing = true;
	stepper.forward = true;
	stepper.current = stepper.first;
}

void MoviePlayerAnimation::Draw()
{
	if (Render::Texture* frame = stepper.CurrentTexture()) {
		GUI::services().DrawTexture(frame, IPoint(0, 0));
	}
}

void MoviePlayerAnimation::Advance(float dt)
{
	// A step of no length is left out, as it would replace the stepper's previous speed without
	// moving it.
	if (dt > 0.0f) {
		// The cast relies on CreateMoviePlayerObject giving each animation an
		// AnimationInterpolator.
		const AnimationInterpolator* c = static_cast<const AnimationInterpolator*>(interpolator);
		stepper.Step(dt, c->fps.Value(c->currentFraction));
	}
}

void MoviePlayerEffect::Reset()
{
	MoviePlayerObject::Reset();
	effect.Reset();
}

void MoviePlayerEffect::Advance(float dt)
{
	effect.Update(dt);
	// The effect is drawn through the object's transform; its position is the
	// emitter point taken back through that transform.
	const EffectInterpolator* c = static_cast<const EffectInterpolator*>(interpolator);
	const float f = c->currentFraction;
	const float a = c->angle.AngleValue(f) * kPi / 180.0f;
	// Undoes DrawAt: subtract the position, rotate by -a, divide by the zoom, add the centre. At
	// angle 0 with x 100, emitterPosX 120, xZoom 2 and centerX 5 this gives 15, which DrawAt puts
	// back at 120. The Lua values are not undone, so a script moves the emitter along with the
	// object.
	const float dx = c->emitterPosX.Value(f) - c->x.Value(f);
	const float dy = c->emitterPosY.Value(f) - c->y.Value(f);
	const float cosA = std::cos(a);
	const float sinA = std::sin(a);
	effect.SetPosition(FPoint((cosA * dx + sinA * dy) / AtLeastThousandth(c->xZoom.Value(f)) + c->centerX.Value(f),
		(cosA * dy - sinA * dx) / AtLeastThousandth(c->yZoom.Value(f)) + c->centerY.Value(f)));
}

// ---- construction -------------------------------------------------------------------

MoviePlayerObject* CreateMoviePlayerObject(TiXmlElement* element, int frameCount,
	MoviePlayerResources& resources, const std::string& where, std::string& problem)
{
	problem.clear();
	const std::string kind = element->ValueStr();
	if (kind != "picture" && kind != "animation" && kind != "effect") {
		return nullptr; // not an object: skipped without a word
	}
	const char* id = element->Attribute("id");
	const char* resId = element->Attribute("resId");
	const char* pingPong = element->Attribute("pingpong");
	const std::string name = kind + " \"" + (id != nullptr ? id : "") + "\"";
	if (id == nullptr || resId == nullptr || (kind == "animation" && pingPong == nullptr)) {
		problem = name + " lacks \"" + (id == nullptr ? "id" : resId == nullptr ? "resId" : "pingpong") + "\"";
		return nullptr;
	}

	// Deletes the object on every early return below, and with it the interpolator once that is
	// attached.
	std::unique_ptr<MoviePlayerObject> object;
	ObjectInterpolator* interpolator = nullptr;
	std::shared_ptr<MoviePlayerAnimationResource> frames;
	if (kind == "picture") {
		Render::Texture* texture = resources.Texture(resId);
		if (texture == nullptr) {
			problem = name + " names no texture \"" + resId + "\"";
			return nullptr;
		}
		MoviePlayerPicture* picture = new MoviePlayerPicture();
		picture->texture = texture;
		object.reset(picture);
		interpolator = new PictureInterpolator(frameCount, picture);
	} else if (kind == "animation") {
		frames = resources.FrameList(resId);
		if (frames == nullptr) {
			problem = name + " names no animation \"" + resId + "\"";
			return nullptr;
		}
		object.reset(new MoviePlayerAnimation(frames));
		interpolator = new AnimationInterpolator(frameCount, object.get());
	} else {
		object.reset(new MoviePlayerEffect());
		interpolator = new EffectInterpolator(frameCount, object.get());
	}
	object->interpolator = interpolator;
	object->id = id;
	object->luaFunction = GetXmlAttributeString(element, "luaFunction");

	std::string missing;
	if (!interpolator->Read(element, where + ", " + name, missing)) {
		problem = name + " lacks its \"" + missing + "\"";
		return nullptr;
	}

	if (kind == "animation") {
		MoviePlayerAnimation* animation = static_cast<MoviePlayerAnimation*>(object.get());
		animation->pingPong = std::string(pingPong) == "true";
		const AnimationInterpolator* c = static_cast<const AnimationInterpolator*>(interpolator);
		// Seeded from the channel because the default of 0 would halve the first step: at a steady
		// 20 frames a second the mean would be 10.
		animation->stepper.previousSpeed = c->fps.Value(c->currentFraction);
		animation->stepper.SetMode(animation->pingPong ? MoviePlayerVariableSpeedAnimation::kLoopPingPong
		                                               : MoviePlayerVariableSpeedAnimation::kLoop);
		if (frames->frames.empty()) {
			LogProblem(where + ": " + name + " has no frames; it draws nothing");
		}
	} else if (kind == "effect") {
		if (!resources.HasEffect(resId)) {
			LogProblem(where + ": " + name + " names no effect \"" + resId + "\"; it shows an empty one");
		}
		MoviePlayerEffect* effect = static_cast<MoviePlayerEffect*>(object.get());
		effect->effect = resources.Effect(resId);
		effect->Advance(0.0f); // places the emitters
		effect->effect.Reset();
	}
	// From here the caller owns the object; a movie deletes it in ClearObjects.
	return object.release();
}
