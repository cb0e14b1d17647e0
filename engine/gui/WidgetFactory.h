#pragma once

#include <string>

class TiXmlElement;

namespace GUI {

class Widget;

// Builds a widget from its layer-file element; the caller owns the result.
typedef Widget* (*WidgetCreator)(TiXmlElement* element);

// Enters a creator under a type name (exact, case-sensitive) when the name is
// still free; the first offer of a name wins. Answers whether it was entered.
bool RegisterWidgetType(const std::string& typeName, WidgetCreator creator);
bool IsWidgetTypeRegistered(const std::string& typeName);

// A new widget built by the creator of the element's name; null when the
// name has no creator.
Widget* CreateWidgetByType(TiXmlElement* element);

// Offers the engine's own widget types. The game offers its types first, so
// where both have a name the game's type is the one layer files get.
void RegisterEngineWidgetTypes();

// Forgets every creator (tests).
void ClearWidgetTypes();

// The common creator: reads the element's "name" attribute (empty when
// absent) and constructs T from the name and the element.
template <class T>
Widget* CreateWidgetOf(TiXmlElement* element);

std::string WidgetNameOf(TiXmlElement* element);

template <class T>
Widget* CreateWidgetOf(TiXmlElement* element)
{
	return new T(WidgetNameOf(element), element);
}

} // namespace GUI
