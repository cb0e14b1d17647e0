// The trophy room's morphers by name, read from an XML file of "Morpher"
// elements. The program has one map, `morphMap`.
#pragma once

#include <map>
#include <memory>
#include <string>

class TiXmlElement;

class MorphMap
{
public:
    MorphMap();
    ~MorphMap();
    MorphMap(const MorphMap&) = delete;
    MorphMap& operator=(const MorphMap&) = delete;

    // Adds one morpher per "Morpher" element of the file, by its "name"; a
    // name already held keeps its first morpher. A file that does not load
    // is reported by the reader and adds nothing.
    void Load(const std::string& file);
    // Empties the map and loads the file.
    void Reload(const std::string& file);

    // The description of the named morpher, or null.
    const TiXmlElement* Find(const std::string& name) const;
    std::size_t Size() const { return morphers.size(); }

private:
    std::map<std::string, std::unique_ptr<TiXmlElement>> morphers;
};

extern MorphMap morphMap;
