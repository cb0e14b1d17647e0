/*
 * Gives the hub's story displays their shared tools: direct delivery of a message to a widget
 * found by name, a freeze on the ranch's characters that remembers whether it is held, and
 * tolerant readers for XML settings. The number and text readers turn a null element or an absent
 * attribute into a fallback, so a display can read a whole settings block without checking each
 * step.
 */
#include "hub/StoryDisplay.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "render/Text.h"

#include <tinyxml.h>

#include <cmath>

void SendToLayerWidget(const std::string& layer, const std::string& widget, const Message& message)
{
    Core::GUIManager& manager = Core::guiManager();
    if (!manager.HasLayer(layer))
        return;
    if (Layer* l = manager.getLayer(layer))
        if (GUI::Widget* w = l->getWidget(widget))
            w->AcceptMessage(message);
}

void SendToHubWidget(const Message& message) { SendToLayerWidget("Shop", "Shop", message); }

void SendToRanchWidget(const Message& message) { SendToLayerWidget("Garden", "Garden", message); }

void RanchFreeze::Take()
{
    // Set even when there is no ranch, so that a later Lift still acts and unfreezes whatever
    // ranch exists by then.
    held = true;
    if (gardenInstance)
        gardenInstance->FreezeCharacters();
}

void RanchFreeze::Lift()
{
    // Without this test, a display that holds no freeze would release the one another display
    // still holds. It also makes a second Lift do nothing.
    if (!held)
        return;
    held = false;
    if (gardenInstance)
        gardenInstance->UnfreezeCharacters();
}

float SaneTimeScale(float value) { return std::isfinite(value) && value > 0.0f ? value : 1.0f; }

// __LINE__ gives the line of this function whoever calls it, so the text itself has to say where
// the trouble was.
void ReportStoryError(const std::string& text) { ReportAssertion("Assertion failed", text, "Shop", __LINE__); }

int StoryInt(TiXmlElement* element, const char* name, int fallback)
{
    int v = fallback;
    if (element && element->QueryIntAttribute(name, &v) == TIXML_SUCCESS)
        return v;
    return fallback;
}

float StoryFloat(TiXmlElement* element, const char* name, float fallback)
{
    float v = fallback;
    if (element && element->QueryFloatAttribute(name, &v) == TIXML_SUCCESS && std::isfinite(v))
        return v;
    return fallback;
}

std::string StoryText(TiXmlElement* element, const char* name)
{
    // Attribute gives null for an absent name, and building a std::string from null is undefined,
    // hence the test on the next line.
    const char* v = element ? element->Attribute(name) : nullptr;
    return v ? v : "";
}

IPoint StoryPoint(TiXmlElement* element) { return IPoint(StoryInt(element, "x", 0), StoryInt(element, "y", 0)); }

Render::Texture* StoryPicture(const std::string& name)
{
    return name.empty() ? nullptr : Core::resourceManager.GetTexture(name, true);
}

TText StoryTextById(const std::string& id)
{
    const TText* t = id.empty() ? nullptr : GUI::services().GetText(id);
    return t ? *t : TText();
}

bool StoryDevMode() { return gameInfo.getGlobalBool("DevMode", false); }
