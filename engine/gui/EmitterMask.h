// Emitters shaped by a picture: every pixel whose alpha lies in a window
// becomes a possible start point, grouped by its alpha rounded up to one of
// a few steps, and a start point is picked with a weight of its step, so
// particles start more often where the picture is more opaque.
//
// The point lists are shared by copies of a mask (clones of a system and the
// copies a nested system runs), never copied: a mask is built once while its
// system is read and only read afterwards.
#pragma once

#include "core/Types.h"
#include "gui/ParticleSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Render {
class Texture;
}

struct EmitterMaskPoint
{
	int16_t x; // from the picture's centre, y up
	int16_t y;
};

struct EmitterMaskLevel
{
	float level; // the step's alpha while building, its weight afterwards
	std::vector<EmitterMaskPoint> points;
};

class EmitterMask
{
public:
	static constexpr uint8_t kDefaultLevelCount = 10;

	// The step of an alpha value: with n steps the first of 255 k / n
	// (k = 1 … n, rounded down) that is not below it; without steps the
	// alpha itself.
	int LevelOf(int alpha) const;

	// Rebuilds the levels from the decoded picture of a texture (its image
	// buffer, in the engine's pixel layout). A texture without readable
	// pixels leaves the mask empty.
	void Build(const Render::Texture& texture);
	// The same from pixels of four bytes (alpha the fourth), rows of
	// `width` pixels from the bottom up; pixels at or beyond the picture's
	// own size (a padded texture) do not count.
	void Build(const uint8_t* pixels, int width, int height, int imageWidth, int imageHeight);
	void Clear();

	// A weighted random point, scaled by s × the mask's scale. (0, 0)
	// without levels.
	FPoint PickPoint(float s) const;

	const std::vector<EmitterMaskLevel>& Levels() const;
	float TotalWeight() const { return totalWeight; }

	uint8_t levelCount = kDefaultLevelCount; // 0: every alpha value is its own step
	uint8_t alphaMin = 1;
	uint8_t alphaMax = 255;
	EmitterScale scale; // negative values store 0

private:
	std::shared_ptr<const std::vector<EmitterMaskLevel>> levels;
	float totalWeight = 0.0f;
};

// The mask pictures of the particle systems: decodes "Textures/Particles/" +
// name, builds the mask from the decoded pixels and uploads the picture for
// drawing. Null (the mask emptied, the reason logged) when the picture
// cannot be read. The texture is released when the last system holding it
// goes.
std::shared_ptr<Render::Texture> LoadEmitterMaskImage(const std::string& name, EmitterMask& mask);

// Where mask pictures come from; programs without a drawing device (tools,
// fuzzing) and tests install their own. Null restores the picture files.
typedef std::shared_ptr<Render::Texture> (*EmitterMaskSource)(const std::string& path, EmitterMask& mask);
void SetEmitterMaskSource(EmitterMaskSource source);
