// The fly players of the statistics screen: the level's money, the time
// bonus, the coin shower and the bonus-level stars.
#include "statistics/StatEffects.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "statistics/Match3Statistic.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/ParticleEffect.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>
#include <tinyxml.h>

using namespace statfx;

namespace {

const float kPi = 3.14159265358979f;
// A shower never makes more coins than this, whatever amount it is given.
const int kMaxCoins = 1000;

// The test is written as a negated "greater than" so that a NaN from a curve also comes out as 0.
float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// A fresh rand() / 32768.
float R() { return RandomFloat(0.0f, 1.0f); }

// The text goes to the origin of the current matrix, so the caller translates, rotates and scales
// first.
void DrawCentred(const std::string& text)
{
    SetCurrentFont("Stat_Money");
    PrintTextAtPoint(IPoint(0, 0), text, 1.0f, 2, true);
}

// Measures in the same font that DrawCentred sets; the two have to change together or the flying
// texts shift sideways.
int HalfWidth(const std::string& text) { return GetStringWidth(text, "Stat_Money") / 2; }

} // namespace

// ---- StatMoneyFly -------------------------------------------------------------------------------

void StatMoneyFly::Read(const TiXmlElement* element)
{
    const std::string owner = "money fly";
    state = Resting;
    t = 0.0f;
    running = nullptr;
    xCurve.Clear();
    yCurve.Clear();
    if (!element) {
        appLog.WriteError("Match3Statistic", "No settings for the money fly");
        xKeys.clear();
        yKeys.clear();
        return;
    }
    effectName = GetXmlAttributeString(element, "effName");
    pause = RequiredFloat(element, "pause", owner);
    timeScale = RequiredFloat(element, "timeScale", owner);
    // The path is kept as raw keys, not as a curve, because Start builds a freshly wobbled curve
    // from them on each run.
    xKeys = ReadKeyList(element, "SplineX", owner);
    yKeys = ReadKeyList(element, "SplineY", owner);
    ReadCurve(element, "SplineSize", sizeCurve, owner);
    ReadCurve(element, "SplineAngle", angleCurve, owner);
    ReadCurve(element, "SplineAlpha", alphaCurve, owner);
    ReadCurve(element, "SplineSizePanel", panelSizeCurve, owner);
}

// Needs Read first. With fewer than two keys on either axis nothing changes, so the state stays as
// it was and no flight begins.
void StatMoneyFly::Start(int money)
{
    if (xKeys.size() < 2 || yKeys.size() < 2) {
        appLog.WriteError("Match3Statistic", "The money fly has no path; it stays where it is");
        return;
    }
    state = Waiting;
    // The pause is a negative timer that Waiting advances by plain dt, so it is in seconds
    // whatever timeScale is: a pause of 0.5 starts t at -0.5.
    t = -pause;
    // The path wobbles a little at every inner key; its ends stay put.
    auto build = [](KeyedCurve& curve, const std::vector<std::pair<float, float>>& keys) {
        curve.Clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            float value = keys[i].second;
            // An inner key moves by -10 up to 10. A path of just two keys has no inner key and is
            // flown exactly as laid out.
            if (i > 0 && i + 1 < keys.size())
                value += R() * 20.0f - 10.0f;
            curve.AddKey(keys[i].first, value);
        }
        curve.CalculateGradient();
    };
    build(xCurve, xKeys);
    build(yCurve, yKeys);
    text = "$" + std::to_string(money);
    halfWidth = HalfWidth(text);
}

ParticleEffect* StatMoneyFly::Running()
{
    // The container can let go of an effect by itself, so the pointer is checked against it before
    // each use and forgotten once it is no longer held.
    if (running && !effects.Holds(running))
        running = nullptr;
    return running;
}

void StatMoneyFly::FinishRunning()
{
    if (ParticleEffect* effect = Running())
        effect->Finish();
    running = nullptr;
}

// The states run Waiting, Swelling, Flying, Resting, and t starts again from 0 at each change, so
// its meaning and speed depend on the state. In Stopped nothing advances.
void StatMoneyFly::Update(float dt)
{
    switch (state) {
    case Resting:
        // The panel's bump: t covers 0 to 1 in 0.1 s. The clamp makes the last scale written the
        // curve's value at exactly 1, and after that the layer's scale is left alone.
        if (t < 1.0f) {
            t += 10.0f * dt;
            if (t > 1.0f)
                t = 1.0f;
            SetLayerScale(StatisticsLayerName(), panelSizeCurve.GetValue(t));
        }
        break;
    case Waiting:
        // Waiting has two parts: the pause up to 0, then a run from 0 to 1 at five units a second.
        // A pause of 1 therefore hides the board's money after about 1.2 s.
        if (t < 0.0f) {
            t += dt;
            break;
        }
        t += 5.0f * dt;
        if (t > 1.0f) {
            t = 0.0f;
            state = Swelling;
            if (GUI::Widget* screen = FindMatch3Screen())
                screen->AcceptMessage(Message("HideMoney"));
            else
                appLog.WriteError("Match3Statistic", "No match-3 screen to hide its money");
            if (!Running()) {
                running = effects.AddEffect(effectName);
                if (running) {
                    // This is the point where Swelling draws the text, so the trail begins under
                    // it. Draw moves it along once the flight starts.
                    running->SetPosition(FPoint(xCurve.GetValue(0.0f) - float(halfWidth), yCurve.GetValue(0.0f)));
                    running->Reset();
                }
            }
        }
        break;
    case Swelling:
        // The swell lasts half a second and does not depend on timeScale; the flight after it
        // does.
        t += 2.0f * dt;
        if (t >= 1.0f) {
            t = 0.0f;
            state = Flying;
            gameSounds().PlaySample("StatisticsMoneyFly", false);
        }
        break;
    case Flying:
        t += timeScale * dt;
        if (t >= 1.0f) {
            // On landing the trail ends and the caption is told. Resting with t at 0 then sets off
            // the panel's bump on the next update.
            FinishRunning();
            SendRandToCaption(StatisticsLayerName());
            t = 0.0f;
            state = Resting;
        }
        break;
    default:
        break;
    }
}

void StatMoneyFly::DrawText(float alpha)
{
    PushAlpha(alpha);
    DrawCentred(text);
    PopAlpha();
}

void StatMoneyFly::Draw()
{
    // Particles are drawn before the state check and outside the text's matrix, so they go on
    // showing after the text is gone and use the same coordinates as the path.
    effects.Draw();
    if ((state != Swelling && state != Flying) || t < 0.0f || t > 1.0f)
        return;
    renderDevice.PushMatrix();
    if (state == Swelling) {
        const float alpha = Clamp01(alphaCurve.GetValue(0.0f));
        // Rises from 0 to 1 at t = 0.5 and falls back to 0, so the text grows by up to 0.7 and is
        // back at the size curve's first value when Flying takes over.
        const float swell = std::sin(kPi * t);
        renderDevice.Translate(Vector3(xCurve.GetValue(0.0f) - float(halfWidth), yCurve.GetValue(0.0f), 0.0f));
        renderDevice.ScaleUniform(sizeCurve.GetValue(0.0f) + 0.7f * swell);
        DrawText(alpha);
        // A second copy is laid over the first in another blend mode, strongest at the top of the
        // swell. The mode must go back to 0 or later drawing would inherit it.
        renderDevice.SetBlendMode(2);
        DrawText(Clamp01(swell * alpha));
        renderDevice.SetBlendMode(0);
    } else {
        const FPoint at(xCurve.GetValue(t) - float(halfWidth), yCurve.GetValue(t));
        // The trail is moved here and not in Update, so it follows the text only on frames that
        // are drawn.
        if (ParticleEffect* effect = Running())
            effect->SetPosition(at);
        renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angleCurve.GetValue(t));
        renderDevice.ScaleUniform(sizeCurve.GetValue(t));
        DrawText(Clamp01(alphaCurve.GetValue(t)));
    }
    renderDevice.PopMatrix();
}

// Ends the flight without landing it: the caption gets no message and the panel does not bump.
// Start or Read leads out of this state.
void StatMoneyFly::Stop()
{
    state = Stopped;
    FinishRunning();
}

// ---- StatTimeFly --------------------------------------------------------------------------------

void StatTimeFly::Read(const TiXmlElement* element)
{
    const std::string owner = "time fly";
    items.clear();
    if (!element) {
        appLog.WriteError("Match3Statistic", "No settings for the time fly");
        xKeys.clear();
        yKeys.clear();
        return;
    }
    const float rawPause = RequiredFloat(element, "pause", owner);
    timeScale = RequiredFloat(element, "timeScale", owner);
    const float effectTime = RequiredFloat(element, "eff_time", owner);
    xKeys = ReadKeyList(element, "SplineX", owner);
    yKeys = ReadKeyList(element, "SplineY", owner);
    // The timers here advance by dt * timeScale, so the pause is scaled too and stays in seconds:
    // pause 2 at timeScale 0.5 is stored as 1 and takes 2 s to pass.
    pause = rawPause * timeScale;
    flySoundTimer = -pause;
    // The effect time is not scaled, so the counter sound follows the fly sound by that many timer
    // units, not seconds.
    counterSoundTimer = -pause - effectTime;
}

// Builds the whole burst at once; each group waits on a negative t. The sound timers are not set
// here but in Read, so a run that should sound again needs Read first.
void StatTimeFly::Start(float ratio)
{
    items.clear();
    if (xKeys.size() < 2 || yKeys.size() < 2) {
        appLog.WriteError("Match3Statistic", "The time fly has no path; nothing flies");
        return;
    }
    // The screen gives the share of the level's time left, 0 to 1; anything
    // else (a clock that ran over, a level time of 0) is held to that range
    // so that the burst keeps its 8 to 16 groups.
    if (!(ratio > 0.0f))
        ratio = 0.0f;
    else if (ratio > 1.0f)
        ratio = 1.0f;
    // Ratio 0 gives 8 groups, 0.5 gives 12 and 1 gives 16. Each group is one "$" and four digits,
    // so 40 to 80 items.
    const int groups = 8 + int(8.0f * ratio);
    // Spreads the starts over 0.6 s however many groups there are: with 8 groups they are about
    // 0.086 s apart and the eighth starts 0.6 s after the first.
    const float step = groups > 1 ? 0.6f / float(groups - 1) : 0.0f;
    const float x0 = xKeys.front().second, y0 = yKeys.front().second;
    const size_t last = xKeys.size() - 1, lastY = yKeys.size() - 1;
    for (int k = 0; k < groups; ++k) {
        // The angle is in radians and the arc widens with the ratio. At ratio 1 it runs from 0.25
        // down to -0.6875; at ratio 0 every group sits at -0.75.
        const float angle = ratio - 0.75f - float(k) * (ratio / float(groups));
        const float sx = x0 + 154.0f * std::sin(angle), sy = y0 + 154.0f * std::cos(angle);
        const float start = -pause - float(k) * step * timeScale;

        auto dollar = std::make_unique<Item>();
        dollar->kind = 0;
        dollar->text = "$";
        // The first layout key serves only as the centre of the arc; its place in the path is
        // taken by the arc point, held until 0.15, and a step of 40 by 0.2.
        dollar->xCurve.AddKey(0.0f, sx);
        dollar->xCurve.AddKey(0.15f, sx);
        dollar->xCurve.AddKey(0.2f, sx + 40.0f);
        // Update removes a "$" once t passes 0.2, so these later keys can affect it only through
        // the tangents.
        for (size_t i = 1; i <= last; ++i)
            dollar->xCurve.AddKey(xKeys[i].first, xKeys[i].second);
        dollar->yCurve.AddKey(0.0f, sy);
        dollar->yCurve.AddKey(0.15f, sy);
        dollar->yCurve.AddKey(0.2f, sy);
        for (size_t i = 1; i <= lastY; ++i)
            dollar->yCurve.AddKey(yKeys[i].first, yKeys[i].second);
        dollar->xCurve.CalculateGradient();
        dollar->yCurve.CalculateGradient();
        dollar->t = start;
        dollar->spin = R() * 400.0f - 200.0f;
        dollar->halfWidth = HalfWidth(dollar->text);
        items.push_back(std::move(dollar));

        for (int d = 0; d < 4; ++d) {
            auto digit = std::make_unique<Item>();
            digit->kind = 1;
            // Gives 1 to 9, never 0, since R() stays below 1.
            digit->text = std::to_string(1 + int(R() * 9.0f));
            // Inner keys scatter widely, the one before the end a little,
            // the end not at all.
            auto path = [](KeyedCurve& curve, float from, float lift, const std::vector<std::pair<float, float>>& keys) {
                curve.AddKey(0.0f, from);
                curve.AddKey(0.15f, from);
                curve.AddKey(0.2f, from + lift + R() * 12.0f - 6.0f);
                const size_t n = keys.size();
                for (size_t i = 1; i < n; ++i) {
                    float value = keys[i].second;
                    // The key before the last moves by up to 10 and earlier ones by up to 40,
                    // while the last matches neither test, so all digits meet at the same end
                    // point.
                    if (i + 2 == n)
                        value += R() * 20.0f - 10.0f;
                    else if (i + 2 < n)
                        value += R() * 80.0f - 40.0f;
                    curve.AddKey(keys[i].first, value);
                }
                curve.CalculateGradient();
            };
            path(digit->xCurve, sx, 40.0f, xKeys);
            path(digit->yCurve, sy, 0.0f, yKeys);
            digit->t = start;
            digit->spin = R() * 1000.0f - 500.0f;
            digit->maxAlpha = 0.5f + R() * 0.3f;
            digit->halfWidth = HalfWidth(digit->text);
            items.push_back(std::move(digit));
        }
    }
}

// Stop calls this with ten seconds at once, so a sound whose timer then reaches 0 is still played.
void StatTimeFly::Update(float dt)
{
    const float step = dt * timeScale;
    for (size_t i = 0; i < items.size();) {
        Item& item = *items[i];
        item.t += step;
        // A "$" lives only to 0.2, a digit to 1. After an erase the index stays, because the next
        // item has moved into its place.
        if (item.t > 1.0f || (item.kind == 0 && item.t > 0.2f))
            items.erase(items.begin() + long(i));
        else
            ++i;
    }
    flySoundTimer += step;
    counterSoundTimer += step;
    if (flySoundTimer >= 0.0f && flySoundTimer <= 1000.0f) {
        gameSounds().PlaySample("StatisticsTimeFly", false);
        // Parking the timer above 1000 puts it outside the tested window, so the sound plays once
        // until Read sets the timer again.
        flySoundTimer = 1001.0f;
    }
    if (counterSoundTimer >= 0.0f && counterSoundTimer <= 1000.0f) {
        gameSounds().PlaySample("StatisticCounter", false);
        counterSoundTimer = 1001.0f;
    }
}

void StatTimeFly::Draw()
{
    for (const auto& entry : items) {
        const Item& item = *entry;
        const float t = item.t;
        if (t < 0.0f)
            continue;
        float alpha, scale;
        if (item.kind == 0) {
            // Fades in by 0.04, holds until 0.16 and is gone at 0.2; at t = 0.18 alpha is 0.5.
            alpha = t < 0.04f ? t * 25.0f : t <= 0.16f ? 1.0f : (0.2f - t) * 25.0f;
            // 20.944 * 0.15 is about pi, so this is one half wave: the "$" swells to 1.2 at t =
            // 0.075 and is back at 1 by 0.15.
            scale = t < 0.15f ? 1.0f + std::sin(20.944f * t) / 5.0f : 1.0f;
        } else {
            // Digits come in from 0.16 to 0.2, just as their "$" goes out, and fade again over the
            // last tenth: t = 0.95 gives 0.5.
            alpha = t <= 0.16f ? 0.0f : (t - 0.16f) * 25.0f;
            if (t > 0.9f)
                alpha = (1.0f - t) * 10.0f;
            // The clamp must come before maxAlpha: at t = 0.5 the ramp is already 8.5 and would
            // swamp the digit's own limit.
            alpha = Clamp01(alpha) * item.maxAlpha;
            scale = 0.75f;
        }
        PushAlpha(Clamp01(alpha));
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(item.xCurve.GetValue(t) - float(item.halfWidth), item.yCurve.GetValue(t), 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), item.spin * t);
        renderDevice.ScaleUniform(scale);
        DrawCentred(item.text);
        renderDevice.PopMatrix();
        PopAlpha();
    }
}

// ---- StatCoinShower -----------------------------------------------------------------------------

void StatCoinShower::Read(const TiXmlElement* element)
{
    animation = Core::resourceManager.GetAnimation("chip_coin");
    if (animation) {
        animation->SetFirstFrame(18);
        animation->SetLastFrame(35);
        animation->SetPlayback(Render::Animation::PlayLoop);
        animation->Play(true);
        // Picks a start frame from 18 to 34, inside the range set above. The coins share this one
        // animation, so they all show the same frame.
        animation->SetFrame(18 + int(R() * 17.0f));
    }
    coins.clear();
    xCurve.Clear();
    yCurve.Clear();
    sizeCurve.Clear();
    alphaCurve.Clear();
    if (!element) {
        disabled = true;
        pause = 0.0f;
        timeScale = 1.0f;
        timer = -10.0f;
        return;
    }
    const std::string owner = "coin shower";
    pause = RequiredFloat(element, "pause", owner);
    timeScale = RequiredFloat(element, "timeScale", owner);
    // The value is not kept; the call only has a missing attribute logged.
    RequiredFloat(element, "eff_time", owner);
    ReadCurve(element, "SplineX", xCurve, owner);
    ReadCurve(element, "SplineY", yCurve, owner);
    ReadCurve(element, "SplineSize", sizeCurve, owner);
    ReadCurve(element, "SplineAlpha", alphaCurve, owner);
    disabled = xCurve.keys.size() < 2 || yCurve.keys.size() < 2;
    // Update advances this timer by plain dt, so unlike in the time fly the pause needs no
    // scaling.
    timer = -pause;
}

void StatCoinShower::Start(int amount)
{
    coins.clear();
    if (amount == 0)
        return;
    // One coin for each 5 of the amount, but at least 10: 30 gives 10, 100 gives 20, and 6000
    // would give 1200 and is cut to 1000.
    int count = amount / 5 >= 10 ? amount / 5 : 10;
    if (count > kMaxCoins) {
        appLog.WriteError("Match3Statistic", "A shower of " + std::to_string(count) + " coins is cut to " +
                                            std::to_string(kMaxCoins));
        count = kMaxCoins;
    }
    for (int i = 0; i < count; ++i) {
        auto coin = std::make_unique<Coin>();
        coin->delay = R() * 0.2f;
        coin->t = 0.0f;
        coin->speed = 0.8f + R() * 0.4f;
        coin->amplitude = R() * 40.0f - 20.0f;
        coin->startAngle = R() * 180.0f - 90.0f;
        coin->endAngle = R() * 360.0f;
        const int ox = int(R() * 20.0f) - 10;
        const int oy = int(R() * 14.0f) - 7;
        coin->offset = IPoint(ox, oy);
        coins.push_back(std::move(coin));
    }
}

void StatCoinShower::Update(float dt)
{
    if (disabled)
        return;
    if (timer < 0.0f) {
        // The coins hold still until the pause is over; the update that ends it plays the sound
        // and returns, so they start moving on the next one.
        timer += dt;
        if (timer >= 0.0f)
            gameSounds().PlaySample("StatisticsTrainHintFly", false);
        return;
    }
    if (animation)
        animation->Update(3.0f * dt);
    const float step = dt * timeScale;
    for (size_t i = 0; i < coins.size();) {
        Coin& coin = *coins[i];
        // The delay runs in the same scaled units as the flight, and t stays at 0 until it is used
        // up.
        if (coin.delay > 0.0f)
            coin.delay -= step;
        else
            coin.t += coin.speed * step;
        if (coin.t >= 1.0f)
            coins.erase(coins.begin() + long(i));
        else
            ++i;
    }
}

void StatCoinShower::Draw()
{
    if (disabled || timer < 0.0f || !animation)
        return;
    for (const auto& entry : coins) {
        const Coin& coin = *entry;
        if (coin.t < 0.0f)
            continue;
        // A coin still in its delay is already drawn, unrotated at the start of the path.
        const bool waiting = coin.delay > 0.0f;
        const float t = coin.t;
        const float f = waiting ? 0.0f : (t < 1.0f ? t : 1.0f);
        // The wobble is a product of two sines, so it never exceeds the coin's amplitude, and it
        // is 0 at t = 0: the coin starts on the path plus its fixed offset.
        const float x = xCurve.GetValue(f) + std::sin(1.23f * t + 2.3f) * std::sin(2.324f * kPi * t) * coin.amplitude +
                        float(coin.offset.x);
        const float y = yCurve.GetValue(f) + std::sin(2.73f * t + 1.3f) * std::sin(1.324f * kPi * t) * coin.amplitude +
                        float(coin.offset.y);
        const float angle = waiting ? 0.0f : t < 1.0f ? Math::Lerp(coin.startAngle, coin.endAngle, t) : coin.endAngle;
        PushAlpha(Clamp01(alphaCurve.GetValue(f)));
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(x, y, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
        renderDevice.ScaleUniform(sizeCurve.GetValue(f));
        animation->DrawAt(IPoint(-23, -23));
        renderDevice.PopMatrix();
        PopAlpha();
    }
}

void StatCoinShower::Stop()
{
    // One long update is not enough, because each stage takes its own: the first ends the pause
    // and returns, the second uses up the delays, the third carries the coins past 1 and removes
    // them.
    for (int i = 0; i < 3; ++i)
        Update(30.0f);
}

// ---- StatBonusStar ------------------------------------------------------------------------------

void StatBonusStar::Read(const TiXmlElement* element, int index)
{
    const std::string owner = "bonus star";
    timeScale = RequiredFloat(element, "timeScale", owner);
    // The stagger is in seconds because Update counts the pause in plain dt: star 2 waits 0.6 s
    // longer than star 0.
    pause = RequiredFloat(element, "pause", owner) + 0.3f * float(index);
    ReadCurve(element, "SplineX", xCurve, owner);
    for (auto& key : xCurve.keys)
        key.value += 40.0f * float(index);
    // ReadCurve worked the tangents out before the keys were moved, so they are computed again
    // from the shifted values.
    if (xCurve.keys.size() >= 2)
        xCurve.CalculateGradient();
    ReadCurve(element, "SplineY", yCurve, owner);
    ReadCurve(element, "SplineSize", sizeCurve, owner);
    ReadCurve(element, "SplineAlpha", alphaCurve, owner);
    ReadCurve(element, "SplineSizePanel", panelSizeCurve, owner);
    t = 0.0f;
    panelProgress = 0.0f;
    texture = Core::resourceManager.GetTexture("#StatBonus_Star");
}

void StatBonusStar::Update(float dt)
{
    if (pause > 0.0f) {
        pause -= dt;
        return;
    }
    if (t < 1.0f) {
        t += dt * timeScale;
        // A star that reaches its place lands, also when it meets 1 exactly.
        if (t >= 1.0f) {
            // Holding t at exactly 1 keeps this block from running again, so sound, burst and
            // caption message happen once per star.
            t = 1.0f;
            gameSounds().PlaySample("StatisticsBoom", false);
            if (ParticleEffect* effect = effects.AddEffect("TotalEff")) {
                // The burst sits at the origin because Draw renders the effects inside the star's
                // own matrix.
                effect->SetPosition(FPoint(0.0f, 0.0f));
                effect->Reset();
            }
            SendRandToCaption("BonusMatch3Statistic");
        }
    }
    // Also entered in the update that lands the star. The bump takes 0.1 s, but the scale is
    // written on every later update as well.
    if (t >= 1.0f) {
        panelProgress += 10.0f * dt;
        if (panelProgress > 1.0f)
            panelProgress = 1.0f;
        SetLayerScale("BonusMatch3Statistic", panelSizeCurve.GetValue(panelProgress));
    }
}

void StatBonusStar::Draw()
{
    // The star turns from -100 to 0 as it flies, -50 halfway, and stands straight once landed.
    const float angle = t <= 0.0f ? -100.0f : t >= 1.0f ? 0.0f : (t - 1.0f) * 100.0f;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(xCurve.GetValue(t), yCurve.GetValue(t), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.ScaleUniform(sizeCurve.GetValue(t));
    // Drawn before the alpha is pushed, so the burst moves and scales with the star but does not
    // take its alpha curve.
    effects.Draw();
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        PushAlpha(Clamp01(alphaCurve.GetValue(t)));
        // Half the picture's size is taken off so that the star turns and grows around its centre.
        texture->Draw(IPoint(-image.width / 2, -image.height / 2));
        PopAlpha();
    }
    renderDevice.PopMatrix();
}

std::vector<std::unique_ptr<StatBonusStar>> ReadBonusStars(const TiXmlElement* element, int count)
{
    std::vector<std::unique_ptr<StatBonusStar>> stars;
    if (!element) {
        appLog.WriteError("Match3Statistic", "No settings for the bonus stars");
        return stars;
    }
    // The bonus widget names the count; a row longer than the screen makes
    // no sense.
    const int kMaxStars = 64;
    // A count of 0 or less gives an empty row, and one above 64 is cut without a log entry.
    for (int i = 0; i < count && i < kMaxStars; ++i) {
        stars.push_back(std::make_unique<StatBonusStar>());
        stars.back()->Read(element, i);
    }
    return stars;
}
