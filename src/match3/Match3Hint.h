#pragma once
// The light that runs around a possible move, or around the cell a tutorial
// step talks about, leaving a trail of fading blue glows.

#include "core/Types.h"

#include <vector>

namespace Render {
class Texture;
}

// One glow of the trail.
struct HintLightParticle
{
    float age = 0.0f;
    float life = 1.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Color color;
};

class Match3Hint
{
public:
    Match3Hint();
    // The glow picture all hints share; loaded with the tutorial, which the
    // screen makes before its board.
    static void LoadTexture();

    // The light around one cell (its centre point).
    void Show(const IPoint& cell);
    // The light around two neighbouring cells.
    void ShowPair(const IPoint& first, const IPoint& second);
    // The current segment ends here; the next one starts from it.
    void SetPosition(const IPoint& point) { segmentEnd = FPoint(float(point.x), float(point.y)); }
    // Fades out: no new glows, the hint clears itself when the last dies.
    void Reset() { fading = true; }
    void Update(float dt);
    void Draw();
    bool HasCells() const { return !glows.empty(); }
    void Clear();

    std::vector<IPoint> corners;
    bool hidden = true;
    bool fading = false;
    int corner = 0;
    FPoint segmentStart, segmentEnd;
    float segmentTime = 0.0f, segmentDuration = 0.0f, spawnTimer = 0.0f;
    std::vector<HintLightParticle> glows;
    Color startColor, endColor;
    float alpha = 0.0f;

private:
    void Start(const std::vector<IPoint>& around);
    void NextSegment();
};
