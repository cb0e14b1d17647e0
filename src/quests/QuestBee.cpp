/*
 * Drives a bee that moves at random inside a box until the player uses the right item on it.
 * NextAction picks an action and sets its start, end and duration; Update advances actionTime,
 * places the bee by the share that has passed and asks for the next action when that share reaches
 * 1. A match in MouseUp starts the chase, and the mode goes from Seated through Chased to Gone.
 * The bees share the static seatedCount, and the one that uses it up finishes the task.
 */
#include "quests/QuestBee.h"

#include "quests/QuestController.h"

#include "base/GameSounds.h"

#include "core/Log.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cmath>

namespace {

// Used as the sine of this times q, which is 0 at both ends of an action and 1 halfway, so the
// added arcs leave the start and end points untouched.
const float kQuestBeeTurn = 3.14159265358979f;

// Draws from 0 to 32767 give values from 0 up to, but not including, 1.
float QuestBeeRand() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// The ranch scene (the widget "Garden" of the layer "Garden"), or null.
GUI::Widget* BeeRanch()
{
    Core::GUIManager& manager = Core::guiManager();
    Layer* layer = manager.HasLayer("Garden") ? manager.getLayer("Garden") : nullptr;
    return layer ? layer->getWidget("Garden") : nullptr;
}

// False only when the area or the node is missing, and corner is then left as it was. A node with
// a bad coordinate still succeeds: an x of 250000 is read as 0.
bool ReadBeeCorner(const GardenXmlNode* area, const char* name, Vector3& corner)
{
    const GardenXmlNode* node = area ? area->first_node(name) : nullptr;
    if (!node)
        return false;
    // Far beyond any screen, a corner is of no use and its arithmetic
    // would overflow: such values count as 0.
    auto coordinate = [&](const char* attribute) {
        const float value = GardenFloatAttribute(node, attribute, 0.0f);
        return std::isfinite(value) && std::fabs(value) <= 100000.0f ? value : 0.0f;
    };
    corner = Vector3(coordinate("x"), coordinate("y"), 0.0f);
    return true;
}

} // namespace

int QuestBee::seatedCount = 5;

QuestBee::QuestBee(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                   QuestController* owner)
    : QuestItemAura(element, itemName, script, owner)
{
    body.LoadTextures();
    const GardenXmlNode* area = element ? element->first_node("bee_attributes") : nullptr;
    const bool first = ReadBeeCorner(area, "pos0", corner0);
    const bool second = ReadBeeCorner(area, "pos1", corner1);
    if (!first || !second) {
        // Once per quest, however many bees lack it.
        if (!controller || controller->FirstReport("QuestBee:area"))
            appLog.Write("QuestBee: " + itemName + " has no bee_attributes with pos0 and pos1; it sits at (0, 0)",
                         "Gray");
        if (!first)
            corner0 = Vector3();
        if (!second)
            corner1 = first ? corner0 : Vector3();
    }
    from = RandomAreaPoint();
    position = from;
    to = RandomAreaPoint();
    x = position.x;
    y = position.y;
    previousX = position.x;
    // Every new bee sets the shared count back to 5, so the bees of a task have to exist before
    // the first is chased off.
    seatedCount = 5;
    NextAction(false);
    SendToHub(Message("HiveStopForQuest"));
}

QuestBee::~QuestBee() = default;

Vector3 QuestBee::RandomAreaPoint() const { return RandomPointInBox(corner0, corner1); }

// The share of the action that has passed, for example 0.5 after 2 of 4. It is not capped at 1; an
// action without length counts as finished, which avoids a division by zero.
float QuestBee::Progress() const
{
    if (actionTime < 0.0f)
        return 0.0f;
    return actionDuration > 0.0f ? actionTime / actionDuration : 1.0f;
}

// Copies the bee's own position into the item's fields, which Draw uses. yBound depends on y and
// z, so it has to follow each move.
void QuestBee::Place()
{
    x = position.x;
    y = position.y;
    yBound = position.z - position.y;
}

void QuestBee::NextAction(bool chased)
{
    if (chased) {
        mode = Chased;
        body.SetShowFlag(false);
        from = position;
        to = Vector3(385.0f + 665.0f * QuestBeeRand(), -100.0f, 0.0f);
        actionTime = 0.0f;
        // Dividing by 140 keeps the average speed the same whatever the distance: a way of 700
        // takes 5.
        actionDuration = (to - from).Length() / 140.0f;
        arcHeight = 100.0f + 50.0f * QuestBeeRand();
        gameSounds().PlaySample("quest4_items_chase_bee", false);
        return;
    }
    const int k = static_cast<int>(3.0f * QuestBeeRand());
    // The draw is cut into thirds: 0.2 gives 0 and a hop, 0.5 gives 1 and a rest, 0.9 gives 2 and
    // a crawl.
    action = k == 0 ? Hop : k == 1 ? Rest : Crawl;
    eye.SetBlinkMode(static_cast<int>(10.0f * QuestBeeRand()) < 6, 0);
    actionTime = 0.0f;
    switch (action) {
    case Rest:
        body.SetShowFlag(true);
        actionDuration = 10.0f + 20.0f * QuestBeeRand();
        // Where it sits still for a while: a fed run aims its click there.
        appLog.WriteBlack("QuestBee: " + name + " rests at (" + std::to_string(GardenTrunc(position.x)) + ", " +
                          std::to_string(GardenTrunc(position.y)) + ")");
        break;
    case Hop:
        actionDuration = RandomFloat(3.0f, 5.0f);
        // The next way starts at the old goal, not at position, because the last placing of a
        // movement stops a little short of it.
        from = to;
        to = RandomAreaPoint();
        arcHeight = RandomFloat(10.0f, 50.0f);
        body.SetShowFlag(false);
        eye.SetLookMode(from, to, 1);
        body.SetStateDelay(2.0f);
        break;
    default:
        actionDuration = RandomFloat(3.0f, 5.0f);
        from = to;
        to = RandomAreaPoint();
        eye.SetBlinkMode(RandomInt(0, 10) < 6, 0);
        body.SetShowFlag(true);
        eye.SetLookMode(from, to, 1);
        body.SetStateDelay(0.0f);
        swayFrequency = RandomFloat(2.0f, 7.0f);
        break;
    }
}

void QuestBee::Update(float dt)
{
    QuestItemAura::Update(dt);
    if (mode == Gone)
        return;
    actionTime += dt;
    const float q = Progress();
    if (mode == Chased) {
        if (q < 1.0f) {
            rotation += (0.0f - rotation) * q;
            position = LerpVector3(from, to, ease(q, 0.2f, 0.2f));
            position.y += std::sin(kQuestBeeTurn * q) * arcHeight;
            Place();
        } else {
            mode = Gone;
        }
    } else {
        legsTime += dt;
        if (q >= 1.0f) {
            NextAction(false);
        } else if (action == Crawl) {
            position = LerpVector3(from, to, ease(q, 0.2f, 0.2f));
            const Vector3 before = LerpVector3(from, to, ease(q - dt, 0.2f, 0.2f));
            body.UpdateAnimation((position - before).Length() / 40.0f);
            const float w = swayFrequency * (legsTime + 1.0f);
            const float arc = std::sin(kQuestBeeTurn * q);
            position.y += std::sin(w) * arc;
            // A quick sway tilts less: swayFrequency 2 allows up to 5, 7 about 1.4. The arc factor
            // levels the bee at both ends.
            rotation = std::cos(w) * (10.0f / swayFrequency) * arc;
            // legsTime also runs during hops and rests, so a crawl may flip the flag in its first
            // update. The flag then stays set for 8 to 15 and cleared for 0.3 to 0.7.
            if (legsTime > legsDuration) {
                const bool shown = !body.GetShowFlag();
                body.SetShowFlag(shown);
                legsTime = 0.0f;
                legsDuration = shown ? RandomFloat(8.0f, 15.0f) : RandomFloat(0.3f, 0.7f);
            }
            Place();
        } else if (action == Hop) {
            position = LerpVector3(from, to, ease(q, 0.2f, 0.2f));
            const float w = std::sin(1.4f * legsTime + 0.22f) * std::sin(legsTime) * 40.0f;
            const float arc = std::sin(kQuestBeeTurn * q);
            position.x += arc * w;
            position.y += arc * arcHeight;
            // z falls by what y gains, so yBound drops by twice the arc.
            position.z -= arc * arcHeight;
            Place();
        }
    }
    body.Update(dt, previousX, position.x);
    eye.Update(dt, position);
    previousX = position.x;
}

void QuestBee::Draw()
{
    if (mode == Gone)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), rotation);
    body.Draw();
    eye.Draw(body.GetWingOpen());
    renderDevice.PopMatrix();
}

void QuestBee::MouseMove(const IPoint& point)
{
    QuestItemAura::MouseMove(point);
    mouseOver = HitTestPixel(point);
}

bool QuestBee::HitTestPixel(const IPoint& point)
{
    const Vector3 centre = position + Vector3(23.0f, -20.0f, 0.0f);
    return (centre - Vector3(static_cast<float>(point.x), static_cast<float>(point.y), 0.0f)).Length() < 30.0f;
}

IRect QuestBee::HitBox()
{
    const float cx = position.x + 23.0f, cy = position.y - 20.0f;
    // A float outside the int range must not be converted, so such a position gives an empty box.
    if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > 1.0e8f || std::fabs(cy) > 1.0e8f)
        return IRect(0, 0, 0, 0);
    // The circle of HitTestPixel with a margin: for cx 100.5 the box runs from 69 to 132, the
    // circle from 70.5 to 130.5.
    return IRect(static_cast<int>(std::floor(cx)) - 31, static_cast<int>(std::floor(cy)) - 31, 63, 63);
}

IPoint QuestBee::GetHintPoint()
{
    return IPoint(GardenTrunc(position.x + 15.0f), GardenTrunc(position.y + 15.0f));
}

bool QuestBee::IsShown() const { return showState == "SHOW" && showProgress == 1.0f && mode != Gone; }

void QuestBee::SaveState(TiXmlElement* element)
{
    QuestItemAura::SaveState(element);
    if (element)
        element->SetAttribute("seat_bee_count", std::to_string(seatedCount));
}

void QuestBee::MouseUp(const IPoint&)
{
    // Cleared before any check, so a click that does nothing still ends the press.
    pressed = false;
    const Message held = QueryActiveItem();
    if (!held.is("Have Active Item") || !mouseOver || useMessages.empty() || mode == Chased)
        return;
    const std::string item = held.getData();
    if (!useMessages.front().Matches(item))
        return;

    NextAction(true);
    --seatedCount;
    appLog.WriteBlack("QuestBee: " + name + " is chased off; " + std::to_string(seatedCount) + " still sit");
    // Up to here nothing has marked the item as used, so the earlier bees fly off without spending
    // it.
    if (seatedCount > 0)
        return;

    // The last seated bee is gone: the task is done.
    SendToHub(Message("ItemUsed", item));
    SendPersMessage(item, name, false, true);
    if (controller)
        controller->SetItemStatus(item, "used");
    RunUseMessage(0);
    // Asked again because RunUseMessage may have used up the last step; the list was not empty
    // above.
    if (useMessages.empty() && controller)
        controller->SetItemStatus(name, "useall");
    if (playSample)
        gameSounds().PlaySample("quest_item_aura", false);
    SendToHub(Message("HiveQuestEnd"));
    Message open("OpenHive");
    open.getVariables().setInt("num", 1);
    if (GUI::Widget* ranch = BeeRanch()) {
        ranch->AcceptMessage(open);
    } else if (!controller || controller->FirstReport("QuestBee:ranch")) {
        appLog.Write("QuestBee: no ranch scene to open the hive for", "Gray");
    }
}

QuestItem* CreateQuestBee(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                          QuestController* controller)
{
    return new QuestBee(element, name, scriptName, controller);
}
