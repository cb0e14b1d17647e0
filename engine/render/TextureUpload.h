// The device side of textures: creating and filling GL textures from the
// shared image buffer, flipping block-compressed data into the engine's
// bottom-up row order, refreshing dynamic textures, and binding textures on
// texture stages with their addressing, filtering and combine modes.
//
// Stage states go through the drawing device's texture-stage states: CURRENT
// is the previous stage's result (the vertex colour on stage 0), TEXTURE the
// stage's texture, DIFFUSE the vertex colour. The bound texture, the stage-0
// texture and the stage count are kept on the render device.
#pragma once

#include "core/Types.h"

#include <functional>
#include <string>

namespace Render {

class Texture;
class VolumeTexture;

// Combine values of a bind mode: bits 0..7 select the alpha combine, bits
// 8..15 the colour combine; bit 0x10000 takes projected camera-space
// coordinates instead of the stage's own coordinate set.
enum CombineValue {
    COMBINE_CURRENT = 0,            // select CURRENT
    COMBINE_TEXTURE = 1,            // select TEXTURE
    COMBINE_MODULATE = 2,           // CURRENT * TEXTURE
    COMBINE_MODULATE_INVERSE = 3,   // CURRENT * (1 - TEXTURE)
    COMBINE_ADD = 4,                // CURRENT + TEXTURE
    COMBINE_SUBTRACT = 5,           // CURRENT - TEXTURE
    COMBINE_BLEND_DIFFUSE_ALPHA = 6,// TEXTURE over CURRENT by the vertex alpha
    COMBINE_BLEND_TEXTURE_ALPHA = 7,// colour only: TEXTURE over CURRENT by the texture alpha
};
constexpr int kBindProjected = 0x10000;

class TextureUploader {
public:
    // Creates and fills the GL texture of `texture` from the shared image
    // buffer (nothing when it has one already). Off the main thread the work
    // goes through the upload queue and this call waits for it.
    static void Upload(Texture* texture);
    // Sends the current pixels again (the shared image buffer, or the CPU
    // copy of a dynamic texture) into the existing GL texture.
    static void UpdateTexture(Texture* texture);
    // Sends a rectangle of the CPU copy of a dynamic texture.
    static void UpdateSubImage(Texture* texture, const IRect& rect);
    // Deletes the GL texture; clears the bound texture when it is this one.
    static void ReleaseTexture(Texture* texture);
    // The bytes of the textures uploaded and not released (level 0 at four
    // bytes a pixel, or the compressed levels).
    static long long LoadedBytes();

    // Uploads a texture that something is about to draw with but that was
    // never uploaded: logs the bind error and uploads its resource group
    // (or the texture alone when it has none).
    static void EnsureUploaded(Texture* texture);

    static void BindTexture(int stage, Texture* texture, int mode);
    static void BindTextureStage0(Texture* texture);
    static void UnbindAllTextures();
    static void SetTexturing(bool on);
    static Texture* GetBoundTexture();

    // True when the device needs power-of-two textures. The GL device
    // reports the conditional non-power-of-two capability, so this is false
    // unless forced (tests force it to exercise the padded path).
    static bool NeedsPow2Textures();
    static void ForcePow2Textures(bool on);
    // True when the GL offers S3TC; otherwise DXT data is decoded in software.
    static bool HasS3tc();

    // Dynamic textures join the device's set, which releases them before and
    // uploads them again after a reset (from their CPU copy), then marks them
    // not uploaded so that their owners refill them.
    static void AddDynamicTexture(Texture* texture);
    static void RemoveDynamicTexture(Texture* texture);

    // How a late upload asks for the upload of a whole resource group: the
    // resource manager's UploadGroup unless replaced (tests replace it).
    static void SetGroupUploader(std::function<void(const std::string&)> uploader);
    // What stage 0 does with a render target or volume texture remembered
    // there: `unbind` clears its mark and pointer (when no texture is bound),
    // `rebind` puts it back when texturing is switched on again.
    // Sets both halves of a stage's combine from a bind mode (see
    // CombineValue); halves outside the table stay as they are.
    static void SetStageCombine(int stage, int mode);
    static void SetOtherStage0Hooks(std::function<void()> unbind, std::function<void()> rebind);

    // ---- volume textures ------------------------------------------------------
    // Reads the volume's DDS file and makes its GL texture (nothing when it
    // has one); a failure is logged and leaves it not uploaded.
    static void UploadVolume(VolumeTexture* volume);
    // As BindTexture; a volume without GL texture is uploaded late (its
    // group, else itself) without a log line, and the default combine
    // always modulates.
    static void BindVolume(int stage, VolumeTexture* volume, int mode);
    static void ReleaseVolume(VolumeTexture* volume);
};

// Writes "label : <error name>" for the GL errors pending (and clears them);
// true when there was one.
bool LogGLTextureError(const std::string& label);

} // namespace Render
