// The dialogues between the ranch's persons (Tom, the ranch hand, the dog
// and Linda) and the developer's list of dialogue trees. The ranch scene
// owns one.
//
// A dialogue is a tree of vertices read from DialogSettings.xml; each vertex
// is a phrase every participant plays, and its links lead on, by weight,
// among those whose purchase terms hold on the ranch. A dialogue starts for
// a pair or for the trio, waits until every participant has said it is
// ready, then gives each the phrase; each "FinishDialogAction" moves on.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

class Dog;
class Linda;
class LittlePeople;
class PeopleParent;
class Tom;

// A link from one vertex to the next: the target's index in its tree (the
// current one when `nameTree` is empty), its weight, and the purchases that
// must (true) or must not (false) be bought for it to be chosen.
struct OtherVertex
{
    int num = 0;
    int weight = 0;
    std::string nameTree;
    std::map<std::string, bool> terms;
};

struct DialogVertex
{
    int numVertex = 0;
    std::string textId;
    std::vector<OtherVertex> links;
    bool lastPhrase = false;
};

class PersController
{
public:
    // The pairs a dialogue is played by.
    enum { VurirDog = 0, VurirTom = 1, TomDog = 2, Trio = 3 };

    // Keeps the four persons the dialogues are played with (any may be null:
    // what would go to a missing person is skipped) and reads the trees of
    // DialogSettings.xml.
    virtual void LoadDialogs(Tom* tom, LittlePeople* hand, Dog* dog, Linda* linda);
    virtual ~PersController() = default;

    // The trees from XML text already in memory (`source` names it in
    // reports). False, with the trees as they were, when it does not parse.
    bool LoadDialogsText(std::vector<char>& text, const std::string& source);

    // Whether the text bubbles of Tom and the ranch hand are both idle.
    virtual bool AreBothFree();
    // Starts the tree at the vertex for Tom and the ranch hand.
    virtual void StartDialogTree(const std::string& name, int vertex);
    // Starts the tree at the vertex for the pair ("Vurir_Tom", "Vurir_Dog",
    // "Tom_Dog" or "Linda", the trio); another pair name keeps the last pair.
    virtual void StartDialogBetween(const std::string& pair, const std::string& name, int vertex);
    // The developer's list of trees, while it is shown.
    virtual void Draw();
    // The four persons' dialogue state: 8 (the ranch's search) or 0.
    virtual void SetFlagAll(bool on);
    // A press on the shown list: hides it, and starts "Dialog_Logic" with
    // the tree pressed on; true when there was one.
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
    // A click on a person during a dialogue: the dialogue ends and the
    // script's "PersOnClick" hears of it.
    virtual void OnPersonClick(const std::string& name);
    // Ends the running dialogue: the participants leave it.
    virtual void EndPairDialog();
    // "ShowEditor" shows or hides the tree list; "UpdateDialogState",
    // "PersReadyToDialog" and "FinishDialogAction" (data: the person) drive
    // the running dialogue.
    virtual void AcceptMessage(const Message& message);

    // The index of the link chosen from the vertex: by weight among those
    // whose terms hold (reported, 0, when none does).
    int NextVertex(const DialogVertex& vertex);

    // The talking person last accepted; empty before any.
    std::string activePerson;

    // The tree list is shown, and the first row of its list.
    bool editorShown = false;
    int editorListOffset = 0;

    Tom* tom = nullptr;
    LittlePeople* hand = nullptr;
    Dog* dog = nullptr;
    Linda* linda = nullptr;

    std::map<std::string, std::vector<DialogVertex>> trees;
    int currentVertex = 0;
    std::string currentTree;
    int phraseCounter = 0;
    // 0 none, 1 started, 2 one ready, 3 two ready (trio), 4 a phrase is spoken.
    int dialogState = 0;
    int pairKind = VurirTom;

private:
    PeopleParent* PersonTom() const;
    PeopleParent* PersonHand() const;
    PeopleParent* PersonDog() const;
    PeopleParent* PersonLinda() const;
    // "Tom", "Vurir", "Dog" or "Linda"; null for another name or one absent.
    PeopleParent* PersonNamed(const std::string& person) const;
    // The participants of the current pair: in the order the first phrase
    // goes to them (`phraseOrder`), else in the order the next ones do.
    std::vector<PeopleParent*> Participants(bool phraseOrder) const;
    bool IsParticipant(const std::string& person) const;
    // The one more to the left faces right (`SetDialogSide` (true)); `a` on
    // equal x.
    void Face(PeopleParent* a, PeopleParent* b);
    void FaceCurrent();
    void GivePhrase();
    // The current vertex's phrase to the persons, in order.
    void Say(const std::vector<PeopleParent*>& persons);
    void FinishAction(const std::string& person);
    void Begin(const std::string& name, int vertex);
    // The current vertex, or null (reported, the dialogue ended) when it is
    // not there.
    const DialogVertex* CurrentVertex();
    std::string PairName() const;
    void Report(const std::string& text, int line);
};
