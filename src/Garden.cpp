/*
 * Implements the ranch scene's rain settings, purchase levels and random purchase draws, and
 * registers the scene as gardenInstance. StartRain stores the rain's values, which IsPowerRain and
 * GetRainTimeLeft later read, and SetEnableRain both gates it and stops a running rain. The
 * GetRandom methods each gather the kinds that qualify from purchaseLevels and leave the draw to
 * RandomKind. Several quest, place and dialogue methods are empty or return fixed values.
 */
#include "Garden.h"

#include "PeopleParent.h"

#include "core/Random.h"

namespace {

// A rain of this length never ends.
const float kEndlessRain = 1000.0f;

} // namespace

Garden::Garden(const std::string& name, TiXmlElement* element)
    : GUI::Widget(name, element), purchaseLevels(PersParent::kPurchaseKinds, 0)
{
    gardenInstance = this;
}

Garden::~Garden()
{
    // A newer Garden may have taken over the pointer, so it is cleared only while it still names
    // this one.
    if (gardenInstance == this)
        gardenInstance = nullptr;
}

void Garden::AcceptMessage(const Message& message)
{
    if (message.is("ActiveLinda"))
        lindaActive = true;
    else if (message.is("SetTalkActivePerson"))
        talkActivePerson = message.getData();
}

void Garden::StartRain(bool now, float length, float stage, float lowest, float highest)
{
    // A refused call stops the current rain but returns before anything is stored, so the earlier
    // length, stage and strength remain.
    if (!rainEnabled || mode == 2) {
        raining = false;
        return;
    }
    rainLength = length;
    rainStage = stage;
    rainLowest = lowest;
    rainHighest = highest;
    // With a highest of 0 or less the previous strength stays in force.
    if (highest > 0.0f)
        rainStrength = RandomFloat(lowest, highest);
    if (now) {
        raining = true;
        // The rate is the share of the rain that passes per unit of time: a length of 40 gives
        // 0.025. Zero length gets rate 0 instead of a division by zero.
        rainRate = length == kEndlessRain ? 0.1f : (length != 0.0f ? 1.0f / length : 0.0f);
    }
}

void Garden::SetEnableRain(bool on)
{
    rainEnabled = on;
    if (!on)
        raining = false;
}

void Garden::SetNextRainPause(float seconds) { nextRainPause = seconds; }

bool Garden::IsPowerRain() const { return raining && rainStrength > strongRainThreshold; }

float Garden::GetRainTimeLeft() const
{
    // Tested first because the endless rain's rate of 0.1 would otherwise give at most 10 from
    // stage 0 on.
    if (rainLength == kEndlessRain)
        return 10000.0f;
    // With length 40 and stage 0.25 this is 0.75 / 0.025 = 30.
    return rainRate != 0.0f ? (1.0f - rainStage) / rainRate : 0.0f;
}

IPoint Garden::GetPondPos() { return IPoint(-1, -1); }
IPoint Garden::GetColActivePos() { return IPoint(132, 205); }
std::string Garden::GetColActiveName() { return std::string(); }

bool Garden::MakeShowHintInQuest() { return questHintTimer > 15.0f && questHintFlag; }
void Garden::UpdateShowHintInQuest() { questHintTimer = 0.0f; }
void Garden::ResetForNewQuest() {}
void Garden::StartDialog(const std::string&, int, const std::string&) {}

int Garden::GetPurchaseLevel(int kind) const
{
    if (kind < 0 || kind >= static_cast<int>(purchaseLevels.size()))
        return 0;
    return purchaseLevels[kind];
}

void Garden::SetNewPurchases(int value)
{
    for (auto& entry : purchases) {
        // Taken by reference, so the stored states change before the whole entry is handed to
        // gameInfo.
        for (PurchaseState& state : entry.second)
            state.progress = value;
        gameInfo.SetPurchase(entry.first, entry.second);
    }
}

int Garden::RandomKind(const std::vector<int>& kinds, const char* name)
{
    if (kinds.empty())
        return 0;
    const int index = gameInfo.getRandom(name, 0, static_cast<int>(kinds.size()) - 1);
    if (index < 0 || index >= static_cast<int>(kinds.size()))
        return 0;
    // Shifted by one so that 0 can mean no kind: from kinds 2 and 6, index 1 returns 7. Callers
    // must subtract 1 before indexing purchaseLevels.
    return kinds[index] + 1;
}

int Garden::GetRandomVeryGoodPurchase()
{
    std::vector<int> kinds;
    for (int kind = 0; kind < static_cast<int>(purchaseLevels.size()); ++kind)
        if (purchaseLevels[kind] > 0)
            kinds.push_back(kind);
    return RandomKind(kinds, "RandomGoodPurchase");
}

int Garden::GetRandomGoodPurchase()
{
    std::vector<int> kinds;
    for (int kind = 0; kind < static_cast<int>(purchaseLevels.size()); ++kind) {
        const bool plain = kind == 0 || kind == 5 || kind == 7 || kind == 8 || kind == 18;
        if (purchaseLevels[kind] > 0 && !plain)
            kinds.push_back(kind);
    }
    return RandomKind(kinds, "RandomGoodPurchase");
}

int Garden::GetRandomBadPurchase()
{
    std::vector<int> kinds;
    for (int kind = 0; kind < static_cast<int>(purchaseLevels.size()); ++kind)
        if (purchaseLevels[kind] == 0)
            kinds.push_back(kind);
    return RandomKind(kinds, "RandomBadPurchase");
}

int Garden::GetRandomBadPurchaseFrom4()
{
    std::vector<int> kinds;
    // Stops at four, so only the lowest-numbered unbought kinds can be drawn.
    for (int kind = 0; kind < static_cast<int>(purchaseLevels.size()) && kinds.size() < 4; ++kind)
        if (purchaseLevels[kind] == 0)
            kinds.push_back(kind);
    return RandomKind(kinds, "RandomBadPurchaseFrom4");
}
