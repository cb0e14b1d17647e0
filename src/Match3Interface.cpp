/*
 * Keeps the level interface's state and its input and money flags; the drawing, update and mouse
 * handlers are empty, so starting or finishing a level changes only these fields.
 */
#include "Match3Interface.h"

void Match3Interface::LoadSettings(GUI::Widget* owner_)
{
    owner = owner_;
    state = Loaded;
}

void Match3Interface::LoadTimerBackdrop()
{
}

void Match3Interface::StartLevel()
{
    inputEnabled = true;
    moneyVisible = true;
    state = Shown;
}

void Match3Interface::FinishLevel()
{
    // state stays Shown and moneyVisible keeps its value.
    inputEnabled = false;
}

void Match3Interface::Update(float)
{
}

void Match3Interface::DrawBack()
{
}

void Match3Interface::DrawFront()
{
}

bool Match3Interface::MouseDown(const IPoint&)
{
    return false;
}

void Match3Interface::MouseMove(const IPoint&)
{
}

void Match3Interface::MouseUp(const IPoint&)
{
}

void Match3Interface::AcceptMessage(const Message& message)
{
    if (message.is("StartMatch3Interface"))
        state = Shown;
}

void ReloadVegetableTable()
{
}
