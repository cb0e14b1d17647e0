#include "PersController.h"

void PersController::LoadDialogs(Tom* t, LittlePeople* h, Dog* d, Linda* l)
{
    tom = t;
    hand = h;
    dog = d;
    linda = l;
}

bool PersController::AreBothFree() { return true; }
void PersController::StartDialogTree(const std::string&, int) {}
void PersController::StartDialogBetween(const std::string&, const std::string&, int) {}
void PersController::Draw() {}
