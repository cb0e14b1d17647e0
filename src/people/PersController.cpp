#include "people/PersController.h"

#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "base/CrashReport.h"

#include "core/Log.h"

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

void PersController::SetFlagAll(bool on)
{
    for (PeopleParent* person : {static_cast<PeopleParent*>(tom), static_cast<PeopleParent*>(hand),
                                 static_cast<PeopleParent*>(dog), static_cast<PeopleParent*>(linda)})
        if (person)
            person->dialogState = on ? 8 : 0;
}

bool PersController::EditorMouseDown(const IPoint&) { return false; }

// ---- what the ranch's quests and stories ask of the persons -------------------------------

void PersController::SetDialogModeAll(bool on)
{
    for (PeopleParent* person : {static_cast<PeopleParent*>(tom), static_cast<PeopleParent*>(hand),
                                 static_cast<PeopleParent*>(linda), static_cast<PeopleParent*>(dog)})
        if (person)
            person->SetDialogMode(on);
}

void PersController::SetActivePerson(const std::string& name)
{
    if (name == "Tom") {
        if (tom)
            tom->SetTalkActive(true, false);
        for (PeopleParent* person : {static_cast<PeopleParent*>(hand), static_cast<PeopleParent*>(linda)})
            if (person)
                person->SetTalkActive(false, false);
    } else if (name == "NoBody") {
        for (PeopleParent* person : {static_cast<PeopleParent*>(tom), static_cast<PeopleParent*>(hand),
                                     static_cast<PeopleParent*>(linda)})
            if (person)
                person->SetTalkActive(true, true);
    } else {
        ReportAssertion("Assertion failed", "We can't set Active Person " + name, "PersController", __LINE__);
        return;
    }
    activePerson = name;
}

void PersController::FinishBehaviourOf(const std::string& name)
{
    PeopleParent* person = nullptr;
    if (name == "Tom")
        person = tom;
    else if (name == "Vurir")
        person = hand;
    else if (name == "Linda")
        person = linda;
    if (person)
        person->FastFinishCurrentBehaviuor(false);
}

void PersController::OnPersonClick(const std::string& name)
{
    appLog.Write("PersController: a click on " + name + " outside a dialogue", "Gray");
}

void PersController::EndPairDialog() { appLog.Write("PersController: no pair dialogue to end", "Gray"); }

void PersController::AcceptMessage(const Message& message)
{
    const std::string name = message.getPublisher();
    if (name == "ShowEditor") {
        editorShown = !editorShown;
        return;
    }
    if (loggedMessages.insert(name).second)
        appLog.Write("PersController: no dialogue for the message " + name, "Gray");
}
