/*
 * Animates the background pieces that sway, turn or bend, some of them pushed by the mouse.
 * MouseMove changes the motion state (a velocity, a disturbance, a new swing), Update advances it,
 * and Draw shows it. The hanging piece, the branch and the windmill turn the whole picture about a
 * pivot through the matrix. The vegetable and the rope instead lay a grid over the picture when
 * built, and Update shifts its vertices.
 */
#include "match3/background/SwayingSprites.h"

#include "core/Random.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
const Vector3 kYAxis(0.0f, 1.0f, 0.0f);

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

void Translate(float x, float y)
{
    renderDevice.Translate(Vector3(x, y, 0.0f));
}

// The image rectangle of the picture at the origin with texture coordinates
// that cover just the image.
void LayMesh(GridMesh& mesh, Render::Texture* texture, const IPoint& origin)
{
    if (!texture)
        return;
    const IRect image = texture->GetBitmapRect();
    FRect rect(image);
    FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
    texture->AdjustRect(rect, uv);
    mesh.SetRect(IRect(origin.x, origin.y, image.width, image.height), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

// The grid's own drawing (the buffer's Draw(int) is also in scope and some
// compilers find a plain call ambiguous).
void DrawGrid(GridMesh& mesh)
{
    void (GridMesh::*draw)() = &GridMesh::Draw;
    (mesh.*draw)();
}

} // namespace

// ---- hanging piece ------------------------------------------------------------------------------

Pendent::Pendent(const BackNode* node) : M3BackObject(node), angleMax(BackXml::Float(node, "angleMax"))
{
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        width = static_cast<float>(image.width);
        height = static_cast<float>(image.height);
    }
    nextImpulse = RandomFloat(0.0f, 5.0f);
    // Moves position from the picture's lower-left corner to the middle of its top edge, where it
    // hangs. A 40 x 100 picture read at (200, 300) gets (220, 400); Draw shifts back by the same
    // half width and height.
    position.x += width / 2.0f;
    position.y += height;
}

void Pendent::Update(float dt)
{
    timer += dt;
    if (timer > nextImpulse) {
        timer = 0.0f;
        nextImpulse = RandomFloat(5.0f, 10.0f);
        // A moving piece is pushed the way it already goes, so the impulse feeds the swing; one at
        // rest is pushed to a random side.
        const float s = Sign(velocity);
        if (s != 0.0f)
            velocity += s * RandomFloat(0.0f, angleMax / 10.0f);
        else
            velocity = RandomFloat(-angleMax / 10.0f, angleMax / 10.0f);
    }
    // A long frame counts as at most 0.3 seconds, so it cannot throw the piece far out.
    const float c = std::min(dt, 0.3f);
    angle += velocity * c * 5.0f;
    // Works as a damped spring: the velocity loses a little on every call and is pulled against
    // the new angle. With angle 10, velocity 0 and dt 0.1 the velocity becomes -2.7, and the next
    // call brings the angle to 10 - 2.7 * 0.1 * 5 = 8.65.
    velocity = velocity * 0.998f - c * angle * 2.7f;
}

void Pendent::MouseMove(const IPoint& m)
{
    if (m.x < 0 || m.x > 1024 || m.y < 0 || m.y > 768 || std::fabs(angle) > angleMax)
        return;
    // Any move accepted here, even far from the piece, restarts the wait, so random impulses come
    // only once the mouse has rested.
    timer = 0.0f;
    const float dx = std::fabs(position.x - static_cast<float>(m.x));
    const float dy = std::fabs(position.y - static_cast<float>(m.y));
    const float half = width / 2.0f;
    if (dx < half && dy < height && position.y > static_cast<float>(m.y)) {
        const float step = std::min(static_cast<float>(std::abs(lastMouse.x - m.x)), 2.0f);
        // The push grows towards the middle line and with the distance below the pivot. For a 40 x
        // 100 piece with dx = 5, dy = 50 and a mouse step of 6, capped to 2, u is 0.75 * (0.5 * 2)
        // = 0.75. The test above also keeps half from being 0 here.
        const float u = (half - dx) / half * (dy / height * step);
        if (m.x < lastMouse.x)
            velocity -= u;
        else
            velocity += u;
        if (std::fabs(velocity) > angleMax)
            velocity = Sign(velocity) * angleMax;
    }
    lastMouse = m;
}

void Pendent::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    renderDevice.Rotate(kZAxis, angle);
    Translate(-width / 2.0f, -height);
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- branch --------------------------------------------------------------------------------------

Branch::Branch(const BackNode* node)
    : M3BackObject(node),
      phase(RandomFloat(0.0f, 3.0f)),
      timeScale(BackXml::Float(node, "timeScale")),
      amplitude(BackXml::Float(node, "amplitude")),
      disturb(BackXml::Float(node, "disturb")),
      centre(BackXml::Float(node, "centerX"), BackXml::Float(node, "centerY"))
{
    if (texture) {
        width = texture->GetTextureRect().width;
        height = texture->GetTextureRect().height;
        texture->SetFilter(1);
    }
}

void Branch::Update(float dt)
{
    // The disturbance speeds the sway up and falls by half of disturb a second, so a touch fades
    // in about 2 seconds whatever positive value disturb has. With disturb = 3 the sway starts at
    // 4 times its pace.
    phase += timeScale * dt * (disturbance + 1.0f);
    if (disturbance > 0.0f)
        disturbance -= dt * disturb * 0.5f;
}

void Branch::MouseMove(const IPoint& m)
{
    if (!texture)
        return;
    const float x = static_cast<float>(m.x);
    const float y = static_cast<float>(m.y);
    if (position.x < x && x < position.x + static_cast<float>(width) && position.y < y &&
        y < position.y + static_cast<float>(height) &&
        texture->IsOpaque(m.x - static_cast<int>(position.x), m.y - static_cast<int>(position.y)))
        disturbance = disturb;
}

float Branch::Angle() const
{
    return std::sin(phase) * amplitude * std::sin(phase * 2.2f + 4.0f);
}

void Branch::Draw()
{
    if (!texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    renderDevice.PushMatrix();
    Translate(centre.x, centre.y);
    renderDevice.Rotate(kZAxis, Angle());
    texture->Draw(IPoint(-static_cast<int>(centre.x), -static_cast<int>(centre.y)));
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

// ---- windmill ------------------------------------------------------------------------------------

Windmill::Windmill(const BackNode* node)
    : M3BackObject(node),
      speedMax(BackXml::Float(node, "speedMax")),
      radius(BackXml::Float(node, "radius")),
      friction(BackXml::Float(node, "friction")),
      centre(BackXml::Int(node, "centerX"), BackXml::Int(node, "centerY"))
{
    if (texture) {
        width = static_cast<float>(texture->GetBitmapRect().width);
        height = static_cast<float>(texture->GetBitmapRect().height);
    }
    speed = RandomFloat(0.0f, speedMax / 40.0f);
}

void Windmill::Update(float dt)
{
    angle += dt * speed;
    if (RandomFloat(0.0f, 1.0f) < 0.008f)
        speed += RandomFloat(0.0f, speedMax / 150.0f);
    if (angle > 360.0f)
        angle -= 360.0f;
    else if (angle < -360.0f)
        angle += 360.0f;
    // The friction value is the share of the speed kept on each call, so an element without the
    // attribute gets 0 and its wheel stops at once.
    speed *= friction;
    if (std::fabs(speed) < 0.01f)
        speed = 0.0f;
}

void Windmill::MouseMove(const IPoint& p)
{
    const IPoint q = lastMouse;
    // Stored before the tests, so moves outside the wheel still count and the first step into it
    // is measured from the true last point.
    lastMouse = p;
    const float px = static_cast<float>(p.x);
    const float py = static_cast<float>(p.y);
    if (px < position.x || px > position.x + width || py < position.y || py > position.y + height || p == q)
        return;
    // A wheel without a reach takes no push.
    if (!(radius > 0.0f))
        return;
    const float a = static_cast<float>(q.y - p.y);
    const float b = static_cast<float>(p.x - q.x);
    const float cx = position.x + static_cast<float>(centre.x);
    const float cy = position.y + static_cast<float>(centre.y);
    const float length = std::sqrt(a * a + b * b);
    // (a, b) is the mouse step turned a quarter, so l is the signed distance of the hub from the
    // mouse's line; p == q was refused above, as length would be 0. A step of 10 to the right,
    // passing 20 below the hub with radius 40, gives l = 20 and adds 20 / 40 * 5 = 2.5 to speed.
    const float l = (a * (cx - px) + b * (cy - py)) / length;
    if (std::fabs(l) > radius)
        return;
    speed += l / radius * (length * 0.5f);
    if (std::fabs(speed) > speedMax)
        speed = std::copysign(speedMax, speed);
}

void Windmill::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    Translate(static_cast<float>(centre.x), static_cast<float>(centre.y));
    renderDevice.Rotate(kZAxis, angle);
    Translate(-static_cast<float>(centre.x), -static_cast<float>(centre.y));
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- vegetable -----------------------------------------------------------------------------------

FonPepper::FonPepper(const BackNode* node)
    : M3BackObject(node),
      mesh(kColumns, kRows, true),
      scale(BackXml::Float(node, "scale")),
      turnAbout(BackXml::Int(node, "turnAbout") == 1)
{
    maxBend = 7.0f * scale;
    if (texture) {
        halfWidth = static_cast<float>(texture->GetTextureRect().width) / 2.0f;
        halfHeight = static_cast<float>(texture->GetTextureRect().height) / 2.0f;
    }
    if (BackXml::Attribute(node, "baseX") && BackXml::Attribute(node, "baseY"))
        base = FPoint(BackXml::Float(node, "baseX"), BackXml::Float(node, "baseY"));
    LayMesh(mesh, texture, IPoint(0, 0));
    targetAmplitude = RandomFloat(0.0f, maxBend);
    targetFrequency = 2.0f;
    StartSwing(false);
}

void FonPepper::StartSwing(bool touched)
{
    if (touched) {
        // Starts from the values reached so far, so a touch in mid-swing causes no jump. The other
        // case starts from the old targets, which a finished swing has reached.
        startAmplitude = amplitude;
        targetAmplitude = RandomFloat(maxBend - 2.0f, maxBend);
        startFrequency = frequency;
        targetFrequency = 3.0f;
        duration = 2.0f;
    } else {
        startAmplitude = targetAmplitude;
        targetAmplitude = RandomFloat(0.0f, maxBend);
        startFrequency = targetFrequency;
        targetFrequency = RandomFloat(1.0f, 2.0f);
        duration = RandomFloat(5.0f, 10.0f);
    }
    if (halfHeight > 0.0f) {
        const float r = targetAmplitude / halfHeight;
        if (std::fabs(r) > 1.0f)
            targetAmplitude /= r;
    }
    elapsed = 0.0f;
}

void FonPepper::Update(float dt)
{
    if (cooldown > 0.0f)
        cooldown -= dt;
    const float s = elapsed / duration;
    if (s <= 0.0f)
        frequency = startFrequency;
    else if (s >= 1.0f)
        frequency = targetFrequency;
    else
        frequency = startFrequency + s * (targetFrequency - startFrequency);
    const float step = dt * frequency;
    phase += step;
    // The elapsed value grows with the phase, not with seconds, so duration is an amount of phase:
    // at frequency 2 a duration of 6 lasts 3 seconds.
    elapsed += step;
    const float e = ease(elapsed / duration, 0.2f, 0.2f);
    if (e <= 0.0f)
        amplitude = startAmplitude;
    else if (e >= 1.0f)
        amplitude = targetAmplitude;
    else
        amplitude = startAmplitude + e * (targetAmplitude - startAmplitude);
    bend = std::sin(phase) * amplitude;
    if (elapsed > duration)
        StartSwing(false);

    const float w = halfWidth;
    const float h = halfHeight;
    for (int i = 0; i < kRows; ++i) {
        const float t = static_cast<float>(turnAbout ? kRows - 1 - i : i);
        // The bend grows along the rows from the fixed end: t = 0 gives angle 0, t = 2 about 0.19
        // of bend, t = 5 all of it. The result is in radians.
        const float a = (1.0f - std::cos(t * kPi / 2.0f / 5.0f)) * bend * kPi / 180.0f;
        const float sa = std::sin(a);
        const float ka = std::cos(a);
        // These are the shifts of the corners (-w, h) and (w, h) when turned clockwise by a about
        // the origin, so both sides of a row move as one stiff piece.
        const FPoint left(w * (1.0f - ka) + h * sa, w * sa - h * (1.0f - ka));
        const FPoint right(-w * (1.0f - ka) + h * sa, -w * sa - h * (1.0f - ka));
        const FPoint& first = turnAbout ? right : left;
        const FPoint& second = turnAbout ? left : right;
        mesh.SetVertexOffset(0, i, first.x, first.y, 0);
        mesh.SetVertexOffset(1, i, second.x, second.y, 0);
    }
}

void FonPepper::MouseMove(const IPoint& m)
{
    if (!texture)
        return;
    const float x = static_cast<float>(m.x);
    const float y = static_cast<float>(m.y);
    const float textureWidth = static_cast<float>(texture->GetTextureRect().width);
    const float textureHeight = static_cast<float>(texture->GetTextureRect().height);
    if (position.y < y && y < position.y + textureHeight && position.x - base.x < x &&
        x < position.x + textureWidth - base.x && cooldown < 0.0f) {
        StartSwing(true);
        cooldown = 5.0f;
    }
}

void FonPepper::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    renderDevice.PushMatrix();
    Translate(base.x, base.y);
    // The shadow is the same bent mesh in translucent black, tipped about base and drawn first so
    // that the picture covers it.
    renderDevice.Rotate(kZAxis, 70.0f);
    renderDevice.Rotate(kYAxis, 60.0f);
    Translate(-base.x, -base.y);
    PushColor(Color(0, 0, 0, 77));
    if (!turnAbout) {
        texture->Bind();
        DrawGrid(mesh);
    }
    PopColor();
    renderDevice.PopMatrix();
    texture->Bind();
    DrawGrid(mesh);
    renderDevice.PopMatrix();
}

// ---- rope ----------------------------------------------------------------------------------------

M3BackBrigeString::M3BackBrigeString(const BackNode* node)
    : M3BackObject(node),
      mesh(kColumns, 2, true),
      speedWind(BackXml::Int(node, "speedWind")),
      lenWave(BackXml::Int(node, "lenWave")),
      amplitude(BackXml::Int(node, "amplitude"))
{
    // A wave length of 0 or less gives wave number 0, which keeps the rope still and avoids the
    // division.
    waveNumber = lenWave > 0 ? 2.0f * kPi / static_cast<float>(lenWave) : 0.0f;
    growth = static_cast<float>(amplitude) / 3.0f;
    if (texture) {
        width = texture->GetTextureRect().width;
        height = texture->GetTextureRect().height;
    }
    segmentWidth = width / kColumns;
    // The mesh is laid at the final place, so Draw needs no translation, and a later change of
    // position would not move the rope.
    LayMesh(mesh, texture, IPoint(static_cast<int>(position.x), static_cast<int>(position.y)));
}

void M3BackBrigeString::Update(float dt)
{
    if (lenWave > 0) {
        phase += static_cast<float>(speedWind) * dt;
        // The sideways part uses half the angle and so repeats only after two wave lengths.
        // Starting over after one would reverse the sideways motion.
        if (phase > 2.0f * static_cast<float>(lenWave))
            phase = 0.0f;
    }
    if (static_cast<float>(amplitude) > currentAmplitude)
        currentAmplitude += dt * growth;
    if (width <= 0)
        return;
    const float c = waveNumber * phase;
    const float g = std::sin(c / 2.0f) * currentAmplitude;
    const float e = -(1.0f - std::cos(c)) * currentAmplitude;
    // The first and last columns are left out, so the rope's ends stay fixed, and both rows get
    // the same shift, which keeps its thickness.
    for (int i = 1; i < kColumns - 1; ++i) {
        const float s = static_cast<float>(i * segmentWidth) / static_cast<float>(width);
        // (s - 1) * s is 0 at the ends and -0.25 in the middle. With currentAmplitude 8 and c =
        // pi, g is 8 and e is -16, so the middle moves by x = -4 and y = 4.
        const float x = (s - 1.0f) * s * 2.0f * g;
        const float y = (s - 1.0f) * s * e;
        mesh.SetVertexOffset(i, 0, x, y, 0);
        mesh.SetVertexOffset(i, 1, x, y, 0);
    }
}

void M3BackBrigeString::Draw()
{
    if (!texture)
        return;
    texture->Bind();
    DrawGrid(mesh);
}
