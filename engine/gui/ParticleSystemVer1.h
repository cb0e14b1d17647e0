// The particle system of version 1 effect libraries: a fixed pool of
// particles emitted from a point, a line, a rectangle or an elliptic ring.
// Each particle lives a random time and carries the twelve parameters of
// ParticleParameter.h; dead particles are born again until the system is
// stopped, and it finishes when every particle has died.
#pragma once

#include "gui/ParticleParameter.h"
#include "gui/ParticleSystem.h"

#include <string>
#include <vector>

class BinaryWriter;

class ParticleSystemVer1 : public AbstractParticleSystem
{
public:
	// The pool's limit: the capacity of the shared particle batch.
	static constexpr int kMaxParticles = 300;

	enum EmitterType { EmitterPoint = 0, EmitterLine = 1, EmitterRect = 2, EmitterEllipse = 3 };

	struct Particle
	{
		float life = 0.0f;
		float age = 0.0f;        // below 0: not born yet
		float spawnX = 0.0f;     // where on the emitter shape, relative to it
		float spawnY = 0.0f;
		float birthX = 0.0f;     // the emitter position at birth
		float birthY = 0.0f;
		float travelledX = 0.0f; // velocity mode
		float travelledY = 0.0f;
		float direction = 0.0f;  // radians
		bool alive = false;
		int frame = 0;
		int firstFrame = 0;
		int lastFrame = 0;
		float previousFps = 0.0f;
		float frameAccumulator = 0.0f;
		ParticleParameter params[ParticleParameterCount];
	};

	ParticleSystemVer1();

	AbstractParticleSystem* Clone() const override;
	bool LoadFromXml(TiXmlElement* element) override;
	bool LoadFromBinary(BinaryReader& reader) override;
	// This version saves nothing itself.
	void SaveToXml(TiXmlElement*) override {}
	void SaveToBinary(std::vector<unsigned char>&) override {}
	void Reset() override;
	void Update(float dt) override;
	void Draw() override;
	void DrawParticles() override;
	bool IsFinished() override { return finished; }
	bool IsEndless() override { return !needStartDeadCounter; }
	void Stop() override;
	void SetPosition(float x, float y) override
	{
		positionX = x;
		positionY = y;
	}
	void SetAlpha(float alpha) override { alphaFactor = alpha; }
	void SetVector(float a, float b, float c) override
	{
		vector[0] = a;
		vector[1] = b;
		vector[2] = c;
	}
	void SetParameterKey(const char* parameter, unsigned index, float value) override;
	int GetFrameWidth() override { return frameWidth; }
	int GetFrameHeight() override { return frameHeight; }

	// Binds the texture as a file's "texture" names it.
	void SetTexture(const std::string& name);
	ParticleParameter* FindParameter(const char* name) { return ::FindParameter(params, name); }

	// Appends the binary block of this system in the layout LoadFromBinary
	// reads (the library tool writes version 1 files with it).
	void WriteBinaryBlock(BinaryWriter& writer) const;

	// Texture coordinates of frame f of a sheet: u from uA to uB, v (from
	// the bottom edge) from vA to vB, each in 0 … 1. False, with the whole
	// texture, when not even one frame fits across the sheet.
	static bool SheetFrameUV(int frame, int frameWidth, int frameHeight, int sheetWidth, int sheetHeight,
	                         float& uA, float& uB, float& vA, float& vB);

	// Settings, as read from the file.
	std::string name;
	std::string textureName;
	Render::Texture* texture = nullptr; // the resource manager's
	int numOfParticles = 1;
	float lifeInitial = 1.0f;
	float lifeVariation = 0.0f;
	float startTime = 0.0f;
	float bornTime = 0.0f;
	bool needStartDeadCounter = false;
	float deadCountTime = 0.0f;
	int emitterType = EmitterPoint;
	float emitterAngle = 0.0f;       // radians
	float emitterRange = 0.0f;       // radians
	float emitterOrientation = 0.0f; // radians
	float extentA = 1.0f;            // ellipseRHor, lineLength or rectWidth
	float extentB = 1.0f;            // ellipseRVert or rectHeight
	float thickness = 0.0f;          // ellipseThickness
	bool additive = false;
	bool linkedParticles = false;
	bool orientParticles = false;
	bool isVelocity = false;
	bool isEqual = false;
	bool isAnimation = false;
	int frameWidth = 1;
	int frameHeight = 1;
	bool isScaledNonproportional = false;
	bool isEqualCreateTime = false;
	ParticleParameter params[ParticleParameterCount];

	// Run-time state.
	float time = 0.0f;
	bool waiting = true;
	bool finished = false;
	bool emitting = false;
	bool deadCounting = false;
	int deadCount = 0;
	float positionX = 0.0f;
	float positionY = 0.0f;
	float alphaFactor = 1.0f;
	float vector[3] = {0.0f, 0.0f, 0.0f};
	std::vector<Particle> particles;

private:
	float DrawLife() const;
	void Spawn(Particle& p, int i);
	void StartAnimation(Particle& p);
	void AdvanceParticle(Particle& p, float dt);
	void AdvanceFrame(Particle& p, float dt, float t);
	// The frame range of the texture's picture: 0 … columns × rows − 1, or 0 … 0.
	int LastFrame() const;
	// Fills the shared batch with the particles and draws it.
	void DrawQuads();
};
