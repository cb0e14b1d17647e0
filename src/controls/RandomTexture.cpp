/*
 * Reads a list of textures with their points, picks one at random and draws it. The constructor
 * and the "Rand" message share the same choice, and a single index into the list links choosing,
 * stepping and drawing.
 */
#include "controls/RandomTexture.h"

#include "base/GameInfo.h"

#include "core/Random.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/Texture.h"

#include <tinyxml.h>

RandomTexture::RandomTexture(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    TiXmlElement* list = element ? element->FirstChildElement("textures") : nullptr;
    for (TiXmlElement* item = list ? list->FirstChildElement("texture") : nullptr; item;
         item = item->NextSiblingElement("texture")) {
        Entry entry;
        entry.id = GetXmlAttributeString(item, "id");
        ReadIntAttribute(item, "x", entry.position.x);
        ReadIntAttribute(item, "y", entry.position.y);
        entry.texture = GUI::services().GetTexture(entry.id);
        if (!entry.texture)
            GUI::services().LogError("RandomTexture " + name + ": no texture \"" + entry.id + "\"");
        // An entry whose texture was not found is still kept, so it takes part in the choice like
        // the others.
        entries.push_back(entry);
    }
    if (entries.empty())
        GUI::services().LogError("RandomTexture " + name + " has no \"texture\" entries; it draws nothing");
    Choose();
}

void RandomTexture::Choose()
{
    if (!entries.empty())
        index = RandomInt(0, static_cast<int>(entries.size()));
}

void RandomTexture::Draw()
{
    // The index is 0 even when the list is empty, so it must be checked before use.
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    const Entry& entry = entries[static_cast<size_t>(index)];
    GUI::services().DrawTexture(entry.texture, entry.position);
}

void RandomTexture::AcceptMessage(const Message& message)
{
    if (entries.empty())
        return;
    if (message.is("Rand")) {
        Choose();
    } else if (message.is("KeyPress", "114") && gameInfo.getGlobalBool("DevMode", false)) {
        // Wraps round: with three entries, 2 is followed by 0. The empty-list test above keeps the
        // remainder from dividing by zero.
        index = (index + 1) % static_cast<int>(entries.size());
    }
}

GUI::Widget* CreateRandomTexture(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<RandomTexture>(element);
}
