// Lanterns and the vegetables that sway in their beds. A dynamic lantern is
// a damped pendulum about its base point: it sways in the wind, swings when
// the mouse brushes across it, jolts when a stone hits it, grows in with an
// overshoot when bought and switches its light on and off when clicked. A
// static lantern stands still and may be drawn mirrored.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

class RanchDynamicLantern : public GardenStandartObject
{
public:
    // The swing constants of a lantern and of a swaying vegetable.
    struct Swing
    {
        float maxPushAngle;
        float pushFactor;
        float maxPush;
        float damping;
        float windFrequency;
    };
    static const Swing kLantern;
    static const Swing kVegetable;

    RanchDynamicLantern(const GardenXmlNode* element, const std::string& name, const Swing& swing);
    ~RanchDynamicLantern() override;

    bool IsClickSampleEnabled() const override;
    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // The angle the picture is drawn at, in degrees: the swing and the sway.
    float DisplayedAngle() const;
    // The picture's rectangle with its base point at the lantern's place.
    bool InHitRect(const IPoint& point) const;

    float theta = 0.0f;
    float omega = 0.0f;
    float stiffness = 2000.0f;
    Swing swing;
    float windPhase = 0.0f;
    FPoint wind;
    IPoint lastMouse;
    float maxWindAngle = 10.0f;
    bool mirror = false;
    bool disableRotate = false;
    Spline appearCurve;
    bool lightOn = false;
    EffectSpawner constEffect;
    EffectSpawner constEffect2;
    EffectsContainer lightEffects;
    EffectSpawner onBuying;
    EffectSpawner onBuying2;
    EffectsContainer onBuyingEffects;
    EffectsContainer onBuying2Effects;
    // Each buying effect starts once per purchase.
    bool onBuyingFired = false;
    bool onBuying2Fired = false;

private:
    void PushFrame() const;
};

class RanchStaticLantern : public GardenStandartObject
{
public:
    RanchStaticLantern(const GardenXmlNode* element, const std::string& name);
    ~RanchStaticLantern() override;

    void Draw() override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    bool mirror = false;
    EffectSpawner onBuying;
    EffectsContainer onBuyingEffects;
    bool fired = false;
};

GardenObject* CreateRanchDynamicLantern(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchVegetable(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchStaticLantern(const GardenXmlNode* element, const std::string& name);
