// The meadow of the load screen's progress bar: 255 grass blades that sprout
// from left to right as the bar fills and sway in a common breeze, and 20
// flowers that grow and bloom once the bar is full.
//
// The pictures are "LSN_Grass0".."LSN_Grass6" and "LSN_Flower0".."2". All
// pieces stand on one line of seven points along the bar.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"

#include <vector>

namespace Render {
class Texture;
}

// The two sway curves of the breeze clock c at the place v (0..1 along the
// meadow), in degrees; the waves run from left to right.
float MeadowSwayA(float c, float v);
float MeadowSwayB(float c, float v);

class GrassBlade
{
public:
    // Blade i of the meadow's line (i = 0..254).
    GrassBlade(const HermitePath& line, int i);

    void Update(float h, float sway);
    void Draw();

    // 0 sprouting, 1 grown.
    int state = 0;
    Render::Texture* texture = nullptr;
    Vector3 position;
    bool flipped = false;
    float scale = 1.0f;
    // How far inside the right edge of the picture the root lies.
    float rootX = 3.0f;
    // Degrees.
    float swayAngle = 0.0f;
    float swayPhase = 0.0f;
    float swaySpeed = 1.0f;
    float pop = 0.0f;
    // How much of the blade shows, 0..1.
    float grown = 0.0f;
    // Degrees.
    float lean = 0.0f;
    // Sways with curve A, else B.
    bool breezeA = true;
};

class MeadowFlower
{
public:
    // Flower i of the meadow's line (i = 1..20).
    MeadowFlower(const HermitePath& line, int i);

    void Update(float h, float sway);
    void Draw();

    // 0 growing, 1 grown.
    int state = 0;
    Render::Texture* texture = nullptr;
    Vector3 position;
    bool flipped = false;
    float growth = 0.0f;
    float scale = 1.0f;
    Vector3 pivot;
    float stem = 30.0f;
    float swayAngle = 0.0f;
    float swayPhase = 0.0f;
    float swaySpeed = 1.0f;
    // Seconds of half time after the bloom before it starts to grow
    // (negative while waiting).
    float delay = 0.0f;
    float growSpeed = 3.0f;
    float bloom = 0.0f;
};

class Meadow
{
public:
    static constexpr int kBlades = 255;
    static constexpr int kFlowers = 20;

    // Every blade, then every flower; clears the bloom flag.
    Meadow();

    // The breeze runs; the blades the fraction has reached grow and sway;
    // the flowers sway, and grow once the bar is full (fraction 1).
    void Update(float fraction, float dt);
    // The blades from left to right, then the flowers.
    void Draw(float fraction);

    std::vector<GrassBlade> blades;
    std::vector<MeadowFlower> flowers;
    HermitePath line;
    float breeze = 0.0f;

    // Raised once a meadow's bar is full; the flowers grow only then. One
    // for the program: building a meadow lowers it.
    static bool bloom;
};
