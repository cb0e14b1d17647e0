// Render::VolumeTexture: a three-dimensional texture resource read from a
// DDS volume file. It is uploaded, bound on a texture stage and released
// through the device's texture code like a 2D texture, but has no image
// facts, no hit mask and no drawing of its own.
#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;

namespace Render {

class VolumeTexture
{
public:
    VolumeTexture();
    // Frees the strings only: the resource manager releases the device
    // texture (with the group) before a volume texture is deleted.
    virtual ~VolumeTexture();
    VolumeTexture(const VolumeTexture&) = delete;
    VolumeTexture& operator=(const VolumeTexture&) = delete;

    virtual void Upload();
    virtual void Bind(int stage, int mode);
    virtual void Release();

    // A volume texture from a resource element ("path", "filter"), or null
    // when it has no "path". Name and group are left to the caller.
    static VolumeTexture* CreateFromXml(TiXmlElement* element);

    std::string name;
    std::string group;
    std::string path;           // the volume file, read from the disk
    uint8_t boundMark = 0;      // set while bound on stage 0
    uint8_t uploaded = 0;       // the device texture is valid
    unsigned deviceTexture = 0; // GL texture name, 0 when not uploaded
    int filter = 1;             // non-zero: linear; 0: point
    int addressMode = 1;        // 1: clamp, otherwise wrap
};

} // namespace Render
