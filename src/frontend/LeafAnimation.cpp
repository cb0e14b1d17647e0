/*
 * Ripples a picture by moving the vertices of a grid laid over it. Init, called directly or
 * through LoadFromXml, fixes the ranges and builds the mesh, Update advances the clock and writes
 * new offsets and shades into it, and Draw binds the picture and draws the result. When there is
 * no mesh, the clock still runs and the picture is drawn flat.
 */
#include "frontend/LeafAnimation.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <cmath>
#include <cstdint>

namespace {

const float kLeafTwoPi = 6.28318530718f;

int LeafHeldCount(int count, const char* what)
{
    if (count >= 1 && count <= LeafAnimation::kMaxCells)
        return count;
    const int held = count < 1 ? 1 : LeafAnimation::kMaxCells;
    appLog.WriteError("Leaf", std::string("a waving leaf with ") + std::to_string(count) + " " + what +
                                  " is given " + std::to_string(held));
    return held;
}

} // namespace

LeafAnimation::LeafAnimation() = default;
LeafAnimation::~LeafAnimation() = default;

void LeafAnimation::Init(int columns_, int rows_, float minShift_, float maxShift_, float minSpeed_, float maxSpeed_,
                         Render::Texture* picture_, bool useColor_)
{
    columns = LeafHeldCount(columns_, "columns");
    rows = LeafHeldCount(rows_, "rows");
    minShift = minShift_;
    maxShift = maxShift_;
    minSpeed = minSpeed_;
    maxSpeed = maxSpeed_;
    picture = picture_;
    useColor = useColor_;
    mesh.reset();
    if (columns >= 2 && rows >= 2) {
        mesh.reset(new GridMesh(columns, rows, true));
        if (picture) {
            const TextureArea area = TextureAreaOf(picture);
            mesh->SetRect(IRect(area.rect), area.uv.xStart, area.uv.xEnd, area.uv.yStart, area.uv.yEnd);
        }
    }
    // Leaves set up together start at different points of their waves and so do not move in step.
    time = float(RandomDraw()) / 32768.0f;
}

void LeafAnimation::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    const std::string id = LogoXmlText(element, "textureId", gaps);
    Render::Texture* texture = id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
    const float lowShift = LogoXmlFloat(element, "minShift", gaps);
    const float highShift = LogoXmlFloat(element, "maxShift", gaps);
    const float lowSpeed = LogoXmlFloat(element, "minSpeed", gaps);
    const float highSpeed = LogoXmlFloat(element, "maxSpeed", gaps);
    const bool shaded = LogoXmlText(element, "useColor", gaps) == "true";
    const int cols = LogoXmlInt(element, "countCols", gaps);
    const int rowCount = LogoXmlInt(element, "countRows", gaps);
    Init(cols, rowCount, lowShift, highShift, lowSpeed, highSpeed, texture, shaded);
}

int LeafAnimation::Shade(float dx, float dy, float a)
{
    if (!(a != 0.0f))
        return 255;
    // A push of dx = dy = a gives 255 - 2a * 30 / (2a) = 225, the darkest shade for a positive
    // amplitude.
    const float v = 255.0f - std::fabs(dx + dy) * 30.0f / (2.0f * a);
    // Converting a NaN or infinite float to int is undefined, so such values leave here as
    // unshaded.
    if (!std::isfinite(v))
        return 255;
    return int(std::max(0.0f, std::min(255.0f, v)));
}

void LeafAnimation::Update(float dt)
{
    // A negative product is clamped to 0, so speed and amplitude rest at their minimum between
    // swells.
    const float s1 = std::sin(1.4f * time + 1.0f) * std::sin(0.5f * time + 4.0f);
    const float speed = Math::Lerp(minSpeed, maxSpeed, Math::Clamp(0.0f, 1.0f, s1));
    const float s2 = std::sin(1.2f * time) * std::sin(0.5f * time + 2.0f);
    const float a = Math::Lerp(minShift, maxShift, Math::Clamp(0.0f, 1.0f, s2));
    // The clock counts in units scaled by the speed, not in seconds.
    time += speed * dt;
    if (!mesh)
        return;
    const float C = float(columns);
    const float R = float(rows);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // The cell's place sets the wave's frequency, not just its phase: on a 10 x 10 grid
            // vertex (0, 0) gets 2 pi * time, while (9, 0) gets a tenth of that. Neighbours
            // therefore drift apart as time grows.
            const float dx = a * std::sin(kLeafTwoPi / R * (float(j) + C - float(i)) * time);
            const float dy = a * std::sin(kLeafTwoPi / C * (float(i) + R - float(j)) * time);
            mesh->SetVertexOffset(i, j, dx, dy, 0);
            if (useColor) {
                const uint32_t v = uint32_t(Shade(dx, dy, a));
                // Equal red, green and blue with full alpha darken without tinting: shade 225
                // gives 0xFFE1E1E1.
                mesh->SetVertexColor(i, j, 0xFF000000u | (v << 16) | (v << 8) | v);
            }
        }
}

void LeafAnimation::Draw()
{
    if (!picture)
        return;
    if (!mesh) {
        picture->Draw(IPoint(0, 0));
        return;
    }
    picture->Bind(0, 0);
    mesh->Draw();
}
