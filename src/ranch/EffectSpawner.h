// Starts a particle effect near a point on behalf of a ranch object: on a
// click, when a purchase lands, or for the fish of the spring. Read from one
// child element of the owner's element; it writes back only what it read.
#pragma once

#include "core/Types.h"

#include <rapidxml.hpp>

#include <string>
#include <vector>

class EffectsContainer;
class ParticleEffect;
class TiXmlElement;

class EffectSpawner
{
public:
    // 1 when the element is absent, nameless or "fire-fly" (which empties
    // the name), 0 when read.
    int Load(const rapidxml::xml_node<char>* parent, const std::string& elementName);
    void Tick(float dt);
    void SetFishFlag(bool on);
    // A point with x below 0 means there is no click point.
    void Spawn(EffectsContainer& target, const IPoint& point);
    void Save(TiXmlElement* parent) const;
    // Places the spawner at its configured position moved by (dx, dy)
    // (saturating).
    void MoveBy(long long dx, long long dy);

    // The last effect started while its container still holds it; none once
    // the effect is gone.
    ParticleEffect* RunningEffect() const;
    void ClearRunningEffect();

    bool fishFlag = true;
    float timer = 0.0f;
    std::string elementName;
    std::string name;
    IPoint configured;
    IPoint spread;
    int numSimult = 999;
    float intervalBetween = 0.0f;
    bool disableFish = false;
    IPoint position;
    std::vector<std::string> attributesRead;

private:
    bool WasRead(const char* attribute) const;

    ParticleEffect* running = nullptr;
    EffectsContainer* runningContainer = nullptr;
};
