// Watering on the ranch: the bought sprinkler, whose body is a looping
// animation that sprays for a while and is switched on and off by the story,
// and the invisible watering point that runs a particle effect for a time.
#pragma once

#include "ranch/RanchAppearObject.h"

#include <memory>

class ParticleEffect;
namespace Render {
class StreamingAnimation;
}

class RanchSprinkler : public RanchAppearObject
{
public:
    RanchSprinkler(const GardenXmlNode* element, const std::string& name);
    ~RanchSprinkler() override;

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    bool stopped = true;
    bool paused = false;
    std::shared_ptr<Render::StreamingAnimation> animation;
    int soundId = -1;
    float workTimer = 0.0f;
    EffectsContainer effects;
    float sinceBuilt = 3.0f;
    float fadeTime = 3.0f;

private:
    void StartLoop();
    void FadeLoop();
    // Advances the body; true when it stopped or finished a cycle. Without a
    // body it always counts as stopped.
    bool Advance(float dt);
};

class RanchPolivalka : public GardenObject
{
public:
    RanchPolivalka(const GardenXmlNode* element, const std::string& name);
    ~RanchPolivalka() override;

    void Draw() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // The effect started last while the container still holds it.
    ParticleEffect* Running() const;

    std::string effectName;
    float timeWork = 1.0f;
    float timer = 0.0f;
    ParticleEffect* effect = nullptr;
    EffectsContainer effects;

private:
    void StartEffect();
    void FinishEffect();
};

GardenObject* CreateRanchSprinkler(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchPolivalka(const GardenXmlNode* element, const std::string& name);
