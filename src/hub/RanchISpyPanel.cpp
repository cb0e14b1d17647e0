#include "hub/RanchISpyPanel.h"

void RanchISpyPanel::LoadSettings() {}
void RanchISpyPanel::AcceptMessage(const Message&) {}
void RanchISpyPanel::Update(float) {}
void RanchISpyPanel::Draw() {}
void RanchISpyPanel::MouseMove(const IPoint&) {}
bool RanchISpyPanel::MouseDown(const IPoint&)
{
    return false;
}
void RanchISpyPanel::MouseUp(const IPoint&) {}
