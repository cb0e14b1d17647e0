// A guard for XML readers of outside files: TinyXML reads nested elements
// by recursion, so text nested too deeply must be turned away before it is
// parsed.
#pragma once

#include <string>

// Upper bound of the element nesting of XML text, found without recursion.
// It steps through the text as the XML reader does: comments and CDATA to
// their ends, other "<!" and "<?" items to the first ">" (an "<?xml"
// declaration honouring quotes), elements with their quoted attribute values,
// so that nothing inside those counts as a tag.
int NestingDepth(const std::string& text);
