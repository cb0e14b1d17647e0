/*
 * Loads the pictures, frame animations and particle effects that a clip movie names in its XML,
 * and evaluates the keyed curves that move its objects. Resources go from an XML element into a
 * map by id, which holds them: Texture lends a pointer, FrameList shares ownership and Effect
 * hands out a copy. Decoding and uploading pass through one shared image buffer, so both happen
 * under the resource manager's lock. A channel needs its keys first and PrepareTangents after
 * them, before Value or AngleValue can read a proper curve.
 */
#include "gui/MoviePlayerResources.h"

#include "gui/GuiServices.h"
#include "gui/ParticleEffect.h"
#include "core/Convert.h"
#include "core/IResourceManager.h"
#include "core/ResourceHooks.h"
#include "core/Xml.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

void LogProblem(const std::string& text)
{
	GUI::services().LogError(text);
}

// Cubic Hermite blend: u = 0 gives ya and u = 1 gives yb, whatever the tangents are. outA and inB
// are slopes per unit of u, so a slope per unit of time must first be multiplied by the segment's
// length.
float Hermite(float ya, float outA, float yb, float inB, float u)
{
	const float u2 = u * u;
	const float u3 = u2 * u;
	return ya * (2.0f * u3 - 3.0f * u2 + 1.0f) + outA * (u3 - 2.0f * u2 + u) + yb * (-2.0f * u3 + 3.0f * u2)
		+ inB * (u3 - u2);
}

// Into [0, 360).
float WrapDegrees(float value)
{
	float r = std::fmod(value, 360.0f);
	if (r < 0.0f) {
		r += 360.0f;
	}
	// Adding 360 to a tiny negative remainder, say -0.000001, rounds to exactly 360 in a float.
	// This step turns that into 0 and keeps the upper bound exclusive.
	if (r >= 360.0f) {
		r -= 360.0f;
	}
	return r;
}

// Number of decimal digits of a value (its magnitude).
std::size_t DigitCount(long long value)
{
	// Negating the smallest long long would overflow, so the value is moved one towards zero,
	// negated, and the one is added back unsigned: -5 becomes 4, then 5.
	unsigned long long v = value < 0 ? static_cast<unsigned long long>(-(value + 1)) + 1u
	                                 : static_cast<unsigned long long>(value);
	std::size_t digits = 1;
	while (v >= 10u) {
		v /= 10u;
		++digits;
	}
	return digits;
}

// Pads the magnitude and sets the sign in front afterwards, so the sign does not count as a digit:
// -7 with three digits gives "-007". A number already longer than the width is kept whole.
std::string PaddedNumber(long long value, std::size_t digits)
{
	const bool negative = value < 0;
	unsigned long long magnitude = negative ? static_cast<unsigned long long>(-(value + 1)) + 1u
	                                        : static_cast<unsigned long long>(value);
	std::string text = std::to_string(magnitude);
	if (text.size() < digits) {
		text.insert(0, digits - text.size(), '0');
	}
	return negative ? "-" + text : text;
}

void SetMovieTextureModes(Render::Texture* texture)
{
	texture->filter = 1;      // bilinear
	texture->addressMode = 1; // clamped
}

} // namespace

float FrameFraction(int frame, int frameCount)
{
	if (frameCount < 2) {
		return 0.0f;
	}
	return static_cast<float>(frame) / static_cast<float>(frameCount - 1);
}

// ---- value channels -----------------------------------------------------------

void ValueChannel::Read(TiXmlElement* element, int frameCount, const std::string& where)
{
	keys.clear();
	// Declared outside the loop, so a key starts from the frame number the key before it left
	// here; the first one starts from the last frame.
	int frame = frameCount - 1;
	for (TiXmlElement* k = element != nullptr ? element->FirstChildElement("key") : nullptr; k != nullptr;
	     k = k->NextSiblingElement("key")) {
		ReadIntAttribute(k, "t", frame);
		const char* value = k->Attribute("value");
		const char* isConst = k->Attribute("const");
		const char* linear = k->Attribute("linear");
		if (value == nullptr || isConst == nullptr || linear == nullptr) {
			LogProblem(where + ": a key at frame " + std::to_string(frame) + " lacks \""
				+ (value == nullptr ? "value" : isConst == nullptr ? "const" : "linear") + "\"; it is skipped");
			continue;
		}
		ChannelKey key;
		key.value = StringToFloat(value);
		key.isConst = std::strcmp(isConst, "true") == 0;
		key.linear = std::strcmp(linear, "true") == 0;
		// The result is ignored on purpose of the rule in AddKey: a second key on the same frame
		// is dropped without a log line. Frame 15 of 31 lands at 15 / 30 = 0.5.
		AddKey(FrameFraction(frame, frameCount), key);
	}
	// Must wait until the loop is done, because a tangent depends on both neighbours in time order
	// and the XML may list keys in any order.
	PrepareTangents();
}

// Inserts at the sorted position, which the binary searches of SegmentAt rely on. The exact float
// comparison is enough to find duplicates, since equal frames of one time line give the same
// fraction. On a time line of fewer than two frames all keys fall on 0, so just the first one read
// survives.
bool ValueChannel::AddKey(float fraction, const ChannelKey& key)
{
	auto at = std::lower_bound(keys.begin(), keys.end(), fraction,
		[](const Entry& e, float t) { return e.time < t; });
	if (at != keys.end() && at->time == fraction) {
		return false; // the first key read at a time stays
	}
	keys.insert(at, Entry{fraction, key});
	return true;
}

// Shifts by one turn at most, so it expects angles in [0, 360). From 350 to 10 the difference is
// 340, so b becomes 370 and the way is 20 degrees forward; from 10 to 350, b becomes -10. A
// difference of exactly 180 is left as it is.
float ValueChannel::Near(float a, float b) const
{
	if (!angle) {
		return b;
	}
	if (a < 180.0f && b - a > 180.0f) {
		return b - 360.0f;
	}
	if (a >= 180.0f && a - b > 180.0f) {
		return b + 360.0f;
	}
	return b;
}

// Works on neighbours by index, so keys must be sorted and have distinct times, or a span would be
// zero. Adding a key later leaves the old tangents in place until this runs again. With fewer than
// two keys there is no segment and nothing to set.
void ValueChannel::PrepareTangents()
{
	const std::size_t n = keys.size();
	if (n < 2) {
		return;
	}
	auto bothLinear = [this](std::size_t a, std::size_t b) { return keys[a].key.linear && keys[b].key.linear; };
	// Difference from key a to key b along the shorter arc (for angles).
	auto diff = [this](std::size_t a, std::size_t b) {
		return Near(keys[a].key.value, keys[b].key.value) - keys[a].key.value;
	};
	auto span = [this](std::size_t a, std::size_t b) { return keys[b].time - keys[a].time; };

	ChannelKey& first = keys[0].key;
	// An end key has one neighbour only, so its curve tangent is half the difference to that
	// neighbour. The linear case is tested before isConst and wins over it.
	first.outTangent = bothLinear(0, 1) ? diff(0, 1) / span(0, 1) : first.isConst ? 0.0f : diff(0, 1) * 0.5f;

	for (std::size_t c = 1; c + 1 < n; ++c) {
		const std::size_t p = c - 1;
		const std::size_t nx = c + 1;
		ChannelKey& key = keys[c].key;
		// Slope per unit of time across both neighbours; multiplying it by a segment's length
		// turns it into that segment's own parameter. Keys 0, 10, 40 at times 0, 0.25, 1 give (10
		// + 30) / 1 = 40, so the middle key gets 40 * 0.75 = 30 going out and 40 * 0.25 = 10
		// coming in, and the speed does not jump at the key.
		const float through = (diff(p, c) + diff(c, nx)) / span(p, nx);
		key.outTangent = bothLinear(c, nx) ? diff(c, nx) / span(c, nx)
			: key.isConst                  ? 0.0f
			                               : through * span(c, nx);
		key.inTangent = bothLinear(p, c) ? diff(p, c) / span(p, c)
			: key.isConst                ? 0.0f
			                             : through * span(p, c);
	}

	ChannelKey& last = keys[n - 1].key;
	last.inTangent = bothLinear(n - 2, n - 1) ? diff(n - 2, n - 1) / span(n - 2, n - 1)
		: last.isConst                        ? 0.0f
		                                      : diff(n - 2, n - 1) * 0.5f;
}

// Finds the first key later than the fraction and steps back one. With keys at 0, 0.5 and 1, a
// fraction of 0.5 finds index 2 and returns 1, the key itself. A fraction before the first key
// would make the unsigned index wrap around, so callers deal with the ends first.
std::size_t ValueChannel::SegmentAt(float fraction) const
{
	auto after = std::upper_bound(keys.begin(), keys.end(), fraction,
		[](float t, const Entry& e) { return t < e.time; });
	return static_cast<std::size_t>(after - keys.begin()) - 1;
}

float ValueChannel::Interpolate(std::size_t a, float fraction) const
{
	const Entry& ka = keys[a];
	const Entry& kb = keys[a + 1];
	const float ya = ka.key.value;
	const float yb = Near(ya, kb.key.value);
	// AddKey lets no two keys share a time, so the divisor is not zero.
	float u = (fraction - ka.time) / (kb.time - ka.time);
	if (ka.key.linear && kb.key.linear) {
		u = std::min(std::max(u, 0.0f), 1.0f);
		// For an angle this may leave [0, 360): halfway from 350 to 10 it gives 350 + 0.5 * 20 =
		// 360. AngleValue wraps that to 0, while Value returns it unwrapped.
		return ya + u * (yb - ya);
	}
	return Hermite(ya, ka.key.outTangent, yb, kb.key.inTangent, u);
}

float ValueChannel::Value(float fraction) const
{
	if (keys.empty()) {
		return 0.0f;
	}
	// Written so that a fraction that is not a number reads the first key.
	if (!(fraction > keys.front().time)) {
		return keys.front().key.value;
	}
	if (!(fraction < keys.back().time)) {
		return keys.back().key.value;
	}
	const std::size_t a = SegmentAt(fraction);
	// On a key the stored value is returned untouched, free of rounding from the blend.
	if (keys[a].time == fraction) {
		return keys[a].key.value;
	}
	return Interpolate(a, fraction);
}

// Follows the same steps as Value but wraps the interpolated result. Values read on a key or
// outside the keys come back as stored, so they lie in [0, 360) only if the keys do.
float ValueChannel::AngleValue(float fraction) const
{
	if (keys.empty()) {
		return 0.0f;
	}
	if (!(fraction > keys.front().time)) {
		return keys.front().key.value;
	}
	if (!(fraction < keys.back().time)) {
		return keys.back().key.value;
	}
	const std::size_t a = SegmentAt(fraction);
	if (keys[a].time == fraction) {
		return keys[a].key.value;
	}
	return WrapDegrees(Interpolate(a, fraction));
}

// ---- textures and frame animations -----------------------------------------------

Render::Texture* MakeMovieTexture(const std::string& path)
{
	// Held from decoding to the end of the upload, because the pixels may wait in the shared image
	// buffer in between and another decoder would overwrite them.
	std::lock_guard<Core::ResourceLock> guard(Core::resourceManager.Lock());
	Render::Texture* texture = new Render::Texture(path, false, 1);
	if (!texture->HasImage()) {
		delete texture; // the image loader has said why
		return nullptr;
	}
	texture->path = path;
	SetMovieTextureModes(texture);
	Core::UploadTimePause pause;
	texture->Upload(true);
	return texture;
}

// Null is accepted because ReadTexture passes the slot of an id it has just created, which holds
// no texture yet.
void DeleteMovieTexture(Render::Texture* texture)
{
	if (texture != nullptr) {
		texture->Release();
		delete texture;
	}
}

// Runs when the last shared pointer goes, so an animation still held by a user outlives its entry
// in the resource map.
MoviePlayerAnimationResource::~MoviePlayerAnimationResource()
{
	for (Render::Texture* t : frames) {
		DeleteMovieTexture(t);
	}
}

bool MoviePlayerTextureCutter::Cut(const uint8_t* sheet, int sheetWidth, int sheetHeight, int column, int row,
	int cellWidth, int cellHeight)
{
	// The checks come before any member is changed, so a refused cell leaves the earlier cut in
	// place.
	if (sheet == nullptr || cellWidth <= 0 || cellHeight <= 0 || column < 0 || row < 0) {
		return false;
	}
	const long long left = static_cast<long long>(cellWidth) * column;
	// Rows of cells count from the top but the pixel rows are stored from the bottom. On a sheet
	// 256 high with cells of 64, row 0 starts at pixel row 256 - 64 = 192 and row 3 at 0. The
	// 64-bit product keeps large cell numbers from overflowing.
	const long long bottom = sheetHeight - static_cast<long long>(cellHeight) * (row + 1LL);
	if (left + cellWidth > sheetWidth || bottom < 0) {
		return false;
	}
	width = cellWidth;
	height = cellHeight;
	const std::size_t rowBytes = static_cast<std::size_t>(cellWidth) * 4u;
	pixels.resize(rowBytes * static_cast<std::size_t>(cellHeight));
	for (int j = 0; j < cellHeight; ++j) {
		const std::size_t from = (static_cast<std::size_t>(bottom + j) * static_cast<std::size_t>(sheetWidth)
			+ static_cast<std::size_t>(left)) * 4u;
		std::memcpy(&pixels[static_cast<std::size_t>(j) * rowBytes], sheet + from, rowBytes);
	}
	return true;
}

// Needs a successful Cut before it, and the resource lock held by the caller. The new texture
// belongs to the caller.
Render::Texture* MoviePlayerTextureCutter::MakeTexture(const std::string& name) const
{
	// Textures upload from the shared image buffer; the caller holds the
	// resource lock, which keeps other decoders out of it meanwhile.
	std::memcpy(SharedImageBuffer(), pixels.data(), pixels.size());
	ImageBuffer facts;
	facts.width = width;
	facts.height = height;
	facts.bytesPerPixel = 4;
	facts.hasAlpha = hasAlpha;
	facts.fileType = fileType;
	Render::Texture* texture = new Render::Texture();
	texture->name = name;
	texture->SetImage(facts);
	SetMovieTextureModes(texture);
	Core::UploadTimePause pause;
	texture->Upload(true);
	return texture;
}

// ---- the resources --------------------------------------------------------------

MoviePlayerResources::~MoviePlayerResources()
{
	Clear();
}

// Pointers handed out by Texture are dead after this, whereas frame lists live on with their other
// holders. The maps end up empty, so the object can be read into again and the destructor can
// repeat the call.
void MoviePlayerResources::Clear()
{
	for (auto& t : textures) {
		DeleteMovieTexture(t.second);
	}
	textures.clear();
	for (auto& e : effects) {
		delete e.second;
	}
	effects.clear();
	frameLists.clear();
}

// Adds to what is already loaded instead of clearing it first. Element names are compared with
// their case, and other kinds are passed over without a log line.
void MoviePlayerResources::Read(TiXmlElement* element, const std::string& where)
{
	if (element == nullptr) {
		return;
	}
	for (TiXmlElement* e = element->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
		const std::string kind = e->ValueStr();
		const std::string id = GetXmlAttributeString(e, "id");
		if (kind == "texture") {
			ReadTexture(e, id, where);
		} else if (kind == "Effect") {
			ReadEffect(e, id);
		} else if (kind == "Animation") {
			ReadSheetAnimation(e, id, where);
		} else if (kind == "FrameAnimation") {
			ReadNumberedAnimation(e, id, where);
		}
	}
}

void MoviePlayerResources::ReadTexture(TiXmlElement* element, const std::string& id, const std::string& where)
{
	const char* path = element->Attribute("path");
	if (path == nullptr) {
		LogProblem(where + ": texture \"" + id + "\" has no \"path\"");
		return;
	}
	// The picture is loaded before the map is touched, so a failed one leaves an earlier texture
	// of the id in place and creates no empty entry.
	Render::Texture* texture = MakeMovieTexture(path);
	if (texture == nullptr) {
		LogProblem(where + ": texture \"" + id + "\" has no picture");
		return;
	}
	Render::Texture*& slot = textures[id];
	DeleteMovieTexture(slot);
	slot = texture;
}

void MoviePlayerResources::ReadEffect(TiXmlElement* element, const std::string& id)
{
	// The clip player's effects are always of the first version.
	ParticleEffect* effect = new ParticleEffect();
	effect->ReadXml(element, 1);
	ParticleEffect*& slot = effects[id];
	delete slot;
	slot = effect;
}

void MoviePlayerResources::ReadSheetAnimation(TiXmlElement* element, const std::string& id,
	const std::string& where)
{
	const char* path = element->Attribute("path");
	if (path == nullptr) {
		LogProblem(where + ": animation \"" + id + "\" has no \"path\"");
		return;
	}
	int cellWidth = 0, cellHeight = 0, first = 0, last = 0;
	ReadIntAttribute(element, "width", cellWidth);
	ReadIntAttribute(element, "height", cellHeight);
	ReadIntAttribute(element, "first", first);
	ReadIntAttribute(element, "last", last);
	// "count" is part of the format but the cells are first .. last.

	std::shared_ptr<MoviePlayerAnimationResource> list = std::make_shared<MoviePlayerAnimationResource>();
	// Entered before the sheet is read: from here on a failure leaves the id with an empty list,
	// which also replaces an earlier one. Only a missing "path" leaves the earlier list alone.
	frameLists[id] = list;
	if (last < first) {
		return;
	}
	if (cellWidth <= 0 || cellHeight <= 0) {
		LogProblem(where + ": animation \"" + id + "\" has a cell size of " + std::to_string(cellWidth) + " x "
			+ std::to_string(cellHeight) + "; it has no frame");
		return;
	}

	// Covers the rest of the method, since decoding the sheet and uploading the frames both use
	// the shared buffer.
	std::lock_guard<Core::ResourceLock> guard(Core::resourceManager.Lock());
	ImageBuffer decoded;
	if (!LoadImageFile(path, decoded)) {
		LogProblem(where + ": animation \"" + id + "\" has no sheet picture");
		return;
	}
	if (decoded.bytesPerPixel != 4 || decoded.ddsFourCC != 0) {
		LogProblem(where + ": animation \"" + id + "\": the sheet " + path + " is not a plain picture");
		return;
	}
	const int sheetWidth = decoded.width;
	const int sheetHeight = decoded.height;
	const uint8_t* source = decoded.pixels != nullptr ? decoded.pixels : SharedImageBuffer();
	// The cells are cut from a copy: every frame's upload goes through the
	// shared image buffer.
	std::vector<uint8_t> sheet(source, source + static_cast<std::size_t>(sheetWidth) * sheetHeight * 4u);

	// Integer division leaves out partial cells at the right and lower edges. A 256 x 128 sheet
	// with 64 x 64 cells has 4 columns and 8 cells, so a request for 2 to 9 becomes 2 to 7. When
	// not one cell fits, to is -1 and the loop below does not run, which also keeps it from
	// dividing by zero columns.
	const long long columns = sheetWidth / cellWidth;
	const long long cells = columns * (sheetHeight / cellHeight);
	const long long from = std::max<long long>(first, 0);
	long long to = std::min<long long>(last, cells - 1);
	if (from != first || to != last) {
		LogProblem(where + ": animation \"" + id + "\": cells " + std::to_string(first) + " to "
			+ std::to_string(last) + " do not all lie on the " + std::to_string(sheetWidth) + " x "
			+ std::to_string(sheetHeight) + " sheet; those off it have no frame");
	}
	if (to - from + 1 > kMaxNumberedFrames) {
		to = from + kMaxNumberedFrames - 1;
		LogProblem(where + ": animation \"" + id + "\" keeps its first " + std::to_string(kMaxNumberedFrames)
			+ " frames");
	}
	MoviePlayerTextureCutter cutter;
	cutter.hasAlpha = decoded.hasAlpha;
	cutter.fileType = decoded.fileType;
	// Cells count from left to right, then down: with 4 columns, cell 5 is column 1 of row 1. The
	// list starts with cell "from", so a frame's index is not its cell number.
	for (long long k = from; k <= to; ++k) {
		if (cutter.Cut(sheet.data(), sheetWidth, sheetHeight, static_cast<int>(k % columns),
			    static_cast<int>(k / columns), cellWidth, cellHeight)) {
			list->frames.push_back(cutter.MakeTexture(std::string(path) + "#" + std::to_string(k)));
		}
	}
}

std::vector<std::string> MoviePlayerResources::NumberedFrameNames(const std::string& path,
	const std::string& prefix, const std::string& extension, int count, int start, int step)
{
	std::vector<std::string> names;
	if (count <= 0 || count > kMaxNumberedFrames) {
		return names;
	}
	// The width comes from start + count, not from the last number: start 1 and count 99 make 100,
	// hence "001" to "099". The step plays no part, so with a large step later numbers can be
	// longer than the padding.
	const std::size_t digits = DigitCount(static_cast<long long>(start) + count);
	for (int i = 0; i < count; ++i) {
		const long long number = static_cast<long long>(start) + static_cast<long long>(i) * step;
		names.push_back(path + prefix + PaddedNumber(number, digits) + "." + extension);
	}
	return names;
}

void MoviePlayerResources::ReadNumberedAnimation(TiXmlElement* element, const std::string& id,
	const std::string& where)
{
	const char* path = element->Attribute("path");
	const char* prefix = element->Attribute("prefix");
	const char* extension = element->Attribute("extension");
	if (path == nullptr || prefix == nullptr || extension == nullptr) {
		LogProblem(where + ": frame animation \"" + id + "\" lacks \""
			+ (path == nullptr ? "path" : prefix == nullptr ? "prefix" : "extension") + "\"");
		return;
	}
	int count = 0, start = 0, step = 0;
	ReadIntAttribute(element, "count", count);
	ReadIntAttribute(element, "start", start);
	ReadIntAttribute(element, "step", step);
	std::shared_ptr<MoviePlayerAnimationResource> list = std::make_shared<MoviePlayerAnimationResource>();
	frameLists[id] = list;
	// Checked here as well because NumberedFrameNames answers too large a count with an empty list
	// and no message.
	if (count > kMaxNumberedFrames) {
		LogProblem(where + ": frame animation \"" + id + "\" names " + std::to_string(count)
			+ " frames, more than " + std::to_string(kMaxNumberedFrames) + "; it has no frame");
		return;
	}
	// MakeMovieTexture takes the resource lock for one frame at a time. A frame that fails is left
	// out and later ones move up: if the second of three files is missing, the third sits at index
	// 1.
	for (const std::string& name : NumberedFrameNames(path, prefix, extension, count, start, step)) {
		if (Render::Texture* texture = MakeMovieTexture(name)) {
			list->frames.push_back(texture);
		} else {
			LogProblem(where + ": frame animation \"" + id + "\" goes without its frame " + name);
		}
	}
}

// The pointer is lent: it stays valid until Clear runs or a later texture of the same id replaces
// it.
Render::Texture* MoviePlayerResources::Texture(const std::string& id) const
{
	auto it = textures.find(id);
	return it != textures.end() ? it->second : nullptr;
}

std::shared_ptr<MoviePlayerAnimationResource> MoviePlayerResources::FrameList(const std::string& id) const
{
	auto it = frameLists.find(id);
	return it != frameLists.end() ? it->second : nullptr;
}

ParticleEffect MoviePlayerResources::Effect(const std::string& id)
{
	// The lookup itself enters a null slot for an unknown id, and it is filled at once, so
	// HasEffect answers true for that id from then on.
	ParticleEffect*& slot = effects[id];
	if (slot == nullptr) {
		slot = new ParticleEffect();
	}
	return *slot;
}
