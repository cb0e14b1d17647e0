// Writes effect libraries in the binary form that LoadEffectLibrary reads,
// for the library tool: version, effect count, and per effect its name,
// system count and the system blocks of the version's class.
#pragma once

#include <string>
#include <vector>

class BinaryWriter;
class ParticleEffect;

// Appends a whole library. False (logged) when a system's block cannot be
// written for the version.
bool WriteEffectLibrary(const std::vector<const ParticleEffect*>& effects, int version, BinaryWriter& writer);

// Reads an XML library file (not its binary twin) and gives its binary form.
// Effects without a name are left out, and a later effect of a name already
// written too, as the readers would skip them. False (logged) when the file
// cannot be read or its version is not supported.
bool ConvertEffectLibrary(const std::string& xmlFile, std::vector<unsigned char>& bytes);
