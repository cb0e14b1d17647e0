#pragma once
// A widget of the level screens that only holds its place, size and
// children.

#include "gui/Widget.h"

class LevelStatistic : public GUI::Widget
{
public:
    LevelStatistic(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element) {}
};

GUI::Widget* CreateLevelStatistic(TiXmlElement* element);
