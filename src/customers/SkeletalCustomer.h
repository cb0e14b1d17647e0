#pragma once
// The figure of one customer of a match-3 level with customers: a skeleton,
// what the customer carries, blinking eyes, a place on the screen and a
// queue of actions (walk, stand, play an animation a number of times) whose
// end messages drive the visit.

#include "core/Message.h"
#include "core/Types.h"

#include "customers/CustomerBasket.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Render {
class Texture;
}
namespace rapidxml {
template <class Ch> class xml_node;
}

class Bone;
class CollectorCounter;
class Customer;
class SkeletalAnimation;
class VegetableContainer;
class VegetableItem;

// One entry of the figure's action queue.
class CustomerAction
{
public:
    enum Kind { Stand = 0, Walk = 1, AnimByCount = 2 };

    int kind = Stand;
    std::string animation;
    int count = 1;
    std::vector<Message> endMessages;
    float rate = 1.0f;
    // Stand: seconds left; walk: progress from 0 to 1.
    float time = 1.0f;
    float speed = 1.0f;
    bool started = false;
    FPoint target = FPoint(-500.0f, -500.0f);
    FPoint startPoint = FPoint(-500.0f, -500.0f);
};

class EyeBlink
{
public:
    void Update(float dt);
    void Draw();

    int state = 0; // 0 open, 2 blinking
    Render::Texture* texture = nullptr;
    float closingAlpha = 0.0f;
    float progress = 0.0f;
    float timer = 0.0f;
};

class SkeletalCustomer
{
public:
    typedef std::vector<std::pair<std::string, int>> AnimList;

    SkeletalCustomer();
    virtual ~SkeletalCustomer();
    SkeletalCustomer(const SkeletalCustomer&) = delete;
    SkeletalCustomer& operator=(const SkeletalCustomer&) = delete;

    virtual void Load(const rapidxml::xml_node<char>* customer, const rapidxml::xml_node<char>* basket,
                      Customer* owner);

    void SetBasketKind();
    void SetState(const std::string& name);
    std::string GetRandomAnim(const std::string& key);
    bool KnowsAnimation(const std::string& name) const;
    void ChooseWalkAnim();
    void ChooseLeaveAnim();
    void StartBoneProgram(const std::string& bone);
    void EndBoneProgram(const std::string& bone);

    void Update(float dt);
    void Draw();
    void DrawLoad();
    bool OnClick(const IPoint& point);
    void MouseMove(const IPoint& point);
    void AcceptMessage(const Message& message);

    FPoint GetPosition() const { return position; }
    void SetPosition(const FPoint& value) { position = value; }
    void SyncPosition();
    bool IsWalking() const;
    bool IsIdleOrLeaving() const;
    FPoint ScreenToSkeleton(const FPoint& screen) const;
    FPoint SkeletonToScreen(const FPoint& point) const;
    FPoint GetBoneScreenPosition(const std::string& bone, const FPoint& point) const;
    const std::string& GetVisitId() const { return visitId; }

    // The action queue.
    void AddAnimByCountAction(const std::string& animation, float speed, int count);
    void AddWalkAction(const std::string& animation, const IPoint& target, float rate);
    void AddStandAction(float seconds, float speed);
    void AddMessageAction(const Message& message);
    void CutQueue();
    void TrimQueue();
    void StartFrontAction();
    void UpdateActions(float dt);
    void NextStandAnim();

    // The take-and-pay plans; they fill the queue when it runs empty.
    void PlanNext();
    void RunLogicAgain();
    void GoHome();
    void ReactToClick();
    void NextStep();
    void PayCheck();
    void UpdatePayAndRun(float dt);
    void ActionsAfterFinishGetAll();
    void CollectorStep();
    void TakeIntoBasket(VegetableItem* vegetable);
    void TakeIntoBackpack(VegetableItem* vegetable);
    void GrabMore(VegetableItem* vegetable);
    void GrabPileAtFinish();

    const std::list<CustomerAction>& GetQueue() const { return queue; }
    std::list<CustomerAction>& Queue() { return queue; }
    SkeletalAnimation* GetSkeleton() const { return skeleton.get(); }
    CustomerBasket& GetBasket() { return basket; }
    CollectorCounter* GetCounter() const { return counter.get(); }
    const std::string& GetState() const { return state; }
    const std::map<std::string, AnimList>& GetAnimations() const { return animations; }
    float GetWheelAngle() const { return wheelAngle; }
    void SetWheelTexture(Render::Texture* texture) { wheelTexture = texture; }
    EyeBlink& GetEyeBlink() { return eyeBlink; }

    // Where the messages to the customers' script function go; the script
    // when unset.
    std::function<void(const Message&)> script;

    // Fields, in the order the customer record keeps them.
    bool soundLatch = true;
    int loopSoundId = -1;
    Render::Texture* wheelTexture = nullptr;
    int finishPile = -1;
    int finishGrabX = 0;
    int payState = 0;
    int finishRun = 0;
    Bone* shoulderBone = nullptr;
    float swingAmplitude = 1.0f;
    float swingProgress = 0.0f;
    bool moneySent = false;
    float payX = 0.0f;
    FPoint flyPoint = FPoint(0.0f, 0.0f);
    int takeCounter = 0;
    int basketKind = 2; // 0 basket, 1 backpack, 2 hands
    float walkHomeScale = 1.0f;
    float runProgress = 0.0f;
    float runRate = 0.125f;
    int finishGetOffset = 230;
    bool tableInHand = false;
    bool firstTimeNothingWanted = true;
    float clickCooldown = 0.0f;
    std::string walkAnimation;
    std::string leaveAnimation;
    std::string customerName;
    std::string visitId;
    std::map<std::string, AnimList> animations;
    std::list<CustomerAction> queue;
    int vegetableInHand = -1;
    FPoint position = FPoint(1100.0f, 20.0f);
    IPoint takeShift = IPoint(0, 0);
    CustomerBasket basket;
    std::unique_ptr<SkeletalAnimation> skeleton;
    EyeBlink eyeBlink;
    std::string state = "STATE_WAIT";
    Customer* owner = nullptr;
    float wheelReferenceX = 0.0f;
    float wheelAngle = 0.0f;
    std::unique_ptr<CollectorCounter> counter;

private:
    // The assertion report, written once per visit for each text.
    void Report(const std::string& text);
    void SendScript(const std::string& name, Message message);
    bool NormalMode() const;
    bool FinishPileMode() const;
    VegetableContainer* Table() const;
    const std::string& OwnerName() const;
    float Scale() const;
    float MirrorX() const;
    void PushDrawTransform();
    void PopDrawTransform();
    // Draws `draw` in the frame of the bone when the skeleton has it.
    void InBoneFrame(const std::string& bone, const std::function<void()>& draw);
    Bone* FindBone(const std::string& name) const;
    // Plays or blends to the animation; an empty name is never passed on.
    void PlayAnimation(const std::string& name, bool blend);
    void UpdateSkeleton(float dt);
    bool AnimationFinished() const;
    void LorrySound();
    void TakeVegetable(Message& message);
    void GetAllVegetables(Message& message);

    // Plan helpers. A pile outside the table has no vegetable, and its
    // point is where the figure stands.
    int PileCount() const;
    VegetableItem* NextOfPile(int pile) const;
    IPoint PilePoint(int pile) const;
    void Reserve(VegetableItem* vegetable);
    void ReleaseReservations();
    Message TakeMessage(const VegetableItem* vegetable) const;
    // Start animation, the message, end animation.
    void QueueTake(const std::string& start, const Message& message, const std::string& end);
    // Reserves two more of the pile; true (the message and stand point
    // extended) only when both are there.
    bool TryTakeOfThree(int pile, Message& take, IPoint& stand);
    // Only the vegetable stays reserved; milk, two-handed or plain take.
    void QueueSingleTake(VegetableItem* vegetable, const Message& take, bool milkFor7);
    void HandTake();
    void TakeByHandInto(VegetableItem* vegetable, int k, const char* start, const char* end, const char* after);

    std::set<std::string> reported;
};
