#include "hub/LevelTypeSelector.h"

void LevelTypeSelector::Load(const std::string& file, int w, int h)
{
    settingsFile = file;
    width = w;
    height = h;
}

void LevelTypeSelector::AcceptMessage(const Message&) {}
void LevelTypeSelector::Update(float) {}
void LevelTypeSelector::Draw() {}
void LevelTypeSelector::MouseMove(const IPoint&) {}
bool LevelTypeSelector::MouseDown(const IPoint&)
{
    return false;
}
void LevelTypeSelector::MouseUp(const IPoint&) {}
