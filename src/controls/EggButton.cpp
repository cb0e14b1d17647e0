/*
 * Adds a wobble and an occasional hop to the smooth button by changing only how it is drawn.
 * Update advances two clocks, one for the wobble and one for the hop, GetPose turns them into a
 * shift and a tilt, and Draw applies these around the button's own drawing. The button's position
 * never changes.
 */
#include "controls/EggButton.h"

#include "core/Log.h"
#include "core/Random.h"
#include "gui/WidgetFactory.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void ReadQuake(TiXmlElement* quake, const char* name, float& value, const std::string& widget)
{
    const char* text = quake->Attribute(name);
    float read = 0.0f;
    // "%f" also accepts "inf" and "nan", which would spoil every pose, so they are refused like
    // missing text.
    if (!text || std::sscanf(text, "%f", &read) != 1 || !std::isfinite(read)) {
        appLog.WriteError("EggButton", "\"" + widget + "\": \"quake\" has no usable \"" + name +
                                           "\"; the default is kept");
        return;
    }
    value = read;
}

} // namespace

EggButton::EggButton(const std::string& name, TiXmlElement* element) : GUI::SmoothButton(name, element)
{
    if (TiXmlElement* quake = element ? element->FirstChildElement("quake") : nullptr) {
        ReadQuake(quake, "frequency", frequency, name);
        ReadQuake(quake, "angle", angle, name);
    }
}

void EggButton::Update(float dt)
{
    if (_hovered) {
        hopPhase += 3.0f * dt;
        if (!hopping && hopPhase > 0.0f) {
            hopPhase = 0.0f;
            hopping = true;
        }
        // A negative phase is the pause between hops: at 3 per unit of time, -12 to -15 lasts 4 to
        // 5 units, while the hop itself takes a third of one.
        if (hopping && hopPhase > 1.0f)
            hopPhase = RandomFloat(-12.0f, -15.0f);
        // This clock stops when the pointer leaves, so the wobble freezes in place and later goes
        // on from the same pose.
        quakeTime += dt;
    } else if (hopping) {
        // A hop in progress retraces its path, and a pause is cut to 0, so the next hover hops at
        // once.
        if (hopPhase < float(M_PI) / 2.0f)
            hopPhase = std::max(0.0f, hopPhase - 3.0f * dt);
        if (hopPhase > 1.0f) {
            hopping = false;
            hopPhase = 0.0f;
        }
    } else {
        hopPhase = 0.0f;
    }
    GUI::SmoothButton::Update(dt);
}

void EggButton::GetPose(float& dx, float& dy, float& tilt) const
{
    const float p = frequency * quakeTime;
    dx = 1.5f * std::sin(1.2f * p + 0.32f) * std::sin(0.7f * p + 2.2f);
    dy = std::fabs(std::sin(1.6f * p + 1.23f) * std::sin(p + 1.2f));
    // Half-way through, at phase 0.5, the hop adds its full 5 to a wobble of at most 1.
    if (hopping && hopPhase > 0.0f)
        dy += 5.0f * std::sin(float(M_PI) * hopPhase);
    tilt = angle * std::sin(p) * std::sin(0.66f * p + 1.23f);
}

void EggButton::Draw()
{
    float dx, dy, tilt;
    GetPose(dx, dy, tilt);
    const float cx = float(_position.x + pivot.x), cy = float(_position.y + pivot.y);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(cx, cy, 0.0f));
    // The shift comes before the rotation, so the tilt doesn't turn its direction; the outer pair
    // of moves makes the egg tilt about the pivot.
    renderDevice.Translate(Vector3(dx, dy, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), tilt);
    renderDevice.Translate(Vector3(-cx, -cy, 0.0f));
    GUI::SmoothButton::Draw();
    renderDevice.PopMatrix();
}

GUI::Widget* CreateEggButton(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<EggButton>(element);
}
