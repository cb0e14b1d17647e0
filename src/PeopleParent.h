// The person base of the ranch, PeopleParent (its walking side is
// PersParent), through which the scripts drive Linda, Tom, the ranch hand
// and the dog. The person's own work (its action queue, walking, talking)
// fills these operations; here they are the entry points the rest of the
// game calls.
#pragma once

#include "core/Message.h"
#include "core/Types.h"
#include "PersParent.h"

#include <string>

class PeopleParent : public PersParent
{
public:
    // Person number 1 for Linda, Vurir and Tom, 2 for the dog (PersParent).
    explicit PeopleParent(const std::string& personName, int personNumber = 1);
    ~PeopleParent() override;
    PeopleParent(const PeopleParent&) = delete;
    PeopleParent& operator=(const PeopleParent&) = delete;

    // Counts the phrase-silence time down.
    virtual void Update(float dt);

    // ---- operations a person type answers in its own way ------------------
    virtual void AcceptMessage(const Message& message);
    // The name of the current state; "Unknown" for a bare person.
    virtual std::string GetState();
    virtual void FastFinishCurrentBehaviuor(bool finishAll);
    virtual void AddTakeAction(const std::string& objectName);
    virtual void AddDropAction(const std::string& objectName);
    virtual void AddDropActionInPoint(const std::string& objectName, const std::string& pointName, float speed);
    // A walk action (kind 2) to the point.
    virtual void WalkTo(const IPoint& point, int pathFlag, float speed);
    // A walk to the named point of the ranch's point map.
    virtual void WalkToNamedPoint(const std::string& pointName, int pathFlag, float speed);

    // ---- the action queue ---------------------------------------------------
    // These are virtual too, so that a stand-in person can take the calls.
    virtual void AddAnimByCountAction(const std::string& animation, float factor, int count, bool flag);
    virtual void AddReversedAnimAction(const std::string& animation, float factor, int count, bool flag);
    virtual void AddMessageToLastAction(const Message& message, float delay);
    virtual void AddStartMessageToLastAction(const Message& message);
    virtual void AddEndMessageToLastAction(const Message& message);
    virtual void AddTalkAction(const Message& message, float time);
    // `time` -1 waits for ever; `kindFlag` chooses the action kind 0 or 1.
    virtual void AddWaitAction(float time, int value, bool flag, int kindFlag, float factor);
    virtual bool RunRandomWalking(int count, const std::string& text);
    // Empties the queue and stands the person at the point.
    virtual void SetPosition(const IPoint& point);
    virtual void ShowDream(const std::string& text);

    // ---- the script methods -----------------------------------------------
    virtual void AddTalkWindowToLastAction(float delay, const std::string& text);
    virtual void Wait(float time);
    virtual void RunRandomAction(bool flag);
    virtual bool RunTalkingAboutPurchase(const std::string& purchase);
    virtual void WaitText();
    virtual void WaitOtherPerson();
    virtual bool RunNewAction();
    virtual void RunGoInHouse(const std::string& text, float time);
    // True in the main-menu dialogue state.
    virtual bool InMainMenu();
    virtual void ClearTalkAction(float time);
    virtual void AddTalkText(const std::string& id);
    virtual void AddTalkTextByTime(const std::string& id, float time);
    virtual void AddTalkActionByTime(const std::string& id, float time);
    virtual void AddTextToFirstAction(const std::string& id);
    // The place the person shelters at from the rain, and its direction.
    virtual void SetPosInRain(const IPoint& place, int direction);

    const std::string& GetPersonName() const { return personName; }

    // Position on the ranch.
    float x = 0.0f;
    float y = 0.0f;
    // While above zero the person shows no bubble for its phrases.
    float notShowPhraseTime = 0.0f;
    // 3 is the main-menu state.
    int dialogState = 0;
    IPoint homePlace = IPoint(512, 722);
    int homeDirection = 1;

protected:
    std::string personName;
};

// Clears `instance` when it still names `person` (the people's destructors
// use it for their program-wide references).
template <class T>
void ForgetInstance(T*& instance, const T* person)
{
    if (instance == person)
        instance = nullptr;
}
