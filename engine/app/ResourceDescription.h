#pragma once

#include <string>

class TiXmlElement;

namespace Core {

class ResourceManagerImpl;

// Reads a resource description file: every top-level "Resources" element in
// order, and in each its sections, whose entries are registered with the
// manager. Each entry, also one that is skipped, is one loading step.
// False when the file cannot be loaded or parsed (the XML loader reports it).
bool ReadResourceDescription(ResourceManagerImpl& manager, const std::string& fileName);

// One section, dispatched by its element name; an unknown name is logged.
void ReadResourceSection(ResourceManagerImpl& manager, TiXmlElement* section);

// The section readers, one per kind.
void ReadFontsSection(ResourceManagerImpl& manager, TiXmlElement* section);
void ReadSheetsSection(ResourceManagerImpl& manager, TiXmlElement* section);
// "Textures", or with hit masks "Textures2D".
void ReadTexturesSection(ResourceManagerImpl& manager, TiXmlElement* section, bool textures2D);
void ReadVolumeTexturesSection(ResourceManagerImpl& manager, TiXmlElement* section);
void ReadAnimationsSection(ResourceManagerImpl& manager, TiXmlElement* section);
void ReadStreamingAnimationsSection(ResourceManagerImpl& manager, TiXmlElement* section);
void ReadModelAnimationsSection(ResourceManagerImpl& manager, TiXmlElement* section);
void ReadShadersSection(ResourceManagerImpl& manager, TiXmlElement* section);
void ReadSoundsSection(ResourceManagerImpl& manager, TiXmlElement* section);

} // namespace Core
