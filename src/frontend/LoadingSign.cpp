/*
 * Runs the sign as a small state machine: it rests, two bees arrive, they carry it off, and it
 * rests again outside the screen. StartFlight sets up the arrival and hands the scene's bee group
 * its path; Update then moves through the states by the progress t, which starts again at 0 for
 * each flight. Draw places the bees inside the sign's transform, so their offsets are relative to
 * the sign. The exit place must be drawn before StartFlight, which shapes the group's path by it.
 */
#include "frontend/LoadingSign.h"

#include "frontend/LSSprites.h"

#include "core/Random.h"
#include "core/Spline.h"
#include "gui/SmoothStateVisual.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
// The pivot of the sign's tilt, in the sign's picture.
const float kPivotX = 132.0f;
const float kPivotY = 28.0f;
const int kMaxStartDraws = 10;

float Rand01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

int Trunc(float value)
{
    return static_cast<int>(value);
}

FPoint PointOf(const LSNode* bar, const char* name)
{
    return FPoint(LSXml::Point(LSXml::RequiredChild(bar, name)));
}

Render::Texture* TextureOf(const LSNode* bar, const char* name)
{
    const LSNode* child = LSXml::RequiredChild(bar, name);
    return child ? LSXml::Texture(child, "ID") : nullptr;
}

} // namespace

// ---- the bees that hold it -----------------------------------------------------------------------

SignBee::SignBee(const Vector3& anchor_) : anchor(anchor_)
{
    body.LoadTextures();
    eyes.SetLookMode(offset, offset, 1);
    eyes.SetBlinkMode(true, 0);
    eyes.EnableBlink(false);
    body.SetStateDelay(0.0f);
    body.SetShowFlag(false);
    body.UpdateWingState(0.0f, 1.0f);
}

void SignBee::MoveIn(float e, float dt)
{
    // Both added terms carry sin(pi * e), so they vanish at e = 0 and e = 1 and the bee starts and
    // ends exactly on its two places. Halfway the arc adds 60, and the tremble at most 3 either
    // way.
    offset = LerpVector3(from, to, e);
    phase += dt;
    offset.y += 60.0f * std::sin(kPi * e) + 3.0f * std::sin(kPi * e) * std::sin(phase);
}

void SignBee::Follow(float dt, const FPoint& target)
{
    const FPoint d(target.x - offset.x, target.y - offset.y);
    eyes.Update(dt, Vector3(d.x, d.y, 0.0f));
    // The difference of the two x values sets the body's direction. A bee 300 to the right of a
    // still sign is given a move of -300, so it counts as flying left; as its offset shrinks, the
    // sign's own movement takes over.
    body.Update(dt, previousX, target.x - offset.x);
    previousX = target.x;
}

void SignBee::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(offset + anchor);
    body.Draw();
    eyes.Draw(body.GetWingOpen());
    renderDevice.PopMatrix();
}

// ---- the sign ----------------------------------------------------------------------------------

LoadingSign::LoadingSign(const LSNode* bar)
    : bees{SignBee(Vector3(39.0f, 48.0f, 0.0f)), SignBee(Vector3(234.0f, 51.0f, 0.0f))}
{
    loadingTexture = TextureOf(bar, "TexLoading");
    loadedTexture = TextureOf(bar, "TexLoaded");
    visual.reset(new SmoothStateVisual(loadingTexture));
    clickTexture = TextureOf(bar, "TexClick");
    clickShineTexture = TextureOf(bar, "TexClick2");
    clickPos = PointOf(bar, "PosClick");
    loadingPos = PointOf(bar, "PosLoading");
    position = loadingPos;
    pulse = 6.0f * kPi;
    pause = 1.0f + 2.0f * Rand01();
    DrawAwayPos();
}

LoadingSign::~LoadingSign() = default;

void LoadingSign::DrawAwayPos()
{
    // The exit lies 300 beyond either side of a screen 1024 wide; StartFlight and TiltAngle later
    // tell the side by comparing x with 512.
    awayPos.x = Trunc(2.0f * Rand01()) != 0 ? 1324.0f : -300.0f;
    awayPos.y = 100.0f + 200.0f * Rand01();
}

void LoadingSign::StartFlight()
{
    clock = 0.0f;
    state = Arriving;
    t = 0.0f;

    // Two start places off the screen's edges; a pair that crosses (the
    // first bee right, the second left) is drawn again, at most ten draws.
    const FPoint p = position;
    // The starts are drawn in screen coordinates, then the sign's position is taken off because
    // the bees are drawn relative to it. With the sign at x 400, a start at 1064 becomes an offset
    // of 664.
    Vector3 start1, start2;
    startDraws = 0;
    for (;;) {
        const float x1 = Trunc(2.0f * Rand01()) != 0 ? 1064.0f : -40.0f;
        start1 = Vector3(x1 - p.x, 100.0f + 500.0f * Rand01() - p.y, 0.0f);
        const float x2 = Trunc(2.0f * Rand01()) != 0 ? 1200.0f : -150.0f;
        start2 = Vector3(x2 - p.x, 100.0f + 500.0f * Rand01() - p.y, 0.0f);
        ++startDraws;
        // The pair 1064 and -150 is refused, while 1064 and 1200 passes. The tenth pair is kept
        // even if it crosses, so the loop ends.
        if (!(x1 > 512.0f && x2 < 512.0f) || startDraws >= kMaxStartDraws)
            break;
    }
    bees[0].from = start1;
    bees[1].from = start2;
    for (SignBee& bee : bees)
        bee.to = Vector3();

    // The way the scene's bee group flies after the sign.
    HermitePath path;
    const int a = Trunc(3.0f * Rand01());
    path.AddPointTwice(a == 0 ? Vector3(524.0f, 315.0f, 1000.0f)
                              : a == 1 ? Vector3(1124.0f, 315.0f, 1000.0f) : Vector3(-100.0f, 315.0f, 1000.0f));
    // The group first swings to the side opposite the exit, then crosses the middle and leaves 300
    // beyond the sign's own exit, at x 1624 or -600. Meanwhile z falls from 1000 to -1000.
    if (awayPos.x > 512.0f) {
        path.AddPointTwice(Vector3(223.0f, 239.0f, 800.0f));
        path.AddPointTwice(LerpVector3(Vector3(27.0f, 473.0f, 0.0f), Vector3(69.0f, 186.0f, 0.0f), Rand01()));
        path.AddPointTwice(RandomPointInBox(Vector3(414.0f, 50.0f, -1000.0f), Vector3(619.0f, 180.0f, -1000.0f)));
        path.AddPointTwice(Vector3(awayPos.x + 300.0f, awayPos.y, -1000.0f));
    } else {
        path.AddPointTwice(Vector3(830.0f, 269.0f, 800.0f));
        path.AddPointTwice(Trunc(4.0f * Rand01()) == 3 ? Vector3(993.0f, 261.0f, 0.0f) : Vector3(933.0f, 601.0f, 0.0f));
        path.AddPointTwice(RandomPointInBox(Vector3(414.0f, 50.0f, -1000.0f), Vector3(619.0f, 180.0f, -1000.0f)));
        path.AddPointTwice(Vector3(awayPos.x - 300.0f, awayPos.y, -1000.0f));
    }
    // The tangents depend on the neighbouring points, so they are computed after the last one is
    // added.
    path.ComputeTangents(false);
    // The path and the flag are static members, shared by the whole bee group; the path is in
    // place before the flag is raised.
    LSBee2Flight::path = path;
    LSBee2Flight::start = true;
}

void LoadingSign::Restart()
{
    // The position and the exit must be set before StartFlight, which works out the bees' offsets
    // from the one and the group's path from the other.
    position = loadingPos;
    pausing = false;
    carried = false;
    DrawAwayPos();
    StartFlight();
}

void LoadingSign::Update(float dt)
{
    clock += 2.0f * dt;
    switch (state) {
    case Arriving:
        // At this rate the arrival takes about 1.8 seconds; carrying the sign off, at 0.45, takes
        // about 2.2.
        t += 0.566f * dt;
        if (t < 1.0f) {
            const float e = ease(t, 0.1f, 0.9f);
            for (SignBee& bee : bees)
                bee.MoveIn(e, dt);
        } else {
            t = 0.0f;
            state = CarriedOff;
            carried = true;
            // A fixed starting phase makes the sway of the way out independent of how long the
            // arrival took.
            clock = kPi / 2.0f + 0.2f;
            visual->SetState(loadedTexture);
        }
        for (SignBee& bee : bees)
            bee.Follow(dt, position);
        visual->Update(dt);
        break;
    case CarriedOff:
        t += 0.45f * dt;
        if (t < 1.0f) {
            position = LerpPoint(loadingPos, awayPos, ease(t, 0.9f, 0.1f));
            // The second wave is 0 at both ends of the flight and shifts y by -30 at a quarter of
            // it and by 30 at three quarters.
            position.y += 10.0f * std::sin(2.0f * clock) - 30.0f * std::sin(2.0f * kPi * t);
            position.x += 30.0f * std::sin(0.2f * clock) * std::sin(kPi * t);
        } else {
            // The position stays where the last step left it, close to the exit, so the resting
            // sign does not come back into view until Restart.
            state = Resting;
            t = 0.0f;
        }
        for (SignBee& bee : bees)
            bee.Follow(dt, position);
        pulse -= 3.0f * dt;
        visual->Update(dt);
        break;
    case Resting:
        if (!pausing) {
            pulse -= 3.0f * dt;
            // From 6 pi at 3 per second the pulse lasts about 6.3 seconds, three full cycles of
            // the cosine. It starts and ends at the dimmest point, so the pause that follows holds
            // the shine there without a visible jump.
            if (pulse < 0.0f) {
                pulse = 6.0f * kPi;
                pausing = true;
            }
        } else {
            pause -= dt;
            if (pause < 0.0f) {
                pause = RandomFloat(1.0f, 3.0f);
                pausing = false;
            }
        }
        visual->Update(dt);
        break;
    default:
        visual->Update(dt);
        break;
    }
}

float LoadingSign::TiltAngle() const
{
    // In the other states t is not the progress of this flight, so it must not reach the formula
    // below.
    if (state != CarriedOff)
        return 0.0f;
    // Halfway out to the right the base is -20, and the swing adds at most 20 either way. The
    // swing fades to 0 at both ends, so the sign starts level.
    const float base = awayPos.x > 512.0f ? Math::Lerp(0.0f, -40.0f, t) : Math::Lerp(0.0f, 40.0f, t);
    return base + std::sin(kPi * t) * 20.0f * std::sin(0.55f * clock + 1.94f) * std::sin(1.77f * clock);
}

void LoadingSign::Draw()
{
    // The shine over the click picture, brightening and dimming.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(clickPos.x, clickPos.y, 0.0f));
    // The brightness runs between 0.6 and 1.0, which gives an alpha from 153 to 255.
    const float brightness = Math::Clamp(0.0f, 1.0f, 0.8f - 0.2f * std::cos(pulse));
    const Color white(255, 255, 255, 255);
    PushColor(Color(255, 255, 255, static_cast<int>(std::floor(255.0f * brightness))));
    // The fraction alone is used, so the sweep starts over at each whole number; with the clock
    // running at 2 per second, one pass takes about 3.3 seconds.
    const float sweep = 0.15f * clock;
    DrawGlintGrid(clickShineTexture, 60, 20, 6.0f, sweep - std::floor(sweep), 255, white, true);
    PopColor();
    renderDevice.PopMatrix();

    Render::Texture* shown = visual->GetTexture();
    const int h = shown ? shown->GetBitmapRect().height : 0;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    if (state == CarriedOff) {
        // Moving to the pivot, turning and moving back keeps the point (132, 28) of the picture in
        // place. The bees are drawn before this matrix is popped and so tilt with the sign.
        renderDevice.Translate(Vector3(kPivotX, kPivotY, 0.0f));
        renderDevice.Rotate(kZAxis, TiltAngle());
        renderDevice.Translate(Vector3(-kPivotX, -kPivotY, 0.0f));
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0.0f, static_cast<float>(h), 0.0f));
    visual->Draw(IPoint(0, -h));
    renderDevice.PopMatrix();
    if (state == Arriving || state == CarriedOff)
        for (SignBee& bee : bees)
            bee.Draw();
    renderDevice.PopMatrix();

    // Once the bees carry the sign off, the click line (which the sign hid
    // while the game loaded) stands in front of it: the sign leaves behind
    // the words instead of sliding over them.
    if (carried && clickTexture)
        clickTexture->Draw(IPoint(static_cast<int>(clickPos.x), static_cast<int>(clickPos.y)));
}
