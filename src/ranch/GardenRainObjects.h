// The ranch's rain drops and puddles, as the scene keeps them among its
// objects. A drop falls slanting to one of the ranch's rain points and
// splashes there; a puddle lies on the ground under its picture, fills while
// it rains, rings and bubbles, dries up afterwards and twinkles now and then.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Types.h"

#include <string>
#include <vector>

class GardenRainDrop : public GardenObject
{
public:
    // `points` are the scene's rain points, shared by every drop.
    GardenRainDrop(const std::string& name, const std::vector<IPoint>* points);

    // Starts a new fall to a random rain point. Without rain points the drop
    // stays done and draws nothing.
    void Reset();
    void Draw() override;
    void Update(float dt) override;
    IRect GetRect() const override;

    const std::vector<IPoint>* Points() const { return points; }

    float t = 0.0f;
    float speed = 0.0f;
    FPoint from;
    FPoint to;
    // 1..4: what the splash is.
    int dropKind = 1;
    bool done = false;
    bool splashStarted = false;
    float thickness = 0.1f;
    EffectsContainer effects;

private:
    const std::vector<IPoint>* points;
};

class GardenPuddle : public GardenObject
{
public:
    explicit GardenPuddle(const std::string& name);

    // Draws new shapes and timers; a dry puddle also gets a new delay.
    void Randomize();
    // The picture, looked up by its name as it stands in the file.
    void SetTexture(const std::string& resource);
    // The "Ring" children: where rings and bubbles start, as offsets from
    // the puddle.
    void LoadRings(const GardenXmlNode* element);

    void Draw() override;
    void DrawBlinking() override;
    void Update(float dt) override;
    bool MouseDown(const IPoint& point) override;
    // The rectangle of the picture at the puddle's place; empty without one.
    IRect GetRect() const override;
    // "Reset" empties the puddle.
    void AcceptMessage(const Message& message) override;
    // "GetAlpha" answers "Alpha" with "alpha": how full it is, 0..210;
    // "GetPos" answers where the dog at "posDog" should stand ("pos") and
    // which way it faces ("arrow").
    Message QueryState(const Message& query) override;

    const std::vector<IPoint>& Rings() const { return rings; }

    // How full the puddle is, 0..1; below 0 a delay before it fills.
    float level = 0.0f;
    float growSpeed = 0.05f;
    float mirrorX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    bool wasRaining = false;
    float ringTimer = 0.0f;
    float starTimer = 0.0f;
    EffectsContainer effects;

private:
    void StartEffect(const char* name, const FPoint& where);

    std::vector<IPoint> rings;
};
