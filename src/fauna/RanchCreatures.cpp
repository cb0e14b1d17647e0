/*
 * Keeps the point sets in one list sorted by Number and picks from it where a creature starts,
 * perches or goes next. A set's position in the sorted list is its handle: the queries take it and
 * the sets' otherPurchases hold it, so reordering the list after loading would break the links.
 * The variant methods decide which sets are available, which filters the choice of hives and
 * linked sets but not that of start points. Lookups by position go through Find, so -1 can be
 * passed on as "no set". The bee swarm borrows the same list.
 */
#include "fauna/RanchCreatures.h"

#include "ranch/GardenObjects.h"

#include "core/Log.h"
#include "core/Random.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>

namespace {

bool IsStartPointName(const std::string& name) { return name == "StartPointLeft" || name == "StartPointRight"; }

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
    // Links count positions after this sort, not Numbers: sets numbered 7, 3, 7 end up as 3, 7, 7,
    // and a link of 1 means the first 7.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const PurchasePoints& a, const PurchasePoints& b) { return a.number < b.number; });
    int outside = 0;
    for (const PurchasePoints& set : sets)
        for (int other : set.otherPurchases)
            outside += other < 0 || other >= Count();
    // The bad links are only reported and stay in their sets; Find gives null for them, so the
    // choosers pass them over.
    if (outside > 0)
        appLog.WriteError("CreaturePoints", std::to_string(outside) +
                                                " linked-set number(s) name no set of the list; they are never taken");
}

void CreaturePoints::SaveToXml(TiXmlElement* parent) const
{
    for (const PurchasePoints& set : sets)
        set.SaveToXml(parent);
}

void CreaturePoints::MarkStartPointsByName(int variant)
{
    for (PurchasePoints& set : sets) {
        set.enabled = true;
        set.currentList = IsStartPointName(set.name) ? 0 : variant;
    }
}

// The pointer leads into the vector and is no longer valid once LoadFromXml refills the list.
PurchasePoints* CreaturePoints::Find(int set)
{
    return set >= 0 && set < Count() ? &sets[static_cast<std::size_t>(set)] : nullptr;
}

const PurchasePoints* CreaturePoints::Find(int set) const
{
    return set >= 0 && set < Count() ? &sets[static_cast<std::size_t>(set)] : nullptr;
}

int CreaturePoints::FindAvailableSet(const std::string& name) const
{
    // Names may repeat: an unavailable set is passed over and a later one of the same name can
    // answer.
    for (int i = 0; i < Count(); ++i)
        if (sets[static_cast<std::size_t>(i)].name == name && sets[static_cast<std::size_t>(i)].IsAvailable())
            return i;
    return -1;
}

std::string CreaturePoints::GetSetName(int set) const
{
    const PurchasePoints* found = Find(set);
    return found ? found->name : std::string();
}

bool CreaturePoints::IsStartPointSet(int set) const
{
    const PurchasePoints* found = Find(set);
    return found && IsStartPointName(found->name);
}

bool CreaturePoints::IsHiveSet(int set) const
{
    const PurchasePoints* found = Find(set);
    return found && found->name.compare(0, 4, "Hive") == 0;
}

int CreaturePoints::PickRandomHive() const
{
    std::vector<int> hives;
    for (const char* name : {"Hive0", "Hive1", "Hive2"}) {
        const int found = FindAvailableSet(name);
        if (found != -1)
            hives.push_back(found);
    }
    if (hives.empty())
        return -1;
    // Relies on RandomInt leaving out its upper bound, as the size itself would index past the
    // end.
    return hives[static_cast<std::size_t>(RandomInt(0, static_cast<int>(hives.size())))];
}

int CreaturePoints::PickRandomStartPoint() const
{
    std::vector<int> starts;
    for (int i = 0; i < Count(); ++i)
        if (IsStartPointName(sets[static_cast<std::size_t>(i)].name))
            starts.push_back(i);
    if (starts.empty())
        return -1;
    const int n = static_cast<int>(starts.size());
    return starts[static_cast<std::size_t>(std::min(static_cast<int>(Draw01() * static_cast<float>(n)), n - 1))];
}

int CreaturePoints::ChooseNextSet(int current) const
{
    // True for draws below 0.1, which makes the one in ten.
    if (static_cast<int>(10.0f * Draw01()) == 0)
        return PickRandomStartPoint();
    std::vector<int> candidates;
    if (const PurchasePoints* set = Find(current))
        for (int other : set->otherPurchases)
            if (const PurchasePoints* linked = Find(other))
                if (linked->IsAvailable())
                    candidates.push_back(other);
    if (candidates.empty())
        return PickRandomStartPoint();
    return candidates[static_cast<std::size_t>(RandomInt(0, static_cast<int>(candidates.size())))];
}

Vector3 CreaturePoints::GetStartPosition(int set)
{
    // With no start points the pick is -1 again, Find gives null and the result is a zero vector.
    if (set == -1)
        set = PickRandomStartPoint();
    PurchasePoints* found = Find(set);
    return found ? found->GetRandomPoint() : Vector3();
}

Vector3 CreaturePoints::GetPoint(int set, int* index)
{
    PurchasePoints* found = Find(set);
    if (!found) {
        // The same 0 that an empty list gives, so the index alone doesn't show that a point was
        // found.
        if (index)
            *index = 0;
        return Vector3();
    }
    return found->GetRandomPoint(index);
}

Vector3 CreaturePoints::GetPointOnSegment(int set, int& index, float t)
{
    PurchasePoints* found = Find(set);
    if (!found)
        return Vector3();
    // The first call with -1 fixes the point, and later calls with the returned index stay on it,
    // near t. When the set isn't found, the index is left as it was.
    if (index == -1)
        return found->GetRandomPoint(&index);
    return found->GetJitteredPoint(t, index);
}

void CreaturePoints::ResetVariants(bool enabled)
{
    for (PurchasePoints& set : sets) {
        set.enabled = enabled;
        set.currentList = 0;
    }
}

void CreaturePoints::MarkStartPoints(const std::string& name, int variant)
{
    for (PurchasePoints& set : sets) {
        if (IsStartPointName(set.name)) {
            set.enabled = true;
            set.currentList = 0;
        }
        // Tested second on purpose of order: if the given name is itself a start point, the
        // variant replaces the 0 set above.
        if (set.name == name) {
            set.enabled = true;
            set.currentList = variant;
        }
    }
}

// ---- bees -------------------------------------------------------------------------

void BeeSwarm::LoadFromXml(const rapidxml::xml_node<char>*, CreaturePoints* sets)
{
    points = sets;
    // ChangedSets thus holds only names sent since the latest load, repeats included.
    changedSets.clear();
}

void BeeSwarm::Update(float) {}
void BeeSwarm::AcceptMessage(const Message&) {}
void BeeSwarm::SendMessageToBees(const std::string& setName) { changedSets.push_back(setName); }

void BeeSwarm::MouseMove(const IPoint&) {}

