// Ranged parameter curves of the second and third particle-system versions.
// A parameter is a named curve over a particle's life whose keys hold ranges
// instead of values: at every emission the particle draws one concrete curve
// from the ranges and then samples it as it ages. Third-version particles
// run each drawn curve on a clock of their own that can stop at the end,
// repeat, or run back and forth.
#pragma once

#include "core/Spline.h"

#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;
class TiXmlElement;

struct ParticleParamKey
{
	float time = 0.0f;      // 0 at emission, 1 at the end of the life (or period)
	bool fixedGrad = false; // gradients drawn from their ranges, else from the neighbours
	float valueLower = 0.0f;
	float valueUpper = 0.0f;
	float lgradLower = 0.0f; // incoming gradient
	float lgradUpper = 0.0f;
	float rgradLower = 0.0f; // outgoing gradient
	float rgradUpper = 0.0f;
};

// A drawn curve with its own clock (third version).
struct ParticleCurve
{
	enum LoopType { RunOnce = 0, Repeat = 1, BackAndForth = 2 };

	KeyedCurve curve;
	float value = 0.0f;
	float time = 0.0f;
	float period = 1.0f;
	int loopType = RunOnce;
	bool backward = false;

	// Runs the clock by dt (as the loop type says; other loop types stand
	// still) and evaluates the curve at time / period.
	void Advance(float dt);
};

class ParticleParam
{
public:
	// Bytes of one key in the binary form.
	static constexpr size_t kBinaryKeySize = 29;

	// Two keys at 0 and 1 with a zero range.
	ParticleParam();

	// The second version's default: [a, a] at time 0 and [a - b, a + b] at
	// time 1, no gradients.
	void SetDefault(float a, float b);
	// The third version's default: each key its own value ± spread.
	void SetDefaultPairs(float value0, float spread0, float value1, float spread1);

	// Draws a particle's curve from the ranges and returns its value at 0.
	// A parameter of fewer than two keys draws an empty curve (value 0). The
	// curve keeps its storage, so a re-emitted particle allocates nothing.
	float BuildCurve(KeyedCurve& curve) const;
	// The same for a third-version curve, whose clock starts at 0 with the
	// life as its period and this parameter's loop type.
	float BuildCurve(ParticleCurve& curve, float period) const;

	// The "Param" element. The loop type belongs to the third version's form
	// only: read as 0 when missing, written in decimal.
	void ReadXml(const TiXmlElement* element, bool withLoopType);
	void WriteXml(TiXmlElement* element, bool withLoopType) const;
	// The binary form: name, similar, removal, (loop type,) key count, keys.
	// False when the data ends inside it; a key count the remaining bytes
	// cannot hold fails the reader before anything is allocated.
	bool ReadBinary(BinaryReader& reader, bool withLoopType);
	void WriteBinary(BinaryWriter& writer, bool withLoopType) const;

	// Moves both ends of key `index`'s value range so that its midpoint
	// becomes `value`; an index beyond the keys changes nothing.
	void MoveKey(unsigned index, float value);

	std::string name;
	bool similar = false; // one random fraction for every key of a drawn curve
	float scale = 1.0f;   // on every drawn value and gradient; never stored
	float removal = 0.0f; // added to every drawn value before the scale
	int loopType = ParticleCurve::RunOnce;
	std::vector<ParticleParamKey> keys;
};
