/*
 * Reads effect files into one program-wide store and hands out pointers to the effects in it.
 * LoadEffectLibrary takes loadLock, picks the binary or the XML reader, and that reader checks the
 * version, builds each effect and gives it to Library::Add. Look-ups take only lookupLock, so they
 * can run between two appends of a load. The store owns its effects: a pointer from a look-up is
 * good until ClearEffectLibrary or the end of the program.
 */
#include "gui/EffectLibrary.h"

#include "core/BinaryStream.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleSystemVer1.h"
#include "gui/ParticleSystemVer2.h"
#include "gui/ParticleSystemVer3.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

// The versions this program reads; each has its system class in
// CreateParticleSystem.
const uint8_t kSupportedVersions[] = {1, 2, 3};

// The version of the library being read (the last one read when none is).
std::atomic<int> g_currentVersion{0};

// The vector owns the effects and keeps their load order; the map points to the same objects for
// look-up by name. Both change together under lookupLock.
class Library
{
public:
	~Library() { Clear(); }

	ParticleEffect* Find(const std::string& name)
	{
		std::lock_guard<std::mutex> guard(lookupLock);
		auto it = byName.find(name);
		return it != byName.end() ? it->second : nullptr;
	}

	bool Holds(const std::string& name) { return Find(name) != nullptr; }

	// Appends the effect, or deletes it when the name is taken (logged).
	void Add(ParticleEffect* effect, const std::string& file)
	{
		{
			std::lock_guard<std::mutex> guard(lookupLock);
			// Test and insertion are one step under the lock. The inner block ends before the
			// logging, so look-ups do not wait for the log.
			if (byName.emplace(effect->name, effect).second) {
				effects.push_back(effect);
				return;
			}
		}
		LogDuplicate(file, effect->name);
		delete effect;
	}

	std::vector<std::string> Names()
	{
		std::lock_guard<std::mutex> guard(lookupLock);
		std::vector<std::string> names;
		for (const ParticleEffect* e : effects) {
			names.push_back(e->name);
		}
		return names;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> guard(lookupLock);
		for (ParticleEffect* e : effects) {
			delete e;
		}
		effects.clear();
		byName.clear();
	}

	static void LogDuplicate(const std::string& file, const std::string& name)
	{
		appLog.LogError(file + ": effect \"" + name + "\" already exist!");
	}

	// One library file at a time; look-ups wait only for single appends.
	std::mutex loadLock;

private:
	std::mutex lookupLock;
	std::vector<ParticleEffect*> effects;
	std::unordered_map<std::string, ParticleEffect*> byName;
};

Library& library()
{
	static Library instance;
	return instance;
}

void LogMissingFile(const std::string& file)
{
	appLog.LogError("Cannot find file \"" + file + "\"");
}

void LogUnsupported(const std::string& file)
{
	appLog.LogError("Unsupported effect version: " + file);
}

bool ReadXmlLibrary(const std::string& file, const std::string& group)
{
	Xml::TiXmlDocument doc;
	if (!doc.LoadFile(file)) {
		LogMissingFile(file);
		return false;
	}
	TiXmlElement* root = doc.RootElement();
	int version = 0;
	if (root != nullptr) {
		ReadIntAttribute(root, "version", version);
	}
	// Only the low byte counts: 258 would be read as version 2.
	version &= 0xFF;
	g_currentVersion = version;
	// A document without a root leaves the version at 0, which is not supported, so root is not
	// null past this check.
	if (!IsEffectVersionSupported(version)) {
		LogUnsupported(file);
		return false;
	}
	Library& lib = library();
	for (TiXmlElement* e = root->FirstChildElement("Effect"); e != nullptr; e = e->NextSiblingElement("Effect")) {
		const char* name = e->Attribute("name");
		if (name == nullptr) {
			continue;
		}
		// Spares parsing an effect that Add would only delete again. A skipped duplicate does not
		// make the load fail.
		if (lib.Holds(name)) {
			Library::LogDuplicate(file, name);
			continue;
		}
		ParticleEffect* effect = new ParticleEffect(group);
		effect->ReadXml(e, version);
		// Add files the effect under effect->name, so the name must be set by now.
		lib.Add(effect, file);
	}
	return true;
}

bool ReadBinaryLibrary(const std::string& file, const std::string& group)
{
	// Through the file layer: a pack member, else the disk file.
	std::vector<unsigned char> disk;
	PackMember member;
	PackedFiles& packs = PackedFiles::Instance();
	// A pack entry without data counts as not packed, and the disk file is tried instead.
	const bool packed = packs.PacksPresent() && packs.Load(file, member) && member.data != nullptr;
	if (!packed && !ReadFileToVector(disk, file)) {
		LogMissingFile(file);
		return false;
	}
	BinaryReader reader(packed ? static_cast<const void*>(member.data) : disk.data(),
	                    packed ? static_cast<size_t>(member.size) : disk.size());

	const int version = reader.ReadInt32() & 0xFF;
	g_currentVersion = version;
	if (!IsEffectVersionSupported(version)) {
		LogUnsupported(file);
		return false;
	}
	Library& lib = library();
	const int32_t count = reader.ReadInt32();
	// Each record takes bytes, so the data ends a count it cannot hold.
	for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
		ParticleEffect* effect = new ParticleEffect(group);
		effect->name = reader.ReadString();
		// Even a record whose name is taken is read to its end, because the next record starts
		// where this one stops; Add then drops it.
		if (!effect->ReadBinary(reader, version)) {
			delete effect;
			break;
		}
		lib.Add(effect, file);
	}
	if (reader.Failed()) {
		// With a count of 10 and data that ends inside the seventh record, six effects have been
		// through Add and the load still returns false.
		appLog.LogError(file + ": the effect library is cut off at byte " + std::to_string(reader.Position()) +
		                "; the effects before it are kept");
		return false;
	}
	return true;
}

} // namespace

bool LoadEffectLibrary(const std::string& file, const std::string& group)
{
	std::lock_guard<std::mutex> guard(library().loadLock);
	// Shorter names would make size() - 3 wrap around. "menu.xml" becomes "menu.pbi": the dot is
	// not among the three characters replaced.
	if (file.size() >= 3) {
		const std::string binary = file.substr(0, file.size() - 3) + "pbi";
		if (FileExists(binary)) {
			// The binary file's result is final: when it fails to load, the XML file is not tried.
			return ReadBinaryLibrary(binary, group);
		}
	}
	return ReadXmlLibrary(file, group);
}

ParticleEffect* FindLibraryEffect(const std::string& name)
{
	return library().Find(name);
}

ParticleEffect* GetLibraryEffect(const std::string& name)
{
	ParticleEffect* effect = library().Find(name);
	if (effect == nullptr) {
		appLog.LogError("Effect \"" + name + "\" not found!");
	}
	return effect;
}

AbstractParticleSystem* CreateParticleSystem(int version)
{
	switch (version) {
	case 1:
		// The caller owns the new system.
		return new ParticleSystemVer1();
	case 2:
		return new ParticleSystemVer2();
	case 3:
		return new ParticleSystemVer3();
	default:
		return nullptr;
	}
}

bool IsEffectVersionSupported()
{
	return IsEffectVersionSupported(g_currentVersion);
}

bool IsEffectVersionSupported(int version)
{
	return std::find(std::begin(kSupportedVersions), std::end(kSupportedVersions), version) !=
	       std::end(kSupportedVersions);
}

std::vector<std::string> LibraryEffectNames()
{
	return library().Names();
}

void ClearEffectLibrary()
{
	library().Clear();
}
