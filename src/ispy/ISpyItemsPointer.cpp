/*
 * Runs the scene items that respond to the pointer: lights, a turning globe, a compass needle,
 * propeller blades, particle puffs, sounds and trophies. For most of them MouseMove just records
 * the pointer or whether it is over the item, Update eases a light level, angle or blend by the
 * elapsed time, and DrawTexture shows the stored result. The puffs are started in MouseMove
 * itself, and the sound item reads the mouse in Update. Where a moving part reaches beyond the
 * picture, HitTest maps the screen point with PicturePoint and tests that part as well. Pictures
 * are fetched by name through the field, and a missing one is logged and left out.
 */
#include "ispy/ISpyItemsPointer.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ispy/ISpyKindAttributes.h"
#include "ispy/ISpyField.h"

#include "app/Input.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

using namespace ispyattr;

namespace {

const float kPi = 3.14159265f;
const Vector3 kXAxis(1.0f, 0.0f, 0.0f);
const Vector3 kYAxis(0.0f, 1.0f, 0.0f);
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

// A picture without width or height counts as absent, so callers need a single null test before
// they divide by or halve its size.
Render::Texture* Usable(Render::Texture* texture)
{
    return texture && texture->imageWidth > 0 && texture->imageHeight > 0 ? texture : nullptr;
}

// Null when there is no field, no name or no usable picture. The constructors test the name
// separately, so that an attribute left out is not logged as a missing picture.
Render::Texture* FieldTexture(ISpyField* owner, const std::string& name)
{
    return owner && !name.empty() ? Usable(owner->GetTexture(name)) : nullptr;
}

// Takes null and draws nothing, so an optional picture such as the globe's mask can be passed
// without a test.
void DrawAt(Render::Texture* texture, const IPoint& corner)
{
    if (!texture)
        return;
    texture->Bind(0, 0);
    texture->Draw(corner);
}

float Fraction()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// The names of the required attributes that are absent, comma-separated.
std::string Missing(const TiXmlElement* attributes, std::initializer_list<const char*> names)
{
    std::string missing;
    for (const char* name : names)
        if (!Has(attributes, name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    return missing;
}

// A place from the integer attributes x and y, when both are there.
bool WholePlace(const TiXmlElement* attributes, FPoint& out)
{
    // When either attribute is absent `out` is left as it was, so the caller's default place
    // stands. One coordinate alone is ignored.
    if (!Has(attributes, "x") || !Has(attributes, "y"))
        return false;
    out = FPoint(static_cast<float>(PlaceInt(Int(attributes, "x", 0))),
                 static_cast<float>(PlaceInt(Int(attributes, "y", 0))));
    return true;
}

} // namespace

// ---- ISpyLamp ----------------------------------------------------------------------

ISpyLamp::ISpyLamp(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    // Both coordinates are needed; one alone leaves the default pivot.
    if (Has(a, "TranslationPointX") && Has(a, "TranslationPointY"))
        pivot = Vector3(Place(Float(a, "TranslationPointX", 0.0f)), Place(Float(a, "TranslationPointY", 0.0f)), 0.0f);
    // With a value other than "onClick" or "onMove" nothing here changes the light.
    method = Text(a, "method", "onClick");
}

void ISpyLamp::DrawTexture()
{
    renderDevice.PushMatrix();
    // The light level is the picture's alpha, so Update fades the lamp just by changing that
    // number.
    PushAlpha(light);
    renderDevice.SetBlendMode(2);
    renderDevice.Translate(pivot);
    renderDevice.Rotate(kZAxis, turn);
    renderDevice.Translate(-pivot);
    DrawAt(texture, IPoint(0, 0));
    // The blend mode is put back before returning, as it would otherwise carry over to whatever is
    // drawn next.
    renderDevice.SetBlendMode(0);
    PopAlpha();
    renderDevice.PopMatrix();
}

bool ISpyLamp::OnClick(const IPoint& point)
{
    // A click on the parent switches the lamp; the click itself stays the
    // parent's (a lamp whose parent is missing is never switched).
    if (method == "onClick" && parent && parent->HitTest(point))
        on = !on;
    return ISpyPurchase::OnClick(point);
}

void ISpyLamp::MouseMove(const IPoint& point)
{
    if (method != "onMove")
        return;
    // The distance is measured from the parent when there is one, since the lamp is then part of
    // that item.
    const IPoint c = parent ? parent->GetDrawPosition() : GetDrawPosition();
    const float dx = static_cast<float>(c.x - point.x);
    const float dy = static_cast<float>(c.y - point.y);
    const float d2 = dx * dx + dy * dy;
    // 10000 is 100 squared, so the root is taken only within 100 pixels. The target falls with
    // distance: 0.99 at the centre, about 0.5 at 50 pixels and 0 at the edge.
    if (d2 < 10000.0f) {
        on = true;
        targetLight = (100.0f - std::sqrt(d2)) / 101.0f;
    } else {
        on = false;
        targetLight = 0.0f;
    }
}

void ISpyLamp::Update(float dt)
{
    // A lamp at rest only fades; once found it lifts and flies like every
    // findable item, so that its flight ends.
    if (state == Lifting || state == Flying)
        ISpyPurchase::Update(dt);
    else
        ISpyItem::Update(dt);

    // A clicked lamp lights up in half a second and goes out in a full one. Both steps are
    // clamped, so the light stays between 0 and 1.
    if (method == "onClick") {
        if (on && light < 1.0f)
            light = std::min(1.0f, light + 2.0f * dt);
        else if (!on && light > 0.0f)
            light = std::max(0.0f, light - dt);
    } else if (method == "onMove") {
        // Half a unit per second, so reaching full light takes about two seconds. The level may
        // pass its target by up to one step.
        const float s = dt / 2.0f;
        if (light < 1.0f && light < targetLight)
            light = std::min(1.0f, light + s);
        else if (light > 0.0f && light > targetLight)
            light = std::max(0.0f, light - s);
    }
    // While lit, the lamp takes its pivot and angle from the parent, so it swings along with it.
    // Once switched off it keeps the last pose and fades out there.
    if (parent && on) {
        const Vector3 held = parent->GetShadePoint(FPoint(origin), true);
        pivot = Vector3(held.x, held.y, 0.0f);
        turn = held.z;
    }
}

// ---- ISpyGlobus --------------------------------------------------------------------

ISpyGlobus::ISpyGlobus(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    // Missing attributes are logged, but construction goes on with the defaults.
    const std::string missing = Missing(a, {"mapTexture", "x", "y", "scale", "angleX", "angleZ"});
    if (!missing.empty())
        Log(objectId, "is a globe without " + missing);
    const std::string mapName = Text(a, "mapTexture");
    map = FieldTexture(owner, mapName);
    if (!mapName.empty() && !map)
        Log(objectId, "names the globe map \"" + mapName + "\", which is not there");
    const std::string maskName = Text(a, "maska");
    mask = FieldTexture(owner, maskName);
    if (!maskName.empty() && !mask)
        Log(objectId, "names the globe mask \"" + maskName + "\", which is not there");
    centre = FPoint(Place(Float(a, "x", 0.0f)), Place(Float(a, "y", 0.0f)));
    scale = Float(a, "scale", 0.0f);
    tiltX = Float(a, "angleX", 0.0f);
    tiltZ = Float(a, "angleZ", 0.0f);
    if (Has(a, "color")) {
        tint = Text(a, "color");
        tinted = true;
    }
    if (!map)
        return;
    // The scale divides: a map 256 high at scale 2 gives a radius of 64. A missing scale is 0 and
    // makes the radius infinite, which the next test catches.
    radius = static_cast<float>(map->imageHeight / 2) / scale;
    if (!std::isfinite(radius) || std::fabs(radius) > 1.0e5f) {
        Log(objectId, "is a globe of scale \"" + Text(a, "scale") + "\"; only its picture is shown");
        radius = 0.0f;
        return;
    }
    // Returning above leaves the sphere without points. From here on it holds kRings rings of
    // kPoints points each, ring by ring, as DrawTexture indexes them.
    sphere.resize(std::size_t(kRings * kPoints));
    for (int k = 0; k < kRings; ++k) {
        // Rings step by 1/32 of a half turn from the pole at +radius. Ring 16 is the equator, with
        // height 0 and the full radius.
        const float theta = static_cast<float>(k) * kPi / 32.0f;
        // Rounding can take the sine slightly below 0 at the far pole; fabs keeps the ring's
        // radius from turning negative.
        const float ring = std::fabs(std::sin(theta) * radius);
        for (int i = 0; i < kPoints; ++i) {
            const float phi = static_cast<float>(i) * kPi / 32.0f;
            sphere[std::size_t(k * kPoints + i)] =
                Vector3(std::sin(phi) * ring, std::cos(theta) * radius, std::cos(phi) * ring);
        }
    }
}

void ISpyGlobus::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    pointer = point;
}

void ISpyGlobus::Update(float dt)
{
    ISpyPurchase::Update(dt);
    // The pointer relative to the globe's centre, in the picture's own pixels. Only a pointer over
    // the disc can push the globe.
    const float qx = static_cast<float>(pointer.x - origin.x) - centre.x;
    const float qy = static_cast<float>(pointer.y - origin.y) - centre.y;
    if (qx * qx + qy * qy <= radius * radius) {
        const float dx = static_cast<float>(pointer.x - lastPointer.x);
        const float dy = static_cast<float>(pointer.y - lastPointer.y);
        // The push is twice the distance moved since the last update, at most 20. A move of 5
        // pixels gives 10, which at dt 0.02 changes the speed by 0.2. A still pointer gives 0, so
        // the branch taken below does not matter then.
        const float o = std::min(2.0f * std::sqrt(dx * dx + dy * dy), 20.0f);
        if (lastPointer.x < pointer.x)
            spinSpeed += dt * o;
        else
            spinSpeed -= dt * o;
        spinSpeed = std::min(spinSpeed, 1.0f);
    }
    // Friction pulls the speed towards 0 from either side by 0.3 per second; a globe at speed 1
    // slows down for a little over three seconds.
    if (spinSpeed >= 0.0f)
        spinSpeed -= 0.3f * dt;
    else
        spinSpeed += 0.3f * dt;
    // Stored after the movement has been measured; any earlier and the distance above would come
    // out as 0.
    lastPointer = pointer;
    spin = std::fmod(spin + spinSpeed, 360.0f);
}

bool ISpyGlobus::HitTest(const IPoint& point)
{
    if (ISpyPurchase::HitTest(point))
        return true;
    IPoint pixel;
    if (!PicturePoint(point, pixel))
        return false;
    // Seen from the front, the turning sphere is a disc of its radius.
    const float dx = static_cast<float>(pixel.x) - centre.x, dy = static_cast<float>(pixel.y) - centre.y;
    if (HasSphere() && dx * dx + dy * dy <= radius * radius)
        return true;
    // The mask is drawn from the same corner as the picture, so the picture's pixel indexes it
    // directly.
    return mask && mask->IsOpaque(pixel.x, pixel.y);
}

void ISpyGlobus::DrawTexture()
{
    // The order makes the layers: the picture below, the sphere over it, the mask on top.
    DrawAt(texture, IPoint(0, 0));
    if (HasSphere()) {
        if (tinted)
            PushColor(Color(tint));
        renderDevice.PushMatrix();
        // The calls act on the points from last to first: the sphere spins about its own axis, is
        // tilted, flipped over and then moved to its centre. With the spin innermost, the globe
        // turns about its tilted axis.
        renderDevice.Translate(centre.ToVector3());
        renderDevice.Rotate(kXAxis, 180.0f);
        renderDevice.Rotate(kZAxis, tiltZ);
        renderDevice.Rotate(kXAxis, tiltX);
        renderDevice.Rotate(kYAxis, spin);
        // The quads are drawn ring by ring, not from back to front, so the depth test has to hide
        // the far half. It is switched off again before the flat mask is drawn.
        renderDevice.SetDepthTest(true);
        map->Bind(0, 0);
        // Each quad spans two neighbouring rings and points, so the last ring and the last point
        // serve just as far edges.
        for (int k = 0; k + 1 < kRings; ++k)
            for (int i = 0; i + 1 < kPoints; ++i) {
                // A quad shows 1/64 of the map's width and 1/32 of its height. The map must be
                // bound by now, because the adjustment below is told nothing but the uv.
                FRect uv(static_cast<float>(i) / 64.0f, static_cast<float>(i + 1) / 64.0f,
                         static_cast<float>(k) / 32.0f, static_cast<float>(k + 1) / 32.0f);
                renderDevice.AdjustBoundTextureRect(uv);
                const Vector3* ring = &sphere[std::size_t(k * kPoints)];
                const Vector3* next = ring + kPoints;
                DrawQuadUV(ring[i], ring[i + 1], next[i], next[i + 1], uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
            }
        renderDevice.SetDepthTest(false);
        renderDevice.PopMatrix();
        if (tinted)
            PopColor();
    }
    DrawAt(mask, IPoint(0, 0));
}

// ---- ISpyKompas --------------------------------------------------------------------

ISpyKompas::ISpyKompas(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    const std::string needleName = Text(a, "strelka");
    needle = FieldTexture(owner, needleName);
    if (!needleName.empty() && !needle)
        Log(objectId, "names the needle \"" + needleName + "\", which is not there");
    FPoint at;
    if (WholePlace(a, at))
        pivot = at.ToVector3();
    timeScale = Float(a, "loc_time_scale", 1.0f);
}

void ISpyKompas::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    pointer = point;
}

void ISpyKompas::Update(float dt)
{
    ISpyPurchase::Update(dt);
    // The vector from the needle's pivot to the pointer, in the picture's pixels.
    const float vx = static_cast<float>(pointer.x - origin.x) - pivot.x;
    const float vy = static_cast<float>(pointer.y - origin.y) - pivot.y;
    // Goes from 0 at the pivot to 1 at 100 pixels and beyond.
    const float k = std::min(std::sqrt(vx * vx + vy * vy) / 100.0f, 1.0f);
    // A vertical direction is handled apart because the division would fail. atan covers just the
    // right half, so 180 is added on the left: a pointer at (-50, 50) gives -45 + 180 = 135
    // degrees.
    if (vx == 0.0f)
        target = vy > 0.0f ? 90.0f : -90.0f;
    else
        target = std::atan(vy / vx) * 180.0f / kPi + (vx < 0.0f ? 180.0f : 0.0f);
    // Far from the pointer the needle trembles.
    time += timeScale * dt;
    // The two terms reach 220 degrees at most, and k * k damps them near the pivot: at 50 pixels a
    // quarter is left, 55 degrees.
    target += (180.0f * std::sin(time) * std::sin(0.33f * time) + 40.0f * std::sin(10.4f * time + 0.34f * time)) *
              k * k;
    // Shifts the target by a full turn so that the needle takes the shorter way. With the needle
    // at 170 and a target of -100 the target becomes 260, and the needle turns 90 degrees forward
    // instead of 270 back.
    if (needleAngle - target > 180.0f)
        target += 360.0f;
    if (needleAngle - target < -180.0f)
        target -= 360.0f;
    // The needle turns at one revolution per second. The two tests are not exclusive: a step
    // forward that passes the target is taken back by the second, so a needle less than a step
    // short of it rests. At dt 0.02 a step is 7.2 degrees.
    if (target > needleAngle)
        needleAngle += 360.0f * dt;
    if (target < needleAngle)
        needleAngle -= 360.0f * dt;
    if (!std::isfinite(needleAngle) || std::fabs(needleAngle) > 1.0e6f)
        needleAngle = 0.0f;
}

void ISpyKompas::DrawTexture()
{
    DrawAt(texture, IPoint(0, 0));
    if (!needle)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(pivot);
    renderDevice.Rotate(kZAxis, needleAngle + 90.0f);
    // Half the size is taken off on both axes, so the needle turns about its middle.
    DrawAt(needle, IPoint(-(needle->textureWidth / 2), -(needle->imageHeight / 2)));
    renderDevice.PopMatrix();
}

// ---- ISpyPlopeller -----------------------------------------------------------------

ISpyPlopeller::ISpyPlopeller(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    const std::string missing = Missing(a, {"tex_lopasti", "speed_0", "speed_1"});
    if (!missing.empty())
        Log(objectId, "is a propeller without " + missing);
    const std::string bladesName = Text(a, "tex_lopasti");
    blades = FieldTexture(owner, bladesName);
    if (!bladesName.empty() && !blades)
        Log(objectId, "names the blades \"" + bladesName + "\", which are not there");
    FPoint at;
    if (WholePlace(a, at))
        pivot = at.ToVector3();
    // The attributes count turns per second and become degrees per second: 0.5 gives 180.
    slowSpeed = Float(a, "speed_0", 0.0f) * 360.0f;
    fastSpeed = Float(a, "speed_1", 0.0f) * 360.0f;
}

bool ISpyPlopeller::HitTest(const IPoint& point)
{
    if (ISpyItem::HitTest(point))
        return true;
    IPoint pixel;
    if (!blades || !PicturePoint(point, pixel))
        return false;
    // The blades turn about the pivot: what they sweep takes the click, at
    // whatever angle they stand when the press comes.
    const float reach = static_cast<float>(std::max(blades->imageWidth, blades->imageHeight)) / 2.0f;
    // The swept area is a circle with half the longer side as its radius: blades of 120 by 30 take
    // clicks within 60 pixels of the pivot.
    const float dx = static_cast<float>(pixel.x) - pivot.x, dy = static_cast<float>(pixel.y) - pivot.y;
    return dx * dx + dy * dy <= reach * reach;
}

void ISpyPlopeller::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    // Set on pointer moves and read by Update, so it keeps its value while the pointer rests.
    over = HitTest(point);
}

void ISpyPlopeller::Update(float dt)
{
    ISpyPurchase::Update(dt);
    // The speed goes linearly from slow to fast with the blend: 360 and 1080 degrees per second at
    // a blend of 0.5 make 720.
    float speed;
    if (blend <= 0.0f)
        speed = slowSpeed;
    else if (blend >= 1.0f)
        speed = fastSpeed;
    else
        speed = slowSpeed + blend * (fastSpeed - slowSpeed);
    bladeAngle = std::fmod(bladeAngle + dt * speed, 360.0f);
    // An infinite speed turns the angle into NaN, which every later sum would keep; starting again
    // from 0 stops that.
    if (!std::isfinite(bladeAngle))
        bladeAngle = 0.0f;
    // Speeding up takes one second, slowing down four.
    if (over && blend < 1.0f)
        blend = std::min(1.0f, blend + dt);
    if (!over && blend > 0.0f)
        blend = std::max(0.0f, blend - dt / 4.0f);
}

void ISpyPlopeller::DrawTexture()
{
    renderDevice.PushMatrix();
    DrawAt(texture, IPoint(0, 0));
    if (blades) {
        renderDevice.Translate(pivot);
        renderDevice.Rotate(kZAxis, bladeAngle);
        renderDevice.Translate(Vector3(-static_cast<float>(blades->textureWidth) / 2.0f,
                                       -static_cast<float>(blades->textureHeight) / 2.0f, 0.0f));
        DrawAt(blades, IPoint(0, 0));
    }
    renderDevice.PopMatrix();
}

// ---- ISpyClickEffect ---------------------------------------------------------------

ISpyClickEffect::ISpyClickEffect(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    // The result is ignored: without both coordinates the effect keeps its default place.
    WholePlace(a, effectAt);
    effectName = Text(a, "eff_name");
    if (effectName.empty())
        Log(objectId, "has no \"eff_name\"; the pointer starts no effect");
    delay = Float(a, "delay", 0.05f);
}

void ISpyClickEffect::Update(float dt)
{
    sinceEffect += dt;
    ISpyPurchase::Update(dt);
}

void ISpyClickEffect::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    // Effects start on pointer moves alone, and at least `delay` seconds must pass between two of
    // them.
    if (!HitTest(point) || !(delay < sinceEffect) || effectName.empty())
        return;
    lastEffect = puffs.AddEffect(effectName);
    if (!lastEffect) {
        Log(objectId, "names the effect \"" + effectName + "\", which the library does not have");
        effectName.clear(); // asked once, not at every move
        return;
    }
    lastEffect->SetPosition(effectAt);
    lastEffect->Reset();
    // The clock restarts only after an effect has really started. ISpySpray times the movement of
    // its hand by the same clock.
    sinceEffect = 0.0f;
}

void ISpyClickEffect::DrawTexture()
{
    ISpyPurchase::DrawTexture();
    puffs.Draw();
}

// ---- ISpySpray ---------------------------------------------------------------------

ISpySpray::ISpySpray(TiXmlElement* element, ISpyField* field)
    : ISpyClickEffect(element, field)
{
    hand = FieldTexture(owner, "SprayHand");
    if (!hand)
        Log(objectId, "is a spray without the picture \"SprayHand\"");
}

// The hand swings out and back once during the delay after each puff. With a delay of 0.4 the
// angle is 20 degrees after 0.1 seconds, 40 after 0.2 and 20 again after 0.3.
float ISpySpray::HandAngle() const
{
    // Past this test the delay is greater than the time since the effect, so the division below is
    // by a number above 0.
    if (!(sinceEffect < delay))
        return 0.0f;
    float c = sinceEffect / delay;
    if (c > 0.5f)
        c = 1.0f - c;
    return 2.0f * c * 40.0f;
}

bool ISpySpray::HitTest(const IPoint& point)
{
    if (ISpyClickEffect::HitTest(point))
        return true;
    IPoint pixel;
    if (!hand || !PicturePoint(point, pixel))
        return false;
    // The hand as it is drawn: turned about its joint above the can.
    const FPoint joint(22.0f, 93.0f);
    IPoint h;
    // Undoes the transform of DrawTexture, which puts the hand's pixel (22, 31) on the joint (22,
    // 93). At rest the picture's point (30, 100) is the hand's pixel (30, 38). The numbers in both
    // methods must change together. ToPixel comes first so that IsOpaque sees only valid pixels.
    return ToPixel((FPoint(pixel) - joint).Rotated(-HandAngle() * kPi / 180.0f) + FPoint(22.0f, 31.0f), h) &&
           hand->IsOpaque(h.x, h.y);
}

void ISpySpray::DrawTexture()
{
    // The hand is drawn first, so the item's own picture and the puffs cover it.
    if (hand) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(22.0f, 93.0f, 0.0f));
        renderDevice.Rotate(kZAxis, HandAngle());
        DrawAt(hand, IPoint(-22, -31));
        renderDevice.PopMatrix();
    }
    ISpyClickEffect::DrawTexture();
}

// ---- ISpySound ---------------------------------------------------------------------

ISpySound::ISpySound(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    for (const char* name : {"sample0", "sample1", "sample2"})
        if (Has(a, name))
            samples.push_back(Text(a, name));
    if (samples.empty())
        Log(objectId, "is a sound item without samples; it stays silent");
}

void ISpySound::Update(float dt)
{
    ISpyPurchase::Update(dt);
    // Read at every update instead of on moves, so a resting pointer also starts the next sample
    // once the last has ended.
    const IPoint q = Core::InputState::GetMousePos() - origin;
    if (playingId < 0 && !samples.empty() && texture && texture->IsOpaque(q.x, q.y)) {
        const std::size_t count = samples.size();
        // The fraction picks the sample: 0.7 of three gives 2.1, so index 2. The min keeps the
        // index inside the list.
        const std::size_t pick = std::min(count - 1, static_cast<std::size_t>(Fraction() * static_cast<float>(count)));
        const int id = gameSounds().PlaySample(samples[pick], false);
        level = 1.0f;
        // Between 0.2 and 0.5 per second, so a sample's turn lasts from two to five seconds.
        fallRate = 0.5f - 0.3f * Fraction();
        // A play that failed still takes its turn, silently.
        playingId = id > 0 ? id : 0;
    }
    // The turn runs to its end even when the pointer has left the picture. An id of -1 means that
    // nothing is playing, 0 a silent turn and a positive id a sample whose volume is being driven.
    if (playingId >= 0) {
        level -= dt * fallRate;
        if (level < 0.0f) {
            if (playingId > 0)
                gameSounds().FadeSampleTo(playingId, 0.3f, 0.0f);
            playingId = -1;
        } else if (playingId > 0) {
            // As the level falls from 1 to 0, half a sine wave swells the volume from silence to
            // full at 0.5 and back. At a rate of 0.25 the peak comes after two seconds.
            gameSounds().SetSampleVolume(playingId, std::sin(level * kPi));
        }
    }
}

// ---- ISpyTrophy --------------------------------------------------------------------

ISpyTrophy::ISpyTrophy(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    FPoint at;
    const std::string effectName = Text(a, "name_effect");
    // The effect needs a name and both coordinates. They count from the middle of the picture,
    // hence the half size added below.
    if (!effectName.empty() && WholePlace(a, at)) {
        if (texture)
            at += FPoint(static_cast<float>(texture->textureWidth / 2), static_cast<float>(texture->textureHeight / 2));
        if (ParticleEffect* effect = shine.AddEffect(effectName)) {
            effect->SetPosition(at);
            effect->Reset();
        } else {
            Log(objectId, "names the effect \"" + effectName + "\", which the library does not have");
        }
    }
    const std::string progress = gameInfo.GetTrophyProgress();
    const int number = Int(a, "number", 0);
    // The progress string has one character per trophy and numbers count from 1: in "0120" trophy
    // 3 is won. The range is tested before the index, and a missing number is 0, which is not won.
    won = number >= 1 && static_cast<std::size_t>(number) <= progress.size() &&
          progress[static_cast<std::size_t>(number - 1)] == '2';
}

void ISpyTrophy::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    over = HitTest(point);
}

void ISpyTrophy::Update(float dt)
{
    if (over && glow < 1.0f)
        glow = std::min(1.0f, glow + dt);
    else if (glow > 0.0f)
        glow = std::max(0.0f, glow - dt);
    ISpyPurchase::Update(dt);
}

void ISpyTrophy::DrawTexture()
{
    // A trophy not yet won shows neither its picture nor its shine.
    if (!won)
        return;
    ISpyPurchase::DrawTexture();
    renderDevice.PushMatrix();
    // The glow that Update raises while the pointer is over the trophy is the alpha of the shine
    // alone; the picture above is drawn without it.
    PushAlpha(glow);
    shine.Draw();
    PopAlpha();
    renderDevice.PopMatrix();
}
