// Helpers of the particle and effect tests: systems and libraries built from
// small XML texts, an empty effect library per test, and textures that are
// recorded by name instead of being opened.
#pragma once

#include "../core/FilesTestUtil.h"

#include "core/BinaryStream.h"
#include "core/Xml.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectLibraryWriter.h"
#include "gui/EmitterMask.h"
#include "gui/ParticleSystem.h"
#include "gui/ParticleSystemVer1.h"
#include "render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace effecttest {

// Particle textures are not opened: every request is recorded and answered
// with no texture (or with the texture given).
class TextureRecorder
{
public:
	TextureRecorder()
	{
		requests().clear();
		answer() = nullptr;
		SetParticleTextureSource(&Record);
	}
	~TextureRecorder() { SetParticleTextureSource(nullptr); }

	static std::vector<std::string>& requests()
	{
		static std::vector<std::string> r;
		return r;
	}
	static Render::Texture*& answer()
	{
		static Render::Texture* t = nullptr;
		return t;
	}

private:
	static Render::Texture* Record(const std::string& path)
	{
		requests().push_back(path);
		return answer();
	}
};

// Mask pictures are not opened either: every request is recorded and
// answered by the picture given (none by default), whose pixels, when it has
// any, build the mask.
class MaskRecorder
{
public:
	MaskRecorder()
	{
		requests().clear();
		answer().reset();
		SetEmitterMaskSource(&Record);
	}
	~MaskRecorder()
	{
		SetEmitterMaskSource(nullptr);
		answer().reset();
	}

	static std::vector<std::string>& requests()
	{
		static std::vector<std::string> r;
		return r;
	}
	static std::shared_ptr<Render::Texture>& answer()
	{
		static std::shared_ptr<Render::Texture> t;
		return t;
	}

private:
	static std::shared_ptr<Render::Texture> Record(const std::string& path, EmitterMask& mask)
	{
		requests().push_back(path);
		if (answer() && answer()->image.pixels != nullptr) {
			mask.Build(*answer());
		}
		return answer();
	}
};

// An empty effect library, textures and masks recorded, the log captured, and a
// scratch folder as the current folder, for one test.
class LibraryScope
{
public:
	LibraryScope() { ClearEffectLibrary(); }
	~LibraryScope() { ClearEffectLibrary(); }

	filestest::ScratchFolder folder;
	filestest::LogCapture log;
	TextureRecorder textures;
	MaskRecorder masks;
};

// A version 1 system read from a "ParticleSystem" element text.
inline std::unique_ptr<ParticleSystemVer1> SystemFromXml(const std::string& xml)
{
	TiXmlDocument doc;
	doc.Parse(xml.c_str());
	std::unique_ptr<ParticleSystemVer1> s(new ParticleSystemVer1());
	if (doc.RootElement() != nullptr) {
		s->LoadFromXml(doc.RootElement());
	}
	return s;
}

// A system of any version read from a "ParticleSystem" element text; false
// in `loaded` when the system refused it.
template <class System> std::unique_ptr<System> FromXml(const std::string& xml, bool* loaded = nullptr)
{
	TiXmlDocument doc;
	doc.Parse(xml.c_str());
	std::unique_ptr<System> s(new System());
	const bool ok = doc.RootElement() != nullptr && s->LoadFromXml(doc.RootElement());
	if (loaded != nullptr) {
		*loaded = ok;
	}
	return s;
}

// The text of a version 1 library with the given effects (the "Effect"
// elements as text).
inline std::string LibraryXml(const std::string& effects, const std::string& version = "version=\"1\"")
{
	return "<Effects " + version + ">" + effects + "</Effects>";
}

// The binary form of a library text.
inline std::string PbiOf(const std::string& xml)
{
	filestest::WriteFile("convert.xml", xml);
	std::vector<unsigned char> bytes;
	ConvertEffectLibrary("convert.xml", bytes);
	std::remove("convert.xml");
	return std::string(bytes.begin(), bytes.end());
}

} // namespace effecttest
