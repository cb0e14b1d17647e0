#pragma once
// A file of ranch objects put onto a real ranch, for tests and fuzz targets:
// the objects go through the ranch's own loader, and one more purchase kind
// lets the ranch draw, update and click every object it holds.

#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"

#include "core/Log.h"
#include "core/XmlDepth.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace ranchtest {

// Loads the `Object` elements under the root's "Objects" with
// Garden::LoadObjects. Objects of the type "GardenObjectWithEffect", which no
// row of the factory makes, are made here; a name the ranch already has
// keeps its object. A text nested deeper than 100 elements, or one that does
// not parse, is not read. Returns how many objects the ranch gained.
inline int LoadObjectFile(Garden& garden, const std::string& text)
{
    if (XmlNestingDepth(text) > 100) {
        appLog.Write("Ranch object file: the objects are nested too deep", "Red");
        return 0;
    }
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& error) {
        appLog.Write(std::string("Ranch object file: ") + error.what(), "Red");
        return 0;
    }
    const GardenXmlNode* root = document.first_node();
    GardenXmlNode* list = root ? root->first_node("Objects") : nullptr;
    if (!list)
        return 0;
    const std::size_t before = garden.objects.size();

    // The loader would report the unknown type: those elements are taken out
    // of the list first and made afterwards.
    std::vector<GardenXmlNode*> withEffects;
    for (GardenXmlNode* node = list->first_node("Object"); node;) {
        GardenXmlNode* next = node->next_sibling("Object");
        if (GardenAttribute(node, "type") == "GardenObjectWithEffect") {
            list->remove_node(node);
            withEffects.push_back(node);
        }
        node = next;
    }
    garden.LoadObjects(list);
    for (const GardenXmlNode* node : withEffects) {
        const std::string name = GardenAttribute(node, "name");
        if (!name.empty() && !garden.objects.count(name))
            garden.objects.emplace(name, new GardenObjectWithEffect(node, name));
    }
    return static_cast<int>(garden.objects.size() - before);
}

// Adds a purchase kind whose level 0, the level it stands at, is shown by
// every object the ranch holds now.
inline void ShowEveryObject(Garden& garden)
{
    PurchaseRecord record;
    record.name = "EveryObject";
    record.specimens.emplace_back();
    for (const auto& entry : garden.objects)
        record.specimens.back().push_back(entry.first);
    garden.purchaseKinds.push_back(record);
}

} // namespace ranchtest
