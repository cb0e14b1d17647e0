#include "hub/Letter.h"

void Letter::LoadSettings() {}
void Letter::Update(float) {}
void Letter::Draw(const FPoint&) {}
void Letter::MouseMove(const IPoint&) {}
bool Letter::StartFromPoint(const IPoint&)
{
    return false;
}
void Letter::MouseUp(const IPoint&) {}

void Letter::Start(const std::string& letterName, float delay)
{
    name = letterName;
    startDelay = delay;
}
