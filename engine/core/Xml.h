#pragma once
// XML documents read through the file layer (a pack member first, the disk
// file second), and the small attribute readers used on their elements.
#include <string>
#include <tinyxml.h>

namespace Xml {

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
