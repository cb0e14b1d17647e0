// The particle system of version 3 effect libraries. It has the settings,
// parameters, emitter shapes and file forms of the second version, and:
// - every particle curve runs on a clock of its own that stops at the end of
//   the life, repeats or runs back and forth;
// - every particle carries a pose (position and angle): its motion happens
//   in its own frame, turned by its start direction, and the frame sits on
//   the system's pose at emission;
// - a system may hold nested systems: each particle runs its own copy of
//   every nested system, placed at the particle, scaled by its size and
//   tinted by its colour, so particles emit particles. A system with nested
//   systems draws only them.
//
// The nested systems are read from the XML form only. A tree that could run
// more than kMaxRunningParticles particles at once, or is nested deeper than
// kMaxNesting levels, is refused when read.
#pragma once

#include "gui/ParticleSystemRanged.h"

#include <memory>
#include <vector>

class ParticleSystemVer3;

struct ParticlePose
{
	float x = 0.0f;
	float y = 0.0f;
	float angle = 0.0f;
};

// Systems owned by a system or by a particle; a copy clones every one.
class OwnedParticleSystems
{
public:
	OwnedParticleSystems() = default;
	OwnedParticleSystems(const OwnedParticleSystems& other);
	OwnedParticleSystems& operator=(const OwnedParticleSystems& other);
	OwnedParticleSystems(OwnedParticleSystems&& other) noexcept = default;
	OwnedParticleSystems& operator=(OwnedParticleSystems&& other) noexcept = default;
	~OwnedParticleSystems();

	size_t size() const { return items.size(); }
	bool empty() const { return items.empty(); }
	ParticleSystemVer3& operator[](size_t i) const { return *items[i]; }
	// Takes ownership.
	void push_back(ParticleSystemVer3* system);
	void clear();

	std::vector<std::unique_ptr<ParticleSystemVer3>> items;
};

struct ParticleVer3
{
	FPoint emitterOffset;       // start point on the emitter shape
	float direction = 0.0f;     // the turn of the particle's own frame
	ParticlePose movement;      // motion within the particle's frame
	ParticlePose emission;      // the system's pose at emission
	Color colour;               // of the last update, white at first
	float life = 0.0f;
	float age = 0.0f;           // below 0: not born yet
	bool emitted = false;       // since the last Reset
	bool alive = false;
	int frame = 0;
	int firstFrame = 0;
	int lastFrame = 0;
	float fpsPrevious = 0.0f;
	float frameAccumulator = 0.0f;
	ParticleCurve curves[ParticleParameterCount];
	OwnedParticleSystems childCopies; // one running copy of each nested system
};

class ParticleSystemVer3 : public RangedParticleSystem
{
public:
	static constexpr int kMaxNesting = 8;
	static constexpr double kMaxRunningParticles = 300.0 * 300.0;

	ParticleSystemVer3();

	AbstractParticleSystem* Clone() const override;
	// Refuses (false, logged) a tree that is too deep or could run too many
	// particles.
	bool LoadFromXml(TiXmlElement* element) override;
	bool LoadFromBinary(BinaryReader& reader) override;
	void SaveToXml(TiXmlElement* element) override;
	void SaveToBinary(std::vector<unsigned char>& bytes) override;
	void Reset() override;
	void Update(float dt) override { Update(dt, nullptr); }
	// One step; a parent system steps the copies of its particles with
	// itself as the parent.
	void Update(float dt, ParticleSystemVer3* parentSystem);
	void Draw() override;
	void DrawParticles() override { Draw(); }
	void SetPosition(float x, float y) override
	{
		pose.x = x;
		pose.y = y;
	}
	void SetAlpha(float alpha) override { alphaFactor = alpha; }
	void SetVector(float r, float g, float b) override
	{
		colourFactors[0] = r;
		colourFactors[1] = g;
		colourFactors[2] = b;
	}

	// The most particles the system and its nested systems can run at once:
	// the pool sizes multiplied down each branch (an empty pool counting as
	// one), summed over the branches.
	double RunningParticleBound() const;

	// A particle's pose in the system's frame, and on the emission pose.
	ParticlePose LocalPose(const ParticleVer3& p) const;
	ParticlePose WorldPose(const ParticleVer3& p) const;

	OwnedParticleSystems children;
	float emitterScale = 1.0f;
	float colourFactors[3] = {1.0f, 1.0f, 1.0f};
	float alphaFactor = 1.0f;
	ParticlePose pose;
	ParticleSystemVer3* parent = nullptr;
	int currentParticle = 0;
	std::vector<ParticleVer3> particles;

private:
	// The element and its nested systems; false when they nest too deep.
	bool ReadXmlTree(TiXmlElement* element, int depth);
	void Emit(ParticleVer3& p, int j);
	void UpdateParticle(ParticleVer3& p, float dt);
	void DrawOwnParticles();
};
