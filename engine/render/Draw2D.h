// Immediate 2D drawing in logical coordinates (y upwards), in the device's
// current colour with whatever texture is bound on stage 0, and the colour
// stack that multiplies nested colours (a faded layer fades all it holds).
//
// A rectangle (x, y, width, height) spans x..x + width and y..y + height, y
// being its lower edge; u runs left to right and v bottom to top.
#pragma once

#include "core/Math.h"
#include "core/Types.h"

namespace Render { class Texture; }

// ---- colour stack ------------------------------------------------------------
void PushColor(const Color& color);
void PushAlpha(float alpha);
void PopColor();
void PopAlpha();
size_t GetColorStackDepth();

// ---- rectangles (nothing is drawn while the current alpha is 0) --------------
void DrawIRect(const IRect& r);
void DrawIRectUV(const IRect& r, float u1, float u2, float v1, float v2);
void DrawIRectFRect(const IRect& r, const FRect& uv);
void DrawRectUV(int x, int y, int width, int height, float u1, float u2, float v1, float v2);
void DrawSizedRect(float x, float y, float width, float height);
void DrawFloatRectUV(float x, float y, float width, float height, float u1, float u2, float v1, float v2);
void DrawFRectUV(const FRect& edges, const FRect& uv);
void DrawRectPart(const IRect& r, float a, float b);
void DrawRectRepeated(float x, float y, float width, float height, float ru, float rv);
// Orientation codes turn the picture inside the rectangle: 0 upright, 1 a
// quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise;
// other codes draw nothing.
void DrawIRectOriented(int code, const IRect& r);
void DrawIRectUVOriented(const IRect& r, float u1, float u2, float v1, float v2, int code);
void DrawFloatRectOriented(int code, float x, float y, float width, float height);

// ---- quads and lines ---------------------------------------------------------------
void DrawQuadUV(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                float u1, float u2, float v1, float v2);
// Corner colours multiplied by the colour stack's top (the current colour is
// not used, and drawn even at alpha 0).
void DrawQuadColored(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                     const Color& c0, const Color& c1, const Color& c2, const Color& c3,
                     float u1, float u2, float v1, float v2);
void DrawLine(float x1, float y1, float x2, float y2);
void DrawRectOutline(int x, int y, int width, int height);

// ---- texture effects ---------------------------------------------------------------
// How a texture maps its image: the image size, and the position rectangle
// (0, image width, 0, image height) and coordinates (0, 1, 0, 1) after the
// texture's own adjustment (padding, partial textures).
struct TextureArea
{
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
    FRect rect;
    FRect uv;
};

// The area of a texture's image (its padding and partial-texture adjustment
// applied).
TextureArea TextureAreaOf(Render::Texture* texture);

// Reveal fraction t of the picture bound on stage 0, from the left (1), from
// the right (2), from the bottom (3) or from the top (4), at (x, y), with a
// soft edge s pixels wide.
void DrawWipe(int direction, const TextureArea& area, float x, float y, float t, float s);
// The glint cells over the picture bound on stage 0 (drawn additively).
void DrawGlintCells(const TextureArea& area, int columns, int rows, float b, float c, int maxAlpha,
                    const Color& color);
// The glint alpha of corner value m (see DrawTextureGrid).
int GlintAlpha(int m, int columns, int rows, float b, float c, int maxAlpha);

// The same on textures: each binds the texture itself.
void DrawTextureWipe1(Render::Texture* texture, float x, float y, float t, float s);
void DrawTextureWipe2(Render::Texture* texture, float x, float y, float t, float s);
void DrawTextureWipe3(Render::Texture* texture, float x, float y, float t, float s);
void DrawTextureWipe4(Render::Texture* texture, float x, float y, float t, float s);
// The texture at (0, 0) and a diagonal glint over it: b sets the band's
// narrowness, c moves it from the lower left towards the upper right.
void DrawTextureGrid(Render::Texture* texture, int columns, int rows, float b, float c, int maxAlpha,
                     Color color);
