#include "PersController.h"

#include "LittlePeople.h"
#include "Tom.h"

void PersController::LoadDialogs(Tom* t, LittlePeople* h, Dog* d, Linda* l)
{
    tom = t;
    hand = h;
    dog = d;
    linda = l;
}

bool PersController::AreBothFree()
{
    // A person that is not there has nothing to say.
    const bool tomFree = !tom || tom->IsTextBubbleIdle();
    const bool handFree = !hand || hand->IsTextBubbleIdle();
    return tomFree && handFree;
}
void PersController::StartDialogTree(const std::string&, int) {}
void PersController::StartDialogBetween(const std::string&, const std::string&, int) {}
void PersController::Draw() {}
