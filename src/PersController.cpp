/*
 * Holds pointers to the four ranch persons and applies dialogue state to them. LoadDialogs sets
 * the pointers; until then all are null, which the other methods accept. The dialogue starters and
 * the editor are empty, and messages are only logged.
 */
#include "PersController.h"

#include "Dog.h"
#include "Linda.h"
#include "LittlePeople.h"
#include "Tom.h"

#include "core/Log.h"

void PersController::LoadDialogs(Tom* t, LittlePeople* h, Dog* d, Linda* l)
{
    // The pointers are borrowed: nothing here deletes them, so the persons must outlive their use.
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

void PersController::SetFlagAll(bool on)
{
    // The casts give the list one element type, and a null pointer stays null through them.
    for (PeopleParent* person : {static_cast<PeopleParent*>(tom), static_cast<PeopleParent*>(hand),
                                 static_cast<PeopleParent*>(dog), static_cast<PeopleParent*>(linda)})
        if (person)
            person->dialogState = on ? 8 : 0;
}

bool PersController::EditorMouseDown(const IPoint&) { return false; }

void PersController::AcceptMessage(const Message& message)
{
    appLog.Write("PersController: " + message.getPublisher(), "Gray");
}

void PersController::EndPairDialog() { appLog.Write("PersController: EndPairDialog", "Gray"); }
