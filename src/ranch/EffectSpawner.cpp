/*
 * Reads a spawner's settings from XML attributes, starts its particle effect when Spawn finds the
 * conditions met, and writes the settings back. Load fills the fields that Spawn tests, and Tick
 * feeds the timer that the pause between effects is measured by. There are two positions: the
 * configured one, which Save writes, and the moved one, which Spawn uses. The last effect is
 * remembered as a plain pointer beside its container, which is asked about it before the pointer
 * is handed out.
 */
#include "ranch/EffectSpawner.h"

#include "base/GameSounds.h"

#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Load records these names in attributesRead and Save asks for them by the same spelling, so a new
// setting needs an entry here, a branch in Load and a line in Save.
const char* const kPositionAttributes[] = {"x", "y", "rand_x_diff", "rand_y_diff", "num_simult", "interval_between",
                                           "disable_fish"};

std::string Text(const rapidxml::xml_attribute<char>* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

int ReadInt(const rapidxml::xml_attribute<char>* attribute)
{
    int value = 0;
    Core::ScanInt(Text(attribute).c_str(), value);
    return value;
}

// The lowest int has no negation: it gives the highest.
int Negated(int value) { return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value; }

// MoveBy adds in long long and clamps here: 2147483647 moved by 10 stays 2147483647, where an int
// sum would overflow.
int SaturatedInt(long long value)
{
    return static_cast<int>(std::max<long long>(std::numeric_limits<int>::min(),
                                                std::min<long long>(std::numeric_limits<int>::max(), value)));
}

} // namespace

int EffectSpawner::Load(const rapidxml::xml_node<char>* parent, const std::string& childName)
{
    elementName = childName;
    const rapidxml::xml_node<char>* element = parent ? parent->first_node(childName.c_str()) : nullptr;
    const rapidxml::xml_attribute<char>* nameAttribute = element ? element->first_attribute("name") : nullptr;
    if (!nameAttribute)
        return 1;
    name = Text(nameAttribute);
    if (name == "fire-fly") {
        name.clear();
        return 1;
    }
    for (const char* attributeName : kPositionAttributes) {
        const rapidxml::xml_attribute<char>* attribute = element->first_attribute(attributeName);
        if (!attribute)
            continue;
        attributesRead.push_back(attributeName);
        const std::string key = attributeName;
        if (key == "x")
            configured.x = ReadInt(attribute);
        else if (key == "y")
            configured.y = ReadInt(attribute);
        else if (key == "rand_x_diff")
            spread.x = ReadInt(attribute);
        else if (key == "rand_y_diff")
            spread.y = ReadInt(attribute);
        else if (key == "num_simult")
            numSimult = ReadInt(attribute);
        else if (key == "interval_between") {
            float value = 0.0f;
            Core::ScanFloat(Text(attribute).c_str(), value);
            intervalBetween = std::isfinite(value) ? value : 0.0f;
        } else if (key == "disable_fish")
            disableFish = ReadInt(attribute) != 0;
    }
    position = configured;
    return 0;
}

void EffectSpawner::MoveBy(long long dx, long long dy)
{
    position.x = SaturatedInt(static_cast<long long>(configured.x) + dx);
    position.y = SaturatedInt(static_cast<long long>(configured.y) + dy);
}

void EffectSpawner::Tick(float dt) { timer += dt; }
void EffectSpawner::SetFishFlag(bool on) { fishFlag = on; }

ParticleEffect* EffectSpawner::RunningEffect() const
{
    // The effect may be gone by now, so Holds is asked first. That call goes through the stored
    // container pointer, so ClearRunningEffect has to come before the container is destroyed.
    return running && runningContainer && runningContainer->Holds(running) ? running : nullptr;
}

void EffectSpawner::ClearRunningEffect()
{
    running = nullptr;
    runningContainer = nullptr;
}

void EffectSpawner::Spawn(EffectsContainer& target, const IPoint& point)
{
    const bool clicked = point.x >= 0;
    // Comparing as long long lets a negative numSimult block the effect; as an unsigned value it
    // would be a huge limit.
    const bool allowed = !name.empty() && static_cast<long long>(target.Size()) < numSimult &&
                         timer >= intervalBetween && !disableFish;
    if (!allowed) {
        // A click on the fish spawner still gets a splash and its sound when the fish may not
        // start; the timer and the running effect stay as they are.
        if (name == "Fish" && clicked) {
            if (ParticleEffect* splash = target.AddEffect("ClickOnWater")) {
                splash->SetPosition(FPoint(static_cast<float>(point.x), static_cast<float>(point.y)));
                splash->Reset();
            }
            gameSounds().PlaySample("ClickOnWater", false);
        }
        return;
    }
    if (name == "Fish" && fishFlag) {
        gameSounds().PlaySample("FishInSpring", false);
        fishFlag = false;
    }
    float dx = 0.0f;
    float dy = 0.0f;
    // A click pulls the effect towards itself, but no farther than spread.x from the position.
    // With the position at (100, 100), spread.x 50 and a click at (200, 100), length2 is 10000
    // against 2500, scale is 0.5 and the effect lands at (150, 100). A click on the position
    // itself gives length2 0 and skips the division.
    if (clicked) {
        dx = static_cast<float>(point.x) - static_cast<float>(position.x);
        dy = static_cast<float>(point.y) - static_cast<float>(position.y);
        const float radius = static_cast<float>(spread.x);
        const float length2 = dx * dx + dy * dy;
        if (length2 > radius * radius) {
            const float scale = radius / std::sqrt(length2);
            dx *= scale;
            dy *= scale;
        }
    } else {
        dx = static_cast<float>(RandomInt(Negated(spread.x), spread.x));
        dy = static_cast<float>(RandomInt(Negated(spread.y), spread.y));
    }
    ParticleEffect* effect = target.AddEffect(name);
    running = effect;
    runningContainer = effect ? &target : nullptr;
    if (effect) {
        effect->SetPosition(FPoint(static_cast<float>(position.x) + dx, static_cast<float>(position.y) + dy));
        effect->Reset();
    }
    // The pause starts over even when the container made no effect.
    timer = 0.0f;
}

bool EffectSpawner::WasRead(const char* attribute) const
{
    return std::find(attributesRead.begin(), attributesRead.end(), attribute) != attributesRead.end();
}

void EffectSpawner::Save(TiXmlElement* parent) const
{
    if (!parent || name.empty())
        return;
    // InsertEndChild stores a copy, so the attributes have to go on the element it returns.
    TiXmlElement* element = parent->InsertEndChild(TiXmlElement(elementName.c_str()))->ToElement();
    element->SetAttribute("name", name.c_str());
    if (WasRead("x"))
        element->SetAttribute("x", configured.x);
    if (WasRead("y"))
        element->SetAttribute("y", configured.y);
    if (WasRead("rand_x_diff"))
        element->SetAttribute("rand_x_diff", spread.x);
    if (WasRead("rand_y_diff"))
        element->SetAttribute("rand_y_diff", spread.y);
    if (WasRead("num_simult"))
        element->SetAttribute("num_simult", numSimult);
    if (WasRead("interval_between"))
        element->SetAttribute("interval_between", Core::FormatDouble("%g", intervalBetween).c_str());
    if (WasRead("disable_fish"))
        element->SetAttribute("disable_fish", disableFish ? "1" : "0");
}
