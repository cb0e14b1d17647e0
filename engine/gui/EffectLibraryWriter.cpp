/*
 * Turns effects into the bytes of a binary effect library. ConvertEffectLibrary parses an XML file
 * into effects of its own, without touching the program's effect library, and passes them to
 * WriteEffectLibrary, which writes the counts and names and has WriteSystem add each system's
 * block. A failure in any system ends the whole write.
 */
#include "gui/EffectLibraryWriter.h"

#include "core/BinaryStream.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/EffectLibrary.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleSystemVer1.h"
#include "gui/ParticleSystemVer3.h"

#include <memory>
#include <set>

namespace {

// Version 1 systems save nothing themselves: their block is written here.
// Later versions append their own blocks; nested third-version systems have
// none and are left out (logged).
bool WriteSystem(AbstractParticleSystem* system, int version, const std::string& effect, BinaryWriter& writer)
{
	if (version == 1) {
		const ParticleSystemVer1* v1 = dynamic_cast<const ParticleSystemVer1*>(system);
		if (v1 == nullptr) {
			return false;
		}
		v1->WriteBinaryBlock(writer);
		return true;
	}
	if (version == 2 || version == 3) {
		const ParticleSystemVer3* v3 = dynamic_cast<const ParticleSystemVer3*>(system);
		// A system that is not a ParticleSystemVer3 gives null here and skips the check. Nested
		// systems are only logged; the outer system is still written.
		if (v3 != nullptr && !v3->children.empty()) {
			appLog.LogError("Effect \"" + effect + "\": the binary form keeps no nested systems; " +
			                std::to_string(v3->children.size()) + " of system \"" + v3->name + "\" are left out");
		}
		std::vector<unsigned char> block;
		system->SaveToBinary(block);
		// The block goes out without a length in front, so a reader must find its end from the
		// block's own layout.
		for (unsigned char b : block) {
			writer.WriteByte(b);
		}
		return true;
	}
	return false;
}

} // namespace

bool WriteEffectLibrary(const std::vector<const ParticleEffect*>& effects, int version, BinaryWriter& writer)
{
	writer.WriteInt32(version);
	// The counts are written before their items, so nothing may be skipped in the loops below.
	writer.WriteInt32(static_cast<int32_t>(effects.size()));
	for (const ParticleEffect* effect : effects) {
		writer.WriteString(effect->name);
		writer.WriteInt32(static_cast<int32_t>(effect->Systems().size()));
		for (AbstractParticleSystem* system : effect->Systems()) {
			if (!WriteSystem(system, version, effect->name, writer)) {
				appLog.LogError("Effect \"" + effect->name + "\": no binary form of its systems for version " +
				                std::to_string(version));
				// The writer keeps what was appended so far, so its content is no complete library
				// after a false.
				return false;
			}
		}
	}
	return true;
}

bool ConvertEffectLibrary(const std::string& xmlFile, std::vector<unsigned char>& bytes)
{
	Xml::TiXmlDocument doc;
	if (!doc.LoadFile(xmlFile) || doc.RootElement() == nullptr) {
		appLog.LogError("Cannot find file \"" + xmlFile + "\"");
		return false;
	}
	TiXmlElement* root = doc.RootElement();
	int version = 0;
	ReadIntAttribute(root, "version", version);
	version &= 0xFF;
	if (!IsEffectVersionSupported(version)) {
		appLog.LogError("Unsupported effect version: " + xmlFile);
		return false;
	}
	std::vector<std::unique_ptr<ParticleEffect>> owned;
	std::vector<const ParticleEffect*> effects;
	std::set<std::string> names;
	for (TiXmlElement* e = root->FirstChildElement("Effect"); e != nullptr; e = e->NextSiblingElement("Effect")) {
		const char* name = e->Attribute("name");
		// The null test must come first, as a std::string cannot be made from a null pointer.
		// insert gives false in second for a repeated name, so the first effect wins.
		if (name == nullptr || !names.insert(name).second) {
			continue;
		}
		owned.emplace_back(new ParticleEffect());
		owned.back()->ReadXml(e, version);
		// owned frees the effects on every return; effects lists the same objects in file order
		// for the writer.
		effects.push_back(owned.back().get());
	}
	BinaryWriter writer;
	if (!WriteEffectLibrary(effects, version, writer)) {
		return false;
	}
	// Set only on success; after a failure the caller's bytes are as they were.
	bytes = writer.Bytes();
	return true;
}
