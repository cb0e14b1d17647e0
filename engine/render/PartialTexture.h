// Render::PartialTexture: one frame of a sprite sheet. A rectangle of the
// sheet texture, trimmed of its transparent margins, that behaves like a
// whole texture of the untrimmed frame size. It borrows the sheet's GL
// texture at bind time and never decodes or uploads anything itself.
#pragma once

#include "render/Texture.h"

namespace Render {

class PartialTexture : public Texture {
public:
    // (x, y): upper left corner of the trimmed rectangle in the sheet image,
    // y from the top; (innerX, innerY): its position in the frame from the
    // frame's upper left corner.
    PartialTexture(Texture* source, int x, int y, int width, int height, int innerX, int innerY, int frameWidth,
                   int frameHeight);
    ~PartialTexture() override;

    bool IsSizeAdjusted() override { return true; }
    void AdjustRect(FRect& rect, FRect& uv) override;
    void AdjustUV(float& u, float& v) override;
    void Upload(bool freePixels = true) override;
    void Bind(int stage = 0, int mode = 0) override;
    void BindMode2() override;
    void Release() override;
    void LoadImage(const std::string& name = "") override;
    void SetImage(const ImageBuffer& buffer) override;
    void ReadImageInfo(const std::string& name) override;
    void DrawOrientedAt(const FPoint& p, int orientation) override;
    void DrawAtF(const FPoint& p) override;
    void DrawRectUVF(float x, float y, float width, float height, const FRect& uv) override;
    void DrawRectUV(const IRect& rect, const FRect& uv) override;
    void DrawRectUV4(const IRect& rect, float u1, float u2, float v1, float v2) override;
    void DrawOriented(const IPoint& p, int orientation) override;
    void DrawInRect(const IPoint& offset, const IRect& rect) override;
    void Draw(const IPoint& p) override;
    void DrawRepeated(const FPoint& p, float count) override;
    void DrawPart(const IPoint& p, float fraction) override;
    bool IsTransparent(int x, int y) override;

    Texture* source;
    int x, y;
    int width, height;
    int innerX, innerY;
    int frameWidth, frameHeight;

private:
    void Borrow();
    void BindIfNeeded();
    // Frame edges and coordinates through AdjustRect; integer forms truncate.
    void DrawAdjusted(FRect rect, FRect uv);
    IRect Truncated(const FRect& rect) const;
};

} // namespace Render
