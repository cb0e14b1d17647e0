/*
 * Turns ranges of values into concrete curves and stores those ranges as XML or binary. A
 * ParticleParam holds keys with lower and upper bounds; BuildCurve picks a random point in each
 * range and writes the result into a curve owned by the caller. For a ParticleCurve it also sets
 * the clock, which Advance then moves and samples. The read and write methods mirror each other,
 * and both sides must be given the same loop type flag.
 */
#include "gui/ParticleParam.h"

#include "core/BinaryStream.h"
#include "core/Convert.h"
#include "core/Random.h"
#include "core/Xml.h"

namespace {

float Unit()
{
	return RandomFloat(0.0f, 1.0f);
}

} // namespace

// ---- the clock ----------------------------------------------------------------------

void ParticleCurve::Advance(float dt)
{
	// With period 2, time 1.9 and a step of 0.3 the clock reaches 2.2. RunOnce holds it at 2,
	// Repeat wraps it to 0.2, and BackAndForth reflects it to 4 - 2.2 = 1.8 and turns around.
	switch (loopType) {
	case RunOnce:
		time += dt;
		if (time > period) {
			time = period;
		}
		break;
	case Repeat:
		time += dt;
		if (time > period) {
			time -= period;
		}
		break;
	case BackAndForth:
		if (!backward) {
			time += dt;
			if (time > period) {
				time = 2.0f * period - time;
				backward = true;
			}
		} else {
			time -= dt;
			if (time < 0.0f) {
				time = -time;
				backward = false;
			}
		}
		break;
	default:
		break;
	}
	// Dividing by the period maps the clock to the 0 to 1 scale on which key times are given.
	value = curve.GetValueClamped(time / period);
}

// ---- the parameter -------------------------------------------------------------------

ParticleParam::ParticleParam()
{
	SetDefault(0.0f, 0.0f);
}

void ParticleParam::SetDefault(float a, float b)
{
	SetDefaultPairs(a, 0.0f, a, b);
}

void ParticleParam::SetDefaultPairs(float value0, float spread0, float value1, float spread1)
{
	// Assigning fresh keys also drops earlier gradients and fixedGrad marks, so the curve takes
	// its slopes from the neighbouring keys.
	keys.assign(2, ParticleParamKey());
	keys[0].time = 0.0f;
	keys[0].valueLower = value0 - spread0;
	keys[0].valueUpper = value0 + spread0;
	keys[1].time = 1.0f;
	keys[1].valueLower = value1 - spread1;
	keys[1].valueUpper = value1 + spread1;
}

float ParticleParam::BuildCurve(KeyedCurve& curve) const
{
	const size_t n = keys.size();
	if (n < 2) {
		curve.keys.clear(); // evaluates to 0
		return 0.0f;
	}
	// Particles drawn again from the same parameter find the right size here and reuse the
	// storage.
	if (curve.keys.size() != n) {
		curve.keys.resize(n);
	}
	// This draw serves the first key; later keys draw their own unless similar is set, in which
	// case the whole curve sits at one fraction of its ranges.
	float d = Unit();
	for (size_t i = 0; i < n; ++i) {
		if (i > 0 && !similar) {
			d = Unit();
		}
		const ParticleParamKey& k = keys[i];
		KeyedCurve::Key& out = curve.keys[i];
		out.time = k.time;
		out.fixed = k.fixedGrad;
		// A range of 10 to 20 with d = 0.25 gives 12.5; removal 2 and scale 3 make it (2 + 12.5) *
		// 3 = 43.5. The gradients below take the scale but not the removal, because shifting a
		// curve does not change its slope.
		out.value = (removal + Math::Lerp(k.valueLower, k.valueUpper, d)) * scale;
		out.inTangent = Math::Lerp(k.lgradLower, k.lgradUpper, d) * scale;
		out.outTangent = Math::Lerp(k.rgradLower, k.rgradUpper, d) * scale;
	}
	// Must follow the loop, since a slope taken from neighbours needs the final times and values
	// of all keys.
	curve.CalculateLinearGradients();
	return curve.keys.front().value;
}

float ParticleParam::BuildCurve(ParticleCurve& curve, float period) const
{
	if (keys.size() < 2) {
		// Nothing is drawn: the property stays 0 and the clock as it was.
		curve.curve.keys.clear();
		return 0.0f;
	}
	const float start = BuildCurve(curve.curve);
	curve.value = start;
	curve.time = 0.0f;
	curve.period = period;
	curve.loopType = loopType;
	return start;
}

void ParticleParam::MoveKey(unsigned index, float value)
{
	if (index >= keys.size()) {
		return;
	}
	ParticleParamKey& k = keys[index];
	// The width of the range is kept: 10 to 20 moved to 18 has midpoint 15, so delta is 3 and the
	// range becomes 13 to 23.
	const float delta = value - (k.valueLower + k.valueUpper) / 2.0f;
	k.valueLower += delta;
	k.valueUpper += delta;
}

// ---- XML --------------------------------------------------------------------------

void ParticleParam::ReadXml(const TiXmlElement* element, bool withLoopType)
{
	keys.clear();
	if (const char* value = element->Attribute("name")) {
		name = value;
	}
	ReadBoolAttribute(element, "similar", similar);
	ReadFloatAttribute(element, "removal", removal);
	if (withLoopType) {
		// Reset first, so a missing attribute does not leave the loop type of an earlier read.
		loopType = ParticleCurve::RunOnce;
		ReadIntAttribute(element, "loopType", loopType);
	}
	// A key's missing attribute keeps the previous key's value.
	ParticleParamKey key;
	for (const TiXmlElement* e = element->FirstChildElement("Key"); e != nullptr; e = e->NextSiblingElement("Key")) {
		ReadFloatAttribute(e, "time", key.time);
		ReadBoolAttribute(e, "fixedGrad", key.fixedGrad);
		ReadFloatAttribute(e, "valueLower", key.valueLower);
		ReadFloatAttribute(e, "valueUpper", key.valueUpper);
		ReadFloatAttribute(e, "lgradLower", key.lgradLower);
		ReadFloatAttribute(e, "lgradUpper", key.lgradUpper);
		ReadFloatAttribute(e, "rgradLower", key.rgradLower);
		ReadFloatAttribute(e, "rgradUpper", key.rgradUpper);
		keys.push_back(key);
	}
}

void ParticleParam::WriteXml(TiXmlElement* element, bool withLoopType) const
{
	element->SetAttribute("name", name.c_str());
	element->SetAttribute("similar", similar ? "1" : "0");
	element->SetAttribute("removal", ToString<float>(removal).c_str());
	if (withLoopType) {
		element->SetAttribute("loopType", loopType);
	}
	for (const ParticleParamKey& k : keys) {
		// InsertEndChild stores a copy of the temporary element and returns that copy, so the
		// attributes have to be set through the returned pointer.
		TiXmlElement* e = element->InsertEndChild(TiXmlElement("Key"))->ToElement();
		e->SetAttribute("time", ToString<float>(k.time).c_str());
		e->SetAttribute("fixedGrad", k.fixedGrad ? "1" : "0");
		e->SetAttribute("valueLower", ToString<float>(k.valueLower).c_str());
		e->SetAttribute("valueUpper", ToString<float>(k.valueUpper).c_str());
		e->SetAttribute("lgradLower", ToString<float>(k.lgradLower).c_str());
		e->SetAttribute("lgradUpper", ToString<float>(k.lgradUpper).c_str());
		e->SetAttribute("rgradLower", ToString<float>(k.rgradLower).c_str());
		e->SetAttribute("rgradUpper", ToString<float>(k.rgradUpper).c_str());
	}
}

// ---- binary --------------------------------------------------------------------------

bool ParticleParam::ReadBinary(BinaryReader& reader, bool withLoopType)
{
	keys.clear();
	name = reader.ReadString();
	similar = reader.ReadBool();
	removal = reader.ReadFloat32();
	// The flag must match the one used for writing; otherwise the key count would be read from the
	// wrong four bytes.
	if (withLoopType) {
		loopType = reader.ReadInt32();
	}
	const int32_t count = reader.ReadInt32();
	if (reader.Failed()) {
		return false;
	}
	// A count of zero or less is accepted as a parameter without keys, which BuildCurve draws as
	// an empty curve.
	if (count <= 0) {
		return true;
	}
	// A key takes seven floats of 4 bytes and one bool byte, 29 in all. The check precedes the
	// resize so that a damaged count cannot trigger a huge allocation.
	if (!reader.Require(static_cast<size_t>(count) * kBinaryKeySize, "particle parameter keys")) {
		return false;
	}
	keys.resize(static_cast<size_t>(count));
	for (ParticleParamKey& k : keys) {
		k.time = reader.ReadFloat32();
		k.fixedGrad = reader.ReadBool();
		k.valueLower = reader.ReadFloat32();
		k.valueUpper = reader.ReadFloat32();
		k.lgradLower = reader.ReadFloat32();
		k.lgradUpper = reader.ReadFloat32();
		k.rgradLower = reader.ReadFloat32();
		k.rgradUpper = reader.ReadFloat32();
	}
	return !reader.Failed();
}

void ParticleParam::WriteBinary(BinaryWriter& writer, bool withLoopType) const
{
	writer.WriteString(name);
	writer.WriteBool(similar);
	writer.WriteFloat32(removal);
	if (withLoopType) {
		writer.WriteInt32(loopType);
	}
	writer.WriteInt32(static_cast<int32_t>(keys.size()));
	// Field order is the format: it has to stay the same as in ReadBinary, and a changed field
	// also changes kBinaryKeySize.
	for (const ParticleParamKey& k : keys) {
		writer.WriteFloat32(k.time);
		writer.WriteBool(k.fixedGrad);
		writer.WriteFloat32(k.valueLower);
		writer.WriteFloat32(k.valueUpper);
		writer.WriteFloat32(k.lgradLower);
		writer.WriteFloat32(k.lgradUpper);
		writer.WriteFloat32(k.rgradLower);
		writer.WriteFloat32(k.rgradUpper);
	}
}
