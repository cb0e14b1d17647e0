/*
 * Creates, refills, binds and deletes the GL textures behind Texture and VolumeTexture, and sets
 * the stage states that go with a bind. Uploads run as UploadQueue jobs whose results are read
 * directly after Run, so a job must be finished when Run returns. Pixels of 2D textures come from
 * the shared image buffer and not from the texture, so the wanted picture has to be in it at that
 * moment. A bind on stage 0 clears what was bound, uploads late if needed, sets the states and
 * remembers them to skip an identical bind. What is bound is kept in renderDevice together with
 * marks on the textures, and binding, unbinding and releasing have to change both.
 */
#include "render/TextureUpload.h"

#include "core/Log.h"
#include "core/IResourceManager.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/UploadQueue.h"
#include "render/VolumeImage.h"
#include "render/VolumeTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace Render {

namespace {

bool g_forcePow2 = false;

// The last full bind on stage 0, with the stage serial it left behind.
struct LastBind {
    // This pointer is compared and not followed, so it may outlive its texture. The fields below
    // are copies, because a texture's filter, address mode or GL name can change between two
    // binds.
    Texture* texture = nullptr;
    unsigned deviceTexture = 0;
    int mode = 0, addressMode = 0, filter = 0, colorOperation = 0;
    uint64_t serial = 0;

    bool Matches(const Texture* t, int m) const
    {
        return t == texture && t->deviceTexture == deviceTexture && m == mode && t->addressMode == addressMode &&
               t->filter == filter && t->colorOperation == colorOperation;
    }
    void Remember(Texture* t, int m, uint64_t s)
    {
        texture = t;
        deviceTexture = t->deviceTexture;
        mode = m;
        addressMode = t->addressMode;
        filter = t->filter;
        colorOperation = t->colorOperation;
        serial = s;
    }
};
LastBind g_lastBind;
int g_s3tc = -1; // unknown until asked with a context
std::function<void(const std::string&)> g_groupUploader;
// Stand for something other than a texture on stage 0: one hook makes it forgotten, the other puts
// it back when texturing is switched on again.
std::function<void()> g_otherStage0Unbind, g_otherStage0Rebind;
// Holds one compressed level while it is flipped, so the shared buffer stays as decoded. Being
// kept between uploads, it can reuse its memory.
std::vector<uint8_t> g_levelScratch;

const char* GLErrorName(GLenum e)
{
    switch (e) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "GL error";
    }
}

void ClearGLErrors()
{
    // Drops errors left by earlier calls, so the next glGetError speaks for the upload alone. The
    // limit of 16 ends the loop even when GL keeps reporting an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Keeps the texture binding of the active unit across an upload, so that
// uploading never disturbs what is bound for drawing.
struct KeepBinding {
    GLint previous = 0;
    KeepBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous); }
    ~KeepBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous)); }
};

// Reverses the pixel rows of one block-compressed level in place: block rows
// swap top for bottom, then the four pixel rows inside each block turn.
void FlipBlocks(uint8_t* data, uint32_t fourCC, int w, int h, std::size_t pitch)
{
    // With h = 16 there are 4 block rows and h / 8 = 2 swaps: 0 with 3 and 1 with 2. With h = 12
    // the middle one of 3 rows stays in place.
    const int blockRows = h / 4;
    std::vector<uint8_t> tmp(pitch);
    for (int j = 0; j < h / 8; ++j) {
        uint8_t* a = data + pitch * std::size_t(j);
        uint8_t* b = data + pitch * std::size_t(blockRows - 1 - j);
        std::memcpy(tmp.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, tmp.data(), pitch);
    }
    if (w < 4 || h < 4)
        return;
    // A DXT1 block is 8 bytes of colour; DXT3 and DXT5 put 8 bytes of alpha before the same colour
    // layout.
    const std::size_t block = fourCC == kFourCC_DXT1 ? 8 : 16;
    for (int row = 0; row < blockRows; ++row) {
        uint8_t* p = data + pitch * std::size_t(row);
        for (std::size_t x = 0; x + block <= pitch; x += block) {
            uint8_t* blk = p + x;
            if (fourCC == kFourCC_DXT1) {
                // Bytes 0 to 3 hold the two end colours and stay. Bytes 4 to 7 hold the indices,
                // one byte for each pixel row, so turning the rows reverses these four bytes.
                std::swap(blk[4], blk[7]);
                std::swap(blk[5], blk[6]);
                continue;
            }
            if (fourCC == kFourCC_DXT3) {
                // DXT3 alpha takes two bytes a row, so row 0 (bytes 0 and 1) trades with row 3
                // (bytes 6 and 7), and row 1 with row 2.
                std::swap(blk[0], blk[6]);
                std::swap(blk[1], blk[7]);
                std::swap(blk[2], blk[4]);
                std::swap(blk[3], blk[5]);
            } else { // DXT5: four rows of 12-bit alpha indices in bytes 2..7
                // The alpha rows are 12 bits wide and cross byte borders, so the six bytes are
                // joined into one 48-bit number, lowest byte first. The two alpha end values in
                // bytes 0 and 1 stay.
                uint64_t bits = 0;
                for (int i = 0; i < 6; ++i)
                    bits |= uint64_t(blk[2 + i]) << (8 * i);
                uint64_t flipped = 0;
                // Row r moves from bit 12 * r to bit 12 * (3 - r): row 0 goes from bits 0-11 to
                // bits 36-47.
                for (int r = 0; r < 4; ++r)
                    flipped |= ((bits >> (12 * r)) & 0xFFF) << (12 * (3 - r));
                for (int i = 0; i < 6; ++i)
                    blk[2 + i] = uint8_t(flipped >> (8 * i));
            }
            // The colour half starts at byte 8, so its index rows are bytes 12 to 15. DXT3 and
            // DXT5 share this step.
            std::swap(blk[12], blk[15]);
            std::swap(blk[13], blk[14]);
        }
    }
}

// Whether every pixel of a BGRA picture has alpha 255 (or the picture has
// no alpha channel at all).
bool OnlyOpaque(const ImageBuffer& img, const uint8_t* pixels)
{
    // The pixels are searched just when there is an alpha channel, as this touches the whole
    // picture.
    return !img.hasAlpha || Platform::AllTexelsOpaque(pixels, std::size_t(img.width) * std::size_t(img.height));
}

// The bytes of the textures uploaded and not yet released.
std::atomic<long long> g_loadedBytes{0};

// The amount is stored with the texture so that ReleaseTexture later subtracts the same number,
// even if the image has changed meanwhile. Call it once for each GL texture made.
void CountUpload(Texture* t, long long bytes)
{
    t->deviceBytes = bytes;
    g_loadedBytes += bytes;
}

void UploadUncompressed(Texture* t)
{
    const ImageBuffer& img = t->image;
    // The transfer below reads four bytes a pixel, so a picture with another layout would be read
    // wrongly or past its end.
    if (img.bytesPerPixel != 4) {
        appLog.LogError("RenderDeviceImpl::Upload, 3 : image of texture #" + t->name + " has " +
                        std::to_string(img.bytesPerPixel) + " bytes per pixel");
        return;
    }
    if (t->dynamic && !renderDevice.GetDevice().Caps().dynamicTextures)
        t->dynamic = 0; // made like any other texture
    const bool dyn = t->dynamic != 0;
    const std::size_t bytes = std::size_t(img.width) * std::size_t(img.height) * 4;
    // Must be made before the new texture is bound. Its destructor puts the old binding back on
    // every way out, the error returns included.
    KeepBinding keep;
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) {
        appLog.LogError("RenderDeviceImpl::Upload, 3 : no GL texture could be made for #" + t->name);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Zero means the rows follow each other without gaps; a length left over from a partial update
    // would skew the picture.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // One level is uploaded. GL's defaults expect a whole mipmap chain and would treat the texture
    // as incomplete, hence this limit and the plain linear filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ClearGLErrors();
    // Unsized formats keep the rows' B, G, R, A order: GL copies them as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, img.hasAlpha ? GL_RGBA : GL_RGB, img.width, img.height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, SharedImageBuffer());
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        appLog.LogError(std::string(dyn ? "RenderDeviceImpl::Upload, 1" : "RenderDeviceImpl::Upload, 3") + " : " +
                        GLErrorName(err));
        if (err == GL_OUT_OF_MEMORY)
            appLog.WriteError("Out of video memory", "Used mem:" + std::to_string(renderDevice.GetUsedVideoMemoryMB()));
        // The texture stays not uploaded; nothing is written through it.
        glDeleteTextures(1, &id);
        return;
    }
    // The copy lets LockPixels work without reading back from GL, and lets ReuploadAfterReset
    // restore the texture.
    if (dyn)
        t->cpuPixels.assign(SharedImageBuffer(), SharedImageBuffer() + bytes);
    // The texture is changed only after GL has accepted the pixels, so a failed upload leaves
    // deviceTexture at 0.
    t->deviceTexture = id;
    CountUpload(t, static_cast<long long>(bytes));
    t->uploaded = 1;
    t->lateUploadFailed = 0;
    // Taken from the pixels just sent, so it holds until the texture is next updated.
    t->onlyOpaque = OnlyOpaque(img, SharedImageBuffer()) ? 1 : 0;
    renderDevice.GetDevice().SetTextureOpaque(id, t->onlyOpaque != 0);
    if (img.hasAlpha)
        renderDevice.GetDevice().SetTextureTexels(id, SharedImageBuffer(), img.width, img.height);
}

void UploadCompressed(Texture* t)
{
    const ImageBuffer& img = t->image;
    if (!TextureUploader::HasS3tc()) {
        appLog.LogError("RenderDeviceImpl::Upload, 2 : block-compressed textures are not supported by this GL (" +
                        t->name + ")");
        return;
    }
    const uint32_t fourCC = img.ddsFourCC;
    const GLenum format = fourCC == kFourCC_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                          : fourCC == kFourCC_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                   : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    const int levels = DdsLevelCount(img.width, img.height, img.ddsMipCount);
    const std::size_t block = fourCC == kFourCC_DXT1 ? 8 : 16;
    KeepBinding keep;
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) {
        appLog.LogError("RenderDeviceImpl::Upload, 2 : no GL texture could be made for #" + t->name);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    ClearGLErrors();
    std::size_t offset = 0;
    int filled = 0;
    for (int i = 0; i < levels; ++i) {
        // Sizes halve with each level but stay at least 1: a 64 x 16 picture has 2 x 1 at level 5,
        // where 16 >> 5 would be 0.
        const int w = std::max(img.width >> i, 1), h = std::max(img.height >> i, 1);
        const std::size_t size = DdsLevelBytes(fourCC, img.width, img.height, i);
        if (offset + size > std::size_t(img.ddsDataSize))
            break; // the reader checked this; never read past the data
        g_levelScratch.assign(SharedImageBuffer() + offset, SharedImageBuffer() + offset + size);
        // Blocks are four pixels wide and the count is rounded up: a 10 pixel wide DXT1 level has
        // 3 blocks, a pitch of 24 bytes.
        FlipBlocks(g_levelScratch.data(), fourCC, w, h, std::size_t((w + 3) / 4) * block);
        glCompressedTexImage2D(GL_TEXTURE_2D, i, format, w, h, 0, GLsizei(size), g_levelScratch.data());
        offset += size;
        ++filled;
    }
    const GLenum err = glGetError();
    // One check after the loop covers all levels, because GL keeps an error until it is read. No
    // filled level counts as a failure too.
    if (err != GL_NO_ERROR || filled == 0) {
        appLog.LogError(std::string("RenderDeviceImpl::Upload, 2 : ") + (filled ? GLErrorName(err) : "no data"));
        glDeleteTextures(1, &id);
        return;
    }
    // The chain ends at the last level that had data: with 4 filled, levels 0 to 3 exist.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, filled - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The blocks are not searched for alpha, so the device is told to expect some.
    renderDevice.GetDevice().SetTextureOpaque(id, false);
    t->deviceTexture = id;
    // After the loop, offset is the sum of the level sizes sent, which is what the texture is
    // counted for.
    CountUpload(t, static_cast<long long>(offset));
    t->uploaded = 1;
    t->lateUploadFailed = 0;
}

void UploadOnMainThread(Texture* t)
{
    // Tested again inside the job, because another job may have uploaded the texture since Upload
    // looked.
    if (t->deviceTexture)
        return;
    // Quads waiting in the device's batch are drawn before GL is used here.
    renderDevice.GetDevice().FlushBatch();
    const ImageBuffer& img = t->image;
    if (!t->HasImage() || img.width <= 0 || img.height <= 0)
        return; // the reader has reported why; the texture stays empty
    // A non-zero code means the shared buffer holds compressed blocks and not pixels.
    if (img.ddsFourCC)
        UploadCompressed(t);
    else
        UploadUncompressed(t);
}

// ---- stage states ------------------------------------------------------------------

using Platform::StageState;

Platform::GlDevice& Stages() { return renderDevice.GetDevice(); }

// One half of the combine table.
void SetCombineHalf(int stage, bool alpha, int value)
{
    const StageState opState = alpha ? StageState::AlphaOp : StageState::ColorOp;
    const StageState arg1State = alpha ? StageState::AlphaArg1 : StageState::ColorArg1;
    const StageState arg2State = alpha ? StageState::AlphaArg2 : StageState::ColorArg2;
    // An arg2 of ~0u means the operation has no second argument, and that state is left alone.
    auto set = [&](uint32_t op, uint32_t arg1, uint32_t arg2) {
        Stages().SetTextureStageState(stage, opState, op);
        Stages().SetTextureStageState(stage, arg1State, arg1);
        if (arg2 != ~0u)
            Stages().SetTextureStageState(stage, arg2State, arg2);
    };
    using namespace Platform;
    switch (value) {
    case COMBINE_CURRENT: set(OpSelectArg1, ArgCurrent, ~0u); break;
    case COMBINE_TEXTURE: set(OpSelectArg1, ArgTexture, ~0u); break;
    case COMBINE_MODULATE: set(OpModulate, ArgCurrent, ArgTexture); break;
    case COMBINE_MODULATE_INVERSE: set(OpModulate, ArgCurrent, ArgTexture | ArgComplement); break;
    case COMBINE_ADD: set(OpAdd, ArgCurrent, ArgTexture); break;
    case COMBINE_SUBTRACT: set(OpSubtract, ArgCurrent, ArgTexture); break;
    // The blends take the texture as first argument and the current colour as second, the reverse
    // of the rows above. The order matters, as swapping them would turn the blend round.
    case COMBINE_BLEND_DIFFUSE_ALPHA: set(OpBlendDiffuseAlpha, ArgTexture, ArgCurrent); break;
    case COMBINE_BLEND_TEXTURE_ALPHA:
        // There is no alpha version of this blend: the alpha half keeps the states it had.
        if (!alpha)
            set(OpBlendTextureAlpha, ArgTexture, ArgCurrent);
        break;
    default: break; // outside the table: this half stays as it is
    }
}

// The sampling and combine states of a bound stage: addressMode 1 clamps,
// otherwise wraps; a non-zero filter is linear. A zero mode modulates both
// halves; otherwise the low byte sets the alpha half and the next byte the
// colour half.
void SetStageSampling(int stage, int addressMode, int filter, int mode)
{
    using namespace Platform;
    GlDevice& dev = Stages();
    // Grows to the highest stage bound plus one, so UnbindAllTextures knows how far to go: binding
    // stage 2 gives 3.
    renderDevice.stagesInUse = std::max(renderDevice.stagesInUse, stage + 1);
    const uint32_t address = addressMode == 1 ? AddressClamp : AddressWrap;
    dev.SetTextureStageState(stage, StageState::AddressU, address);
    dev.SetTextureStageState(stage, StageState::AddressV, address);
    const uint32_t sampling = filter ? FilterLinear : FilterPoint;
    dev.SetTextureStageState(stage, StageState::MagFilter, sampling);
    dev.SetTextureStageState(stage, StageState::MinFilter, sampling);
    dev.SetTextureStageState(stage, StageState::MipFilter, FilterNone);
    // A projected bind has a non-zero mode, so it also takes its combine halves from the mode's
    // bytes below and not the default modulate.
    if (mode & kBindProjected) {
        dev.SetTextureStageState(stage, StageState::TransformFlags, TtffCount2 | TtffProjected);
        dev.SetTextureStageState(stage, StageState::TexCoordIndex, TciCameraSpacePosition);
    } else {
        dev.SetTextureStageState(stage, StageState::TransformFlags, TtffCount2);
        dev.SetTextureStageState(stage, StageState::TexCoordIndex, uint32_t(stage));
    }
    if (mode != 0) {
        // Mode 0x0102 gives 2 for the alpha half and 1 for the colour half.
        SetCombineHalf(stage, true, mode & 0xFF);
        SetCombineHalf(stage, false, (mode >> 8) & 0xFF);
    } else {
        SetCombineHalf(stage, false, COMBINE_MODULATE);
        SetCombineHalf(stage, true, COMBINE_MODULATE);
    }
}

// A bind of a texture that has no GL texture: upload its group (or the
// texture alone) now.
void LateUpload(Texture* t)
{
    // Uploading the whole group at once saves its other textures from being uploaded late one by
    // one.
    if (!t->group.empty()) {
        if (g_groupUploader)
            g_groupUploader(t->group);
        else
            Core::resourceManager.UploadGroup(t->group);
    } else {
        t->Upload(true);
    }
}

void ReuploadAfterReset(Texture* t)
{
    // Applies to a texture that has a CPU copy and whose GL texture has been released.
    if (!t->cpuPixels.empty() && !t->deviceTexture) {
        // The upload reads the shared buffer, so the copy goes there first and replaces the
        // picture that was in it. The smaller size keeps the copy inside the buffer.
        std::memcpy(SharedImageBuffer(), t->cpuPixels.data(), std::min(t->cpuPixels.size(), kImageWorkPixels));
        TextureUploader::Upload(t);
    }
    // NeedsUpload stays true although the GL texture exists again, which tells the owner that its
    // content is due.
    t->uploaded = 0; // the owner refills it before its next use
}

// Stage 0 remembers one thing at a time: with no texture there, a render
// target (through the hooks) or else a volume texture is forgotten.
void ForgetOtherStage0()
{
    if (g_otherStage0Unbind)
        g_otherStage0Unbind();
    if (VolumeTexture* v = renderDevice.boundVolumeTexture) {
        v->boundMark = 0;
        renderDevice.boundVolumeTexture = nullptr;
    }
}

void InstallResetHooks()
{
    // The hooks are the same for all dynamic textures, so installing them once is enough.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RenderDeviceImpl::ResetHooks& hooks = renderDevice.GetResetHooks();
    // Goes through the virtual method, so a derived texture can release what it adds.
    hooks.releaseTexture = [](Texture* t) { t->Release(); };
    hooks.reuploadTexture = ReuploadAfterReset;
}

} // namespace

bool LogGLTextureError(const std::string& label)
{
    // GL may hold more than one error flag, so reading goes on until none is left or 16 have been
    // logged. The result tells whether there was one.
    bool any = false;
    for (int i = 0; i < 16; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR)
            break;
        appLog.LogError(label + " : " + GLErrorName(e));
        any = true;
    }
    return any;
}

void TextureUploader::Upload(Texture* texture)
{
    // A texture that is already uploaded is left as it is; new pixels for it go through
    // UpdateTexture.
    if (!texture || texture->deviceTexture)
        return;
    UploadQueue::Instance().Run([texture] { UploadOnMainThread(texture); });
}

void TextureUploader::UpdateTexture(Texture* t)
{
    if (!t || !t->deviceTexture)
        return;
    UploadQueue::Instance().Run([t] {
        const ImageBuffer& img = t->image;
        // Compressed pictures cannot be refilled this way and are left unchanged without a
        // message.
        if (img.ddsFourCC || img.bytesPerPixel != 4)
            return;
        renderDevice.GetDevice().FlushBatch();   // quads waiting may show the old pixels
        const std::size_t bytes = std::size_t(img.width) * std::size_t(img.height) * 4;
        if (t->dynamic)
            t->cpuPixels.assign(SharedImageBuffer(), SharedImageBuffer() + bytes);
        KeepBinding keep;
        glBindTexture(GL_TEXTURE_2D, t->deviceTexture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Writes into the storage made by the upload, so the picture must not have grown since
        // then: GL refuses an area outside the texture.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_BGRA, GL_UNSIGNED_BYTE,
                        SharedImageBuffer());
        LogGLTextureError("RenderDeviceImpl::UpdateTexture");
        t->onlyOpaque = OnlyOpaque(img, SharedImageBuffer()) ? 1 : 0;
        renderDevice.GetDevice().SetTextureOpaque(t->deviceTexture, t->onlyOpaque != 0);
        if (img.hasAlpha)
            renderDevice.GetDevice().SetTextureTexels(t->deviceTexture, SharedImageBuffer(), img.width, img.height);
    });
}

void TextureUploader::UpdateSubImage(Texture* t, const IRect& r)
{
    // The pixels come from the CPU copy, so a texture without one has nothing to send.
    if (!t || !t->deviceTexture || t->cpuPixels.empty())
        return;
    const int w = t->image.width, h = t->image.height;
    // The area is clipped to the picture: x = -4 with width 10 becomes columns 0 to 5. An area
    // with nothing left is dropped below.
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.width, w), y1 = std::min(r.y + r.height, h);
    if (x1 <= x0 || y1 <= y0)
        return;
    UploadQueue::Instance().Run([t, w, x0, y0, x1, y1] {
        renderDevice.GetDevice().FlushBatch();   // quads waiting may show the old pixels
        // Only a part changes, and finding out whether the whole is still opaque would mean
        // searching it all again.
        t->onlyOpaque = 0;
        renderDevice.GetDevice().SetTextureOpaque(t->deviceTexture, false);
        KeepBinding keep;
        glBindTexture(GL_TEXTURE_2D, t->deviceTexture);
        // The source rows are w pixels apart though fewer are sent, so GL has to be told the full
        // row length. It goes back to 0 afterwards for uploads with packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
        // The start is the area's first pixel in the copy: with w = 64, x0 = 3 and y0 = 2 it is
        // (128 + 3) * 4 = 524 bytes in.
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_BYTE,
                        t->cpuPixels.data() + (std::size_t(y0) * std::size_t(w) + std::size_t(x0)) * 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        LogGLTextureError("RenderDeviceImpl::UpdateTexture");
    });
}

long long TextureUploader::LoadedBytes()
{
    // Counts 2D textures; UploadVolume adds nothing to it.
    return g_loadedBytes.load();
}

void TextureUploader::ReleaseTexture(Texture* t)
{
    if (!t)
        return;
    if (t->deviceTexture) {
        // The job gets a copy of the name, because the field is cleared right after.
        const unsigned id = t->deviceTexture;
        UploadQueue::Instance().Run([id] { Stages().DeleteTexture(id); });
        t->deviceTexture = 0;
        g_loadedBytes -= t->deviceBytes;
        t->deviceBytes = 0;
        t->onlyOpaque = 0;
        // A released texture must not stay bound: the device would go on pointing to it and to a
        // deleted GL name.
        if (renderDevice.boundTexture == t) {
            t->boundMark = 0;
            renderDevice.boundTexture = nullptr;
            if (renderDevice.stage0Texture == id)
                renderDevice.stage0Texture = 0;
        }
    }
    // The CPU copy is kept on purpose of a later ReuploadAfterReset, and lateUploadFailed also
    // stays until an upload succeeds.
    t->uploaded = 0;
}

void TextureUploader::EnsureUploaded(Texture* t)
{
    // A texture whose late upload failed (a broken picture) is reported and
    // tried once, not on every bind of every frame, until it uploads.
    if (!t || t->deviceTexture || t->lateUploadFailed)
        return;
    appLog.WriteBlack("Bind Error! Upload has not called for texture #" + t->name + ". Upload group " + t->group);
    // May upload a whole group, so success is judged by whether this texture has a GL texture
    // afterwards.
    LateUpload(t);
    if (!t->deviceTexture)
        t->lateUploadFailed = 1;
}

void TextureUploader::BindTexture(int stage, Texture* t, int mode)
{
    using namespace Platform;
    if (!t || stage < 0 || stage >= GlDevice::kStages)
        return;
    // Binding again what the last bind on stage 0 bound, with nothing
    // changed on the stages since, would set every state to the value it
    // has: nothing to do.
    GlDevice& device = Stages();
    // The stage serial reveals state changes made elsewhere, and stagesInUse == 1 makes sure no
    // higher stage is still on from an earlier bind.
    if (stage == 0 && g_lastBind.Matches(t, mode) && device.StageSerial() == g_lastBind.serial &&
        renderDevice.boundTexture == t && t->boundMark && renderDevice.stagesInUse == 1 &&
        renderDevice.stage0Texture == t->deviceTexture)
        return;
    if (stage == 0) {
        // Has to come before the mark is set: t may be the texture already bound, and unbinding
        // clears its mark.
        UnbindAllTextures();
        t->boundMark = 1;
        renderDevice.boundTexture = t;
    }
    // The GL name is read several times below, so the upload comes first. After a failed upload
    // the name is 0 and the stage is bound to no texture.
    EnsureUploaded(t);
    if (stage == 0)
        renderDevice.stage0Texture = t->deviceTexture;
    device.SetTexture(stage, t->deviceTexture);
    SetStageSampling(stage, t->addressMode, t->filter, mode);
    // Must follow SetStageSampling, which has just set modulate for mode 0. A colorOperation other
    // than 1 adds the texture colour instead.
    if (mode == 0)
        device.SetTextureStageState(stage, StageState::ColorOp, t->colorOperation == 1 ? OpModulate : OpAdd);
    // The serial is taken after the last state change; taken earlier, it would not match at the
    // next bind. Binding another stage or failing to upload forgets the remembered bind.
    if (stage == 0 && t->deviceTexture)
        g_lastBind.Remember(t, mode, device.StageSerial());
    else
        g_lastBind = LastBind();
}

void TextureUploader::BindTextureStage0(Texture* t)
{
    using namespace Platform;
    if (!t)
        return;
    // The old mark is cleared before the new one is set, so binding the same texture again still
    // leaves it marked.
    if (renderDevice.boundTexture)
        renderDevice.boundTexture->boundMark = 0;
    else
        ForgetOtherStage0();
    t->boundMark = 1;
    renderDevice.boundTexture = t;
    // Keeps the rule of EnsureUploaded that a failed late upload is not repeated, but writes no
    // log line.
    if (!t->deviceTexture && !t->lateUploadFailed) {
        LateUpload(t);
        if (!t->deviceTexture)
            t->lateUploadFailed = 1;
    }
    renderDevice.stage0Texture = t->deviceTexture;
    GlDevice& dev = Stages();
    dev.SetTexture(0, t->deviceTexture);
    // A lighter bind than BindTexture: the address states, the colour operation, other stages and
    // stagesInUse keep what earlier calls set.
    const uint32_t filter = t->filter ? FilterLinear : FilterPoint;
    dev.SetTextureStageState(0, StageState::MagFilter, filter);
    dev.SetTextureStageState(0, StageState::MinFilter, filter);
    dev.SetTextureStageState(0, StageState::ColorArg1, ArgDiffuse);
    dev.SetTextureStageState(0, StageState::MipFilter, FilterNone);
    dev.SetTextureStageState(0, StageState::TransformFlags, TtffCount2);
    dev.SetTextureStageState(0, StageState::AlphaOp, OpModulate);
}

void TextureUploader::UnbindAllTextures()
{
    Platform::GlDevice& dev = Stages();
    // Goes over the stages counted by SetStageSampling and switches off both their operation and
    // their texture.
    for (int i = 0; i < renderDevice.stagesInUse; ++i) {
        dev.SetTextureStageState(i, StageState::ColorOp, Platform::OpDisable);
        dev.SetTexture(i, 0);
    }
    renderDevice.stagesInUse = 0;
    // Either a 2D texture or something else is remembered on stage 0, so the other kind is
    // forgotten just when no texture was there.
    if (renderDevice.boundTexture) {
        renderDevice.boundTexture->boundMark = 0;
        renderDevice.boundTexture = nullptr;
    } else {
        ForgetOtherStage0();
    }
}

void TextureUploader::SetTexturing(bool on)
{
    // Switching off also forgets the bound texture, so switching on later brings back only what
    // was bound in between.
    if (!on) {
        UnbindAllTextures();
        return;
    }
    Platform::GlDevice& dev = Stages();
    for (int i = 0; i < renderDevice.stagesInUse; ++i)
        dev.SetTexture(i, 0);
    renderDevice.stagesInUse = 1;
    // Puts back the GL texture alone. It neither uploads nor sets sampling and combine states.
    if (Texture* t = renderDevice.boundTexture) {
        t->boundMark = 1;
        dev.SetTexture(0, t->deviceTexture);
    } else if (g_otherStage0Rebind) {
        g_otherStage0Rebind(); // a render target remembered on stage 0
    }
}

Texture* TextureUploader::GetBoundTexture()
{
    Texture* t = renderDevice.boundTexture;
    // The pointer alone is not enough: a texture whose mark has been cleared does not count as
    // bound.
    return t && t->boundMark ? t : nullptr;
}

// Forcing can only add the need for padding; turning it off does not lift the device's own limit.
// Textures store their sizes when read, so a change affects later reads.
bool TextureUploader::NeedsPow2Textures() { return g_forcePow2 || renderDevice.IsPow2Only(); }
void TextureUploader::ForcePow2Textures(bool on) { g_forcePow2 = on; }

bool TextureUploader::HasS3tc()
{
    if (g_s3tc < 0) {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // The answer stays unknown here and is not stored, so a call made before there is a
        // context does not rule out S3TC for good.
        if (!ext)
            return false; // no context yet: ask again later
        g_s3tc = std::strstr(ext, "GL_EXT_texture_compression_s3tc") ? 1 : 0;
        if (!g_s3tc)
            appLog.WriteBlack("GL has no S3TC: DDS textures cannot be shown");
    }
    return g_s3tc == 1;
}

void TextureUploader::AddDynamicTexture(Texture* t)
{
    // The hooks come first, so that a reset finds them as soon as a texture is on the list.
    InstallResetHooks();
    renderDevice.AddTexture(t);
}

void TextureUploader::RemoveDynamicTexture(Texture* t) { renderDevice.RemoveTexture(t); }

void TextureUploader::SetGroupUploader(std::function<void(const std::string&)> uploader)
{
    // An empty function hands late group uploads back to the resource manager.
    g_groupUploader = std::move(uploader);
}

void TextureUploader::SetStageCombine(int stage, int mode)
{
    if (stage < 0 || stage >= Platform::GlDevice::kStages)
        return;
    // Splits the mode as SetStageSampling does, but zero is no special case here: both halves then
    // go to the table with value 0.
    SetCombineHalf(stage, true, mode & 0xFF);
    SetCombineHalf(stage, false, (mode >> 8) & 0xFF);
}

void TextureUploader::SetOtherStage0Hooks(std::function<void()> unbind, std::function<void()> rebind)
{
    // Both hooks are replaced together; an empty one is simply not called.
    g_otherStage0Unbind = std::move(unbind);
    g_otherStage0Rebind = std::move(rebind);
}

// ---- volume textures ----------------------------------------------------------------

void TextureUploader::UploadVolume(VolumeTexture* v)
{
    if (!v || v->deviceTexture)
        return;
    // A volume is decoded into this local image and not into the shared buffer, so a 2D picture
    // waiting there is not disturbed.
    VolumeImage image;
    if (!LoadDdsVolume(v->path, image))
        return;   // the reader has said why
    // The job writes this through a reference and it is read right after Run, which works because
    // the job is done by then.
    unsigned id = 0;
    UploadQueue::Instance().Run([&] {
        id = Stages().CreateVolumeTextureBGRA(image.width, image.height, image.depth, image.pixels.data(),
                                              image.hasAlpha);
    });
    if (!id) {
        appLog.LogError("RenderDeviceImpl::Upload, 1 : the GL refused the volume texture " + v->path);
        return;
    }
    v->deviceTexture = id;
    v->uploaded = 1;
}

void TextureUploader::BindVolume(int stage, VolumeTexture* v, int mode)
{
    using namespace Platform;
    if (!v || stage < 0 || stage >= GlDevice::kStages)
        return;
    if (stage == 0) {
        if (renderDevice.boundTexture)
            renderDevice.boundTexture->boundMark = 0;
        // Must run before the volume is remembered, or ForgetOtherStage0 could forget it again at
        // once.
        UnbindAllTextures();
        v->boundMark = 1;
        renderDevice.boundVolumeTexture = v;
    }
    // Follows the order of LateUpload: the group when there is one, through the hook if set, and
    // otherwise the volume alone.
    if (!v->deviceTexture) {
        if (!v->group.empty()) {
            if (g_groupUploader)
                g_groupUploader(v->group);
            else
                Core::resourceManager.UploadGroup(v->group);
        } else {
            v->Upload();
        }
    }
    // Read after the upload, since the name may have been 0 before it.
    if (stage == 0)
        renderDevice.stage0Texture = v->deviceTexture;
    GlDevice& dev = Stages();
    dev.SetTexture(stage, v->deviceTexture, true);
    SetStageSampling(stage, v->addressMode, v->filter, mode);
}

void TextureUploader::ReleaseVolume(VolumeTexture* v)
{
    if (!v)
        return;
    if (v->deviceTexture) {
        const unsigned id = v->deviceTexture;
        UploadQueue::Instance().Run([id] { Stages().DeleteTexture(id); });
        v->deviceTexture = 0;
        if (renderDevice.stage0Texture == id)
            renderDevice.stage0Texture = 0;
    }
    // Stands outside the test above, so a volume that was bound but has no GL texture is forgotten
    // as well.
    if (renderDevice.boundVolumeTexture == v) {
        v->boundMark = 0;
        renderDevice.boundVolumeTexture = nullptr;
    }
    v->uploaded = 0;
}

} // namespace Render
