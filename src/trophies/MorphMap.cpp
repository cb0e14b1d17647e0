/*
 * Keeps its own copies of the named elements of an XML file, so that Find can still give them out
 * after the document is gone.
 */
#include "trophies/MorphMap.h"

#include "core/Log.h"
#include "core/Xml.h"

MorphMap morphMap;

MorphMap::MorphMap() {}

MorphMap::~MorphMap() {}

void MorphMap::Load(const std::string& file)
{
    Xml::TiXmlDocument doc;
    if (!doc.LoadFile(file))
        return;
    const TiXmlElement* root = doc.RootElement();
    if (!root)
        return;
    for (const TiXmlElement* e = root->FirstChildElement("Morpher"); e; e = e->NextSiblingElement("Morpher")) {
        const char* name = e->Attribute("name");
        if (!name) {
            appLog.LogError(file + ": a \"Morpher\" without a name is skipped");
            continue;
        }
        if (morphers.count(name) == 0)
            morphers[name].reset(static_cast<TiXmlElement*>(e->Clone()));
    }
}

void MorphMap::Reload(const std::string& file)
{
    // The map owns the elements, so every pointer obtained from Find before this call is invalid
    // afterwards.
    morphers.clear();
    Load(file);
}

const TiXmlElement* MorphMap::Find(const std::string& name) const
{
    auto found = morphers.find(name);
    return found == morphers.end() ? nullptr : found->second.get();
}
