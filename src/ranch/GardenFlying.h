// What flies over the ranch or lies on it for a while: the darts thrown at
// the darts board, the stone of Tom's slingshot and the dog's bone. The
// scene makes them in code, owns them and removes each once it says it is
// finished (the bone the scene removes itself). None is saved, highlighted
// or marked, and none takes the mouse.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"
#include "core/Types.h"

#include <string>

// A ranch object that keeps out of the ranch's highlights, marks and mouse.
class GardenTransient : public GardenObject
{
public:
    explicit GardenTransient(const std::string& name);

    void SaveToXml(TiXmlElement*) override {}
    void SetHighlight(uint8_t, float) override {}
    void UpdateHighlight(float) override {}
    void MouseMove(const IPoint&) override {}
    void DrawAura(float) override {}
    void DrawBlinking() override {}
};

class GardenDart : public GardenTransient
{
public:
    enum { Flying = 0, Stuck = 1, Leaving = 2, Gone = 3, FlyingBought = 4 };

    // Flies from (x, y) to the board, at 3 x `speedFactor` after `delay`
    // seconds; a bought dart is wiped in and aims at the stored choice
    // "BuyDarts". A factor that is not a positive number, or a delay that is
    // not finite, gives a dart that is gone at once.
    GardenDart(float x, float y, float speedFactor, float delay, bool bought);

    void Draw() override;
    void Update(float dt) override;
    bool IsFinished() override;
    IRect GetRect() const override;
    // "Finish": the dart is pulled out.
    void AcceptMessage(const Message& message) override;
    // "IsDart" answers "true".
    Message QueryState(const Message& query) override;

    int dartState = Flying;
    Spline pathX;
    Spline pathY;
    FPoint target;
    float dartAlpha = 0.0f;
    float t = 0.0f;
    float speed = 3.0f;
};

class GardenStone : public GardenTransient
{
public:
    enum { ToTarget = 0, Rebounding = 1, Gone = 2 };

    // Flies from `start` to `target`, then rebounds to `rebound`; at the hit
    // the ranch hears "RogatkaHappend" unless `whatHappend` is "Nothing".
    GardenStone(const FPoint& start, const FPoint& target, const FPoint& rebound, const std::string& whatHappend);

    void Draw() override;
    void Update(float dt) override;
    bool IsFinished() override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    // "IsDart" answers "false".
    Message QueryState(const Message& query) override;

    int stoneState = ToTarget;
    SplinePath<FPoint> flight;
    SplinePath<FPoint> rebound;
    IPoint target;
    std::string whatHappend;
    float stoneAlpha = 0.0f;
    float t = -0.9f;
    bool hitsTarget = false;
};

class GardenKost : public GardenTransient
{
public:
    // A bone at the point that appears after `delay` seconds and is eaten
    // from the right over 3 s once "StartEat" comes.
    GardenKost(const FPoint& point, float delay);

    void Draw() override;
    void Update(float dt) override;
    bool IsFinished() override { return false; }
    IRect GetRect() const override { return IRect(0, 0, 0, 0); }
    // "StartEat", "Pause".
    void AcceptMessage(const Message& message) override;
    // "IsActive": "Active" while it shows, else "NoActive".
    Message QueryState(const Message& query) override;

    // Seconds the dog takes to eat it.
    static constexpr float kEatTime = 3.0f;

    float kostAlpha = 0.0f;
    float t = 0.0f;
    bool eating = false;
    bool paused = false;
};
