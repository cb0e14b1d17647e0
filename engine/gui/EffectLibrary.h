// The effect library: every effect read from effect library files, by name,
// in load order, for the program's lifetime. A name keeps its first
// definition. Library effects are never drawn or advanced themselves;
// callers copy them.
//
// Library files come in two forms: XML, and a binary form with the extension
// ".pbi" which wins when both exist. The file's format version decides the
// particle system class of every system in it.
//
// Loads and look-ups take the library's lock, so a loading script may read a
// library on the loader thread while the main thread copies effects.
#pragma once

#include <string>
#include <vector>

class AbstractParticleSystem;
class ParticleEffect;

// Loads one library file: the ".pbi" beside the name (the name's last three
// characters replaced) when that exists in the packs or on disk, else the
// named file as XML. True when the file was read whole; effects read before
// a file turned out cut off stay loaded.
bool LoadEffectLibrary(const std::string& file, const std::string& group);

// The first library effect of exactly that name, or null ...
ParticleEffect* FindLibraryEffect(const std::string& name);
// ... and the same with an error line in the log when there is none.
ParticleEffect* GetLibraryEffect(const std::string& name);

// A new, empty system of a format version's class, or null.
AbstractParticleSystem* CreateParticleSystem(int version);
// Whether the version of the library being read (or of the given version) is
// one this program reads.
bool IsEffectVersionSupported();
bool IsEffectVersionSupported(int version);

// The names of the library's effects, in load order.
std::vector<std::string> LibraryEffectNames();
// Deletes every library effect (tests start from an empty library).
void ClearEffectLibrary();
