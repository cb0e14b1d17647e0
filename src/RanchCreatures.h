// The small creatures of the ranch: butterflies, the bird flock, the hive's
// bees and the point sets they perch on, and the chickens' trip to the coop.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <string>
#include <vector>

class GardenObject;

// The perching point sets of one kind of creature.
class CreaturePoints
{
public:
    int Count() const { return count; }

protected:
    int count = 0;
};

class Butterfly
{
public:
    explicit Butterfly(const std::string& name = "Butterfly");
    virtual ~Butterfly() = default;

    virtual void Update(float dt);
    virtual void SetAlpha(float value);
    // The butterfly as a drawable object of the ranch; none while it has no
    // look.
    virtual GardenObject* Object();

    std::string name;
    float alpha = 1.0f;
};

class BirdFlock
{
public:
    virtual ~BirdFlock() = default;

    virtual void Update(float dt);
    virtual void SetAlpha(float value);
    // Whether a bird is under the mouse.
    virtual bool IsUnderMouse();
    int Count() const { return static_cast<int>(birds.size()); }
    GardenObject* At(int i) const { return birds[i]; }

protected:
    std::vector<GardenObject*> birds;
};

class BeeSwarm
{
public:
    virtual ~BeeSwarm() = default;

    virtual void Update(float dt);
    virtual void AcceptMessage(const Message& message);
    int Count() const { return static_cast<int>(bees.size()); }
    GardenObject* GetBee(int i) const { return bees[i]; }

protected:
    std::vector<GardenObject*> bees;
};

// Sends the chicken with the smallest counter below 10 into the coop.
void SendChickenToCoop(std::vector<GardenObject*>& chickens);
