/*
 * Tests the size and nesting of XML text before a parser sees it, with WithinLimits as the one
 * shared test. One path then loads a TinyXML document; the other leaves a zero-terminated buffer,
 * which ParseSettingsText hands to rapidxml. That buffer must live, unchanged, as long as the
 * rapidxml document, whose nodes point into it.
 */
#include "base/BoundedXml.h"

#include "core/DiskFiles.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/XmlDepth.h"

#include <cstdio>

#include <rapidxml.hpp>

namespace {

// The bytes of the file as the game's file access finds it; false when it
// cannot be opened.
bool ReadGameFile(const std::string& name, std::string& text)
{
    File file(name);
    // A file that is already in memory comes as data and size; otherwise the open handle is read
    // to its end in pieces.
    if (file.data) {
        text.assign(reinterpret_cast<const char*>(file.data), static_cast<std::size_t>(file.size));
        return true;
    }
    if (!file.handle)
        return false;
    char piece[4096];
    std::size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, file.handle)) > 0)
        text.append(piece, got);
    return true;
}

// A log line and false when the text is beyond the limits.
bool WithinLimits(const std::string& name, const char* text, std::size_t size, std::size_t maxSize, int maxDepth)
{
    // The size is tested first, so the depth scan never runs over more than maxSize bytes. A text
    // exactly at either limit passes.
    if (size > maxSize) {
        appLog.WriteError("XML", name + " is larger than " + std::to_string(maxSize) + " bytes; it is not read");
        return false;
    }
    if (XmlNestingDepth(text, size) > maxDepth) {
        appLog.WriteError("XML", name + " nests its elements deeper than " + std::to_string(maxDepth) +
                                     "; it is not read");
        return false;
    }
    return true;
}

} // namespace

bool LoadBoundedXml(Xml::TiXmlDocument& document, const std::string& name, std::size_t maxSize, int maxDepth)
{
    std::string text;
    if (ReadGameFile(name, text) && !WithinLimits(name, text.data(), text.size(), maxSize, maxDepth)) {
        // Drops whatever an earlier load left in the caller's document.
        document.Clear();
        return false;
    }
    // A file that cannot be read is reported by the document's own reader.
    return document.LoadFile(name) && document.RootElement() != nullptr;
}

bool ReadBoundedXmlText(const std::string& name, std::vector<char>& text, std::size_t maxSize, int maxDepth,
                        bool& found)
{
    text.clear();
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(name, &size);
    found = data != nullptr;
    if (!data || size < 0)
        return false;
    if (!WithinLimits(name, data.get(), static_cast<std::size_t>(size), maxSize, maxDepth))
        return false;
    text.assign(data.get(), data.get() + size);
    // rapidxml is given no length and stops at the zero byte.
    text.push_back('\0');
    return true;
}

bool ReadBoundedGameXmlText(const std::string& name, std::vector<char>& text, std::size_t maxSize, int maxDepth,
                            bool& found)
{
    text.clear();
    std::string bytes;
    found = ReadGameFile(name, bytes);
    if (!found || !WithinLimits(name, bytes.data(), bytes.size(), maxSize, maxDepth))
        return false;
    text.assign(bytes.begin(), bytes.end());
    text.push_back('\0');
    return true;
}

rapidxml::xml_node<char>* ParseSettingsText(rapidxml::xml_document<char>& document, std::vector<char>& text,
                                            const char* who, const std::string& file, const std::string& keeps)
{
    // empty() must come first, as back() needs an element. An empty buffer becomes a lone zero,
    // which parses to a document without a root.
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    try {
        // With flag 0 rapidxml writes into the text itself, ending names and values with zeros and
        // replacing entities, so the buffer cannot be parsed a second time.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError(who, file + ": Error while parsing XML-file: " + e.what());
        return nullptr;
    }
    rapidxml::xml_node<char>* root = document.first_node();
    if (!root)
        appLog.WriteError(who, file + " has no root element; " + keeps);
    return root;
}
