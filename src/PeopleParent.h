// The person base of the ranch: everything that walks and acts by itself
// (Linda, Tom, the ranch hand, the animals). A person is a ranch object
// (GardenObject) with the walking side of PersParent; on top of these it
// runs a queue of actions one at a time, walks along found paths with its
// direction animations, and reads the common part of its settings file.
#pragma once

#include "GardenObjects.h"
#include "PersParent.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Render {
class StreamingAnimation;
class Texture;
}

// A message sent while an action runs, after its delay (seconds).
struct TimedMessage
{
    Message message;
    float delay = 0.0f;
};

// One queued action; copied by value into and out of the queue.
struct ActionRecord
{
    // 0 stand/wait, 1 wait while talking, 2 walk, 3..5 walks of the other
    // move kinds, 6 animation by count.
    int type = 0;
    bool mirrored = false;
    bool reversed = false;
    // Direction 0..7 to face; -1 keeps the current one.
    int direction = -1;
    std::string name;
    int count = 1;
    std::vector<TimedMessage> timedMessages;
    std::vector<TimedMessage> startMessages;
    std::vector<TimedMessage> endMessages;
    float walkSpeed = 1.0f;
    float time = 1.0f;
    float animSpeed = 1.0f;
    bool started = false;
    IPoint target = IPoint(-500, -500);
    float wateringYBound = 0.0f;
    bool endless = false;
};

// One step of a phrase: a walk, an animation or a script parameter.
struct PhraseAction
{
    enum { Walk = 0, PlayAnim = 1, LuaParam = 2 };
    int kind = Walk;
    IPoint position;
    int arrow = 0;
    std::string name;
    int count = 0;
    float timeScale = 1.0f;
    bool reversed = false;
    std::string text;
    float textStartTime = 0.0f;
    float walkTimeScale = 1.0f;
    bool hearts = false;
};

// Holds when the ranch's bought level of the kind equals the iteration
// (`equal`) or differs from it.
struct PurchaseCondition
{
    int kind = 0;
    bool equal = false;
    int iteration = 0;
};

struct PurchaseTalk
{
    std::vector<PhraseAction> actions;
    int aboutPurchase = 0;
    float weight = 0.0f;
    int type = 6;
    std::vector<PurchaseCondition> conditions;
};

struct StateWeight
{
    float weight = 0.0f;
    float maxWeight = 0.0f;
    float onSelectMul = 0.1f;
};

struct OutPurchasePoint
{
    IPoint point;
    int arrow = 0;
};

// A ranch object the person can take, carry and put down.
struct UsableObject
{
    IPoint place;
    int direction = 0;
    GardenObject* object = nullptr;
    bool placed = false;
};

// One text the person is showing or about to show; `time` is what is left.
struct TalkItem
{
    std::string text;
    float time = 0.0f;
};

// Weights of the two direction animations drawn during a walk.
struct WalkBlend
{
    int from = -1;
    int to = -1;
    float fromWeight = 1.0f;
    float toWeight = 0.0f;
};

class PeopleParent : public GardenObject, public PersParent
{
public:
    typedef std::shared_ptr<Render::StreamingAnimation> AnimationPtr;
    typedef std::map<std::string, AnimationPtr> AnimationMap;

    // Person number 1 for Linda, Vurir and Tom, 2 for the dog (PersParent).
    explicit PeopleParent(const std::string& personName, int personNumber = 1);
    // From the person's element of the ranch file.
    PeopleParent(const GardenXmlNode* element, const std::string& objectName, int personNumber);
    ~PeopleParent() override;
    PeopleParent(const PeopleParent&) = delete;
    PeopleParent& operator=(const PeopleParent&) = delete;

    // ---- the ranch object ---------------------------------------------------
    void Draw() override;
    void DrawHighlighted() override {}
    void DrawAura(float) override {}
    void DrawBlinking() override {}
    void DrawOverlay() override;
    void Update(float dt) override;
    bool IsFinished() override { return false; }
    bool MouseDown(const IPoint&) override { return false; }
    void MouseMove(const IPoint&) override {}
    void MouseUp(const IPoint&) override {}
    void LinkObjects(GardenObjectMap&, Garden*) override {}
    bool HitTest(const IPoint& point) override;
    IRect GetRect() const override;
    Message QueryState(const Message&) override { return Message(); }
    void SaveToXml(TiXmlElement* element) override;

    // ---- the walking side ---------------------------------------------------
    void SetHold(bool flag) override;

    // ---- operations each person type answers in its own way ----------------
    virtual bool CanRunBehaviour(const std::string& behaviour);
    virtual std::string GetState();
    virtual void FastFinishCurrentBehaviuor(bool finishAll);
    virtual void FinishCurrentBehaviour();
    virtual void AddTutorialAnim(int step);
    virtual void StartStandAnim(float time);
    // A walk action to the point; `direction` -1 keeps the direction.
    virtual void WalkTo(const IPoint& point, int direction, float speed);
    // A walk to the named ranch position; direction -1 takes its arrow.
    virtual void WalkToNamedPoint(const std::string& pointName, int direction, float speed);
    virtual void AddTakeAction(const std::string& objectName);
    virtual void AddDropActionInPoint(const std::string& objectName, const std::string& pointName, float speed);
    virtual void AddDropAction(const std::string& objectName);
    // Advances / draws the walk animation of a direction (the characters).
    virtual void SetMoveAnim(int direction, float advance);
    virtual void DrawWalkFrame(int direction);
    virtual void UpdateActionQueue();
    virtual void ExecuteCurrentAction(float dt);
    virtual void StartFirstAction();
    virtual void OnActionFinished(const std::string& animation);
    virtual void ChooseBehaviour();
    virtual void ReturnToPlace();

    // ---- appending actions and attaching messages ---------------------------
    // `talkBound` non-zero queues a wait while talking (type 1); time -1 is endless.
    virtual void AddWaitAction(float time, int direction, bool mirrored, int talkBound, float animSpeed);
    virtual void Wait(float time);
    virtual void WaitText();
    virtual void WaitOtherPerson();
    virtual void AddAnimByCountAction(const std::string& animation, float animSpeed, int count, bool mirrored);
    virtual void AddReversedAnimAction(const std::string& animation, float animSpeed, int count, bool mirrored);
    virtual void AddMessageToLastAction(const Message& message, float delay);
    virtual void AddStartMessageToLastAction(const Message& message);
    virtual void AddEndMessageToLastAction(const Message& message);
    virtual void RunGoInHouse(const std::string& text, float time);

    // ---- queue control --------------------------------------------------------
    void FinishCurrentAction();
    void InsertAfterCurrent(const ActionRecord& action);
    void SaveQueueAndInterrupt();
    void RestoreSavedQueue();
    void RestartFirstAction();
    bool TalkAllowsNextAction() const;

    // ---- talk, dreams and script methods (filled by the talk logic) --------
    virtual void AddTalkAction(const Message& message, float time);
    virtual bool RunRandomWalking(int count, const std::string& text);
    virtual void ShowDream(const std::string& text);
    virtual void AddTalkWindowToLastAction(float delay, const std::string& text);
    virtual void RunRandomAction(bool flag);
    virtual bool RunTalkingAboutPurchase(const std::string& purchase);
    virtual bool RunNewAction();
    // True in the main-menu dialogue state.
    virtual bool InMainMenu();
    virtual void ClearTalkAction(float time);
    virtual void AddTalkText(const std::string& id);
    virtual void AddTalkTextByTime(const std::string& id, float time);
    virtual void AddTalkActionByTime(const std::string& id, float time);
    virtual void AddTextToFirstAction(const std::string& id);

    // ---- placing and modes ----------------------------------------------------
    // Empties the queue and stands the person at the point.
    virtual void SetPosition(const IPoint& point);
    void PlaceAtStartAndWait();
    // The place the person shelters at from the rain, and its direction.
    virtual void SetPosInRain(const IPoint& place, int direction);
    void SetDialogMode(bool on);
    void SetISpyMode(bool on);
    void SetTalkActive(bool active, bool quiet);
    void SetDialogSide(bool first);
    bool IsTextBubbleIdle() const;
    void HidePhraseBubble();

    // ---- animations and walking ------------------------------------------------
    IPoint GetAnimOffset(const std::string& animation, bool mirror);
    void UpdateAnimOffset();
    int MirrorDirection(int d);
    // Moves along the path; the current direction, or -1 when it is done.
    int UpdateWalk(float dt);
    WalkBlend ComputeWalkBlend() const;
    std::string GetAnimName(const std::string& base, int d);
    void ChooseDirectionAnim(const std::string& base);
    void DrawSpecialAnimation();
    // The animation of that name, or null.
    Render::StreamingAnimation* FindAnimation(const std::string& name) const;

    // ---- settings -----------------------------------------------------------------
    // Reads the common elements of a character's settings file into the
    // tables. A missing file leaves them empty, unreported.
    void ReadCommonSettings(const std::string& fileName);
    // The same from text already in memory (`source` names it in reports).
    void ReadCommonSettingsText(std::vector<char>& text, const std::string& source);
    void ReadAnimLists(const GardenXmlNode* element);

    const std::string& GetPersonName() const { return personName; }

    // ---- fields -----------------------------------------------------------------
    std::vector<std::string> recentStates;
    bool truncatePending = false;
    IPoint homePlace = IPoint(512, 722);
    int homeDirection = 1;
    bool textAfterAction = false;
    int pushCounter = 0;
    int dialogSide = 0;
    float savedYBound = 0.0f;
    std::vector<std::string> continueAnims;
    std::vector<std::string> idleAnims;
    std::vector<std::string> tutorialAnims;
    std::string personName;
    bool devMode = false;
    bool queueChanged = false;
    bool startingAction = false;
    bool dreamFlag = true;
    EffectsContainer overlayEffects;
    EffectsContainer frontEffects;
    EffectsContainer backEffects;
    std::vector<PurchaseTalk> purchaseTalks;
    std::map<std::string, std::vector<PhraseAction>> activePhrases;
    float talkTimer = 0.0f;
    AnimationMap walkAnimations;
    std::string heldObject;
    int curDirection = 0;
    int nextDirection = -1;
    int prevDirection = -1;
    float walkSpeed = 1.0f;
    float targetWalkSpeed = 1.0f;
    float walkProgress = 0.0f;
    AnimationMap animations;
    std::string currentAnim = "Neytral0";
    std::string standAnimBase;
    float stayAnimSpeed = 1.0f;
    bool reversed = false;
    bool mirrored = false;
    int direction = 0;
    std::map<std::string, std::vector<std::string>> phrasePacks;
    std::string specialAnimName;
    bool specialAnimActive = false;
    std::map<std::string, std::pair<IPoint, IPoint>> animOffsets;
    std::string lastOffsetAnim;
    PathStep previousStep;
    // 0 standing, 1 counted animation or placed, 2 walk, 3..5 other walks.
    int moveKind = 0;
    int textBubbleState = 1;
    Render::Texture* frameTexture = nullptr;
    Render::Texture* innerFrameTexture = nullptr;
    Render::Texture* frameTexture2 = nullptr;
    std::string bubbleText;
    float bubbleTime = 0.0f;
    float bubbleShowTime = 0.0f;
    Spline textBubbleCurve;
    Spline cloudCurve;
    int cloudState = 1;
    float cloudTime = 0.0f;
    float cloudShowTime = 0.0f;
    bool bubbleOnRight = true;
    bool bubbleAbove = true;
    bool windowLight = false;
    bool onChair = false;
    bool inHammock = false;
    std::vector<ActionRecord> actions;
    std::vector<ActionRecord> savedActions;
    IPoint walkTarget = IPoint(400, 300);
    std::map<std::string, UsableObject> usableObjects;
    std::vector<TalkItem> talkQueue;
    std::map<std::string, StateWeight> stateWeights;
    // 3 main menu, 5 talk handed on, 6 actions held, 7 dialogue, 8 hidden-object scene.
    int dialogState = 0;
    int talkActive = 0;
    std::vector<std::pair<int, bool>> newPurchases;
    // While above zero the person shows no bubble for its phrases.
    float notShowPhraseTime = 0.0f;
    float timeSincePhrase = 10000.0f;
    float timeSinceText = 2.0f;
    IPoint bubbleOffset;
    float bubbleOffsetTime = 0.0f;
    bool bubbleMoved = false;
    std::map<int, std::vector<OutPurchasePoint>> outPurchasePoints;
    bool talkBusy = false;
    // Walk animation rates, one per drawn direction.
    std::vector<float> walkAnimRates;

    // Nested starts deeper than this finish on the next frame instead.
    static const int kMaxStartDepth = 32;

protected:
    // Advances the current animation; true when it is playing and has not
    // just completed a cycle. A missing animation counts as a finished cycle.
    bool AdvanceCurrentAnim(float dt);
    // Reports once per name and person.
    void ReportOnce(const std::string& key, const std::string& text);
    void EndStandAction();
    void CheckAnimSpeed(float speed);
    void TakeDirectionFromAnim();
    ActionRecord& LastAction();
    void AppendAction(const ActionRecord& action);
    void SendMessages(const std::vector<TimedMessage>& list);

private:
    void Init();
    void ReadBehaviour(const GardenXmlNode* behaviour, const std::string& source);
    bool ReadPhraseActions(const GardenXmlNode* actions, bool talking, std::vector<PhraseAction>& out,
                           const std::string& source);

    std::set<std::string> reported;
    int startDepth = 0;
};

// Clears `instance` when it still names `person` (the people's destructors
// use it for their program-wide references).
template <class T>
void ForgetInstance(T*& instance, const T* person)
{
    if (instance == person)
        instance = nullptr;
}
