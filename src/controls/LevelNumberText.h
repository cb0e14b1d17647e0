#pragma once
// A line of text that scripts build at run time, such as a level number
// (layer type "LevelNumberText"): "Clear" empties it, "Add Text" appends the
// game text of an id, "Add Space" a space, "Add String" the message's data,
// and "Set Font" changes the font. It is printed centred on its point.

#include "gui/Widget.h"

#include <string>

class LevelNumberText : public GUI::Widget
{
public:
    LevelNumberText(const std::string& name, TiXmlElement* element);

    void Draw() override;
    void AcceptMessage(const Message& message) override;

    std::string text;
    std::string font;
    IPoint position;
};

GUI::Widget* CreateLevelNumberText(TiXmlElement* element);
