/*
 * Gives the search game's virtual methods empty bodies that a subclass can override.
 */
#include "RanchISpy.h"

void RanchISpyGame::Update(float) {}
void RanchISpyGame::DrawEditMarks() {}
void RanchISpyGame::AcceptMessage(const Message&) {}
