/*
 * Runs a fixed pool of textured quads that are emitted, moved, recoloured and reborn, with
 * settings taken from XML or a binary block. Loading fills the settings and the params templates;
 * Reset then sizes the pool, and Spawn gives each particle its own copy of the templates. Update
 * ages the particles, respawns or retires them and advances their values, and drawing turns the
 * living ones into quads in the shared particleBatch. Loading and SetTexture have to come before
 * Reset, because the frame range is worked out there and stored in each particle. The flags
 * waiting, emitting, deadCounting and finished steer the run from the start delay to the end.
 */
#include "gui/ParticleSystemVer1.h"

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
// Degrees times this give radians, and radians divided by it give degrees; the members hold
// radians, the files degrees.
const float kDegrees = kPi / 180.0f;
// Floor for a particle's life, in the same unit as dt. It keeps the age / life divisions away from
// zero.
const float kMinLife = 0.0001f;

// A fresh draw in [0, 1).
float Unit()
{
	return RandomFloat(0.0f, 1.0f);
}

// The angle of (dx, dy) from the positive x axis, counter-clockwise, 0 … 2π.
float Heading(float dx, float dy)
{
	float a = std::atan2(dy, dx);
	if (a < 0.0f) {
		// atan2 answers in -π to π, so the lower half is shifted up by a full turn: (0, -1) gives
		// -π/2 and becomes 3π/2.
		a += 2.0f * kPi;
	}
	return a;
}

// Rounds to the nearest whole degree, since the binary layout stores angles as integers. An angle
// of 22.6 degrees from XML is therefore written as 23.
int RoundDegrees(float radians)
{
	return static_cast<int>(std::lround(radians / kDegrees));
}

// Leaves radians untouched when the attribute can't be read, so the member's earlier value stays
// in force.
void ReadDegrees(const TiXmlElement* element, const char* name, float& radians)
{
	float degrees = 0.0f;
	if (ReadFloatAttribute(element, name, degrees)) {
		radians = degrees * kDegrees;
	}
}

} // namespace

ParticleSystemVer1::ParticleSystemVer1()
{
	SetDefaultParameters(params);
}

// The copy takes the run-time state and the living particles along with the settings, while the
// texture pointer is shared. The new object is handed over to the caller.
AbstractParticleSystem* ParticleSystemVer1::Clone() const
{
	return new ParticleSystemVer1(*this);
}

void ParticleSystemVer1::SetTexture(const std::string& file)
{
	SetParticleTexture(textureName, texture, file);
}

// ---- reading ------------------------------------------------------------------

bool ParticleSystemVer1::LoadFromXml(TiXmlElement* element)
{
	if (const char* value = element->Attribute("name")) {
		name = value;
	}
	if (const char* value = element->Attribute("texture")) {
		SetTexture(value);
	}
	// Has to be settled before the extents are read, because the type decides which attributes
	// they come from. An unknown word leaves the current type in place.
	if (const char* value = element->Attribute("emitterType")) {
		const std::string type = value;
		if (type == "point") {
			emitterType = EmitterPoint;
		} else if (type == "line") {
			emitterType = EmitterLine;
		} else if (type == "rect") {
			emitterType = EmitterRect;
		} else if (type == "ellipse") {
			emitterType = EmitterEllipse;
		}
	}
	ReadFloatAttribute(element, "lifeInitial", lifeInitial);
	ReadFloatAttribute(element, "lifeVariation", lifeVariation);
	ReadFloatAttribute(element, "startTime", startTime);
	ReadFloatAttribute(element, "deadCountTime", deadCountTime);
	ReadFloatAttribute(element, "bornTime", bornTime);
	ReadDegrees(element, "emitterAngle", emitterAngle);
	ReadDegrees(element, "emitterRange", emitterRange);
	ReadDegrees(element, "emitterOrientation", emitterOrientation);
	// Clears the extents first, so a missing attribute gives 0 rather than the member's initial 1
	// or a value from an earlier load.
	extentA = extentB = thickness = 0.0f;
	switch (emitterType) {
	case EmitterEllipse:
		ReadFloatAttribute(element, "ellipseRHor", extentA);
		ReadFloatAttribute(element, "ellipseRVert", extentB);
		ReadFloatAttribute(element, "ellipseThickness", thickness);
		break;
	case EmitterLine:
		ReadFloatAttribute(element, "lineLength", extentA);
		break;
	case EmitterRect:
		ReadFloatAttribute(element, "rectWidth", extentA);
		ReadFloatAttribute(element, "rectHeight", extentB);
		break;
	default:
		break;
	}
	ReadIntAttribute(element, "frameWidth", frameWidth);
	ReadIntAttribute(element, "frameHeight", frameHeight);
	ReadIntAttribute(element, "numOfParticles", numOfParticles);
	// Frames of no size count as one pixel.
	frameWidth = std::max(frameWidth, 1);
	// LastFrame divides by both sizes, so neither may stay at zero.
	frameHeight = std::max(frameHeight, 1);
	ReadBoolAttribute(element, "needStartDeadCounter", needStartDeadCounter);
	ReadBoolAttribute(element, "linkedParticles", linkedParticles);
	// A file that doesn't give the attribute means additive here, although the member itself
	// starts as false.
	if (!ReadBoolAttribute(element, "additive", additive)) {
		additive = true;
	}
	ReadBoolAttribute(element, "orientParticles", orientParticles);
	ReadBoolAttribute(element, "isVelocity", isVelocity);
	ReadBoolAttribute(element, "isEqual", isEqual);
	ReadBoolAttribute(element, "isAnimation", isAnimation);
	ReadBoolAttribute(element, "isScaledNonproportional", isScaledNonproportional);
	ReadBoolAttribute(element, "isEqualCreateTime", isEqualCreateTime);

	for (const TiXmlElement* e = element->FirstChildElement("Param"); e != nullptr;
	     e = e->NextSiblingElement("Param")) {
		// Entries whose name matches no parameter are skipped, and parameters without an entry
		// keep their templates.
		if (ParticleParameter* p = FindParameter(e->Attribute("name"))) {
			ReadParameterXml(*p, e);
		}
	}
	AdvanceParticleLoadStep();
	return true;
}

// Reads fields strictly in the order WriteBinaryBlock writes them; a change to one needs the same
// change in the other. On failure the result is false, but settings assigned up to then are not
// rolled back.
bool ParticleSystemVer1::LoadFromBinary(BinaryReader& reader)
{
	name = reader.ReadString();
	numOfParticles = reader.ReadInt32();
	lifeInitial = reader.ReadFloat32();
	lifeVariation = reader.ReadFloat32();
	startTime = reader.ReadFloat32();
	deadCountTime = reader.ReadFloat32();
	bornTime = reader.ReadFloat32();
	additive = reader.ReadBool();
	linkedParticles = reader.ReadBool();
	needStartDeadCounter = reader.ReadBool();
	orientParticles = reader.ReadBool();
	isVelocity = reader.ReadBool();
	isEqual = reader.ReadBool();
	const std::string file = reader.ReadString();
	// Only a name that was really read may replace the current texture.
	if (!reader.Failed()) {
		SetTexture(file);
	}
	const int32_t type = reader.ReadInt32();
	// An unknown type keeps the old one and is logged, but reading goes on: the layout after it is
	// the same for each type, so the stream stays in step.
	if (type >= EmitterPoint && type <= EmitterEllipse) {
		emitterType = type;
	} else if (!reader.Failed()) {
		appLog.LogError("Unknown emitter type " + std::to_string(type));
	}
	emitterAngle = reader.ReadInt32() * kDegrees;
	emitterRange = reader.ReadInt32() * kDegrees;
	emitterOrientation = reader.ReadInt32() * kDegrees;
	// All six extents are in the block whatever the type is, and all must be consumed to reach the
	// fields behind them.
	float extents[6];
	for (float& e : extents) {
		e = reader.ReadFloat32();
	}
	// lineLength, rectWidth, rectHeight, ellipseRHor, ellipseRVert,
	// ellipseThickness: the emitter type picks its own.
	extentA = extentB = thickness = 0.0f;
	switch (emitterType) {
	case EmitterLine:
		extentA = extents[0];
		break;
	case EmitterRect:
		extentA = extents[1];
		extentB = extents[2];
		break;
	case EmitterEllipse:
		extentA = extents[3];
		extentB = extents[4];
		thickness = extents[5];
		break;
	default:
		break;
	}
	isAnimation = reader.ReadBool();
	frameWidth = std::max(reader.ReadInt32(), 1);
	frameHeight = std::max(reader.ReadInt32(), 1);
	isScaledNonproportional = reader.ReadBool();
	isEqualCreateTime = reader.ReadBool();
	for (ParticleParameter& p : params) {
		// Stops at the first failed read, which leaves the remaining templates as they were.
		if (reader.Failed()) {
			break;
		}
		ReadParameterBinary(p, reader);
	}
	AdvanceParticleLoadStep();
	return !reader.Failed();
}

void ParticleSystemVer1::WriteBinaryBlock(BinaryWriter& writer) const
{
	writer.WriteString(name);
	writer.WriteInt32(numOfParticles);
	writer.WriteFloat32(lifeInitial);
	writer.WriteFloat32(lifeVariation);
	writer.WriteFloat32(startTime);
	writer.WriteFloat32(deadCountTime);
	writer.WriteFloat32(bornTime);
	writer.WriteBool(additive);
	writer.WriteBool(linkedParticles);
	writer.WriteBool(needStartDeadCounter);
	writer.WriteBool(orientParticles);
	writer.WriteBool(isVelocity);
	writer.WriteBool(isEqual);
	writer.WriteString(textureName);
	writer.WriteInt32(emitterType);
	writer.WriteInt32(RoundDegrees(emitterAngle));
	writer.WriteInt32(RoundDegrees(emitterRange));
	writer.WriteInt32(RoundDegrees(emitterOrientation));
	const bool line = emitterType == EmitterLine;
	const bool rect = emitterType == EmitterRect;
	const bool ellipse = emitterType == EmitterEllipse;
	// Slots of the other shapes are written as zero, which keeps the block's layout fixed. A rect
	// of 40 by 20 gives 0, 40, 20, 0, 0, 0.
	writer.WriteFloat32(line ? extentA : 0.0f);
	writer.WriteFloat32(rect ? extentA : 0.0f);
	writer.WriteFloat32(rect ? extentB : 0.0f);
	writer.WriteFloat32(ellipse ? extentA : 0.0f);
	writer.WriteFloat32(ellipse ? extentB : 0.0f);
	writer.WriteFloat32(ellipse ? thickness : 0.0f);
	writer.WriteBool(isAnimation);
	writer.WriteInt32(frameWidth);
	writer.WriteInt32(frameHeight);
	writer.WriteBool(isScaledNonproportional);
	writer.WriteBool(isEqualCreateTime);
	for (int i = 0; i < ParticleParameterCount; ++i) {
		WriteParameterBinary(params[i], kParticleParameterNames[i], writer);
	}
}

// ---- life cycle -------------------------------------------------------------------

float ParticleSystemVer1::DrawLife() const
{
	// The result can be zero or negative when the variation exceeds the initial life: 1 with a
	// variation of 2 spans -1 to 3. Reset and Update both apply kMinLife to it.
	return RandomFloat(lifeInitial - lifeVariation, lifeInitial + lifeVariation);
}

int ParticleSystemVer1::LastFrame() const
{
	if (texture == nullptr) {
		return 0;
	}
	// Whole frames only, as integer division drops partial columns and rows. A 128 by 64 picture
	// with 32 by 32 frames has 4 * 2 = 8 frames, so the last is 7; a picture smaller than one
	// frame gives 0.
	const int frames = (texture->imageWidth / frameWidth) * (texture->imageHeight / frameHeight);
	return std::max(frames - 1, 0);
}

// Starts the run from the beginning and fills the pool. Before the first call the pool is empty,
// so an Update that passes bornTime would find deadCount equal to the pool size and finish at
// once.
void ParticleSystemVer1::Reset()
{
	time = 0.0f;
	deadCounting = false;
	emitting = true;
	deadCount = 0;
	finished = false;
	waiting = true;
	numOfParticles = std::min(std::max(numOfParticles, 0), kMaxParticles);
	// The pool needs its final size before Spawn runs, because Spawn divides by particles.size().
	particles.resize(static_cast<size_t>(numOfParticles));
	const int n = numOfParticles;
	const int last = LastFrame();
	for (int i = 0; i < n; ++i) {
		Particle& p = particles[static_cast<size_t>(i)];
		if (isEqualCreateTime) {
			// Spreads the births evenly over startTime by giving negative ages. With startTime 2
			// and 4 particles the ages are 0, -0.5, -1 and -1.5, so one is born every half unit of
			// time.
			p.age = n == 1 ? 0.0f : -(startTime * static_cast<float>(i) / static_cast<float>(n));
		} else {
			p.age = -(Unit() * startTime);
		}
		p.life = std::max(DrawLife(), kMinLife);
		p.alive = true;
		p.firstFrame = 0;
		p.lastFrame = last;
		// Comes last, since StartAnimation picks a frame from the range set just above.
		Spawn(p, i);
	}
}

// Gives a particle a new place on the emitter, new parameter values and a new direction. Age,
// life, alive and the frame range are left to the caller; i is the particle's index in the pool
// and matters only for the even spread of isEqual.
void ParticleSystemVer1::Spawn(Particle& p, int i)
{
	p.birthX = positionX;
	p.birthY = positionY;
	p.spawnX = p.spawnY = 0.0f;
	float base = 0.0f;
	const float o = emitterOrientation;
	float x = 0.0f;
	float y = 0.0f;
	switch (emitterType) {
	case EmitterEllipse: {
		const float theta = RandomFloat(0.0f, 2.0f * kPi);
		// The thickness straddles the radius: a radius of 50 with thickness 10 draws from 45 to
		// 55. Both radii are drawn separately.
		const float rh = RandomFloat(extentA - thickness / 2, extentA + thickness / 2);
		const float rv = RandomFloat(extentB - thickness / 2, extentB + thickness / 2);
		x = std::cos(theta) * rh;
		y = std::sin(theta) * rv;
		// On a ring the direction is counted from the particle's own angle, so an emitterAngle of
		// 0 sends particles outwards on a circle.
		base = theta + o;
		break;
	}
	case EmitterLine:
		x = RandomFloat(-extentA / 2, extentA / 2);
		// For a line, an emitterAngle of 0 means at right angles to it.
		base = o + kPi / 2;
		break;
	case EmitterRect:
		x = RandomFloat(-extentA / 2, extentA / 2);
		y = RandomFloat(-extentB / 2, extentB / 2);
		base = o + kPi / 2;
		break;
	default:
		break;
	}
	// Turns the place by the emitter's orientation. On a line turned by 90 degrees, x = 3 and y =
	// 0 become (0, 3). A point has no shape to turn and keeps its zero offset.
	if (emitterType != EmitterPoint) {
		const float c = std::cos(o);
		const float s = std::sin(o);
		p.spawnX = x * c - y * s;
		p.spawnY = y * c + x * s;
	}

	p.travelledX = p.travelledY = 0.0f;
	p.direction = 0.0f;
	// The particle starts from the templates as they are now, so a key moved
	// by SetParameterKey shows in every particle born afterwards. The records
	// keep their sizes, so the copies allocate nothing.
	for (int k = 0; k < ParticleParameterCount; ++k) {
		p.params[k] = params[k];
	}
	// The starting values must be drawn after the copy above, which would overwrite them.
	// StartAnimation takes care of ParamFps, so by the last draw below all parameters have been
	// started.
	for (int k : {ParamX, ParamY, ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		DrawParameterStart(p.params[k]);
	}
	StartAnimation(p);
	DrawParameterStart(p.params[ParamYSize]);
	DrawParameterStart(p.params[ParamV]);
	DrawParameterStart(p.params[ParamSpin]);

	const float n = static_cast<float>(particles.size());
	if (isEqual) {
		// Spreads the pool evenly over the range, leaving out its far end so that a full circle
		// has no doubled direction. With angle 0, range 360 degrees and 4 particles the offsets
		// are -180, -90, 0 and 90.
		p.direction = base + emitterAngle - emitterRange / 2 + emitterRange * static_cast<float>(i) / n;
	} else {
		p.direction = base + RandomFloat(emitterAngle - emitterRange / 2, emitterAngle + emitterRange / 2);
	}
}

void ParticleSystemVer1::StartAnimation(Particle& p)
{
	p.frameAccumulator = 0.0f;
	DrawParameterStart(p.params[ParamFps]);
	// AdvanceFrame averages the old and the new rate, so the first step needs the starting rate
	// here rather than a leftover one.
	p.previousFps = p.params[ParamFps].value;
	// Particles start at different frames. With frames 0 to 7 a draw of 0.5 gives 3.5, cut to 3.
	p.frame = p.firstFrame + static_cast<int>(Unit() * static_cast<float>(p.lastFrame - p.firstFrame));
}

void ParticleSystemVer1::Update(float dt)
{
	time += dt;
	// The finished check matters because a finished system is put back to waiting; without it the
	// next call would start it again.
	if (waiting && !finished && time >= bornTime) {
		waiting = false;
		dt = time - bornTime; // only the part after the start counts
	}
	if (waiting) {
		return;
	}
	const int n = static_cast<int>(particles.size());
	for (int i = 0; i < n; ++i) {
		Particle& p = particles[static_cast<size_t>(i)];
		if (p.age < 0.0f) {
			p.birthX = positionX; // unborn particles follow the emitter
			p.birthY = positionY;
		}
		p.age += dt;
		// A large age is handled once per call, so a particle is reborn at most once in an update.
		if (p.life > 0.0f && p.age >= p.life) {
			// The alive check counts a particle once, although a dead one stays in the pool and
			// comes through here again.
			if (deadCounting && p.alive) {
				++deadCount;
			}
			if (emitting) {
				const float life = DrawLife();
				// A life too short to be worth a spawn: the particle keeps its old place and
				// values for kMinLife and draws a new life when that has run out.
				if (life < kMinLife) {
					p.age = 0.0f;
					p.life = kMinLife;
				} else {
					// With even creation times the overshoot is carried over to keep the rhythm:
					// age 1.05 and a new life of 1 give 0.05. A new life longer than the age gives
					// a negative age, and the particle waits unborn until it reaches zero.
					p.age = isEqualCreateTime ? p.age - life : 0.0f;
					p.life = life;
					Spawn(p, i);
				}
			} else {
				p.age = 0.0f;
				p.alive = false;
			}
		}
		if (p.age >= 0.0f && p.alive) {
			AdvanceParticle(p, dt);
		}
	}
	// Checked after the loop, so deaths are first counted in the next update. deadCountTime is
	// measured from Reset and includes bornTime.
	if (needStartDeadCounter && deadCountTime <= time) {
		deadCounting = true;
		emitting = false;
	}
	// Unborn particles still have to live and die before this is reached. An empty pool gets here
	// in its first active update.
	if (deadCount == n) {
		waiting = true;
		finished = true;
	}
}

// Moves the particle's values on to its current age. Without isVelocity the X and Y parameters are
// the path itself, and V and Spin stand still; with it X and Y stand still and the path is summed
// up in travelledX and travelledY.
void ParticleSystemVer1::AdvanceParticle(Particle& p, float dt)
{
	const float t = p.age / p.life;
	ParticleParameter* q = p.params;
	if (!isVelocity) {
		for (int k : {ParamX, ParamY, ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
			AdvanceParameter(q[k], dt, t);
		}
		AdvanceFrame(p, dt, t);
		AdvanceParameter(q[ParamYSize], dt, t);
		return;
	}
	for (int k : {ParamSize, ParamAngle, ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		AdvanceParameter(q[k], dt, t);
	}
	AdvanceFrame(p, dt, t);
	AdvanceParameter(q[ParamYSize], dt, t);
	// Direction and speed are read before V and Spin advance, so the step uses the values of the
	// previous update.
	const float a = p.direction + q[ParamSpin].value;
	const float v = q[ParamV].value;
	p.travelledX += dt * v * std::cos(a);
	p.travelledY += dt * v * std::sin(a);
	AdvanceParameter(q[ParamV], dt, t);
	AdvanceParameter(q[ParamSpin], dt, t);
}

void ParticleSystemVer1::AdvanceFrame(Particle& p, float dt, float t)
{
	// With a single frame there is nothing to play, and the rate isn't advanced either.
	if (p.firstFrame >= p.lastFrame) {
		return;
	}
	ParticleParameter& fps = p.params[ParamFps];
	AdvanceParameter(fps, dt, t);
	// Frames to move on, using the mean of the old and new rate: dt 0.1 while the rate goes from
	// 10 to 20 gives 1.5.
	const float step = dt * (fps.value + p.previousFps) * 0.5f;
	p.previousFps = fps.value;
	StepParticleFrame(p.frame, p.frameAccumulator, p.firstFrame, p.lastFrame, step);
}

// A system still waiting ends at once without showing anything. A running one only stops rebirth,
// and Update finishes it when the last particle has died.
void ParticleSystemVer1::Stop()
{
	if (waiting) {
		finished = true;
	} else {
		deadCounting = true;
		emitting = false;
	}
}

void ParticleSystemVer1::SetParameterKey(const char* parameter, unsigned index, float value)
{
	ParticleParameter* p = FindParameter(parameter);
	// Unknown names and indices past the last key are ignored. Only the template changes; living
	// particles keep their own copies.
	if (p != nullptr && index < p->keys.size()) {
		p->keys[index].initial = value;
	}
}

// ---- drawing ----------------------------------------------------------------------

bool ParticleSystemVer1::SheetFrameUV(int frame, int fw, int fh, int sheetWidth, int sheetHeight, float& uA,
                                      float& uB, float& vA, float& vB)
{
	return ParticleSheetFrameUV(frame, fw, fh, sheetWidth, sheetHeight, uA, uB, vA, vB);
}

void ParticleSystemVer1::Draw()
{
	// Finished systems are waiting too, so this also hides them.
	if (waiting) {
		return;
	}
	renderDevice.SetBlendMode(additive ? 2 : 0);
	DrawQuads();
	// Puts the mode back, so that later drawing doesn't inherit the additive one.
	renderDevice.SetBlendMode(0);
}

// Draws like Draw, but under whatever blend mode the caller has set.
void ParticleSystemVer1::DrawParticles()
{
	if (waiting) {
		return;
	}
	DrawQuads();
}

void ParticleSystemVer1::DrawQuads()
{
	if (texture != nullptr) {
		texture->Bind(0, 0);
	} else {
		Render::TextureUploader::UnbindAllTextures();
	}
	const Color base = renderDevice.GetColor();
	// Frames are measured on the picture: a texture padded to a larger size
	// maps the picture's coordinates onto itself when the quad is written.
	const int sheetWidth = texture != nullptr ? texture->imageWidth : 0;
	const int sheetHeight = texture != nullptr ? texture->imageHeight : 0;
	// Each quad takes four vertices, so the batch's size limits how many fit: 1200 vertices hold
	// 300 quads.
	const int capacity = std::min(particleBatch.GetVertexCount() / 4, kMaxParticles);
	int quads = 0;
	for (Particle& p : particles) {
		if (p.age < 0.0f || !p.alive) {
			continue;
		}
		if (quads >= capacity) {
			break;
		}
		const ParticleParameter* q = p.params;
		// The device colour tints the particle, with 255 as neutral: red 200 under a base of 128
		// gives about 100. alphaFactor fades the alpha on top of that.
		const Color color(ParticleChannel(q[ParamRed].value * base.red / 255.0f),
		                  ParticleChannel(q[ParamGreen].value * base.green / 255.0f),
		                  ParticleChannel(q[ParamBlue].value * base.blue / 255.0f),
		                  ParticleChannel(q[ParamAlpha].value * base.alpha / 255.0f * alphaFactor));
		// Linked particles are moved to the emitter's present position on each draw, so the whole
		// cloud travels with it. This overwrites the birth position for good.
		if (linkedParticles) {
			p.birthX = positionX;
			p.birthY = positionY;
		}
		float cx, cy;
		if (isVelocity) {
			cx = p.spawnX + p.birthX + p.travelledX;
			cy = p.travelledY + p.birthY + p.spawnY;
		} else {
			cx = q[ParamX].value + p.birthX + p.spawnX;
			cy = q[ParamY].value + p.birthY + p.spawnY;
		}
		// The size parameter is half the width: 5 gives a quad 10 wide.
		const float w = 2.0f * q[ParamSize].value;
		const float h = isScaledNonproportional ? 2.0f * q[ParamYSize].value : w;
		float angle = q[ParamAngle].value;
		if (orientParticles) {
			if (isVelocity) {
				angle += p.direction + q[ParamSpin].value;
			} else {
				const float t = p.age / p.life;
				// There is no stored direction for a keyed path, so the heading comes from the
				// slopes of X and Y at the current age.
				angle += Heading(ParameterSlope(q[ParamX], t), ParameterSlope(q[ParamY], t));
			}
		}
		float uA = 0.0f, uB = 1.0f, vA = 0.0f, vB = 1.0f;
		if (isAnimation) {
			SheetFrameUV(p.frame, frameWidth, frameHeight, sheetWidth, sheetHeight, uA, uB, vA, vB);
		}
		SetParticleQuad(particleBatch, quads, cx, cy, w, h, 1.0f, 1.0f, angle, color, uA, uB, vA, vB);
		// Counts only what was written, so skipped particles leave no gaps in the batch.
		++quads;
	}
	particleBatch.DrawQuads(quads);
}
