#pragma once

#include <string>

class TiXmlElement;

namespace GUI {

// The text content of an element, "" when it has none.
std::string XmlText(TiXmlElement* element);

// An error line in the log about a layer file.
void LogXmlProblem(const std::string& text);

} // namespace GUI
