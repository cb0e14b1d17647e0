// The bee hive. Bought, it is carried in from the right edge of the screen
// by two bees, dropped on its place, bounces and waits until the other hives
// of the purchase have landed; the bees then fly into its entrance. On its
// place it shows a hinged cover that the story opens and closes, lifts its
// cover briefly when clicked, and buzzes while the mouse lingers at its
// entrance. Its lower parts are separate objects (HiveChildren) that hide
// while the hive moves.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Types.h"

#include <memory>
#include <vector>

class HiveBee;
namespace Render {
class StreamingAnimation;
}

struct HiveEffectPoint
{
    float x = 0.0f;
    float y = 0.0f;
    bool right = false;
};

// How many hives of the purchase have landed (0 to 3); shared by all hives.
extern int landedHiveCount;

class RanchHive : public GardenStaticTexture
{
public:
    enum State {
        BuyWaiting = 0, BuyCarry = 1, BuyDrop = 2, BuyBounce = 3, BuyWaitOthers = 4, BuyFinish = 5, Idle = 6,
        CoverOpening = 7, CoverOpen = 8, CoverClosing = 9, ClickRise = 10, ClickLift = 11, ClickSettle = 12
    };

    RanchHive(const GardenXmlNode* element, const std::string& name);
    ~RanchHive() override;

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    std::string buySound;
    int state = Idle;
    int number = 0;
    Render::Texture* downTexture = nullptr;
    std::string downTextureName;
    Vector3 current, from, to;
    Vector3 home;
    Vector3 doorOffset, door2Offset, eyeOffset;
    float elapsed = 0.0f;
    float duration = 0.0f;
    float wobbleTime = 0.0f;
    float angle = 0.0f;
    float angleAmplitude = 30.0f;
    float buyAlpha = 1.0f;
    std::vector<std::unique_ptr<HiveBee>> bees;
    std::vector<FPoint> beePoints;
    EffectsContainer landingEffects;
    int buzzSoundId = -1;
    float hoverTime = 0.0f;
    std::vector<HiveEffectPoint> effectPoints;
    float beeOffset = 0.0f;
    std::shared_ptr<Render::StreamingAnimation> cover;
    Vector3 shakeOffset;
    float tilt = 0.0f;
    bool questHold = false;

private:
    // Progress of the running segment; a segment of no length is over.
    float Fraction() const;
    void UpdateBuy(float f);
    void UpdateCover(float dt);
    void StartLanding();
    void ToRanch(const Message& message) const;
    void ToChildren(const char* name);
    void DrawBody() const;
    void FadeBuzz();
};

// A lower part of the hive, hidden while the hive is animated.
class HiveChildren : public GardenStandartObject
{
public:
    HiveChildren(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;

    bool visible = true;
};

GardenObject* CreateRanchHive(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateHiveChildren(const GardenXmlNode* element, const std::string& name);
