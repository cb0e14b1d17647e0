// What the dog does when its queue runs dry: the bone, the scripts, the
// rain, walks with idle programs between them; its click reaction, the ball
// games and the visit to the kennel. Each routine only appends actions.
#include "fauna/Dog.h"

#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "core/Random.h"

namespace {

// Where the dog looks for the ball when it holds it or it is hidden.
const IPoint kBallStore(203, 455);
// Must stay equal to the door in Dog.cpp, from which UpdateKennelPath starts its shift; otherwise
// the dog would jump as it goes in.
const IPoint kKennelDoor(363, 569);

// (int)(rand() / 32768 × n): 0 .. n - 1.
int Pick(int n) { return RandomDraw() * n / 32768; }

// The dog's entry of the ball; an empty one (no object) without settings.
PointListSet BallSet(const std::map<std::string, PointListSet>& sets)
{
    // The caller gets a copy of the entry, but the object in it is still the ranch's own ball.
    auto found = sets.find("Ball");
    return found == sets.end() ? PointListSet() : found->second;
}

} // namespace

// Works only on an empty queue, so it may be called at every frame. The order of the tests is the
// order of importance: a bone comes before quests, quests before rain, and rain before the normal
// script.
void Dog::ChooseBehaviour()
{
    if (!actions.empty())
        return;
    if (gardenInstance) {
        const IPoint bone = gardenInstance->GetBonePosition();
        // An x of -1 means that no bone is there.
        if (bone.x != -1) {
            Message eat("GoEat");
            eat.getVariables().setPoint("pos", bone);
            AcceptMessage(eat);
            ExecuteCurrentAction(0.0f);
            return;
        }
    }
    if (dialogState == 7) {
        CallPersonScript("Dog_Quest_Logic");
    } else if (dialogState == 8) {
        CallPersonScript("Dog_ISpy_Logic");
    } else if (gardenInstance && gardenInstance->IsPowerRain()) {
        // GoInKennel reads this flag, so it is set before the call.
        sleepInKennel = true;
        GoInKennel(1.0f);
    } else if (gardenInstance && gardenInstance->IsRaining()) {
        const int choice = RandomInt(0, 2);
        if (choice == 0) {
            sleepInKennel = false;
            GoInKennel(1.0f);
        } else {
            WalkAround(RandomInt(1, 7));
        }
    } else {
        CallPersonScript("Dog_Logic");
    }
    // Covers a script that has queued nothing, with 1 to 6 legs.
    if (actions.empty())
        WalkAround(1 + Pick(6));
}

// The first leg has no idle program, and each later one is followed by one or two. Three legs
// give: walk, walk, idle, walk, idle. A count below 2 still gives one walk.
void Dog::WalkAround(int legs)
{
    IPoint p = GetRandomPoint(100, 500, -1, -1);
    WalkTo(p, -1, 1.0f);
    for (int i = 1; i < legs; ++i) {
        // Takes the end of the leg before, since the dog itself hasn't moved while the queue is
        // being built.
        const IPoint q = GetRandomPoint(100, 500, p.x, p.y);
        WalkTo(q, -1, 1.0f);
        for (int n = 1 + Pick(2); n > 0; --n)
            RunIdleProgram();
        p = q;
    }
}

void Dog::RunIdleProgram()
{
    // The numbers without a case (4, 6 and 11 to 14) fall to the default, so plain standing comes
    // up 6 times in 15. A program that changes the pose also undoes it, so that the next action
    // can start from standing.
    switch (Pick(15)) {
    case 0:
        AddOnce("Dog_Sit");
        AddTimes("Dog_Sitting", 2 + Pick(3));
        AddOnceReversed("Dog_Sit");
        break;
    case 1:
        AddTimes("Dog_Stand", 1 + Pick(4));
        break;
    case 2:
        AddTimes("Dog_Laet", RandomInt(1, 4));
        break;
    case 3:
        AddOnce("Dog_Zevaet");
        break;
    case 5:
        AddOnce("Dog_Look");
        break;
    case 7:
        AddOnce("Dog_Sit");
        AddOnce("Dog_Lay");
        AddTimes("Dog_Laying", RandomInt(3, 5));
        // The poses are undone in the opposite order: up from lying, then up from sitting.
        AddOnceReversed("Dog_Lay");
        AddOnceReversed("Dog_Sit");
        break;
    case 8:
        AddOnce("Dog_ToTail");
        AddTimes("Dog_Tail", RandomInt(1, 3));
        // Hangs on the tail action, so it is sent after the last repeat and before the dog turns
        // back.
        AddEnd("ToTomFinishOnlyCurAction");
        AddOnce("Dog_FromTail");
        break;
    case 9:
        AddOnce("Dog_Sit");
        AddOnce("Dog_ToScratch");
        AddTimes("Dog_Scratch", RandomInt(1, 3));
        AddOnce("Dog_FromScratch");
        AddOnceReversed("Dog_Sit");
        break;
    case 10:
        AddOnce("Dog_ToDig");
        AddTimes("Dog_Dig", RandomInt(1, 3));
        AddOnce("Dog_FromDig");
        break;
    default:
        AddTimes("Dog_Stand", RandomInt(3, 6));
        break;
    }
}

void Dog::ReactToClick()
{
    gameSounds().PlaySample("ClickOnDog" + std::to_string(1 + Pick(10)), false);
    // 0, 5 and 6 have no case, so barking answers 3 clicks in 7.
    switch (Pick(7)) {
    case 1:
        AddTimes("Dog_Zevaet", 1 + Pick(3));
        break;
    case 2:
        AddOnce("Dog_Sit");
        AddTimes("Dog_Sitting", 2 + Pick(5));
        AddOnceReversed("Dog_Sit");
        break;
    case 3:
        AddOnce("Dog_ToTail1");
        AddTimes("Dog_Tail", RandomInt(1, 3));
        AddOnce("Dog_FromTail1");
        break;
    case 4:
        AddAnimByCountAction("Dog_ToDig", 1.0f, 1, true);
        AddAnimByCountAction("Dog_Dig", 1.0f, RandomInt(3, 5), true);
        AddAnimByCountAction("Dog_FromDig", 1.0f, 1, true);
        break;
    default:
        AddTimes("Dog_Laet", RandomInt(1, 4));
        break;
    }
}

// Expects the dog to hold the ball. Every branch ends with the ball picked up again or not let go
// at all, so RunPlayBall can queue several rounds in a row.
void Dog::PlayWithBallHere()
{
    AddOnce("Dog_RunToStayWithBall");
    const int c = Pick(3);
    if (c == 0) {
        AddDropAction("Ball");
        AddOnce("Dog_JumpBall");
        // The ball is taken as the jump starts and dropped as it ends, so the dog has it only in
        // the air.
        AddStart("TakeBall");
        AddEnd("DropBall");
        switch (Pick(4)) {
        case 0:
            AddTimes("Dog_Laet", 1 + Pick(2));
            break;
        case 1:
            AddOnce("Dog_StayToPlay");
            AddTimes("Dog_Play", RandomInt(1, 4));
            AddOnce("Dog_PlayToStay");
            break;
        case 2:
            AddOnce("Dog_Look");
            break;
        default:
            break;
        }
        AddOnce("Dog_TakeBall");
        AddStart("TakeBall");
    } else if (c == 1) {
        AddDropAction("Ball");
        AddOnce("Dog_StayToPlay");
        AddTimes("Dog_Play", 1 + Pick(3));
        AddOnce("Dog_PlayToStay");
        switch (Pick(3)) {
        case 0:
            AddTimes("Dog_Laet", RandomInt(1, 3));
            break;
        case 1:
            AddOnce("Dog_Look");
            break;
        default:
            break;
        }
        AddOnce("Dog_TakeBall");
        AddStart("TakeBall");
    } else {
        AddTimes("Dog_StayWithBall", 2 + Pick(4));
    }
}

void Dog::FetchBall()
{
    const PointListSet ball = BallSet(objectSets);
    // A ball at x -500 is held or hidden, and its start position would be no guide.
    if (ball.object && ball.object->x == -500.0f)
        WalkTo(kBallStore, 1, 1.0f);
    else
        WalkTo(ball.startPos, ball.direction, 1.0f);
    AddOnce("Dog_TakeBall");
    AddStart("TakeBall");
}

void Dog::CarryBallToNearestPoint(const IPoint& point)
{
    long long best = 10000000;
    const ArrowPoint* nearest = nullptr;
    for (const ArrowPoint& p : ballPoints) {
        // Widened before the subtraction, so that neither it nor the squares overflow an int.
        const long long dx = static_cast<long long>(p.position.x) - point.x;
        const long long dy = static_cast<long long>(p.position.y) - point.y;
        const long long d2 = dx * dx + dy * dy;
        // Squared distances are enough for comparing: 30 and 40 units away give 2500. The first of
        // equal points wins, and points more than about 3162 units away are passed over.
        if (d2 < best) {
            best = d2;
            nearest = &p;
        }
    }
    // With no point found nothing is queued, so the dog keeps the ball.
    if (!nearest)
        return;
    RunTo(nearest->position, nearest->arrow, 1.0f);
    AddDropAction("Ball");
}

void Dog::RunPlayBall(float speed)
{
    const PointListSet ball = BallSet(objectSets);
    const bool held = ball.object && ball.object->x == -500.0f;
    const IPoint target = held ? kBallStore : ball.startPos;
    const int arrow = held ? 1 : ball.direction;
    // The speed only chooses between running and walking; the action itself gets 1.0 either way.
    if (speed > 1.0f)
        RunTo(target, arrow, 1.0f);
    else
        WalkTo(target, arrow, 1.0f);
    AddOnce("Dog_TakeBall");
    AddStart("TakeBall");
    IPoint p(GardenTrunc(x), GardenTrunc(y));
    for (int n = 1 + Pick(3); n > 0; --n) {
        // After the loop p is the last place of play, so the ball is carried to the point nearest
        // to where the dog will be then.
        p = GetRandomPoint(150, 600, -1, -1);
        RunTo(p, -1, 1.0f);
        PlayWithBallHere();
    }
    CarryBallToNearestPoint(p);
}

void Dog::GoInKennel(float speed)
{
    // With the flag set, the given speed is ignored: the dog runs and sleeps for a fixed 100
    // repeats.
    if (sleepInKennel) {
        RunTo(kKennelDoor, 5, 1.0f);
        AddOnce("Dog_ToKennel5");
        AddEnd("InKennel");
        AddOnce("Dog_ToSleep1");
        AddTimes("Dog_Sleep1", 100);
        AddStart("StartSleep");
        AddOnce("Dog_FromSleep1");
        AddOnce("Dog_FromKennel1");
        // Sent as the way out begins, while "InKennel" is sent only when the way in has ended.
        AddStart("FromKennel");
        return;
    }
    if (speed > 1.0f)
        RunTo(kKennelDoor, 5, 1.0f);
    else
        WalkTo(kKennelDoor, 5, 1.0f);
    AddOnce("Dog_ToKennel5");
    AddEnd("InKennel");
    // Half of the visits are a sleep of 7 to 14 repeats, the others a rest lying down. Both go out
    // the same way below.
    if (Pick(2) == 0) {
        AddOnce("Dog_ToSleep1");
        AddTimes("Dog_Sleep1", 7 + Pick(8));
        AddStart("StartSleep");
        AddOnce("Dog_FromSleep1");
    } else {
        AddTimes("Dog_Laying1", RandomInt(5, 10));
    }
    AddOnce("Dog_FromKennel1");
    AddStart("FromKennel");
}
