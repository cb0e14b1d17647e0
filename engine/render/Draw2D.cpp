/*
 * Draws textured rectangles, quads and lines through the render device, and builds wipes and a
 * moving glint from them. The plain rectangle functions differ in how they describe position and
 * texture part, and end in one quad in the device's current colour. That colour is the top of a
 * stack of products, so each push needs its pop and a caller's tint carries over to what is drawn
 * inside it. The basic functions use whatever texture is bound; those that take a texture bind it
 * themselves.
 */
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <deque>


namespace {

// Each entry is the product of all colours pushed so far.
std::deque<Color> colorStack;

// Alpha is the top byte of the ARGB colour. The plain rectangles are skipped when it is zero;
// DrawQuadColored and DrawLine do not ask.
bool Invisible()
{
    return (renderDevice.GetColorARGB() >> 24) == 0;
}

// One quad x1..x2 × y1..y2 in the current colour.
void Quad(float x1, float x2, float y1, float y2, float u1, float u2, float v1, float v2)
{
    const uint32_t c = renderDevice.GetColorARGB();
    renderDevice.DrawQuad(Vector3(x1, y1, 0), Vector3(x2, y1, 0), Vector3(x1, y2, 0), Vector3(x2, y2, 0), c, c, c, c,
                          u1, u2, v1, v2);
}

// Turns the image by moving texture coordinates between the corners while the rectangle stays put,
// so a quarter turn stretches an image that is not square. Code 1 gives the lower left corner the
// image's lower right one, a quarter turn clockwise; code 2 is a half turn and code 3 a quarter
// turn the other way. Other codes draw nothing.
void OrientedQuad(int code, float x1, float x2, float y1, float y2, float u1, float u2, float v1, float v2)
{
    if (code == 0) {
        Quad(x1, x2, y1, y2, u1, u2, v1, v2);
        return;
    }
    // Coordinates of corners 0..3 (lower left, lower right, upper left, upper right).
    float cu[4], cv[4];
    switch (code) {
    case 1:
        cu[0] = u2; cv[0] = v1; cu[1] = u2; cv[1] = v2; cu[2] = u1; cv[2] = v1; cu[3] = u1; cv[3] = v2;
        break;
    case 2:
        cu[0] = u2; cv[0] = v2; cu[1] = u1; cv[1] = v2; cu[2] = u2; cv[2] = v1; cu[3] = u1; cv[3] = v1;
        break;
    case 3:
        cu[0] = u1; cv[0] = v2; cu[1] = u1; cv[1] = v1; cu[2] = u2; cv[2] = v2; cu[3] = u2; cv[3] = v1;
        break;
    default:
        return;
    }
    const uint32_t c = renderDevice.GetColorARGB();
    renderDevice.DrawQuadVertices(Vector3(x1, y1, 0), Vector3(x2, y1, 0), Vector3(x1, y2, 0), Vector3(x2, y2, 0),
                                  c, c, c, c, cu[0], cv[0], cu[1], cv[1], cu[2], cv[2], cu[3], cv[3]);
}

// Tells how far t has come on the way from a to b: 0.5 between 0.2 and 0.6 gives 0.75. When a
// equals b the answer jumps from 0 to 1 instead of dividing by zero.
float Fraction(float t, float a, float b)
{
    if (t < a)
        return 0.0f;
    if (t > b)
        return 1.0f;
    return b > a ? (t - a) / (b - a) : 1.0f;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// ---- colour stack -------------------------------------------------------------------

void PushColor(const Color& color)
{
    Color top = colorStack.empty() ? Color() : colorStack.back();
    top *= color;
    // The device colour is replaced, not multiplied, so a colour set there directly is lost at the
    // next push or pop.
    renderDevice.SetColorARGB(top.ToARGB());
    colorStack.push_back(top);
}

void PushAlpha(float alpha)
{
    // Half is added before the cast because int() cuts off the fraction: an alpha of 0.5 is 127.5
    // and becomes 128. Values outside 0 to 1 are not limited here.
    const float scaled = alpha * 255.0f;
    const int a = int(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
    PushColor(Color(255, 255, 255, a));
}

void PopColor()
{
    // A pop too many is logged and leaves opaque white, the same colour as after the last regular
    // pop.
    if (colorStack.empty()) {
        appLog.LogError("PopColor: the colour stack is empty");
        renderDevice.SetColorARGB(0xFFFFFFFF);
        return;
    }
    colorStack.pop_back();
    renderDevice.SetColorARGB(colorStack.empty() ? 0xFFFFFFFF : colorStack.back().ToARGB());
}

void PopAlpha()
{
    PopColor();
}

size_t GetColorStackDepth()
{
    return colorStack.size();
}

// ---- rectangles -----------------------------------------------------------------------

void DrawIRect(const IRect& r)
{
    DrawIRectUV(r, 0.0f, 1.0f, 0.0f, 1.0f);
}

void DrawIRectUV(const IRect& r, float u1, float u2, float v1, float v2)
{
    if (Invisible())
        return;
    Quad(float(r.x), float(r.x) + float(r.width), float(r.y), float(r.y) + float(r.height), u1, u2, v1, v2);
}

void DrawIRectFRect(const IRect& r, const FRect& uv)
{
    DrawIRectUV(r, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void DrawRectUV(int x, int y, int width, int height, float u1, float u2, float v1, float v2)
{
    DrawIRectUV(IRect(x, y, width, height), u1, u2, v1, v2);
}

void DrawSizedRect(float x, float y, float width, float height)
{
    DrawFloatRectUV(x, y, width, height, 0.0f, 1.0f, 0.0f, 1.0f);
}

void DrawFloatRectUV(float x, float y, float width, float height, float u1, float u2, float v1, float v2)
{
    if (Invisible())
        return;
    Quad(x, x + width, y, y + height, u1, u2, v1, v2);
}

void DrawFRectUV(const FRect& e, const FRect& uv)
{
    if (Invisible())
        return;
    Quad(e.xStart, e.xEnd, e.yStart, e.yEnd, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void DrawRectPart(const IRect& r, float a, float b)
{
    if (Invisible())
        return;
    // The fractions scale the size and the texture range together, so the image is cut and not
    // squeezed: a width of 200 with a = 0.25 draws 50 pixels showing u from 0 to 0.25.
    const float x = float(r.x), y = float(r.y);
    Quad(x, x + float(r.width) * a, y, y + float(r.height) * b, 0.0f, a, 0.0f, b);
}

void DrawRectRepeated(float x, float y, float width, float height, float ru, float rv)
{
    if (Invisible())
        return;
    // Width and height are those of one tile. A width of 32 with ru = 3 covers 96 pixels with u
    // from 0 to 3, which repeats the image if the texture's addressing wraps.
    Quad(x, x + width * ru, y, y + height * rv, 0.0f, ru, 0.0f, rv);
}

void DrawIRectOriented(int code, const IRect& r)
{
    DrawIRectUVOriented(r, 0.0f, 1.0f, 0.0f, 1.0f, code);
}

void DrawIRectUVOriented(const IRect& r, float u1, float u2, float v1, float v2, int code)
{
    if (Invisible())
        return;
    OrientedQuad(code, float(r.x), float(r.x) + float(r.width), float(r.y), float(r.y) + float(r.height), u1, u2, v1, v2);
}

void DrawFloatRectOriented(int code, float x, float y, float width, float height)
{
    if (Invisible())
        return;
    OrientedQuad(code, x, x + width, y, y + height, 0.0f, 1.0f, 0.0f, 1.0f);
}

// ---- quads and lines ---------------------------------------------------------------------

void DrawQuadUV(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                float u1, float u2, float v1, float v2)
{
    if (Invisible())
        return;
    const uint32_t c = renderDevice.GetColorARGB();
    renderDevice.DrawQuad(p0, p1, p2, p3, c, c, c, c, u1, u2, v1, v2);
}

void DrawQuadColored(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                     const Color& c0, const Color& c1, const Color& c2, const Color& c3,
                     float u1, float u2, float v1, float v2)
{
    // The corner colours take the place of the current colour, so the stack's product has to be
    // multiplied in here for a surrounding fade to reach them.
    Color c[4] = {c0, c1, c2, c3};
    if (!colorStack.empty())
        for (Color& k : c)
            k *= colorStack.back();
    renderDevice.DrawQuad(p0, p1, p2, p3, c[0].ToARGB(), c[1].ToARGB(), c[2].ToARGB(), c[3].ToARGB(),
                          u1, u2, v1, v2);
}

void DrawLine(float x1, float y1, float x2, float y2)
{
    renderDevice.DrawLine(Vector3(x1 + 0.5f, y1 + 0.5f, 0.0f), Vector3(x2 + 0.5f, y2 + 0.5f, 0.0f));
}

void DrawRectOutline(int x, int y, int width, int height)
{
    // The last column is x + width - 1: x = 10 and width = 5 cover the columns 10 to 14. DrawLine
    // adds the half pixel that puts the ends on pixel centres.
    const float l = float(x), b = float(y), r = float(x) + float(width) - 1.0f, t = float(y) + float(height) - 1.0f;
    DrawLine(l, b, r, b);
    DrawLine(r, b, r, t);
    DrawLine(r, t, l, t);
    DrawLine(l, t, l, b);
}

// ---- wipes and glint ---------------------------------------------------------------------------

void DrawWipe(int direction, const TextureArea& area, float x, float y, float t, float s)
{
    // Progress t is measured over the whole image, so a trimmed area starts to appear when the
    // edge reaches it. For an image 100 wide and an area from 20 to 60, t = 0.5 in direction 1
    // gives f = 0.75: 30 of the 40 pixels are solid. Directions 1 to 4 run rightwards, leftwards,
    // upwards and downwards; others draw nothing.
    const float X1 = area.rect.xStart, X2 = area.rect.xEnd, Y1 = area.rect.yStart, Y2 = area.rect.yEnd;
    const float U1 = area.uv.xStart, U2 = area.uv.xEnd, V1 = area.uv.yStart, V2 = area.uv.yEnd;
    const float W = X2 - X1, H = Y2 - Y1;
    if (area.imageWidth <= 0.0f || area.imageHeight <= 0.0f || W <= 0.0f || H <= 0.0f)
        return;
    const Color opaque(255, 255, 255, 255), clear(255, 255, 255, 0);
    const float left = x + X1, bottom = y + Y1;
    float a, b, f, e;
    switch (direction) {
    case 1: {
        a = X1 / area.imageWidth;
        b = X2 / area.imageWidth;
        f = Fraction(t, a, b);
        const float uEnd = U1 + f * (U2 - U1);
        DrawFloatRectUV(left, bottom, W * f, H, U1, uEnd, V1, V2);
        // The soft edge is at most s wide and no wider than what is still hidden, so it shrinks
        // away as f reaches 1. Its texture range continues at the same scale, which keeps the
        // image unbroken across the seam.
        e = std::min(s, (1.0f - f) * W);
        if (e > 0.0f && f > 0.0f) {
            const float x0 = left + W * f, x1 = x0 + e;
            const float u2 = std::min(uEnd + e / W * (U2 - U1), 1.0f);
            DrawQuadColored(Vector3(x0, bottom, 0), Vector3(x1, bottom, 0), Vector3(x0, bottom + H, 0),
                            Vector3(x1, bottom + H, 0), opaque, clear, opaque, clear, uEnd, u2, V1, V2);
        }
        break;
    }
    case 2: {
        // Measured from the right side here: the area from 20 to 60 of 100 runs from 0.4 to 0.8,
        // and t = 0.5 shows its rightmost quarter.
        a = 1.0f - X2 / area.imageWidth;
        b = a + W / area.imageWidth;
        f = Fraction(t, a, b);
        const float uStart = U1 + (1.0f - f) * (U2 - U1);
        const float xr = left + W - W * f;
        DrawFloatRectUV(xr, bottom, W * f, H, uStart, U2, V1, V2);
        e = std::min(s, (1.0f - f) * W);
        if (e > 0.0f && f > 0.0f) {
            const float u1 = std::max(uStart - e / W * (U2 - U1), 0.0f);
            DrawQuadColored(Vector3(xr - e, bottom, 0), Vector3(xr, bottom, 0), Vector3(xr - e, bottom + H, 0),
                            Vector3(xr, bottom + H, 0), clear, opaque, clear, opaque, u1, uStart, V1, V2);
        }
        break;
    }
    case 3: {
        a = Y1 / area.imageHeight;
        b = Y2 / area.imageHeight;
        f = Fraction(t, a, b);
        const float vEnd = V1 + f * (V2 - V1);
        DrawFloatRectUV(left, bottom, W, H * f, U1, U2, V1, vEnd);
        e = std::min(s, (1.0f - f) * H);
        if (e > 0.0f && f > 0.0f) {
            const float y0 = bottom + H * f, y1 = y0 + e;
            const float v2 = std::min(vEnd + e / H * (V2 - V1), 1.0f);
            DrawQuadColored(Vector3(left, y0, 0), Vector3(left + W, y0, 0), Vector3(left, y1, 0),
                            Vector3(left + W, y1, 0), opaque, opaque, clear, clear, U1, U2, vEnd, v2);
        }
        break;
    }
    case 4: {
        a = 1.0f - Y2 / area.imageHeight;
        b = a + H / area.imageHeight;
        f = Fraction(t, a, b);
        const float vStart = V1 + (1.0f - f) * (V2 - V1);
        const float yb = bottom + H - H * f;
        DrawFloatRectUV(left, yb, W, H * f, U1, U2, vStart, V2);
        e = std::min(s, (1.0f - f) * H);
        if (e > 0.0f && f > 0.0f) {
            const float v1 = std::max(vStart - e / H * (V2 - V1), 0.0f);
            DrawQuadColored(Vector3(left, yb - e, 0), Vector3(left + W, yb - e, 0), Vector3(left, yb, 0),
                            Vector3(left + W, yb, 0), clear, clear, opaque, opaque, U1, U2, v1, vStart);
        }
        break;
    }
    default:
        break;
    }
}

// Gives the brightness on diagonal m, a sine hump that reaches higher diagonals later as c grows.
// With 4 columns, 4 rows, b = 2 and c = 0.5, diagonal 4 has R = 1 - 0.5 = 0.5 and gets maxAlpha,
// while diagonals 0 and 8 have R = 1 and R = 0 and get nothing.
int GlintAlpha(int m, int columns, int rows, float b, float c, int maxAlpha)
{
    const float P = float(columns + rows);
    const float R = std::min(std::max(b * c - (float(m) / P) * 0.5f * b, 0.0f), 1.0f);
    const float sine = std::sin(3.14159265f * R);
    // At R = 1 rounding can make the sine slightly negative, and floor would turn that into -1.
    if (sine <= 0.0f)
        return 0;
    if (sine >= 1.0f)
        return maxAlpha;
    return int(std::floor(sine * float(maxAlpha)));
}

void DrawGlintCells(const TextureArea& area, int columns, int rows, float b, float c, int maxAlpha,
                    const Color& color)
{
    using namespace Platform;
    GlDevice& gl = renderDevice.GetDevice();
    // Additive blending: the cells brighten what is already on the screen.
    gl.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    gl.SetRenderState(RenderState::DestBlend, BlendOne);
    const float X1 = area.rect.xStart, X2 = area.rect.xEnd, Y1 = area.rect.yStart, Y2 = area.rect.yEnd;
    const float U1 = area.uv.xStart, U2 = area.uv.xEnd, V1 = area.uv.yStart, V2 = area.uv.yEnd;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const float fx0 = Clamp01(float(i) / float(columns)), fx1 = Clamp01(float(i + 1) / float(columns));
            const float fy0 = Clamp01(float(j) / float(rows)), fy1 = Clamp01(float(j + 1) / float(rows));
            const float x0 = X1 + (X2 - X1) * fx0, x1 = X1 + (X2 - X1) * fx1;
            const float y0 = Y1 + (Y2 - Y1) * fy0, y1 = Y1 + (Y2 - Y1) * fy1;
            const int k = i + j;
            // A cell the glint has not reached (or has left) adds nothing.
            if (GlintAlpha(k, columns, rows, b, c, maxAlpha) == 0 &&
                GlintAlpha(k + 1, columns, rows, b, c, maxAlpha) == 0 &&
                GlintAlpha(k + 2, columns, rows, b, c, maxAlpha) == 0)
                continue;
            // Corners on the same diagonal get the same alpha, and neighbouring cells share their
            // corner values, so the shading runs on without steps. The highest index, k + 2 in the
            // last cell, equals columns + rows.
            auto corner = [&](int m) {
                return Color(color.red, color.green, color.blue, GlintAlpha(m, columns, rows, b, c, maxAlpha));
            };
            DrawQuadColored(Vector3(x0, y0, 0), Vector3(x1, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0),
                            corner(k), corner(k + 1), corner(k + 1), corner(k + 2),
                            U1 + (U2 - U1) * fx0, U1 + (U2 - U1) * fx1, V1 + (V2 - V1) * fy0, V1 + (V2 - V1) * fy1);
        }
    // Sets ordinary alpha blending for the drawing that follows, whatever was in force before the
    // call.
    gl.SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    gl.SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
}

TextureArea TextureAreaOf(Render::Texture* texture)
{
    TextureArea area;
    area.imageWidth = float(texture->imageWidth);
    area.imageHeight = float(texture->imageHeight);
    area.rect = FRect(0.0f, area.imageWidth, 0.0f, area.imageHeight);
    area.uv = FRect(0.0f, 1.0f, 0.0f, 1.0f);
    // Rectangle and texture range are adjusted together, while imageWidth and imageHeight keep the
    // full size that DrawWipe measures progress against. The texture must not be null.
    texture->AdjustRect(area.rect, area.uv);
    return area;
}

namespace {
void Wipe(int direction, Render::Texture* texture, float x, float y, float t, float s)
{
    if (!texture)
        return;
    texture->Bind(0, 0);
    DrawWipe(direction, TextureAreaOf(texture), x, y, t, s);
}
} // namespace

void DrawTextureWipe1(Render::Texture* texture, float x, float y, float t, float s) { Wipe(1, texture, x, y, t, s); }
void DrawTextureWipe2(Render::Texture* texture, float x, float y, float t, float s) { Wipe(2, texture, x, y, t, s); }
void DrawTextureWipe3(Render::Texture* texture, float x, float y, float t, float s) { Wipe(3, texture, x, y, t, s); }
void DrawTextureWipe4(Render::Texture* texture, float x, float y, float t, float s) { Wipe(4, texture, x, y, t, s); }

void DrawTextureGrid(Render::Texture* texture, int columns, int rows, float b, float c, int maxAlpha, Color color)
{
    if (!texture)
        return;
    texture->Bind(0, 0);
    texture->Draw(IPoint(0, 0));
    // This binding is meant for the glint cells, so it comes after the plain image is drawn. Both
    // are placed from the origin and coincide.
    texture->Bind(0, 0x202);
    DrawGlintCells(TextureAreaOf(texture), columns, rows, b, c, maxAlpha, color);
}
