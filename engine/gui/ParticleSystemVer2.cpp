/*
 * Emits and animates a pool of quads whose values are sampled from curves built separately for
 * each particle. Settings and parameters are loaded first, Reset sizes the pool, and Emit places a
 * particle on the emitter shape and builds its curves. Update ages the pool and samples those
 * curves by the fraction of life gone, so only the velocity path and the animation frame build up
 * from step to step. Drawing writes the living particles into the shared particleBatch and passes
 * over those whose geometry isn't finite.
 */
#include "gui/ParticleSystemVer2.h"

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

// False as soon as one value is NaN or infinite; an empty list counts as finite.
bool AllFinite(std::initializer_list<float> values)
{
	for (float v : values) {
		if (!std::isfinite(v)) {
			return false;
		}
	}
	return true;
}

} // namespace

ParticleSystemVer2::ParticleSystemVer2() : RangedParticleSystem(false)
{
	numOfParticles = 1;
	// These defaults matter after loading too: LoadFromXml leaves a parameter alone when the file
	// has no entry for it.
	params[ParamX].SetDefault(0.0f, 300.0f);
	params[ParamY].SetDefault(0.0f, 300.0f);
	params[ParamSize].SetDefault(5.0f, 0.0f);
	for (int k : {ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		params[k].SetDefault(255.0f, 0.0f);
	}
}

AbstractParticleSystem* ParticleSystemVer2::Clone() const
{
	// Curves are copied; the texture and the mask picture are shared.
	return new ParticleSystemVer2(*this);
}

// ---- file forms ------------------------------------------------------------------------

bool ParticleSystemVer2::LoadFromXml(TiXmlElement* element)
{
	// Parameters are found by name: the first "Param" of each.
	static const ParticleParameterId order[] = {ParamX,   ParamY,    ParamSize, ParamAngle, ParamRed, ParamGreen,
	                                            ParamBlue, ParamAlpha, ParamSpin, ParamV,     ParamFps, ParamYSize};
	// Collects the absent names, each with a leading space, so that one message reports them all.
	// Absent parameters don't make the load fail.
	std::string missing;
	for (ParticleParameterId id : order) {
		const std::string wanted = kParticleParameterNames[id];
		const TiXmlElement* found = nullptr;
		for (const TiXmlElement* e = element->FirstChildElement("Param"); e != nullptr && found == nullptr;
		     e = e->NextSiblingElement("Param")) {
			const char* paramName = e->Attribute("name");
			if (paramName != nullptr && wanted == paramName) {
				found = e;
			}
		}
		if (found != nullptr) {
			params[id].ReadXml(found, false);
		} else {
			missing += " " + wanted;
		}
	}
	ReadXmlSettings(element);
	if (!missing.empty()) {
		appLog.LogError("Particle system \"" + name + "\": no Param for" + missing + "; their defaults stay");
	}
	AdvanceParticleLoadStep();
	return true;
}

bool ParticleSystemVer2::LoadFromBinary(BinaryReader& reader)
{
	// The result is kept so that the load step advances after a failed read as well.
	const bool read = ReadBinaryBlock(reader);
	AdvanceParticleLoadStep();
	return read;
}

void ParticleSystemVer2::SaveToXml(TiXmlElement* element)
{
	WriteXmlSettings(element);
	WriteXmlParams(element);
}

void ParticleSystemVer2::SaveToBinary(std::vector<unsigned char>& bytes)
{
	BinaryWriter writer;
	WriteBinaryBlock(writer);
	// Appends to the caller's bytes and leaves what is already there.
	bytes.insert(bytes.end(), writer.Bytes().begin(), writer.Bytes().end());
}

// ---- life cycle ------------------------------------------------------------------------

void ParticleSystemVer2::Reset()
{
	ResetState();
	// Emit divides by the pool's size, so the pool is resized before the loop.
	particles.resize(static_cast<size_t>(numOfParticles));
	const int n = numOfParticles;
	const int last = LastFrame();
	for (int i = 0; i < n; ++i) {
		ParticleVer2& p = particles[static_cast<size_t>(i)];
		p.age = StartAge(i, n);
		p.life = DrawLife();
		p.alive = true;
		p.firstFrame = 0;
		p.lastFrame = last;
		// Needs the frame range set above, from which it draws the starting frame.
		Emit(p, i);
	}
}

// Places the particle on the emitter, builds its curves and picks its direction. Age, life, alive
// and the frame range belong to the caller. As the curves are stored in the particle, later
// changes to params reach it only at its next birth.
void ParticleSystemVer2::Emit(ParticleVer2& p, int i)
{
	p.emission = FPoint(positionX, positionY);
	p.emitterOffset = FPoint(0.0f, 0.0f);
	float base = 0.0f;
	const float o = emitterOrientation;
	const float s1 = emitterSize[0];
	const float s2 = emitterSize[1];
	const float s3 = emitterSize[2];
	switch (emitterType) {
	case EmitterEllipse: {
		const float theta = Unit() * 2.0f * kPi;
		// s3 is the ring's thickness, centred on the radius: s1 = 50 and s3 = 10 give 45 to 55.
		const float rh = (s1 - s3 / 2.0f) + Unit() * s3;
		const float rv = (s2 - s3 / 2.0f) + Unit() * s3;
		p.emitterOffset = FPoint(std::cos(theta) * rh, std::sin(theta) * rv);
		RotatePoint(p.emitterOffset, o);
		// Directions on the ring are counted from the particle's own angle, so they fan out around
		// it; the line, rectangle and mask below use a right angle to the orientation instead.
		base = o + theta;
		break;
	}
	case EmitterLine:
		p.emitterOffset = FPoint(-s1 / 2.0f + Unit() * s1, 0.0f);
		RotatePoint(p.emitterOffset, o);
		base = o + kPi / 2.0f;
		break;
	case EmitterRect: {
		const float x = -s1 / 2.0f + Unit() * s1;
		const float y = -s2 / 2.0f + Unit() * s2;
		p.emitterOffset = FPoint(x, y);
		RotatePoint(p.emitterOffset, o);
		base = o + kPi / 2.0f;
		break;
	}
	case EmitterMaskShape:
		p.emitterOffset = mask.PickPoint(1.0f);
		RotatePoint(p.emitterOffset, o);
		base = o + kPi / 2.0f;
		break;
	default:
		break;
	}

	p.movement = FPoint(0.0f, 0.0f);
	for (int k : {ParamX, ParamY, ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		// BuildCurve fills the particle's curve, and its result serves as the current value until
		// UpdateParticle samples the curve.
		p.values[k] = params[k].BuildCurve(p.curves[k]);
	}
	p.frameAccumulator = 0.0f;
	p.values[ParamFps] = params[ParamFps].BuildCurve(p.curves[ParamFps]);
	// Gives StepFrames a valid earlier rate to average with on the first step.
	p.fpsPrevious = p.values[ParamFps];
	p.frame = p.firstFrame + static_cast<int>(Unit() * static_cast<float>(p.lastFrame - p.firstFrame));
	for (int k : {ParamYSize, ParamV, ParamSpin}) {
		p.values[k] = params[k].BuildCurve(p.curves[k]);
	}

	const float start = emitterAngle - emitterRange / 2.0f;
	if (isEqual) {
		// Even spread from the lower edge of the range, without its far end. Angle 90, range 60
		// and 3 particles give 60, 80 and 100 degrees, before base is added.
		p.direction = base + start + emitterRange * static_cast<float>(i) / static_cast<float>(particles.size());
	} else {
		p.direction = base + start + Unit() * emitterRange;
	}
}

void ParticleSystemVer2::Update(float dt)
{
	time += dt;
	// Finishing sets waiting again, so without the finished check a system past its bornTime would
	// restart here.
	if (waiting && !finished && time >= bornTime) {
		waiting = false;
		dt = time - bornTime; // only the part after the start counts
	}
	if (waiting) {
		return;
	}
	const int n = static_cast<int>(particles.size());
	for (int i = 0; i < n; ++i) {
		ParticleVer2& p = particles[static_cast<size_t>(i)];
		if (p.age < 0.0f) {
			p.emission = FPoint(positionX, positionY); // unborn particles follow the emitter
		}
		p.age += dt;
		if (p.life > 0.0f && p.age >= p.life) {
			// Dead particles stay in the pool and pass this point again; the alive check keeps
			// them from being counted twice.
			if (deadCounting && p.alive) {
				++deadCount;
			}
			if (respawn) {
				const float life = DrawRawLife();
				// Written as a negated comparison so that NaN takes this branch too. The particle
				// isn't emitted anew: it keeps its place and curves for the minimum life.
				if (!(life >= kMinParticleLife)) {
					p.life = kMinParticleLife;
					p.age = 0.0f;
				} else {
					// With equal create times the time past the end is carried into the new life:
					// age 1.05 with a new life of 1 gives 0.05. If the new life is longer than the
					// age, the result is negative and the particle waits unborn.
					p.age = isEqualCreateTime ? p.age - life : 0.0f;
					p.life = life;
					Emit(p, i);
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
	// Runs after the loop, so deaths in this update aren't counted yet; counting starts with the
	// next one.
	if (needStartDeadCounter && deadCountTime <= time) {
		deadCounting = true;
		respawn = false;
	}
	// Also true at once for an empty pool, which finishes in its first active update.
	if (deadCount == n) {
		waiting = true;
		finished = true;
	}
}

void ParticleSystemVer2::UpdateParticle(ParticleVer2& p, float dt)
{
	const float f = p.age / p.life;
	// Samples one curve at the fraction of life gone. The clamped form covers a fraction above 1,
	// which a large carried-over age can produce.
	auto at = [&p, f](int k) { p.values[k] = p.curves[k].GetValueClamped(f); };
	// Here X and Y are the path, and V and Spin aren't sampled. In velocity mode it is the other
	// way round, and movement holds the path.
	if (!isVelocity) {
		for (int k : {ParamX, ParamY, ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
			at(k);
		}
		StepFrames(p, dt, f);
		at(ParamYSize);
		return;
	}
	for (int k : {ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		at(k);
	}
	StepFrames(p, dt, f);
	at(ParamYSize);
	// The speed and turn of the step before move the particle.
	FPoint step(dt * p.values[ParamV], 0.0f);
	RotatePoint(step, p.direction + p.values[ParamSpin]);
	p.movement.x += step.x;
	p.movement.y += step.y;
	at(ParamV);
	at(ParamSpin);
}

void ParticleSystemVer2::StepFrames(ParticleVer2& p, float dt, float f)
{
	// A single frame needs no stepping, so the rate curve isn't sampled.
	if (p.firstFrame == p.lastFrame) {
		return;
	}
	const float fps = p.curves[ParamFps].GetValueClamped(f);
	p.values[ParamFps] = fps;
	// Mean of the old and new rate times dt: from 10 to 20 over 0.1 gives 1.5 frames.
	const float step = (fps + p.fpsPrevious) * dt / 2.0f;
	p.fpsPrevious = fps;
	StepParticleFrame(p.frame, p.frameAccumulator, p.firstFrame, p.lastFrame, step);
}

// ---- drawing ------------------------------------------------------------------------

void ParticleSystemVer2::Draw()
{
	if (waiting) {
		return;
	}
	if (showEmitter && maskImage) {
		// Comes before the particles, so they are drawn over the mask, and before the blend mode
		// is set for them.
		DrawMask();
	}
	renderDevice.SetBlendMode(additive ? 2 : 0);
	DrawQuads(true);
	renderDevice.SetBlendMode(0);
}

void ParticleSystemVer2::DrawParticles()
{
	if (waiting) {
		return;
	}
	// Leaves the blend mode to the caller and draws no mask. Oriented particles on a curve path
	// take their heading from their offset here, not from the curves' gradients as in Draw.
	DrawQuads(false);
}

void ParticleSystemVer2::DrawMask()
{
	// The order of the steps up to the drawing matters: the shift by half the picture comes last,
	// so the mask is scaled and turned about its centre. The push and pop keep all this from later
	// drawing.
	renderDevice.PushMatrix();
	renderDevice.Translate(
		Vector3(positionX + params[ParamX].removal, positionY + params[ParamY].removal, 0.0f));
	// The orientation is held in radians and converted to degrees for this call.
	renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), emitterOrientation / kParticleDegrees);
	renderDevice.Scale(mask.scale.x, mask.scale.y, 1.0f);
	// Whole halves, as the mask's points are counted from the centre.
	renderDevice.Translate(Vector3(static_cast<float>(-(maskImage->imageWidth / 2)),
	                               static_cast<float>(-(maskImage->imageHeight / 2)), 0.0f));
	maskImage->Draw(IPoint(0, 0));
	renderDevice.PopMatrix();
}

void ParticleSystemVer2::DrawQuads(bool headingFromGradients)
{
	if (texture != nullptr) {
		texture->Bind(0, 0);
	} else {
		Render::TextureUploader::UnbindAllTextures();
	}
	const Color base = renderDevice.GetColor();
	// Four vertices make a quad, so the batch may hold fewer particles than the pool.
	const int capacity = std::min(particleBatch.GetVertexCount() / 4, kMaxParticles);
	int quads = 0;
	for (ParticleVer2& p : particles) {
		if (p.age < 0.0f || !p.alive) {
			continue;
		}
		if (quads >= capacity) {
			break;
		}
		const float* v = p.values;
		const Color color(ParticleChannel(v[ParamRed] * base.red / 255.0f),
		                  ParticleChannel(v[ParamGreen] * base.green / 255.0f),
		                  ParticleChannel(v[ParamBlue] * base.blue / 255.0f),
		                  ParticleChannel(v[ParamAlpha] * base.alpha / 255.0f * alphaFactor));
		// Moves the particle's origin to the emitter on each draw, so linked particles follow it
		// even between updates.
		if (linkedParticles) {
			p.emission = FPoint(positionX, positionY);
		}
		float rotation = 0.0f;
		if (orientParticles) {
			if (isVelocity) {
				rotation = p.direction + v[ParamSpin];
			} else if (headingFromGradients) {
				const float f = p.age / p.life;
				rotation = ParticleHeading(p.curves[ParamX].GetTangentClamped(f),
				                           p.curves[ParamY].GetTangentClamped(f));
			} else {
				// The angle of the particle's offset from its starting point, as seen from there.
				rotation = ParticleHeading(v[ParamX], v[ParamY]);
			}
		}
		const FPoint offset = isVelocity ? p.movement : FPoint(v[ParamX], v[ParamY]);
		const float cx = p.emission.x + p.emitterOffset.x + offset.x;
		const float cy = p.emission.y + p.emitterOffset.y + offset.y;
		// The size is a half width, so 5 gives a quad 10 wide; without separate scaling the height
		// follows it.
		const float w = 2.0f * v[ParamSize];
		const float h = isScaledNonproportional ? 2.0f * v[ParamYSize] : w;
		const float angle = rotation + v[ParamAngle];
		// Skipping before quads is raised lets the next particle use the same slot, and the batch
		// stays without gaps.
		if (!AllFinite({cx, cy, w, h, angle})) {
			continue; // nothing unusable reaches the device
		}
		float uA, uB, vA, vB;
		FrameUV(p.frame, uA, uB, vA, vB);
		SetParticleQuad(particleBatch, quads, cx, cy, w, h, 1.0f, 1.0f, angle, color, uA, uB, vA, vB);
		++quads;
	}
	particleBatch.DrawQuads(quads);
}
