/*
 * Turns the element names of layer files into widgets. Registration fills one shared table of
 * creators, and CreateWidgetByType looks up an element's tag there and lets the creator found
 * build the widget. The table must be filled before layers are loaded, because an unknown tag
 * simply yields null.
 */
#include "gui/WidgetFactory.h"

#include "gui/Button.h"
#include "gui/CheckButton.h"
#include "gui/DelegateWidget.h"
#include "gui/EditBox.h"
#include "gui/LayeredAnimation.h"
#include "gui/MoviePlayerWidget.h"
#include "gui/Panel.h"
#include "gui/ProgressBar.h"
#include "gui/RoundButton.h"
#include "gui/Slider.h"
#include "gui/SmoothButton.h"
#include "gui/SolidRect.h"
#include "gui/StaticText.h"
#include "gui/TextList.h"
#include "gui/TimeFactorWidget.h"
#include "gui/VideoWidget.h"
#include "gui/Widget.h"

#include <tinyxml.h>

#include <map>

namespace GUI {

namespace {

std::map<std::string, WidgetCreator>& registry()
{
	// Built on the first call, so registering also works while other static objects are still
	// being constructed.
	static std::map<std::string, WidgetCreator> creators;
	return creators;
}

struct EngineType
{
	const char* name;
	WidgetCreator creator;
};

// The engine's widget types in the order they are offered. Each type adds
// its row here when it is built.
const EngineType kEngineTypes[] = {
	{"Button", &CreateButton},
	{"OldButton", &CreateOldButton},
	{"EditBox", &CreateEditBox},
	{"ListBox", &CreateListBox},
	{"CheckBox", &CreateCheckBox},
	{"Panel", &CreatePanel},
	{"Slider", &CreateSlider},
	{"Text", &CreateText},
	{"LayeredAnimation", &CreateLayeredAnimation},
	{"RoundButton", &CreateRoundButton},
	{"SolidRect", &CreateSolidRect},
	{"VideoWidget", &CreateVideoWidget},
	{"MoviePlayerWidget", &CreateMoviePlayerWidget},
	{"TimeFactorWidget", &CreateTimeFactorWidget},
	{"ProgressBar", &CreateProgressBar},
	{"DelegateWidget", &CreateDelegateWidget},
};

} // namespace

std::string WidgetNameOf(TiXmlElement* element)
{
	const char* name = element != nullptr ? element->Attribute("name") : nullptr;
	return name != nullptr ? std::string(name) : std::string();
}

bool RegisterWidgetType(const std::string& typeName, WidgetCreator creator)
{
	if (creator == nullptr) {
		return false;
	}
	// emplace leaves an existing entry alone and gives false in "second"; assigning with [] would
	// let the later offer win.
	return registry().emplace(typeName, creator).second;
}

bool IsWidgetTypeRegistered(const std::string& typeName)
{
	return registry().count(typeName) != 0;
}

Widget* CreateWidgetByType(TiXmlElement* element)
{
	if (element == nullptr) {
		return nullptr;
	}
	// The tag decides, not the "name" attribute: a "Button" element named "ok" looks up "Button".
	auto it = registry().find(element->ValueStr());
	if (it == registry().end()) {
		return nullptr;
	}
	return it->second(element);
}

void RegisterEngineWidgetTypes()
{
	for (const EngineType& t : kEngineTypes) {
		if (t.name != nullptr) {
			// A refusal is ignored, because it only means that the name was taken earlier.
			RegisterWidgetType(t.name, t.creator);
		}
	}
}

void ClearWidgetTypes()
{
	registry().clear();
}

} // namespace GUI
