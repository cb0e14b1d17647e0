/*
 * Turns pointer movement into pendulum swings and draws the picture on geometry displaced by them.
 * A constructor cuts the picture into quads or bands; each Update then compares the pointer with
 * lastMouse, passes the movement to the pendulums, advances them by dt and stores the pointer for
 * the next call. The grid places its vertices in Update, and DrawTexture and GetShadePoint read
 * them; the strip keeps one angle and works out its shape while drawing.
 */
#include "ispy/ISpyPurchaseSetkaWithMoving.h"

#include "ispy/ISpyAttributes.h"
#include "ispy/ISpyField.h"
#include "ispy/ISpyMovingPurchase.h"

#include "app/Input.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kRadians = 3.14159265f / 180.0f;
const float kVertexRest = 0.008f;
const float kWholeRest = 0.1f;

// The pointer pushes only from inside the screen.
bool OnScreen(const IPoint& p)
{
    return p.x > 0 && p.x < 1024 && p.y > 0 && p.y < 768;
}

// The quads along an extent of the picture: the integer part of extent /
// quad size, kept to 1..100 so that the grid fits its arrays.
int QuadCount(float extent, float quadSize, const char* attribute, const std::string& id, bool logIt)
{
    // The count stays a float until it is known to fit, since converting an infinite or huge value
    // to int is undefined. A height of 100 with quads of 9 gives 11; a quad size of 0 gives
    // infinity and so 100; a negative size ends at 1.
    const float n = std::floor(extent / quadSize);
    const int limit = ISpyPurchaseSetkaWithMoving::kMaxQuads;
    if (n >= 1.0f && n <= static_cast<float>(limit))
        return static_cast<int>(n);
    const int kept = n > static_cast<float>(limit) ? limit : 1;
    if (logIt)
        ISpyAttributes::Log("the mesh \"" + id + "\": \"" + attribute + "\" " + std::to_string(quadSize) +
                            " gives " + std::to_string(n) + " quads; " + std::to_string(kept) + " are used");
    return kept;
}

// The texture's coordinates of a fraction along each axis.
float AdjustedU(Render::Texture* texture, float u)
{
    // AdjustUV changes a pair in place; the other half is a throwaway zero, which relies on the
    // two axes being adjusted independently.
    float v = 0.0f;
    texture->AdjustUV(u, v);
    return u;
}

float AdjustedV(Render::Texture* texture, float v)
{
    float u = 0.0f;
    texture->AdjustUV(u, v);
    return v;
}

} // namespace

// ---- ISpyPurchaseSetkaWithMoving ---------------------------------------------------

ISpyPurchaseSetkaWithMoving::ISpyPurchaseSetkaWithMoving(TiXmlElement* element, ISpyField* owner)
    : ISpyPurchase(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    rows = QuadCount(height, Float(attributes, "HeightQuad", 9.0f), "HeightQuad", objectId, texture != nullptr);
    columns = QuadCount(width, Float(attributes, "WidthQuad", 12.0f), "WidthQuad", objectId, texture != nullptr);
    // The cells stretch to fill the picture instead of keeping the requested size: a height of 100
    // in 11 rows gives rows of 9.09.
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
            vertices[i][j] = FPoint(width / static_cast<float>(columns) * static_cast<float>(j),
                                    static_cast<float>(i) * height / static_cast<float>(rows));
    showGrid = Has(attributes, "showSetka");
    stopRow = Int(attributes, "stopPoint", -1);
    upperBlock = Int(attributes, "blockUpper", 100);
    lowerBlock = Int(attributes, "blockLower", -1);
    pushFactor = Float(attributes, "AddV", 1.0f);
    // One coordinate alone is ignored; the pivot is then the middle of the top edge.
    if (Has(attributes, "TranslationPointX") && Has(attributes, "TranslationPointY"))
        pivot = Vector3(Float(attributes, "TranslationPointX", 0.0f), Float(attributes, "TranslationPointY", 0.0f),
                        0.0f);
    else
        pivot = Vector3(width / 2.0f, height, 0.0f);
    wholeTurnScale = Float(attributes, "FullRotateScale", 1.0f);
}

void ISpyPurchaseSetkaWithMoving::Update(float dt)
{
    ISpyPurchase::Update(dt);

    const IPoint m = Core::InputState::GetMousePos();
    const bool pushing = OnScreen(m);
    const float delta = static_cast<float>(m.x) - static_cast<float>(lastMouse.x);
    // On the first update x = -1 marks that there is no previous position, and the jump from there
    // must not push. Squaring drops the direction, so PushPendulum is also given both x positions.
    const float s = lastMouse.x == -1 ? 0.0f : vertexPush * pushFactor * delta * delta;
    const float cellWidth = width / static_cast<float>(columns);
    const float cellHeight = height / static_cast<float>(rows);
    const float mx = static_cast<float>(m.x - origin.x);
    const float my = static_cast<float>(m.y - origin.y);
    // The root undoes the squaring, so the push grows in proportion to the movement; the 8 gives
    // way only beyond 64 pixels. With a pushFactor of 1, a move of 1 pixel gives 4 / 30 * 8 * 0.5
    // / 25 * 16 * 3 = 1.02, and from 2 pixels on the cap of 2 holds.
    const float vertexPushNow =
        std::min(2.0f, vertexPush * (std::sqrt(s) / 30.0f * std::max(8.0f, std::sqrt(std::fabs(delta))) * 0.5f /
                                     25.0f) * 3.0f);

    // Rows go from the top down, because row a is placed from row a + 1, which must already have
    // this frame's position. The loop leaves the two top rows in place, so a grid of one row stays
    // rigid.
    for (int a = rows - 2; a >= 0; --a) {
        for (int j = 0; j <= columns; ++j) {
            Swing& state = states[a][j];
            // Row 0 is neither pushed nor swung; its angle stays 0 here and it hangs straight
            // below row 1.
            if (a >= 1) {
                const FPoint& v = vertices[a][j];
                // Measured from the vertex's current, bent position and one cell to each side, so
                // neighbouring vertices are pushed together.
                if (pushing && std::fabs(mx - v.x) < cellWidth && std::fabs(my - v.y) < cellHeight &&
                    std::fabs(state.speed) < 2.0f)
                    PushPendulum(state.speed, vertexPushNow / 1.2f, lastMouse.x, m.x);
                SwingPendulum(state.angle, state.speed, state.time, dt, kVertexRest);
                Swing& below = states[a - 1][j];
                // The row below gets a small opposite kick before its own step in this same pass,
                // which carries the swing down the grid.
                if (std::fabs(below.speed) < 2.0f)
                    below.speed -= state.speed / 500.0f;
            }
            // A blocked row still swings and passes speed down but keeps its place, and a free row
            // under it hangs from there.
            if (lowerBlock < a && a < upperBlock && a != stopRow) {
                const float theta = state.angle * kRadians;
                const FPoint& above = vertices[a + 1][j];
                vertices[a][j] = FPoint(above.x + cellHeight * std::sin(theta), above.y - cellHeight * std::cos(theta));
            }
        }
    }

    if (pushing && std::fabs(static_cast<float>(m.x - position.x)) < width / 2.0f &&
        std::fabs(static_cast<float>(m.y - position.y)) < height / 2.0f && std::fabs(whole.speed) < 2.0f) {
        const float p = vertexPush *
                        (std::sqrt(s) / 30.0f * std::max(8.0f, std::sqrt(std::fabs(delta) * 0.25f)) * 0.5f / 25.0f) /
                        5.0f;
        // A stronger push is dropped, not capped. With a pushFactor of 1 the value is about 0.068
        // per pixel, so 29 pixels still push (1.98) and 30 do not (2.05).
        if (p < 2.0f)
            PushPendulum(whole.speed, p / 1.2f, lastMouse.x, m.x);
    }
    SwingPendulum(whole.angle, whole.speed, whole.time, dt, kWholeRest);
    // Stored even while the pointer is off the screen, so that its return is measured from the
    // last frame, not from where it left.
    lastMouse = m;
}

void ISpyPurchaseSetkaWithMoving::DrawTexture()
{
    renderDevice.PushMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.Translate(pivot);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), whole.angle * wholeTurnScale);
    renderDevice.Translate(-pivot);
    if (texture) {
        texture->Bind(0, 0);
        float us[kMaxVertices];
        float vs[kMaxVertices];
        for (int j = 0; j <= columns; ++j)
            us[j] = AdjustedU(texture, std::min(1.0f, static_cast<float>(j) / static_cast<float>(columns)));
        for (int i = 0; i <= rows; ++i)
            vs[i] = AdjustedV(texture, std::min(1.0f, static_cast<float>(i) / static_cast<float>(rows)));
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                const FPoint& p0 = vertices[i][j];
                const FPoint& p1 = vertices[i][j + 1];
                const FPoint& p2 = vertices[i + 1][j];
                const FPoint& p3 = vertices[i + 1][j + 1];
                DrawQuadUV(p0.ToVector3(), p1.ToVector3(), p2.ToVector3(), p3.ToVector3(), us[j], us[j + 1], vs[i],
                           vs[i + 1]);
            }
        }
    }
    if (showGrid) {
        // Drawn inside the same matrix, so the dots follow the whole grid's swing; they appear
        // without a texture too.
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(255, 255, 255, 255));
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= columns; ++j)
                DrawSizedRect(vertices[i][j].x, vertices[i][j].y, 1.0f, 1.0f);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    renderDevice.PopMatrix();
}

Vector3 ISpyPurchaseSetkaWithMoving::GetShadePoint(const FPoint& point, bool)
{
    if (!texture)
        return Vector3();
    const FPoint q = point - FPoint(origin);
    // The negated comparison rejects NaN as well; the casts to int below are undefined for values
    // out of range.
    if (!(std::fabs(q.x) < 1.0e6f && std::fabs(q.y) < 1.0e6f))
        return Vector3();
    if (!texture->GetBitmapRect().Contains(IPoint(static_cast<int>(q.x), static_cast<int>(q.y))))
        return Vector3();
    // The extent is divided into one equal slice per vertex, not per quad. A width of 48 with 4
    // columns has 5 slices of 9.6, so x = 20 belongs to column 2, which rests at 24, and the
    // result has x = 4.
    const int row = std::min(rows, static_cast<int>(q.y / height * static_cast<float>(rows + 1)));
    const int column = std::min(columns, static_cast<int>(q.x / width * static_cast<float>(columns + 1)));
    const FPoint& v = vertices[std::max(row, 0)][std::max(column, 0)];
    return Vector3(v.x - q.x, v.y - q.y, 0.0f);
}

IPoint ISpyPurchaseSetkaWithMoving::GetDrawPosition()
{
    return origin + IPoint(static_cast<int>(width) / 2, static_cast<int>(height));
}

// ---- ISpyLenta ---------------------------------------------------------------------

bool ISpyLenta::HitTest(const IPoint& point)
{
    // Uses the picture's unbent rectangle whatever the grid's shape is now; on its borders and
    // outside, the inherited test decides.
    const float qx = static_cast<float>(point.x) - static_cast<float>(origin.x);
    const float qy = static_cast<float>(point.y) - static_cast<float>(origin.y);
    if (qx > 0.0f && qx < width && qy > 0.0f && qy < height)
        return true;
    return ISpyPurchaseSetkaWithMoving::HitTest(point);
}

// ---- ISpyDeformationPurchase -------------------------------------------------------

ISpyDeformationPurchase::ISpyDeformationPurchase(TiXmlElement* element, ISpyField* owner)
    : ISpyItem(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    if (texture) {
        height = static_cast<float>(texture->GetBitmapRect().height);
        width = static_cast<float>(texture->GetBitmapRect().width);
    }
    // A picture lower than one band is one band.
    bands = std::max(1, static_cast<int>(height) / kBandHeight);
    pushFactor = Float(attributes, "AddV", 5.0f);
    lowerBlock = Int(attributes, "blockLower", -1);
}

void ISpyDeformationPurchase::Update(float dt)
{
    const IPoint m = Core::InputState::GetMousePos();
    const float dx = static_cast<float>(m.x) - static_cast<float>(lastMouse.x);
    const float dy = static_cast<float>(m.y) - static_cast<float>(lastMouse.y);
    // Vertical movement counts here as well, and no area is tested: the pointer pushes from
    // anywhere on the screen.
    const float s = lastMouse.x == -1 ? 0.0f : pushFactor * (dx * dx + dy * dy);
    if (OnScreen(m) && std::fabs(swingSpeed) < 8.0f) {
        const float p =
            std::sqrt(s) / 30.0f * std::max(8.0f, std::sqrt(std::fabs(dx) * 0.25f)) * 0.5f / 25.0f * pushFactor;
        PushPendulum(swingSpeed, p / 1.2f, lastMouse.x, m.x);
    }
    SwingPendulum(swingAngle, swingSpeed, time, dt, kWholeRest);
    lastMouse = m;
}

void ISpyDeformationPurchase::DrawTexture()
{
    if (!texture)
        return;
    texture->Bind(0, 0);
    renderDevice.PushMatrix();
    // The origin becomes the top centre, and the bands extend from it toward negative y. A third
    // of the swing turns the strip as a whole; the bands add the bend.
    renderDevice.Translate(Vector3(width / 2.0f, height, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), swingAngle / 3.0f);

    const float count = static_cast<float>(bands);
    const float band = height / count;
    const float u1 = AdjustedU(texture, 0.0f);
    const float u2 = AdjustedU(texture, 1.0f);
    // An edge point moved n bands further at the angle (degrees); one band's
    // step lengthens the left edge and shortens the right one as the strip
    // bends, so that the band keeps its area.
    auto further = [&](const FPoint& e, double n, float theta, float sign) {
        float length = static_cast<float>(static_cast<double>(band) * n);
        // The comparison is exact, because n is either the literal 1.0 or a whole number plus one.
        if (n == 1.0)
            length += sign * std::sin(2.0f * theta * kRadians) * (width / 2.0f) / count;
        return FPoint(e.x + length * std::sin(theta * kRadians), e.y - length * std::cos(theta * kRadians));
    };
    auto quad = [&](const FPoint& lowLeft, const FPoint& lowRight, const FPoint& highLeft, const FPoint& highRight,
                    float vLow, float vHigh) {
        DrawQuadUV(lowLeft.ToVector3(), lowRight.ToVector3(), highLeft.ToVector3(), highRight.ToVector3(), u1, u2,
                   AdjustedV(texture, vLow), AdjustedV(texture, vHigh));
    };

    leftPoint = FPoint(-width / 2.0f, 0.0f);
    rightPoint = FPoint(width / 2.0f, 0.0f);
    float previousAngle = 0.0f;
    // Bands are drawn from the top, k = 0, while i counts them from the bottom. The angle rises
    // evenly: with 10 bands and a swing of 30 degrees, band 5 hangs at 15 and the last at 27, on
    // top of the common turn of 10.
    for (int k = 0; k < bands; ++k) {
        const int i = bands - 1 - k;
        const float theta = static_cast<float>(k) * swingAngle / count;
        const float v = 1.0f - static_cast<float>(k) / count;
        if (lowerBlock >= i) {
            // The rest of the strip hangs stiff from here.
            const double n = static_cast<double>(lowerBlock) + 1.0;
            const FPoint left = further(leftPoint, n, previousAngle, 1.0f);
            const FPoint right = further(rightPoint, n, previousAngle, -1.0f);
            const float vLow = v - static_cast<float>(std::min(static_cast<double>(v), n / count));
            quad(left, right, leftPoint, rightPoint, vLow, v);
            break;
        }
        const FPoint left = further(leftPoint, 1.0, theta, 1.0f);
        const FPoint right = further(rightPoint, 1.0, theta, -1.0f);
        quad(left, right, leftPoint, rightPoint, v - 1.0f / count, v);
        // The low edge becomes the next band's high edge, so neighbouring bands share corners and
        // leave no gap.
        leftPoint = left;
        rightPoint = right;
        previousAngle = theta;
    }
    renderDevice.PopMatrix();
}
