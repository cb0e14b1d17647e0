#pragma once
// The developer's level editor of the match-3 screen. For now it is its
// least form: the screen can enable and disable it and open its level list,
// and it draws and edits nothing yet.

#include "gui/Widget.h"

class LevelEditor : public GUI::Widget
{
public:
    LevelEditor(const std::string& name, TiXmlElement* element);

    // Disabling also closes the level list and leaves its play mode.
    void SetDisabled(bool value);
    // Opens the level list; the reason 1000 (the screen's play-a-level key)
    // opens it for playing.
    void OpenList(int reason);
    void AcceptMessage(const Message& message) override;

    bool disabled = true;
    bool listOpen = false;
    bool playFromList = false;
    int selectedButton = -1;
};
