// What the second and third particle-system versions share: their settings,
// twelve ranged parameter curves, the emitter shapes (point, line,
// rectangle, elliptic ring and picture mask), both file forms of their
// settings, the life cycle flags and the key edit. Each version keeps its
// own particles and behaviour.
#pragma once

#include "gui/EmitterMask.h"
#include "gui/ParticleParam.h"
#include "gui/ParticleParameter.h"
#include "gui/ParticleSystem.h"

#include <memory>
#include <string>

class BinaryWriter;

class RangedParticleSystem : public AbstractParticleSystem
{
public:
	// The pool's limit: the capacity of the shared particle batch.
	static constexpr int kMaxParticles = 300;

	enum EmitterType { EmitterPoint = 0, EmitterLine = 1, EmitterRect = 2, EmitterEllipse = 3, EmitterMaskShape = 4 };

	bool IsFinished() override { return finished; }
	bool IsEndless() override { return !needStartDeadCounter; }
	void Stop() override;
	// The parameters are named "x", "y", "size", "angle", "v", "spin",
	// "red", "green", "blue", "alpha", "fps" and "ySize".
	void SetParameterKey(const char* parameter, unsigned index, float value) override;
	int GetFrameWidth() override { return frameWidth; }
	int GetFrameHeight() override { return frameHeight; }

	// Binds the texture as a file's "texture" names it.
	void SetTexture(const std::string& name);
	ParticleParam* FindParam(const char* name);
	// The pool size Reset makes of numOfParticles.
	int PoolSize() const;
	// Texture coordinates of a frame of the texture; the whole texture when
	// not animated.
	void FrameUV(int frame, float& uA, float& uB, float& vA, float& vB) const;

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
	bool additive = false;
	bool linkedParticles = false;
	bool orientParticles = false;
	bool isVelocity = false;
	bool isEqual = false;
	bool isEqualCreateTime = false;
	int emitterType = EmitterPoint;
	float emitterAngle = 0.0f;       // radians
	float emitterRange = 0.0f;       // radians
	float emitterOrientation = 0.0f; // radians
	// lineLength, rectWidth or ellipseRHor; rectHeight or ellipseRVert;
	// ellipseThickness.
	float emitterSize[3] = {1.0f, 1.0f, 0.0f};
	std::string emitterMask; // picture name under the particle folder
	bool showEmitter = false;
	EmitterMask mask;
	// Shared by clones: a clone keeps drawing its picture when the system
	// that loaded it loads another or goes.
	std::shared_ptr<Render::Texture> maskImage;
	bool isAnimation = false;
	int frameWidth = 1;
	int frameHeight = 1;
	bool isScaledNonproportional = false;
	ParticleParam params[ParticleParameterCount];

	// Run-time state.
	float time = 0.0f;
	bool waiting = true;
	bool finished = false;
	bool respawn = true;
	bool deadCounting = false;
	int deadCount = 0;

protected:
	explicit RangedParticleSystem(bool thirdVersion);

	// The settings of the "ParticleSystem" element after its parameters
	// (name and texture, timing and flags, emitter and mask, angles, sizes,
	// frames, count), each missing attribute keeping its value.
	void ReadXmlSettings(TiXmlElement* element);
	// The attributes, then the twelve "Param" children.
	void WriteXmlSettings(TiXmlElement* element) const;
	void WriteXmlParams(TiXmlElement* element) const;
	// The binary block, parameters included. False when the data ends
	// inside it.
	bool ReadBinaryBlock(BinaryReader& reader);
	void WriteBinaryBlock(BinaryWriter& writer) const;

	// A life drawn from its range, at least the shortest life; the second
	// form gives the raw draw (re-emission tells a short one apart).
	float DrawLife() const;
	float DrawRawLife() const;
	// The frame range of the texture's picture: 0 … columns × rows − 1, or
	// 0 … 0 without a texture or a frame that fits.
	int LastFrame() const;
	// Starts the waiting state and sizes the pool (PoolSize).
	void ResetState();

	// The start age of particle i of n.
	float StartAge(int i, int n) const;

	bool thirdVersion;

private:
	// Reads the mask picture named by emitterMask (when it names one).
	void LoadMask();
};

// The shortest life a particle is given.
extern const float kMinParticleLife;
// Degrees to radians.
extern const float kParticleDegrees;

// The angle of the vector (dx, dy) from the positive x axis, in [0, 2π); 0
// for a zero or unusable vector.
float ParticleHeading(float dx, float dy);
