// Render::Texture: the engine's 2D image resource. It knows the facts of its
// image (from the information cache or a decode), keeps an optional one-bit
// hit mask, owns the GL texture once uploaded and draws itself through the
// immediate 2D drawing functions.
#pragma once

#include "core/Types.h"
#include "render/Image.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

namespace Render {

class Texture {
public:
    Texture();
    // Decodes `path` at once when it is not empty (the creator uploads next,
    // while the shared image buffer still holds the pixels); `name` = path.
    Texture(const std::string& path, bool hitMaskEnabled, int alphaLimit);
    virtual ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A texture from a resource element, or null when it has no "path".
    static Texture* CreateFromXml(TiXmlElement* element);

    virtual bool IsSizeAdjusted();
    virtual void AdjustRect(FRect& rect, FRect& uv);
    virtual void AdjustUV(float& u, float& v);
    virtual void Upload(bool freePixels = true);
    virtual void Bind(int stage = 0, int mode = 0);
    virtual void BindMode2();
    virtual void Release();
    virtual void LoadImage(const std::string& name = "");
    virtual void SetImage(const ImageBuffer& buffer);
    virtual void ReadImageInfo(const std::string& name);
    virtual void DrawOrientedAt(const FPoint& p, int orientation);
    virtual void DrawAtF(const FPoint& p);
    virtual void DrawRectUVF(float x, float y, float width, float height, const FRect& uv);
    virtual void DrawRectUV(const IRect& rect, const FRect& uv);
    virtual void DrawRectUV4(const IRect& rect, float u1, float u2, float v1, float v2);
    virtual void DrawOriented(const IPoint& p, int orientation);
    virtual void DrawInRect(const IPoint& offset, const IRect& rect);
    virtual void Draw(const IPoint& p);
    virtual void DrawRepeated(const FPoint& p, float count);
    virtual void DrawPart(const IPoint& p, float fraction);
    virtual bool IsTransparent(int x, int y);
    virtual bool HitTest(const IPoint& p);
    virtual bool IsOpaque(int x, int y);

    bool NeedsUpload() const { return deviceTexture == 0 || !uploaded; }
    void SetRestoreOnReset(bool on);
    void SetFilter(int value) { filter = value; }
    void SetAddressMode(int value) { addressMode = value; }
    // Level 0 of a dynamic texture: a CPU copy (width * height * 4 bytes,
    // rows bottom first) that UnlockPixels sends to the GL texture.
    uint8_t* LockPixels();
    void UnlockPixels();
    IRect GetBitmapRect() const { return IRect(0, 0, imageWidth, imageHeight); }
    IRect GetTextureRect() const { return IRect(0, 0, textureWidth, textureHeight); }

    // True when the last decode or SetImage gave pixels that can be uploaded.
    bool HasImage() const { return imageReady; }
    // True while the uploaded texture holds no pixel that is not fully
    // opaque (known from its last full upload; a partial update forgets it).
    bool HasOnlyOpaqueTexels() const { return deviceTexture != 0 && onlyOpaque != 0; }

    std::string name;
    std::string group;
    std::string path;
    uint8_t boundMark = 0;
    uint8_t uploaded = 0;
    unsigned deviceTexture = 0; // GL texture name, 0 when not uploaded
    long long deviceBytes = 0;  // what the GL texture holds, counted in TextureUploader::LoadedBytes
    uint8_t lateUploadFailed = 0; // a bind's late upload failed; not retried until an upload succeeds
    uint8_t onlyOpaque = 0;       // see HasOnlyOpaqueTexels
    int filter = 1;
    int addressMode = 1;
    int colorOperation = 1;
    int textureWidth = 0, textureHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    uint8_t hitMaskEnabled = 0;
    std::vector<uint8_t> hitMask;
    int alphaLimit = 1;
    uint8_t dynamic = 0;
    int mipLevels = 1;
    uint8_t compress = 0;
    ImageBuffer image;
    // The CPU copy of a dynamic texture (rows bottom first, four bytes a
    // pixel); LockPixels hands it out, UnlockPixels sends it to GL.
    std::vector<uint8_t> cpuPixels;

protected:
    void LoadImageImpl(const std::string& name);
    void LoadHitMaskFile(const std::string& file);
    void BuildHitMask();
    void ApplyImageSize();

    bool imageReady = false;
};

} // namespace Render
