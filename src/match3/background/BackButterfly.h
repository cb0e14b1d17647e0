#pragma once
// The butterflies of the match-3 background. They sit on perches, open and
// close their wings, fly in a curved 3D flight drawn in perspective (with a
// soft shadow) to a perch of a neighbouring point set, flee from the mouse,
// and leave the screen when no neighbouring set is available.
//
// Perches come from the settings file: "ButterflyPoints"{Number, name}/
// "Point"{x, y, z, x2, y2, z2, name} (a segment; a perch is a random point on
// it) and "OtherObject"{num} (the neighbours, positions in the level's sets
// sorted by Number). A set named after a purchase object is available only
// while that object is shown.

#include "match3/background/BackSprites.h"

#include <string>
#include <vector>

struct ButterflySegment
{
    ButterflySegment() = default;
    explicit ButterflySegment(const BackNode* node);
    // The two ends blended by a random fraction.
    Vector3 RandomPoint() const;

    Vector3 first;
    Vector3 second;
    std::string name = "noName";
};

struct ButterflyPointSet
{
    ButterflyPointSet() = default;
    explicit ButterflyPointSet(const BackNode* node);

    std::vector<ButterflySegment> segments;
    std::vector<int> neighbours;
    bool available = false;
    int number = 0;
    int lastSegment = 0;
    std::string name;
};

class M3BackButterfly : public M3BackObject
{
public:
    // A butterfly on a random set of `sets` (not owned; at least one set).
    explicit M3BackButterfly(std::vector<ButterflyPointSet>* sets);

    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    // Picks the next perch (or an exit point) and aims at it.
    void ChooseTarget();

    enum { Sitting = 0, Flying = 1, TakingOff = 2 };

    // The four lines a butterfly leaves the screen by.
    static const Vector3 kExitLines[4][2];

    int state = Sitting;
    int currentSet = 0;
    Vector3 startPoint;
    Vector3 target;
    float flightRate = 1.0f;
    float flapSpeed = 20.0f;
    float phase = 0.0f;
    float tilt = 0.0f;
    float wingAngle = 0.0f;
    float heading = 0.0f;
    float startHeading = 0.0f;
    float targetHeading = 0.0f;
    float sitTime = 0.0f;
    float progress = 1.0f;
    float size = 0.0f;
    float depthScale = 1.0f;
    float frightTime = -1.0f;
    bool scared = false;
    float scaredTime = 0.0f;
    float bob = 0.0f;
    float shadowAlpha = 1.0f;
    Color tint;
    Render::Texture* wing = nullptr;

private:
    // A set a butterfly may fly to: inside the list, available, with perches.
    bool Usable(int set) const;
    int PickNeighbour() const;
    void FlyStep(float step);
    void DrawWings(float angle);
    void DrawShadow();

    std::vector<ButterflyPointSet>* sets;
};
