/*
 * Draws and animates the layers of an icon. The base layer is a still picture that is hidden,
 * appearing or shown; the others add a glow while the owner is hovered, a glint that returns after
 * a wait, a swinging rope and a net of springs. Update moves the shapes and Draw shows them as it
 * left them. Pointer moves push the rope at once, while the net stores them for its next Update.
 */
#include "frontend/ExtrasIconLayers.h"

#include "frontend/ExtrasWidget.h"

#include "core/IResourceManager.h"
#include "core/Math.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

int RoundHalfAway(float v) { return int(v < 0.0f ? v - 0.5f : v + 0.5f); }

float Rand01() { return float(RandomDraw()) / 32768.0f; }

Render::Texture* TextureById(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

} // namespace

// ---- ExtrasIconLayer ------------------------------------------------------------------------

ExtrasIconLayer::ExtrasIconLayer(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps) : owner(owner)
{
    position = IPoint(BonusXmlInt(element, "x", gaps), BonusXmlInt(element, "y", gaps));
    texture = TextureById(BonusXmlText(element, "textureId", gaps));
    mouseIgnore = BonusXmlText(element, "mouseIgnore", gaps) == "true";
}

ExtrasIconLayer::~ExtrasIconLayer() = default;

bool ExtrasIconLayer::OwnerHovered() const { return owner && owner->IsHovered(); }

void ExtrasIconLayer::DrawPicture()
{
    if (!texture)
        return;
    texture->Bind();
    texture->Draw(position);
}

void ExtrasIconLayer::Draw()
{
    if (state != Hidden)
        DrawPicture();
}

void ExtrasIconLayer::Update(float)
{
    if (state == Appearing)
        state = Shown;
}

void ExtrasIconLayer::MouseMove(const IPoint&) {}
bool ExtrasIconLayer::IsClickable() { return state != Hidden; }
void ExtrasIconLayer::MouseUp(const IPoint&) {}

// Counts the picture's own pixels, so a transparent spot misses. The state is not looked at here;
// IsClickable covers that.
bool ExtrasIconLayer::HitTest(const IPoint& point)
{
    return texture && !texture->IsTransparent(point.x - position.x, point.y - position.y);
}

bool ExtrasIconLayer::IsShown() { return state == Shown; }
void ExtrasIconLayer::Reset() { state = Appearing; }
void ExtrasIconLayer::Hide() { state = Hidden; }

// ---- ExtrasIconLayerLight -------------------------------------------------------------------

void ExtrasIconLayerLight::Update(float dt)
{
    ExtrasIconLayer::Update(dt);
    if (OwnerHovered())
        light = std::min(1.0f, light + 5.0f * dt);
    else
        light = std::max(0.0f, light - 5.0f * dt);
}

void ExtrasIconLayerLight::Draw()
{
    PushAlpha(0.5f * std::min(1.0f, std::max(0.0f, light)));
    ExtrasIconLayer::Draw();
    PopAlpha();
}

// ---- IconsLayerWithBlick --------------------------------------------------------------------

IconsLayerWithBlick::IconsLayerWithBlick(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps)
    : ExtrasIconLayer(element, owner, gaps)
{
    // Below 0 the timer is a wait, up to 20 seconds here and ten after each glint; from 0 to
    // kGlintLength it is the glint itself. The random start spreads the glints of several icons.
    timer = Rand01() * 20.0f - 20.0f;
}

void IconsLayerWithBlick::Reset()
{
    ExtrasIconLayer::Reset();
    timer = Rand01() * 20.0f - 20.0f;
}

void IconsLayerWithBlick::Update(float dt)
{
    ExtrasIconLayer::Update(dt);
    timer += dt;
    if (timer > kGlintLength)
        timer = -10.0f;
}

void IconsLayerWithBlick::Draw()
{
    if (state == Hidden || !texture)
        return;
    if (timer < 0.0f) {
        DrawPicture();
        return;
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    DrawTextureGrid(texture, 7, 3, 3.0f, timer / kGlintLength, 150, Color(255, 255, 255));
    renderDevice.PopMatrix();
}

// ---- ExtrasIconRope -------------------------------------------------------------------------

ExtrasIconRope::ExtrasIconRope(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps)
    : ExtrasIconLayer(element, owner, gaps), mesh(new GridMesh(2, kMeshRows, true))
{
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        FRect rect(image);
        FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
        texture->AdjustRect(rect, uv);
        mesh->SetRect(IRect(0, 0, image.width, image.height), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
    }
}

ExtrasIconRope::~ExtrasIconRope() = default;

// A quarter of a sine, from 1.5 pi to 2 pi: 0 at t 0, the fixed end, and the full bend at t 1, the
// loose end. With bend 10 the middle moves by about 2.9, so the rope curves rather than tilts.
float ExtrasIconRope::CurveX(float t) const
{
    t = std::min(1.0f, std::max(0.0f, t));
    const float theta = 1.5f * kPi + 0.5f * kPi * t;
    return (std::sin(theta) + 1.0f) * bend;
}

float ExtrasIconRope::CurveY(float t) const { return std::fabs(CurveX(t)) / 6.0f; }

FPoint ExtrasIconRope::GetEndPoint() const
{
    return FPoint(float(position.x) + CurveX(1.0f), float(position.y) + CurveY(1.0f));
}

void ExtrasIconRope::Update(float dt)
{
    ExtrasIconLayer::Update(dt);
    // Caps a long frame at 0.45 seconds, since 0.45 / 1.5 is 0.3, so that one step cannot throw
    // the rope far.
    const float s = std::min(0.3f, dt / 1.5f);
    bend += 4.0f * s * velocity;
    // Friction works above speed 2 only: hard pushes die down, the gentle swing goes on.
    if (velocity > 2.0f)
        velocity -= 2.0f * s;
    else if (velocity < -2.0f)
        velocity += 2.0f * s;
    velocity -= 1.2f * s * bend;
    // Lifts a slow pass through the middle back to speed 2, which keeps the rope swinging. Speed 0
    // stays 0, as Sign gives 0, so a rope at rest hangs still until pushed.
    if (std::fabs(bend) < 0.01f && std::fabs(velocity) < 2.0f)
        velocity = Sign(velocity) * 2.0f;

    const float h = texture ? float(texture->GetBitmapRect().height) : 0.0f;
    const float upper = 1.0f - 1.0f / float(kMeshRows);
    // Tilt of the segment at the loose end, in degrees: dx 0 gives 0, dx 10 with dy -10 gives 45.
    // The ratio is clamped because asin has no value past 1, which rounding could reach.
    const float dx = CurveX(1.0f) - CurveX(upper);
    const float dy = CurveY(1.0f) - (CurveY(upper) + h / float(kMeshRows));
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment of no length has no tilt.
    angle = length > 0.0f ? std::asin(std::min(1.0f, std::max(-1.0f, dx / length))) * 180.0f / kPi : 0.0f;

    for (int row = 0; row < kMeshRows; ++row) {
        // Row 0 is the loose end and moves most; the last row gets an o of 1 / kMeshRows.
        const float o = 1.0f - float(row) / float(kMeshRows);
        for (int column = 0; column < 2; ++column)
            mesh->SetVertexOffset(column, row, CurveX(o), CurveY(o), 0);
    }
}

void ExtrasIconRope::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    texture->Bind();
    mesh->Draw();
    renderDevice.PopMatrix();
}

void ExtrasIconRope::MouseMove(const IPoint& q)
{
    const FPoint hang = owner ? owner->HangPoint() : FPoint(0.0f, 0.0f);
    const IPoint h(RoundHalfAway(hang.x), RoundHalfAway(hang.y));
    const float mx = float(last.x - q.x);
    const float my = float(last.y - q.y);
    const float moved = std::sqrt(mx * mx + my * my);
    if (OwnerHovered() && moved >= 5.0f) {
        const float sx = std::min(std::fabs(mx), 10.0f);
        // The push grows with sideways travel and nearness to the hang point: 10 pixels off it, a
        // travel of 6 gives 30 / 200 * 6 / 3 = 0.3. Beyond 40 pixels m is negative and the push
        // reverses.
        const float m = (40.0f - std::fabs(float(h.x - q.x))) / 200.0f * sx / 3.0f;
        if (last.x < q.x)
            velocity -= m;
        else
            velocity += m;
        if (std::fabs(velocity) > 8.0f || bend > 10.0f)
            velocity = Sign(velocity) * 8.0f;
    }
    // Stored even when nothing was pushed, so entering the icon is no long jump and moves under 5
    // pixels do not add up.
    last = q;
}

// ---- ExtrasSetka ----------------------------------------------------------------------------

ExtrasSetka::ExtrasSetka(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps)
    : ExtrasIconLayer(element, owner, gaps)
{
    blockUpper = BonusXmlInt(element, "blockUpper", gaps);
    if (texture) {
        width = float(texture->GetBitmapRect().width);
        height = float(texture->GetBitmapRect().height);
    }
    // A picture too small for one cell still gets one; a huge one no more
    // than the grid holds.
    rows = std::min(kMaxCells, std::max(1, RoundHalfAway(height / 9.0f)));
    // Cells are about 12 wide and 9 high, stretched to fill the picture: 100 wide gives 8 columns
    // of 12.5. At least one of each also keeps the divisions valid.
    columns = std::min(kMaxCells, std::max(1, RoundHalfAway(width / 12.0f)));
    const std::size_t count = std::size_t(rows + 1) * std::size_t(columns + 1);
    points.resize(count);
    angles.assign(count, 0.0f);
    velocities.assign(count, 0.0f);
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
            points[Index(i, j)] = FPoint(width / float(columns) * float(j), height / float(rows) * float(i));
}

void ExtrasSetka::MouseMove(const IPoint& point) { mouse = point - position; }

void ExtrasSetka::SpringStep(int i, int j, float dt, float cw, float ch)
{
    const std::size_t k = Index(i, j);
    float& v = velocities[k];
    float& a = angles[k];
    const float d = float(mouse.x - lastMouse.x);
    // Rises with the pointer's sideways travel since the last Update up to the cap: 1 pixel gives
    // 1.024, 2 pixels 2.048, cut to 2. An x of -1 means no earlier position, hence no kick.
    float kick = std::min(2.0f, 0.128f * std::fabs(d) * std::max(std::sqrt(std::fabs(d)), 8.0f));
    if (lastMouse.x == -1)
        kick = 0.0f;
    // Points already at speed 2 get no more, so stirring cannot build speed without end.
    if (std::fabs(float(mouse.x) - points[k].x) < cw && std::fabs(float(mouse.y) - points[k].y) < ch &&
        std::fabs(v) < 2.0f) {
        if (lastMouse.x <= mouse.x)
            v += kick / 1.2f;
        else
            v -= kick / 1.2f;
    }
    const float step = std::min(dt, 0.1f);
    a += 10.0f * v * step;
    if (v > 0.1f)
        v -= 1.5f * step;
    else if (v < -0.1f)
        v += 1.5f * step;
    v -= 1.3f * a * step;
    if (std::fabs(a) < 0.008f && std::fabs(v) < 0.008f) {
        a = 0.0f;
        v = 0.0f;
    }
}

void ExtrasSetka::Update(float dt)
{
    ExtrasIconLayer::Update(dt);
    const float cw = width / float(columns);
    const float ch = height / float(rows);
    // Runs downwards because each line hangs from line i + 1, which must be placed first. The last
    // two lines stay fixed: with 5 rows, i goes from 3 to 0.
    for (int i = rows - 2; i >= 0; --i) {
        for (int j = 0; j <= columns; ++j) {
            if (i >= 1) {
                SpringStep(i, j, dt, cw, ch);
                float& above = velocities[Index(i - 1, j)];
                if (std::fabs(above) < 2.0f)
                    above -= velocities[Index(i, j)] / 500.0f;
            }
            // Lines from blockUpper on keep their places, though their springs still run.
            if (i < blockUpper) {
                const float a = angles[Index(i, j)] * kPi / 180.0f;
                const FPoint& upper = points[Index(i + 1, j)];
                points[Index(i, j)] = FPoint(upper.x + ch * std::sin(a), upper.y - ch * std::cos(a));
            }
        }
    }
    // Set after the loops so that each point sees the same travel.
    lastMouse = mouse;
}

void ExtrasSetka::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    texture->Bind();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            FRect uv(float(j) / float(columns), std::min(1.0f, float(j + 1) / float(columns)), float(i) / float(rows),
                     std::min(1.0f, float(i + 1) / float(rows)));
            // Works on the bound texture, so Bind comes first. Each cell keeps its even share of
            // the picture while its corners move, which bends the image.
            renderDevice.AdjustBoundTextureRect(uv);
            const FPoint& p0 = points[Index(i, j)];
            const FPoint& p1 = points[Index(i, j + 1)];
            const FPoint& p2 = points[Index(i + 1, j)];
            const FPoint& p3 = points[Index(i + 1, j + 1)];
            DrawQuadUV(Vector3(p0.x, p0.y, 0.0f), Vector3(p1.x, p1.y, 0.0f), Vector3(p2.x, p2.y, 0.0f),
                       Vector3(p3.x, p3.y, 0.0f), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        }
    }
    renderDevice.PopMatrix();
}
