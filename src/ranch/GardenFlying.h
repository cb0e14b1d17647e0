// What flies over the ranch or lies on it for a while: the darts thrown at
// a new purchase, the slingshot's stones and the dog's bone. The scene owns
// them and removes each once it says it is finished.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Types.h"

#include <string>

class GardenDart : public GardenObject
{
public:
    // (x, y): where the dart sticks; the factors shape its flight; `bought`
    // marks a dart thrown for a purchase just bought.
    GardenDart(float x, float y, float firstFactor, float secondFactor, bool bought);

    void Draw() override;
    bool IsFinished() override;
    void AcceptMessage(const Message& message) override;
    // "IsDart" answers "true".
    Message QueryState(const Message& query) override;

    float firstFactor;
    float secondFactor;
    bool bought;

private:
    bool finished = false;
};

class GardenStone : public GardenObject
{
public:
    // Flies from `start` past `stonePoint` and lands at `dropPoint`;
    // `happening` names what the hit does.
    GardenStone(const FPoint& start, const FPoint& stonePoint, const FPoint& dropPoint, const std::string& happening);

    void Draw() override;
    void Update(float dt) override;
    bool IsFinished() override;
    void AcceptMessage(const Message& message) override;

    // Seconds from the throw to the landing.
    static constexpr float kFlightTime = 0.6f;

    FPoint start;
    FPoint stonePoint;
    FPoint dropPoint;
    std::string happening;
    float flightTime = 0.0f;

private:
    bool finished = false;
};

class GardenKost : public GardenObject
{
public:
    // A bone at the point that lasts `value` seconds.
    GardenKost(const FPoint& point, float value);

    void Draw() override;
    void Update(float dt) override;
    bool IsFinished() override;
    void AcceptMessage(const Message& message) override;
    // "IsActive" answers "Active" while the bone lasts, then "NoActive".
    Message QueryState(const Message& query) override;

    float value;
    float age = 0.0f;

private:
    bool finished = false;
};
