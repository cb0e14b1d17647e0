// The ranch hand's walks: every walk into or out of the barn goes through
// its door with the door animation; he walks to the tools and goods to take
// them and carries them to their drop points; he waters with the can; and
// he goes into the house.
#include "people/LittlePeople.h"
#include "people/MessageValues.h"

#include "base/CrashReport.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "core/Random.h"

namespace {

// The barn: his position inside, and a walk target inside.
bool InBarn(float px, float py) { return px < 225.0f && py > 290.0f && py < 435.0f; }
// The whole-number form of InBarn: x <= 224 matches x < 225, and y from 291 to 434 matches 290 < y
// < 435. The two must be changed together, because CheckWalkThrowSaray compares their answers to
// see whether a walk crosses the wall.
bool TargetInBarn(const IPoint& p) { return p.x <= 224 && p.y >= 291 && p.y <= 434; }

// The block of walk-grid cells in the doorway; (-1, -1) is no cell at all.
bool InDoorway(const IPoint& cell) { return cell.x >= 30 && cell.x <= 43 && cell.y >= 57 && cell.y <= 62; }

// By the limits above, kLeaveDoor lies inside the barn, while kEnterDoor (y 443) and kPastDoor lie
// outside.
const IPoint kLeaveDoor(76, 414);
const IPoint kEnterDoor(134, 443);
const IPoint kPastDoor(249, 488);
// A marker, not a spot to walk to: it stays in the drop message when no point was found.
const IPoint kDropAtFeet(-500, 0);
const IPoint kOtherThingsPlace(490, 711);
const IPoint kHouseDoor(512, 722);

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "LittlePeople", line); }

// A draw in [0, 1).
float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// Truncation keeps the result below count: with 5 entries a draw of 0.99 gives 4.95 and so index
// 4. A count of 0 also gives 0, so callers must not index an empty list with it.
int DrawIndex(std::size_t count) { return static_cast<int>(Draw01() * static_cast<float>(count)); }

} // namespace

// Queues the ordinary walk and hangs the barn check on its start. The check needs his position
// when the walk begins, which earlier queued actions may still change.
void LittlePeople::WalkTo(const IPoint& point, int walkDirection, float speed)
{
    PeopleParent::WalkTo(point, walkDirection, speed);
    AddStartMessageToLastAction(Message("CheckWalkThrowSaray"));
}

// Turns a walk that crosses the barn wall into a walk to the door and packs the original goal into
// an EnterDoor message, which OnEnterDoor unpacks. From (100, 350) to (490, 711) he first goes to
// (76, 414) in direction 5, with "In" false.
void LittlePeople::CheckWalkThrowSaray()
{
    if (actions.empty() || actions.front().type != 2) {
        Report("Check walk throw saray, but not go", __LINE__);
        return;
    }
    ActionRecord& walk = actions.front();
    const bool inside = InBarn(x, y);
    if (inside == TargetInBarn(walk.target))
        return;
    // A walk that starts or ends in the doorway cells is left as it is.
    if (InDoorway(FindNearestCell(walk.target)) ||
        InDoorway(FindNearestCell(IPoint(static_cast<int>(x), static_cast<int>(y)))))
        return;
    // The message must be filled before the target and direction are overwritten below, or the
    // original goal would be lost.
    Message door("EnterDoor");
    door.getVariables().setInt("arrow", walk.direction);
    door.getVariables().setPoint("dest", walk.target);
    door.getVariables().setFloat("speed", walk.walkSpeed);
    door.getVariables().setBool("In", !inside);
    walk.target = inside ? kLeaveDoor : kEnterDoor;
    walk.direction = inside ? 5 : 1;
    // The walk's own end messages are due at the real goal, not at the door. They wait here until
    // OnEnterDoor moves them to the final walk.
    savedEndMessages = walk.endMessages;
    walk.endMessages.assign(1, TimedMessage{door, 0.0f});
}

void LittlePeople::OnEnterDoor(const Message& message)
{
    const IPoint dest = MessageValue(message, "dest", IPoint(0, 0));
    const int arrow = MessageValue(message, "arrow", 0);
    const bool in = MessageValue(message, "In", false);
    const float speed = MessageValue(message, "speed", 0.0f);

    startingAction = false;
    std::vector<ActionRecord> rest;
    // The queue is set aside so that the new actions land in front. On the way out this gives the
    // door animation, the walk to kPastDoor, the walk to dest, then the rest; on the way in the
    // kPastDoor step is absent.
    rest.swap(actions);
    queueChanged = true;
    if (in) {
        AddAnimByCountAction("Vurir_EnterDoor1", 1.0f, 1, false);
    } else {
        AddAnimByCountAction("Vurir_EnterDoor5", 1.0f, 1, false);
        PeopleParent::WalkTo(kPastDoor, -1, speed);
    }
    // The base version is called directly, so this walk does not get another barn check.
    PeopleParent::WalkTo(dest, arrow, speed);
    // Has to come before the rest is appended, while the last action is still the walk to dest.
    actions.back().endMessages = savedEndMessages;
    savedEndMessages.clear();
    actions.insert(actions.end(), rest.begin(), rest.end());
}

void LittlePeople::StartFirstAction()
{
    PeopleParent::StartFirstAction();
    if (actions.empty() || actions.front().type != 6)
        return;
    // On the way in he is moved as the animation starts: from kEnterDoor (134, 443) to (84, 418),
    // which InBarn counts as inside. On the way out the opposite shift waits for OnActionFinished.
    if (currentAnim == "Vurir_EnterDoor1") {
        x -= 50.0f;
        y -= 25.0f;
        yBound += 25.0f;
    } else if (currentAnim == "Vurir_EnterDoor5") {
        yBound += 25.0f;
    } else if (currentAnim == "Watercan1" || currentAnim == "Watercan7") {
        ActionRecord& watering = actions.front();
        // Added when watering really begins, in the same step that starts the particles, so a
        // watering still in the queue carries no such message.
        watering.endMessages.push_back(TimedMessage{Message("FinishWatercan"), 0.0f});
        yBound = watering.wateringYBound;
        watercanParticles.Start();
    }
}

void LittlePeople::OnActionFinished(const std::string& animation)
{
    if (animation == "Vurir_EnterDoor5") {
        // From kLeaveDoor (76, 414) this puts him at (126, 439), just outside the barn's limit of
        // y 435.
        x += 50.0f;
        y += 25.0f;
        yBound -= 25.0f;
    } else if (animation == "Vurir_EnterDoor1") {
        yBound += 25.0f;
    }
}

// ---- taking and putting down -----------------------------------------------------------------

int LittlePeople::FindNearestArrowPoint(std::vector<ArrowPoint> points)
{
    // Distances are compared squared, so this start value is a range of about 3162 units; points
    // farther off are not chosen. Of equally near points the first wins.
    float best = 10000000.0f;
    int found = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float dx = static_cast<float>(points[i].position.x) - x;
        const float dy = static_cast<float>(points[i].position.y) - y;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    if (found < 0) {
        Report("No eny point with arrow", __LINE__);
        // 0 is no valid index into an empty list, so callers must make sure the list has points.
        return 0;
    }
    return found;
}

bool LittlePeople::IsOnOtherPoint(int px, int py) const
{
    for (const ArrowPoint& point : otherDropPoints)
        if (point.position.x == px && point.position.y == py)
            return true;
    return false;
}

void LittlePeople::OnWalkToObject(const std::string& objectName)
{
    auto found = usableObjects.find(objectName);
    if (found == usableObjects.end()) {
        Report("Vurir hasn't Such Object: " + objectName, __LINE__);
        return;
    }
    IPoint place = found->second.place;
    const int arrow = found->second.direction;
    // If the object's place is exactly one of the common points, he goes to whichever of them is
    // nearest to him now. The match also proves that the list is not empty.
    if (IsOnOtherPoint(place.x, place.y))
        place = otherDropPoints[static_cast<std::size_t>(FindNearestArrowPoint(otherDropPoints))].position;
    startingAction = false;
    std::vector<ActionRecord> rest;
    rest.swap(actions);
    queueChanged = true;
    WalkTo(place, arrow, 1.0f);
    // The four tools named here get no TakeObject message from this method. For other things it
    // goes on the walk just added, so this must precede the return of the old queue.
    if (objectName != "Leyka" && objectName != "Vedro" && objectName != "Box" && objectName != "Shovel")
        actions.back().endMessages.push_back(TimedMessage{Message("TakeObject", objectName), 0.0f});
    actions.insert(actions.end(), rest.begin(), rest.end());
}

// Picks a place by the kind of thing, queues the walk or animation and hangs the DropObject
// message on the last action, so the thing is put down when that action ends.
void LittlePeople::AddDropActionInPoint(const std::string& objectName, const std::string& pointName, float speed)
{
    if (!usableObjects.count(objectName))
        Report("Vurir hasn't Such Object: " + objectName, __LINE__);
    IPoint place = kDropAtFeet;
    int arrow = 1;
    // A list without points is reported; the thing is then put down where
    // he stands.
    auto nearest = [this](const std::vector<ArrowPoint>& list, ArrowPoint& out) {
        // Called before the test for empty on purpose: that call makes the report.
        const int i = FindNearestArrowPoint(list);
        if (list.empty())
            return false;
        out = list[static_cast<std::size_t>(i)];
        return true;
    };
    const int kind = objectName == "Leyka" ? 0 : objectName == "Vedro" ? 1 : objectName == "Box" ? 2 : -1;
    if (kind >= 0) {
        std::vector<ArrowPoint> list;
        auto named = dropPoints[kind].find(pointName);
        if (named != dropPoints[kind].end())
            list = named->second;
        ArrowPoint point;
        if (nearest(list, point)) {
            place = point.position;
            arrow = point.arrow;
            WalkTo(place, arrow, speed);
        }
        // The arrow is part of the animation's name: 7 for "Leyka" gives "TakeLeyka7". Without a
        // point it keeps its starting value of 1.
        AddReversedAnimAction("Take" + objectName + std::to_string(arrow), 1.0f, 1, false);
    } else if (objectName == "Shovel") {
        // If the last queued action is digging, he needs no walk and only the shovel animation is
        // added. In both cases the message carries (-1, -1) as its place.
        const bool digging = !actions.empty() && (actions.back().name == "Shovel" ||
                                                  actions.back().name == "Shovel1" ||
                                                  actions.back().name == "Shovel7");
        ArrowPoint point;
        if (digging)
            AddAnimByCountAction("TakeShovel", 1.0f, 1, false);
        else if (nearest(otherDropPoints, point))
            WalkTo(point.position, 1, speed);
        place = IPoint(-1, -1);
    } else if (objectName == "Honey") {
        ArrowPoint point;
        if (nearest(otherDropPoints, point)) {
            WalkTo(point.position, 1, speed);
            place = point.position;
        }
    } else {
        WalkTo(kOtherThingsPlace, 1, speed);
    }
    Message drop("DropObject", objectName);
    drop.getVariables().setPoint("pos", place);
    drop.getVariables().setPoint("posObj", place + IPoint(-110, -95));
    drop.getVariables().setInt("arrow", arrow);
    // Must come before the pause below, or the message would hang on the pause.
    LastAction().endMessages.push_back(TimedMessage{drop, 0.0f});
    // The pause lies in [0, 2): a draw of 0.6 gives 1.2, while draws under 0.25 fall below 0.5 and
    // add none.
    const float r = Draw01() * 2.0f;
    if (r >= 0.5f)
        Wait(r);
}

// ---- watering ------------------------------------------------------------------------------------

void LittlePeople::RunWatercan(const std::string& objectName, int pointIndex)
{
    const std::vector<WateringPosition>* group = nullptr;
    if (!objectName.empty()) {
        for (const auto& candidate : wateringGroups)
            if (!candidate.empty() && candidate.front().objectName == objectName) {
                group = &candidate;
                break;
            }
        if (!group) {
            Report("Vurir hasn't such watercan object, as: " + objectName, __LINE__);
            return;
        }
    } else {
        // Swaps random pairs, as many times as there are groups, and then takes the first group
        // whose object is active. The stored order itself changes; named lookups go by name.
        const std::size_t count = wateringGroups.size();
        for (std::size_t i = 0; i < count; ++i) {
            const int a = DrawIndex(count);
            const int b = DrawIndex(count);
            std::swap(wateringGroups[static_cast<std::size_t>(a)], wateringGroups[static_cast<std::size_t>(b)]);
        }
        for (const auto& candidate : wateringGroups)
            if (!candidate.empty() && gardenInstance && gardenInstance->IsObjectActive(candidate.front().objectName)) {
                group = &candidate;
                break;
            }
        if (!group) {
            Report("Vurir hasn't eny watercan object on screen", __LINE__);
            return;
        }
    }
    // An index of -1 asks for a random position; any other value is checked against the group's
    // size.
    const int index = pointIndex == -1 ? DrawIndex(group->size()) : pointIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= group->size()) {
        Report("Vurir hasn't watercan point " + std::to_string(pointIndex) + " for " + group->front().objectName,
               __LINE__);
        return;
    }
    const WateringPosition position = (*group)[static_cast<std::size_t>(index)];
    ShowDream("LeykaDream");
    AddTakeAction("Leyka");
    // The directions 7 and 1 correspond to the animation names "Watercan7" and "Watercan1" that
    // StartFirstAction looks for.
    WalkTo(position.position, position.leftToRight ? 7 : 1, 1.0f);
    AddAnimByCountAction("StayToWatercan", 1.0f, 1, false);
    // Truncating a draw times 3 gives 0, 1 or 2, so the animation is played two to four times.
    AddAnimByCountAction("Watercan", 1.0f, 2 + static_cast<int>(Draw01() * 3.0f), false);
    AddReversedAnimAction("StayToWatercan", 1.0f, 1, false);
    AddDropAction("Leyka");
}

// ---- the house --------------------------------------------------------------------------------------

void LittlePeople::PutInHouse(float time)
{
    FastFinishCurrentBehaviuor(true);
    SetPosition(kHouseDoor);
    // The two waits add up to time, which should be at least 0.5. With 10 the light goes on at the
    // start and off after 9.5, as each message belongs to the start of its wait.
    Wait(time - 0.5f);
    AddStartMessageToLastAction(Message("LightOnWindow"));
    Wait(0.5f);
    AddStartMessageToLastAction(Message("LightOffWindow"));
    // Called at once, while the two waits are only queued.
    CallLuaFunctionWithString("LP_AfterAction", "House");
}
