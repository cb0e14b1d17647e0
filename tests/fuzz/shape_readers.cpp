// Fuzzes the readers of mesh-shape files and DDS volume files. The first
// byte chooses the reader; the rest is the file. A mesh that loads must name
// only vertices and coordinates it has; a volume that loads must have all
// its pixels.
#include "render/MeshShape.h"
#include "render/VolumeImage.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    if (data[0] & 1) {
        Render::VolumeImage image;
        if (Render::DecodeDdsVolume("fuzz", body, bodySize, image) &&
            image.pixels.size() != size_t(image.width) * size_t(image.height) * size_t(image.depth) * 4)
            __builtin_trap();
        return 0;
    }
    MeshShapeSet set;
    set.LoadText("fuzz", std::string(reinterpret_cast<const char*>(body), bodySize));
    for (MeshShape* shape : set.shapes) {
        const int vertices = shape->frames.empty() ? 0 : int(shape->frames.front().size());
        for (const MeshShape::Face& f : shape->faces)
            for (int i : {f.a, f.b, f.c})
                if (i < 0 || i >= vertices || size_t(i) >= shape->uvs.size())
                    __builtin_trap();
        set.SetTime(0.37f);
        set.SetFrame(-3);
        set.Play(true);
        set.Update(2.0f);
    }
    return 0;
}
