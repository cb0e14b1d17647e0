// Tom's games on the ranch: the ball and the dog, the slingshot, the
// chickens, the butterfly hunt, the quest items and the sprinkler button.
// Each one queues walks and animations with messages attached; the messages
// come back to his handler (TomMessages.cpp), which moves the ball, calls
// the dog and the chickens through the ranch, or goes on with the hunt.
#include "people/Tom.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "fauna/RanchCreatures.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

namespace {

void TomGameReport(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "Tom", line); }

// a + b without overflow: points of the settings file may be anything.
int TomClampedSum(int64_t value)
{
    // The callers widen to 64 bits before they add, so the true sum is still known here:
    // 2147483647 + 35 arrives as 2147483682 and leaves as 2147483647 instead of wrapping round.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

IPoint TomShift(const IPoint& a, const IPoint& b)
{
    return IPoint(TomClampedSum(int64_t(a.x) + b.x), TomClampedSum(int64_t(a.y) + b.y));
}

// The inverse of TomShift as long as neither result was clamped. The ball code shifts to get from
// the ball to his standing place and unshifts to get from his place back to the ball.
IPoint TomUnshift(const IPoint& a, const IPoint& b)
{
    return IPoint(TomClampedSum(int64_t(a.x) - b.x), TomClampedSum(int64_t(a.y) - b.y));
}

// The index of the last (or first) entry whose name is `name`; -1 for none.
template <class Points> int TomFindByName(const Points& points, const std::string& name, bool last)
{
    // With `last` set the scan runs on, so a later entry of the same name overrides an earlier
    // one; without it the first match ends the loop.
    int found = -1;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].name == name) {
            found = static_cast<int>(i);
            if (!last)
                break;
        }
    return found;
}

// A random index into the points for an empty name, else the named one.
template <class Points> int TomChoosePoint(const Points& points, const std::string& name, bool last)
{
    // A name that is not found gives -1 and never falls back to a random point, so a caller can
    // treat every negative index as nothing to do.
    if (!name.empty())
        return TomFindByName(points, name, last);
    // Leaves before the draw, because an empty list has no valid index. The upper end of RandomInt
    // is exclusive, as its use as an index here requires.
    if (points.empty())
        return -1;
    return RandomInt(0, static_cast<int>(points.size()));
}

// A float as the quest logic reads it: up to six significant digits.
std::string TomTimeText(float value)
{
    std::ostringstream text;
    // Without this the stream would take the program's global locale, and 2.5 could be written
    // with a decimal comma.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Purchase kinds for GetPurchaseLevel. The games below take a level of 0 or less to mean that the
// thing is not on the ranch.
const int kKennelKind = 4;
const int kBenchKind = 9;
const int kCoopKind = 11;
const int kSprinklerKind = 13;
// More shots or chase rounds than this are taken as this many.
const int kMaxRepeats = 100;
const int kMaxGridDraws = 10000;
const IPoint kSprinklerButton(545, 488);
const IPoint kBuyDogPlace(602, 247);

// The corners of the chase round the coop.
const IPoint kCornerA(203, 341), kCornerB(76, 404), kCornerC(249, 488), kCornerD(373, 425);

// Where the slingshot stone starts from his place, by arrow (4 has none).
bool TomStoneOffset(int arrow, IPoint& offset)
{
    static const IPoint kOffsets[8] = {IPoint(0, 35),  IPoint(-20, 35), IPoint(-25, 45), IPoint(-20, 55),
                                       IPoint(0, 0),   IPoint(20, 35),  IPoint(25, 45),  IPoint(20, 35)};
    // On false `offset` stays as the caller had it. The fifth table entry only fills the slot of
    // arrow 4, so that the arrow can index the table directly.
    if (arrow < 0 || arrow > 7 || arrow == 4)
        return false;
    offset = kOffsets[arrow];
    return true;
}

} // namespace

void Tom::LogOnce(const std::string& key, const std::string& text)
{
    // insert() reports whether the key is new, so the set is both the test and the record. The
    // "log:" prefix keeps these keys apart from other names held in the same set.
    if (reportedNames.insert("log:" + key).second)
        appLog.Write("Tom: " + text, "Gray");
}

// ---- the ball, the net and the dog --------------------------------------------------------------

IPoint Tom::BallOffset(int d) const
{
    if (d == -1)
        d = direction;
    // The offset is used as the step from the ball to him, so add it to the ball's place and
    // subtract it from his. With the ball at (300, 400), facing 2 puts him at (322, 414) and
    // facing 6 puts him at (290, 414).
    return d >= 5 && d <= 7 ? IPoint(-10, 14) : IPoint(22, 14);
}

void Tom::AddTakeAction(const std::string& objectName)
{
    if (objectName != "Net" && objectName != "Ball") {
        TomGameReport("Tom hasn't such object as - " + objectName, __LINE__);
        return;
    }
    AddAnimByCountAction(objectName == "Net" ? "Tom_TakeNet" : "Tom_TakeBall", 1.0f, 1, false);
    // Sent at the end of the animation, so he does not count as holding the object while he is
    // still bending for it.
    AddEndMessageToLastAction(Message("TakeSimpleObject", objectName));
}

// The point name and the speed are ignored: he puts the object down wherever the queue has brought
// him. The take animation played backwards serves as the put-down, and the message waits for its
// end.
void Tom::AddDropActionInPoint(const std::string& objectName, const std::string&, float)
{
    if (objectName == "Net") {
        AddReversedAnimAction("Tom_TakeNet", 1.0f, 1, false);
        AddEndMessageToLastAction(Message("DropSimpleObject", "Net"));
    } else if (objectName == "Ball") {
        AddReversedAnimAction("Tom_TakeBall", 1.0f, 1, false);
        AddEndMessageToLastAction(Message("DropBall"));
    } else {
        TomGameReport("Tom hasn't such object as - " + objectName, __LINE__);
    }
}

void Tom::RunKickBall(const std::string& pointName, const std::string& text)
{
    const int index = TomChoosePoint(kickBallPoints, pointName, true);
    // No point of that name, or no points at all: nothing is queued and the Lua function is not
    // called either.
    if (index < 0)
        return;
    const KickBallPoint point = kickBallPoints[static_cast<std::size_t>(index)];
    WalkTo(point.posTom, point.arrowTom, 1.0f);
    AddAnimByCountAction("Tom_TakeBall", 1.0f, 1, false);
    AddStartMessageToLastAction(Message("TakeObject", "Ball"));
    AddAnimByCountAction("Tom_PlayBall", 1.0f, 1, false);
    if (!text.empty())
        AddStartMessageToLastAction(Message("TalkText", text));
    AddAnimByCountAction("Tom_KickBall", 1.0f, 1, false);
    if (point.ballPoints.empty()) {
        TomGameReport("The kick-ball point " + point.name + " has no ball point", __LINE__);
    } else {
        Message kick("KickBall");
        // Worked out from the point's place and arrow, not from x and y, because this runs while
        // the walk is only being queued. For posTom (500, 300) with arrow 6 the ball starts at
        // (510, 286).
        kick.getVariables().setPoint("startPos", TomUnshift(point.posTom, BallOffset(point.arrowTom)));
        kick.getVariables().setPoint(
            "endPos", point.ballPoints[static_cast<std::size_t>(RandomInt(0, static_cast<int>(point.ballPoints.size())))]);
        AddStartMessageToLastAction(kick);
    }
    // Outside the branch on purpose: it joins the kick animation with or without a ball point, so
    // he lets go of the ball in both cases.
    AddEndMessageToLastAction(Message("DropSimpleObject", "Ball"));
    CallLuaFunction("Tom_KickBall");
}

void Tom::TakeBallForDog()
{
    FastFinishCurrentBehaviuor(false);
    behaviourCode = 3;
    auto entry = usableObjects.find("Ball");
    // The entry may be missing, or present with a null object; both end as null and are handled by
    // the one test below.
    GardenObject* ball = entry != usableObjects.end() ? entry->second.object : nullptr;
    if (!ball) {
        LogOnce("ball", "no ball on the ranch to play with the dog");
        return;
    }
    // The offset fits only one facing, so the walk below must end in the same direction that is
    // used here. Changing one without the other would make him reach beside the ball.
    const IPoint target = TomShift(IPoint(GardenTrunc(ball->x), GardenTrunc(ball->y)), BallOffset(direction));
    WalkTo(target, direction, 1.0f);
    AddAnimByCountAction("Tom_TakeBall", 1.0f, 1, false);
    AddStartMessageToLastAction(Message("TakeObject", "Ball"));
    AddAnimByCountAction("Tom_PlayBall", 1.0f, 1, false);
    AddEndMessageToLastAction(Message("TalkText", "ToDogCatchBall" + std::to_string(RandomInt(1, 6))));
    AddAnimByCountAction("Tom_KickBall", 1.0f, 1, false);
    // Only a message is queued, not a finished throw: KickBallToDog then picks the target and
    // reads his position when the kick begins, after the walk is done.
    AddStartMessageToLastAction(Message("KickBallToDog"));
    AddEndMessageToLastAction(Message("DropSimpleObject", "Ball"));
    CallLuaFunction("Tom_WaitDogWithBall");
}

void Tom::KickBallToDog()
{
    // RunPlayWithDog sets the index and this runs much later. It is -1 before the first game or
    // without a kennel, and the upper bound covers a point list that was read again and became
    // shorter.
    if (currentPlayDogPoint < 0 || static_cast<std::size_t>(currentPlayDogPoint) >= playDogPoints.size()) {
        TomGameReport("KickBallToDog without a play-dog point (" + std::to_string(currentPlayDogPoint) + ")",
                      __LINE__);
        return;
    }
    const PlayDogPoint& point = playDogPoints[static_cast<std::size_t>(currentPlayDogPoint)];
    if (point.throwPoints.empty()) {
        TomGameReport("The play-dog point " + point.name + " has no PosThrowBall", __LINE__);
        return;
    }
    const auto& target =
        point.throwPoints[static_cast<std::size_t>(RandomInt(0, static_cast<int>(point.throwPoints.size())))];
    Message fly("FlyBallToDog");
    // Uses his live position, unlike RunKickBall, since by now he stands where he kicks.
    fly.getVariables().setPoint("startPos", TomUnshift(IPoint(GardenTrunc(x), GardenTrunc(y)), BallOffset(direction)));
    fly.getVariables().setPoint("endPos", target.first);
    fly.getVariables().setInt("arrowDog", target.second);
    ToRanch(fly);
}

void Tom::DropBall()
{
    // Makes a second call, or one while he carries the net or nothing, harmless.
    if (heldObject != "Ball")
        return;
    const IPoint pos(GardenTrunc(x), GardenTrunc(y));
    Message drop("DropObject", "Ball");
    drop.getVariables().setPoint("pos", pos);
    // The fixed offset belongs with the fixed arrow 1 set below, whatever way he faces: from (300,
    // 400) the ball is laid at (278, 386). It must stay equal to what BallOffset gives for
    // direction 1.
    drop.getVariables().setPoint("posObj", TomUnshift(pos, IPoint(22, 14)));
    drop.getVariables().setInt("arrow", 1);
    // Handed straight to his own handler, so the drop happens within this call and does not wait
    // in the queue behind other actions.
    AcceptMessage(drop);
}

void Tom::RunPlayWithDog(const std::string& pointName, float speed)
{
    if (GetPurchaseLevel(kKennelKind) <= 0) {
        // Forgets the point of an earlier game, so that a late KickBallToDog is refused instead of
        // using it.
        currentPlayDogPoint = -1;
        return;
    }
    const int index = TomChoosePoint(playDogPoints, pointName, true);
    if (index < 0)
        return;
    // Kept in the object because the throw is aimed later, by KickBallToDog, which gets no point
    // passed to it.
    currentPlayDogPoint = index;
    const PlayDogPoint point = playDogPoints[static_cast<std::size_t>(index)];
    WalkTo(point.posTom, point.arrowTom, speed);
    AddStartMessageToLastAction(Message("SetBehaviour", "PlayDog"));
    Message start("StartTomPlayDog");
    start.getVariables().setPoint("posDog", point.posDog);
    start.getVariables().setInt("arrowDog", point.arrowDog);
    // A start message on the walk, so the dog is called while Tom is still on his way and not only
    // once he has arrived.
    AddStartMessageToLastAction(start);
    // Holds him at the point while the dog comes. TakeBallForDog stops the current behaviour
    // first, so the game can go on before this wait has run out.
    AddWaitAction(20.0f, -1, false, 0, 1.0f);
    AddStartMessageToLastAction(Message("TalkText", "ToDogStartPlay" + std::to_string(1 + RandomInt(0, 5))));
}

// ---- the slingshot ------------------------------------------------------------------------------

bool Tom::RunRogatka(const std::string& pointName, const std::string& text, const std::string& hitPrefix,
                     const std::string& missPrefix)
{
    if (gameInfo.getGardenIter() < 3)
        return false;
    // The prefixes get a number from 1 to 5 appended further down, so the default hit text becomes
    // for example "Tom_Popal3". A caller's own prefix needs texts with all five numbers.
    const std::string hit = hitPrefix.empty() ? "Tom_Popal" : hitPrefix;
    const std::string miss = missPrefix.empty() ? "Tom_Promazal" : missPrefix;
    // The level of the purchase that is shot at, which also chooses the stone target below.
    auto levelOf = [](const RogatkaPoint& p) { return GetPurchaseLevel(GetPurchaseKind(p.nameObject, false)); };

    int index = -1;
    if (!pointName.empty()) {
        index = TomFindByName(rogatkaPoints, pointName, true);
    } else {
        std::vector<int> eligible;
        for (std::size_t i = 0; i < rogatkaPoints.size(); ++i)
            if (levelOf(rogatkaPoints[i]) > 0 || rogatkaPoints[i].stones.size() > 3)
                eligible.push_back(static_cast<int>(i));
        if (!eligible.empty())
            index = eligible[static_cast<std::size_t>(RandomInt(0, static_cast<int>(eligible.size())))];
    }
    // Every refusal comes before the first queued action, so false means that his queue was not
    // touched.
    if (index < 0)
        return false;
    const RogatkaPoint point = rogatkaPoints[static_cast<std::size_t>(index)];
    const int level = levelOf(point) - 1;
    // `level` is now counted from 0: purchase level 2 aims at stones[1]. Level 0 gives -1 and is
    // refused, as is a level beyond the end of the list.
    if (level < 0 || static_cast<std::size_t>(level) >= point.stones.size())
        return false;
    const IPoint target = point.stones[static_cast<std::size_t>(level)];

    WalkTo(point.posTom, point.arrow, 1.0f);
    if (!text.empty())
        AddEndMessageToLastAction(Message("TalkText", text));
    AddAnimByCountAction("Tom_ToRogatka", 1.0f, 1, false);
    IPoint offset;
    if (!TomStoneOffset(point.arrow, offset) && point.arrow == 4)
        TomGameReport("No 4 arrow for shoot from rogatki", __LINE__);
    // Taken from the point because he has not walked there yet. For posTom (400, 300) and arrow 2
    // the stone starts at (375, 345).
    const IPoint stoneStart = TomShift(point.posTom, offset);

    int shots = 1;
    if (point.shootCount < 1) {
        TomGameReport("The slingshot point " + point.name + " has shootCount " + std::to_string(point.shootCount) +
                          "; one shot",
                      __LINE__);
    } else {
        int most = point.shootCount;
        // Each shot queues two actions, so the cap keeps a wild number in the settings from
        // flooding his queue.
        if (most > kMaxRepeats) {
            TomGameReport("The slingshot point " + point.name + " has shootCount " + std::to_string(most) +
                              "; taken as " + std::to_string(kMaxRepeats),
                          __LINE__);
            most = kMaxRepeats;
        }
        shots = RandomInt(1, most);
        // At least one pass is needed: the last shot is the one that hits, and the hit words after
        // the loop must land on its animation.
        if (shots < 1)
            shots = 1;
    }
    const bool pluh = point.whatHappend == "Pluh";
    for (int shot = 0; shot < shots; ++shot) {
        AddAnimByCountAction("Tom_StayRogatka", 1.0f, 1, false);
        AddAnimByCountAction("Tom_Rogatka", 1.0f, 1, false);
        Message shoot("StartShoot");
        shoot.getVariables().setPoint("posStart", stoneStart);
        if (shot == shots - 1) {
            shoot.getVariables().setPoint("posStone", target);
            shoot.getVariables().setString("whatHappend", point.whatHappend);
            // For "Pluh" the drop point is where the stone itself lands; any other effect uses the
            // settings' own place for a hit. The misses below follow the same rule with
            // posNePopal.
            shoot.getVariables().setPoint("posDrop", pluh ? target : point.posPopal);
            AddStartMessageToLastAction(shoot);
        } else {
            // minDisp is given as a positive number and negated here. With minDisp 10 and maxDisp
            // 30 a miss lies from 10 px before to 30 px past the target on each axis, cut to whole
            // pixels.
            const int dx = GardenTrunc(RandomFloat(-point.minDisp, point.maxDisp));
            const int dy = GardenTrunc(RandomFloat(-point.minDisp, point.maxDisp));
            const IPoint missed = TomShift(target, IPoint(dx, dy));
            shoot.getVariables().setPoint("posStone", missed);
            // Keeps the effect of the point for the last shot; the earlier stones change nothing.
            shoot.getVariables().setString("whatHappend", "Nothing");
            shoot.getVariables().setPoint("posDrop", pluh ? missed : point.posNePopal);
            AddStartMessageToLastAction(shoot);
            AddEndMessageToLastAction(Message("TalkText", miss + std::to_string(RandomInt(1, 6))));
        }
    }
    // The last action is still the final shot here, so the words come when it ends. Queue the
    // put-away animation after this, or they would move to that one.
    AddEndMessageToLastAction(Message("TalkText", hit + std::to_string(1 + RandomInt(0, 5))));
    AddReversedAnimAction("Tom_ToRogatka", 1.0f, 1, false);
    return true;
}

// ---- the chickens -------------------------------------------------------------------------------

bool Tom::RunTalkChicken(const std::string& pointName)
{
    if (GetPurchaseLevel(kCoopKind) <= 0)
        return false;
    int index = -1;
    if (pointName.empty()) {
        if (talkWithChickenPoints.empty()) {
            TomGameReport("No eny points for talk chicken", __LINE__);
            return false;
        }
        index = RandomInt(0, static_cast<int>(talkWithChickenPoints.size()));
    } else {
        // Takes the first of several points with the same name, where the other games take the
        // last.
        index = TomFindByName(talkWithChickenPoints, pointName, false);
        if (index < 0) {
            TomGameReport("No such point for talk chicken, as: " + pointName, __LINE__);
            return false;
        }
    }
    const TalkWithChickenPoint point = talkWithChickenPoints[static_cast<std::size_t>(index)];
    WalkTo(point.posTom, point.arrowTom, 1.0f);
    Message talk("TomTalkWithChicken");
    talk.getVariables().setPoint("posChicken", point.posChicken);
    talk.getVariables().setInt("arrowChicken", point.arrowChicken);
    // Sent as the walk starts, so that the chicken sets off together with him.
    AddStartMessageToLastAction(talk);
    return true;
}

void Tom::RunCatchChicken(const std::string& pointName, float speed)
{
    if (GetPurchaseLevel(kCoopKind) <= 0)
        return;
    const int index = TomChoosePoint(catchChickenPoints, pointName, true);
    if (index < 0)
        return;
    const CatchChickenPoint point = catchChickenPoints[static_cast<std::size_t>(index)];
    // The speed only chooses between running and walking; the value itself is not passed on, so
    // 1.5 and 3 give the same run.
    if (speed > 1.0f)
        RunTo(point.posWalk, -1, 1.0f);
    else
        WalkTo(point.posWalk, -1, 1.0f);
    Message toPoint("ChickenGoToPoint");
    toPoint.getVariables().setPoint("pos", point.posChicken);
    AddStartMessageToLastAction(toPoint);
    SlinkTo(point.posSlink, -1, 1.0f);
    RunFall(point.nameFallPoint, point.arrowFall);

    int rounds = point.numRound;
    // Every round queues four runs, so the cap limits the chase to 400. A negative number is left
    // as it is and simply gives no rounds.
    if (rounds > kMaxRepeats) {
        TomGameReport("The catch-chicken point " + point.name + " has numRound " + std::to_string(rounds) +
                          "; taken as " + std::to_string(kMaxRepeats),
                      __LINE__);
        rounds = kMaxRepeats;
    }
    // Joins the fall, or the sneak when no fall point was found.
    Message caught("TomCatchChicken");
    caught.getVariables().setString("state", point.state);
    caught.getVariables().setInt("numRound", rounds);
    // Must be added before the chase is queued, or it would join the last chase run instead.
    AddMessageToLastAction(caught, 0.5f);

    if (point.state == "poChasovoy" || point.state == "protivChasovoy") {
        const bool clockwise = point.state == "poChasovoy";
        const IPoint round[4] = {kCornerA, kCornerB, kCornerC, kCornerD};
        // One direction visits the corners A, B, C, D and the other D, C, B, A through 3 - i, at a
        // slightly lower speed.
        for (int r = 0; r < rounds; ++r)
            for (int i = 0; i < 4; ++i)
                RunChickenTo(round[clockwise ? i : 3 - i], -1, clockwise ? 0.7f : 0.65f);
    } else if (point.state == "chickenAnger") {
        // This chase has a fixed route and ignores the number of rounds for his runs. It ends with
        // a dance and returns early, so the second fall and the cleaning are left out.
        const IPoint route[] = {kCornerA,          kCornerB, kCornerC,          kCornerD,         kCornerA,
                                kCornerB,          IPoint(157, 443), kCornerB, IPoint(203, 319), IPoint(695, 562)};
        for (const IPoint& corner : route)
            RunChickenTo(corner, -1, 0.74f);
        AddAnimByCountAction("Tom_DanceOne1", 1.0f, 1, false);
        return;
    }
    // States other than the three above come here directly, without a chase.
    RunFall(point.nameFallPoint2, point.arrowFall2);
    AddAnimByCountAction("Tom_Clean", 1.0f, 1, false);
}

// ---- the butterfly hunt -------------------------------------------------------------------------

void Tom::RunHunter()
{
    if (gameInfo.getGardenIter() < 2)
        return;
    // (-1, -1) means that the hunt queued nothing, so the short wait gives him something to do
    // instead.
    if (StartButterflyHunt() == IPoint(-1, -1))
        AddWaitAction(3.0f, -1, false, 0, 1.0f);
}

IPoint Tom::StartButterflyHunt()
{
    Butterfly* nearest = gardenInstance ? gardenInstance->FindNearestButterfly(x, y) : nullptr;
    if (!nearest)
        return IPoint(-1, -1);
    // Tested before currentButterfly is set, so a failed start does not leave a butterfly chosen
    // without a place to hunt it.
    if (butterflyPoints.empty()) {
        TomGameReport("Butterfly hunter points must be > 1", __LINE__);
        return IPoint(-1, -1);
    }
    currentButterfly = nearest;
    huntTarget = PickButterflyPoint();
    const IPoint approach =
        FindGridPointNear(static_cast<float>(huntTarget.x), static_cast<float>(huntTarget.y));
    WalkTo(approach, -1, 1.0f);
    SlinkTo(huntTarget, -1, 1.0f);
    AddEndMessageToLastAction(Message("StartCatchButterfly"));
    // Starts from the approach cell and not from where he is now, since the last leg of his sneak
    // decides on which side the net will be.
    SendButterflyAhead(approach);
    return huntTarget;
}

IPoint Tom::PickButterflyPoint()
{
    const int count = static_cast<int>(butterflyPoints.size());
    if (count < 2)
        TomGameReport("Butterfly hunter points must be > 1", __LINE__);
    if (count == 0)
        return huntTarget;
    int index = 0;
    // Drawing again is possible only with two points or more: with a single one the loop could
    // never find a different index. On the first hunt the last index is -1, so any point may come
    // up.
    if (count > 1) {
        do
            index = RandomInt(0, count);
        while (index == lastButterflyPoint);
    }
    lastButterflyPoint = index;
    return butterflyPoints[static_cast<std::size_t>(index)];
}

void Tom::MoveButterflyToNextPoint()
{
    if (!currentButterfly) {
        TomGameReport("_curButterfly == NULL", __LINE__);
        return;
    }
    // The shared huntTarget changes here while he is still swinging; the run queued by
    // OnEndScareButterfly then leads to the new place.
    huntTarget = PickButterflyPoint();
    SendButterflyAhead(IPoint(GardenTrunc(x), GardenTrunc(y)));
}

IPoint Tom::FindGridPointNear(float px, float py)
{
    if (px == -1.0f)
        px = x;
    if (py == -1.0f)
        py = y;
    for (int draw = 0; draw < kMaxGridDraws; ++draw) {
        // Draws lines and cells from 10 to 89 and leaves out the margin of the grid. Cells that
        // are closed, occupied or on a height edge are drawn again.
        const int line = 10 + RandomInt(0, 80);
        const int cell = 10 + RandomInt(0, 80);
        const PathCell* found = GetCell(line, cell);
        if (!found || !found->open || found->numPerson == 1 || IsOnHeightEdge(line, cell))
            continue;
        const double cx = found->x, cy = double(found->y) + found->h;
        const double dx = double(px) - cx, dy = double(py) - cy;
        const double distance = dx * dx + dy * dy;
        // Compares squares to save the root: 1600 is 40 squared and 10000 is 100 squared. A cell
        // 30 and 40 px away gives 2500 and is taken; one 30 and 20 px away gives 1300 and is too
        // near.
        if (distance > 1600.0 && distance < 10000.0)
            return IPoint(found->x, TomClampedSum(int64_t(found->y) + found->h));
    }
    LogOnce("grid", "no open grid cell 40 to 100 px from the hunt point; he goes to the point itself");
    return IPoint(GardenTrunc(px), GardenTrunc(py));
}

void Tom::SendButterflyAhead(const IPoint& from)
{
    if (!currentButterfly)
        return;
    // FindPath writes its result into the member `path`, which he may be walking on right now.
    // Without the copy and the restore below he would leave his own route.
    const std::vector<PathStep> ownPath = path;
    FindPath(from, huntTarget);
    // The step before the last holds the direction of the leg into the target. A path shorter than
    // two steps has no such leg and falls back to 0.
    int d = path.size() >= 2 ? path[path.size() - 2].direction : 0;
    path = ownPath;
    if (d < 0 || d > 7)
        d = 0;
    currentButterfly->CancelFlight(0);
    // netOffsets is indexed without a check, so it must hold an entry for each of the eight
    // directions before a hunt begins.
    currentButterfly->FlyToPoint(TomShift(huntTarget, netOffsets[static_cast<std::size_t>(d)]), 0, false);
}

void Tom::OnStartCatchButterfly()
{
    // The catch repeats round after round; only the first one needs to fetch the net.
    if (heldObject != "Net")
        AddTakeAction("Net");
    AddAnimByCountAction("Tom_Lovit", 1.0f, 1, false);
    // The butterfly flies off as the swing begins, so it has its next place by the time the end
    // message decides whether he follows.
    AddStartMessageToLastAction(Message("ScareButterfly"));
    AddEndMessageToLastAction(Message("EndScareButterfly"));
}

void Tom::OnEndScareButterfly()
{
    if (RandomInt(0, 4) == 0)
        AddAnimByCountAction("Tom_StayWithNet", 1.0f, 1, false);
    // Six of the seven values go on, and each run ends in another StartCatchButterfly, which
    // closes the loop. The remaining value is the way out from here.
    if (RandomInt(0, 7) < 6) {
        RunTo(huntTarget, -1, 1.0f);
        AddEndMessageToLastAction(Message("StartCatchButterfly"));
    } else {
        AcceptMessage(Message("UnscareBatterfly"));
    }
}

void Tom::UnscareButterfly()
{
    AddDropAction("Net");
    if (currentButterfly) {
        currentButterfly->CancelFlight(0);
        // Cleared so that SendButterflyAhead and MoveButterflyToNextPoint no longer reach for a
        // butterfly he has given up.
        currentButterfly = nullptr;
    }
}

// ---- quest items and the sprinkler --------------------------------------------------------------

void Tom::RunToQuestPoint(const QuestPoint& point)
{
    // Every leg gets its own random speed but the same arrow. The words below go to the animation
    // if there is one, otherwise to the last leg.
    for (const IPoint& leg : point.points)
        RunTo(leg, point.arrow, RandomFloat(1.5f, 2.0f));
    if (!point.anim.empty())
        AddAnimByCountAction(point.anim, 1.2f, 1, false);
    if (!point.text.empty())
        AddStartMessageToLastAction(Message("TalkText", point.text));
}

void Tom::WaitThenSend(const Message& message)
{
    AddWaitAction(1.0f, -1, false, 0, 1.0f);
    // A start message: it goes out when the wait begins, not when the second is over.
    AddStartMessageToLastAction(message);
}

void Tom::FindQuestItem(int quest, const std::string& item)
{
    FastFinishCurrentBehaviuor(true);
    Message found("Find Quest Item");
    found.getVariables().setString("to", item);
    if (quest < 0 || static_cast<std::size_t>(quest) >= questFindPoints.size()) {
        TomGameReport("Not QuestPoint for quest number: " + std::to_string(quest), __LINE__);
        // The message is sent even for a bad quest number, since the quest must still get its
        // answer or the item would stay out.
        WaitThenSend(found);
        return;
    }
    const std::vector<QuestPoint>& points = questFindPoints[static_cast<std::size_t>(quest)];
    int index = -1;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].item == item)
            index = static_cast<int>(i);
    // A point that exists but has needRun off is treated like a missing one here: no run, an entry
    // in the log, and the message by way of the wait.
    if (index >= 0 && points[static_cast<std::size_t>(index)].needRun) {
        const QuestPoint point = points[static_cast<std::size_t>(index)];
        RunToQuestPoint(point);
        // Added after the run and its animation are queued, so the item counts as found only when
        // he has finished.
        AddEndMessageToLastAction(found);
        return;
    }
    appLog.LogError("In Quest Find item, but no such Tom's QuestPoint: " + item);
    WaitThenSend(found);
}

void Tom::UseQuestItem(int quest, const std::string& to, const std::string& from)
{
    FastFinishCurrentBehaviuor(true);
    Message used("Use Quest Item");
    used.getVariables().setString("to", to);
    used.getVariables().setString("from", from);
    if (quest < 0 || static_cast<std::size_t>(quest) >= questUsePoints.size()) {
        TomGameReport("Not QuestPoint for quest number: " + std::to_string(quest), __LINE__);
        WaitThenSend(used);
        return;
    }
    const std::vector<QuestPoint>& points = questUsePoints[static_cast<std::size_t>(quest)];
    int index = -1;
    // Both items must match, as the same target can have several points for different tools. The
    // last match wins.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].item == to && points[i].fromItem == from)
            index = static_cast<int>(i);
    if (index >= 0 && points[static_cast<std::size_t>(index)].needRun) {
        const QuestPoint point = points[static_cast<std::size_t>(index)];
        RunToQuestPoint(point);
        AddEndMessageToLastAction(used);
        // The lock time follows the use message on the same action, so keep this order here and in
        // the branch without a run.
        AddEndMessageToLastAction(Message("SetLockQuestTime", TomTimeText(point.time)));
        return;
    }
    appLog.LogError("In Quest use item, but no such Tom's UsePoint to: " + to + " from: " + from);
    WaitThenSend(used);
    // Without any point the lock time is "3"; a point that merely needs no run still supplies its
    // own, so a time of 2.5 is sent as "2.5".
    AddStartMessageToLastAction(Message(
        "SetLockQuestTime", index < 0 ? std::string("3") : TomTimeText(points[static_cast<std::size_t>(index)].time)));
}

void Tom::RunSprinkler(const std::string& text, float speed)
{
    if (GetPurchaseLevel(kSprinklerKind) <= 0)
        return;
    // As in RunCatchChicken, the speed is only a switch between running and walking.
    if (speed > 1.0f)
        RunTo(kSprinklerButton, 1, 1.0f);
    else
        WalkTo(kSprinklerButton, 1, 1.0f);
    AddAnimByCountAction("Tom_Knopka", 1.0f, 1, false);
    if (!text.empty())
        AddTalkWindowToLastAction(0.0f, text);
    AddMessageToLastAction(Message("StartSprinkler"), 1.0f);
}

// ---- the newspaper and shopping -----------------------------------------------------------------

void Tom::StartNewspaper()
{
    FastFinishCurrentBehaviuor(false);
    const bool bench = GetPurchaseLevel(kBenchKind) > 0;
    // He is set down at the seat at once, with no walk, so his queue must be emptied first.
    SetPosition(bench ? IPoint(774, 389) : IPoint(706, 615));
    const std::string sit = bench ? "Tom_Sit1" : "Tom_Sit";
    AddAnimByCountAction(sit, 1.0f, 1, !bench);
    AddAnimByCountAction(bench ? "Tom_SittingCandy1" : "Tom_SittingCandy", 1.0f, 1, !bench);
    Wait(RandomFloat(5.0f, 15.0f));
    // The sitting-down animation backwards gets him up again; it has to be the same one that was
    // played at the start, hence the shared name.
    AddReversedAnimAction(sit, 1.0f, 1, !bench);
}

void Tom::BeginShopping(const std::string& purchase)
{
    // State 1 is the one set below, so a second purchase is ignored while he is still on a
    // shopping walk.
    if (dialogState == 1 || dialogState == 9 || dialogState == 4 || IsStrongRain())
        return;
    FastFinishCurrentBehaviuor(true);
    dialogState = 1;
    const OutPurchasePoint point = FindNearestPoint(GetPurchaseKind(purchase, true));
    WalkTo(point.point, point.arrow, 2.0f);
    Wait(-1.0f);
}

void Tom::StartBuyDogWalk()
{
    // Does not stop his current behaviour first, unlike BeginShopping.
    WalkTo(kBuyDogPlace, 6, 1.0f);
    AddWaitAction(20.0f, -1, false, 0, 1.0f);
}
