// Plants of the ranch: textures drawn as a quad whose foot stays put and
// whose top sways, bends away from a mouse brushing through and springs
// back. A RanchPlant grows with the player's progress (hidden, a sprout,
// grown); a carrot keeps its bottom strip still; the old plant has no
// stages.
#pragma once

#include "ranch/GardenObjects.h"

class RanchPlant : public GardenStandartObject
{
public:
    RanchPlant(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // From the levels played since the plants were bought.
    void ComputeStage();
    // The drawing scale now: grows in while the plant is being bought.
    float CurrentScale() const;
    // The texture drawn in the current stage.
    Render::Texture* StageTexture() const;

    IPoint lastMouse;
    float scale = 1.0f;
    IPoint anchor;
    IPoint sproutAnchor;
    float timeScale = 0.0f;
    float swayTime = 0.0f;
    float amp = 0.0f;
    bool mirrored = false;
    float wind = 0.0f;
    float windSpeed = 0.0f;
    Render::Texture* sproutTexture = nullptr;
    // 0 not shown, 1 sprout, 2 grown.
    int stage = 0;
    int startLevel = 0;
};

class RanchCarrot : public RanchPlant
{
public:
    RanchCarrot(const GardenXmlNode* element, const std::string& name);

    void Draw() override;

    // The bottom strip of the grown carrot that does not sway.
    float stillHeight = 10.0f;
};

class RanchPlantOld : public GardenStandartObject
{
public:
    RanchPlantOld(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    IPoint lastMouse;
    float scale = 1.0f;
    IPoint anchor;
    float timeScale = 0.0f;
    float swayTime = 0.0f;
    float amp = 0.0f;
    float wind = 0.0f;
    float windSpeed = 0.0f;
};

// One step of the bending spring: friction, then the pull back, settling
// at exactly 0.
void PlantWindStep(float dt, float& wind, float& windSpeed);

GardenObject* CreateRanchPlant(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchCarrot(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchPlantOld(const GardenXmlNode* element, const std::string& name);
