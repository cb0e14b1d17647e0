// A textured triangle strip laid along a spline, with a band of brightness
// that can be swept along it.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"
#include "render/VertexBuffer.h"

class RibbonStrip {
public:
    // Appends a key: the centre line's x and y and the half-width there.
    void AddKey(float x, float y, float width);
    // Lays count + 1 columns of two vertices along the curves and puts the
    // brightness band before the start. A count below 1 builds nothing.
    void Build(int count);
    // Moves the band: 0 puts it before the start, 1 beyond the end.
    void SetBrightnessSweep(float position);
    // Gives every vertex one colour.
    void SetColors(float position, const Color& color);
    // Draws with the bound texture, scrolled by the position.
    void Draw();

    const VertexBuffer& buffer() const { return vertices; }

    Spline curveX, curveY, curveWidth;
    float position = 0.0f;
    float scrollSpeed = -16.0f;
    float uScale = 6.0f;
    float sweepWidth = 0.25f;
    int segmentCount = 0;

private:
    VertexBuffer vertices;
};
