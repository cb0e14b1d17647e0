#pragma once
// A guard for readers that parse XML recursively: how deep the elements of a
// text are nested, found by one pass over the text without recursion.

#include <cstddef>
#include <string>

// Upper bound of the element nesting of the XML text. It steps through the
// text as an XML reader does: comments and CDATA to their ends, other "<!"
// and "<?" items to the first ">" (an "<?xml" declaration honouring quotes),
// elements with their quoted attribute values, so that nothing inside those
// counts as a tag.
int XmlNestingDepth(const char* text, std::size_t size);
inline int XmlNestingDepth(const std::string& text) { return XmlNestingDepth(text.data(), text.size()); }
