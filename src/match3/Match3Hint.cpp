/*
 * A point of light runs round a closed loop of four corners at constant speed and drops glows that
 * shrink behind it. Show and ShowPair build the corners and hand them to Start; Update then moves
 * along the current segment, drops and ages the glows and calls NextSegment when a side is done.
 * Draw only reads what Update left. The glow picture is shared by all hints, and nothing is drawn
 * until LoadTexture has found it.
 */
#include "match3/Match3Hint.h"

#include "base/ColorUtils.h"
#include "base/GameSounds.h"
#include "match3/Match3Field.h"
#include "core/IResourceManager.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// The light runs at this many pixels per second.
const float kSpeed = 200.0f;

Render::Texture* glowTexture = nullptr;
FPoint glowHalf;

float Jitter()
{
    // A draw of 0 gives -3 and one of 16384 gives 0, so the corners shift by a few pixels on every
    // lap.
    return -3.0f + 6.0f * float(RandomDraw()) / 32768.0f;
}

} // namespace

void Match3Hint::LoadTexture()
{
    glowTexture = Core::resourceManager.GetTexture("#LightElement");
    glowHalf = glowTexture ? FPoint(glowTexture->GetTextureRect().width / 2.0f,
                                    glowTexture->GetTextureRect().height / 2.0f)
                           : FPoint();
}

Match3Hint::Match3Hint()
{
    Clear();
}

void Match3Hint::Clear()
{
    corners.clear();
    glows.clear();
    hidden = true;
    spawnTimer = 0.0f;
    corner = 0;
    alpha = 0.0f;
    fading = false;
}

void Match3Hint::Start(const std::vector<IPoint>& around)
{
    gameSounds().PlaySample("match3Hint", false);
    Clear();
    hidden = false;
    // Must follow Clear, which empties the corners.
    corners = around;
    // The first call only brings the segment's end and colour to corner 1; the second runs from
    // there to corner 2. With a single call the light would set out from wherever the last hint
    // ended.
    NextSegment();
    NextSegment();
}

void Match3Hint::Show(const IPoint& cell)
{
    const IPoint c = cell - IPoint(22, 22);
    Start({c, c + IPoint(0, 45), c + IPoint(45, 45), c + IPoint(45, 0)});
}

void Match3Hint::ShowPair(const IPoint& first, const IPoint& second)
{
    const IPoint m = InterpolatePoint(first, second, 0.5f);
    // Nearly equal x means the cells stand one above the other: the frame is then 45 wide and 91
    // high, otherwise 91 by 45.
    if (std::abs(first.x - second.x) < 2)
        Start({m + IPoint(-22, -45), m + IPoint(-22, 46), m + IPoint(23, 46), m + IPoint(23, -45)});
    else
        Start({m + IPoint(-45, -22), m + IPoint(-45, 23), m + IPoint(46, 23), m + IPoint(46, -22)});
}

void Match3Hint::NextSegment()
{
    // Without corners the modulo below would divide by zero.
    if (corners.empty())
        return;
    corner = (corner + 1) % int(corners.size());
    segmentTime = 0.0f;
    segmentStart = segmentEnd;
    const float jx = Jitter();
    const float jy = Jitter();
    segmentEnd = FPoint(corners[corner].x + jx, corners[corner].y + jy);
    const float dx = segmentEnd.x - segmentStart.x, dy = segmentEnd.y - segmentStart.y;
    segmentDuration = std::sqrt(dx * dx + dy * dy) / kSpeed;
    startColor = endColor;
    const int red = int(RandomUInt(25, 75));
    const int green = int(RandomUInt(25, 75));
    const int blue = int(RandomUInt(0, 255));
    endColor = Color(red, green, blue, 255);
}

void Match3Hint::Update(float dt)
{
    if (hidden)
        return;
    segmentTime += dt;
    spawnTimer += kSpeed * dt;
    if (!fading)
        alpha = std::min(alpha + dt, 1.0f);
    else
        alpha = std::max(alpha - 6.0f * dt, 0.0f);

    // A segment of no length is already run.
    const float fraction =
        segmentDuration > 0.0f ? std::min(std::max(segmentTime / segmentDuration, 0.0f), 1.0f) : 1.0f;
    // The timer counts pixels travelled, so any frame longer than 0.0025 s drops a glow, at most
    // one per call.
    if (spawnTimer > 0.5f && !fading) {
        spawnTimer = 0.0f;
        HintLightParticle glow;
        glow.x = segmentStart.x + (segmentEnd.x - segmentStart.x) * fraction;
        glow.y = segmentStart.y + (segmentEnd.y - segmentStart.y) * fraction;
        glow.color = InterpolateColor(startColor, endColor, fraction);
        glows.push_back(glow);
    }
    if (segmentTime > segmentDuration)
        NextSegment();

    // Tells a hint whose last glow has just died from one that has not dropped a glow yet; only
    // the first is cleared.
    const bool had = !glows.empty();
    for (HintLightParticle& glow : glows)
        glow.age += dt;
    glows.erase(std::remove_if(glows.begin(), glows.end(),
                               [](const HintLightParticle& g) { return g.age > g.life; }),
                glows.end());
    if (had && glows.empty())
        Clear();
}

void Match3Hint::Draw()
{
    if (hidden || !glowTexture)
        return;
    renderDevice.SetBlendMode(2);
    PushAlpha(alpha * 0.5f);
    for (const HintLightParticle& glow : glows) {
        PushColor(glow.color);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(glow.x, glow.y, 0.0f));
        // A new glow is drawn at 0.6 of the picture's size, one at half its life at 0.3.
        const float s = (1.0f - glow.age / glow.life) * 0.6f;
        renderDevice.Scale(s, s, 1.0f);
        glowTexture->DrawAtF(FPoint(-glowHalf.x, -glowHalf.y));
        renderDevice.PopMatrix();
        PopColor();
    }
    PopAlpha();
    renderDevice.SetBlendMode(0);
}
