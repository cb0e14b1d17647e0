// A picture on a grid whose vertices ripple in two crossing sine waves with
// a slowly varying amplitude and speed, optionally shaded by how far each
// vertex is pushed: the waving leaves of the main-menu logo and of the
// credits.
#pragma once

#include "frontend/LogoXml.h"

#include <memory>

class GridMesh;

namespace Render {
class Texture;
}

class LeafAnimation
{
public:
    // Grids are held to this many columns and rows at most (and 1 at least).
    static constexpr int kMaxCells = 100;

    LeafAnimation();
    ~LeafAnimation();
    LeafAnimation(const LeafAnimation&) = delete;
    LeafAnimation& operator=(const LeafAnimation&) = delete;

    // Stores the values, builds the grid over the picture and draws a random
    // start time. Counts outside 1..kMaxCells are held to it (logged); a
    // grid of fewer than two columns or rows has no mesh and the picture is
    // drawn flat.
    void Init(int columns, int rows, float minShift, float maxShift, float minSpeed, float maxSpeed,
              Render::Texture* picture, bool useColor);
    // "textureId", "minShift", "maxShift", "minSpeed", "maxSpeed",
    // "useColor" ("true" shades), "countCols", "countRows"; then as Init.
    void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps);
    void Update(float dt);
    void Draw();

    // The shade of a vertex pushed by (dx, dy) under amplitude a: 255 less
    // up to 30 for the largest diagonal push; 255 when a is 0.
    static int Shade(float dx, float dy, float a);

    GridMesh* Mesh() const { return mesh.get(); }

    std::unique_ptr<GridMesh> mesh;
    float time = 0.0f;
    float minShift = 0.0f, maxShift = 0.0f;
    float minSpeed = 0.0f, maxSpeed = 0.0f;
    Render::Texture* picture = nullptr;
    bool useColor = false;
    int columns = 0;
    int rows = 0;
};
