/*
 * Keeps the level editor's open, play and disabled flags; messages are ignored.
 */
#include "LevelEditor.h"

LevelEditor::LevelEditor(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
}

void LevelEditor::SetDisabled(bool value)
{
    disabled = value;
    if (disabled) {
        listOpen = false;
        playFromList = false;
    }
}

void LevelEditor::OpenList(int reason)
{
    selectedButton = -1;
    listOpen = true;
    // Other reasons leave playFromList unchanged; only SetDisabled(true) clears it here.
    if (reason == 1000)
        playFromList = true;
}

void LevelEditor::AcceptMessage(const Message&)
{
}
