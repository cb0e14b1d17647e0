// The farm house and its door. Both house kinds carry the story's
// decorations: broken-window patches at given points and a window light on
// one side. ZirizHouse fades in when bought; RanchHouseAppear is built by the
// appear layers at its building point and then cross-fades into the house.
// HouseDoor opens by itself while a character stands before it and closes
// when all have gone.
#pragma once

#include "ranch/RanchAppearObject.h"

#include <memory>
#include <vector>

namespace Render {
class StreamingAnimation;
}

// Broken windows and the window light of a house.
struct HouseDecoration
{
    // The `Light` child: texLight and left are required in it.
    void Read(const GardenXmlNode* element, const std::string& owner);
    // "AddBroken", "DeleteBroken", "LightOn", "LightOff"; false for others.
    bool Accept(const Message& message);
    // The patches at their points, then the light at the house.
    void Draw(float x, float y) const;
    void Save(TiXmlElement* element) const;

    Render::Texture* brokenTexture = nullptr;
    Render::Texture* lightTexture = nullptr;
    IPoint lightPosition;
    std::string lightTextureName;
    std::vector<IPoint> brokenPoints;
    bool lightOn = false;
    bool lightLeft = false;
};

class ZirizHouse : public GardenStaticTexture
{
public:
    ZirizHouse(const GardenXmlNode* element, const std::string& name);
    ~ZirizHouse() override;

    void Draw() override;
    void UpdateHighlight(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    HouseDecoration decoration;
};

class RanchHouseAppear : public RanchAppearObject
{
public:
    RanchHouseAppear(const GardenXmlNode* element, const std::string& name);
    ~RanchHouseAppear() override;

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    HouseDecoration decoration;
    FPoint buyPosition;
    EffectsContainer effects;
    float sinceBuilt = 3.0f;
    float fadeTime = 3.0f;
};

class HouseDoor : public GardenObject
{
public:
    enum DoorState { Closed = 0, Opening = 1, Open = 2, Closing = 3 };

    HouseDoor(const GardenXmlNode* element, const std::string& name);
    ~HouseDoor() override;

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // Whether any current character stands inside the box (bounds
    // exclusive).
    static bool SomeoneIn(float left, float right, float bottom, float top);

    int doorState = Closed;
    std::shared_ptr<Render::StreamingAnimation> animation;
    int frameCount = 0;
    float alphaAura = 1.0f;
    float blinkTime = 0.0f;
    EffectsContainer effects;

private:
    // Opening and closing run the animation to its end.
    void Advance(float dt);
    void StartClosing();
    void DrawFrame(float px, float py) const;
};

GardenObject* CreateZirizHouse(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchHouseAppear(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateHouseDoor(const GardenXmlNode* element, const std::string& name);
