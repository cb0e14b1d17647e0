/*
 * Runs a pool of particles whose motion, size and colour follow curves drawn anew at emission.
 * Reset sizes the pool and gives each particle its own copies of the nested systems; until then
 * Update has nothing to step. Update ages the particles, calls Emit and UpdateParticle, and
 * through the latter steps the nested copies with this system as their parent. Draw then uses the
 * poses and colours stored by the last Update, either for its own quads or by passing the call on
 * to the copies.
 */
#include "gui/ParticleSystemVer3.h"

#include "core/BinaryStream.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "render/VertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

float Unit()
{
	return RandomFloat(0.0f, 1.0f);
}

bool AllFinite(std::initializer_list<float> values)
{
	for (float v : values) {
		if (!std::isfinite(v)) {
			return false;
		}
	}
	return true;
}

FPoint Rotated(float x, float y, float angle)
{
	FPoint p(x, y);
	RotatePoint(p, angle);
	return p;
}

} // namespace

// ---- owned systems ----------------------------------------------------------------------

OwnedParticleSystems::OwnedParticleSystems(const OwnedParticleSystems& other)
{
	items.reserve(other.items.size());
	for (const auto& s : other.items) {
		// A null entry stays null instead of being left out, so the copy's indices match the
		// source's. The cast holds because Clone builds a ParticleSystemVer3.
		items.emplace_back(s ? static_cast<ParticleSystemVer3*>(s->Clone()) : nullptr);
	}
}

OwnedParticleSystems& OwnedParticleSystems::operator=(const OwnedParticleSystems& other)
{
	if (this != &other) {
		// The clones are complete before the old systems are given up, so an exception while
		// cloning leaves this list as it was. The old systems go with the local copy at the end of
		// the block.
		OwnedParticleSystems copy(other);
		items.swap(copy.items);
	}
	return *this;
}

OwnedParticleSystems::~OwnedParticleSystems() = default;

void OwnedParticleSystems::push_back(ParticleSystemVer3* system)
{
	items.emplace_back(system);
}

void OwnedParticleSystems::clear()
{
	items.clear();
}

// ---- the system ------------------------------------------------------------------------

ParticleSystemVer3::ParticleSystemVer3() : RangedParticleSystem(true)
{
	numOfParticles = 10;
	params[ParamX].SetDefaultPairs(0.0f, 0.0f, 0.0f, 100.0f);
	params[ParamY].SetDefaultPairs(0.0f, 0.0f, 0.0f, 100.0f);
	params[ParamSize].SetDefaultPairs(1.0f, 0.0f, 1.0f, 0.0f);
	params[ParamYSize].SetDefaultPairs(5.0f, 0.0f, 5.0f, 0.0f);
	for (int k : {ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		params[k].SetDefaultPairs(255.0f, 0.0f, 255.0f, 0.0f);
	}
}

AbstractParticleSystem* ParticleSystemVer3::Clone() const
{
	// Nested systems and the particles' running copies are cloned; the
	// texture and the mask picture are shared.
	ParticleSystemVer3* clone = new ParticleSystemVer3(*this);
	// The copied pointer would still name the original's parent, which the clone may outlive. The
	// next Update sets it from its argument.
	clone->parent = nullptr;
	return clone;
}

// Multiplies this pool by the sum of the nested bounds: a pool of 10 with nested pools of 20 and
// 30 gives 10 * 50 = 500. The result is a double because the product over several levels can
// overflow an integer.
double ParticleSystemVer3::RunningParticleBound() const
{
	const double pool = std::max(PoolSize(), 1);
	if (children.empty()) {
		return pool;
	}
	double below = 0.0;
	for (const auto& child : children.items) {
		below += child->RunningParticleBound();
	}
	return pool * below;
}

// ---- file forms ------------------------------------------------------------------------

bool ParticleSystemVer3::LoadFromXml(TiXmlElement* element)
{
	if (!ReadXmlTree(element, 0)) {
		appLog.LogError("Particle system \"" + name + "\": nested more than " + std::to_string(kMaxNesting) +
		                " levels deep; the system is not loaded");
		children.clear();
		return false;
	}
	const double bound = RunningParticleBound();
	if (bound > kMaxRunningParticles) {
		appLog.LogError("Particle system \"" + name + "\": its nested systems could run " +
		                std::to_string(static_cast<long long>(std::min(bound, 1e18))) +
		                " particles at once, more than " +
		                std::to_string(static_cast<long long>(kMaxRunningParticles)) +
		                "; the system is not loaded");
		children.clear();
		return false;
	}
	return true;
}

// Reads the nested elements first, each one level deeper, then this element's own Params and
// settings. The root is depth 0, so depths 1 to 8 are accepted and a child of a depth 8 element is
// refused. A refusal ends the sibling loops on every level on the way up.
bool ParticleSystemVer3::ReadXmlTree(TiXmlElement* element, int depth)
{
	bool fits = true;
	for (TiXmlElement* e = element->FirstChildElement("ParticleSystem"); e != nullptr && fits;
	     e = e->NextSiblingElement("ParticleSystem")) {
		if (depth >= kMaxNesting) {
			fits = false;
			break;
		}
		ParticleSystemVer3* child = new ParticleSystemVer3();
		children.push_back(child);
		fits = child->ReadXmlTree(e, depth + 1);
	}
	// Parameters by position, in the order of the binary form.
	int read = 0;
	for (const TiXmlElement* e = element->FirstChildElement("Param"); e != nullptr && read < ParticleParameterCount;
	     e = e->NextSiblingElement("Param")) {
		params[read++].ReadXml(e, true);
	}
	ReadXmlSettings(element);
	if (read < ParticleParameterCount) {
		appLog.LogError("Particle system \"" + name + "\": " + std::to_string(read) + " of " +
		                std::to_string(ParticleParameterCount) + " Params; the rest keep their defaults");
	}
	AdvanceParticleLoadStep();
	return fits;
}

bool ParticleSystemVer3::LoadFromBinary(BinaryReader& reader)
{
	children.clear();
	const bool read = ReadBinaryBlock(reader);
	AdvanceParticleLoadStep();
	return read;
}

void ParticleSystemVer3::SaveToXml(TiXmlElement* element)
{
	for (const auto& child : children.items) {
		// TinyXML inserts a copy of the temporary and returns it, so the child has to write into
		// the returned element.
		child->SaveToXml(element->InsertEndChild(TiXmlElement("ParticleSystem"))->ToElement());
	}
	WriteXmlSettings(element);
	WriteXmlParams(element);
}

void ParticleSystemVer3::SaveToBinary(std::vector<unsigned char>& bytes)
{
	BinaryWriter writer;
	WriteBinaryBlock(writer);
	bytes.insert(bytes.end(), writer.Bytes().begin(), writer.Bytes().end());
}

// ---- life cycle ------------------------------------------------------------------------

void ParticleSystemVer3::Reset()
{
	ResetState();
	particles.resize(static_cast<size_t>(numOfParticles));
	const int n = numOfParticles;
	const int last = LastFrame();
	for (int i = 0; i < n; ++i) {
		ParticleVer3& p = particles[static_cast<size_t>(i)];
		p.age = StartAge(i, n);
		p.life = DrawLife();
		p.alive = true;
		p.emitted = false;
		p.firstFrame = 0;
		p.lastFrame = last;
		// The curves get their keys now, so that emissions allocate nothing.
		for (int k = 0; k < ParticleParameterCount; ++k) {
			std::vector<KeyedCurve::Key>& keys = p.curves[k].curve.keys;
			if (keys.size() != params[k].keys.size()) {
				keys.resize(params[k].keys.size());
			}
		}
		std::vector<std::unique_ptr<ParticleSystemVer3>>& copies = p.childCopies.items;
		// A count that no longer matches children drops every copy. Otherwise the existing copies
		// are kept and only reset, so a later change to a system in children does not reach them.
		if (copies.size() != children.size()) {
			copies.clear();
			copies.resize(children.size());
		}
		for (size_t k = 0; k < copies.size(); ++k) {
			if (!copies[k]) {
				copies[k].reset(static_cast<ParticleSystemVer3*>(children[k].Clone()));
			}
			copies[k]->Reset();
		}
	}
}

// Turns the motion by the start direction, then adds the emitter offset, which Emit has already
// turned. With direction pi, a movement of (10, 0) and an offset of (3, 0) end at (-7, 0).
ParticlePose ParticleSystemVer3::LocalPose(const ParticleVer3& p) const
{
	const FPoint moved = Rotated(p.movement.x, p.movement.y, p.direction);
	ParticlePose local;
	local.x = p.emitterOffset.x + moved.x;
	local.y = p.emitterOffset.y + moved.y;
	local.angle = p.direction + p.movement.angle;
	return local;
}

ParticlePose ParticleSystemVer3::WorldPose(const ParticleVer3& p) const
{
	const ParticlePose local = LocalPose(p);
	const FPoint placed = Rotated(local.x, local.y, p.emission.angle);
	ParticlePose world;
	world.x = p.emission.x + placed.x;
	world.y = p.emission.y + placed.y;
	world.angle = p.emission.angle + local.angle;
	return world;
}

// Starts a life. p.life must be set already, because BuildCurve is given it. The childCopies are
// left alone, so nested systems run on from one life to the next.
void ParticleSystemVer3::Emit(ParticleVer3& p, int j)
{
	p.emitted = true;
	p.emission = pose;
	float base = emitterOrientation;
	// A nested copy also turns with the parent particle it belongs to, found through
	// currentParticle, which the parent's Update sets before stepping the copies.
	if (parent != nullptr && parent->currentParticle >= 0 &&
	    static_cast<size_t>(parent->currentParticle) < parent->particles.size()) {
		base += parent->particles[static_cast<size_t>(parent->currentParticle)].curves[ParamAngle].value;
	}
	const float s1 = emitterSize[0] * emitterScale;
	const float s2 = emitterSize[1] * emitterScale;
	const float s3 = emitterSize[2] * emitterScale;
	FPoint offset(0.0f, 0.0f);
	switch (emitterType) {
	case EmitterLine:
		offset = FPoint(RandomFloat(-s1 / 2.0f, s1 / 2.0f), 0.0f);
		base += kPi / 2.0f;
		break;
	case EmitterRect: {
		const float x = RandomFloat(-s1 / 2.0f, s1 / 2.0f);
		const float y = RandomFloat(-s2 / 2.0f, s2 / 2.0f);
		offset = FPoint(x, y);
		base += kPi / 2.0f;
		break;
	}
	case EmitterEllipse: {
		const float theta = Unit() * 2.0f * kPi;
		// The third size is the ring's thickness, centred on the radii: with s1 = 100 and s3 = 20
		// the horizontal radius lies between 90 and 110.
		const float rh = (s1 - s3 / 2.0f) + Unit() * s3;
		const float rv = (s2 - s3 / 2.0f) + Unit() * s3;
		offset = FPoint(std::cos(theta) * rh, std::sin(theta) * rv);
		base += theta;
		break;
	}
	case EmitterMaskShape:
		offset = mask.PickPoint(emitterScale);
		base += kPi / 2.0f;
		break;
	default:
		break;
	}
	if (isVelocity) {
		// Spreads the directions over emitterRange around emitterAngle. In equal mode the slot
		// decides: a range of 2 with 4 particles gives -1, -0.5, 0 and 0.5. The upper end stays
		// free, so a full circle has no doubled direction.
		const float n = static_cast<float>(particles.size());
		base += emitterAngle - emitterRange / 2.0f +
		        (isEqual ? emitterRange * static_cast<float>(j) / n : Unit() * emitterRange);
	}
	RotatePoint(offset, emitterOrientation);
	p.emitterOffset = offset;
	p.direction = base;

	p.movement = ParticlePose();
	for (int k : {ParamX, ParamY, ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha, ParamYSize,
	              ParamV, ParamSpin, ParamFps}) {
		params[k].BuildCurve(p.curves[k], p.life);
	}
	p.frameAccumulator = 0.0f;
	p.fpsPrevious = p.curves[ParamFps].value;
	p.frame = p.firstFrame + static_cast<int>(Unit() * static_cast<float>(p.lastFrame - p.firstFrame));
}

void ParticleSystemVer3::Update(float dt, ParticleSystemVer3* parentSystem)
{
	parent = parentSystem;
	time += dt;
	// With bornTime 1.0, a step of 0.2 from time 0.9 ages the particles by 0.1. Testing finished
	// keeps an ended system, which is also waiting, from starting again.
	if (waiting && !finished && time >= bornTime) {
		waiting = false;
		dt = time - bornTime; // only the part after the start counts
	}
	if (waiting) {
		return;
	}
	const int n = static_cast<int>(particles.size());
	for (int j = 0; j < n; ++j) {
		currentParticle = j;
		ParticleVer3& p = particles[static_cast<size_t>(j)];
		p.age += dt;
		if (!p.emitted && p.age >= 0.0f) {
			Emit(p, j);
		} else if (p.age < 0.0f) {
			p.emission = pose; // unborn particles follow the system
		}
		if (p.life > 0.0f && p.age >= p.life) {
			// A dead particle goes on ageing from 0 and can reach its life again; the alive test
			// keeps it from being counted twice.
			if (deadCounting && p.alive) {
				++deadCount;
			}
			if (respawn) {
				// The overshoot carries into the next life: an age of 2.05 in a life of 2.0 goes
				// on at 0.05, so the rhythm does not drift with the step length.
				p.age -= p.life;
				const float life = DrawRawLife();
				// The negated test also catches NaN. Such a particle is not emitted again here: it
				// keeps its old curves for the minimum life.
				if (!(life >= kMinParticleLife)) {
					p.life = kMinParticleLife;
					p.age = 0.0f;
				} else {
					p.life = life;
					Emit(p, j);
				}
			} else {
				p.age = 0.0f;
				p.alive = false;
			}
		}
		if (p.age >= 0.0f && p.alive) {
			UpdateParticle(p, dt);
		}
	}
	// Both flags change after the loop, so dying out begins with the next step. From then on a
	// particle that ends its life stays dead and is counted.
	if (needStartDeadCounter && deadCountTime <= time) {
		deadCounting = true;
		respawn = false;
	}
	// Setting waiting makes Update and Draw return early. An empty pool meets this test with a
	// count of 0.
	if (deadCount == n) {
		waiting = true;
		finished = true;
	}
}

void ParticleSystemVer3::UpdateParticle(ParticleVer3& p, float dt)
{
	ParticleCurve* c = p.curves;
	if (linkedParticles) {
		p.emission = pose;
	}
	for (int k : {ParamSize, ParamRed, ParamGreen, ParamBlue, ParamAlpha, ParamYSize, ParamAngle}) {
		c[k].Advance(dt);
	}
	if (isVelocity) {
		c[ParamV].Advance(dt);
		c[ParamSpin].Advance(dt);
		// Velocity mode adds up steps along the current spin angle, while the other mode takes the
		// position straight from the curves.
		const FPoint step = Rotated(dt * c[ParamV].value, 0.0f, c[ParamSpin].value);
		p.movement.x += step.x;
		p.movement.y += step.y;
	} else {
		c[ParamX].Advance(dt);
		c[ParamY].Advance(dt);
		p.movement.x = c[ParamX].value;
		p.movement.y = c[ParamY].value;
	}
	// Assigned afresh each step, because the orientation below is added to it and would otherwise
	// pile up.
	p.movement.angle = c[ParamAngle].value;
	if (orientParticles) {
		if (isVelocity) {
			p.movement.angle += c[ParamSpin].value;
		} else {
			const float fx = c[ParamX].time / c[ParamX].period;
			const float fy = c[ParamY].time / c[ParamY].period;
			p.movement.angle +=
				ParticleHeading(c[ParamX].curve.GetTangentClamped(fx), c[ParamY].curve.GetTangentClamped(fy));
		}
	}
	if (p.firstFrame != p.lastFrame) {
		c[ParamFps].Advance(dt);
		const float fps = c[ParamFps].value;
		// Mean of the old and new rate times the step: going from 10 to 20 frames a second over
		// 0.1 s gives 1.5 frames.
		const float step = (fps + p.fpsPrevious) * dt / 2.0f;
		p.fpsPrevious = fps;
		StepParticleFrame(p.frame, p.frameAccumulator, p.firstFrame, p.lastFrame, step);
	}
	// The device colour is taken at update time, so one set between Update and Draw is not in
	// p.colour. For red, 200 * 128 / 255 * 0.5 gives about 50.
	const Color base = renderDevice.GetColor();
	p.colour = Color(ParticleChannel(c[ParamRed].value * base.red / 255.0f * colourFactors[0]),
	                 ParticleChannel(c[ParamGreen].value * base.green / 255.0f * colourFactors[1]),
	                 ParticleChannel(c[ParamBlue].value * base.blue / 255.0f * colourFactors[2]),
	                 ParticleChannel(c[ParamAlpha].value * base.alpha / 255.0f * alphaFactor));

	if (p.childCopies.empty()) {
		return;
	}
	const ParticlePose world = WorldPose(p);
	const float red = p.colour.red / 255.0f;
	const float green = p.colour.green / 255.0f;
	const float blue = p.colour.blue / 255.0f;
	const float alpha = p.colour.alpha / 255.0f;
	// Pose, scale and tint must be set before the copy's Update, because its Emit reads the pose
	// and emitterScale and builds curves from the params.
	for (const auto& copy : p.childCopies.items) {
		copy->emitterScale = c[ParamSize].value;
		copy->pose = world;
		if (copy->linkedParticles) {
			copy->alphaFactor = alpha;
			copy->colourFactors[0] = red;
			copy->colourFactors[1] = green;
			copy->colourFactors[2] = blue;
		} else {
			// The copy's particles emitted from now on take the colour.
			copy->params[ParamAlpha].scale = alpha;
			copy->params[ParamRed].scale = red;
			copy->params[ParamGreen].scale = green;
			copy->params[ParamBlue].scale = blue;
		}
		copy->Update(dt, this);
	}
}

// ---- drawing ------------------------------------------------------------------------

void ParticleSystemVer3::Draw()
{
	if (waiting) {
		return;
	}
	renderDevice.SetBlendMode(additive ? 2 : 0);
	if (!children.empty()) {
		// Only the nested systems are drawn, each with its own blending.
		const int n = static_cast<int>(particles.size());
		for (int j = 0; j < n; ++j) {
			ParticleVer3& p = particles[static_cast<size_t>(j)];
			if (!(p.age > 0.0f) || !p.alive) {
				continue;
			}
			currentParticle = j;
			for (const auto& copy : p.childCopies.items) {
				copy->Draw();
			}
		}
	} else {
		DrawOwnParticles();
	}
	renderDevice.SetBlendMode(0);
}

void ParticleSystemVer3::DrawOwnParticles()
{
	// Under a parent that does not turn its particles, the emission angle is
	// left out.
	const bool withoutEmissionAngle = parent != nullptr && !parent->orientParticles;
	// Each quad takes four vertices. Particles past the capacity are not drawn.
	const int capacity = std::min(particleBatch.GetVertexCount() / 4, kMaxParticles);
	int quads = 0;
	for (const ParticleVer3& p : particles) {
		if (!(p.age > 0.0f) || !p.alive) {
			continue;
		}
		if (quads >= capacity) {
			break;
		}
		ParticlePose at;
		if (withoutEmissionAngle) {
			at = LocalPose(p);
			at.x += p.emission.x;
			at.y += p.emission.y;
		} else {
			at = WorldPose(p);
		}
		// The size curve holds half the width, and serves as half the height too unless scaling is
		// nonproportional.
		const float w = 2.0f * p.curves[ParamSize].value;
		const float h = isScaledNonproportional ? 2.0f * p.curves[ParamYSize].value : w;
		if (!AllFinite({at.x, at.y, at.angle, w, h})) {
			continue; // nothing unusable reaches the device
		}
		float uA, uB, vA, vB;
		FrameUV(p.frame, uA, uB, vA, vB);
		SetParticleQuad(particleBatch, quads, at.x, at.y, w, h, 1.0f, 1.0f, at.angle, p.colour, uA, uB, vA, vB);
		++quads;
	}
	if (quads == 0) {
		return;
	}
	if (texture != nullptr) {
		texture->Bind(0, 0);
	} else {
		Render::TextureUploader::UnbindAllTextures();
	}
	particleBatch.DrawQuads(quads);
}
