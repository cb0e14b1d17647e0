#pragma once
// Readers of the game's small XML files (levels, chip sets, customers,
// effects) that refuse a file beyond a size or a nesting depth before any
// parser sees it: both XML parsers recurse once per nested element, and a
// settings file has no business being large.

#include "core/Xml.h"

#include <cstddef>
#include <string>
#include <vector>

namespace rapidxml {
template <class Ch> class xml_document;
template <class Ch> class xml_node;
}

// Loads the file through the game's file access (a pack member, else the
// disk file) into the document. False when it is missing or does not parse
// (the document's own log lines), or is larger than `maxSize` bytes or nests
// deeper than `maxDepth` (logged here); the document is then left empty.
bool LoadBoundedXml(Xml::TiXmlDocument& document, const std::string& name, std::size_t maxSize, int maxDepth);

// The disk file read whole, with a terminating zero added, for parsing in
// place. False with `text` empty when the file cannot be read (`found` then
// false) or is too large or too deep (logged here, `found` true).
bool ReadBoundedXmlText(const std::string& name, std::vector<char>& text, std::size_t maxSize, int maxDepth,
                        bool& found);

// The same through the game's file access (a pack member, else the disk
// file).
bool ReadBoundedGameXmlText(const std::string& name, std::vector<char>& text, std::size_t maxSize, int maxDepth,
                            bool& found);

// Parses text read by one of the two readers above in place (its terminating
// zero added when missing) into the document. The root element, or null with
// an error line under `who`: "<file>: Error while parsing XML-file: <what>",
// or "<file> has no root element; <keeps>".
rapidxml::xml_node<char>* ParseSettingsText(rapidxml::xml_document<char>& document, std::vector<char>& text,
                                            const char* who, const std::string& file, const std::string& keeps);
