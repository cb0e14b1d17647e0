// The road family: a road piece with a particle effect of its own, a road
// piece that is turned about a pivot and wiped in when bought, and the water
// gutter that splashes where it is clicked.
#pragma once

#include "ranch/GardenWall.h"

class ParticleEffect;

class RanchRoad : public GardenStandartObject
{
public:
    RanchRoad(const GardenXmlNode* element, const std::string& name);
    ~RanchRoad() override;

    void Draw() override;
    void SaveToXml(TiXmlElement* element) override;

    EffectsContainer roadEffects;
    std::string effName;
    ParticleEffect* effect = nullptr;
    IPoint effPos;
};

class RanchDunamicRoad : public GardenWall
{
public:
    RanchDunamicRoad(const GardenXmlNode* element, const std::string& name);
    ~RanchDunamicRoad() override;

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void SaveToXml(TiXmlElement* element) override;

    float pivot[3] = {0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
    std::string orient = "toBottom";
    bool buildSoundPlayed = false;

private:
    // Pushes the world matrix turned about the pivot; PopMatrix ends it.
    void PushRotatedFrame() const;
};

class RanchGutter : public GardenStandartObject
{
public:
    RanchGutter(const GardenXmlNode* element, const std::string& name);
    ~RanchGutter() override;

    void Draw() override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;

    EffectsContainer splashEffects;
    bool overWater = false;
};

// Whether the point lies on an opaque pixel of the texture drawn at (x, y).
bool OverOpaquePixel(Render::Texture* texture, float x, float y, const IPoint& point);

GardenObject* CreateRanchRoad(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchDunamicRoad(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchGutter(const GardenXmlNode* element, const std::string& name);
