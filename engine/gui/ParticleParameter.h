// The twelve parameters of a first-version particle: each either follows a
// keyed curve over the particle's life or changes by a rate and an
// acceleration. The system keeps one template record per parameter, read
// from the file; every particle carries its own copies and draws its start
// values from them.
#pragma once

#include "core/Spline.h"

#include <vector>

class BinaryReader;
class BinaryWriter;
class TiXmlElement;

// The parameters, in the order of the binary blocks and of the records.
enum ParticleParameterId {
	ParamX,
	ParamY,
	ParamSize,
	ParamAngle,
	ParamV,
	ParamSpin,
	ParamRed,
	ParamGreen,
	ParamBlue,
	ParamAlpha,
	ParamFps,
	ParamYSize,
	ParticleParameterCount
};

// "x", "y", "size", "angle", "v", "spin", "red", "green", "blue", "alpha",
// "fps", "ySize".
extern const char* const kParticleParameterNames[ParticleParameterCount];
// The index of a parameter name, or -1.
int ParticleParameterIndex(const char* name);

struct ParticleParameterKey
{
	float value = 0.0f;    // the last drawn value
	float time = 0.0f;
	float initial = 0.0f;
	float variation = 0.0f;
	bool offset = false;   // read and kept
};

struct ParticleParameter
{
	float value = 0.0f;
	float initial = 0.0f;
	float variation = 0.0f;
	float unit = 1.0f;     // multiplies every drawn value: pi/180 for angles
	float yRemoval = 0.0f; // read with a curve and kept
	float rate = 0.0f;
	float d = 0.0f;
	float dVariation = 0.0f;
	float acceleration = 0.0f;
	float d2 = 0.0f;
	float d2Variation = 0.0f;
	bool curveOn = false;
	std::vector<ParticleParameterKey> keys;
	KeyedCurve curve;
};

// The records of a new system: every field 0 and unit 1, except "x" and "y"
// (dVariation 300), "size" (initial 5), "angle" and "spin" (unit pi/180), and
// the colour channels, which follow a constant curve of 255 (keys at 0 and 1).
void SetDefaultParameters(ParticleParameter (&params)[ParticleParameterCount]);

// Draws value, rate and acceleration from their ranges and, on a curve,
// draws every key's value and rebuilds the curve; the value then is the
// first key's (as written).
void DrawParameterStart(ParticleParameter& p);
// Advances the value by dt at life fraction t: the curve's value at t, or
// value += dt * rate, then rate += dt * acceleration.
inline void AdvanceParameter(ParticleParameter& p, float dt, float t)
{
	if (p.curveOn) {
		p.value = p.curve.GetValue(t);
	} else {
		p.value += dt * p.rate;
		p.rate += dt * p.acceleration;
	}
}
// The slope of the value at life fraction t: the curve's derivative, or the rate.
float ParameterSlope(const ParticleParameter& p, float t);

// Reads one "Param" element (the caller matched its name), and one binary
// block (its name is read and ignored: the position decides the parameter).
// A curve of fewer than two keys is logged and stays constant (0 without
// keys).
void ReadParameterXml(ParticleParameter& p, const TiXmlElement* element);
void ReadParameterBinary(ParticleParameter& p, BinaryReader& reader);
// Appends the binary block of a record under the parameter's name.
void WriteParameterBinary(const ParticleParameter& p, const char* name, BinaryWriter& writer);

// The template record of the named parameter, or null.
ParticleParameter* FindParameter(ParticleParameter (&params)[ParticleParameterCount], const char* name);
