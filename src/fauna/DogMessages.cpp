// The dog's messages, from the ranch scene (and the scripts through it),
// from Tom and Vurir, from the person controller and from its own queued
// actions; and the end of what it does, which most of them use first.
// Values are read by presence and kind: a missing or mistyped one reads as
// 0 or (0, 0).
#include "fauna/Dog.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/GardenValues.h"

#include "core/Random.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

bool OneOf(const Message& message, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (message.getPublisher() == n)
            return true;
    return false;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A decimal count; 0 when the text is none.
int Count(const std::string& text)
{
    // strtol skips leading spaces and stops at the first character that is no digit, so "12abc"
    // gives 12. The clamp to 100000 either way comes before the cast, because a long may not fit
    // an int.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    return value > 100000 ? 100000 : (value < -100000 ? -100000 : static_cast<int>(value));
}

IPoint PointOf(const Message& m, const char* name) { return ReadGardenValue<IPoint>(m, name, IPoint(0, 0)); }
int IntOf(const Message& m, const char* name) { return ReadGardenValue<int>(m, name, 0); }

// Where the dog runs to when Vurir brings its food.
const IPoint kFeedPoints[8] = {IPoint(501, 172), IPoint(522, 292), IPoint(729, 288), IPoint(825, 350),
                               IPoint(672, 314), IPoint(375, 212), IPoint(317, 116), IPoint(751, 184)};

} // namespace

// The first matching name decides. Several names come from messages that the dog's own methods
// attach to queued actions, such as TakeBall, DropBall, TakeKost and FromKennel, so renaming one
// means changing both the branch and the place that queues it. Unmatched names go to PeopleParent.
void Dog::AcceptMessage(const Message& message)
{
    const std::string& what = message.getPublisher();
    if (what == "KeyPress" && gameInfo.getGlobalBool("DevMode", false))
        return;
    if (what == "SatNearKennel") {
        SetPosition(IPoint(375, 574));
        AddTimes("Dog_Sitting1", Count(message.getData()));
    } else if (what == "EnterDogName") {
        const int id = gameSounds().PlaySample("ClickOnDog3", false);
        // Pans the sound by the dog's place: x 512 gives 0, x 768 gives 0.35 and x 1024 gives 0.7.
        gameSounds().SetSamplePan(id, (x - 512.0f) / 512.0f * 0.7f);
        ToShop(Message("EnterDogName"));
    } else if (what == "SturtBuy") {
        SetPosition(IPoint(1050, -10));
        Wait(4.0f);
        RunTo(IPoint(637, 253), 7, 1.0f);
        AddOnce("Dog_Sit");
        AddEnd("EnterDogName");
        AddTimes("Dog_Sitting", 100);
    } else if (what == "StartDig") {
        FastFinishCurrentBehaviuor(true);
        RunTo(PointOf(message, "pos"), -1, 1.0f);
        AddOnce("Dog_ToDig");
        AddTimes("Dog_Dig", RandomInt(1, 4));
        AddOnce("Dog_FromDig");
    } else if (what == "StartRain") {
        sleepInKennel = true;
        FastFinishCurrentBehaviuor(false);
        GoInKennel(1.0f);
    } else if (what == "EndRain") {
        sleepInKennel = false;
        // No way out is queued here. When inKennel is set, the finish itself replaces the queue
        // with Dog_FromKennel1.
        FastFinishCurrentBehaviuor(false);
    } else if (what == "RunToCatchBall") {
        RunToCatchBall(message);
    } else if (what == "StartTomPlayDog") {
        StartTomPlayDog(message);
    } else if (what == "TakeBall") {
        heldObject = "Ball";
        // The held ball is parked far outside the scene; DropBall puts it back beside the dog.
        if (GardenObject* ball = BallObject()) {
            ball->x = -500.0f;
            ball->y = -500.0f;
        }
    } else if (what == "DropBall") {
        DropBall();
    } else if (what == "ReadyToDialog") {
        ToRanch(Message("PersReadyToDialog", "Dog"));
    } else if (what == "FinishDialogAction") {
        ToRanch(Message("FinishDialogAction", "Dog"));
    } else if (what == "InKennel") {
        inKennel = true;
    } else if (what == "FromKennel") {
        inKennel = false;
    } else if (what == "ToDog_StartFeedDog") {
        FastFinishCurrentBehaviuor(true);
        // With eight entries, the index relies on RandomInt leaving out its upper bound.
        WalkTo(kFeedPoints[RandomInt(0, 8)], -1, 1.0f);
    } else if (what == "GoEat") {
        GoEat(PointOf(message, "pos"));
    } else if (what == "TakeKost") {
        // GoEat attaches TakeKost to bending down and EndEat to standing up, so the ranch hears of
        // the start before the eating loop and of the deletion after it.
        ToRanch(Message("StartEatKost"));
    } else if (what == "EndEat") {
        ToRanch(Message("DeleteKost"));
    } else if (what == "LoadSettings") {
        LoadSettings();
    } else if (what == "BeginShopping") {
        BeginShopping(message.getData());
    } else if (what == "EndBuy" || what == "IsBuy") {
        if (dialogState == 9 || dialogState == 4)
            return;
        // Cleared before the finish, so the branch for dialogState 7 there is not taken and queued
        // quest commands are not run.
        dialogState = 0;
        FastFinishCurrentBehaviuor(true);
        if (what == "IsBuy")
            AddOnce("Dog_Laet");
    } else if (what == "TalkWithMan") {
        FastFinishCurrentBehaviuor(true);
        RunTo(PointOf(message, "pos"), IntOf(message, "arrow"), 1.0f);
        AddOnce("Dog_Sit");
        AddTimes("Dog_Sitting", RandomInt(10, 12));
        AddOnceReversed("Dog_Sit");
    } else if (what == "DogGoToPoint") {
        FastFinishCurrentBehaviuor(true);
        RunTo(PointOf(message, "pos"), IntOf(message, "arrow"), 1.0f);
        // Tied to the run and not to the stand after it, so Tom is told on arrival. The message
        // comes back to this method and is relayed to the ranch below.
        AddEnd("ToTomFinishOnlyCurAction");
        AddTimes("Dog_Stand", 10);
    } else if (OneOf(message, {"ToTomFinishOnlyCurAction", "ToVurirFinishOnlyCurAction", "TomTakeBall",
                               "TomStopWaitDog", "ClickInDialog"})) {
        ToRanch(message);
    } else {
        PeopleParent::AcceptMessage(message);
    }
}

// Runs to the ball and picks it up, then either brings it back or runs off with it. Calling
// FastFinishCurrentBehaviuor here instead would send TomClearAction and reset playPartner in the
// middle of the game.
void Dog::RunToCatchBall(const Message& message)
{
    const IPoint endPoint = PointOf(message, "endPoint");
    const int arrow = IntOf(message, "arrow");
    if (!actions.empty()) {
        // A copy, because assign destroys the queue's elements. The running action may end its
        // current round, but its repeats and messages are gone.
        ActionRecord first = actions.front();
        first.count = 1;
        first.time = 0.0f;
        first.timedMessages.clear();
        first.endMessages.clear();
        actions.assign(1, first);
    }
    AddOnce("Dog_Play");
    AddOnce("Dog_PlayToRun");
    // DropBall adds the ball offset to the dog's position; here it is subtracted, so that the ball
    // and not the dog is at endPoint. With an offset of (20, 5), a ball at (400, 300) sends the
    // dog to (380, 295).
    RunTo(endPoint - GetBallOffset(arrow), arrow, 1.0f);
    AddOnce("Dog_RunToStay");
    AddOnce("Dog_TakeBall");
    AddStart("TakeBall");
    // Each catch lowers ballRounds by one. Starting from 2, the first two catches bring the ball
    // back and the third finds 0, so the dog keeps the ball, releases Tom from waiting and plays
    // alone.
    if (ballRounds <= 0) {
        playPartner = 0;
        const IPoint p = GetRandomPoint(50, 200, -1, -1);
        RunTo(p, -1, 1.0f);
        AddStart("TomStopWaitDog");
        PlayWithBallHere();
        CarryBallToNearestPoint(p);
    } else {
        // Place and direction are read now, before the queued run moves the dog, so this is where
        // it brings the ball back to. After the drop it steps aside: from (400, 300) with
        // direction 2 it goes to (423, 289).
        const IPoint c(GardenTrunc(x), GardenTrunc(y));
        const int d = direction;
        WalkTo(c, d, 1.0f);
        AddDropAction("Ball");
        AddEnd("TomTakeBall");
        AddOnce("Dog_StayToPlay");
        RunTo(IPoint(d <= 4 ? c.x + 23 : c.x - 23, c.y - 11), d, 1.0f);
        AddOnce("Dog_StayToPlay");
        AddTimes("Dog_Play", 10);
    }
    --ballRounds;
}

void Dog::StartTomPlayDog(const Message& message)
{
    const IPoint pos = PointOf(message, "posDog");
    const int arrow = IntOf(message, "arrowDog");
    ballRounds = RandomInt(1, 3);
    FastFinishCurrentBehaviuor(true);
    // Must follow the finish, which would otherwise send TomClearAction for this new game and then
    // reset playPartner to 0.
    playPartner = 1;
    FetchBall();
    WalkTo(pos, arrow, 1.0f);
    AddDropAction("Ball");
    AddEnd("TomTakeBall");
    AddOnce("Dog_StayToPlay");
    RunTo(IPoint(arrow <= 4 ? pos.x + 23 : pos.x - 23, pos.y - 11), arrow, 1.0f);
    AddOnce("Dog_StayToPlay");
    AddTimes("Dog_Play", 10);
}

void Dog::DropBall()
{
    if (heldObject.empty())
        ReportAssertion("Assertion failed", "Dog haven't ball, but try to drop it", "Dog", __LINE__);
    heldObject.clear();
    const IPoint p(GardenTrunc(x), GardenTrunc(y));
    auto set = objectSets.find("Ball");
    if (set != objectSets.end()) {
        // The set remembers where the dog stood and faced, while the ball object itself is placed
        // at the mouth offset from that point.
        set->second.startPos = p;
        set->second.direction = direction;
        if (GardenObject* ball = set->second.object) {
            const IPoint at = p + GetBallOffset(-1);
            ball->x = static_cast<float>(at.x);
            ball->y = static_cast<float>(at.y);
        }
    }
    ToRanch(Message("ShowBall"));
}

void Dog::GoEat(const IPoint& pos)
{
    FastFinishCurrentBehaviuor(true);
    // Set after the finish, which resets it; from here on an interruption sends VurirClearAction.
    playPartner = 2;
    AddOnce("Dog_Look");
    AddOnce("Dog_Laet");
    RunTo(pos, 3, 1.0f);
    AddOnce("Dog_ToEat");
    AddEnd("TakeKost");
    AddTimes("Dog_Eat", RandomInt(2, 5));
    AddOnce("Dog_FromEat");
    AddEnd("EndEat");
    // A closing gesture: 0 to 2 give one animation, and the remaining value sits down, stays for
    // three rounds and gets up again.
    switch (RandomInt(0, 4)) {
    case 0:
        AddOnce("Dog_Laet");
        break;
    case 1:
        AddOnce("Dog_Zevaet");
        break;
    case 2:
        AddOnce("Dog_Stand");
        break;
    default:
        AddOnce("Dog_Sit");
        AddTimes("Dog_Sitting", 3);
        AddOnceReversed("Dog_Sit");
        break;
    }
    WalkAround(1);
}

void Dog::BeginShopping(const std::string& purchase)
{
    FastFinishCurrentBehaviuor(true);
    const OutPurchasePoint p = FindNearestPoint(GetPurchaseKind(purchase, true));
    WalkTo(p.point, p.arrow, 2.0f);
    // EndBuy or IsBuy later ends this wait by finishing the queue.
    Wait(-1.0f);
}

// Cuts the queue to the running action, gets rid of a held object, tells the partner and adds the
// movement that brings the dog back to standing. Callers queue their new actions after this call.
// With `also` false, Tom and Vurir are not told.
void Dog::FastFinishCurrentBehaviuor(bool also)
{
    queueChanged = true;
    if (!actions.empty()) {
        if (dialogState == 7) {
            // Quest commands waiting behind the running action still have to take effect. They are
            // copied first, because AcceptMessage can change the queue during the loop; the queue
            // is tested for empty again afterwards for the same reason.
            std::vector<Message> quest;
            for (std::size_t i = 1; i < actions.size(); ++i)
                for (const TimedMessage& end : actions[i].endMessages)
                    if (end.message.is("Script Quest Command"))
                        quest.push_back(end.message);
            for (const Message& m : quest)
                AcceptMessage(m);
        }
        if (!actions.empty()) {
            ActionRecord first = actions.front();
            first.count = 1;
            first.time = 0.0f;
            first.timedMessages.clear();
            first.endMessages.clear();
            actions.assign(1, first);
        }
    }
    if (!heldObject.empty()) {
        // A drop already being played has just lost its end messages, so DropBall is attached to
        // it again instead of queuing a second drop.
        if (!StartsWith(currentAnim, "Dog_DropBall"))
            AddDropAction(heldObject);
        else
            AddEndMessageToLastAction(Message("DropBall"));
    }
    if (dialogSide != 0) {
        ToRanch(Message("AllFinishDialog"));
    } else if (also) {
        if (playPartner == 1)
            ToRanch(Message("TomClearAction"));
        else if (playPartner == 2)
            ToRanch(Message("VurirClearAction"));
    }
    if (gardenInstance && gardenInstance->bone)
        gardenInstance->bone->AcceptMessage(Message("Pause"));
    path.clear();
    // Inside the kennel the way out replaces the whole queue, and its end message clears inKennel.
    if (inKennel) {
        actions.clear();
        AddOnce("Dog_FromKennel1");
        AddEnd("FromKennel");
    } else if (animations.count(currentAnim)) {
        // Maps the start of the current animation's name to the way back to standing. "Dog_Sit"
        // also covers the Dog_Sitting animations, and lying needs two steps, first up to sitting
        // and then to standing. The first match wins and replaces the running action.
        const std::pair<const char*, std::function<void()>> poses[] = {
            {"Dog_Sit", [this] { AddOnceReversed("Dog_Sit"); }},
            {"Dog_Lay",
             [this] {
                 AddOnceReversed("Dog_Lay");
                 AddOnceReversed("Dog_Sit");
             }},
            {"Dog_Tail", [this] { AddOnce("Dog_FromTail"); }},
            {"Dog_Scratch", [this] { AddOnce("Dog_FromScratch"); }},
            {"Dog_Dig", [this] { AddOnce("Dog_FromDig"); }},
            {"Dog_Play", [this] { AddOnce("Dog_PlayToStay"); }},
        };
        for (const auto& pose : poses)
            if (StartsWith(currentAnim, pose.first)) {
                actions.clear();
                pose.second();
                break;
            }
    }
    // Reset last, because the messages to Tom and Vurir above depend on it.
    playPartner = 0;
}
