// What a movie of the clip player draws with, and how its objects move:
// the movie's "Resources" (single textures, frame animations cut from a
// sheet or read from numbered files, particle effects) looked up by id, and
// the keyed value channels that carry every object property along the
// movie's time line.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ParticleEffect;
class TiXmlElement;

namespace Render {
class Texture;
}

// The time fraction of a frame of a time line of `frameCount` frames:
// frame / (frameCount - 1). A time line of fewer than two frames has no
// length; every frame of it sits at 0.
float FrameFraction(int frame, int frameCount);

// One key of a value channel. Tangents are per unit of the segment's
// parameter, not per unit of time.
struct ChannelKey
{
	float value = 0.0f;
	float inTangent = 0.0f;
	float outTangent = 0.0f;
	// Flat tangents.
	bool isConst = false;
	// A segment between two linear keys is a straight line.
	bool linear = false;
};

// Keys by time fraction (0..1), at most one per time, with cubic Hermite
// segments between them. The angle channel (degrees) takes every difference
// along the shorter arc and reads in [0, 360).
class ValueChannel
{
public:
	explicit ValueChannel(bool angle = false) : angle(angle) {}

	// Empties the channel and reads the element's "key" children for a time
	// line of `frameCount` frames, then prepares the tangents. A key without
	// "value", "const" or "linear" is skipped and logged, naming `where`.
	void Read(TiXmlElement* element, int frameCount, const std::string& where);

	// Adds a key at a time; false (nothing changes) when the time has one.
	bool AddKey(float fraction, const ChannelKey& key);
	// Sets every key's tangents from its neighbours (after the keys are in).
	void PrepareTangents();
	void Clear() { keys.clear(); }

	// The channel at a time fraction: the end keys' values outside the keys,
	// 0 without keys.
	float Value(float fraction) const;
	// The angle channel's reading, brought into [0, 360) between keys.
	float AngleValue(float fraction) const;

	bool IsEmpty() const { return keys.empty(); }
	std::size_t KeyCount() const { return keys.size(); }
	bool IsAngle() const { return angle; }
	// The key at an index in time order (tests).
	const ChannelKey& KeyAt(std::size_t index) const { return keys[index].key; }

private:
	struct Entry
	{
		float time;
		ChannelKey key;
	};

	// `b` moved by a whole turn when that brings it nearer to `a` (angle only).
	float Near(float a, float b) const;
	// The segment that holds `fraction` (strictly inside the keys): the index
	// of its first key.
	std::size_t SegmentAt(float fraction) const;
	float Interpolate(std::size_t a, float fraction) const;

	std::vector<Entry> keys;
	bool angle;
};

// The frames of one frame animation. They are released and deleted with
// the last holder.
class MoviePlayerAnimationResource
{
public:
	MoviePlayerAnimationResource() = default;
	~MoviePlayerAnimationResource();
	MoviePlayerAnimationResource(const MoviePlayerAnimationResource&) = delete;
	MoviePlayerAnimationResource& operator=(const MoviePlayerAnimationResource&) = delete;

	std::vector<Render::Texture*> frames;
};

// One cell cut out of a decoded sheet image, alive while its texture is made.
struct MoviePlayerTextureCutter
{
	// Fills the cutter with cell (column, row) of `cellWidth` x `cellHeight`
	// pixels, row 0 being the top row of cells. The sheet is in the engine's
	// layout (four bytes a pixel, bottom row first). False when the cell does
	// not lie wholly on the sheet.
	bool Cut(const uint8_t* sheet, int sheetWidth, int sheetHeight, int column, int row, int cellWidth,
		int cellHeight);
	// A new uploaded texture of the cut pixels.
	Render::Texture* MakeTexture(const std::string& name) const;

	std::vector<uint8_t> pixels;
	int width = 0;
	int height = 0;
	int fileType = 0;
	bool hasAlpha = true;
};

// The resources of one movie by id.
class MoviePlayerResources
{
public:
	MoviePlayerResources() = default;
	~MoviePlayerResources();
	MoviePlayerResources(const MoviePlayerResources&) = delete;
	MoviePlayerResources& operator=(const MoviePlayerResources&) = delete;

	// Reads the children of a "Resources" element in document order; a later
	// resource replaces an earlier one of the same kind and id. `where` names
	// the movie in log lines.
	void Read(TiXmlElement* element, const std::string& where);

	// The texture of an id, null when there is none.
	Render::Texture* Texture(const std::string& id) const;
	// The frames of an id, null when there are none.
	std::shared_ptr<MoviePlayerAnimationResource> FrameList(const std::string& id) const;
	// A copy of the effect of an id; an id without one gets a copy of an
	// empty effect (entered under the id).
	ParticleEffect Effect(const std::string& id);
	bool HasEffect(const std::string& id) const { return effects.count(id) != 0; }

	// Releases and deletes the textures and effects and lets the frame lists
	// go. The movie clears its objects first.
	void Clear();

	// The most frames one animation may have: a numbered animation naming
	// more is refused, a sheet keeps its first ones.
	static constexpr int kMaxNumberedFrames = 10000;

	// The file names of a numbered frame animation: path + prefix + the
	// number (start + i * step, left-padded with "0" to the digits of
	// start + count) + "." + extension, for i = 0 .. count - 1.
	static std::vector<std::string> NumberedFrameNames(const std::string& path, const std::string& prefix,
		const std::string& extension, int count, int start, int step);

private:
	void ReadTexture(TiXmlElement* element, const std::string& id, const std::string& where);
	void ReadEffect(TiXmlElement* element, const std::string& id);
	void ReadSheetAnimation(TiXmlElement* element, const std::string& id, const std::string& where);
	void ReadNumberedAnimation(TiXmlElement* element, const std::string& id, const std::string& where);

	std::map<std::string, Render::Texture*> textures;
	std::map<std::string, ParticleEffect*> effects;
	std::map<std::string, std::shared_ptr<MoviePlayerAnimationResource>> frameLists;
};

// A texture of an image file for the clip player: decoded, bilinear,
// clamped and uploaded at once with its pixels freed.
Render::Texture* MakeMovieTexture(const std::string& path);
// Releases and deletes a texture made here.
void DeleteMovieTexture(Render::Texture* texture);
