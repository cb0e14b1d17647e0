#include "hub/Newspaper.h"

void Newspaper::Start(const std::string& name, float)
{
    page = name;
}

void Newspaper::Update(float) {}
void Newspaper::Draw() {}
void Newspaper::MouseDown(const IPoint&) {}
void Newspaper::MouseUp(const IPoint&) {}
