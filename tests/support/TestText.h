#pragma once
// Small text helpers of the tests: an XML text parsed in place and kept
// alive with its nodes, and how often a piece stands in a text.

#include <rapidxml.hpp>

#include <string>
#include <vector>

namespace testsupport {

class ParsedXml
{
public:
    explicit ParsedXml(const std::string& source) : text(source.begin(), source.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    // The first element; null when there is none.
    rapidxml::xml_node<char>* Root() const { return document.first_node(); }

private:
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// The places of the piece in the text, not overlapping.
inline int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

} // namespace testsupport
