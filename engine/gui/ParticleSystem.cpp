#include "gui/ParticleSystem.h"

#include "core/ResourceHooks.h"
#include "core/IResourceManager.h"

#include <tinyxml.h>

#include <atomic>
#include <cctype>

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
	return element->InsertEndChild(TiXmlElement("Param"))->ToElement();
}

void AdvanceParticleLoadStep()
{
	Core::AdvanceLoadStep();
}
