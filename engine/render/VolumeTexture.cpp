/*
 * Hands upload, binding and release of a volume texture to TextureUploader, and creates texture
 * objects from XML resource elements.
 */
#include "render/VolumeTexture.h"

#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

namespace Render {

VolumeTexture::VolumeTexture() = default;

VolumeTexture::~VolumeTexture()
{
    // The device must not keep a destroyed volume texture as its bound one.
    if (renderDevice.boundVolumeTexture == this)
        renderDevice.boundVolumeTexture = nullptr;
}

void VolumeTexture::Upload() { TextureUploader::UploadVolume(this); }

void VolumeTexture::Bind(int stage, int mode) { TextureUploader::BindVolume(stage, this, mode); }

void VolumeTexture::Release() { TextureUploader::ReleaseVolume(this); }

// The caller owns the returned object; only path and filter are set, and nothing is uploaded yet.
VolumeTexture* VolumeTexture::CreateFromXml(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    const char* path = element->Attribute("path");
    if (!path)
        return nullptr;
    const char* filterText = element->Attribute("filter");
    const std::string filterName = filterText ? filterText : "BILINEAR";
    VolumeTexture* volume = new VolumeTexture();
    volume->path = path;
    // Only the exact text NEAREST selects point sampling; a missing attribute or another name
    // gives linear.
    volume->filter = filterName == "NEAREST" ? 0 : 1;
    return volume;
}

} // namespace Render
