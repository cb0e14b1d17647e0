/*
 * Keeps one string that messages build up piece by piece and prints it at a fixed point in each
 * Draw. The constructor takes the starting text, font and position from the element; after that
 * AcceptMessage changes only the text and the font, so a new line has to begin with "Clear" or it
 * is appended to the old one.
 */
#include "controls/LevelNumberText.h"

#include "core/Xml.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <cstdio>

namespace {

int IntAttribute(TiXmlElement* element, const char* name)
{
    int value = 0;
    const char* text = element ? element->Attribute(name) : nullptr;
    // A missing element, a missing attribute and an unreadable number all give 0.
    if (!text || std::sscanf(text, "%d", &value) != 1)
        value = 0;
    return value;
}

std::string TextAttribute(TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    // A std::string must not be built from a null pointer, so a missing attribute becomes empty
    // text.
    return text ? text : "";
}

} // namespace

LevelNumberText::LevelNumberText(const std::string& name, TiXmlElement* element)
    : GUI::Widget(name)
    , text(TextAttribute(element, "text"))
    , font(TextAttribute(element, "font"))
    , position(IntAttribute(element, "x"), IntAttribute(element, "y"))
{
}

void LevelNumberText::Draw()
{
    SetCurrentFont(font);
    PrintText(position.x, position.y, text, 1.0f, 2, false);
}

void LevelNumberText::AcceptMessage(const Message& message)
{
    if (message.is("Clear")) {
        text.clear();
    } else if (message.is("Add Text")) {
        // An id the table lacks is logged there and adds nothing.
        if (TText* found = Core::GetTextTable().GetText(message.getData()))
            text += found->GetText();
    } else if (message.is("Add Space")) {
        text += " ";
    } else if (message.is("Add String")) {
        text += message.getData();
    } else if (message.is("Set Font")) {
        font = message.getData();
    }
}

GUI::Widget* CreateLevelNumberText(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<LevelNumberText>(element);
}
