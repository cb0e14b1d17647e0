/*
 * Turns three splines (x, y and half-width) into a textured triangle strip and colours it, either
 * with a moving band of brightness or with one colour. Keys are added first, then Build lays out
 * the vertices, and after that the colours can change without a rebuild. The position given with
 * the colours also scrolls the texture in Draw.
 */
#include "render/RibbonStrip.h"

#include "render/RenderDevice.h"

#include <cmath>

namespace {
// Opaque grey from the low byte of the level: 128 gives 0xFF808080.
std::uint32_t Argb(int level)
{
    const std::uint32_t l = static_cast<std::uint32_t>(level) & 0xFFu;
    return 0xFF000000u | (l << 16) | (l << 8) | l;
}
} // namespace

void RibbonStrip::AddKey(float x, float y, float width)
{
    curveX.addKey(x);
    curveY.addKey(y);
    curveWidth.addKey(width);
}

void RibbonStrip::Build(int count)
{
    curveX.CalculateGradient(false);
    curveY.CalculateGradient(false);
    curveWidth.CalculateGradient(false);
    // Also keeps the division by count below from dividing by zero.
    if (count < 1) {
        segmentCount = 0;
        vertices.Resize(0);
        vertices.stripPrimitiveCount = 0;
        return;
    }
    vertices.Resize(2 * count + 2);
    std::vector<Vertex>& v = vertices.GetVertices();
    for (int i = 0; i <= count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float x = curveX.getGlobalFrame(t);
        const float y = curveY.getGlobalFrame(t);
        const float dx = curveX.getGlobalGradient(t);
        const float dy = curveY.getGlobalGradient(t);
        // The side is the direction turned a quarter clockwise: (dy, -dx).
        Vector3 side(dy, -dx, 0.0f);
        const float length = side.Length();
        // Where the curve has no direction the side stays zero, and both vertices fall on the
        // centre line.
        if (length > 0.0f) {
            side = side * (1.0f / length) * curveWidth.getGlobalFrame(t);
        }
        const std::size_t k = static_cast<std::size_t>(2 * i);
        v[k] = Vertex(x + side.x, y + side.y, 0.0f, 0xFFFFFFFFu, t, 0.0f);
        v[k + 1] = Vertex(x - side.x, y - side.y, 0.0f, 0xFFFFFFFFu, t, 1.0f);
    }
    segmentCount = count;
    // A strip has two triangles fewer than vertices: count 4 gives 10 vertices and 8 triangles.
    vertices.stripPrimitiveCount = 2 * count;
    vertices.dirty = true;
    SetBrightnessSweep(0.0f);
}

void RibbonStrip::SetBrightnessSweep(float p)
{
    position = p;
    std::vector<Vertex>& v = vertices.GetVertices();
    const float w = sweepWidth;
    const float step = 1.0f / static_cast<float>(segmentCount + 1);
    // Runs from -w at p = 0 to 1 + w at p = 1, so the band starts and ends outside the strip.
    const float centre = (2.0f * w + 1.0f) * p - w;
    for (int i = 0; i <= segmentCount && static_cast<std::size_t>(2 * i + 1) < v.size(); ++i) {
        float level = 0.0f;
        if (w > 0.0f) {
            // Falls linearly from 255 at the centre to 0 at distance w. With w = 0.25, p = 0.5 and
            // 7 segments, column 4 lies at 0.5 and gets 255; column 3 is 0.125 away and gets 127.
            level = 255.0f - std::fabs(centre - static_cast<float>(i) * step) * 255.0f / w;
        }
        const int byte = level > 0.0f ? static_cast<int>(level) : 0;
        const std::size_t k = static_cast<std::size_t>(2 * i);
        v[k].color = v[k + 1].color = Argb(byte);
    }
    vertices.dirty = true;
}

void RibbonStrip::SetColors(float p, const Color& color)
{
    position = p;
    const std::uint32_t argb = (static_cast<std::uint32_t>(color.alpha) << 24) |
                               (static_cast<std::uint32_t>(color.red) << 16) |
                               (static_cast<std::uint32_t>(color.green) << 8) | color.blue;
    for (Vertex& vertex : vertices.GetVertices()) {
        vertex.color = argb;
    }
    vertices.dirty = true;
}

void RibbonStrip::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    // With the default speed of -16, position 1 shifts u by 16, while uScale repeats the texture 6
    // times along the strip.
    renderDevice.Translate(Vector3(-position * scrollSpeed, 0.0f, 0.0f));
    renderDevice.Scale(uScale, 1.0f, 1.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.DrawDepthStrip(vertices);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    // Resets the texture matrix instead of popping it, so a matrix set there before the call is
    // lost.
    renderDevice.LoadIdentity();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
}
