// The spring and its fountain. The spring purchase shows the old spring,
// which fades out while a small show of buying children plays; the water
// surface runs the fountain, splashes where it is clicked or rained on and
// makes a fish jump now and then; the standard pieces count as under the
// mouse only through their children.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <memory>

// One sprite of the spring's buying show: it waits its pause, then moves,
// scales and fades along its curves over its life time and keeps its last
// state afterwards.
class BuyingSpringObject
{
public:
    // From a `Child` element whose type was checked by the caller.
    BuyingSpringObject(const GardenXmlNode* element, const std::string& type);
    virtual ~BuyingSpringObject();

    virtual void SaveToXml(TiXmlElement* element);
    virtual void Draw();
    virtual void Update(float dt);
    virtual void Restart();

    // The share of the life time passed; a life time of 0 or less stands at
    // its end.
    float Progress() const;

    float alpha = 0.0f;
    float pause = 0.0f;
    std::unique_ptr<SplinePath<FPoint>> path;
    std::unique_ptr<Spline> alphaCurve;
    std::unique_ptr<Spline> sizeCurve;
    FPoint position;
    float lifeTime = 0.0f;
    float time = 0.0f;
    Render::Texture* texture = nullptr;
    std::string texID;
    bool hasAlpha = false;
    bool hasSize = false;
    bool hasPath = false;
    FPoint current;
    float size = 0.0f;
    std::string name;
    std::string type;
};

class SpringEffect : public BuyingSpringObject
{
public:
    SpringEffect(const GardenXmlNode* element, const std::string& type);

    void Draw() override;
    void Update(float dt) override;
    void Restart() override;

    EffectsContainer effects;
    bool started = false;
};

class SpringAddition : public BuyingSpringObject
{
public:
    SpringAddition(const GardenXmlNode* element, const std::string& type);

    void SaveToXml(TiXmlElement* element) override;
    void Draw() override;

    float value = 0.0f;
};

class RanchSpring : public GardenStandartObject
{
public:
    RanchSpring(const GardenXmlNode* element, const std::string& name);
    ~RanchSpring() override;

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    FPoint center;
    std::vector<std::unique_ptr<BuyingSpringObject>> buyingChildren;
    float fade = -1.0f;
    std::string onStartSample;

private:
    void DrawBuyingChildren() const;
};

class RanchSpringWater : public GardenStandartObject
{
public:
    RanchSpringWater(const GardenXmlNode* element, const std::string& name);
    ~RanchSpringWater() override;

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    EffectsContainer waterEffects;
    std::string effName;
    IPoint effPos;
    float effPause = 0.0f;
    float effTimer = 0.0f;
    EffectSpawner fish;
    EffectsContainer fishEffects;
    float dropTimer = 0.0f;
    float fishTimer = 0.0f;
    bool fishAfterBuy = false;

private:
    void RainSplash();
};

class RanchSpringStandart : public GardenStandartObject
{
public:
    RanchSpringStandart(const GardenXmlNode* element, const std::string& name);

    void MouseMove(const IPoint& point) override;
};

GardenObject* CreateRanchSpring(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchSpringWater(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchSpringStandart(const GardenXmlNode* element, const std::string& name);
