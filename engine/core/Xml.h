#pragma once
// XML documents read through the file layer (a pack member first, the disk
// file second), and the small attribute readers used on their elements.
#include <cstddef>
#include <string>
#include <tinyxml.h>

namespace Xml {

// Every XML parser the program uses, and the readers over their elements,
// go down one call per level of nesting. Content nests a few dozen levels at
// most; a file nested deeper than this bound is refused before it is parsed,
// so that no file can run a thread out of stack (or keep TinyXML busy for
// seconds).
constexpr int kMaxNesting = 256;

// True when the elements of the text (size bytes, need not be NUL-ended)
// nest no deeper than kMaxNesting. Otherwise an error line naming the file
// goes to the log, and the answer is false. Every reader of XML text calls
// it before it parses.
bool CheckNesting(const char* text, std::size_t size, const std::string& fileName);

using ::TiXmlAttribute;
using ::TiXmlElement;
using ::TiXmlNode;

// A TinyXML document whose LoadFile takes the file through the file layer
// and reports a missing file or a parse error in the log and a message box.
class TiXmlDocument : public ::TiXmlDocument {
public:
    using ::TiXmlDocument::TiXmlDocument;

    // True when the document holds the parsed file.
    bool LoadFile(const std::string& name, TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN);
    bool LoadFile(const char* name, TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN)
    {
        return LoadFile(std::string(name ? name : ""), encoding);
    }
};

}  // namespace Xml

// The attribute's text, "" when missing.
std::string GetXmlAttributeString(const TiXmlElement* element, const char* name);
// True only for the text "true".
bool GetXmlBoolAttribute(const TiXmlElement* element, const char* name);
// These three leave `out` unchanged and answer false when the attribute is
// missing; a text that does not start with a number reads as 0.
bool ReadFloatAttribute(const TiXmlElement* element, const char* name, float& out);
bool ReadIntAttribute(const TiXmlElement* element, const char* name, int& out);
// "true" or "1" read as true, anything else as false.
bool ReadBoolAttribute(const TiXmlElement* element, const char* name, bool& out);
