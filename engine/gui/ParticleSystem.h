// The particle systems of effect libraries. A ParticleEffect holds systems of
// several format versions and drives them only through this interface; each
// version reads its own "ParticleSystem" element or binary block.
//
// Life cycle shared by every version:
// - waiting: after Reset, until the start delay has passed; nothing is
//   emitted or drawn. Stop in this state finishes the system at once.
// - running: particles are born, live, die and are born again.
// - stopping: entered by Stop, or by itself at the dead-count time of a
//   system that has one; dead particles are no longer re-born and every
//   death is counted.
// - finished: every particle has died while stopping; nothing is drawn until
//   the next Reset.
// IsEndless is true exactly when the system has no dead-count time.
#pragma once

#include <string>
#include <vector>

class BinaryReader;
class TiXmlElement;
namespace Render {
class Texture;
}

class AbstractParticleSystem
{
public:
	virtual ~AbstractParticleSystem() {}

	// A new, independent system of the same class: settings, state and
	// particles copied, the texture shared.
	virtual AbstractParticleSystem* Clone() const = 0;
	// Read the system from its "ParticleSystem" element, or its block of a
	// binary library (the reader ends up past the block).
	virtual bool LoadFromXml(TiXmlElement* element) = 0;
	virtual bool LoadFromBinary(BinaryReader& reader) = 0;
	// Write the system as a "ParticleSystem" element, or append its binary
	// block (versions that can save themselves).
	virtual void SaveToXml(TiXmlElement* element) = 0;
	virtual void SaveToBinary(std::vector<unsigned char>& bytes) = 0;
	// Into the waiting state with a fresh set of particles.
	virtual void Reset() = 0;
	virtual void Update(float dt) = 0;
	// Sets its own blending (additive or normal), draws, and restores the
	// normal blending.
	virtual void Draw() = 0;
	// Draws with whatever blending is set.
	virtual void DrawParticles() = 0;
	virtual bool IsFinished() = 0;
	virtual bool IsEndless() = 0;
	// Ends the system: at once before it has started, otherwise by ending
	// emission and letting the living particles run out.
	virtual void Stop() = 0;
	// The emitter position, in the frame in which the effect is drawn.
	virtual void SetPosition(float x, float y) = 0;
	// A factor (default 1) on the opacity of every particle.
	virtual void SetAlpha(float alpha) = 0;
	virtual void SetVector(float a, float b, float c) = 0;
	// Moves key `index` of the named parameter's curve to the value; an
	// unknown name or an index beyond the keys changes nothing.
	virtual void SetParameterKey(const char* parameter, unsigned index, float value) = 0;
	// The size in texture pixels of one animation frame.
	virtual int GetFrameWidth() = 0;
	virtual int GetFrameHeight() = 0;
};

// The folder of particle textures; texture names are stored without it.
extern const char* const kParticleTextureFolder; // "Textures/Particles/"

// The texture name as stored: "\" becomes "/", "//" collapses to "/", and a
// leading "textures/particles/" in any letter case is removed.
std::string ParticleTextureName(const std::string& path);

// Stores ParticleTextureName(name) and binds the texture of that name from
// the particle folder (none for an empty name).
void SetParticleTexture(std::string& textureName, Render::Texture*& texture, const std::string& name);

// Where particle systems take their textures from: the resource manager's
// texture of the full path, made on demand and filtered. Programs without a
// drawing device (tools, fuzzing) install a source of their own; null
// restores the resource manager.
typedef Render::Texture* (*ParticleTextureSource)(const std::string& path);
void SetParticleTextureSource(ParticleTextureSource source);

// "true" or "false", as the save operations write booleans.
const char* BoolToText(bool value);
// A new child element "Param" appended to the element.
TiXmlElement* AddParamElement(TiXmlElement* element);

// The emitter's scale, a negative value storing 0.
struct EmitterScale
{
	float x = 1.0f;
	float y = 1.0f;
	void SetEmitterScaleX(float value) { x = value < 0.0f ? 0.0f : value; }
	void SetEmitterScaleY(float value) { y = value < 0.0f ? 0.0f : value; }
};

// One step of the application's load screen, after each system read.
void AdvanceParticleLoadStep();

// Texture coordinates of frame f of a sheet: u from uA to uB, v (from the
// bottom edge) from vA to vB, each in 0 … 1. False, with the whole texture,
// when not even one frame fits across the sheet.
bool ParticleSheetFrameUV(int frame, int frameWidth, int frameHeight, int sheetWidth, int sheetHeight, float& uA,
                          float& uB, float& vA, float& vB);

// Frame stepping of an animated particle: `step` frames (the mean frame rate
// over the time step times the step) join the accumulator, and every whole
// frame in it moves the frame on (forward for a positive step, back
// otherwise), wrapping within firstFrame … lastFrame. A step that is not a
// number counts 0.
void StepParticleFrame(int& frame, float& accumulator, int firstFrame, int lastFrame, float step);

// A colour channel truncated and clamped to 0 … 255 (not-a-number gives 0).
int ParticleChannel(float value);
