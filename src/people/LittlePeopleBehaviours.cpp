// The ranch hand's behaviours: shears, watering and honey; the dog, the hens
// and the butterflies; the rocking chair, the hammock and the darts; the
// phone, the greeting, the newspaper, the sprinkler and the tutorial's
// gestures. Each one appends walks, animations and waits with messages
// attached to his queue and returns; the messages come back to his handler
// (LittlePeopleMessages.cpp), which passes the ranch's part on.
#include "people/LittlePeople.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "ranch/Gamak.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "core/Random.h"

#include <iterator>
#include <set>

namespace {

// Callers pass their own __LINE__, so a report points at the check that failed and not at this
// helper.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "LittlePeople", line); }

// These numbers are what GetPurchaseLevel is asked for. A behaviour that reads level 0 for its
// object returns before it queues a step.
const int kKennelKind = 4;
const int kFlowerbedKind = 7;
const int kHiveKind = 8;
const int kCoopKind = 11;
const int kSprinklerKind = 13;
const int kDartboardKind = 15;
const int kHouseKind = 19;

// Fixed standing places, handed as they are to WalkTo or SetPosition. The two phone places differ
// by a few units only, and WalkToPhone picks between them by the house's level.
const IPoint kFeedDogPlace(455, 534);
const IPoint kChairPlace(672, 677);
const IPoint kHammockPlace(880, 534);
const IPoint kPullDartsPlace(340, 604);
const IPoint kPhonePlace(444, 631);
const IPoint kPhonePlaceHouse(455, 636);
const IPoint kNewspaperPlace(522, 321);
const IPoint kSprinklerPlace(533, 494);
// Where he waits for a phone call to come.
const IPoint kPhoneCallPlaces[7] = {IPoint(591, 534), IPoint(718, 584), IPoint(444, 506), IPoint(889, 493),
                                    IPoint(386, 432), IPoint(637, 557), IPoint(533, 700)};

// r in [0, 1).
float Chance() { return RandomFloat(0.0f, 1.0f); }

// One gray log line per behaviour started.
void VurirLogsStart(const char* behaviour) { appLog.Write(std::string("Vurir: ") + behaviour, "Gray"); }

// RunHelloPlayer uses this to leave out greetings that need the dog while there is no kennel.
bool IsDogPair(const std::string& person) { return person == "Tom_Dog" || person == "Vurir_Dog"; }

// The index of the last point of the name, or -1.
template <class Points> int LastNamed(const Points& points, const std::string& name)
{
    // The loop does not stop at a match, so when two points share a name the later one in the list
    // wins.
    int found = -1;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].pointName == name)
            found = static_cast<int>(i);
    return found;
}

// A random index for an empty name (-1 for an empty list, reported), else the
// last point of the name (-1 when none, reported with `missing`).
template <class Points>
int ChoosePoint(const Points& points, const std::string& name, const std::string& missing, const char* what)
{
    // The empty list is caught before the draw. RandomInt leaves out its upper bound, so with 3
    // points the result is 0, 1 or 2 and can index the list directly.
    if (name.empty()) {
        if (points.empty()) {
            Report(std::string("Vurir has no ") + what + " points", __LINE__);
            return -1;
        }
        return RandomInt(0, static_cast<int>(points.size()));
    }
    const int found = LastNamed(points, name);
    if (found < 0)
        Report(missing + name, __LINE__);
    return found;
}

} // namespace

// ---- shears, watering and honey ----------------------------------------------------------------

namespace {

// The shear points of the object, in list order.
std::vector<ShearPoint> ShearPointsOf(const std::vector<ShearPoint>& points, const std::string& objectName)
{
    std::vector<ShearPoint> found;
    for (const ShearPoint& point : points)
        if (point.objectName == objectName)
            found.push_back(point);
    return found;
}

// Turns an object's name into the key that ShearPoint::objectName is compared with. "Tree12" gives
// "Tree1", a name shorter than five letters stays whole, and only the exact name "Flowerbed"
// escapes the cut: "Flowerbed2" becomes "Flowe".
std::string ShearObjectKey(const std::string& objectName)
{
    return objectName == "Flowerbed" ? objectName : objectName.substr(0, 5);
}

} // namespace

// Collects the points whose objectName equals the key and hands a random one to QueueShears. An
// object without points is reported and queues nothing.
void LittlePeople::RunShearObject(const std::string& objectName, const std::string& text)
{
    // Below garden iteration 2 the call is dropped without a report, as in RunShears and
    // RunWaterObject.
    if (gameInfo.getGardenIter() < 2)
        return;
    const std::string key = ShearObjectKey(objectName);
    const std::vector<ShearPoint> points = ShearPointsOf(shearPoints, key);
    if (points.empty()) {
        Report("No shear point for object: " + key, __LINE__);
        return;
    }
    QueueShears(points[static_cast<std::size_t>(RandomInt(0, static_cast<int>(points.size())))], text);
}

// Here the first point of the name is taken, unlike LastNamed, where the last one wins. Duplicate
// names in shearPoints therefore resolve by list order.
void LittlePeople::RunShears(const std::string& pointName, const std::string& text)
{
    if (gameInfo.getGardenIter() < 2)
        return;
    for (const ShearPoint& point : shearPoints)
        if (point.pointName == pointName) {
            // The point is copied, so the queueing works on its own value and not on an element of
            // shearPoints.
            QueueShears(ShearPoint(point), text);
            return;
        }
    Report("Vurir hasn't such shear point as: " + pointName, __LINE__);
}

// Shared end of RunShearObject and RunShears. TakeShears1 is played forward before the cutting and
// reversed after it, so the two calls must stay a pair with the same mirror flag.
void LittlePeople::QueueShears(const ShearPoint& point, const std::string& text)
{
    // One flag settles both the facing (7 mirrored, 1 plain) and the mirroring of all three
    // animations; changing only one of them would turn him away from the object.
    const bool m = point.mirror;
    VurirLogsStart("shears");
    ShowDream("ShearDream");
    WalkTo(point.position, m ? 7 : 1, 1.0f);
    AddAnimByCountAction("TakeShears1", 1.0f, 1, m);
    // Gives 2 to 4 rounds, at a speed from 0.9 up to just under 1.1.
    const int count = 2 + RandomInt(0, 3);
    const float speed = 0.9f + 0.2f * Chance();
    AddAnimByCountAction("Shears1", speed, count, m);
    // The message goes to the action queued last, here the cutting rounds, with a random delay
    // below 2. Moving this line below the next one would tie the words to putting the shears away.
    if (!text.empty())
        AddMessageToLastAction(Message("TalkText", text), 2.0f * Chance());
    AddReversedAnimAction("TakeShears1", 1.0f, 1, m);
    // w lies between 0.5 and 2, and only values above 1 become a pause. A draw of 0.2 gives 0.8
    // and no wait; 0.6 gives 1.4 and a wait of 1.4. About one time in three he goes on at once.
    const float w = 0.5f + 1.5f * Chance();
    if (w > 1.0f)
        Wait(w);
}

// Uses the shear points as places to water from, with the same key and random choice as
// RunShearObject, but fetches the can before the walk and drops it at the end.
void LittlePeople::RunWaterObject(const std::string& objectName, const std::string& text)
{
    if (gameInfo.getGardenIter() < 2)
        return;
    const std::string key = ShearObjectKey(objectName);
    const std::vector<ShearPoint> points = ShearPointsOf(shearPoints, key);
    if (points.empty()) {
        Report("No shear point for object: " + key, __LINE__);
        return;
    }
    const ShearPoint point = points[static_cast<std::size_t>(RandomInt(0, static_cast<int>(points.size())))];
    VurirLogsStart("watering");
    ShowDream("LeykaDream");
    // The take must come before the walk so that he arrives with the can, and it needs the
    // matching drop further down, or he would keep it in his hands.
    AddTakeAction("Leyka");
    WalkTo(point.position, point.mirror ? 7 : 1, 1.0f);
    AddAnimByCountAction("StayToWatercan", 1.0f, 1, false);
    AddAnimByCountAction("Watercan", 1.0f, 2 + RandomInt(0, 3), false);
    AddReversedAnimAction("StayToWatercan", 1.0f, 1, false);
    // The reversed animation is the last action at this point, so the words come while he lowers
    // the can and not during the watering rounds.
    if (!text.empty())
        AddMessageToLastAction(Message("TalkText", text), 2.0f * Chance());
    AddDropAction("Leyka");
    const float w = 0.5f + 1.5f * Chance();
    if (w > 1.0f)
        Wait(w);
}

// Opens the hive as he bends to it and closes it when he has straightened up; both messages carry
// the same number, so the hive that was opened is the one closed.
void LittlePeople::RunHoney(const std::string& text, const std::string& hiveName)
{
    if (GetPurchaseLevel(kHiveKind) == 0)
        return;
    int number = 1 + RandomInt(0, 3);
    if (!hiveName.empty()) {
        // The digit after "Hive"; a shorter name has none.
        const char digit = hiveName.size() > 4 ? hiveName[4] : '\0';
        // "Hive0" gives 1 and "Hive2" gives 3. A name with no digit in fifth place counts as digit
        // 0 and also gives 1, so a badly formed name still leads to a hive.
        number = (digit >= '0' && digit <= '9' ? digit - '0' : 0) + 1;
    }
    // The starting value is kept only for numbers above 3, which a name with a digit from 3 to 9
    // yields; the random draw stays within 1 to 3.
    IPoint place(602, 108);
    if (number == 1)
        place = IPoint(591, 116);
    else if (number == 2)
        place = IPoint(695, 98);
    else if (number == 3)
        place = IPoint(762, 53);
    Message open("OpenHive");
    open.getVariables().setInt("num", number);
    Message close("CloseHive");
    close.getVariables().setInt("num", number);

    VurirLogsStart("honey");
    ShowDream("HoneyDream");
    WalkTo(place, 4, 1.0f);
    AddAnimByCountAction("Vurir_ToHive", 1.0f, 1, false);
    AddStartMessageToLastAction(open);
    AddAnimByCountAction("Vurir_Hive", 1.0f, 1 + RandomInt(0, 3), false);
    if (!text.empty())
        AddTalkWindowToLastAction(0.0f, text);
    AddReversedAnimAction("Vurir_ToHive", 1.0f, 1, false);
    AddEndMessageToLastAction(close);
    // Joins the closing message on the final reversed step, so the honey is collected after the
    // work at the hive and not on arrival.
    AddEndMessageToLastAction(Message("TakeSimpleObject", "Honey"));
}

// ---- the dog, the hens and the butterflies -----------------------------------------------------

void LittlePeople::RunFeedDog(const std::string& text)
{
    if (GetPurchaseLevel(kKennelKind) == 0)
        return;
    VurirLogsStart("feeding the dog");
    ShowDream("FeedDogDream");
    WalkTo(kFeedDogPlace, 5, 1.0f);
    // Both messages hang on the walk: one goes out as he sets off, the other when he arrives. They
    // have to be attached before the feeding animation is queued, since that becomes the last
    // action.
    AddStartMessageToLastAction(Message("StartFeedDog"));
    AddEndMessageToLastAction(Message("FeedDog"));
    AddAnimByCountAction("Vurir_FeedDog", 1.0f, 1, false);
    if (!text.empty())
        AddMessageToLastAction(Message("TalkText", text), 2.0f * Chance());
    Wait(3.0f + 4.0f * Chance());
}

// A missing point is reported by ChoosePoint but still answers true, so the result tells the
// caller about the kennel and not whether a talk was queued.
bool LittlePeople::RunTalkWithDog(const std::string& pointName, const std::string& text)
{
    if (GetPurchaseLevel(kKennelKind) == 0)
        return false;
    const int index = ChoosePoint(dogTalkPoints, pointName, "Vurir hasn't such talk with dog point: ", "talk with dog");
    if (index < 0)
        return true;
    const DogTalkPoint point = dogTalkPoints[static_cast<std::size_t>(index)];
    VurirLogsStart("talking with the dog");
    WalkTo(point.people, point.arrowPeople, 1.0f);
    // Set on arrival, so the behaviour changes only once he stands at the talking place. The call
    // to the dog, one of CallDog_1 to CallDog_3, goes out at the same moment.
    AddEndMessageToLastAction(Message("SetBehaviour", "TalkWithDog"));
    AddEndMessageToLastAction(Message("TalkText", "CallDog_" + std::to_string(1 + RandomInt(0, 3))));
    // The dog's place and facing travel inside the message, because this queue moves only the man.
    Message talk("TalkWithDog");
    talk.getVariables().setPoint("posDog", point.dog);
    talk.getVariables().setInt("arrowDog", point.arrowDog);
    // Seated, the dog is sent for once he has sat down; standing, as soon as the long wait starts.
    // In both cases the text follows after a delay between 3 and 5.
    if (point.peopleSit) {
        AddAnimByCountAction("Sit", 1.0f, 1, false);
        AddEndMessageToLastAction(talk);
        AddAnimByCountAction("Sitting", 1.0f, 8, false);
        if (!text.empty())
            AddMessageToLastAction(Message("TalkText", text), 3.0f + 2.0f * Chance());
        AddReversedAnimAction("Sit", 1.0f, 1, false);
    } else {
        Wait(20.0f);
        AddStartMessageToLastAction(talk);
        if (!text.empty())
            AddMessageToLastAction(Message("TalkText", text), 3.0f + 2.0f * Chance());
    }
    return true;
}

// The arrow picks the animations by name, such as "FeedHen6", and also decides where the grain
// falls in front of him.
void LittlePeople::RunFeedHen(const std::string& pointName, const std::string& text)
{
    if (GetPurchaseLevel(kCoopKind) == 0)
        return;
    const int index = ChoosePoint(henFeedPoints, pointName, "Vurir hasn't such feed hen point: ", "feed hen");
    if (index < 0)
        return;
    const HenFeedPoint point = henFeedPoints[static_cast<std::size_t>(index)];
    VurirLogsStart("feeding the hens");
    const int a = point.arrow;
    const bool m = point.mirror;
    const std::string digit = std::to_string(a);
    WalkTo(point.position, a, 1.0f);
    AddEndMessageToLastAction(Message("SetBehaviour", "FeedHen"));
    AddAnimByCountAction("StayToFeedHen" + digit, 1.0f, 1, m);
    AddAnimByCountAction("FeedHen" + digit, 1.0f, 2 + RandomInt(0, 3), m);

    // Offset from his feet to the feeding spot, for the unmirrored pose. Arrow 7 at (100, 200)
    // gives (120, 180); mirrored, dx changes sign and the spot is (80, 180).
    int dx = 0, dy = 0;
    if (a == 0) {
        dy = -40;
    } else if (a == 6) {
        dx = 40;
    } else if (a == 7) {
        dx = 20;
        dy = -20;
    } else {
        // Reported but not stopped: the walk and two animations are already queued, and the feed
        // message goes out with his own position.
        Report("Vurir hasn't such feed hen's arrow: " + digit, __LINE__);
    }
    if (m)
        dx = -dx;
    Message feed("StartFeedHen");
    feed.getVariables().setPoint("pos", IPoint(point.position.x + dx, point.position.y + dy));
    // The message needs the direction as seen on screen. Mirroring turns 7 into 1 and 6 into 2
    // through 8 - a, while 0 is its own mirror image and stays.
    feed.getVariables().setInt("arrow", a > 4 && m ? 8 - a : a);
    // Attached while "FeedHen" is the last action, so the hens are called when the throwing starts
    // and not while he is still getting ready.
    AddStartMessageToLastAction(feed);
    if (!text.empty())
        AddTalkWindowToLastAction(0.0f, text);
    AddReversedAnimAction("StayToFeedHen" + digit, 1.0f, 1, m);
}

void LittlePeople::PlayButterfly(const std::string& text)
{
    if (GetPurchaseLevel(kFlowerbedKind) == 0)
        return;
    // The search below leaves out the last point, so a list of one would offer nothing to choose
    // from.
    if (butterflyPoints.size() < 2) {
        Report("Vurir needs two butterfly points at least", __LINE__);
        return;
    }
    VurirLogsStart("a butterfly");
    ShowDream("ButterflyDream");
    // The nearest of all points but the last; the first when none is near.
    std::size_t chosen = 0;
    // Squared distance, so the limit is about 316 units. If each candidate is farther than that,
    // chosen stays 0. The strict comparison lets the earlier of two equally near points win.
    double best = 100000.0;
    for (std::size_t i = 0; i + 1 < butterflyPoints.size(); ++i) {
        // Measured from where he stands when the behaviour is queued, not from where earlier
        // queued walks may take him.
        const double dx = double(x) - butterflyPoints[i].position.x;
        const double dy = double(y) - butterflyPoints[i].position.y;
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    const ArrowPoint point = butterflyPoints[chosen];
    const int a = point.arrow;
    WalkTo(point.position, a, 1.0f);
    AddAnimByCountAction("ToShowButterfly", 1.0f, 1, false);
    // The butterfly's goal is his standing point shifted for the facing: at (500, 300) with arrow
    // 1 it is (480, 339). Another arrow is reported, and the butterfly is called to the point
    // itself.
    IPoint target = point.position;
    if (a == 1)
        target = IPoint(target.x - 20, target.y + 39);
    else if (a == 7)
        target = IPoint(target.x + 14, target.y + 39);
    else
        Report("Vurir can't watch Butterly in arrow: " + std::to_string(a), __LINE__);
    Message call("CallButterfly");
    call.getVariables().setPoint("pos", target);
    AddStartMessageToLastAction(call);
    if (!text.empty())
        AddEndMessageToLastAction(Message("TalkText", text));
    // Between 5 and 9 rounds; the butterfly is scared off at their end, before he lowers his hand.
    AddAnimByCountAction("ShowButterfly", 1.0f, 5 + RandomInt(0, 5), false);
    AddEndMessageToLastAction(Message("ScareButterfly"));
    AddReversedAnimAction("ToShowButterfly", 1.0f, 1, false);
}

// ---- the chair, the hammock and the darts ------------------------------------------------------

void LittlePeople::RunRockingChair(const std::string& text)
{
    VurirLogsStart("rocking chair");
    ShowDream("KresloDream");
    // Added before the walk, so it is attached to what preceded this behaviour and not to the
    // walk. "SitChair" then follows on arrival and "StandChair" after he has got up.
    AddEndMessageToLastAction(Message("GetChair"));
    WalkTo(kChairPlace, 7, 1.0f);
    AddEndMessageToLastAction(Message("SitChair"));
    AddAnimByCountAction("SitChair", 1.0f, 1, false);
    AddAnimByCountAction("RockingChair", 1.0f, 7 + RandomInt(0, 3), false);
    if (!text.empty())
        AddMessageToLastAction(Message("TalkText", text), 2.0f * Chance());
    AddReversedAnimAction("SitChair", 1.0f, 1, false);
    AddEndMessageToLastAction(Message("StandChair"));
}

// Same message pattern as the rocking chair, but getting up has an animation of its own,
// "FromHammock5", in place of the first one reversed.
void LittlePeople::RunGamak(const std::string& text)
{
    if (!HammockHangs())
        return;
    VurirLogsStart("hammock");
    AddEndMessageToLastAction(Message("GetGamak"));
    WalkTo(kHammockPlace, 5, 1.0f);
    AddEndMessageToLastAction(Message("SitGamak"));
    AddAnimByCountAction("ToHammock5", 1.0f, 1, false);
    AddAnimByCountAction("Hammock5", 1.0f, 7 + RandomInt(0, 3), false);
    if (!text.empty())
        AddMessageToLastAction(Message("TalkText", text), 2.0f * Chance());
    AddAnimByCountAction("FromHammock5", 1.0f, 1, false);
    AddEndMessageToLastAction(Message("StandGamak"));
}

// Plays the throw backwards once per dart and sends one "SendDeleteDart" with each, so count must
// equal the darts that will be on the board when he gets there.
void LittlePeople::QueuePullDarts(int count)
{
    WalkTo(kPullDartsPlace, 5, 1.0f);
    AddAnimByCountAction("StayToDart5", 1.0f, 1, false);
    for (int i = 0; i < count; ++i) {
        AddReversedAnimAction("Dart5", 1.0f, 1, false);
        AddStartMessageToLastAction(Message("SendDeleteDart"));
    }
    AddReversedAnimAction("StayToDart5", 1.0f, 1, false);
}

// Clears the board of darts left from before, throws new ones from the chosen point, then pulls
// out just those.
void LittlePeople::RunDarts(const std::string& text, const std::string& pointName)
{
    if (GetPurchaseLevel(kDartboardKind) == 0)
        return;
    // A map has no index, so a random point is reached by stepping the iterator from the start;
    // the size is checked first because end() must not be dereferenced.
    auto found = dartsPoints.end();
    if (pointName.empty()) {
        if (dartsPoints.empty()) {
            Report("Vurir has no darts points", __LINE__);
            return;
        }
        found = dartsPoints.begin();
        std::advance(found, RandomInt(0, static_cast<int>(dartsPoints.size())));
    } else {
        found = dartsPoints.find(pointName);
        if (found == dartsPoints.end()) {
            Report("Vurir hasn't such darts point as: " + pointName, __LINE__);
            return;
        }
    }
    const ArrowPoint point = found->second;
    const std::string digit = std::to_string(point.arrow);

    VurirLogsStart("darts");
    ShowDream("DartsDream");
    // Counted while queueing, before a new dart is thrown. Without a garden it is 0 and the first
    // trip to the board is left out.
    const int stuck = gardenInstance ? gardenInstance->CountDarts() : 0;
    if (stuck > 0)
        QueuePullDarts(stuck);
    ShowDream("DartsDream");
    WalkTo(point.position, point.arrow, 1.0f);
    AddAnimByCountAction("StayToDart" + digit, 1.0f, 1, false);
    AddEndMessageToLastAction(Message("TalkText", text));
    // Three or four throws. The same number goes to QueuePullDarts at the end, since CountDarts
    // could not yet know about darts that are only queued.
    const int throws = 3 + RandomInt(0, 2);
    const float speed = 0.9f + 0.2f * Chance();
    for (int i = 0; i < throws; ++i) {
        AddAnimByCountAction("Dart" + digit, speed, 1, false);
        Message dart("SendAddDart");
        dart.getVariables().setPoint("pos", point.position);
        // The dart gets the speed of the throwing animation, so that both keep the same pace.
        dart.getVariables().setFloat("timeScale", speed);
        AddStartMessageToLastAction(dart);
    }
    AddReversedAnimAction("StayToDart" + digit, 1.0f, 1, false);
    QueuePullDarts(throws);
}

// ---- the phone and the greeting ----------------------------------------------------------------

bool LittlePeople::StartPhoneCall()
{
    // Has to come first: it empties the queue, and called later it would throw away the steps of
    // the call.
    FastFinishCurrentBehaviuor(true);
    behaviourNumber = 12;
    VurirLogsStart("phone call");
    Wait(0.5f + Chance());
    AddStartMessageToLastAction(Message("StartPhoneCall"));
    WalkToPhone();
    // OnWayToPhone0 to OnWayToPhone9. From house level 4 on WalkToPhone adds nothing, and the
    // words then hang on the short wait before it.
    AddMessageToLastAction(Message("TalkText", "OnWayToPhone" + std::to_string(RandomInt(0, 10))), 0.5f);
    AddAnimByCountAction("PhoneTake3", 1.0f, 1, false);
    AddStartMessageToLastAction(Message("StartDialog"));
    const int k = RandomInt(0, 3);
    lastPhoneTalk = k;
    AddAnimByCountAction(GetPhoneTalkAnim(k), 0.5f, 1, false);
    // The queue ends here with the phone still in his hand; the rest of the call depends on the
    // handler's answer to this message.
    AddEndMessageToLastAction(Message("ContinueTalkPhone"));
    return true;
}

void LittlePeople::WalkToPhone()
{
    const int house = GetPurchaseLevel(kHouseKind);
    if (house == 0)
        WalkTo(kPhonePlace, 1, 1.0f);
    else if (house >= 1 && house <= 3)
        WalkTo(kPhonePlaceHouse, 1, 1.0f);
}

// Only picks the point and packs it into a message on a short wait. No walk is queued here; the
// positions of all three go along, whichever pair talks.
void LittlePeople::RunHelloPlayer(const std::string& pointName)
{
    const bool kennel = GetPurchaseLevel(kKennelKind) != 0;
    int index = -1;
    if (pointName.empty()) {
        if (greetingPoints.empty()) {
            Report("Vurir has no stay points", __LINE__);
            return;
        }
        const int count = static_cast<int>(greetingPoints.size());
        // Without the kennel the pairs with the dog are drawn again; each
        // point is tried once at most.
        std::set<int> tried;
        index = RandomInt(0, count);
        // Draws again until a pair without the dog turns up. A repeated index leaves the set's
        // size as it was, so the loop gives up only after every point has been seen to need the
        // dog.
        while (!kennel && IsDogPair(greetingPoints[static_cast<std::size_t>(index)].person)) {
            tried.insert(index);
            if (static_cast<int>(tried.size()) == count)
                return;
            index = RandomInt(0, count);
        }
    } else {
        index = LastNamed(greetingPoints, pointName);
        if (index < 0) {
            Report("Vurir hasn't such stay point: " + pointName, __LINE__);
            return;
        }
    }
    const GreetingPoint point = greetingPoints[static_cast<std::size_t>(index)];
    // Matters for a named point, which skips the redraw above: a pair with the dog is quietly
    // dropped without a kennel.
    if (!kennel && IsDogPair(point.person))
        return;
    VurirLogsStart("greeting");
    Message hello("StartHelloPlayer");
    VariableSet& v = hello.getVariables();
    v.setString("person", point.person);
    v.setString("tree", point.tree);
    v.setInt("firstVertex", point.firstVertex);
    v.setPoint("posVurir", point.vurir.position);
    v.setPoint("posTom", point.tom.position);
    v.setPoint("posDog", point.dog.position);
    v.setInt("arrowVurir", point.vurir.arrow);
    v.setInt("arrowTom", point.tom.arrow);
    v.setInt("arrowDog", point.dog.arrow);
    Wait(0.5f);
    AddStartMessageToLastAction(hello);
}

// ---- the newspaper, the phone talk, the sprinkler ----------------------------------------------

void LittlePeople::TakeNewspaper()
{
    behaviourNumber = 14;
    VurirLogsStart("take the newspaper");
    // He is set down at the place at once, with no walk queued.
    SetPosition(kNewspaperPlace);
    AddAnimByCountAction("ToHandUp", 1.0f, 1, false);
    AddTalkWindowToLastAction(0.0f, "VurirNewspaper" + std::to_string(1 + RandomInt(0, 5)));
    AddAnimByCountAction("HandUp", 1.0f, 2, false);
    AddReversedAnimAction("ToHandUp", 1.0f, 1, false);
    AddAnimByCountAction("TakeNewspaperStay", 1.0f, 1, false);
    AddAnimByCountAction("ReadNewspaperStay", 1.0f, 10, false);
    // The long wait keeps an action in the queue after the ten readings, so he stays at the
    // newspaper until something stops him.
    AddWaitAction(1000.0f, -1, false, 0, 1.0f);
}

void LittlePeople::ReadNewspaper()
{
    behaviourNumber = 14;
    VurirLogsStart("read the newspaper");
    AddAnimByCountAction("ReadNewspaperStay", 1.0f, 10, false);
    AddWaitAction(1000.0f, -1, false, 0, 1.0f);
}

void LittlePeople::RunTalkPhone(const std::string& text)
{
    // Without a garden the check is passed over and the talk goes ahead.
    if (gardenInstance && gardenInstance->IsDesignMode())
        return;
    VurirLogsStart("phone talk");
    ShowDream("PhoneDream");
    WalkToPhone();
    AddAnimByCountAction("PhoneTake3", 1.0f, 1, false);
    AddStartMessageToLastAction(Message("StartTakePhone"));
    AddEndMessageToLastAction(Message("TalkText", text));
    lastPhoneTalk = RandomInt(0, 3);
    AddAnimByCountAction(GetPhoneTalkAnim(lastPhoneTalk), 0.5f, 1, false);
    const int more = 3 + RandomInt(0, 4);
    for (int i = 0; i < more; ++i) {
        int j = RandomInt(0, 3);
        // Talk animations 0 and 1 are not played twice running, but 2 may be: after 1 a new 1 is
        // drawn again, after 2 a new 2 is kept.
        while (j == lastPhoneTalk && j != 2)
            j = RandomInt(0, 3);
        lastPhoneTalk = j;
        AddAnimByCountAction(GetPhoneTalkAnim(j), 1.0f, 1, false);
    }
    AddEndMessageToLastAction(Message("TalkText", "Empty"));
    AddReversedAnimAction("PhoneTake3", 1.0f, 1, false);
    AddStartMessageToLastAction(Message("StartDropPhone"));
}

void LittlePeople::ShowAtRandomPlace(const std::string& dialogName, float time)
{
    if (!phoneDialogs.HasDialog(dialogName))
        return;
    // The dialogue was checked first, so an unknown name neither moves him nor starts the timer.
    SetPosition(kPhoneCallPlaces[RandomInt(0, 7)]);
    phoneDialogName = dialogName;
    phoneCallTimer = time;
    FastFinishCurrentBehaviuor(false);
    // Queued after the stop, which would otherwise remove it. It lasts as long as phoneCallTimer,
    // so he stands there until the call is due.
    Wait(time);
}

void LittlePeople::RunSprinkler(const std::string& text)
{
    if (GetPurchaseLevel(kSprinklerKind) == 0)
        return;
    VurirLogsStart("sprinkler");
    WalkTo(kSprinklerPlace, 7, 1.0f);
    // Sent as he sets off, while the dog and hen behaviours are set on arrival.
    AddStartMessageToLastAction(Message("SetBehaviour", "Sprinkler"));
    AddAnimByCountAction("ToShowButterfly", 1.0f, 1, false);
    if (!text.empty())
        AddTalkWindowToLastAction(0.0f, text);
    // The water starts when the arm is fully raised, before the reversed animation lowers it.
    AddEndMessageToLastAction(Message("StartSprinkler"));
    AddReversedAnimAction("ToShowButterfly", 1.0f, 1, false);
}

// ---- the tutorial's gestures -------------------------------------------------------------------

void LittlePeople::AddTutorialAnim(int count)
{
    // Starting from 0 means a call never opens with the raised hand, gesture 0; the first draw is
    // one of 1 to 7.
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        int k = RandomInt(0, 8);
        // Compares numbers, not animations. Since 4 to 7 all play "Neytral", a 5 followed by a 6
        // shows it twice in a row, and it comes up more often than the others.
        while (k == previous)
            k = RandomInt(0, 8);
        previous = k;
        if (k == 0) {
            AddAnimByCountAction("ToHandUp", 1.0f, 1, false);
            AddAnimByCountAction("HandUp", 1.0f, 4 + RandomInt(0, 3), false);
            AddReversedAnimAction("ToHandUp", 1.0f, 1, false);
        } else if (k == 1) {
            AddAnimByCountAction("ToTalkPlayer", 1.0f, 1, false);
            // Two to four rounds, each choosing evenly between the two talking animations; here
            // the same one may repeat.
            const int talks = 2 + RandomInt(0, 3);
            for (int t = 0; t < talks; ++t)
                AddAnimByCountAction(RandomInt(0, 2) == 0 ? "TalkPlayerOne" : "TalkPlayerTwo", 1.0f, 1, false);
            AddReversedAnimAction("ToTalkPlayer", 1.0f, 1, false);
        } else if (k == 2) {
            AddAnimByCountAction("Hlopaet", 1.0f, 1, false);
        } else if (k == 3) {
            AddAnimByCountAction("TakeHatOff", 1.0f, 1, false);
        } else {
            AddAnimByCountAction("Neytral", 1.0f, 1, false);
        }
    }
    // Attached once, to the last gesture of the batch, so the request for more comes when the
    // whole batch has played. With a count of 0 it hangs on whatever was queued before.
    AddEndMessageToLastAction(Message("AddTutorialAnim"));
}
