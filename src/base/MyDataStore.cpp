/*
 * Holds every value as text and converts it only in the getters and setters, so Save and Load pass
 * the text through unchanged. One sorted map is the only state: getters look a name up without
 * creating it, setters overwrite the whole entry, and the list methods touch only its elements.
 * Save writes the map as XML and Load rebuilds it from the same layout, dropping what was held
 * before.
 */
#include "base/MyDataStore.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/NumberScan.h"

#include <tinyxml.h>

// The pointer leads into the map, so it holds only until that entry is erased or the store is
// cleared or reloaded; null means the name is absent.
const MyDataStore::Entry* MyDataStore::Find(const std::string& name) const
{
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

bool MyDataStore::getBool(const std::string& name, bool def) const
{
    const Entry* entry = Find(name);
    if (!entry)
        return def;
    // Any other text counts as false even when def is true: a stored "yes" answers false.
    return entry->value == "true" || entry->value == "1";
}

int MyDataStore::getInt(const std::string& name, int def) const
{
    const Entry* entry = Find(name);
    return entry ? StringToInt(entry->value) : def;
}

float MyDataStore::getFloat(const std::string& name, float def) const
{
    const Entry* entry = Find(name);
    return entry ? StringToFloat(entry->value) : def;
}

std::string MyDataStore::getString(const std::string& name, const std::string& def) const
{
    const Entry* entry = Find(name);
    return entry ? entry->value : def;
}

void MyDataStore::setBool(const std::string& name, bool value)
{
    entries[name] = Entry{"bool", value ? "1" : "0", {}};
}

void MyDataStore::setInt(const std::string& name, int value)
{
    entries[name] = Entry{"int", IntToString(value), {}};
}

void MyDataStore::setFloat(const std::string& name, float value)
{
    entries[name] = Entry{"float", ToString(value), {}};
}

void MyDataStore::setString(const std::string& name, const std::string& value)
{
    entries[name] = Entry{"string", value, {}};
}

int MyDataStore::getSizeArray(const std::string& name) const
{
    const Entry* entry = Find(name);
    return entry ? static_cast<int>(entry->elements.size()) : 0;
}

void MyDataStore::clearArray(const std::string& name)
{
    auto it = entries.find(name);
    if (it != entries.end())
        it->second.elements.clear();
}

void MyDataStore::addArrayElem(const std::string& name, const std::string& text)
{
    auto it = entries.find(name);
    if (it == entries.end()) {
        entries[name] = Entry{"vector", "", {text}};
        return;
    }
    // An entry made by a setter gains a list beside its value: after setInt("a", 5), adding "x"
    // leaves type "int" and value "5" and makes the size 1.
    it->second.elements.push_back(text);
}

std::string MyDataStore::getArrayElem(const std::string& name, int index) const
{
    const Entry* entry = Find(name);
    if (!entry || index < 0 || static_cast<std::size_t>(index) >= entry->elements.size())
        return std::string();
    return entry->elements[static_cast<std::size_t>(index)];
}

bool MyDataStore::hasValue(const std::string& name) const
{
    return Find(name) != nullptr;
}

void MyDataStore::Save(TiXmlElement* element) const
{
    if (!element)
        return;
    // Children are linked in place: inserting a copy would copy each subtree.
    for (const auto& item : entries) {
        TiXmlElement* elem = new TiXmlElement("DataElem");
        // LinkEndChild hands the element to its parent, which deletes it, so elem stays usable
        // here and must not be deleted.
        element->LinkEndChild(elem);
        elem->SetAttribute("name", item.first);
        elem->SetAttribute("type", item.second.type);
        elem->SetAttribute("value", item.second.value);
        // An entry without elements gets no "Vector" child, and Load gives it an empty list again.
        if (item.second.elements.empty())
            continue;
        TiXmlElement* list = new TiXmlElement("Vector");
        elem->LinkEndChild(list);
        for (const std::string& text : item.second.elements) {
            TiXmlElement* value = new TiXmlElement("value");
            list->LinkEndChild(value);
            value->SetAttribute("val", text);
        }
    }
}

void MyDataStore::Load(const TiXmlElement* element)
{
    // Clearing comes before the null test, so a null element leaves an empty store, not the old
    // values.
    entries.clear();
    if (!element)
        return;
    for (const TiXmlElement* elem = element->FirstChildElement("DataElem"); elem;
         elem = elem->NextSiblingElement("DataElem")) {
        const char* name = elem->Attribute("name");
        const char* type = elem->Attribute("type");
        const char* value = elem->Attribute("value");
        // Attribute answers null for a missing attribute, and a std::string must not be built from
        // null, so this test comes before any other use of the three.
        if (!name || !type || !value) {
            appLog.LogError(std::string("DataElem without name, type or value skipped") +
                            (name ? std::string(": ") + name : std::string()));
            continue;
        }
        if (entries.count(name)) {
            appLog.LogError(std::string("DataElem of a name read before skipped: ") + name);
            continue;
        }
        // A misfit is only logged: the entry is still stored with its text, so Save writes it back
        // as it was read.
        if (!Core::TextFitsType(type, value))
            appLog.LogError(std::string("DataElem ") + name + " of type " + type + " holds \"" + value +
                            "\", which is no " + type + "; it reads as " +
                            (std::string(type) == "bool" ? "false" : "0"));
        Entry entry{type, value, {}};
        if (const TiXmlElement* list = elem->FirstChildElement("Vector")) {
            for (const TiXmlElement* item = list->FirstChildElement("value"); item;
                 item = item->NextSiblingElement("value")) {
                const char* val = item->Attribute("val");
                if (!val) {
                    appLog.LogError(std::string("List item without val skipped in ") + name);
                    continue;
                }
                entry.elements.push_back(val);
            }
        }
        entries.emplace(name, std::move(entry));
    }
}
