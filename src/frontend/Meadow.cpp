/*
 * Grows and draws a strip of grass and flowers driven by a progress fraction. The constructor lays
 * a curve through seven points, and each piece then takes a random look and a place on that curve.
 * Meadow::Update runs a common breeze clock and hands each piece its sway together with half the
 * frame time, so growth rates act at half their written value. A blade can be marked as grown in
 * Update or Draw, a flower only in Draw, so its opening bounce starts only after it has been
 * drawn.
 */
#include "frontend/Meadow.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

float Rand01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

int Trunc(float value)
{
    return static_cast<int>(value);
}

Render::Texture* Picture(const std::string& name)
{
    return Core::resourceManager.GetTexture(name, true);
}

// Each piece sways by its own clock on top of the breeze.
float OwnSway(float& phase, float speed, float h, float sway)
{
    // h is half the frame time, so the factor 2 brings the clock back to real time. The product of
    // two sines keeps the piece's own part within 5 degrees either way.
    phase += speed * h * 2.0f;
    return 5.0f * std::sin(phase) * std::sin(0.66f * phase + 0.334f) + sway;
}

} // namespace

bool Meadow::bloom = false;

float MeadowSwayA(float c, float v)
{
    // Turns the place back into a blade number: neighbours among 255 blades differ by 1/35 radian
    // in the first wave. The last product depends on the clock alone and bends the whole meadow
    // together. The sum stays between -21 and 15 degrees.
    const float f = 255.0f * v;
    return 5.0f * std::sin(3.13f * c - f / 35.0f) + 4.0f * std::sin(1.33f * c - f / 94.0f) +
           9.0f * std::sin(0.2f * c) * std::sin(0.173f * c + 0.44f) - 3.0f;
}

float MeadowSwayB(float c, float v)
{
    const float f = 255.0f * v;
    return 5.0f * std::sin(3.12f * c - f / 41.0f) + 4.0f * std::sin(1.23f * c - f / 84.0f) +
           9.0f * std::sin(0.2f * c) * std::sin(0.143f * c + 1.44f) - 3.0f;
}

// ---- blades ------------------------------------------------------------------------------------

GrassBlade::GrassBlade(const HermitePath& line, int i)
{
    const int k = Trunc(7.0f * Rand01());
    texture = Picture("LSN_Grass" + std::to_string(k));
    rootX = k == 3 ? 4.0f : k == 4 ? 2.0f : 3.0f;
    flipped = Trunc(2.0f * Rand01()) == 1;
    scale = (0.7f + 0.6f * Rand01()) * 1.5f;
    swaySpeed = 0.7f + 0.8f * Rand01();
    lean = 40.0f * Rand01() - 30.0f;
    breezeA = Trunc(10.0f * Rand01()) < 8;
    // Dividing by 254 puts blade 0 on the start of the line and blade 254 on its end. The box
    // shifts a blade only in height.
    position = line.GetPoint(static_cast<float>(i) / 254.0f) +
               RandomPointInBox(Vector3(0.0f, -4.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
}

void GrassBlade::Update(float h, float sway)
{
    swayAngle = OwnSway(swayPhase, swaySpeed, h, sway);
    if (state == 0) {
        // With h halved, a blade needs 0.4 seconds to reach full height, and its pop a third of a
        // second more.
        grown += 5.0f * h;
        if (grown > 1.0f) {
            grown = 1.0f;
            state = 1;
        }
    } else if (state == 1 && pop < 1.0f) {
        pop = std::min(1.0f, pop + 6.0f * h);
    }
}

void GrassBlade::Draw()
{
    if (texture) {
        texture->Bind(0, 0);
        const IRect size = texture->GetBitmapRect();
        const float w = static_cast<float>(size.width);
        const float h = static_cast<float>(size.height);
        renderDevice.PushMatrix();
        renderDevice.Translate(position);
        renderDevice.Rotate(kZAxis, lean + swayAngle);
        const float bounce = state == 1 ? 1.0f + 0.2f * std::sin(kPi * pop) : 1.0f;
        // Mirrored unless flipped, without the outer 5 % on either side.
        FRect uv(0.95f, 0.05f, 1.0f - grown, 1.0f);
        renderDevice.AdjustBoundTextureRect(uv);
        if (flipped)
            std::swap(uv.xStart, uv.xEnd);
        // Height and visible part grow together: at grown 0.25 a quarter of the picture fills a
        // quarter of the height, so nothing is squeezed. Starting at rootX - w puts the root on
        // the rotation centre.
        const float height = h * grown * scale * bounce;
        DrawFloatRectUV(rootX - w, 0.0f, w, height, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        // A faint glow over it.
        renderDevice.SetBlendMode(2);
        PushAlpha(0.15f);
        DrawFloatRectUV(rootX - w, 0.0f, w, height, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        PopAlpha();
        renderDevice.SetBlendMode(0);
        renderDevice.PopMatrix();
    }
    if (grown >= 1.0f)
        state = 1;
}

// ---- flowers -----------------------------------------------------------------------------------

MeadowFlower::MeadowFlower(const HermitePath& line, int i)
{
    const int k = Trunc(3.0f * Rand01());
    texture = Picture("LSN_Flower" + std::to_string(k));
    pivot = k == 0 ? Vector3(9.0f, 8.0f, 0.0f) : k == 1 ? Vector3(11.0f, 4.0f, 0.0f) : Vector3(10.0f, 7.0f, 0.0f);
    flipped = Trunc(2.0f * Rand01()) == 1;
    scale = 0.5f + 0.6f * Rand01();
    stem = 30.0f + 10.0f * Rand01();
    swaySpeed = 0.7f + 0.8f * Rand01();
    // A wait of up to 1.5 in halved time, so about 3 seconds at most after the flag rises.
    delay = 1.5f * Rand01() - 1.5f;
    growSpeed = (1.5f + 1.2f * Rand01()) * 2.0f;
    position = line.GetPoint(static_cast<float>(i) / 21.0f) +
               RandomPointInBox(Vector3(-10.0f, -4.0f, 0.0f), Vector3(10.0f, 2.0f, 0.0f));
}

void MeadowFlower::Update(float h, float sway)
{
    swayAngle = OwnSway(swayPhase, swaySpeed, h, sway);
    if (Meadow::bloom && growth < 1.0f) {
        delay += h;
        if (delay > 0.0f)
            growth = std::min(1.0f, growth + growSpeed * h);
    }
    if (state == 1 && bloom < 1.0f)
        bloom = std::min(1.0f, bloom + 6.0f * h);
}

void MeadowFlower::Draw()
{
    const float bounce = bloom > 0.0f ? 1.0f + 0.45f * std::sin(kPi * bloom) : 1.0f;
    if (texture) {
        renderDevice.PushMatrix();
        renderDevice.Translate(position);
        // Half the stem is climbed before the turn and half after it, so the flower sways about
        // the middle of its stem. The second half lies inside the scale and lengthens with growth.
        // The bounce comes last and swells only the picture, about its pivot.
        renderDevice.Translate(Vector3(0.0f, stem / 2.0f, 0.0f));
        renderDevice.Rotate(kZAxis, swayAngle);
        renderDevice.ScaleUniform(scale * growth);
        if (flipped)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        renderDevice.Translate(Vector3(0.0f, stem / 2.0f, 0.0f));
        renderDevice.ScaleUniform(bounce);
        renderDevice.Translate(Vector3(-pivot.x, -pivot.y, -pivot.z));
        texture->Bind(0, 0);
        texture->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
    if (growth >= 1.0f)
        state = 1;
}

// ---- the meadow --------------------------------------------------------------------------------

Meadow::Meadow()
{
    bloom = false;
    for (const FPoint& p : {FPoint(335, 96), FPoint(395, 93), FPoint(460, 90), FPoint(527, 89), FPoint(587, 91),
                            FPoint(652, 93), FPoint(709, 96)})
        line.AddPointTwice(Vector3(p.x, p.y, 0.0f));
    // The pieces sample the line in their constructors, so its points and tangents must be
    // complete before the first one is built.
    line.ComputeTangents(false);
    blades.reserve(kBlades);
    for (int i = 0; i < kBlades; ++i)
        blades.emplace_back(line, i);
    flowers.reserve(kFlowers);
    for (int i = 1; i <= kFlowers; ++i)
        flowers.emplace_back(line, i);
}

void Meadow::Update(float fraction, float dt)
{
    breeze += 0.6f * dt;
    if (fraction >= 1.0f)
        bloom = true;
    const float h = dt / 2.0f;
    const float n = static_cast<float>(blades.size());
    for (std::size_t i = 0; i < blades.size(); ++i) {
        const float fi = static_cast<float>(i);
        // At fraction 0.5 the limit is 128, so blades 0 to 127 run and the others stay at height
        // 0. At 0 even blade 0 waits; at 1 the limit of 256 lets all of them through.
        if (fraction * (n + 1.0f) <= fi)
            continue;
        const float sway = blades[i].breezeA ? MeadowSwayA(breeze, fi / n) : MeadowSwayB(breeze, fi / n);
        blades[i].Update(h, sway);
    }
    const float m = static_cast<float>(flowers.size());
    for (std::size_t j = 0; j < flowers.size(); ++j)
        flowers[j].Update(h, MeadowSwayA(breeze, static_cast<float>(j) / m));
}

void Meadow::Draw(float /*fraction*/)
{
    for (GrassBlade& blade : blades)
        blade.Draw();
    for (MeadowFlower& flower : flowers)
        flower.Draw();
}
