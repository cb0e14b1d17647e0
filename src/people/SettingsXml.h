// Small readers the characters' settings files share: each returns false
// and leaves `out` alone when the attribute is absent.
#pragma once

#include "ranch/GardenObjects.h"

#include <rapidxml.hpp>
#include <string>

namespace settingsxml {

// Every child element of that name, in order (all children when null).
template <class F>
void ForEach(const GardenXmlNode* parent, const char* name, F f)
{
    if (!parent)
        return;
    for (const GardenXmlNode* e = parent->first_node(name); e; e = e->next_sibling(name))
        if (e->type() == rapidxml::node_element)
            f(e);
}

inline bool Text(const GardenXmlNode* e, const char* attr, std::string& out)
{
    const rapidxml::xml_attribute<char>* a = e->first_attribute(attr);
    if (!a)
        return false;
    out.assign(a->value(), a->value_size());
    return true;
}

inline bool Int(const GardenXmlNode* e, const char* attr, int& out)
{
    if (!HasGardenAttribute(e, attr))
        return false;
    out = GardenIntAttribute(e, attr, 0);
    return true;
}

inline bool Float(const GardenXmlNode* e, const char* attr, float& out)
{
    if (!HasGardenAttribute(e, attr))
        return false;
    out = GardenFloatAttribute(e, attr, 0.0f);
    return true;
}

} // namespace settingsxml
