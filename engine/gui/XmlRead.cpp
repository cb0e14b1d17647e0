/*
 * Helpers for reading layer files: one turns missing element text into "", the other logs problems
 * through the GUI services.
 */
#include "gui/XmlRead.h"
#include "gui/GuiServices.h"

#include <tinyxml.h>

namespace GUI {

std::string XmlText(TiXmlElement* element)
{
	const char* text = element != nullptr ? element->GetText() : nullptr;
	return text != nullptr ? std::string(text) : std::string();
}

void LogXmlProblem(const std::string& text)
{
	services().LogError(text);
}

} // namespace GUI
