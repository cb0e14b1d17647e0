/*
 * Turns texture paths, sheet frame numbers, frame steps and colour values into the forms that
 * particle systems store and draw. A path is normalised to a name under the particle folder, and
 * its texture is then requested from one process-wide source that can be swapped. Frame stepping
 * keeps its state in the caller's frame and accumulator, so the animation helpers hold nothing
 * between calls.
 */
#include "gui/ParticleSystem.h"

#include "core/ResourceHooks.h"
#include "core/IResourceManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

const char* const kParticleTextureFolder = "Textures/Particles/";

namespace {

Render::Texture* TextureFromResources(const std::string& path)
{
	return Core::resourceManager.GetTexture(path, true);
}

std::atomic<ParticleTextureSource> g_textureSource{&TextureFromResources};

} // namespace

std::string ParticleTextureName(const std::string& path)
{
	std::string name;
	name.reserve(path.size());
	for (char c : path) {
		if (c == '\\') {
			c = '/';
		}
		// Looks at the output, not the input, so mixed runs such as "\/" also shrink to one slash.
		if (c == '/' && !name.empty() && name.back() == '/') {
			continue;
		}
		name.push_back(c);
	}
	static const std::string prefix = "textures/particles/";
	if (name.size() >= prefix.size()) {
		bool same = true;
		for (size_t i = 0; i < prefix.size() && same; ++i) {
			same = std::tolower(static_cast<unsigned char>(name[i])) == prefix[i];
		}
		if (same) {
			name.erase(0, prefix.size());
		}
	}
	return name;
}

void SetParticleTexture(std::string& textureName, Render::Texture*& texture, const std::string& name)
{
	textureName = ParticleTextureName(name);
	texture = textureName.empty() ? nullptr : g_textureSource.load()(kParticleTextureFolder + textureName);
}

void SetParticleTextureSource(ParticleTextureSource source)
{
	g_textureSource = source != nullptr ? source : &TextureFromResources;
}

const char* BoolToText(bool value)
{
	return value ? "true" : "false";
}

TiXmlElement* AddParamElement(TiXmlElement* element)
{
	// InsertEndChild stores a copy and returns it, so attributes must be set on the returned
	// element.
	return element->InsertEndChild(TiXmlElement("Param"))->ToElement();
}

void AdvanceParticleLoadStep()
{
	Core::AdvanceLoadStep();
}

bool ParticleSheetFrameUV(int frame, int fw, int fh, int sheetWidth, int sheetHeight, float& uA, float& uB,
                          float& vA, float& vB)
{
	uA = vA = 0.0f;
	uB = vB = 1.0f;
	if (fw <= 0 || fh <= 0 || sheetWidth <= 0 || sheetHeight <= 0) {
		return false;
	}
	const int columns = sheetWidth / fw;
	if (columns < 1) {
		return false;
	}
	// With 64 x 64 frames on a 256 x 128 sheet, frame 5 is column 1, row 1: u runs from 0.25 to
	// 0.5 and v from 0 to 0.5.
	const int column = frame % columns;
	const int row = frame / columns;
	const float w = static_cast<float>(sheetWidth);
	const float h = static_cast<float>(sheetHeight);
	auto clamp = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
	uA = clamp(static_cast<float>(fw) * column / w);
	uB = clamp(static_cast<float>(fw) * (column + 1) / w);
	// Rows count down from the top of the sheet; v counts up from its bottom,
	// so the frame's lower edge goes to the quad's lower corners.
	vB = clamp(1.0f - static_cast<float>(fh) * row / h);
	vA = clamp(1.0f - static_cast<float>(fh) * (row + 1) / h);
	return true;
}

void StepParticleFrame(int& frame, float& accumulator, int firstFrame, int lastFrame, float step)
{
	if (!std::isfinite(step)) {
		step = 0.0f;
	}
	accumulator += step;
	if (!std::isfinite(accumulator)) {
		accumulator = 0.0f;
	}
	if (lastFrame <= firstFrame) {
		return;
	}
	// Whole turns at once: the same frame as stepping one by one, however
	// large the step.
	const int range = lastFrame - firstFrame + 1;
	const int offset = std::min(std::max(frame - firstFrame, 0), range - 1);
	if (step > 0.0f) {
		if (accumulator >= 1.0f) {
			const float turns = std::floor(accumulator);
			accumulator -= turns;
			// The remainder is taken before the cast because turns may exceed an int. In frames 0
			// to 3, frame 3 with 2.5 accumulated moves 2 on to frame 1 and keeps 0.5.
			const int k = static_cast<int>(std::fmod(static_cast<double>(turns), range));
			frame = firstFrame + (offset + k) % range;
		}
	} else if (accumulator < 0.0f) {
		// Rounding up borrows a whole frame: -0.25 steps back one and leaves 0.75, so the
		// accumulator returns to zero or above.
		const float turns = std::ceil(-accumulator);
		accumulator += turns;
		const int k = static_cast<int>(std::fmod(static_cast<double>(turns), range));
		frame = firstFrame + (offset - k + range) % range;
	}
}

int ParticleChannel(float value)
{
	if (!(value > 0.0f)) {
		return 0;
	}
	return value >= 255.0f ? 255 : static_cast<int>(value);
}
