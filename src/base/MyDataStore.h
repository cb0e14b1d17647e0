// Named values kept as text with a type label: a player profile's values and
// the values its scripts keep, and the rows of the statistics. A name may
// also hold a list of texts.
#pragma once

#include <map>
#include <string>
#include <vector>

class TiXmlElement;

class MyDataStore
{
public:
    struct Entry
    {
        // "bool", "int", "float", "string" or "vector"; no getter reads it.
        std::string type;
        std::string value;
        std::vector<std::string> elements;

        bool operator==(const Entry& other) const
        {
            return type == other.type && value == other.value && elements == other.elements;
        }
    };
    typedef std::map<std::string, Entry> Entries;

    // Getters answer the default for a missing name and never create it.
    // True only for the texts "true" and "1".
    bool getBool(const std::string& name, bool def) const;
    // The value read like "%d" / "%f": 0 when it does not start with a number.
    int getInt(const std::string& name, int def) const;
    float getFloat(const std::string& name, float def) const;
    std::string getString(const std::string& name, const std::string& def) const;

    // Setters replace the whole entry; a list held under the name is dropped.
    void setBool(const std::string& name, bool value);
    void setInt(const std::string& name, int value);
    // Six significant digits at most, as a stream prints a float.
    void setFloat(const std::string& name, float value);
    void setString(const std::string& name, const std::string& value);

    // The list held under a name. Type and value stay as they are; adding to
    // a missing name makes a "vector" entry with an empty value.
    int getSizeArray(const std::string& name) const;
    void clearArray(const std::string& name);
    void addArrayElem(const std::string& name, const std::string& text);
    // Empty text for a missing name or an index outside the list.
    std::string getArrayElem(const std::string& name, int index) const;

    bool hasValue(const std::string& name) const;
    const Entries& GetEntries() const { return entries; }
    void Clear() { entries.clear(); }

    // Appends one "DataElem" child per entry, in name order, with a "Vector"
    // child of "value" elements for an entry that holds a list.
    void Save(TiXmlElement* element) const;
    // Empties the store, then reads the "DataElem" children in order. The
    // first element of a name wins; elements that lack "name", "type" or
    // "value", and list items without "val", are logged and skipped.
    void Load(const TiXmlElement* element);

private:
    const Entry* Find(const std::string& name) const;

    Entries entries;
};
