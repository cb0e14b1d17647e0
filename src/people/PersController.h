// The dialogues between the ranch's persons (Tom, the ranch hand, the dog
// and Linda) and the developer's dialogue editor. The ranch scene owns one.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <set>
#include <string>

class Dog;
class Linda;
class LittlePeople;
class Tom;

class PersController
{
public:
    // Keeps the four persons the dialogues are played with (any may be null).
    virtual void LoadDialogs(Tom* tom, LittlePeople* hand, Dog* dog, Linda* linda);
    virtual ~PersController() = default;

    // Whether the text bubbles of Tom and the ranch hand are both idle.
    virtual bool AreBothFree();
    virtual void StartDialogTree(const std::string& name, int mode);
    virtual void StartDialogBetween(const std::string& person, const std::string& name, int mode);
    // The developer's dialogue editor.
    virtual void Draw();
    // The four persons' dialogue state: 8 (the ranch's search) or 0.
    virtual void SetFlagAll(bool on);
    // Whether the dialogue editor takes the click.
    virtual bool EditorMouseDown(const IPoint& point);

    // ---- what the ranch's quests and stories ask of the persons ------------
    // The dialogue state of the persons there: 7 (on) or 0, Tom, Vurir,
    // Linda and the dog in this order.
    virtual void SetDialogModeAll(bool on);
    // "Tom" makes Tom the talking person and quiets Vurir and Linda;
    // "NoBody" quiets all three; any other name is reported and changes
    // nobody.
    virtual void SetActivePerson(const std::string& name);
    // "Tom", "Vurir" or "Linda" ends that person's behaviour at once; any
    // other name does nothing.
    virtual void FinishBehaviourOf(const std::string& name);
    // A click on a person during a dialogue; logged while no dialogue runs
    // here.
    virtual void OnPersonClick(const std::string& name);
    // Ends the running pair dialogue; logged while no dialogue runs here.
    virtual void EndPairDialog();
    // "ShowEditor" shows or hides the dialogue editor; the dialogue's own
    // messages are logged once per name while no dialogue runs here.
    virtual void AcceptMessage(const Message& message);
    // The talking person last accepted; empty before any.
    std::string activePerson;

    // The dialogue editor is shown, and the first row of its list.
    bool editorShown = false;
    int editorListOffset = 0;

    Tom* tom = nullptr;
    LittlePeople* hand = nullptr;
    Dog* dog = nullptr;
    Linda* linda = nullptr;

private:
    std::set<std::string> loggedMessages;
};
