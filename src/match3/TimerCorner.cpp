#include "match3/TimerCorner.h"

#include "match3/Match3Clock.h"
#include "match3/Match3Tutorial.h"

#include "core/IResourceManager.h"
#include "core/NumberScan.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
// A settings file cannot make the marker's size curve longer than this.
const int kMaxSizeKeys = 256;

float FloatAttribute(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    if (element && element->Attribute(name))
        Core::ScanFloat(element->Attribute(name), value);
    return value;
}

Render::Texture* Picture(const char* name)
{
    return Core::resourceManager.GetTexture(name);
}

// The blink of the warning pictures after `glow` seconds.
float GlowAlpha(float glow)
{
    return std::min(glow, 1.0f) * (0.25f + 0.75f * std::fabs(std::sin(3.0f * glow)));
}

bool TimerTutorialStep(float& stepTime)
{
    const Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (!tutorial || tutorial->GetStepName() != "TutorialMatch3Timer")
        return false;
    stepTime = tutorial->GetStepTime();
    return true;
}

} // namespace

// ---- plate ----------------------------------------------------------------------------------------

void TimerPlate::Reset()
{
    plateTexture = Picture("Match3TimerPlate");
    plateEndTexture = Picture("Match3TimerPlateEnd");
    angle = angularSpeed = glow = 0.0f;
    position = IPoint(82, 415);
    pivot = IPoint(53, 76);
    lastMouse = IPoint(400, 300);
}

void TimerPlate::AcceptMessage(const Message&)
{
    Reset();
}

void TimerPlate::Update(float dt)
{
    angle += dt * angularSpeed * 8.0f;
    if (dt < angularSpeed)
        angularSpeed -= 2.0f * dt;
    else if (angularSpeed < -dt)
        angularSpeed += 2.0f * dt;
    angularSpeed -= dt * angle * 1.5f;
    if (std::fabs(angle) < dt && std::fabs(angularSpeed) < dt)
        angle = angularSpeed = 0.0f;
    if (glow > 0.0f)
        glow += dt;
    else if (clock && clock->GetTimeLeftFraction() < 0.1f)
        glow = dt;
}

void TimerPlate::MouseMove(const IPoint& m)
{
    const IPoint q(position.x + pivot.x, position.y + pivot.y);
    const int dx = q.x - m.x;
    if (dx * dx < 1600 && m.y > q.y - 76 && m.y < q.y && std::fabs(angularSpeed) < 4.0f && angle < 15.0f) {
        const float travel = float(std::min(std::abs(m.x - lastMouse.x), 20));
        const float push = float(40 - std::abs(dx)) / 40.0f * travel / 15.0f;
        if (m.x < lastMouse.x)
            angularSpeed -= push;
        else
            angularSpeed += push;
    }
    lastMouse = m;
}

void TimerPlate::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x + pivot.x), float(position.y + pivot.y), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    float stepTime = 0.0f;
    if (!TimerTutorialStep(stepTime)) {
        if (plateTexture)
            plateTexture->Draw(IPoint(-pivot.x, -pivot.y));
        if (glow != 0.0f && plateEndTexture && !(clock && clock->IsTimeOver())) {
            PushAlpha(GlowAlpha(glow));
            plateEndTexture->Draw(IPoint(-38, -59));
            PopAlpha();
        }
    } else if (plateTexture) {
        renderDevice.Translate(Vector3(float(-pivot.x), float(-pivot.y), 0.0f));
        const IRect image = plateTexture->GetBitmapRect();
        const float pulse = 0.5f - 0.5f * std::cos(kPi * (stepTime - std::floor(stepTime)));
        DrawTextureGrid(plateTexture, image.width / 5, image.height / 10, 6.0f, pulse, 150, Color());
    }
    renderDevice.PopMatrix();
}

// ---- jar ----------------------------------------------------------------------------------------------

void TimerJar::Load(const TiXmlElement* element, bool bonusLevel)
{
    contentsTexture = Picture("Match3Timer");
    markerTexture = Picture("Match3TimerEnd");
    markerGlowTexture = Picture("Match3TimerEnd2");
    capTexture = Picture("Match3TimerCap");
    state = Idle;
    phase = 0.0f;
    frozenFraction = 0.0f;
    position = IPoint(26, 306);
    pause = FloatAttribute(element, bonusLevel ? "bonusPause" : "pause");
    size.Clear();
    int keys = 0;
    for (const TiXmlElement* key = element ? element->FirstChildElement("Size") : nullptr;
         key && keys < kMaxSizeKeys; key = key->NextSiblingElement("Size"), ++keys)
        size.AddKey(FloatAttribute(key, "time"), FloatAttribute(key, "key"));
    if (size.keys.size() >= 2)
        size.CalculateGradient();
}

float TimerJar::ClockFraction() const
{
    if (!clock)
        return 1.0f;
    const float f = clock->GetTimeLeftFraction();
    return std::isfinite(f) ? f : 1.0f;
}

void TimerJar::AcceptMessage(const Message& message)
{
    if (message.is("StartLevel")) {
        state = Filling;
        frozenFraction = phase = glow = 0.0f;
    } else if (message.is("FinishLevel")) {
        state = Frozen;
        frozenFraction = ClockFraction();
        phase = glow = 0.0f;
    } else if (message.is("Show statistic")) {
        state = Emptying;
        phase = -pause;
        glow = 0.0f;
    } else if (message.is("Finish statistic")) {
        state = Idle;
        phase = 0.0f;
    }
}

void TimerJar::Update(float dt)
{
    if (glow > 0.0f)
        glow += dt;
    else if (ClockFraction() < 0.1f)
        glow = dt;
    if (state == Filling) {
        phase += dt;
        if (phase > 1.0f) {
            phase = 0.0f;
            state = Running;
        }
    } else if (state == Emptying) {
        if (phase < 0.0f) {
            phase += dt;
        } else {
            phase += 1.3f * dt;
            if (phase > 1.0f) {
                phase = 0.0f;
                state = Idle;
            }
        }
    }
}

float TimerJar::DisplayedFraction() const
{
    switch (state) {
    case Filling:
        return phase;
    case Frozen:
        return frozenFraction;
    case Emptying:
        return phase <= 0.0f ? frozenFraction : frozenFraction + (0.0f - frozenFraction) * phase;
    default:
        return ClockFraction();
    }
}

float TimerJar::MarkerScale(float f) const
{
    if (size.keys.empty())
        return 1.0f;
    if (size.keys.size() == 1)
        return size.keys.front().value;
    return size.GetValue(f);
}

void TimerJar::DrawContents(float c)
{
    if (!contentsTexture)
        return;
    const IRect image = contentsTexture->GetBitmapRect();
    const float w = float(image.width), h = float(image.height);
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float px = float(position.x), py = float(position.y);
    const float xs[4] = {px - w, px + w / 2.0f, px - w, px + w / 2.0f + 250.0f * std::sin(c)};
    const float ys[4] = {py - 40.0f, py - 40.0f, py + h, py - 40.0f + 250.0f * std::cos(c)};
    contentsTexture->Bind(0, 0);
    FRect window(0.0f, 1.0f, 0.0f, 1.0f);
    renderDevice.AdjustBoundTextureRect(window);
    const uint32_t colour = renderDevice.GetColorARGB();
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const float u = (xs[i] - px) / w, v = (ys[i] - py) / h;
        corners[i] = Vertex(xs[i], ys[i], 0.0f, colour, window.xStart + u * (window.xEnd - window.xStart),
                            window.yStart + v * (window.yEnd - window.yStart));
    }
    renderDevice.PushClipRect(px, py, w, h, 0x01010101u);
    renderDevice.DrawQuadStripVertices(corners);
    renderDevice.PopClipRect();
}

void TimerJar::Draw()
{
    float f = DisplayedFraction();
    if (!(f > 0.0f))
        return;
    float c;
    if (f > 1.0f) {
        f = 1.0f;
        c = 0.81f;
    } else {
        c = 1.742f * f - 0.932f;
    }
    DrawContents(c);
    if (state == Emptying && phase > -0.5f && phase < 0.5f) {
        renderDevice.SetBlendMode(2);
        PushAlpha(0.7f * std::sin((phase + 0.5f) * kPi));
        DrawContents(-0.932f + 1.742f * f);
        DrawContents(0.81f - 1.742f * f);
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
    const float a = f >= 1.0f ? 0.8f : 1.742f * f - 0.942f;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(145.0f + 151.0f * std::sin(a), 265.0f + 151.0f * std::cos(a), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), -a * 180.0f / kPi);
    renderDevice.ScaleUniform(MarkerScale(f));
    if (markerTexture)
        markerTexture->Draw(IPoint(-12, -12));
    if (glow != 0.0f && state == Running && markerGlowTexture) {
        PushAlpha(GlowAlpha(glow));
        markerGlowTexture->Draw(IPoint(-12, -12));
        PopAlpha();
    }
    renderDevice.PopMatrix();
    if (capTexture)
        capTexture->Draw(IPoint(position.x - 21, position.y));
}

// ---- corner ---------------------------------------------------------------------------------------------

TimerCorner::TimerCorner() : chicken(InterfaceCharacter::Chicken) {}

void TimerCorner::Load(const TiXmlElement* element, bool bonusLevel)
{
    chicken.LoadChicken(element ? element->FirstChildElement("Chicken") : nullptr);
    plate.Reset();
    jar.Load(element ? element->FirstChildElement("Timer") : nullptr, bonusLevel);
}

void TimerCorner::LoadBackdrop()
{
    underTimer = Picture("Match3UnderTimer");
    underTimerRelax = Picture("Match3UnderTimerRelax");
}

void TimerCorner::SetClock(Match3Clock* clock)
{
    jar.clock = clock;
    plate.clock = clock;
}

float TimerCorner::GetTimeLeft() const
{
    return jar.clock ? jar.clock->GetTimeLeft() : 0.0f;
}

bool TimerCorner::CheckTimeOut()
{
    if (jar.state != TimerJar::Running || !jar.clock || !jar.clock->IsTimeOver())
        return false;
    jar.state = TimerJar::Idle;
    return true;
}

void TimerCorner::AcceptMessage(const Message& message)
{
    if (message.is("StartLevel") || message.is("FinishLevel") || message.is("Show statistic") ||
        message.is("EndFarmerAnim")) {
        chicken.AcceptMessage(message);
        jar.AcceptMessage(message);
        plate.AcceptMessage(message);
    } else if (message.is("Finish statistic")) {
        jar.AcceptMessage(message);
    }
}

void TimerCorner::Update(float dt)
{
    plate.Update(dt);
    chicken.Update(dt);
    jar.Update(dt);
}

void TimerCorner::Draw(bool relax)
{
    if (relax) {
        if (underTimerRelax)
            underTimerRelax->Draw(IPoint(0, 85));
        chicken.Draw();
        return;
    }
    if (underTimer)
        underTimer->Draw(IPoint(0, 85));
    jar.Draw();
    chicken.Draw();
    plate.Draw();
}

bool TimerCorner::MouseDown(const IPoint& point)
{
    return chicken.MouseDown(point);
}

void TimerCorner::MouseMove(const IPoint& point)
{
    plate.MouseMove(point);
}
