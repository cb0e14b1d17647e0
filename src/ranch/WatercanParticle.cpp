/*
 * Simulates and draws a stream from a fixed pool of drops that are reused, not created and
 * destroyed. The sign of a drop's life decides its treatment: below 0 it waits and is not drawn,
 * from 0 on Update moves it and Draw shows it. Respawn gives a drop its random start, and the
 * callers then set a negative life where it should wait. Start and StopSound flip the finished
 * flag, which decides whether waiting drops count up and whether ended ones fly again.
 */
#include "ranch/WatercanParticle.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159f;
const float kTwoPi = 6.28318f;

// A fresh uniform number in [0, 1).
float U() { return static_cast<float>(RandomDraw()) / 32768.0f; }

} // namespace

WatercanParticle::WatercanParticle()
    : texture(Core::resourceManager.GetTexture("#Kaplya", true)), emitterPos(400.0f, 300.0f, 0.0f), direction(30.0f)
{
    // Respawn reads the emitter and the direction, so both must be set before this call.
    Init(50);
}

void WatercanParticle::Init(int count)
{
    drops.clear();
    if (count <= 0)
        return;
    drops.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Drop drop;
        Respawn(drop);
        // Respawn leaves life at 0, so the wait is set after it. Values from -0.5 up to just below
        // 0 spread the first drops over half a second.
        drop.life = 0.5f * U() - 0.5f;
        drops.push_back(drop);
    }
}

void WatercanParticle::Respawn(Drop& drop)
{
    const float a = kTwoPi * U() - kPi;
    const float r = 8.0f * U();
    // The start points fill an ellipse reaching 4 to each side and 8 up and down.
    drop.pos = Vector3(emitterPos.x + 0.5f * r * std::cos(a), emitterPos.y + r * std::sin(a), 0.0f);
    drop.prevPos = Vector3(0.0f, 0.0f, 0.0f);
    drop.hasPrev = false;
    drop.life = 0.0f;
    drop.fadeIn = 0.0f;
    // Life runs from 0 to 1 at this rate, so a drop lasts about 0.43 to 0.5 seconds.
    drop.lifeSpeed = 2.0f + 0.3f * U();
    // The two sines make the stream pulse: the first factor stays between 0 and 0.6. At time 0 it
    // is 0.3, giving speeds from 30 to 36.
    const float speed = (0.3f * std::sin(2.0f * time) * std::sin(2.3f * time) + 0.3f) * (100.0f + 20.0f * U());
    const float angle = direction + 0.2f * U() - 0.1f;
    const float scatterX = 8.0f * U() - 4.0f;
    const float scatterY = 8.0f * U() - 4.0f;
    drop.vel = Vector3(speed * std::cos(angle) + scatterX, speed * std::sin(angle) + scatterY, 0.0f);
    // The values 0 to 20 are 21 out of 100, so about a fifth of the drops are a third of the usual
    // size.
    const float s = static_cast<int>(100.0f * U()) <= 20 ? 0.04f : 0.12f;
    drop.scale = (0.5f + 0.5f * U()) * s;
}

void WatercanParticle::Start()
{
    // Starting twice would overwrite soundId and lose hold of the looped sound already playing.
    if (!finished) {
        ReportAssertion("Assertion failed", "Try to start Watercan, but watercan is not finished", "WatercanParticle",
                        __LINE__);
        return;
    }
    finished = false;
    soundId = gameSounds().PlaySample("Watercan", true);
    if (soundId != -1)
        gameSounds().FadeSampleTo(soundId, 0.5f, 1.0f);
    // Drops parked at -1 by an earlier stop get a new short wait; those still in flight are left
    // alone.
    for (Drop& drop : drops)
        if (drop.life < 0.0f)
            drop.life = 0.5f * U() - 0.5f;
}

void WatercanParticle::StopSound()
{
    if (soundId != -1)
        gameSounds().FadeSampleTo(soundId, 0.5f, 0.0f);
    finished = true;
    // Forgetting the id keeps a second stop from fading the sound again.
    soundId = -1;
}

void WatercanParticle::SetEmitter(const Vector3& position, float streamDirection)
{
    emitterPos = position;
    direction = streamDirection;
    for (Drop& drop : drops) {
        // A waiting drop took its place at its last Respawn, so it has to be placed again at the
        // new emitter. Each call also draws its wait anew.
        if (drop.life < 0.0f) {
            Respawn(drop);
            drop.life = 0.5f * U() - 0.5f;
        }
    }
}

void WatercanParticle::Update(float dt)
{
    time += dt;
    for (Drop& drop : drops) {
        if (drop.life < 0.0f) {
            if (!finished)
                drop.life += dt;
            continue;
        }
        drop.fadeIn = std::min(drop.fadeIn + 8.0f * dt, 1.0f);
        drop.life += dt * drop.lifeSpeed;
        if (drop.life >= 1.0f) {
            Respawn(drop);
            // Must follow Respawn, which sets life to 0. While the stream runs, that 0 sends the
            // drop straight off again without a wait.
            if (finished)
                drop.life = -1.0f;
            continue;
        }
        // Kept before the move, since DropAngle takes the flight direction from the last two
        // positions.
        drop.prevPos = drop.pos;
        drop.hasPrev = true;
        drop.pos.x += dt * drop.vel.x;
        drop.pos.y += dt * drop.vel.y;
        // Slows the sideways flight while gravity pulls down: with dt 0.02 the drop loses 2% of
        // vel.x and 3 from vel.y.
        drop.vel.x *= 1.0f - dt;
        drop.vel.y -= 150.0f * dt;
    }
}

int WatercanParticle::DropAlpha(const Drop& drop)
{
    if (drop.life < 0.8f)
        return 255;
    const float e = std::min((drop.life - 0.8f) / 0.2f, 1.0f);
    const float f = e * (1.0f - drop.fadeIn);
    if (f <= 0.0f)
        return 200;
    if (f >= 1.0f)
        return 0;
    return 200 - static_cast<int>(200.0f * f);
}

float WatercanParticle::DropAngle(const Drop& drop) const
{
    if (!drop.hasPrev)
        return direction;
    const float dx = drop.pos.x - drop.prevPos.x;
    const float dy = drop.pos.y - drop.prevPos.y;
    // atan covers just the right half circle, so leftward flight adds half a turn: dx -1 and dy 1
    // give -0.785 + 3.142 = 2.356. A dx of 0 would divide by zero and is handled below.
    if (dx != 0.0f)
        return std::atan(dy / dx) + (dx < 0.0f ? kPi : 0.0f);
    return dy > 0.0f ? 1.570795f : -1.570795f;
}

void WatercanParticle::Draw()
{
    // Without its sprite the stream still runs, unseen.
    if (!texture)
        return;
    const IRect image = texture->GetBitmapRect();
    for (const Drop& drop : drops) {
        if (drop.life < 0.0f)
            continue;
        PushColor(Color(230, 230, 255, static_cast<unsigned char>(DropAlpha(drop))));
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(drop.pos.x, drop.pos.y, 0.0f));
        renderDevice.ScaleUniform(drop.scale);
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), DropAngle(drop) * 180.0f / kPi);
        // Centred on the origin, so that the scaling and turning above act about the sprite's
        // middle.
        texture->Draw(IPoint(-image.width / 2, -image.height / 2));
        renderDevice.PopMatrix();
        PopColor();
    }
}
