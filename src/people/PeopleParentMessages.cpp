// The messages every person understands, and where the ranch's and the
// hub's business goes on to. Values are read by presence and kind: a value
// that is missing or of another kind reads as 0, false or (0, 0).
#include "people/PeopleParent.h"

#include "base/CrashReport.h"
#include "base/SoundCueTable.h"

#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <algorithm>

namespace {

// Receives a person's messages by name and either acts on them or passes them on to the ranch or
// the shop. Much of the work concerns objects: usableObjects remembers where each one lies,
// heldObject names the one in hand, and the ranch object's picture is moved to agree with both.
// Other branches hurry or clear talk and actions, or put a walk ahead of the queue. Names that
// match no branch are ignored without a report.
const IPoint kToolStore(203, 455);

template <class T>
T ReadValue(const Message& message, const std::string& name, const T& fallback)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found == values.end())
        return fallback;
    // The pointer form of boost::get yields null for another type instead of throwing, so a value
    // of the wrong kind ends in the fallback.
    const T* value = boost::get<T>(&found->second);
    return value ? *value : fallback;
}

GUI::Widget* FindWidget(const char* layerName, const char* widgetName)
{
    Core::GUIManager& manager = Core::guiManager();
    // The layer's existence is asked first; a null result lets ToRanch and ToShop log the lost
    // message.
    if (!manager.HasLayer(layerName))
        return nullptr;
    Layer* layer = manager.getLayer(layerName);
    return layer ? layer->getWidget(widgetName) : nullptr;
}

bool OneOf(const Message& message, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (message.publisher == n)
            return true;
    return false;
}

// Where a put-down object's picture goes for a person standing at `place`.
IPoint ObjectSpot(const IPoint& place, int direction)
{
    // A person at (203, 455) facing direction 1 gets the picture at (93, 360); directions from 5
    // up shift it ten units further left.
    return place + (direction < 5 ? IPoint(-110, -95) : IPoint(-120, -95));
}

} // namespace

void PeopleParent::ToRanch(const Message& message)
{
    if (GUI::Widget* garden = FindWidget("Garden", "Garden")) {
        garden->AcceptMessage(message);
        return;
    }
    // insert reports true for a new key only, so each undeliverable message name is logged once
    // per person, however often it is sent.
    if (reported.insert("ranch:" + message.publisher).second)
        appLog.Write(personName + ": no ranch scene for the message " + message.publisher, "red");
}

void PeopleParent::ToShop(const Message& message)
{
    if (GUI::Widget* shop = FindWidget("Shop", "Shop")) {
        shop->AcceptMessage(message);
        return;
    }
    if (reported.insert("shop:" + message.publisher).second)
        appLog.Write(personName + ": no widget Shop for the message " + message.publisher, "red");
}

void PeopleParent::AcceptMessage(const Message& message)
{
    if (message.is("TakeObject")) {
        const std::string& objectName = message.data;
        auto found = usableObjects.find(objectName);
        if (found == usableObjects.end()) {
            ReportAssertion("Assertion failed", "TakeObject: " + name + " has no such object: " + objectName,
                            "PeopleParent", __LINE__);
            return;
        }
        // An exact match works because ArriveAtWalkTarget leaves whole coordinates at the end of a
        // walk.
        if (GardenTrunc(x) == kToolStore.x && GardenTrunc(y) == kToolStore.y)
            cueSounds().PlaySample("DropObjectInStore");
        if (!heldObject.empty()) {
            ReportAssertion("Assertion failed", name + " already has this object in hand: " + heldObject,
                            "PeopleParent", __LINE__);
            // The object in hand goes back to where it was last put down.
            auto held = usableObjects.find(heldObject);
            // Taking the object that is already in hand skips this step, since its picture is
            // about to be hidden anyway.
            if (held != usableObjects.end() && held->second.object && held != found) {
                const IPoint spot = ObjectSpot(held->second.place, held->second.direction);
                held->second.object->x = static_cast<float>(spot.x);
                held->second.object->y = static_cast<float>(spot.y);
            }
        }
        heldObject = objectName;
        if (found->second.object)
            found->second.object->x = -500.0f;
        else
            ReportAssertion("Assertion failed", "TakeObject: no ranch object for " + objectName, "PeopleParent",
                            __LINE__);
    } else if (message.is("StartEnterYouName")) {
        Core::messageManager.putMessage(Message("AddFirstPlayer"));
    } else if (message.is("SkipCurrentPhrase")) {
        if (textBubbleState != 0 || talkQueue.empty())
            return;
        // The bubble's time is half a unit shorter than the item's, so this demands that the item
        // has run for more than one unit. An item of 4 has bubbleShowTime 3.5: with 3.2 left the
        // difference is 0.3 and the request is ignored, with 2.8 left it is 0.7 and the phrase is
        // skipped.
        if (!(bubbleShowTime - talkQueue.front().time > 0.5f))
            return;
        // Both clocks are moved to their end, so the next updates remove the item and close the
        // bubble in the usual way, with its closing animation.
        talkQueue.front().time = 0.0f;
        bubbleTime = bubbleShowTime;
        if (!actions.empty()) {
            // The current action is hurried and not removed, so its end messages stay with it. The
            // minimum keeps a count or time that is already lower.
            ActionRecord& first = actions.front();
            first.count = std::min(first.count, 1);
            first.time = std::min(first.time, 0.0f);
            first.endless = false;
            first.animSpeed = 2.0f;
        }
    } else if (message.is("Reset")) {
        talkQueue.clear();
        newPurchases.clear();
        talkBusy = false;
        // State 1 means hidden, so bubble and cloud vanish at once without closing.
        textBubbleState = 1;
        cloudState = 1;
    } else if (OneOf(message, {"Quest Command", "SetShowQuestHelp", "SetNotShowQuestHelp", "BenchStartAction",
                               "Script Quest Command", "Find Quest Item", "Use Quest Item", "PlayBuildSound",
                               "SetTalkActivePerson", "EndWaitPerson", "FinishQuest"})) {
        ToRanch(message);
    } else if (OneOf(message, {"StartEndGameDialog", "SetLockQuestTime", "EndHistoryMode"})) {
        ToShop(message);
    } else if (message.is("LightOnWindow")) {
        windowLight = true;
        ToRanch(message);
    } else if (message.is("LightOffWindow")) {
        windowLight = false;
        ToRanch(message);
    } else if (message.is("FinishOnlyCurAction")) {
        RestartFirstAction();
    } else if (message.is("DeleteLastBuyingPurchase")) {
        if (!newPurchases.empty())
            newPurchases.erase(newPurchases.begin());
    } else if (message.is("AddWalkToObjectAction")) {
        const std::string objectName = message.data;
        auto found = usableObjects.find(objectName);
        if (found == usableObjects.end()) {
            ReportAssertion("Assertion failed",
                            "AddWalkToObjectAction: " + name + " has no such object: " + objectName, "PeopleParent",
                            __LINE__);
            return;
        }
        const UsableObject target = found->second;
        // The waiting actions are set aside so that the walk lands at the front and back() below
        // is that walk; they are then put back behind it in their old order.
        std::vector<ActionRecord> later;
        later.swap(actions);
        queueChanged = true;
        startingAction = false;
        WalkTo(target.place, target.direction, 1.0f);
        // For these four names the walk is queued without a TakeObject at its end.
        if (objectName != "Leyka" && objectName != "Vedro" && objectName != "Box" && objectName != "Shovel")
            actions.back().endMessages.push_back(TimedMessage{Message("TakeObject", objectName), 0.0f});
        actions.insert(actions.end(), later.begin(), later.end());
    } else if (message.is("TakeSimpleObject")) {
        // No record is looked up and no picture moved, and DropSimpleObject clears the name in the
        // same plain way.
        heldObject = message.data;
    } else if (message.is("DropObject")) {
        if (heldObject.empty())
            return;
        IPoint pos = ReadValue(message, "pos", IPoint(0, 0));
        int arrow = ReadValue(message, "arrow", 0);
        IPoint posObj = ReadValue(message, "posObj", IPoint(0, 0));
        // A negative x asks for the object to be put down where the person stands. A missing pos
        // reads as (0, 0) and does not count as such a request.
        if (pos.x < 0) {
            pos = IPoint(GardenTrunc(x + 0.5f), GardenTrunc(y + 0.5f));
            arrow = direction;
            posObj = ObjectSpot(pos, direction);
        }
        auto found = usableObjects.find(heldObject);
        if (found == usableObjects.end()) {
            ReportAssertion("Assertion failed", "DropObject: " + name + " has no such object: " + heldObject,
                            "PeopleParent", __LINE__);
            // The hand is emptied even for an unknown object, so the next TakeObject does not find
            // it still occupied.
            heldObject.clear();
            return;
        }
        found->second.place = pos;
        found->second.direction = arrow;
        if (GardenObject* object = found->second.object) {
            object->x = static_cast<float>(posObj.x);
            object->y = static_cast<float>(posObj.y);
            Message project("SetProject");
            project.getVariables().setInt("arrow", 1);
            project.getVariables().setBool("mirror", arrow > 4);
            object->AcceptMessage(project);
        } else {
            ReportAssertion("Assertion failed", "DropObject: no ranch object for " + heldObject, "PeopleParent",
                            __LINE__);
        }
        heldObject.clear();
    } else if (message.is("DropSimpleObject")) {
        heldObject.clear();
    } else if (message.is("ActiveTalkText")) {
        RunActiveTalk(message.data);
        // The zero step gives the newly queued phrase a chance to begin now, without using up any
        // time.
        ExecuteCurrentAction(0.0f);
    } else if (message.is("ClearAction")) {
        FastFinishCurrentBehaviuor(false);
    } else if (message.is("FinishDialog")) {
        if (dialogSide != 0) {
            // Cleared first for the same reason as in SetInDialog: the bubble must close as
            // outside a dialogue.
            dialogSide = 0;
            StandUp();
        }
    } else if (message.is("AddTestAnim")) {
        if (animations.empty())
            return;
        // Steps through the animations in key order and wraps round after the last; the empty map
        // was turned away above, so begin() is a real entry.
        auto next = animations.upper_bound(specialAnimName);
        if (next == animations.end())
            next = animations.begin();
        specialAnimName = next->first;
    }
}
