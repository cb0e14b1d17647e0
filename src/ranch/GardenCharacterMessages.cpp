// The ranch scene's messages about the characters, the animals and the ranch
// objects: the characters and their scripts ask the ranch to throw the ball,
// feed the dog, light a window or call a butterfly, and the ranch passes the
// order on to the right character or object, or makes the bone, darts and
// stones that live for a while.
//
// Tom, the ranch hand, Linda and the dog are reached through their current
// instances, named objects through the ranch's lookup; a missing one is
// skipped with one log line per name. Values are read by name and kind
// (GardenValues.h): a missing or mistyped one reads as 0, "" or (0, 0).
#include "ranch/Garden.h"

#include "base/CrashReport.h"
#include "fauna/Dog.h"
#include "ranch/GardenFlying.h"
#include "ranch/GardenValues.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "core/Random.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

// The bone lies at (465, 544) and the dog is sent to kDogEatPlace at (501, 534), 36 to the side of
// it and 10 off in y. The two places belong together, so moving one means moving the other by the
// same amount.
const IPoint kBonePlace(465, 544);
const float kBoneTime = 5.2f;
const IPoint kDogEatPlace(501, 534);
// The kinds are fixed numbers that must agree with the purchase data: the hive and sprinkler kinds
// pick a style suffix, and the house kind is a direct index into purchaseKinds.
const int kHiveKind = 8;
const int kSprinklerKind = 13;
const int kHouseKind = 19;
const int kPolivalkaCount = 6;

FPoint ToFPoint(const IPoint& point) { return FPoint(static_cast<float>(point.x), static_cast<float>(point.y)); }

// A message of that name with the point values copied from `from` under
// their new names.
Message WithPoints(const char* name, const Message& from, std::initializer_list<std::pair<const char*, const char*>> points)
{
    // Just the listed points go into the new message; other values of `from` are dropped, so
    // callers that need an int such as "arrow" set it themselves afterwards. In each pair the
    // first name is read from `from` and the second is written. A point missing from `from` is
    // still set, as (0, 0).
    Message message(name);
    for (const auto& point : points)
        message.getVariables().setPoint(point.second, ReadGardenValue<IPoint>(from, point.first));
    return message;
}

} // namespace

// Each row pairs a message name with a handler that captures nothing and works on the Garden it is
// given, so a handler keeps no state of its own. What one message must leave for a later one, such
// as the chosen chicken or the bone, is kept in the Garden's members. Where a loop adds several
// names with one handler, the message itself tells them apart.
void Garden::AddCharacterRows(MessageRows& rows)
{
    // ---- the characters --------------------------------------------------------
    rows.emplace_back("PersSkipCurrentPhrase", [](Garden& g, const Message&) {
        // A new message under the shorter name is sent, so the people never see the "Pers" prefix
        // and the incoming values are not passed on.
        g.SendToPerson(tomInstance, "Tom", Message("SkipCurrentPhrase"));
        g.SendToPerson(littlePeopleInstance, "LittlePeople", Message("SkipCurrentPhrase"));
    });
    rows.emplace_back("SkipPhrase", [](Garden& g, const Message&) {
        g.SendToPerson(littlePeopleInstance, "LittlePeople", Message("SkipPhrase"));
    });
    rows.emplace_back("LP_EndMultMode", [](Garden& g, const Message&) {
        g.SendToPerson(littlePeopleInstance, "LittlePeople", Message("EndMultMode"));
    });
    // HasPerson must come before the instance is used, because the person may not exist at the
    // moment; the same guard stands in the rows below that call a person directly.
    rows.emplace_back("TomClearAction", [](Garden& g, const Message& m) {
        if (g.HasPerson(tomInstance, "Tom", m.getPublisher()))
            tomInstance->FastFinishCurrentBehaviuor(false);
    });
    rows.emplace_back("VurirClearAction", [](Garden& g, const Message& m) {
        if (g.HasPerson(littlePeopleInstance, "LittlePeople", m.getPublisher()))
            littlePeopleInstance->FastFinishCurrentBehaviuor(false);
    });
    rows.emplace_back("DogClearAction", [](Garden& g, const Message& m) {
        if (g.HasPerson(dogInstance, "Dog", m.getPublisher()))
            dogInstance->FastFinishCurrentBehaviuor(false);
    });
    rows.emplace_back("ToAllClearAction", [](Garden& g, const Message& m) {
        // Each one is looked up again: ending a behaviour may end a person.
        if (g.HasPerson(littlePeopleInstance, "LittlePeople", m.getPublisher()))
            littlePeopleInstance->FastFinishCurrentBehaviuor(false);
        if (g.HasPerson(tomInstance, "Tom", m.getPublisher()))
            tomInstance->FastFinishCurrentBehaviuor(false);
        if (g.HasPerson(dogInstance, "Dog", m.getPublisher()))
            dogInstance->FastFinishCurrentBehaviuor(false);
        if (g.HasPerson(lindaInstance, "Linda", m.getPublisher()))
            lindaInstance->FastFinishCurrentBehaviuor(false);
    });
    // Unlike TomClearAction, this goes through RestartFirstAction and not
    // FastFinishCurrentBehaviuor; the two orders are not interchangeable.
    rows.emplace_back("ToTomFinishOnlyCurAction", [](Garden& g, const Message& m) {
        if (g.HasPerson(tomInstance, "Tom", m.getPublisher()))
            tomInstance->RestartFirstAction();
    });
    rows.emplace_back("ToVurirFinishOnlyCurAction", [](Garden& g, const Message& m) {
        if (g.HasPerson(littlePeopleInstance, "LittlePeople", m.getPublisher()))
            littlePeopleInstance->RestartFirstAction();
    });
    rows.emplace_back("ToDogFinishOnlyCurAction", [](Garden& g, const Message& m) {
        if (g.HasPerson(dogInstance, "Dog", m.getPublisher()))
            dogInstance->RestartFirstAction();
    });
    // "ActiveLinda" is a row of the lifecycle group.
    rows.emplace_back("NotActiveLinda", [](Garden& g, const Message&) { g.lindaActive = false; });
    // The message goes on unchanged, so Tom gets it under its own name with all its values.
    for (const char* name : {"TomTakeBall", "TomStopWaitDog"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.SendToPerson(tomInstance, "Tom", m); });
    for (const char* name : {"StartTomPlayDog", "DogGoToPoint"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.SendToPerson(dogInstance, "Dog", m); });
    for (const char* name : {"FinishDialogAction", "UpdateDialogState", "PersReadyToDialog"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.persController.AcceptMessage(m); });
    rows.emplace_back("AllFinishDialog", [](Garden& g, const Message&) { g.persController.EndPairDialog(); });

    // ---- the ball --------------------------------------------------------------
    rows.emplace_back("FlyBallToDog", [](Garden& g, const Message& m) {
        g.SendToObject("Ball", WithPoints("StartFly", m, {{"startPos", "startPos"}, {"endPos", "endPos"}}));
        // The dog runs to the very point where the ball is sent: "endPos" of the incoming message
        // reaches the ball as "endPos" and the dog as "endPoint". Likewise "arrowDog" becomes
        // "arrow". Changing a name here without changing it at the receiver would make the value
        // read as 0 or (0, 0).
        Message run = WithPoints("RunToCatchBall", m, {{"endPos", "endPoint"}});
        run.getVariables().setInt("arrow", ReadGardenValue<int>(m, "arrowDog"));
        g.SendToPerson(dogInstance, "Dog", run);
    });
    rows.emplace_back("KickBall", [](Garden& g, const Message& m) {
        g.SendToObject("Ball", WithPoints("StartFly", m, {{"startPos", "startPos"}, {"endPos", "endPos"}}));
    });
    for (const char* name : {"ShowBall", "HideBall"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.SendToObject("Ball", m); });

    // ---- the chickens ----------------------------------------------------------
    rows.emplace_back("TomTalkWithChicken", [](Garden& g, const Message& m) {
        const IPoint at = ReadGardenValue<IPoint>(m, "posChicken");
        // The name is remembered and not just used, because FinishTalkChicken and TomCatchChicken
        // carry no search of their own and go to this same chicken, even if another one is nearer
        // by then.
        g.chosenChicken = g.FindNearestChicken(at.x, at.y);
        g.SendToObject(g.chosenChicken, m);
    });
    rows.emplace_back("ChickenGoToPoint", [](Garden& g, const Message& m) {
        const IPoint at = ReadGardenValue<IPoint>(m, "pos");
        // This replaces the earlier choice, so a later finish or catch goes to the chicken picked
        // here.
        g.chosenChicken = g.FindNearestChicken(at.x, at.y);
        g.SendToObject(g.chosenChicken, m);
    });
    rows.emplace_back("FinishTalkChicken", [](Garden& g, const Message& m) {
        // The choice is left in place after the talk, so a TomCatchChicken that follows still
        // finds its chicken.
        if (!g.chosenChicken.empty())
            g.SendToObject(g.chosenChicken, m);
    });
    rows.emplace_back("TomCatchChicken", [](Garden& g, const Message& m) {
        // Catching relies on an earlier TomTalkWithChicken or ChickenGoToPoint having made a
        // choice; with none, the case is reported and no message goes out.
        if (g.chosenChicken.empty()) {
            ReportAssertion("Assertion failed", "No chicken for catch", "Garden", __LINE__);
            return;
        }
        g.SendToObject(g.chosenChicken, m);
    });
    rows.emplace_back("StartFeedHen", [](Garden& g, const Message& m) { g.StartFeedHen(m); });

    // ---- the dog and its bone -------------------------------------------------
    rows.emplace_back("ToDog_GoEat", [](Garden& g, const Message&) {
        // A bone already lying there goes first, so none is left behind.
        delete g.bone;
        // The new pointer replaces the deleted one at once, so g.bone does not dangle, and the
        // bone exists before the dog is told to go to it.
        g.bone = new GardenKost(ToFPoint(kBonePlace), kBoneTime);
        Message eat("GoEat");
        eat.getVariables().setPoint("pos", kDogEatPlace);
        g.SendToObject("Dog", eat);
    });
    rows.emplace_back("ToDog_StartFeedDog", [](Garden& g, const Message& m) { g.SendToObject("Dog", m); });
    rows.emplace_back("StartEatKost", [](Garden& g, const Message&) {
        // Without a bone the message is dropped silently.
        if (g.bone)
            g.bone->AcceptMessage(Message("StartEat"));
    });
    rows.emplace_back("ToDog_StayWithMan", [](Garden& g, const Message& m) {
        g.SendToObject("Dog", WithPoints("StayWithMan", m, {{"pos1", "pos1"}, {"pos2", "pos2"}}));
    });
    rows.emplace_back("ToDog_TalkWithMan", [](Garden& g, const Message& m) {
        Message talk = WithPoints("TalkWithMan", m, {{"posDog", "pos"}});
        talk.getVariables().setInt("arrow", ReadGardenValue<int>(m, "arrowDog"));
        g.SendToObject("Dog", talk);
    });

    // ---- purchases and household objects ------------------------------------
    for (const char* name : {"OpenHive", "CloseHive"})
        rows.emplace_back(name, [](Garden& g, const Message& m) {
            // An empty suffix means there is no hive name to build, so neither opening nor closing
            // is sent.
            const std::string suffix = g.GetPurchaseStyleSuffix(kHiveKind);
            if (suffix.empty())
                return;
            // "num" counts from 1; any int makes a name (none of them
            // overflows), and a name the ranch has not is skipped.
            const long long hive = static_cast<long long>(ReadGardenValue<int>(m, "num")) - 1;
            // The object names count from 0: "num" 3 gives "Hive2" plus the suffix. A missing
            // "num" reads 0 and gives "Hive-1" plus the suffix.
            g.SendToObject("Hive" + std::to_string(hive) + suffix,
                           Message(m.is("OpenHive") ? "HiveCoverOpen" : "HiveCoverClose"));
        });
    rows.emplace_back("StartSprinkler", [](Garden& g, const Message&) {
        const std::string suffix = g.GetPurchaseStyleSuffix(kSprinklerKind);
        if (suffix.empty())
            return;
        // The sprinkler's name carries the style suffix, but the Polivalka objects are plain
        // "Polivalka1" to "Polivalka6". They too stay untouched when the suffix is empty.
        g.SendToObject("Sprinkler" + suffix, Message("On"));
        for (int i = 1; i <= kPolivalkaCount; ++i)
            g.SendToObject("Polivalka" + std::to_string(i), Message("On"));
    });
    rows.emplace_back("LightOnWindow", [](Garden& g, const Message&) {
        Message light("LightOn");
        // The side is drawn once, before sending, so all the house objects get the same value;
        // "Left" is true when the draw gives 0.
        light.getVariables().setBool("Left", RandomInt(0, 2) == 0);
        g.SendToHouseObjects(light);
    });
    rows.emplace_back("LightOffWindow", [](Garden& g, const Message&) { g.SendToHouseObjects(Message("LightOff")); });
    for (const char* name : {"GetChair", "SitChair", "StandChair"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.SendToObject("Kreslo", m); });
    for (const char* name : {"GetGamak", "SitGamak", "StandGamak"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.SendToObject("Gamak", m); });
    rows.emplace_back("ClearPuddle", [](Garden& g, const Message&) {
        // These names count from 0: a puddleCount of 3 resets "GardenPuddle0" to "GardenPuddle2",
        // and 0 resets none.
        for (int i = 0; i < g.puddleCount; ++i)
            g.SendToObject("GardenPuddle" + std::to_string(i), Message("Reset"));
    });

    // ---- flying objects --------------------------------------------------------
    rows.emplace_back("StartShoot", [](Garden& g, const Message& m) {
        g.flyingObjects.push_back(new GardenStone(ToFPoint(ReadGardenValue<IPoint>(m, "posStart")),
                                                  ToFPoint(ReadGardenValue<IPoint>(m, "posStone")),
                                                  ToFPoint(ReadGardenValue<IPoint>(m, "posDrop")),
                                                  ReadGardenValue<std::string>(m, "whatHappend")));
    });
    rows.emplace_back("RogatkaHappend", [](Garden& g, const Message& m) {
        g.OnSlingshotHit(ReadGardenValue<std::string>(m, "whatHappend"), ReadGardenValue<IPoint>(m, "pos"));
    });
    rows.emplace_back("AddDart", [](Garden& g, const Message& m) {
        const float timeScale = ReadGardenValue<float>(m, "timeScale");
        // A scale of 0.5 gives 1.8. The test below is written as a negated "greater than" so that
        // NaN fails it too. An infinite scale would give a harmless-looking 0 here, hence its own
        // check, and a tiny one such as 1e-39 overflows to infinity, which the last check catches.
        const float second = 0.9f / timeScale;
        // The second factor divides by the first: a scale that is not a
        // positive, finite number (a missing one reads 0) throws no dart.
        if (!(timeScale > 0.0f) || !std::isfinite(timeScale) || !std::isfinite(second)) {
            appLog.Write("Garden: AddDart without a positive time scale, no dart", "Gray");
            return;
        }
        const IPoint at = ReadGardenValue<IPoint>(m, "pos");
        g.flyingObjects.push_back(
            new GardenDart(static_cast<float>(at.x), static_cast<float>(at.y), timeScale, second, false));
    });
    rows.emplace_back("DeleteDart", [](Garden& g, const Message&) {
        // One message ends one dart, the first in list order. The dart is told to finish but its
        // entry is not removed here, and returning at once means the list is not walked further
        // after the dart has reacted.
        for (std::size_t i = 0; i < g.flyingObjects.size(); ++i) {
            GardenObject* flying = g.flyingObjects[i];
            // Entries may be null, and stones share this list, so each object is asked what it is;
            // the answer comes back as text in the publisher field of the returned message.
            if (flying && flying->QueryState(Message("IsDart")).getPublisher() == "true") {
                flying->AcceptMessage(Message("Finish"));
                return;
            }
        }
    });

    // ---- butterflies -----------------------------------------------------------
    rows.emplace_back("PeopleCallButterfly", [](Garden& g, const Message& m) {
        const IPoint at = ReadGardenValue<IPoint>(m, "pos");
        const int index = g.FindNearestButterflyIndex(static_cast<float>(at.x), static_cast<float>(at.y));
        // An index outside the list, such as a negative one, counts as no butterfly found, and
        // nobody is called.
        if (index >= 0 && index < static_cast<int>(g.butterflies.size()))
            g.butterflies[static_cast<std::size_t>(index)].FlyToPoint(at, 1, false);
    });
    rows.emplace_back("PeopleScareButterfly", [](Garden& g, const Message&) {
        // All butterflies are told, not just the nearest; the loop takes them by reference so that
        // the real ones change and not copies.
        for (Butterfly& butterfly : g.butterflies)
            butterfly.CancelFlight(1);
    });
}

// Sends the message to every object named in the house specimen of the current level, which is how
// the window light reaches whichever house stands now.
void Garden::SendToHouseObjects(const Message& message)
{
    // The level is used as an index into the house's specimens. The checks run in order:
    // purchaseKinds must hold at least 20 kinds before entry 19 is touched, and a negative level
    // is turned away before it is compared with the number of specimens or cast to an unsigned
    // index.
    const int level = LevelOfKind(kHouseKind);
    if (kHouseKind >= static_cast<int>(purchaseKinds.size()) || level < 0 ||
        level >= static_cast<int>(purchaseKinds[kHouseKind].specimens.size()))
        return;
    // The names are copied, so the loop stays valid even if an object's reaction to the message
    // changes purchaseKinds.
    const std::vector<std::string> names = purchaseKinds[kHouseKind].specimens[static_cast<std::size_t>(level)];
    for (const std::string& name : names)
        SendToObject(name, message);
}
