// Small readers the characters' settings files share: each returns false
// and leaves `out` alone when the attribute is absent.
#pragma once

#include "ranch/GardenObjects.h"

#include <rapidxml.hpp>
#include <string>
#include <vector>

namespace settingsxml {

// The first element of a settings file's text, parsed into `document`
// (`text` is made zero-terminated for the parser); null when the text does
// not parse (the common reader has logged that) or holds no element.
inline const GardenXmlNode* ParseRoot(std::vector<char>& text, rapidxml::xml_document<char>& document)
{
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return nullptr;
    }
    const GardenXmlNode* root = document.first_node();
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    return root;
}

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
