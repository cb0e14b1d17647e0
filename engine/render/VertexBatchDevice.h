// What the vertex batches use of the render device: its GL device, the
// coordinate adjustment of the bound texture and the current drawing colour.
// The render device implements it (and makes the particle batch); the batches
// reach the program's device through batchDevice() without knowing the device
// class itself.
#pragma once

#include "core/Types.h"

#include <cstdint>

namespace Platform {
class GlDevice;
}

class VertexBatchDevice
{
public:
    virtual Platform::GlDevice& GetDevice() = 0;
    // Maps the rectangle's texture coordinates into a bound texture that was
    // padded to a larger size; false when no adjustment applies.
    virtual bool AdjustBoundTextureUV(FRect& rect, FRect& uv) const = 0;
    virtual uint32_t GetColorARGB() const = 0;

protected:
    ~VertexBatchDevice() = default;
};

// The program's render device.
VertexBatchDevice& batchDevice();
