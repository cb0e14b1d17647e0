// The ranch scene's butterflies, birds and bees: their settings, the point
// sets that open, close and change level with the purchases, and the
// nearest-butterfly lookups.
#include "ranch/Garden.h"

#include <rapidxml.hpp>

namespace {

// Butterflies the ranch makes, and how many of them are in play at first.
const int kButterflies = 8;
const int kButterfliesInPlay = 3;

// The key of one placed instance of a purchase: "Lantern" and 3 give
// "Lantern3".
std::string InstanceKey(const std::string& purchase, int item) { return purchase + std::to_string(item); }

// A missing element empties the sets, so that a reload does not keep points from the previous
// file.
void LoadSets(CreaturePoints& points, const GardenXmlNode* element)
{
    if (element)
        points.LoadFromXml(element);
    else
        points.sets.clear();
}

// Every set of that name becomes enabled at the variant.
void OpenSets(CreaturePoints& points, const std::string& name, int variant)
{
    for (PurchasePoints& set : points.sets)
        if (set.name == name) {
            set.enabled = true;
            set.currentList = variant;
        }
}

} // namespace

// Loads in dependency order: the point sets come first, because butterflies, birds and bees are
// handed pointers to them. If the first file cannot be read, nothing changes, the bees included.
// ReloadCatalogue calls this again on a running ranch.
void Garden::LoadCreatureSettings()
{
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadSettingsDocument("Butterfly_Bird.xml", text, document))
        return;
    const GardenXmlNode* root = document.first_node();
    const GardenXmlNode* birdsElement = root->first_node("Birds");
    LoadSets(butterflyPoints, root->first_node("Butterfly"));
    LoadSets(birdPoints, birdsElement);

    // Emptied first so that a reload replaces the butterflies instead of adding eight more.
    // Pointers from FindNearestButterfly do not survive this.
    butterflies.clear();
    for (int i = 0; i < kButterflies; ++i)
        butterflies.emplace_back("Butterfly", &butterflyPoints);
    butterflyCount = kButterfliesInPlay;
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        butterflies[i].Respawn();

    if (birdsElement)
        birds.LoadFromXml(birdsElement, &birdPoints, &leaves);

    std::vector<char> beeText;
    rapidxml::xml_document<char> beeDocument;
    // By now the butterflies and birds are already loaded; a failure here only leaves the bees as
    // they were.
    if (!ReadSettingsDocument("Ranch_BeeSettings.xml", beeText, beeDocument))
        return;
    beePoints.LoadFromXml(beeDocument.first_node());
    bees.LoadFromXml(beeDocument.first_node(), &beePoints);
}

// Closes or reopens the butterfly sets of a purchase. Blocking also reports each affected name to
// the butterflies, while unblocking only enables the sets.
void Garden::SetPerchesBlockedForPurchase(bool blocked, const std::string& name)
{
    // An empty name stands for the active purchase. If the active index is out of range too, the
    // name stays empty.
    const std::string purchase =
        !name.empty() || activeKind < 0 || activeKind >= static_cast<int>(purchaseKinds.size())
            ? name
            : purchaseKinds[activeKind].name;
    auto block = [&](const std::string& key, bool changeSets) {
        if (changeSets)
            for (PurchasePoints& set : butterflyPoints.sets)
                if (set.name == key)
                    set.enabled = !blocked;
        if (blocked)
            for (Butterfly& butterfly : butterflies)
                butterfly.OnPointName(key);
    };
    auto choices = designChoices.find(purchase);
    if (IsPositionSet(selectedChoice) && choices != designChoices.end()) {
        // One placed instance; a choice below level 1 keeps its sets as they
        // are but still sends the butterflies away.
        block(InstanceKey(purchase, selectedChoice.second), selectedChoice.first >= 1);
        return;
    }
    if (choices == designChoices.end()) {
        for (const PurchaseRecord& record : purchaseKinds)
            if (record.name == purchase)
                block(purchase, true);
        return;
    }
    // With no single instance selected, each placed one is handled under its own key, such as
    // "Lantern0" and "Lantern1".
    for (const PurchaseState& choice : choices->second)
        block(InstanceKey(purchase, choice.num), true);
}

void Garden::SetBeePerchesForPurchase(bool notifyBees, const std::string& name)
{
    const std::string purchase =
        !name.empty() || activeKind < 0 || activeKind >= static_cast<int>(purchaseKinds.size())
            ? name
            : purchaseKinds[activeKind].name;
    // The points are marked before the bees are told, so a bee reacting to the message finds them
    // at the new level.
    auto mark = [&](const std::string& key, int level) {
        beePoints.MarkStartPoints(key, level);
        if (notifyBees)
            bees.SendMessageToBees(key);
    };
    auto choices = designChoices.find(purchase);
    // A selection narrows the work to one instance: first is its level, second its item number.
    if (IsPositionSet(selectedChoice) && choices != designChoices.end()) {
        mark(InstanceKey(purchase, selectedChoice.second), selectedChoice.first);
        return;
    }
    if (choices == designChoices.end()) {
        for (const PurchaseRecord& record : purchaseKinds)
            if (record.name == purchase)
                mark(purchase, record.level);
        return;
    }
    for (const PurchaseState& choice : choices->second)
        mark(InstanceKey(purchase, choice.num), choice.progress);
}

// Opens the butterfly and bird sets and marks the bee points together. The level argument counts
// only for a purchase without design choices; otherwise each instance uses its own progress.
void Garden::SetPerchLevelForPurchase(int level, const std::string& name)
{
    auto open = [&](const std::string& key, int variant) {
        OpenSets(butterflyPoints, key, variant);
        OpenSets(birdPoints, key, variant);
        beePoints.MarkStartPoints(key, variant);
    };
    auto choices = designChoices.find(name);
    if (choices == designChoices.end()) {
        open(name, level);
        return;
    }
    for (const PurchaseState& choice : choices->second)
        open(InstanceKey(name, choice.num), choice.progress);
}

void Garden::ApplyUnboughtPerches()
{
    for (const PurchaseRecord& record : purchaseKinds)
        if (record.level == 0)
            SetPerchLevelForPurchase(0, record.name);
}

// Searches only the butterflies in play and skips those already ordered. The limit is a squared
// distance, so 200000 means about 447 units; with none nearer the result is null.
Butterfly* Garden::FindNearestButterfly(float x, float y)
{
    Butterfly* nearest = nullptr;
    float best = 200000.0f;
    for (int i = 0; i < ButterfliesInPlay(); ++i) {
        Butterfly& butterfly = butterflies[i];
        if (butterfly.ordered)
            continue;
        const float dx = x - butterfly.x;
        const float dy = y - butterfly.y;
        const float distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = &butterfly;
        }
    }
    return nearest;
}

// Unlike the pointer version, this one also looks at butterflies not in play and reaches 1000
// units. The limit itself is excluded: an offset of 600 and 800 gives exactly 1000000 and is not
// accepted. With no match it returns -1.
int Garden::FindNearestButterflyIndex(float x, float y)
{
    int nearest = -1;
    float best = 1000000.0f;
    for (int i = 0; i < static_cast<int>(butterflies.size()); ++i) {
        const Butterfly& butterfly = butterflies[i];
        if (butterfly.ordered)
            continue;
        const float dx = x - butterfly.x;
        const float dy = y - butterfly.y;
        const float distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}
