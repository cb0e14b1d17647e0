/*
 * Runs the rain's single drops and its puddles, both driven by the current strength read from the
 * garden instance; without one it counts as dry. A drop falls towards a point from a list shared
 * by the drops, starts a splash just before landing, and takes a new target once the splash is
 * over. A puddle fills while it rains and dries slowly afterwards, and its level governs how it
 * looks and whether it shows rings, takes clicks or answers as visible. Update advances the timers
 * and levels, and Draw turns them into positions, sizes and opacity.
 */
#include "ranch/GardenRainObjects.h"

#include "ranch/Garden.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// The levels of these two purchases decide whether drops at certain points splash as water.
const int kBridgeKind = 10;
const int kSprinklerKind = 13;
const float kPi = 3.14159265358979f;

// U: a draw of the generator in [0, 1).
float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// NaN fails the first comparison and becomes 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// A strength that is not finite counts as 0, so it cannot spread into speeds and levels.
float RainStrength()
{
    const float s = gardenInstance ? gardenInstance->rainCurrentStrength : 0.0f;
    return std::isfinite(s) ? s : 0.0f;
}

bool Raining() { return gardenInstance && gardenInstance->IsRaining(); }

int PurchaseLevel(int kind) { return gardenInstance ? gardenInstance->GetPurchaseLevel(kind) : 0; }

// trunc(U * n), kept below n against rounding.
int DrawIndex(int n) { return std::min(static_cast<int>(Draw01() * static_cast<float>(n)), n - 1); }

} // namespace

// ---- GardenRainDrop ------------------------------------------------------------------------------

GardenRainDrop::GardenRainDrop(const std::string& objectName, const std::vector<IPoint>* rainPoints)
    : GardenObject(objectName), points(rainPoints)
{
    type = "GardenDrop";
    texID = "RainDrop";
    texture = Core::resourceManager.GetTexture("#RainDrop");
    // Already reads the list of points, which the initialiser has set. The list is not copied and
    // has to outlive the drop.
    Reset();
}

void GardenRainDrop::Reset()
{
    t = 0.0f;
    const float s = RainStrength();
    // A whole fall takes one over this speed. Stronger rain lowers it: 1.5 to 2 at strength 0, 1
    // to 1.5 at strength 1.
    speed = 1.5f - 0.5f * s + 0.5f * Draw01();
    const int n = points ? static_cast<int>(points->size()) : 0;
    if (n == 0) {
        // Nowhere to fall: the drop waits, done, until points exist.
        done = true;
        splashStarted = true;
        return;
    }
    const int k = DrawIndex(n);
    // The kind follows from the place counted from the end of the list, so the order of the points
    // matters. With 100 points, 89 to 99 are kind 4, 61 to 88 kind 3, 53 to 60 kind 2 and the rest
    // kind 1.
    dropKind = k > n - 12 ? 4 : k > n - 40 ? 3 : k > n - 48 ? 2 : 1;
    const IPoint& target = (*points)[static_cast<std::size_t>(k)];
    to = FPoint(static_cast<float>(target.x), static_cast<float>(target.y));
    // Each fall has the same slant, 50 across for 500 down.
    from = FPoint(to.x + 50.0f, to.y + 500.0f);
    done = false;
    splashStarted = false;
    thickness = 0.1f + 0.1f * Draw01();
}

void GardenRainDrop::Update(float dt)
{
    if (!done) {
        t += speed * dt;
        // The splash begins shortly before the drop lands, and the flag keeps it to one for each
        // fall.
        if (t >= 0.9f && !splashStarted) {
            // Kind 2 splashes as water in any case, kind 4 only while the bridge is not bought,
            // and kind 3 only once the sprinkler is.
            const bool water = (dropKind == 4 && PurchaseLevel(kBridgeKind) == 0) ||
                               (dropKind == 3 && PurchaseLevel(kSprinklerKind) > 0) || dropKind == 2;
            if (ParticleEffect* splash = effects.AddEffect(water ? "DropWater" : "DropPart")) {
                splash->SetPosition(to);
                splash->Reset();
            }
            splashStarted = true;
        }
        if (t >= 1.0f)
            done = true;
    }
    // Waits for the splash to end before moving the target. This is also where a drop made without
    // points wakes up once there are some.
    if (done && effects.IsEmpty() && points && !points->empty())
        Reset();
}

void GardenRainDrop::Draw()
{
    // The last step may carry the time past 1; the clamp keeps the drop from being placed beyond
    // its target.
    const float f = Clamp01(t);
    x = from.x + (to.x - from.x) * f;
    y = from.y + (to.y - from.y) * f;
    if (!done && texture) {
        const float s = RainStrength();
        const float dx = to.x - from.x, dy = to.y - from.y;
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(x, y, 0.0f));
        // Turns the streak's long side along the path: for (-50, -500) the arctangent is about
        // -174.3 degrees, which gives 84.3.
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), -90.0f - std::atan2(dx, dy) * 180.0f / kPi);
        // The streak lengthens with the rain: the factor is 0.5 at strength 0 and about 1.52 at
        // 0.5.
        renderDevice.Scale(0.2f * std::max((s * 1024.0f + 250.0f) / 100.0f, 2.5f), thickness, 1.0f);
        PushAlpha(std::min(std::max(0.5f + 0.5f * s, 0.5f), 1.0f));
        texture->DrawRectUVF(-96.0f, -32.0f, 256.0f, 64.0f, FRect(0.0f, 1.0f, 0.0f, 1.0f));
        PopAlpha();
        renderDevice.PopMatrix();
    }
    // Drawn outside the test above, so the splash goes on after the drop itself has vanished.
    effects.Draw();
}

IRect GardenRainDrop::GetRect() const { return IRect(0, 0, 0, 0); }

// ---- GardenPuddle --------------------------------------------------------------------------------

GardenPuddle::GardenPuddle(const std::string& objectName) : GardenObject(objectName)
{
    type = "GardenPuddle";
    Randomize();
}

void GardenPuddle::Randomize()
{
    // Only a puddle that is practically dry gets a new shape; one still wet when the rain returns
    // keeps its look and level.
    if (level < 0.01f) {
        // Starting below 0 delays the puddle's appearance: from -0.5, at growth 0.1 and strength
        // 1, it takes 5 seconds to begin to show.
        level = Draw01() - 1.0f;
        scaleY = 1.0f;
        mirrorX = static_cast<int>(100.0f * Draw01()) < 50 ? -1.0f : 1.0f;
        angle = 10.0f * Draw01() - 5.0f;
    }
    growSpeed = 0.05f + 0.1f * Draw01();
    starTimer = 0.5f + Draw01();
    ringTimer = 0.5f + Draw01();
}

void GardenPuddle::SetTexture(const std::string& resource)
{
    texID = resource;
    texture = resource.empty() ? nullptr : Core::resourceManager.GetTexture(resource);
}

void GardenPuddle::LoadRings(const GardenXmlNode* element)
{
    rings.clear();
    if (!element)
        return;
    for (const GardenXmlNode* ring = element->first_node("Ring"); ring; ring = ring->next_sibling("Ring"))
        rings.emplace_back(GardenIntAttribute(ring, "x", 0), GardenIntAttribute(ring, "y", 0));
}

void GardenPuddle::StartEffect(const char* effectName, const FPoint& where)
{
    if (ParticleEffect* effect = effects.AddEffect(effectName)) {
        effect->SetPosition(where);
        effect->Reset();
    }
}

void GardenPuddle::Update(float dt)
{
    const float s = RainStrength();
    const bool raining = Raining();
    // Only the change from dry to rain counts, hence the remembered state, which is renewed after
    // it has been used.
    if (!wasRaining && raining)
        Randomize();
    if (raining) {
        level = std::min(level + growSpeed * dt * s, 1.0f);
        if (level > 0.7f) {
            // The wait for a ring runs at twice the strength, so at 0.5 it passes in real time and
            // in heavier rain faster.
            ringTimer -= 2.0f * dt * s;
            // Without ring points there is nowhere for a ring to start.
            if (ringTimer < 0.0f && !rings.empty()) {
                const IPoint& ring = rings[static_cast<std::size_t>(DrawIndex(static_cast<int>(rings.size())))];
                const bool bubble = s > 0.6f && RandomInt(0, 3) == 0;
                StartEffect(bubble ? "PuddleBubble" : "PuddleRing",
                            FPoint(x + static_cast<float>(ring.x), y + static_cast<float>(ring.y)));
                ringTimer = RandomFloat(0.3f, 1.0f);
            }
        }
    } else {
        // Drying ignores the strength and is much slower than filling: at growth 0.1 a full puddle
        // needs about 67 seconds.
        level = std::max(level - growSpeed * dt * 0.15f, 0.0f);
    }
    wasRaining = raining;
    // Glints belong to a puddle at least half full after the rain, and wait until its other
    // effects have ended.
    if (level >= 0.5f && !raining && effects.IsEmpty()) {
        starTimer -= dt;
        if (starTimer < 0.0f) {
            starTimer = RandomFloat(0.5f, 1.5f);
            // Only about one in twenty of the elapsed waits brings a glint.
            if (RandomInt(0, 100) <= 4 && texture) {
                const float cx = x + 0.5f * static_cast<float>(texture->imageWidth) + RandomFloat(-2.0f, 2.0f);
                const float cy = y + 0.5f * static_cast<float>(texture->imageHeight) + RandomFloat(-2.0f, 2.0f);
                StartEffect("RainStar", FPoint(cx, cy));
            }
        }
    }
}

void GardenPuddle::Draw()
{
    if (level > 0.0f && texture) {
        const float a = Clamp01(level);
        const float w = static_cast<float>(texture->imageWidth), h = static_cast<float>(texture->imageHeight);
        // The size stops shrinking at 0.4 while the opacity goes on falling: at level 0.2 the
        // puddle has scale 0.4 and opacity 0.164.
        const float sc = std::max(a, 0.4f);
        PushAlpha(0.82f * a);
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        // Moves the origin to the image's centre, so that turning, scaling and mirroring leave the
        // puddle in place.
        renderDevice.Translate(Vector3(x + 0.5f * w, y + 0.5f * h, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
        renderDevice.Scale(sc * mirrorX, sc * scaleY, 1.0f);
        texture->Bind();
        texture->DrawAtF(FPoint(-0.5f * w, -0.5f * h));
        renderDevice.PopMatrix();
        PopAlpha();
    }
    effects.Draw();
}

void GardenPuddle::DrawBlinking() { Draw(); }

bool GardenPuddle::MouseDown(const IPoint& point)
{
    if (!(level > 0.1f) || !texture)
        return false;
    const long long left = GardenTrunc(x), bottom = GardenTrunc(y);
    const bool inside = left < point.x && point.x < left + texture->imageWidth && bottom < point.y &&
                        point.y < bottom + texture->imageHeight;
    // The bounds are tested first, so the pixel asked for lies inside the image. The test uses the
    // image unturned and at full size, whatever the level.
    if (!inside || texture->IsTransparent(static_cast<int>(point.x - left), static_cast<int>(point.y - bottom)))
        return false;
    StartEffect("PuddleRing", FPoint(static_cast<float>(point.x), static_cast<float>(point.y)));
    return true;
}

IRect GardenPuddle::GetRect() const
{
    // An empty size makes GetPondPos pass over a puddle without a texture.
    if (!texture)
        return IRect(GardenTrunc(x), GardenTrunc(y), 0, 0);
    return IRect(GardenTrunc(x), GardenTrunc(y), texture->imageWidth, texture->imageHeight);
}

void GardenPuddle::AcceptMessage(const Message& message)
{
    if (message.is("Reset"))
        level = 0.0f;
}

Message GardenPuddle::QueryState(const Message& query)
{
    if (query.is("GetAlpha")) {
        Message answer("Alpha");
        const float full = std::isfinite(level) ? Clamp01(level) : 0.0f;
        // Level 0.72 gives 151, just past the limit in GetPondPos; a level below 0 answers 0.
        answer.getVariables().setInt("alpha", static_cast<int>(210.0f * full));
        return answer;
    }
    if (query.is("GetPos")) {
        Message copy = query;
        const IPoint dog = copy.getVariables().getPoint("posDog");
        const IRect r = GetRect();
        const int w = r.width, h = r.height, X = r.x, Y = r.y;
        IPoint pos;
        int arrow = 0;
        const float px = static_cast<float>(dog.x), py = static_cast<float>(dog.y);
        // Picks the middle of the side facing the dog, and an arrow number for it; the left side
        // is the fallback. For a puddle at (100, 100) sized 80 by 40 and a dog at (300, 120), the
        // second case gives (180, 120) and arrow 2.
        if (x < px && y > py) {
            pos = IPoint(X + w / 2, Y);
            arrow = 4;
        } else if (x < px && py < y + static_cast<float>(h)) {
            pos = IPoint(X + w, Y + h / 2);
            arrow = 2;
        } else if (x < px) {
            pos = IPoint(X + w / 2, Y + h);
            arrow = 0;
        } else {
            pos = IPoint(X, Y + h / 2);
            arrow = 6;
        }
        Message answer;
        answer.getVariables().setPoint("pos", pos);
        answer.getVariables().setInt("arrow", arrow);
        return answer;
    }
    // An unknown query gets an empty message.
    return Message();
}
