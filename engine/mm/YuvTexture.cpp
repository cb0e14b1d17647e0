#include "mm/YuvTexture.h"

#include "mm/OggStream.h"
#include "render/Draw2D.h"
#include "render/Image.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <cstring>

namespace Render {

namespace {

// How many times the chroma plane is halved against the luma plane along one
// axis: 0 (full size) or 1 (half, rounded up); -1 for anything else.
int ChromaShift(int lumaSize, int chromaSize)
{
    if (chromaSize == lumaSize)
        return 0;
    if (chromaSize == (lumaSize + 1) / 2)
        return 1;
    return -1;
}

uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

const YuvTexture::Tables& YuvTexture::GetTables()
{
    static const Tables tables = [] {
        Tables t;
        for (int i = 0; i < 256; ++i) {
            // Rounded 16.16 products; >> on a negative value is an
            // arithmetic shift (rounds toward minus infinity).
            t.uToBlue[i] = ((i - 128) * 113508 + 32768) >> 16;
            t.uToGreen[i] = ((i - 128) * 22020 + 32768) >> 16;
            t.vToGreen[i] = ((i - 128) * 45744 + 32768) >> 16;
            t.vToRed[i] = ((i - 128) * 113443 + 32768) >> 16;
        }
        return t;
    }();
    return tables;
}

void YuvTexture::ConvertPixel(int y, int u, int v, uint8_t bgr[3])
{
    const Tables& t = GetTables();
    bgr[0] = Clamp255(y + t.uToBlue[u]);
    bgr[1] = Clamp255(y - t.uToGreen[u] - t.vToGreen[v]);
    bgr[2] = Clamp255(y + t.vToRed[v]);
}

YuvTexture::YuvTexture(int width, int height, int offsetX_, int offsetY_) : offsetX(offsetX_), offsetY(offsetY_)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    SetRestoreOnReset(true);
    imageWidth = width;
    imageHeight = height;
    textureWidth = NextPow2(width);
    textureHeight = NextPow2(height);
    image.Release();
    image.width = image.origWidth = textureWidth;
    image.height = image.origHeight = textureHeight;
    image.bytesPerPixel = 4;
    image.hasAlpha = false;
    const std::size_t bytes = std::size_t(textureWidth) * std::size_t(textureHeight) * 4;
    imageReady = bytes <= kImageWorkPixels;
    uStart = vStart = 0.0f;
    uEnd = float(width) / float(textureWidth);
    vEnd = float(height) / float(textureHeight);
    if (imageReady) {
        // Black until the first frame arrives.
        std::memset(SharedImageBuffer(), 0, bytes);
        Upload(false);
    }
}

bool YuvTexture::UploadFrame(const MM::YuvFrame& f)
{
    // A picture whose texture does not fit the work buffer is never shown.
    if (std::size_t(textureWidth) * std::size_t(textureHeight) * 4 > kImageWorkPixels)
        return false;
    if (!f.y || !f.u || !f.v || f.yWidth <= 0 || f.yHeight <= 0 || f.yStride < f.yWidth ||
        f.uvStride < f.uvWidth)
        return false;
    const int shiftX = ChromaShift(f.yWidth, f.uvWidth);
    const int shiftY = ChromaShift(f.yHeight, f.uvHeight);
    if (shiftX < 0 || shiftY < 0)
        return false;
    // The coded frame must hold the picture.
    if (offsetX < 0 || offsetY < 0 || offsetX + imageWidth > f.yWidth || offsetY + imageHeight > f.yHeight)
        return false;

    if (!deviceTexture || !uploaded) {
        Upload(false);
        if (!deviceTexture)
            return true; // the upload has logged why; nothing to write into
    }
    uint8_t* pixels = LockPixels();
    if (!pixels)
        return true;
    // Rows one texture width long; a coded frame wider or taller than the
    // texture (tiny pictures) is cut at the texture's edge.
    const int rows = std::min(f.yHeight, textureHeight);
    const int columns = std::min(f.yWidth, textureWidth);
    const Tables& t = GetTables();
    for (int r = 0; r < rows; ++r) {
        const uint8_t* yRow = f.y + std::size_t(r) * std::size_t(f.yStride);
        const std::size_t chromaRow = std::size_t(r >> shiftY) * std::size_t(f.uvStride);
        const uint8_t* uRow = f.u + chromaRow;
        const uint8_t* vRow = f.v + chromaRow;
        uint8_t* out = pixels + std::size_t(r) * std::size_t(textureWidth) * 4;
        for (int c = 0; c < columns; ++c, out += 4) {
            const int y = yRow[c];
            const int u = uRow[c >> shiftX];
            const int v = vRow[c >> shiftX];
            out[0] = Clamp255(y + t.uToBlue[u]);
            out[1] = Clamp255(y - t.uToGreen[u] - t.vToGreen[v]);
            out[2] = Clamp255(y + t.vToRed[v]);
        }
    }
    UnlockPixels();
    uploaded = 1;
    return true;
}

void YuvTexture::Draw(int x, int y, int width, int height)
{
    Bind(0, 0);
    DrawIRectUV(IRect(x - offsetX, y - offsetY, width, height), uStart, uEnd, vEnd, vStart);
}

} // namespace Render
