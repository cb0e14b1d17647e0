// The hidden-object search played on the ranch itself: items hidden among
// the ranch's objects. The ranch scene owns one.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <string>
#include <vector>

class CreaturePoints;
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
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void MouseMove(const IPoint& point);
    virtual void MouseWheel(int steps);
    // "GetHintPosition" and the like.
    virtual Message QueryState(const Message& query);
    // Starts the level of that name with the ranch's bee sets.
    virtual void LoadLevel(const std::string& name, CreaturePoints* beePoints);
    // The search's progress into the player's record.
    virtual void SaveProgress();

    // The ranch progress each edition's start of the loaded level sets up.
    std::string gardenProgress;
    std::string premiumProgress;
    // What the search was given until it runs here: message names and
    // "Down", "Up", "Move", "Wheel N" for the mouse.
    std::vector<std::string> heard;

    // The items hidden on the ranch (none while no level runs).
    int ItemCount() const { return static_cast<int>(items.size()); }
    GardenObject* Item(int i) const { return items[i]; }

    // The name of the level played; empty when none is.
    std::string levelName;

protected:
    std::vector<GardenObject*> items;
};
