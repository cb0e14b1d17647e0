// The particle system of version 2 effect libraries: a fixed pool of
// particles emitted from a point, a line, a rectangle, an elliptic ring or
// the shape of a picture. Every emission draws the particle's own curves
// for its twelve properties from the system's ranged parameters; the
// particle samples them over its life and is emitted again when it dies,
// until the system stops.
#pragma once

#include "gui/ParticleSystemRanged.h"

#include <vector>

struct ParticleVer2
{
	float life = 0.0f;
	float age = 0.0f;     // below 0: not born yet
	FPoint emitterOffset; // start point on the emitter shape
	FPoint emission;      // the system position at emission
	FPoint movement;      // travelled in velocity mode
	float direction = 0.0f;
	bool alive = false;
	int frame = 0;
	int firstFrame = 0;
	int lastFrame = 0;
	float fpsPrevious = 0.0f;
	float frameAccumulator = 0.0f;
	float values[ParticleParameterCount] = {};
	KeyedCurve curves[ParticleParameterCount];
};

class ParticleSystemVer2 : public RangedParticleSystem
{
public:
	ParticleSystemVer2();

	AbstractParticleSystem* Clone() const override;
	bool LoadFromXml(TiXmlElement* element) override;
	bool LoadFromBinary(BinaryReader& reader) override;
	void SaveToXml(TiXmlElement* element) override;
	void SaveToBinary(std::vector<unsigned char>& bytes) override;
	void Reset() override;
	void Update(float dt) override;
	void Draw() override;
	void DrawParticles() override;
	void SetPosition(float x, float y) override
	{
		positionX = x;
		positionY = y;
	}
	void SetAlpha(float alpha) override { alphaFactor = alpha; }
	// Kept; this version draws without it.
	void SetVector(float a, float b, float c) override
	{
		vector[0] = a;
		vector[1] = b;
		vector[2] = c;
	}

	float positionX = 0.0f;
	float positionY = 0.0f;
	float alphaFactor = 1.0f;
	float vector[3] = {1.0f, 1.0f, 1.0f};
	std::vector<ParticleVer2> particles;

private:
	void Emit(ParticleVer2& p, int i);
	void UpdateParticle(ParticleVer2& p, float dt);
	void StepFrames(ParticleVer2& p, float dt, float f);
	// Draws the picture of a mask emitter where the particles start.
	void DrawMask();
	// Fills the shared batch with the living particles and draws it; the
	// orientation in position mode follows the curves' gradients, or the
	// current offsets.
	void DrawQuads(bool headingFromGradients);
};
