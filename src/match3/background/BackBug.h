#pragma once
// The bugs of the match-3 background. A bug crawls about one place (an area
// on the ground, a line along a branch, or a hidden place), then flies in an
// arc to another free place no larger than its own, lands and crawls again.
// It takes the size and depth of the places it moves between, stops or
// speeds up now and then, and answers the mouse.
//
// Places come from the settings file: "BugPlaces"/"Place"{animID, type
// (Polygon, Spline or Unvisible), size, yBound, purchase, subpurchase}/
// "Point"{x, y}. A place with a "purchase" is there only while the garden
// progress digit of that number is bought (at the level "subpurchase" when
// given).

#include "match3/background/BackSprites.h"

#include "core/Spline.h"

#include <memory>
#include <string>
#include <vector>

namespace Render {
class StreamingAnimation;
}

struct BugPlace
{
    enum Kind { Polygon = 0, Line = 1, Hidden = 2 };

    BugPlace() = default;
    // `progress` is the garden progress text the purchase digit is read from.
    BugPlace(const BackNode* node, const std::string& progress);
    // A random point: the point itself, a point between two, or a point
    // between two random edges of an area.
    FPoint RandomPoint() const;
    // The speed cap of paths from or to this place.
    float SpeedCap() const { return std::min(size * 15.0f, 5.0f); }

    std::string animID;
    int kind = Polygon;
    float size = 0.0f;
    float yBound = 0.0f;
    bool available = true;
    bool free = true;
    std::vector<FPoint> points;
};

class Bug : public BaseSprite
{
public:
    // A bug in a random free place of `places` (not owned). Only make one
    // when HasRoom says there is a place for it.
    explicit Bug(std::vector<BugPlace>* places);
    ~Bug() override;

    // A place a new bug could start in: available, free and with points.
    static bool HasRoom(const std::vector<BugPlace>& places);

    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;

    // Turns a crawl into a flight to the next place or a flight into a crawl
    // in the place reached.
    void NextMove();
    // A place to fly to from `from`; `from` itself when none fits.
    int NextPlace(int from);
    // The path from place `from` to place `to` (a crawl when they are the
    // same place).
    void BuildPath(int from, int to);

    float progress = 0.0f;
    float length = 0.0f;
    float pause = 0.0f;
    float boost = 0.0f;
    float angle = 0.0f;
    float scale = 0.0f;
    FPoint position;
    FPoint previous;
    Spline yBoundCurve;
    Spline scaleCurve;
    SplinePath<FPoint> path;
    bool flying = false;
    // False while the bug walks along a line place.
    bool walkingLine = true;
    bool flipped = false;
    int currentPlace = 0;
    std::shared_ptr<Render::StreamingAnimation> animation;

private:
    BugPlace& Place(int i) { return (*places)[static_cast<std::size_t>(i)]; }
    bool Fits(int r) const;
    void SetAnimation(const std::string& id);

    std::vector<BugPlace>* places;
};
