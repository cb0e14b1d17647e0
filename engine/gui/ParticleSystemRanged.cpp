/*
 * Loads, saves and resets the settings that two particle-system versions have in common, and
 * answers their questions about lives, start ages and animation frames. Both readers fill the same
 * members, and both end by normalising names, fetching textures and forcing frame sizes to at
 * least one pixel. Angles are degrees in the files and radians in memory. The particle count stays
 * as read until ResetState limits it, so a reset must come before the count is used as a pool
 * size. The version flag selects how a negative count is understood and is handed to each
 * parameter when it is read from binary or written.
 */
#include "gui/ParticleSystemRanged.h"

#include "core/BinaryStream.h"
#include "core/Convert.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

// The header's extern declarations give these two constants external linkage; a namespace-scope
// const would otherwise be private to this file.
const float kMinParticleLife = 0.0001f;
const float kParticleDegrees = 3.14159265358979f / 180.0f;

namespace {

// Indexed by EmitterType when reading and writing, so the order must follow that enumeration.
const char* const kEmitterTypeNames[] = {"point", "line", "rect", "ellipse", "mask"};

// Whole degrees, truncated toward zero; an angle a hair below a whole degree
// (the round trip through radians) counts as that degree.
int32_t WholeDegrees(float radians)
{
	const double degrees = static_cast<double>(radians) * 180.0 / 3.14159265358979323846;
	if (!std::isfinite(degrees)) {
		return 0;
	}
	// An angle of 30 degrees may come back from float radians as 29.999999, which plain truncation
	// would turn into 29. A real fraction such as 29.5 is outside the tolerance and still becomes
	// 29.
	const double nearest = std::round(degrees);
	if (std::fabs(degrees - nearest) < 1e-3) {
		// The limits are applied while the value is still a double, since casting one beyond the
		// int32 range is undefined.
		return static_cast<int32_t>(std::max(std::min(nearest, 2147483647.0), -2147483648.0));
	}
	return static_cast<int32_t>(std::max(std::min(std::trunc(degrees), 2147483647.0), -2147483648.0));
}

void ReadDegrees(const TiXmlElement* element, const char* name, float& radians)
{
	// Read into a local first, so that a missing attribute leaves the caller's angle untouched.
	float degrees = 0.0f;
	if (ReadFloatAttribute(element, name, degrees)) {
		radians = degrees * kParticleDegrees;
	}
}

void SetFloat(TiXmlElement* element, const char* name, float value)
{
	element->SetAttribute(name, ToString<float>(value).c_str());
}

} // namespace

float ParticleHeading(float dx, float dy)
{
	// Such a vector has no direction, so it is answered here and never reaches AngleBetween.
	if ((dx == 0.0f && dy == 0.0f) || !std::isfinite(dx) || !std::isfinite(dy)) {
		return 0.0f;
	}
	return AngleBetween(Vector3(dx, -dy, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
}

RangedParticleSystem::RangedParticleSystem(bool thirdVersion_) : thirdVersion(thirdVersion_)
{
	// Position i in params is the parameter with ParticleParameterId i. FindParam and the binary
	// block both depend on this order.
	for (int i = 0; i < ParticleParameterCount; ++i) {
		params[i].name = kParticleParameterNames[i];
	}
	params[ParamAngle].scale = kParticleDegrees;
	params[ParamSpin].scale = kParticleDegrees;
}

void RangedParticleSystem::SetTexture(const std::string& file)
{
	SetParticleTexture(textureName, texture, file);
}

ParticleParam* RangedParticleSystem::FindParam(const char* parameter)
{
	const int i = ParticleParameterIndex(parameter);
	return i >= 0 ? &params[i] : nullptr;
}

int RangedParticleSystem::PoolSize() const
{
	if (numOfParticles < 0) {
		// The second version counts a negative size as an empty pool, the
		// third as a full one.
		return thirdVersion ? kMaxParticles : 0;
	}
	return std::min(numOfParticles, kMaxParticles);
}

void RangedParticleSystem::Stop()
{
	// A waiting system has no living particles to run out. For a running one only the flags
	// change, so this call by itself does not make IsFinished true.
	if (waiting) {
		finished = true;
	} else {
		respawn = false;
		deadCounting = true;
	}
}

void RangedParticleSystem::SetParameterKey(const char* parameter, unsigned index, float value)
{
	if (ParticleParam* p = FindParam(parameter)) {
		p->MoveKey(index, value);
	}
}

// ---- XML --------------------------------------------------------------------------

void RangedParticleSystem::ReadXmlSettings(TiXmlElement* element)
{
	if (const char* value = element->Attribute("name")) {
		name = value;
	}
	if (const char* value = element->Attribute("texture")) {
		SetTexture(value);
	}

	// Unlike the other flags, a missing "additive" does not keep the earlier value: the system
	// becomes additive, although the member starts out false.
	additive = true;
	ReadFloatAttribute(element, "lifeInitial", lifeInitial);
	ReadFloatAttribute(element, "lifeVariation", lifeVariation);
	ReadFloatAttribute(element, "startTime", startTime);
	ReadBoolAttribute(element, "needStartDeadCounter", needStartDeadCounter);
	ReadFloatAttribute(element, "deadCountTime", deadCountTime);
	ReadFloatAttribute(element, "bornTime", bornTime);
	ReadBoolAttribute(element, "linkedParticles", linkedParticles);
	ReadBoolAttribute(element, "additive", additive);
	ReadBoolAttribute(element, "orientParticles", orientParticles);
	ReadBoolAttribute(element, "isVelocity", isVelocity);
	ReadBoolAttribute(element, "isEqual", isEqual);

	if (const char* value = element->Attribute("emitterType")) {
		const std::string type = value;
		// An unknown type name matches nothing and leaves emitterType as it was; the size switch
		// further down then follows that kept type.
		for (int t = EmitterPoint; t <= EmitterMaskShape; ++t) {
			if (type == kEmitterTypeNames[t]) {
				emitterType = t;
			}
		}
		if (type == "mask") {
			if (const char* mask = element->Attribute("emitterMask")) {
				emitterMask = mask;
			}
			ReadBoolAttribute(element, "showEmitter", showEmitter);
			// Gathers the names of all absent mask settings so that they are reported in one log
			// entry.
			std::string missing;
			int alpha = 0;
			if (ReadIntAttribute(element, "emitterAlphaMin", alpha)) {
				// Only the low byte is kept, so 256 becomes 0 and -1 becomes 255.
				mask.alphaMin = static_cast<uint8_t>(alpha & 0xFF);
			} else {
				missing += " emitterAlphaMin";
			}
			if (ReadIntAttribute(element, "emitterAlphaMax", alpha)) {
				mask.alphaMax = static_cast<uint8_t>(alpha & 0xFF);
			} else {
				missing += " emitterAlphaMax";
			}
			float scale = 0.0f;
			if (ReadFloatAttribute(element, "emitterScaleX", scale)) {
				mask.scale.SetEmitterScaleX(scale);
			} else {
				missing += " emitterScaleX";
			}
			if (ReadFloatAttribute(element, "emitterScaleY", scale)) {
				mask.scale.SetEmitterScaleY(scale);
			} else {
				missing += " emitterScaleY";
			}
			if (!missing.empty()) {
				appLog.LogError("Particle system \"" + name + "\": mask settings missing, their defaults stay:" +
				                missing);
			}
			// Comes after the alpha limits and scale because the loader is handed the mask that
			// holds them.
			LoadMask();
		}
	}

	ReadDegrees(element, "emitterAngle", emitterAngle);
	ReadDegrees(element, "emitterRange", emitterRange);
	ReadDegrees(element, "emitterOrientation", emitterOrientation);

	// Clears the sizes left by an earlier load or by the member defaults of 1, 1 and 0. A size
	// that is absent, or that the emitter type does not use, is therefore 0 after an XML load.
	emitterSize[0] = emitterSize[1] = emitterSize[2] = 0.0f;
	switch (emitterType) {
	case EmitterEllipse:
		ReadFloatAttribute(element, "ellipseRHor", emitterSize[0]);
		ReadFloatAttribute(element, "ellipseRVert", emitterSize[1]);
		ReadFloatAttribute(element, "ellipseThickness", emitterSize[2]);
		break;
	case EmitterLine:
		ReadFloatAttribute(element, "lineLength", emitterSize[0]);
		break;
	case EmitterRect:
		ReadFloatAttribute(element, "rectWidth", emitterSize[0]);
		ReadFloatAttribute(element, "rectHeight", emitterSize[1]);
		break;
	default:
		break;
	}

	ReadBoolAttribute(element, "isAnimation", isAnimation);
	ReadIntAttribute(element, "frameWidth", frameWidth);
	ReadIntAttribute(element, "frameHeight", frameHeight);
	// Frames of no size count as one pixel.
	frameWidth = std::max(frameWidth, 1);
	frameHeight = std::max(frameHeight, 1);
	ReadBoolAttribute(element, "isScaledNonproportional", isScaledNonproportional);
	ReadBoolAttribute(element, "isEqualCreateTime", isEqualCreateTime);
	ReadIntAttribute(element, "numOfParticles", numOfParticles);
}

void RangedParticleSystem::LoadMask()
{
	emitterMask = ParticleTextureName(emitterMask);
	// Without a name nothing is loaded, and a picture from an earlier load stays in maskImage.
	if (emitterMask.empty()) {
		return;
	}
	// The previous picture goes when no clone draws it any more.
	maskImage = LoadEmitterMaskImage(emitterMask, mask);
}

void RangedParticleSystem::WriteXmlSettings(TiXmlElement* element) const
{
	element->SetAttribute("name", name.c_str());
	element->SetAttribute("numOfParticles", numOfParticles);
	SetFloat(element, "lifeInitial", lifeInitial);
	SetFloat(element, "lifeVariation", lifeVariation);
	SetFloat(element, "startTime", startTime);
	SetFloat(element, "deadCountTime", deadCountTime);
	SetFloat(element, "bornTime", bornTime);
	element->SetAttribute("additive", BoolToText(additive));
	element->SetAttribute("linkedParticles", BoolToText(linkedParticles));
	element->SetAttribute("needStartDeadCounter", BoolToText(needStartDeadCounter));
	element->SetAttribute("orientParticles", BoolToText(orientParticles));
	element->SetAttribute("isVelocity", BoolToText(isVelocity));
	element->SetAttribute("isEqual", BoolToText(isEqual));
	element->SetAttribute("texture", textureName.c_str());
	// The type is a public int used as an index into the name table, so a value outside the
	// enumeration is written as "point".
	const int type = emitterType >= EmitterPoint && emitterType <= EmitterMaskShape ? emitterType : EmitterPoint;
	element->SetAttribute("emitterType", kEmitterTypeNames[type]);
	element->SetAttribute("emitterMask", emitterMask.c_str());
	element->SetAttribute("showEmitter", showEmitter ? 1 : 0);
	element->SetAttribute("emitterAlphaMin", mask.alphaMin);
	element->SetAttribute("emitterAlphaMax", mask.alphaMax);
	SetFloat(element, "emitterScaleX", mask.scale.x);
	SetFloat(element, "emitterScaleY", mask.scale.y);
	// Fractions of a degree survive in this form, whereas the binary block holds whole degrees.
	SetFloat(element, "emitterAngle", emitterAngle / kParticleDegrees);
	SetFloat(element, "emitterRange", emitterRange / kParticleDegrees);
	SetFloat(element, "emitterOrientation", emitterOrientation / kParticleDegrees);
	// Every size attribute is written, whatever the type; the switch then overwrites those in use.
	// A 20 by 10 rectangle gets rectWidth 20 and rectHeight 10, and the other four stay "0".
	for (const char* size : {"lineLength", "rectWidth", "rectHeight", "ellipseRHor", "ellipseRVert", "ellipseThickness"}) {
		element->SetAttribute(size, "0");
	}
	switch (type) {
	case EmitterEllipse:
		SetFloat(element, "ellipseRHor", emitterSize[0]);
		SetFloat(element, "ellipseRVert", emitterSize[1]);
		SetFloat(element, "ellipseThickness", emitterSize[2]);
		break;
	case EmitterLine:
		SetFloat(element, "lineLength", emitterSize[0]);
		break;
	case EmitterRect:
		SetFloat(element, "rectWidth", emitterSize[0]);
		SetFloat(element, "rectHeight", emitterSize[1]);
		break;
	default:
		break;
	}
	element->SetAttribute("isAnimation", BoolToText(isAnimation));
	element->SetAttribute("frameWidth", frameWidth);
	element->SetAttribute("frameHeight", frameHeight);
	element->SetAttribute("isScaledNonproportional", BoolToText(isScaledNonproportional));
	element->SetAttribute("isEqualCreateTime", BoolToText(isEqualCreateTime));
}

void RangedParticleSystem::WriteXmlParams(TiXmlElement* element) const
{
	for (const ParticleParam& p : params) {
		// The parameter writes into the element already appended to the parent, so the children
		// appear in ParticleParameterId order.
		p.WriteXml(AddParamElement(element), thirdVersion);
	}
}

// ---- binary --------------------------------------------------------------------------

bool RangedParticleSystem::ReadBinaryBlock(BinaryReader& reader)
{
	// The fields carry no tags and are known by position alone. Any change in order, type or
	// condition must be made in WriteBinaryBlock as well.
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
	// Checked before the name is used, so a block that ends early does not request a texture.
	if (reader.Failed()) {
		return false;
	}
	SetTexture(file);
	const int32_t type = reader.ReadInt32();
	// An unknown type keeps the earlier emitterType and reading goes on. A failed read is not
	// logged as an unknown type.
	if (type >= EmitterPoint && type <= EmitterMaskShape) {
		emitterType = type;
	} else if (!reader.Failed()) {
		appLog.LogError("Unknown emitter type " + std::to_string(type));
	}
	// Tests the value just read, not the member: after an unknown type the member may still say
	// mask from before, and these fields would then be taken from the data that follows.
	if (type == EmitterMaskShape) {
		emitterMask = reader.ReadString();
		showEmitter = reader.ReadBool();
		mask.alphaMin = static_cast<uint8_t>(reader.ReadInt32() & 0xFF);
		mask.alphaMax = static_cast<uint8_t>(reader.ReadInt32() & 0xFF);
		mask.scale.SetEmitterScaleX(reader.ReadFloat32());
		mask.scale.SetEmitterScaleY(reader.ReadFloat32());
		if (reader.Failed()) {
			return false;
		}
		LoadMask();
	}
	emitterAngle = static_cast<float>(reader.ReadInt32()) * kParticleDegrees;
	emitterRange = static_cast<float>(reader.ReadInt32()) * kParticleDegrees;
	emitterOrientation = static_cast<float>(reader.ReadInt32()) * kParticleDegrees;
	// All three sizes are present for every emitter type, unlike in XML, where only those of the
	// type are read.
	for (float& s : emitterSize) {
		s = reader.ReadFloat32();
	}
	isAnimation = reader.ReadBool();
	// At least 1, because LastFrame divides by both sizes.
	frameWidth = std::max(reader.ReadInt32(), 1);
	frameHeight = std::max(reader.ReadInt32(), 1);
	isScaledNonproportional = reader.ReadBool();
	isEqualCreateTime = reader.ReadBool();
	// Parameters follow in ParticleParameterId order, and the first one that fails abandons the
	// rest. Settings read up to then stay changed.
	for (ParticleParam& p : params) {
		if (!p.ReadBinary(reader, thirdVersion)) {
			return false;
		}
	}
	return !reader.Failed();
}

void RangedParticleSystem::WriteBinaryBlock(BinaryWriter& writer) const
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
	if (emitterType == EmitterMaskShape) {
		writer.WriteString(emitterMask);
		writer.WriteBool(showEmitter);
		writer.WriteInt32(mask.alphaMin);
		writer.WriteInt32(mask.alphaMax);
		writer.WriteFloat32(mask.scale.x);
		writer.WriteFloat32(mask.scale.y);
	}
	// The block stores integers, so 12.7 degrees is saved as 12.
	writer.WriteInt32(WholeDegrees(emitterAngle));
	writer.WriteInt32(WholeDegrees(emitterRange));
	writer.WriteInt32(WholeDegrees(emitterOrientation));
	for (float s : emitterSize) {
		writer.WriteFloat32(s);
	}
	writer.WriteBool(isAnimation);
	writer.WriteInt32(frameWidth);
	writer.WriteInt32(frameHeight);
	writer.WriteBool(isScaledNonproportional);
	writer.WriteBool(isEqualCreateTime);
	for (const ParticleParam& p : params) {
		p.WriteBinary(writer, thirdVersion);
	}
}

// ---- shared behaviour ------------------------------------------------------------------

float RangedParticleSystem::DrawRawLife() const
{
	// Spreads the draw evenly around lifeInitial: 2 with a variation of 0.5 gives 1.5 to 2.5. A
	// variation above lifeInitial can give a negative life, which DrawLife raises to the minimum.
	return (lifeInitial - lifeVariation) + RandomFloat(0.0f, 1.0f) * 2.0f * lifeVariation;
}

float RangedParticleSystem::DrawLife() const
{
	const float life = DrawRawLife();
	// Not-a-number counts as too short.
	return life >= kMinParticleLife ? life : kMinParticleLife;
}

int RangedParticleSystem::LastFrame() const
{
	if (texture == nullptr) {
		return 0;
	}
	// Integer division drops partial frames at the edges. A 256 x 128 picture with 64 x 64 frames
	// has 2 rows of 4, so the last frame is 7; a frame larger than the picture gives 0 frames and
	// the result 0.
	const int frames = (texture->imageHeight / frameHeight) * (texture->imageWidth / frameWidth);
	return std::max(frames - 1, 0);
}

void RangedParticleSystem::ResetState()
{
	time = 0.0f;
	waiting = true;
	finished = false;
	respawn = true;
	deadCounting = false;
	deadCount = 0;
	// Overwrites the setting itself, so a system saved after a reset writes the limited count: 500
	// becomes 300.
	numOfParticles = PoolSize();
}

float RangedParticleSystem::StartAge(int i, int n) const
{
	// Ages are zero or negative. With startTime 2 and four particles they are 0, -0.5, -1 and
	// -1.5; otherwise each is drawn at random between -2 and 0.
	if (isEqualCreateTime) {
		return n == 1 ? 0.0f : -(startTime * static_cast<float>(i) / static_cast<float>(n));
	}
	return -(RandomFloat(0.0f, 1.0f) * startTime);
}

void RangedParticleSystem::FrameUV(int frame, float& uA, float& uB, float& vA, float& vB) const
{
	// The whole texture is the answer for a system that is not animated or has no texture. The
	// sheet function's result can be ignored because it sets the same values when no frame fits.
	uA = vA = 0.0f;
	uB = vB = 1.0f;
	if (isAnimation && texture != nullptr) {
		// Frames are measured on the picture: a padded texture maps the
		// picture's coordinates onto itself when the quad is written.
		ParticleSheetFrameUV(frame, frameWidth, frameHeight, texture->imageWidth, texture->imageHeight, uA, uB, vA,
		                     vB);
	}
}
