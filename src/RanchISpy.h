// The hidden-object search played on the ranch itself: items hidden among
// the ranch's objects. The ranch scene owns one.
#pragma once

#include "core/Message.h"

#include <string>
#include <vector>

class GardenObject;

class RanchISpyGame
{
public:
    RanchISpyGame() = default;
    virtual ~RanchISpyGame() = default;
    RanchISpyGame(const RanchISpyGame&) = delete;
    RanchISpyGame& operator=(const RanchISpyGame&) = delete;

    virtual void Update(float dt);
    // The developer's edit marks.
    virtual void DrawEditMarks();
    virtual void AcceptMessage(const Message& message);

    // The items hidden on the ranch (none while no level runs).
    int ItemCount() const { return static_cast<int>(items.size()); }
    GardenObject* Item(int i) const { return items[i]; }

    // The name of the level played; empty when none is.
    std::string levelName;

protected:
    std::vector<GardenObject*> items;
};
