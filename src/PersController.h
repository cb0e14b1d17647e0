// The dialogues between the ranch's persons (Tom, the ranch hand, the dog
// and Linda) and the developer's dialogue editor. The ranch scene owns one.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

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

    // ---- what the ranch passes on about the persons' dialogues ------------
    // (The same two members are wanted by the quest rows: keep one copy.)
    // "FinishDialogAction", "UpdateDialogState", "PersReadyToDialog",
    // "ShowEditor": logged until the dialogues are in.
    virtual void AcceptMessage(const Message& message);
    // Ends the running pair dialogue: logged until the dialogues are in.
    virtual void EndPairDialog();

    // The dialogue editor is shown, and the first row of its list.
    bool editorShown = false;
    int editorListOffset = 0;

    Tom* tom = nullptr;
    LittlePeople* hand = nullptr;
    Dog* dog = nullptr;
    Linda* linda = nullptr;
};
