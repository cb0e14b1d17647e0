// Render::YuvTexture: a dynamic texture that video frames are converted into.
// The picture (width × height) sits in the lower-left part of a power-of-two
// texture; its top row is stored first, so drawing runs v from vEnd down to
// vStart to keep the picture upright in the y-up screen coordinates.
#pragma once

#include "render/Texture.h"

#include <cstdint>

namespace MM {
struct YuvFrame;
}

namespace Render {

class YuvTexture : public Texture {
public:
    // The picture size and the picture's offset inside the coded frame. The
    // texture joins the device's dynamic set and is uploaded at once.
    YuvTexture(int width, int height, int offsetX, int offsetY);

    // Converts one frame to B, G, R and sends it to the device texture in one
    // block. False (nothing changes) when the frame's planes are not a
    // consistent 4:2:0, 4:2:2 or 4:4:4 picture that covers the picture area,
    // or when the texture would not fit the picture work buffer.
    bool UploadFrame(const MM::YuvFrame& frame);

    // Draws the picture into (x − offsetX, y − offsetY, width, height).
    using Texture::Draw;
    void Draw(int x, int y, int width, int height);

    // Converts one Y'CbCr sample to blue, green and red (table driven).
    static void ConvertPixel(int y, int u, int v, uint8_t bgr[3]);

    // The conversion tables, 16.16 fixed point, built once per process.
    struct Tables {
        int uToBlue[256];
        int uToGreen[256];
        int vToGreen[256];
        int vToRed[256];
    };
    static const Tables& GetTables();

    int offsetX = 0;
    int offsetY = 0;
    float uStart = 0.0f;
    float uEnd = 1.0f;
    float vStart = 0.0f;
    float vEnd = 1.0f;
};

} // namespace Render
