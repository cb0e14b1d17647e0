/*
 * Holds the random start values of a particle's named properties and their reading and writing. A
 * parameter works in one of two ways, chosen by curveOn: a start value with rate and acceleration,
 * or a curve through keys. DrawParameterStart and BuildCurve draw the concrete numbers from
 * initial ± variation, multiplied by the parameter's unit. Both readers end in such a draw, so a
 * parameter that has been read already holds usable values.
 */
#include "gui/ParticleParameter.h"

#include "core/BinaryStream.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Xml.h"

#include <cmath>
#include <cstring>

// The position of a name is its parameter index, so the order must match the Param constants used
// to index the parameter arrays.
const char* const kParticleParameterNames[ParticleParameterCount] = {
	"x", "y", "size", "angle", "v", "spin", "red", "green", "blue", "alpha", "fps", "ySize"};

namespace {

// Radians per degree: as a unit it lets angles be written in degrees, so 90 ± 10 is drawn between
// about 1.396 and 1.745.
const float kDegrees = 3.14159265358979f / 180.0f;

// initial ± variation, scaled; a variation below 0.001 gives the initial
// value without a draw.
float DrawRange(float initial, float variation, float unit)
{
	if (std::fabs(variation) < 0.001f) {
		return initial * unit;
	}
	return RandomFloat((initial - variation) * unit, (variation + initial) * unit);
}

bool KeysInTimeOrder(const std::vector<ParticleParameterKey>& keys)
{
	for (size_t i = 1; i < keys.size(); ++i) {
		// Equal times count as ordered, and so do lists of no key or one key.
		if (keys[i].time < keys[i - 1].time) {
			return false;
		}
	}
	return true;
}

// Draws every key's value (always a draw, whatever the variation), builds
// the curve in time order and starts at the first key as written. The curve
// is rebuilt in place, so a re-born particle allocates nothing.
void BuildCurve(ParticleParameter& p)
{
	const size_t n = p.keys.size();
	p.curve.keys.resize(n);
	for (size_t i = 0; i < n; ++i) {
		ParticleParameterKey& key = p.keys[i];
		key.value = RandomFloat((key.initial - key.variation) * p.unit, (key.variation + key.initial) * p.unit);
		p.curve.keys[i] = KeyedCurve::Key{key.time, key.value, 0.0f, 0.0f, false};
	}
	if (KeysInTimeOrder(p.keys)) {
		p.curve.CalculateGradientInOrder();
	} else {
		p.curve.CalculateGradient();
	}
	// The start value is that of the first key in the list, even when another key has an earlier
	// time.
	p.value = n > 0 ? p.keys.front().value : 0.0f;
}

void NoteShortCurve(const ParticleParameter& p, const std::string& name)
{
	if (p.keys.size() < 2) {
		appLog.LogError("Particle parameter \"" + name + "\": a curve of " + std::to_string(p.keys.size()) +
		                " key(s) stays constant");
	}
}

} // namespace

int ParticleParameterIndex(const char* name)
{
	if (name == nullptr) {
		return -1;
	}
	for (int i = 0; i < ParticleParameterCount; ++i) {
		if (std::strcmp(name, kParticleParameterNames[i]) == 0) {
			return i;
		}
	}
	return -1;
}

void SetDefaultParameters(ParticleParameter (&params)[ParticleParameterCount])
{
	for (ParticleParameter& p : params) {
		// Clears everything, including unit and keys, before the few values that differ are set
		// below.
		p = ParticleParameter();
	}
	// With d left at its default, the variation spreads the drawn rate evenly to both sides of it.
	params[ParamX].dVariation = 300.0f;
	params[ParamY].dVariation = 300.0f;
	params[ParamSize].initial = 5.0f;
	params[ParamAngle].unit = kDegrees;
	params[ParamSpin].unit = kDegrees;
	// Colours and alpha are curves with equal keys at 0 and 1 and no variation set here, so they
	// stay at 255 for the whole life until a library says otherwise.
	for (int i : {ParamRed, ParamGreen, ParamBlue, ParamAlpha}) {
		ParticleParameter& p = params[i];
		p.curveOn = true;
		ParticleParameterKey key;
		key.initial = 255.0f;
		key.time = 0.0f;
		p.keys.push_back(key);
		key.time = 1.0f;
		p.keys.push_back(key);
		BuildCurve(p);
	}
}

void DrawParameterStart(ParticleParameter& p)
{
	p.value = DrawRange(p.initial, p.variation, p.unit);
	p.rate = DrawRange(p.d, p.dVariation, p.unit);
	p.acceleration = DrawRange(p.d2, p.d2Variation, p.unit);
	// Comes last because BuildCurve replaces the value drawn above with that of the first key;
	// rate and acceleration keep their draws.
	if (p.curveOn) {
		BuildCurve(p);
	}
}

float ParameterSlope(const ParticleParameter& p, float t)
{
	return p.curveOn ? p.curve.GetDerivative(t) : p.rate;
}

void ReadParameterXml(ParticleParameter& p, const TiXmlElement* element)
{
	// Attributes missing from the element thus read as 0 instead of keeping old numbers. The unit
	// is left alone, so angles stay in degrees.
	p.curveOn = false;
	p.value = p.initial = p.variation = p.yRemoval = 0.0f;
	p.rate = p.d = p.dVariation = 0.0f;
	p.acceleration = p.d2 = p.d2Variation = 0.0f;
	ReadFloatAttribute(element, "initial", p.initial);
	ReadFloatAttribute(element, "variation", p.variation);
	ReadFloatAttribute(element, "d", p.d);
	ReadFloatAttribute(element, "dVariation", p.dVariation);
	ReadFloatAttribute(element, "d2", p.d2);
	ReadFloatAttribute(element, "d2Variation", p.d2Variation);
	// As curveOn is still false, this draws only the plain start and ignores keys left from an
	// earlier read. The curve, if there is one, is built at the end.
	DrawParameterStart(p);

	const TiXmlElement* spline = element->FirstChildElement("spline");
	if (spline == nullptr) {
		return;
	}
	p.curveOn = true;
	p.keys.clear();
	p.curve.Clear();
	ReadFloatAttribute(spline, "yRemoval", p.yRemoval);
	const TiXmlElement* first = spline->FirstChildElement("key");
	// The first key alone decides whether times are read; if it has none, the time attributes of
	// later keys are ignored.
	const bool timed = first != nullptr && first->Attribute("time") != nullptr;
	for (const TiXmlElement* k = first; k != nullptr; k = k->NextSiblingElement("key")) {
		ParticleParameterKey key;
		ReadFloatAttribute(k, "initial", key.initial);
		ReadFloatAttribute(k, "variation", key.variation);
		ReadBoolAttribute(k, "offset", key.offset);
		if (timed) {
			// A key without a time takes the time of the key before.
			key.time = p.keys.empty() ? 0.0f : p.keys.back().time;
			ReadFloatAttribute(k, "time", key.time);
		}
		p.keys.push_back(key);
	}
	const size_t n = p.keys.size();
	if (!timed && n > 1) {
		for (size_t i = 0; i < n; ++i) {
			// Untimed keys are spread evenly: five keys get 0, 0.25, 0.5, 0.75 and 1. The last is
			// set to 1 directly, free of rounding.
			p.keys[i].time = i + 1 == n ? 1.0f : static_cast<float>(i) / static_cast<float>(n - 1);
		}
	}
	NoteShortCurve(p, GetXmlAttributeString(element, "name"));
	BuildCurve(p);
}

void ReadParameterBinary(ParticleParameter& p, BinaryReader& reader)
{
	// The name has to be read to reach the data behind it, but it serves only the log message; the
	// caller has already chosen the parameter.
	const std::string name = reader.ReadString();
	if (reader.ReadInt32() != 0) {
		p.keys.clear();
		p.curve.Clear();
		p.curveOn = true;
		p.yRemoval = reader.ReadFloat32();
		const int32_t count = reader.ReadInt32();
		// Three floats a key: a count the data cannot hold stops the reader
		// before anything is allocated for it.
		if (count > 0 && reader.Require(static_cast<size_t>(count) * 12, "parameter keys")) {
			p.keys.resize(static_cast<size_t>(count));
			for (ParticleParameterKey& key : p.keys) {
				key.time = reader.ReadFloat32();
				key.initial = reader.ReadFloat32();
				key.variation = reader.ReadFloat32();
			}
		}
		// After a failed read the key count says nothing about the library, so no message is
		// logged.
		if (!reader.Failed()) {
			NoteShortCurve(p, name);
		}
		// Runs after a failure too: with no keys it leaves an empty curve and the value 0.
		BuildCurve(p);
	} else {
		p.curveOn = false;
		p.initial = reader.ReadFloat32();
		p.variation = reader.ReadFloat32();
		p.d = reader.ReadFloat32();
		p.dVariation = reader.ReadFloat32();
		p.d2 = reader.ReadFloat32();
		p.d2Variation = reader.ReadFloat32();
		DrawParameterStart(p);
	}
}

void WriteParameterBinary(const ParticleParameter& p, const char* name, BinaryWriter& writer)
{
	writer.WriteString(name);
	// This number selects the branch in ReadParameterBinary, so the fields of each branch must
	// keep the order used there. Only source ranges are written, not drawn values, and the offset
	// mark of a key is not part of this form.
	writer.WriteInt32(p.curveOn ? 1 : 0);
	if (p.curveOn) {
		writer.WriteFloat32(p.yRemoval);
		writer.WriteInt32(static_cast<int32_t>(p.keys.size()));
		for (const ParticleParameterKey& key : p.keys) {
			writer.WriteFloat32(key.time);
			writer.WriteFloat32(key.initial);
			writer.WriteFloat32(key.variation);
		}
	} else {
		writer.WriteFloat32(p.initial);
		writer.WriteFloat32(p.variation);
		writer.WriteFloat32(p.d);
		writer.WriteFloat32(p.dVariation);
		writer.WriteFloat32(p.d2);
		writer.WriteFloat32(p.d2Variation);
	}
}

ParticleParameter* FindParameter(ParticleParameter (&params)[ParticleParameterCount], const char* name)
{
	const int i = ParticleParameterIndex(name);
	// An unknown or null name has index -1 and gives null. Otherwise the pointer leads into the
	// caller's array and lives as long as that array.
	return i >= 0 ? &params[i] : nullptr;
}
