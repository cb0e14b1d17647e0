/*
 * Moves and draws the ranch's short-lived objects: darts and stones that fly along paths laid out
 * in their constructors, and a piece of food that fades in and is eaten. Each runs on one clock,
 * t, which stands for a delay while negative and restarts when some of the stages begin. Update
 * advances the clock, stage and alpha, and Draw turns them into a picture; for darts and stones
 * Draw also sets the position that GetRect reports. Messages such as "Finish" and "StartEat"
 * change the stage from outside.
 */
#include "ranch/GardenFlying.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>

namespace {

const float kFlightPi = 3.14159265f;
const FPoint kBoardPoint(372.0f, 670.0f);
// Where a bought dart aims, by the stored choice 1..5 (others: the board point).
const FPoint kBoughtTargets[5] = {FPoint(368, 675), FPoint(381, 678), FPoint(375, 674), FPoint(372, 679),
                                  FPoint(380, 662)};

float ClampAlpha(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

// The picture with its right edge and middle height on the origin.
IPoint TipOffset(Render::Texture* picture)
{
    const IRect image = picture->GetBitmapRect();
    // A 40 by 10 picture gives (-40, -5), so x and y name the tip of the flying object, not its
    // corner.
    return IPoint(-image.width, -(image.height / 2));
}

void DrawAtPosition(Render::Texture* picture, float x, float y, float opacity)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    PushAlpha(ClampAlpha(opacity));
    picture->Bind();
    picture->Draw(TipOffset(picture));
    PopAlpha();
    renderDevice.PopMatrix();
}

} // namespace

GardenTransient::GardenTransient(const std::string& objectName) : GardenObject(objectName)
{
    activeObject = false;
}

// ---- GardenDart ---------------------------------------------------------------------------------

GardenDart::GardenDart(float startX, float startY, float speedFactor, float delay, bool bought)
    : GardenTransient("Dart")
{
    type = "Dart";
    texID = "Dart";
    texture = Core::resourceManager.GetTexture("#Dart");
    FPoint start(startX, startY);
    target = kBoardPoint;
    if (bought) {
        dartState = FlyingBought;
        // A choice of 0 matches no entry and keeps the board point; choices count from 1, so 3
        // reads index 2.
        const int choice = gameInfo.getRandom("BuyDarts", 0, 5);
        if (choice >= 1 && choice <= 5)
            target = kBoughtTargets[choice - 1];
        target.x += RandomFloat(-2.0f, 2.0f);
        target.y += RandomFloat(-2.0f, 2.0f);
    } else {
        start.x += 15.0f;
        start.y += 52.0f;
        target.x += RandomFloat(-10.0f, 10.0f);
        target.y += RandomFloat(-10.0f, 10.0f);
    }
    for (int i = 0; i <= 10; ++i) {
        const float s = static_cast<float>(i) / 10.0f;
        // The last key is the target itself, so rounding in the sine or the interpolation cannot
        // shift the landing point. The keys before it add an arc, 15 high at i = 5.
        if (i == 10) {
            pathX.addKey(target.x);
            pathY.addKey(target.y);
            break;
        }
        pathX.addKey(Math::Lerp(start.x, target.x, s));
        pathY.addKey(Math::Lerp(start.y, target.y, s) + 15.0f * std::sin(kFlightPi * s));
    }
    pathX.CalculateGradient(false);
    pathY.CalculateGradient(false);
    x = start.x;
    y = start.y;
    yBound = 372.0f - (target.x + 500.0f);
    // Below 0 the clock counts the delay in plain dt; above 0 it is the share of the path flown. A
    // speed factor of 1 gives a speed of 3, so the flight lasts a third of a dt unit.
    t = -delay;
    speed = 3.0f * speedFactor;
    // It would never arrive (or never leave its delay) and be counted as a
    // dart for ever: it is gone at once instead.
    if (!(speedFactor > 0.0f) || !std::isfinite(speed) || !std::isfinite(delay)) {
        appLog.Write("GardenDart: a dart with speed factor " + GardenFloatText(speedFactor) + " and delay " +
                         GardenFloatText(delay) + " cannot fly; it is removed",
                     "Gray");
        // IsFinished needs both Gone and a t of at least 1. The negated comparison above also
        // catches a factor that is not a number.
        dartState = Gone;
        t = 1.0f;
    }
}

void GardenDart::Update(float dt)
{
    if (dartState == Flying || dartState == FlyingBought) {
        if (t < 0.0f) {
            t += dt;
            return;
        }
        t += dt * speed;
        if (t < 0.07f) {
            dartAlpha = t / 0.07f;
            return;
        }
        dartAlpha = 1.0f;
        if (t >= 1.0f) {
            gameSounds().PlaySample("Darts", false);
            // The clock goes back to 0 to time the later leaving. Draw takes the path's end in any
            // state but flight, so the dart does not jump back.
            dartState = Stuck;
            t = 0.0f;
        }
    } else if (dartState == Leaving) {
        // A stuck dart starts leaving from t = 0 and is gone after about 0.56 of a dt unit.
        t += 1.8f * dt;
        if (t > 1.0f)
            dartState = Gone;
    }
}

void GardenDart::Draw()
{
    if (t < 0.0f)
        return;
    const float u = dartState == Flying || dartState == FlyingBought ? t : 1.0f;
    // Set before the texture test, so GetRect follows the flight even without a picture.
    x = pathX.getGlobalFrame(u);
    y = pathY.getGlobalFrame(u);
    if (!texture)
        return;
    if (dartState == FlyingBought) {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(x, y, 0.0f));
        const IPoint at = TipOffset(texture);
        // The wipe is complete at a t of about 0.77, before the dart lands and changes to the
        // plain drawing below.
        DrawTextureWipe2(texture, static_cast<float>(at.x), static_cast<float>(at.y), std::fmin(1.3f * t, 1.0f),
                         0.001f);
        renderDevice.PopMatrix();
        return;
    }
    DrawAtPosition(texture, x, y, dartAlpha);
}

bool GardenDart::IsFinished() { return t >= 1.0f && dartState == Gone; }

IRect GardenDart::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 16, 16); }

void GardenDart::AcceptMessage(const Message& message)
{
    if (message.is("Finish"))
        dartState = Leaving;
}

Message GardenDart::QueryState(const Message& query)
{
    if (query.is("IsDart"))
        return Message("true");
    return Message();
}

// ---- GardenStone --------------------------------------------------------------------------------

GardenStone::GardenStone(const FPoint& start, const FPoint& aim, const FPoint& reboundPoint,
                         const std::string& happened)
    : GardenTransient("Stone"), target(GardenTrunc(aim.x), GardenTrunc(aim.y)), whatHappend(happened),
      hitsTarget(reboundPoint.x == aim.x && reboundPoint.y == aim.y)
{
    type = "Stone";
    texID = "TomStone";
    texture = Core::resourceManager.GetTexture("#TomStone");
    // Lays out both paths at once: start to aim with an arc of 5, then aim to rebound point with
    // an arc of 10. The first path's last key and the second's first key are both the aim, so the
    // stone does not jump between them.
    for (int i = 0; i <= 7; ++i) {
        const float s = static_cast<float>(i) / 7.0f;
        if (i == 7) {
            flight.addKey(aim);
            rebound.addKey(reboundPoint);
            break;
        }
        flight.addKey(FPoint(Math::Lerp(start.x, aim.x, s), Math::Lerp(start.y, aim.y, s) + 5.0f * std::sin(kFlightPi * s)));
        rebound.addKey(FPoint(Math::Lerp(aim.x, reboundPoint.x, s),
                              Math::Lerp(aim.y, reboundPoint.y, s) + 10.0f * std::sin(kFlightPi * s)));
    }
    flight.CalculateGradient(false);
    rebound.CalculateGradient(false);
    x = start.x;
    y = start.y;
    yBound = -100.0f;
}

void GardenStone::Update(float dt)
{
    if (stoneState == ToTarget) {
        if (t < 0.0f) {
            t += dt;
            return;
        }
        t += 4.0f * dt;
        stoneAlpha = t < 0.07f ? t / 0.07f : 1.0f;
        if (t < 1.0f)
            return;
        stoneState = Rebounding;
        // A stone whose rebound point equals its aim skips the bounce and begins at the fade,
        // which lasts 0.07 / 4 = 0.0175 of a dt unit.
        t = hitsTarget ? 0.93f : 0.0f;
        if (whatHappend == "Nothing")
            return;
        if (!gardenInstance) {
            appLog.Write("GardenStone: no ranch to hear what the stone hit (" + whatHappend + ")", "Gray");
            return;
        }
        Message hit("RogatkaHappend");
        hit.getVariables().setPoint("pos", target);
        hit.getVariables().setString("whatHappend", whatHappend);
        // Sent last, with stage and clock already set, so a "Finish" sent back during this call is
        // not overwritten.
        gardenInstance->AcceptMessage(hit);
    } else if (stoneState == Rebounding) {
        t += 4.0f * dt;
        // At t = 0.965 half the alpha is left. A step past 1 makes it negative, which
        // DrawAtPosition clamps to 0.
        if (t > 0.93f)
            stoneAlpha = Math::Lerp(1.0f, 0.0f, (t - 0.93f) / 0.07f);
        if (t >= 1.0f) {
            stoneState = Gone;
            t = 0.0f;
        }
    }
}

void GardenStone::Draw()
{
    if (t < 0.0f)
        return;
    FPoint at;
    if (stoneState == ToTarget)
        at = flight.getGlobalFrame(t);
    else if (stoneState == Rebounding)
        at = rebound.getGlobalFrame(ease(t, 0.0f, 0.4f));
    else
        at = rebound.getGlobalFrame(1.0f);
    x = at.x;
    y = at.y;
    if (texture)
        DrawAtPosition(texture, x, y, stoneAlpha);
}

bool GardenStone::IsFinished() { return stoneState == Gone; }

IRect GardenStone::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 16, 16); }

void GardenStone::AcceptMessage(const Message& message)
{
    if (message.is("Finish"))
        stoneState = Gone;
}

Message GardenStone::QueryState(const Message& query)
{
    if (query.is("IsDart"))
        return Message("false");
    return Message();
}

// ---- GardenKost ---------------------------------------------------------------------------------

GardenKost::GardenKost(const FPoint& point, float delay) : GardenTransient("Kost")
{
    type = "Kost";
    texID = "DogMeat";
    texture = Core::resourceManager.GetTexture("#DogMeat");
    if (texture) {
        texture->SetAddressMode(1);
        texture->SetFilter(1);
    }
    x = point.x;
    y = point.y;
    yBound = 21.0f;
    t = -delay;
}

void GardenKost::Update(float dt)
{
    if (paused)
        return;
    t += dt;
    if (t <= 0.0f)
        return;
    // Eating fades the picture out over kEatTime; otherwise it fades in over the first 0.04, so t
    // = 0.02 gives half.
    if (eating)
        kostAlpha = t < kEatTime ? Math::Lerp(1.0f, 0.0f, t / kEatTime) : 0.0f;
    else
        kostAlpha = t < 0.04f ? t / 0.04f : 1.0f;
}

void GardenKost::Draw()
{
    if (t < 0.0f || !texture)
        return;
    const float fx = static_cast<float>(GardenTrunc(x)), fy = static_cast<float>(GardenTrunc(y));
    if (eating) {
        DrawTextureWipe1(texture, fx, fy, ClampAlpha(kostAlpha), 2.0f);
        return;
    }
    PushAlpha(ClampAlpha(kostAlpha));
    texture->Bind();
    texture->Draw(IPoint(GardenTrunc(x), GardenTrunc(y)));
    PopAlpha();
}

void GardenKost::AcceptMessage(const Message& message)
{
    if (message.is("StartEat")) {
        paused = false;
        // Only the first "StartEat" resets the clock, which also cuts short a delay still running.
        // A later one just lifts a pause and goes on from the same t.
        if (!eating) {
            eating = true;
            t = 0.0f;
        }
    } else if (message.is("Pause")) {
        // A pause counts only while eating, so it cannot hold up the delay or the fade-in.
        if (eating)
            paused = true;
    }
}

Message GardenKost::QueryState(const Message& query)
{
    // Food being eaten still answers "Active" until Update sets the alpha to exactly 0 at
    // kEatTime.
    if (query.is("IsActive"))
        return Message(kostAlpha > 0.0f ? "Active" : "NoActive");
    return Message("");
}
