#pragma once
// The sprites that fly over the board when a level is won. The board owns
// one for its whole life: it loads it once, resets it at every level load,
// starts it at the level's end, asks it to hide, and waits until it has
// finished.
//
// Each sprite (a CompleteLevelLayer) flies in along its appear curves,
// stays at their last look, and once every sprite is in and a hide was asked
// for, flies out along its hide curves. Nine curves a phase: x, y (about the
// effect's position), width and height scale, angle in degrees, alpha, red,
// green and blue (0 to 255), each over the phase's normalised time.

#include "core/Spline.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Render {
class Texture;
}

class CompleteLevelLayer
{
public:
    enum State { Idle = 0, Appearing = 1, Shown = 2, Hiding = 3, Hidden = 4 };
    enum Curve { X = 0, Y, WidthScale, HeightScale, Angle, Alpha, Red, Green, Blue, CurveCount };

    void Update(float dt);
    void Draw() const;

    // Seconds into the phase; negative while its start pause runs.
    float time = 0.0f;
    float appearTime = 0.0f;
    float hideTime = 0.0f;
    float pauseAppear = 0.0f;
    float pauseHide = 0.0f;
    Render::Texture* texture = nullptr;
    KeyedCurve appearCurves[CurveCount];
    KeyedCurve hideCurves[CurveCount];
    int state = Idle;
};

class CompleteLevelEffect
{
public:
    CompleteLevelEffect() = default;

    // Sets the position; when the file can be read, its sprites replace the
    // old ones. A sprite lacking an attribute or a curve is left out, with a
    // log line.
    void Load(const std::string& fileName, const IPoint& where);
    void SetPosition(const IPoint& where) { position = where; }
    // 1 starts the appearance, 3 asks for the hide; other kinds do nothing.
    void Start(int kind);
    void Update(float dt);
    void Draw();
    // True when every sprite has flown out (and when there is none).
    bool IsFinished() const;
    // Back to idle: nothing is drawn until the next start.
    void Reset();

    bool hideRequested = false;
    IPoint position;
    std::vector<std::shared_ptr<CompleteLevelLayer>> layers;
};
