/*
 * Lets a rectangle of a larger sheet texture be drawn as if it were a texture of its own. The
 * piece at `x`, `y` may have had empty margins cut off; `innerX` and `innerY` place it within the
 * full frame, and callers give positions and 0 to 1 coordinates for that frame. The draw methods
 * first bind the sheet's device texture through Borrow, then AdjustRect cuts the margins off and
 * converts the coordinates to the sheet's, and a Draw2D function draws the result. The sheet is
 * not owned and must outlive this object.
 */
#include "render/PartialTexture.h"

#include "render/Draw2D.h"
#include "render/TextureUpload.h"

namespace Render {

PartialTexture::PartialTexture(Texture* source, int x, int y, int width, int height, int innerX, int innerY,
                               int frameWidth, int frameHeight)
    : source(source), x(x), y(y), width(width), height(height), innerX(innerX), innerY(innerY),
      frameWidth(frameWidth), frameHeight(frameHeight)
{
    // The reported size is that of the full frame, so layout code is unaffected by the cut
    // margins.
    imageWidth = textureWidth = frameWidth;
    imageHeight = textureHeight = frameHeight;
}

PartialTexture::~PartialTexture() = default;

// Converts one point without clipping, so a point in a margin lands outside the piece. With a
// sheet 256 wide, x = 64, innerX = 4 and a frame 40 wide, u = 0.5 gives (20 + 60) / 256 = 0.3125.
void PartialTexture::AdjustUV(float& u, float& v)
{
    const float W = float(source->imageWidth), H = float(source->imageHeight);
    const float fw = float(frameWidth), fh = float(frameHeight);
    u = (fw * u + float(x - innerX)) / W;
    v = (float(innerY) + H - float(y) - fh + fh * v) / H;
}

// Changes both rectangles in place. With a frame 100 wide and a piece 80 wide at innerX 10, uL is
// 0.1 and uR is 0.9; a rect from 0 to 100 with u from 0 to 1 shrinks to 10 to 90.
void PartialTexture::AdjustRect(FRect& rect, FRect& uv)
{
    const float W = float(source->imageWidth), H = float(source->imageHeight);
    const float fw = float(frameWidth), fh = float(frameHeight);
    const float ox = float(innerX), oy = float(innerY);
    const float w = float(width), h = float(height);
    const float sx = float(x), sy = float(y);
    const float uL = ox / fw, uR = (ox + w) / fw;
    // `innerY` counts down from the frame's top while v rises from the bottom. A frame 50 high
    // with a piece 30 high at innerY 5 gives vB = 0.3 and vT = 0.9.
    const float vB = (fh - oy - h) / fh, vT = (fh - oy) / fh;

    // Each edge moves by the margin it reaches into, scaled by how much of
    // that margin the requested coordinates cover.
    if (uL > uv.xStart) {
        // For coordinates from 0 to 1 this branch implies uL above 0, so the division is defined;
        // without a margin the other branch is taken.
        rect.xStart = rect.xStart + ox * (uL - uv.xStart) / uL;
        uv.xStart = sx / W;
    } else {
        uv.xStart = (fw * uv.xStart + sx - ox) / W;
    }
    if (uR < uv.xEnd) {
        rect.xEnd = rect.xEnd - (fw - w - ox) * (uR - uv.xEnd) / (uR - 1.0f);
        uv.xEnd = (sx + w) / W;
    } else {
        uv.xEnd = (fw * uv.xEnd + sx - ox) / W;
    }
    if (vB > uv.yStart) {
        rect.yStart = rect.yStart + (fh - h - oy) * (vB - uv.yStart) / vB;
        uv.yStart = (H - h - sy) / H;
    } else {
        uv.yStart = (oy + H - sy - fh + fh * uv.yStart) / H;
    }
    if (vT < uv.yEnd) {
        rect.yEnd = rect.yEnd - oy * (vT - uv.yEnd) / (vT - 1.0f);
        uv.yEnd = (H - sy) / H;
    } else {
        uv.yEnd = (oy + H - sy - fh + fh * uv.yEnd) / H;
    }
}

// These do nothing because the pixels belong to the sheet, which does its own loading and
// uploading.
void PartialTexture::Upload(bool) {}
void PartialTexture::LoadImage(const std::string&) {}
void PartialTexture::SetImage(const ImageBuffer&) {}
void PartialTexture::ReadImageInfo(const std::string&) {}

void PartialTexture::Borrow()
{
    // The sheet must be uploaded before its frames are drawn.
    if (source && !source->deviceTexture)
        TextureUploader::EnsureUploaded(source);
    // Copied anew on each call, so a sheet that received another device texture is followed.
    deviceTexture = source ? source->deviceTexture : 0;
}

void PartialTexture::Bind(int stage, int mode)
{
    Borrow();
    TextureUploader::BindTexture(stage, this, mode);
}

void PartialTexture::BindMode2()
{
    Borrow();
    TextureUploader::BindTextureStage0(this);
}

void PartialTexture::Release()
{
    // Forget the borrowed texture; the sheet keeps its own.
    deviceTexture = 0;
    uploaded = 0;
}

void PartialTexture::BindIfNeeded()
{
    if (!boundMark) {
        Borrow();
        TextureUploader::BindTexture(0, this, 0);
    }
}

IRect PartialTexture::Truncated(const FRect& r) const
{
    return IRect(int(r.xStart), int(r.yStart), int(r.xEnd - r.xStart), int(r.yEnd - r.yStart));
}

// Both rectangles are taken by value because AdjustRect rewrites them.
void PartialTexture::DrawAdjusted(FRect rect, FRect uv)
{
    BindIfNeeded();
    AdjustRect(rect, uv);
    DrawIRectUV(Truncated(rect), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void PartialTexture::Draw(const IPoint& p)
{
    DrawAdjusted(FRect(float(p.x), float(p.x + frameWidth), float(p.y), float(p.y + frameHeight)),
                 FRect(0, 1, 0, 1));
}

void PartialTexture::DrawInRect(const IPoint& offset, const IRect& r)
{
    const float x1 = float(r.x + offset.x), y1 = float(r.y + offset.y);
    DrawAdjusted(FRect(x1, x1 + float(r.width), y1, y1 + float(r.height)), FRect(0, 1, 0, 1));
}

void PartialTexture::DrawOriented(const IPoint& p, int code)
{
    BindIfNeeded();
    FRect rect(float(p.x), float(p.x + frameWidth), float(p.y), float(p.y + frameHeight)), uv(0, 1, 0, 1);
    AdjustRect(rect, uv);
    DrawIRectUVOriented(Truncated(rect), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd, code);
}

void PartialTexture::DrawRectUV4(const IRect& r, float u1, float u2, float v1, float v2)
{
    DrawAdjusted(FRect(float(r.x), float(r.x + r.width), float(r.y), float(r.y + r.height)), FRect(u1, u2, v1, v2));
}

void PartialTexture::DrawRectUV(const IRect& r, const FRect& uv)
{
    DrawAdjusted(FRect(float(r.x), float(r.x + r.width), float(r.y), float(r.y + r.height)), uv);
}

// Skips Truncated, so fractional positions reach the draw call.
void PartialTexture::DrawRectUVF(float px, float py, float w, float h, const FRect& uvIn)
{
    BindIfNeeded();
    FRect rect(px, px + w, py, py + h), uv = uvIn;
    AdjustRect(rect, uv);
    DrawFRectUV(rect, uv);
}

void PartialTexture::DrawAtF(const FPoint& p)
{
    BindIfNeeded();
    FRect rect(p.x, p.x + float(frameWidth), p.y, p.y + float(frameHeight)), uv(0, 1, 0, 1);
    AdjustRect(rect, uv);
    DrawFRectUV(rect, uv);
}

void PartialTexture::DrawOrientedAt(const FPoint& p, int code)
{
    BindIfNeeded();
    FRect rect(p.x, p.x + float(frameWidth), p.y, p.y + float(frameHeight)), uv(0, 1, 0, 1);
    AdjustRect(rect, uv);
    DrawIRectUVOriented(Truncated(rect), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd, code);
}

// Shows the left part of the frame. The width is cut to whole pixels while u keeps the exact
// fraction: 0.33 of a frame 50 wide gives 16 pixels.
void PartialTexture::DrawPart(const IPoint& p, float fraction)
{
    BindIfNeeded();
    FRect rect(float(p.x), float(p.x + int(float(frameWidth) * fraction)), float(p.y), float(p.y + frameHeight));
    FRect uv(0, fraction, 0, 1);
    AdjustRect(rect, uv);
    // The leading :: below is needed because the member DrawRectUV hides the free function of that
    // name.
    const IRect r = Truncated(rect);
    ::DrawRectUV(r.x, r.y, r.width, r.height, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void PartialTexture::DrawRepeated(const FPoint& p, float count)
{
    BindIfNeeded();
    FRect rect(p.x, p.x + float(int(float(frameWidth) * count)), p.y, p.y + float(frameHeight));
    FRect uv(0, count, 0, 1);
    AdjustRect(rect, uv);
    const IRect r = Truncated(rect);
    ::DrawRectUV(r.x, r.y, r.width, r.height, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

// `py` counts from the frame's bottom. With a frame 50 high and a piece 30 high at innerY 5, rows
// 15 to 44 are looked up in the sheet; margins are transparent without asking it. For y = 20 in a
// sheet 256 high, row 15 becomes sheet row 206.
bool PartialTexture::IsTransparent(int px, int py)
{
    if (px < innerX || px >= innerX + width || py >= frameHeight - innerY || py < frameHeight - innerY - height)
        return true;
    const int H = source->imageHeight;
    return source->IsTransparent(px + x - innerX, innerY + H - y - frameHeight + py);
}

} // namespace Render
