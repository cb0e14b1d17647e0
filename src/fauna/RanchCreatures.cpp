#include "fauna/RanchCreatures.h"

#include "ranch/GardenObjects.h"

#include "core/Log.h"
#include "core/Random.h"

#include <rapidxml.hpp>

#include <algorithm>

namespace {

bool IsStartPointName(const std::string& name) { return name == "StartPointLeft" || name == "StartPointRight"; }

// The four lines just outside the 1024 by 768 view that butterflies come
// from and leave by.
const Vector3 kEdgeStarts[4] = {Vector3(-100, 0, -1000), Vector3(0, 780, -1000), Vector3(1040, 0, -1000),
                                Vector3(0, -50, -1000)};
const Vector3 kEdgeEnds[4] = {Vector3(-10, 768, -1000), Vector3(1024, 780, -1000), Vector3(1100, 768, -1000),
                              Vector3(1024, -10, -1000)};

float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

} // namespace

// ---- point sets --------------------------------------------------------------------------

void CreaturePoints::LoadFromXml(const rapidxml::xml_node<char>* element)
{
    sets.clear();
    for (const rapidxml::xml_node<char>* node = element->first_node("Points"); node;
         node = node->next_sibling("Points")) {
        sets.emplace_back();
        sets.back().LoadFromXml(node);
    }
    std::stable_sort(sets.begin(), sets.end(),
                     [](const PurchasePoints& a, const PurchasePoints& b) { return a.number < b.number; });
}

void CreaturePoints::ResetVariants(bool enabled)
{
    for (PurchasePoints& set : sets) {
        set.enabled = enabled;
        set.currentVariant = 0;
    }
}

void CreaturePoints::MarkStartPoints(const std::string& name, int variant)
{
    for (PurchasePoints& set : sets) {
        if (IsStartPointName(set.name)) {
            set.enabled = true;
            set.currentVariant = 0;
        }
        if (set.name == name) {
            set.enabled = true;
            set.currentVariant = variant;
        }
    }
}

// ---- butterflies ---------------------------------------------------------------------------

Butterfly::Butterfly(const std::string& n, CreaturePoints* sets) : name(n), points(sets) {}
void Butterfly::Update(float) {}
void Butterfly::SetAlpha(float value) { alpha = value; }
GardenObject* Butterfly::Object() { return nullptr; }

const PurchasePoints* Butterfly::CurrentSet() const
{
    if (!points || currentSet < 0 || currentSet >= points->Count())
        return nullptr;
    return &points->At(currentSet);
}

void Butterfly::Respawn()
{
    const int available = points ? std::min(points->Count(), 6) : 0;
    currentSet = available > 0 ? static_cast<int>(Draw01() * static_cast<float>(available)) : -1;
    const int line = std::min(static_cast<int>(Draw01() * 4.0f), 3);
    const float t = Draw01();
    const Vector3& a = kEdgeStarts[line];
    const Vector3& b = kEdgeEnds[line];
    x = a.x + (b.x - a.x) * t;
    y = a.y + (b.y - a.y) * t;
    z = a.z + (b.z - a.z) * t;
    progress = 1.0f;
    state = Resting;
    restTimer = 10.0f * Draw01();
}

void Butterfly::OnPointName(const std::string& setName)
{
    const PurchasePoints* set = CurrentSet();
    if (!set || set->name != setName)
        return;
    progress = 0.0f;
    restTimer = 0.0f;
    state = Resting;
}

void Butterfly::StartFlight()
{
    progress = 0.0f;
    fleeing = true;
    state = TakingOff;
}

void Butterfly::ResetTarget()
{
    progress = 0.0f;
    fleeing = false;
    restTimer = 0.0f;
    state = Resting;
}

void Butterfly::StopAtPosition()
{
    state = Resting;
    ordered = false;
    fleeing = false;
    restTimer = 0.0f;
}

// ---- birds and bees -------------------------------------------------------------------------

void BirdFlock::LoadFromXml(const rapidxml::xml_node<char>*, CreaturePoints* sets, std::vector<GardenObject*>* boxes)
{
    points = sets;
    mailBoxes = boxes;
}

void BirdFlock::Update(float) {}
void BirdFlock::SetAlpha(float) {}
bool BirdFlock::IsUnderMouse() { return false; }

void BeeSwarm::LoadFromXml(const rapidxml::xml_node<char>*, CreaturePoints* sets)
{
    points = sets;
    changedSets.clear();
}

void BeeSwarm::Update(float) {}
void BeeSwarm::AcceptMessage(const Message&) {}
void BeeSwarm::SendMessageToBees(const std::string& setName) { changedSets.push_back(setName); }

void SendChickenToCoop(std::vector<GardenObject*>&) {}

void Butterfly::MouseMove(const IPoint&) {}

void BirdFlock::SetFlagForObject(int flag, int group) { groupFlags.push_back(std::make_pair(flag, group)); }

void BirdFlock::SendMessage(const std::string& setName, int flag) { setMessages.push_back(std::make_pair(setName, flag)); }

void BeeSwarm::MouseMove(const IPoint&) {}

// ---- called flights and clicks on birds ------------------------------------------------------

void Butterfly::FlyToPoint(const IPoint& point, int flag, bool)
{
    if (calledFlag != 0)
        return;
    calledFlag = flag;
    calledPoint = point;
    ordered = true;
    appLog.Write(name + ": FlyToPoint " + std::to_string(point.x) + " " + std::to_string(point.y), "Gray");
}

void Butterfly::CancelFlight(int flag)
{
    if (calledFlag == 0 || calledFlag != flag)
        return;
    calledFlag = 0;
    ordered = false;
    appLog.Write(name + ": CancelFlight", "Gray");
}

bool BirdFlock::MouseDown(const IPoint& point)
{
    for (GardenObject* bird : birds)
        if (bird && bird->IsActive() && bird->HitTest(point))
            return true;
    return false;
}

// ---- the letter bird ------------------------------------------------------------------------

void BirdFlock::StartLetterBird()
{
    ++letterBirdRequests;
    // The flock's birds sit and fly once they are made; until then none sits.
    appLog.Write("BirdFlock: no sitting bird brings the letter", "Gray");
}
