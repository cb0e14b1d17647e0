/*
 * Sends a diagonal band of light across a picture of the board's frame kept in an offscreen
 * target. Create makes the target, the caller draws the frame into it between BeginCapture and
 * EndCapture, Start sets the band off, and Update counts glowTime down from 0 to minus the length
 * of the mode. Draw turns that time into a brightness for each corner of a grid and shows nothing
 * unless a glow is running. FadeOut leaves glowTime alone and dims the whole glow by hideTime
 * instead.
 */
#include "match3/BorderGlow.h"

#include "match3/Chip.h"

#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"

#include <algorithm>

BorderGlow::~BorderGlow()
{
    Release();
}

void BorderGlow::Create(int x0, int y0, int x1, int y1)
{
    if (target)
        Render::DeleteTarget(target);
    hideTime = 0.0f;
    origin = IPoint(x0, y0);
    width = x1 - x0;
    height = y1 - y0;
    running = false;
    if (width > 0 && height > 0)
        target = Render::CreateTarget(width, height);
}

void BorderGlow::Release()
{
    if (target)
        Render::DeleteTarget(target);
    hideTime = 0.0f;
}

bool BorderGlow::NeedsCapture() const
{
    return target && target->NeedsRedraw();
}

void BorderGlow::BeginCapture()
{
    if (target)
        Render::BeginRenderToTargetTransparent(target);
}

void BorderGlow::EndCapture()
{
    if (target)
        Render::EndRenderToTarget();
    sweepWidth = 7.0f;
    columns = 10;
    rows = 10;
}

void BorderGlow::Start(int newMode)
{
    // A running glow is not restarted, and its mode is kept too; SetMode changes the mode of a
    // glow under way.
    if (running)
        return;
    glowTime = 0.0f;
    mode = newMode;
    running = true;
}

void BorderGlow::SetMode(int newMode)
{
    mode = newMode;
}

void BorderGlow::Update(float dt)
{
    // The band stands still while it fades, as glowTime is not touched here. Neither Start nor
    // SetMode clears hideTime; Create and Release do.
    if (mode == FadeOut) {
        hideTime = std::min(hideTime + dt, endLevelHideTime);
        return;
    }
    const float length = mode == StartGlow ? startGlowLength : glowLength;
    glowTime -= dt;
    if (glowTime < -length) {
        glowTime = -length;
        running = false;
    }
}

float BorderGlow::Progress() const
{
    const float length = mode == StartGlow ? startGlowLength : glowLength;
    // glowTime is negative while the band travels: -0.25 with a length of 1 gives 0.25. A length
    // of zero counts as finished.
    return length > 0.0f ? -glowTime / length : 1.0f;
}

float BorderGlow::FadeAlpha() const
{
    if (mode != FadeOut || hideTime <= 0.0f)
        return 1.0f;
    if (endLevelHideTime <= 0.0f || hideTime >= endLevelHideTime)
        return 0.0f;
    // With 0.5 seconds to hide in, 0.125 seconds gone leave 0.75.
    return 1.0f - hideTime / endLevelHideTime;
}

void BorderGlow::Draw()
{
    if (!running || !target || !target->IsValid() || columns <= 0 || rows <= 0)
        return;
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float progress = Progress();
    const bool fromBottom = mode == StartGlow;
    PushAlpha(FadeAlpha());
    renderDevice.SetBlendMode(2);
    Render::BindTarget(0, target, 0);
    auto cornerX = [&](int i) { return W * static_cast<float>(i) / static_cast<float>(columns); };
    // Corner row j: counted from y = height, or from y = 0 in the start glow.
    auto cornerY = [&](int j) {
        const float f = static_cast<float>(j) / static_cast<float>(rows);
        return H * (fromBottom ? f : 1.0f - f);
    };
    // Corners with the same i + j share one alpha, which makes the band diagonal. With 10 columns,
    // 10 rows, width 7 and progress 0.25, the sums 5 to 9 are lit and the rest are dark.
    auto corner = [&](int d) {
        return Color(255, 255, 255, ShineSweepAlpha(d, columns, rows, sweepWidth, progress, 220));
    };
    auto uv = [&](float x, float y) {
        FPoint p(W > 0.0f ? x / W : 0.0f, H > 0.0f ? y / H : 0.0f);
        target->ScaleToTexture(p);
        return p;
    };
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const float x0 = cornerX(i), x1 = cornerX(i + 1);
            const float yj = cornerY(j), yNext = cornerY(j + 1);
            const int d = i + j;
            const FPoint a = uv(x0, yNext), b = uv(x1, yj);
            // Strip order: (i, j + 1), (i + 1, j + 1), (i, j), (i + 1, j).
            DrawQuadColored(Vector3(x0, yNext, 0.0f), Vector3(x1, yNext, 0.0f), Vector3(x0, yj, 0.0f),
                            Vector3(x1, yj, 0.0f), corner(d + 1), corner(d + 2), corner(d), corner(d + 1), a.x, b.x,
                            a.y, b.y);
        }
    renderDevice.SetBlendMode(0);
    PopAlpha();
}

void BorderGlow::LoadSettings(const TiXmlElement* match3Border)
{
    if (!match3Border)
        return;
    ReadFloatAttribute(match3Border, "glow_time", glowLength);
    ReadFloatAttribute(match3Border, "start_glow_time", startGlowLength);
    ReadFloatAttribute(match3Border, "end_level_hide_time", endLevelHideTime);
}
