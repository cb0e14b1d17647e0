#include "ranch/RanchISpy.h"

void RanchISpyGame::Update(float) {}
void RanchISpyGame::DrawEditMarks() {}
void RanchISpyGame::AcceptMessage(const Message& message) { heard.push_back(message.getPublisher()); }
bool RanchISpyGame::MouseDown(const IPoint&)
{
    heard.push_back("Down");
    return false;
}
void RanchISpyGame::MouseUp(const IPoint&) { heard.push_back("Up"); }
void RanchISpyGame::MouseMove(const IPoint&) { heard.push_back("Move"); }
void RanchISpyGame::MouseWheel(int steps) { heard.push_back("Wheel " + std::to_string(steps)); }
Message RanchISpyGame::QueryState(const Message&) { return Message(); }
void RanchISpyGame::LoadLevel(const std::string& name, CreaturePoints*) { levelName = name; }
void RanchISpyGame::SaveProgress() {}
