/*
 * Loads a picture or borrows a caller's pixels, derives sizes and an optional one-bit hit mask
 * from them, and leaves the GL work to TextureUploader. A decode goes through ApplyImageSize and
 * leaves its pixels in the shared image buffer, which both the mask builder and the upload read,
 * so the upload has to come before another picture is decoded. The picture size and the texture
 * size differ when the picture is padded to powers of two, and the UV and drawing methods convert
 * between them. The drawing methods bind on stage 0 with mode 0 first, and that bind may upload a
 * texture that has no GL texture yet.
 */
#include "render/Texture.h"

#include "core/File.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/ImageInternal.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

#include <GL/gl.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Render {

Texture::Texture() = default;

Texture::Texture(const std::string& path, bool hitMaskEnabled, int alphaLimit)
    : hitMaskEnabled(hitMaskEnabled ? 1 : 0), alphaLimit(alphaLimit)
{
    if (!path.empty())
        LoadImageImpl(path);
    name = path;
}

Texture::~Texture()
{
    // The device must not keep a destroyed texture as its bound one.
    if (renderDevice.boundTexture == this)
        renderDevice.boundTexture = nullptr;
    // The device's list holds plain pointers, so a registered texture has to leave it before its
    // memory goes.
    if (dynamic) {
        dynamic = 0;
        TextureUploader::RemoveDynamicTexture(this);
    }
    image.Release();
}

Texture* Texture::CreateFromXml(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    const char* pathText = element->Attribute("path");
    if (!pathText)
        return nullptr;
    const char* filterText = element->Attribute("filter");
    // A missing attribute means bilinear, and so does a misspelt one: the test below accepts just
    // the exact word "NEAREST" for point sampling.
    const std::string filterName = filterText ? filterText : "BILINEAR";

    Texture* texture = new Texture();
    texture->filter = filterName == "NEAREST" ? 0 : 1;
    texture->path = pathText;
    // Reads the sizes without decoding, so layout can use them early. The pixels come later, when
    // LoadImage is called with an empty name and falls back to path.
    texture->ReadImageInfo(texture->path);
    texture->hitMaskEnabled = 0;
    if (const char* mask = element->Attribute("biteMask")) {
        // The exact text "true" is required; "1" or "TRUE" leaves the mask off. The alpha limit is
        // read just when this attribute is present.
        texture->hitMaskEnabled = std::strcmp(mask, "true") == 0;
        texture->alphaLimit = 1;
        if (const char* limit = element->Attribute("alphaLimit"))
            texture->alphaLimit = std::atoi(limit);
    }
    const char* mipmaps = element->Attribute("mipmaps");
    texture->mipLevels = mipmaps ? std::atoi(mipmaps) : 1;
    if (const char* compress = element->Attribute("compress"))
        texture->compress = std::strcmp(compress, "true") == 0;
    return texture;
}

// ---- image facts and decoding ----------------------------------------------------

void Texture::ApplyImageSize()
{
    // The picture size has to be saved before the padding changes the image. A 100 x 60 picture
    // padded to 128 x 64 ends with imageWidth 100 and textureWidth 128.
    imageWidth = image.width;
    imageHeight = image.height;
    if (TextureUploader::NeedsPow2Textures())
        PadImageToPow2(image);
    textureWidth = image.width;
    textureHeight = image.height;
}

void Texture::ReadImageInfo(const std::string& imageName)
{
    GetImageInfo(imageName, image);
    imageWidth = image.width;
    imageHeight = image.height;
    if (TextureUploader::NeedsPow2Textures()) {
        // Works out the size that padding will give later, so the texture size is already right
        // before the decode.
        textureWidth = NextPow2(imageWidth);
        textureHeight = NextPow2(imageHeight);
    } else {
        textureWidth = imageWidth;
        textureHeight = imageHeight;
    }
}

void Texture::LoadImage(const std::string& imageName) { LoadImageImpl(imageName); }

void Texture::LoadImageImpl(const std::string& argument)
{
    const std::string file = argument.empty() ? path : argument;
    imageReady = LoadImageFile(file, image);
    ApplyImageSize();
    // Makes the upload choose an RGBA format and search the pixels for transparency instead of
    // assuming there is none.
    image.hasAlpha = true;
    // A mask that exists is kept, so loading the image again does not rebuild it.
    if (imageReady && hitMaskEnabled && hitMask.empty()) {
        const std::size_t dot = file.rfind('.');
        // The mask file replaces the extension: "ui/button.png" looks for "ui/button.alphamap".
        // Without that file the mask is built from the decoded alpha.
        const std::string maskFile = (dot == std::string::npos ? file : file.substr(0, dot)) + ".alphamap";
        if (FileExists(maskFile))
            LoadHitMaskFile(maskFile);
        else
            BuildHitMask();
    }
}

void Texture::SetImage(const ImageBuffer& buffer)
{
    image.Release();
    image.pixels = buffer.pixels;
    // The pixels stay the caller's. The cleared flag also keeps Upload from releasing this image
    // afterwards.
    image.ownsPixels = false;
    image.width = image.origWidth = buffer.width;
    image.height = image.origHeight = buffer.height;
    image.bytesPerPixel = buffer.bytesPerPixel;
    image.hasAlpha = buffer.hasAlpha;
    // A zero code sends the upload down the uncompressed path.
    image.ddsFourCC = 0;
    image.ddsMipCount = 0;
    image.ddsDataSize = 0;
    // The picture must fit the work buffer at four bytes a pixel, whatever bytesPerPixel says. The
    // factors are widened first so that the product does not overflow an int.
    imageReady = buffer.width > 0 && buffer.height > 0 &&
                 std::size_t(buffer.width) * std::size_t(buffer.height) * 4 <= kImageWorkPixels;
    ApplyImageSize();
}

void Texture::LoadHitMaskFile(const std::string& file)
{
    // One bit a pixel, with rows rounded up to whole bytes: a width of 10 gives (10 + 7) / 8 = 2
    // bytes.
    const std::size_t rowLength = std::size_t((imageWidth + 7) / 8);
    hitMask.assign(rowLength * std::size_t(std::max(imageHeight, 0)), 0);
    ImageDetail::FileBytes bytes;
    if (!ImageDetail::ReadFileBytes(file, bytes))
        return;
    // A short file leaves the rest of the mask zero, which reads as transparent, and a long one is
    // cut at the mask's size.
    std::memcpy(hitMask.data(), bytes.data, std::min(bytes.size, hitMask.size()));
}

void Texture::BuildHitMask()
{
    const std::size_t rowLength = std::size_t((imageWidth + 7) / 8);
    hitMask.assign(rowLength * std::size_t(std::max(imageHeight, 0)), 0);
    // Valid just after the decode, while the shared buffer still holds this picture.
    const uint8_t* pixels = SharedImageBuffer();
    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < imageWidth; ++x) {
            // Rows are stepped by textureWidth because the buffer is already padded, and + 3 picks
            // the alpha byte. With a width of 128, pixel (5, 2) is at (256 + 5) * 4 + 3 = 1047.
            const uint8_t alpha = pixels[(std::size_t(y) * std::size_t(textureWidth) + std::size_t(x)) * 4 + 3];
            // Pixel x = 10 sets bit 2 of the row's byte 1. A limit of 0 or less marks the whole
            // picture opaque.
            if (alpha >= alphaLimit)
                hitMask[std::size_t(y) * rowLength + std::size_t(x / 8)] |= uint8_t(1u << (x % 8));
        }
}

// ---- device ---------------------------------------------------------------------------

void Texture::Upload(bool freePixels)
{
    TextureUploader::Upload(this);
    if (freePixels && image.ownsPixels)
        image.Release();
}

void Texture::Bind(int stage, int mode) { TextureUploader::BindTexture(stage, this, mode); }

void Texture::BindMode2() { TextureUploader::BindTexture(0, this, 2); }

void Texture::Release() { TextureUploader::ReleaseTexture(this); }

void Texture::SetRestoreOnReset(bool on)
{
    // Set this before the upload: the uploader keeps a CPU copy just for textures whose flag is
    // already on.
    dynamic = on ? 1 : 0;
    if (on)
        TextureUploader::AddDynamicTexture(this);
    else
        TextureUploader::RemoveDynamicTexture(this);
}

uint8_t* Texture::LockPixels()
{
    // There is nothing to lock until the texture is uploaded, so callers must handle null.
    if (!deviceTexture)
        return nullptr;
    const std::size_t bytes = std::size_t(image.width) * std::size_t(image.height) * 4;
    if (cpuPixels.size() != bytes) {
        // A texture that keeps no CPU copy reads its pixels back once.
        cpuPixels.resize(bytes);
        const unsigned id = deviceTexture;
        uint8_t* out = cpuPixels.data();
        UploadQueue::Instance().Run([id, out] {
            renderDevice.GetDevice().FlushBatch();   // GL is used here directly
            GLint previous = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            glBindTexture(GL_TEXTURE_2D, id);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Reads in the byte order the uploads send, so an edited copy can go back unchanged.
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out);
            glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        });
    }
    return cpuPixels.data();
}

void Texture::UnlockPixels()
{
    // Sends the whole picture, since the edited area is not known here.
    TextureUploader::UpdateSubImage(this, IRect(0, 0, image.width, image.height));
}

// ---- size adjustment ------------------------------------------------------------------

bool Texture::IsSizeAdjusted() { return imageWidth != textureWidth || imageHeight != textureHeight; }

void Texture::AdjustUV(float& u, float& v)
{
    if (!IsSizeAdjusted())
        return;
    // With a 100 pixel picture in a 128 pixel texture, u = 1 becomes 0.78125, the picture's right
    // edge.
    u *= float(imageWidth) / float(textureWidth);
    v *= float(imageHeight) / float(textureHeight);
}

void Texture::AdjustRect(FRect& rect, FRect& uv)
{
    if (!IsSizeAdjusted())
        return;
    const float su = float(imageWidth) / float(textureWidth);
    const float sv = float(imageHeight) / float(textureHeight);
    uv.xStart *= su;
    uv.xEnd *= su;
    uv.yStart *= sv;
    uv.yEnd *= sv;
    // The rectangle is measured from the picture's corner, so its far edges are cut where the
    // padding begins.
    rect.xEnd = std::min(rect.xEnd, float(imageWidth));
    rect.yEnd = std::min(rect.yEnd, float(imageHeight));
}

// ---- draw calls -----------------------------------------------------------------------

void Texture::Draw(const IPoint& p)
{
    Bind(0, 0);
    // The full texture size keeps one texel to a pixel; the picture size would squeeze the padding
    // into it.
    DrawIRect(IRect(p.x, p.y, textureWidth, textureHeight));
}

void Texture::DrawInRect(const IPoint& offset, const IRect& r)
{
    Bind(0, 0);
    DrawIRect(IRect(r.x + offset.x, r.y + offset.y, r.width, r.height));
}

void Texture::DrawOriented(const IPoint& p, int code)
{
    Bind(0, 0);
    // Turning moves the padding to another side. For code 2, a 100 pixel picture in a 128 pixel
    // texture shifts x by -28; codes other than 1 to 3 need no shift.
    int x = p.x, y = p.y;
    // The image lies in the lower left of a padded texture; move it back to
    // the given corner.
    if (code == 1)
        y += imageWidth - textureWidth;
    else if (code == 2)
        x += imageWidth - textureWidth;
    else if (code == 3)
        x += imageHeight - textureHeight;
    DrawIRectOriented(code, IRect(x, y, textureWidth, textureHeight));
}

void Texture::DrawOrientedAt(const FPoint& p, int code)
{
    Bind(0, 0);
    float x = p.x, y = p.y;
    if (code == 1)
        y += float(imageWidth - textureWidth);
    else if (code == 2)
        x += float(imageWidth - textureWidth);
    else if (code == 3)
        x += float(imageHeight - textureHeight);
    DrawFloatRectOriented(code, x, y, float(textureWidth), float(textureHeight));
}

void Texture::DrawRectUV4(const IRect& r, float u1, float u2, float v1, float v2)
{
    Bind(0, 0);
    DrawIRectUV(r, u1, u2, v1, v2);
}

void Texture::DrawRectUV(const IRect& r, const FRect& uv)
{
    Bind(0, 0);
    DrawIRectUV(r, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void Texture::DrawRectUVF(float x, float y, float w, float h, const FRect& uv)
{
    Bind(0, 0);
    DrawFloatRectUV(x, y, w, h, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void Texture::DrawAtF(const FPoint& p)
{
    Bind(0, 0);
    DrawSizedRect(p.x, p.y, float(textureWidth), float(textureHeight));
}

void Texture::DrawRepeated(const FPoint& p, float count)
{
    Bind(0, 0);
    // The count is in pictures and the call wants textures: 3 repeats of 100 in 128 give 2.34375.
    const float r = count * float(imageWidth) / float(textureWidth);
    DrawRectRepeated(p.x, p.y, float(textureWidth), float(textureHeight), r, 1.0f);
}

void Texture::DrawPart(const IPoint& p, float fraction)
{
    Bind(0, 0);
    // Half of a 100 pixel picture in a 128 pixel texture is 0.390625 of the texture's width.
    const float a = fraction * float(imageWidth) / float(textureWidth);
    DrawRectPart(IRect(p.x, p.y, textureWidth, textureHeight), a, 1.0f);
}

// ---- hit testing ----------------------------------------------------------------------

bool Texture::IsTransparent(int x, int y)
{
    // Points outside the picture count as transparent, so hit tests need no bounds check of their
    // own.
    if (x < 0 || x >= imageWidth || y < 0 || y >= imageHeight)
        return true;
    // Without a mask the whole picture rectangle can be hit.
    if (!hitMaskEnabled)
        return false;
    const std::size_t rowLength = std::size_t((imageWidth + 7) / 8);
    // Must match the layout BuildHitMask writes: at width 10, pixel (9, 1) is byte 1 * 2 + 1 = 3,
    // bit 1.
    const std::size_t index = std::size_t(y) * rowLength + std::size_t(x / 8);
    if (index >= hitMask.size())
        return true; // no mask made (the image never decoded)
    return (hitMask[index] & (1u << (x % 8))) == 0;
}

bool Texture::IsOpaque(int x, int y) { return !IsTransparent(x, y); }

bool Texture::HitTest(const IPoint& p) { return IsOpaque(p.x, p.y); }

} // namespace Render
