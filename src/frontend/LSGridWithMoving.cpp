#include "frontend/LSGridWithMoving.h"

#include "frontend/LSSprites.h"

#include "app/Input.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const float kRadians = 3.14159265358979f / 180.0f;
// How far the wind looks ahead for the rows.
const float kWindOffset = 0.07177734375f;
const float kVertexRest = 0.008f;
const float kSheetRest = 0.1f;

// The pointer pushes only from inside the screen.
bool OnScreen(const IPoint& m)
{
    return m.x > 0 && m.x < 1024 && m.y > 0 && m.y < 768;
}

// The whole quads of `size` along `extent`, kept to 1..100 so that the
// lattice fits its arrays.
int QuadCount(const LSNode* node, float extent, float size, const char* name)
{
    // A size of nothing cuts nothing: the picture is one quad.
    const float n = size > 0.0f ? std::floor(extent / size) : 0.0f;
    if (n >= 1.0f && n <= static_cast<float>(LSGridWithMoving::kMaxQuads))
        return static_cast<int>(n);
    const int kept = n > static_cast<float>(LSGridWithMoving::kMaxQuads) ? LSGridWithMoving::kMaxQuads : 1;
    if (extent > 0.0f)
        LSXml::Note(node, "\"" + std::string(name) + "\" " + std::to_string(size) + " cuts the picture into " +
                              std::to_string(n) + " quads; " + std::to_string(kept) + " are used");
    return kept;
}

// The push of a mouse stroke: away from where the mouse came from.
void Push(float& velocity, float amount, const IPoint& previous, const IPoint& m)
{
    if (m.x < previous.x)
        velocity -= amount;
    else
        velocity += amount;
}

// A damped pendulum's step: turn, friction, spring, and rest below `rest`.
void StepSwing(LSGridWithMoving::Swing& s, float dt, float rest)
{
    s.timer += dt;
    const float q = std::min(dt, 0.1f);
    s.angle += 10.0f * s.velocity * q;
    if (std::fabs(s.velocity) > 0.1f)
        s.velocity -= static_cast<float>(Math::Sign(s.velocity)) * (dt < 0.1f ? 1.5f * dt : 0.15f);
    s.velocity -= 1.3f * s.angle * q;
    if (std::fabs(s.angle) < rest && std::fabs(s.velocity) < rest) {
        s.angle = 0.0f;
        s.velocity = 0.0f;
    }
}

} // namespace

LSGridWithMoving::LSGridWithMoving(const LSNode* node, LSWind* wind_)
    : texture(LSXml::Texture(node, "texID")), position(LSXml::Int(node, "x", 0), LSXml::Int(node, "y", 0)),
      wind(wind_)
{
    if (texture) {
        width = static_cast<float>(texture->GetBitmapRect().width);
        height = static_cast<float>(texture->GetBitmapRect().height);
    }
    const LSNode* a = LSXml::Child(node, "attributes");
    rows = QuadCount(node, height, LSXml::Float(a, "HeightQuad", 9.0f), "HeightQuad");
    cols = QuadCount(node, width, LSXml::Float(a, "WidthQuad", 12.0f), "WidthQuad");
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c)
            points[r][c] = RestPoint(r, c);
    showGrid = LSXml::Has(a, "showSetka");
    stopRow = LSXml::Int(a, "stopPoint", -1);
    upperRow = LSXml::Int(a, "blockUpper", 100);
    lowerRow = LSXml::Int(a, "blockLower", -1);
    addV = LSXml::Int(a, "AddV", 1);
    rotateScale = LSXml::Int(a, "FullRotateScale", 1);
    if (LSXml::Has(a, "TranslationPointX") && LSXml::Has(a, "TranslationPointY"))
        pivot = Vector3(LSXml::Float(a, "TranslationPointX", 0.0f), LSXml::Float(a, "TranslationPointY", 0.0f), 0.0f);
    else
        pivot = Vector3(width / 2.0f, height, 0.0f);
}

FPoint LSGridWithMoving::RestPoint(int row, int column) const
{
    return FPoint(static_cast<float>(column) * width / static_cast<float>(cols),
                  static_cast<float>(row) * height / static_cast<float>(rows));
}

IPoint LSGridWithMoving::GetTopCentre()
{
    return IPoint(position.x + static_cast<int>(width) / 2, position.y + static_cast<int>(height));
}

bool LSGridWithMoving::HitTest(const IPoint&)
{
    return false;
}

void LSGridWithMoving::Update(float dt)
{
    const IPoint m = Core::InputState::GetMousePos();
    const bool pushing = OnScreen(m);
    const float d = std::fabs(static_cast<float>(m.x) - static_cast<float>(previousMouse.x));
    const float f = previousMouse.x == -1 ? 0.0f : pushScale * d * d * static_cast<float>(addV);
    const float vertexPush =
        std::min(2.0f, pushScale * (std::sqrt(f) / 30.0f * std::max(std::sqrt(d), 8.0f) * 0.5f / 25.0f) * 3.0f);
    const float cellW = width / static_cast<float>(cols);
    const float cellH = height / static_cast<float>(rows);
    const float mx = static_cast<float>(m.x - position.x);
    const float my = static_cast<float>(m.y - position.y);
    const float s = std::sin(0.3f * (wind ? wind->Strength(kWindOffset) : 0.0f));

    for (int r = rows - 2; r >= 0; --r) {
        for (int c = 0; c <= cols; ++c) {
            Swing& k = motion[r][c];
            if (r >= 1) {
                const FPoint& p = points[r][c];
                if (pushing && std::fabs(mx - p.x) < cellW && std::fabs(my - p.y) < cellH &&
                    std::fabs(k.velocity) < 2.0f)
                    Push(k.velocity, vertexPush / 1.2f, previousMouse, m);
                StepSwing(k, dt, kVertexRest);
                Swing& below = motion[r - 1][c];
                if (std::fabs(below.velocity) < 2.0f)
                    below.velocity -= k.velocity / 500.0f;
            }
            if (lowerRow < r && r < upperRow && r != stopRow) {
                const float theta = k.angle * kRadians;
                const FPoint& above = points[r + 1][c];
                points[r][c] = FPoint(above.x + std::sin(s + theta) * cellH, above.y - std::cos(s + theta) * cellH);
            }
        }
    }

    const float l = d * 0.25f;
    const float sheetPush = std::sqrt(f) / 30.0f * std::max(std::sqrt(l), 8.0f) * 0.5f / 25.0f * pushScale / 5.0f;
    if (pushing && std::fabs(sway.velocity) < 2.0f && sheetPush < 2.0f &&
        std::fabs(static_cast<float>(m.x - swayCentre.x)) < width / 2.0f &&
        std::fabs(static_cast<float>(m.y - swayCentre.y)) < height / 2.0f)
        Push(sway.velocity, sheetPush / 1.2f, previousMouse, m);
    StepSwing(sway, dt, kSheetRest);
    previousMouse = m;
}

// Where the lattice is a plain parallelogram its quads are drawn as one:
// the picture's pixels are the same (every one of those quads maps the
// picture by the same affine map), and a software rasterizer spends far
// less on one large quad than on thousands of small ones. The points are
// taken as lying on the map when they are off it by no more than this
// (pixels); the wind's sums leave them off by far less.
namespace {
const float kOnMap = 1.0e-3f;

bool Near(const FPoint& a, float x, float y)
{
    return std::fabs(a.x - x) <= kOnMap && std::fabs(a.y - y) <= kOnMap;
}
} // namespace

bool LSGridWithMoving::RowOnMap(int row, int first, int last, const FPoint& origin, const FPoint& step) const
{
    for (int c = first; c <= last; ++c) {
        const float k = static_cast<float>(c - first);
        if (!Near(points[row][c], origin.x + k * step.x, origin.y + k * step.y))
            return false;
    }
    return true;
}

void LSGridWithMoving::DrawPicture()
{
    const float fc = static_cast<float>(cols);
    const float fr = static_cast<float>(rows);
    // A block of quads: columns [first, last), rows [bottom, top).
    struct Block
    {
        int first, last, bottom, top;
        FPoint across, up;
    };
    auto draw = [&](const Block& b) {
        FRect uv(static_cast<float>(b.first) / fc, std::min(1.0f, static_cast<float>(b.last) / fc),
                 static_cast<float>(b.bottom) / fr, std::min(1.0f, static_cast<float>(b.top) / fr));
        renderDevice.AdjustBoundTextureRect(uv);
        DrawQuadUV(points[b.bottom][b.first].ToVector3(), points[b.bottom][b.last].ToVector3(),
                   points[b.top][b.first].ToVector3(), points[b.top][b.last].ToVector3(), uv.xStart, uv.xEnd,
                   uv.yStart, uv.yEnd);
    };
    // Row by row from the bottom: each row's quads in runs that lie on one
    // map, and a run that repeats the open block below it (the same
    // columns, the same map one row further up) grows that block.
    std::vector<Block> open, next;
    for (int r = 0; r < rows; ++r) {
        next.clear();
        std::size_t below = 0;
        for (int c = 0; c < cols;) {
            const FPoint& p = points[r][c];
            const FPoint across = points[r][c + 1] - p;
            const FPoint up = points[r + 1][c] - p;
            int last = c + 1;
            while (last < cols) {
                const float k = static_cast<float>(last + 1 - c);
                if (!Near(points[r][last + 1], p.x + k * across.x, p.y + k * across.y) ||
                    !Near(points[r + 1][last + 1], p.x + up.x + k * across.x, p.y + up.y + k * across.y))
                    break;
                ++last;
            }
            // The quad's own fourth corner must lie on its map too.
            if (!Near(points[r + 1][c + 1], p.x + up.x + across.x, p.y + up.y + across.y))
                last = c + 1;
            Block run{c, last, r, r + 1, across, up};
            while (below < open.size() && open[below].last <= c) {
                draw(open[below]);
                ++below;
            }
            if (below < open.size() && open[below].first == c && open[below].last == last) {
                Block& b = open[below];
                const FPoint& origin = points[b.bottom][c];
                const float k = static_cast<float>(r + 1 - b.bottom);
                if (Near(b.up, up.x, up.y) && Near(b.across, across.x, across.y) &&
                    RowOnMap(r + 1, c, last, FPoint(origin.x + k * b.up.x, origin.y + k * b.up.y), b.across)) {
                    b.top = r + 1;
                    run = b;
                } else {
                    draw(b);
                }
                ++below;
            }
            next.push_back(run);
            c = last;
        }
        for (; below < open.size(); ++below)
            draw(open[below]);
        open.swap(next);
    }
    for (const Block& b : open)
        draw(b);
}

void LSGridWithMoving::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(pivot);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), sway.angle * static_cast<float>(rotateScale));
    renderDevice.Translate(-pivot);
    if (texture) {
        texture->Bind(0, 0);
        DrawPicture();
    }
    if (showGrid) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(255, 255, 255, 255));
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c)
                DrawSizedRect(points[r][c].x, points[r][c].y, 1.0f, 1.0f);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    renderDevice.PopMatrix();
}
