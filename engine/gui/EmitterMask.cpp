#include "gui/EmitterMask.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

namespace {

const std::vector<EmitterMaskLevel>& NoLevels()
{
	static const std::vector<EmitterMaskLevel> none;
	return none;
}

int16_t ToInt16(int v)
{
	return static_cast<int16_t>(std::min<int>(std::max<int>(v, std::numeric_limits<int16_t>::min()),
	                                          std::numeric_limits<int16_t>::max()));
}

// The video-memory copy goes with the last holder, while there is a device
// to free it on.
void DeleteMaskTexture(Render::Texture* texture)
{
	if (texture->deviceTexture != 0 && renderDevice.IsCreated()) {
		texture->Release();
	}
	delete texture;
}

std::shared_ptr<Render::Texture> MaskFromPictureFile(const std::string& path, EmitterMask& mask)
{
	// One picture is decoded at a time into the shared image buffer; the
	// resource lock keeps other decodes out until the mask has its pixels
	// and the picture is uploaded.
	std::lock_guard<Core::ResourceLock> hold(Core::resourceManager.Lock());
	std::shared_ptr<Render::Texture> texture(new Render::Texture(path, false, 0), &DeleteMaskTexture);
	if (!texture->HasImage()) {
		appLog.LogError("Emitter mask \"" + path + "\" cannot be read; the emitter has no points");
		mask.Clear();
		return nullptr;
	}
	mask.Build(*texture);
	if (renderDevice.IsCreated()) {
		texture->Upload(true);
	}
	return texture;
}

std::atomic<EmitterMaskSource> g_maskSource{&MaskFromPictureFile};

} // namespace

int EmitterMask::LevelOf(int alpha) const
{
	const int n = levelCount;
	if (n == 0) {
		return alpha;
	}
	// The first k with 255 k / n >= alpha, found from its estimate.
	int k = std::max(1, alpha * n / 255);
	while (k < n && 255 * k / n < alpha) {
		++k;
	}
	while (k > 1 && 255 * (k - 1) / n >= alpha) {
		--k;
	}
	return 255 * k / n;
}

void EmitterMask::Clear()
{
	levels.reset();
	totalWeight = 0.0f;
}

const std::vector<EmitterMaskLevel>& EmitterMask::Levels() const
{
	return levels ? *levels : NoLevels();
}

void EmitterMask::Build(const Render::Texture& texture)
{
	const ImageBuffer& image = texture.image;
	if (image.bytesPerPixel != 4 || image.ddsFourCC != 0 || image.width <= 0 || image.height <= 0) {
		appLog.LogError("Emitter mask \"" + texture.name + "\": the picture has no readable alpha");
		Clear();
		return;
	}
	const uint8_t* pixels = image.pixels != nullptr ? image.pixels : SharedImageBuffer();
	Build(pixels, image.width, image.height, texture.imageWidth, texture.imageHeight);
}

void EmitterMask::Build(const uint8_t* pixels, int width, int height, int imageWidth, int imageHeight)
{
	Clear();
	int step[256];
	for (int a = 0; a < 256; ++a) {
		step[a] = LevelOf(a);
	}
	// Points gathered by step; the steps come out in ascending order and
	// each keeps its points in the order of the rows and columns.
	std::vector<std::vector<EmitterMaskPoint>> byStep(256);
	const int rows = std::min(height, imageHeight);
	const int columns = std::min(width, imageWidth);
	for (int r = 0; r < rows; ++r) {
		const uint8_t* row = pixels + static_cast<size_t>(r) * static_cast<size_t>(width) * 4;
		for (int c = 0; c < columns; ++c) {
			const uint8_t a = row[static_cast<size_t>(c) * 4 + 3];
			if (a < alphaMin || a > alphaMax) {
				continue;
			}
			byStep[static_cast<size_t>(step[a])].push_back(
				EmitterMaskPoint{ToInt16(c - imageWidth / 2), ToInt16(r - imageHeight / 2)});
		}
	}
	auto built = std::make_shared<std::vector<EmitterMaskLevel>>();
	for (int s = 0; s < 256; ++s) {
		std::vector<EmitterMaskPoint>& points = byStep[static_cast<size_t>(s)];
		if (points.empty()) {
			continue;
		}
		const float weight = static_cast<float>(s) * static_cast<float>(points.size());
		built->push_back(EmitterMaskLevel{weight, std::move(points)});
		totalWeight += weight;
	}
	if (!built->empty()) {
		levels = std::move(built);
	}
}

FPoint EmitterMask::PickPoint(float s) const
{
	if (!levels || levels->empty()) {
		return FPoint(0.0f, 0.0f);
	}
	const std::vector<EmitterMaskLevel>& all = *levels;
	float w = RandomFloat(0.0f, 1.0f) * totalWeight;
	size_t i = 0;
	// Rounding can carry the walk past the last level: it stops there.
	while (i + 1 < all.size() && all[i].level < w) {
		w -= all[i].level;
		++i;
	}
	const std::vector<EmitterMaskPoint>& points = all[i].points;
	const size_t index = std::min<size_t>(RandomUIntBelow(static_cast<unsigned>(points.size())), points.size() - 1);
	const EmitterMaskPoint p = points[index];
	const float rx = RandomFloat(0.0f, 1.0f);
	const float ry = RandomFloat(0.0f, 1.0f);
	return FPoint((p.x + rx) * (s * scale.x), (p.y + ry) * (s * scale.y));
}

std::shared_ptr<Render::Texture> LoadEmitterMaskImage(const std::string& name, EmitterMask& mask)
{
	return g_maskSource.load()(kParticleTextureFolder + name, mask);
}

void SetEmitterMaskSource(EmitterMaskSource source)
{
	g_maskSource = source != nullptr ? source : &MaskFromPictureFile;
}
