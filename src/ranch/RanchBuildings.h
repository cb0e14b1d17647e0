// The six simple bought buildings: arbour, store, cow house, hen house,
// flower bed and kennel. They differ only in where they draw their layers and
// effects and in how they hand over from the layers to their own texture.
#pragma once

#include "ranch/RanchAppearObject.h"

class RanchBuilding : public RanchAppearObject
{
public:
    struct Kind
    {
        const char* typeName;
        bool hasPosBuy;
        // Bower and store: layers and texture cross-fade during the purchase;
        // the others fade over 3 s after it.
        bool fadeByProgress;
        // Flower bed and kennel draw their effects untranslated.
        bool effectsAtOrigin;
        // Cow house and store write their aura twice.
        bool secondAura;
    };

    RanchBuilding(const GardenXmlNode* element, const std::string& name, const Kind& kind);
    ~RanchBuilding() override;

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    const Kind& kind;
    FPoint posBuy;
    float fadeTimer = 3.0f;
    float fadeDuration = 3.0f;
    EffectsContainer effects;

private:
    void DrawTexture(float opacity) const;
};

class RanchBower : public RanchBuilding
{
public:
    RanchBower(const GardenXmlNode* element, const std::string& name);
};
class RanchStore : public RanchBuilding
{
public:
    RanchStore(const GardenXmlNode* element, const std::string& name);
};
class RanchCowhouse : public RanchBuilding
{
public:
    RanchCowhouse(const GardenXmlNode* element, const std::string& name);
};
class RanchCoop : public RanchBuilding
{
public:
    RanchCoop(const GardenXmlNode* element, const std::string& name);
};
class RanchFlowerbed : public RanchBuilding
{
public:
    RanchFlowerbed(const GardenXmlNode* element, const std::string& name);
};
class RanchKennel : public RanchBuilding
{
public:
    RanchKennel(const GardenXmlNode* element, const std::string& name);
};

GardenObject* CreateRanchBower(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchStore(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchCowhouse(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchCoop(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchFlowerbed(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchKennel(const GardenXmlNode* element, const std::string& name);
