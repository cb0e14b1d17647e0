// The person base of the ranch: everything that walks and acts by itself
// (Linda, Tom, the ranch hand, the animals). A person is a ranch object
// (GardenObject) with the walking side of PersParent; on top of these it
// runs a queue of actions one at a time, walks along found paths with its
// direction animations, and reads the common part of its settings file.
#pragma once

#include "ranch/GardenObjects.h"
#include "people/PersParent.h"
#include "fauna/AnimalSettings.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Render {
class StreamingAnimation;
class Texture;
}
class TText;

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
    // move kinds (run, sneak, chase), 6 animation by count, 7 Tom's fall.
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
    // Tom's fall (type 7): the index of its fall point.
    int fallPoint = 0;
    // The integer of a type 7 animation; -1 when none is given.
    int parameter = -1;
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
    float maxWeight = 0.0f;
    int type = 6;
    std::vector<PurchaseCondition> conditions;
    bool eligible = false;
};

// One line of a phrase set: drawn by weight among those whose purchase
// conditions hold.
struct SetPhrase
{
    std::string textId;
    float probability = 0.0f;
    float maxProbability = 0.0f;
    float timeOnScreen = 8.0f;
    float onSelectMul = 0.1f;
    float pause = 0.0f;
    std::vector<PurchaseCondition> conditions;
    bool eligible = false;
};

struct PhraseSet
{
    std::vector<SetPhrase> phrases;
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

// A ranch object the person can take, carry and put down. The ranch hand's
// entries also know how the object is drawn in his hands: textures, in-hand
// textures and stand offsets by direction, walk offsets by direction and
// walk frame.
struct UsableObject
{
    IPoint place;
    int direction = 0;
    GardenObject* object = nullptr;
    bool placed = false;
    // Its pictures by direction, where the settings file gives them.
    std::vector<Render::Texture*> textures;
    std::vector<Render::Texture*> inHandTextures;
    std::vector<std::vector<FPoint>> walkOffsets;
    std::vector<std::vector<FPoint>> standToWalkOffsets;
    std::vector<FPoint> standOffsets;
};

// One text or picture the person is showing or about to show; `time` is
// what is left once it has started.
struct TalkItem
{
    enum { Empty = 0, Text = 1, Picture = 2 };
    // The text id (kept for reports).
    std::string id;
    float time = 0.0f;
    int kind = Text;
    TText* text = nullptr;
    Render::Texture* picture = nullptr;
    int reserved = 0;
    bool started = false;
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
    // The messages every person understands: carrying, skipping and
    // resetting talk, window lights, and the ranch's and hub's business.
    void AcceptMessage(const Message& message) override;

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
    // The animals' walk start: the move animation becomes `base` + the drawn
    // digit of the direction (the mirror flag follows it), with its offset.
    void StartWalkAnim(const std::string& base, int direction);
    // Advances the five walk animations `name`0..4 together by `time`, so a
    // walk that turns keeps its phase (`index` is the drawn direction).
    void StepWalkAnim(const std::string& name, int index, float time);
    // A random open point of the walk grid (rows and cells 10..89) whose
    // distance from (cx, cy) lies in [minDistance, maxDistance]; -1 stands
    // for the person's own x or y. After 200 draws at the wrong distance the
    // last one is taken; with no cell open to the person, its own position.
    IPoint GetRandomPoint(int minDistance, int maxDistance, int cx, int cy);

    // ---- the poultry (hens and turkey) ------------------------------------------
    // Pushes the alpha and the position, then the rear effects, the walk
    // frames or the standing animation at its offset, the front effects.
    void DrawAnimal();
    // As GetRandomPoint over the pen only: rows 20..49, cells 55..69.
    IPoint GetRandomPointInPen(int minDistance, int maxDistance, int cx, int cy);
    // `legs` short walks (10 to 50 units) inside the pen, one from the other.
    void WalkAroundPen(int legs);
    // Draws the walk animation `base` + drawn digit of the direction,
    // mirrored for 5..7, at its offset.
    void DrawMoveFrame(const std::string& base, int walkDirection);
    // The hens' appear fade: a non-zero mode makes the person invisible for
    // the buy pause, then its alpha follows the progress up to 1.
    void StartAppearFade(uint8_t mode, float pause);
    void UpdateAppearFade(float dt);
    // The first timed message of the first action counts down; when it is
    // due it goes to AcceptMessage. False when the queue is then empty or
    // its first action not started (the executor stops for this frame).
    bool RunFirstTimedMessage(float dt);
    // The animals' walk and run actions: the walk target is the action's;
    // true once the walk is over, the action's direction (when given) taken
    // and the position rounded to whole units.
    bool ArriveAtWalkTarget(const ActionRecord& action);
    // The animals' repeated animation (action kind 6) at the standing speed:
    // true once its last repetition has played.
    bool RepeatAnimDone(ActionRecord& action, float dt);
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

    // ---- the talk queue, the text bubble and the thought cloud ------------
    // A text item (an empty one for no text) shown for its reading time.
    void AddTextToTalkQueue(TText* text);
    // A picture in the thought cloud (an empty item for no picture).
    void AddPictureToTalkQueue(float time, Render::Texture* picture);
    void ShowText(TText* text, float showTime);
    void ShowDreamCloud(Render::Texture* picture, float showTime);
    void CloseTextBubble();
    // Advances the bubble and the cloud by one frame.
    void UpdateBubbles(float dt);
    // Shows the talk items one after another.
    void UpdateTalkQueue(float dt);
    void DrawTextBubble();
    void DrawThoughtCloud();
    void AddToFirstAction(const Message& message, float delay);
    void RunActiveTalk(const std::string& id);
    void StartDialogTalk(const std::string& id);
    void StartDialogTalkWithEnd(const std::string& id, bool finishAction, bool finishDialog);
    void InterruptForDialog();
    void StandUp();
    void PrepareDialogLine();
    // Draws a line of the set; false (and `textId` empty) when none holds.
    bool ChoosePhrase(PhraseSet& set, std::string& textId);
    // Whether every condition holds on the ranch now (no ranch: level 0).
    bool ConditionsHold(const std::vector<PurchaseCondition>& conditions) const;
    // Queues the steps of an active phrase or a purchase talk.
    void QueuePhraseActions(const std::vector<PhraseAction>& steps);

    // ---- behaviour choice -------------------------------------------------
    // The out-purchase point of the kind nearest to the person; (0, 0) with
    // direction 0 for a kind without points.
    OutPurchasePoint FindNearestPoint(int kind) const;
    void PushRecentState(const std::string& state);
    void SetInDialog(bool in);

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
    // Whether it rains hard on the ranch now (no ranch: no).
    static bool IsStrongRain();
    // Whether the characters keep their chatter (text bubbles and thought
    // clouds) back: while a dialogue shows, while a tutorial window is up,
    // and while the screen above the ranch reports a plate of its own over
    // it (the hub sets `plateShown`: a newspaper page, a letter).
    static bool ChatterHeld();
    static std::function<bool()> plateShown;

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
    TText* bubbleText = nullptr;
    float bubbleTime = 0.0f;
    float bubbleShowTime = 0.0f;
    Spline textBubbleCurve;
    Spline cloudCurve;
    int cloudState = 1;
    float cloudTime = 0.0f;
    float cloudShowTime = 0.0f;
    // Small, middle and big puff, set by the characters; and the picture.
    Render::Texture* cloudPuffs[3] = {nullptr, nullptr, nullptr};
    Render::Texture* cloudPicture = nullptr;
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
    std::map<std::string, PhraseSet> phraseSets;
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
    // The animals' run animation rates, likewise.
    std::vector<float> runAnimRates;
    // What an animal carries or fetches, by name.
    std::map<std::string, PointListSet> objectSets;
    // The animals' walk animation now, and its drawing offset.
    std::string moveAnim;
    IPoint moveAnimOffset;

    // Nested starts deeper than this finish on the next frame instead.
    static constexpr int kMaxStartDepth = 32;

protected:
    // The timers of a frame: the phrase pause, the times since the last
    // phrase and text, the talk timer.
    void AdvanceTimers(float dt);
    // The walk frames (blended between two directions at a turn) while it
    // walks, else the current animation at its offset when it stands or
    // plays one.
    void DrawBody();
    // Advances the current animation; true when it is playing and has not
    // just completed a cycle. A missing animation counts as a finished cycle.
    bool AdvanceCurrentAnim(float dt);
    // Reports once per name and person.
    // A click on the person in quest mode ("ClickInQuest": the time since
    // the last phrase, the person, the quest and the item whose hint timer the
    // click raises) or in a hidden-object level ("ClickInISpy"); both restart
    // the phrase time.
    void CallClickInQuest();
    void CallClickInISpy();
    void ReportOnce(const std::string& key, const std::string& text);
    void EndStandAction();
    void CheckAnimSpeed(float speed);
    void TakeDirectionFromAnim();
    ActionRecord& LastAction();
    void AppendAction(const ActionRecord& action);
    void SendMessages(const std::vector<TimedMessage>& list);
    // Calls the person's script function; false (reported once) when the
    // scripts have no such function.
    bool CallPersonScript(const std::string& function);
    bool CallPersonScript(const std::string& function, const std::string& argument);
    bool CallPersonScript(const std::string& function, const Message& argument);
    // After a behaviour callback: an empty queue gets a one-second wait so
    // that the choice ends, reported once per function.
    void GuardEmptyQueue(const std::string& function);
    // To the ranch widget "Garden" of the layer "Garden"; to the widget
    // "Shop" of the layer "Shop". Without them the message is dropped, with
    // one log line per name.
    void ToRanch(const Message& message);
    void ToShop(const Message& message);
    // Drops the talk queue (unless busy) and closes the bubble and cloud.
    void TalkCleanUp();

private:
    void Init();
    // A random open cell of the rows [firstRow, firstRow + rows) and cells
    // [firstCell, firstCell + cells), see GetRandomPoint.
    IPoint RandomGridPoint(int firstRow, int rows, int firstCell, int cells, int minDistance, int maxDistance,
                           int cx, int cy);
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
