// JPEG reader and writer (libjpeg) for single images, colour/alpha pairs
// and screenshots.
//
// libjpeg's standard error manager ends the process on a fatal error; here
// the error manager jumps back to the reader, which reports the file and
// returns. The memory source inserts an end-of-image marker when the data
// runs out, so a truncated file can never make the decoder wait for more;
// a file that needed that marker is reported as truncated and refused.
#include "render/Image.h"
#include "render/ImageInternal.h"
#include "platform/DurableFile.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A progressive file may hold any number of scans; real images use a
// handful, so a file with more than this is treated as corrupt.
constexpr int kMaxJpegScans = 256;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(err->jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level < 0) {
        ++err->pub.num_warnings;
        if (err->pub.msg_code == JWRN_JPEG_EOF)
            err->truncated = true;
    }
}

void JpegOutputMessage(j_common_ptr) {}

void SetupErrors(JpegErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.emit_message = JpegEmitMessage;
    err.pub.output_message = JpegOutputMessage;
    err.truncated = false;
}

// ---- memory source ----------------------------------------------------------

const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

void SrcInit(j_decompress_ptr) {}

boolean SrcFill(j_decompress_ptr cinfo)
{
    // Out of data: hand the decoder an end marker so it finishes.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kFakeEoi;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void SrcSkip(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    if (std::size_t(n) > src->bytes_in_buffer) {
        // Skipping past the end: all that is left is the end marker.
        (void)src->fill_input_buffer(cinfo);
        return;
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= std::size_t(n);
}

void SrcTerm(j_decompress_ptr) {}

void SetMemorySource(jpeg_decompress_struct& cinfo, jpeg_source_mgr& src, const uint8_t* data, std::size_t size)
{
    src.init_source = SrcInit;
    src.fill_input_buffer = SrcFill;
    src.skip_input_data = SrcSkip;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = SrcTerm;
    src.next_input_byte = data;
    src.bytes_in_buffer = size;
    cinfo.src = &src;
}

void ProgressCheck(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor) {
        j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxJpegScans)
            ERREXIT(cinfo, JERR_NOT_COMPILED); // any fatal code ends the decode
    }
}

// Everything the decoder touches across a longjmp.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_source_mgr src;
    jpeg_progress_mgr progress;
    int width = 0, height = 0, components = 0;
    bool tooLarge = false;
    bool created = false;
};

int RunJpeg(JpegJob& job, const uint8_t* data, std::size_t size, bool headerOnly, const std::string& label)
{
    if (setjmp(job.err.jump))
        return 1;
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    SetMemorySource(job.cinfo, job.src, data, size);
    job.progress.progress_monitor = ProgressCheck;
    job.cinfo.progress = &job.progress;
    if (jpeg_read_header(&job.cinfo, TRUE) != JPEG_HEADER_OK)
        ERREXIT(&job.cinfo, JERR_NO_IMAGE);
    job.width = int(job.cinfo.image_width);
    job.height = int(job.cinfo.image_height);
    job.components = job.cinfo.num_components;
    if (headerOnly)
        return 0;
    if (!ImageFitsWorkBuffers(label, job.width, job.height)) {
        job.tooLarge = true;
        return 0;
    }
    jpeg_start_decompress(&job.cinfo);
    job.width = int(job.cinfo.output_width);
    job.height = int(job.cinfo.output_height);
    job.components = job.cinfo.output_components;
    if (job.components < 1 || job.components > 4)
        ERREXIT(&job.cinfo, JERR_BAD_J_COLORSPACE);
    const std::size_t rowBytes = std::size_t(job.width) * std::size_t(job.components);
    uint8_t* raw = SharedDecodeBuffer();
    // The first scan line is the top of the picture: store it last.
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW row = raw + rowBytes * std::size_t(job.height - 1 - int(job.cinfo.output_scanline));
        if (jpeg_read_scanlines(&job.cinfo, &row, 1) != 1)
            ERREXIT(&job.cinfo, JERR_INPUT_EOF);
    }
    return 0;
}

// Decodes into the shared decode buffer; fills job's size facts.
bool DecodeRaw(JpegJob& job, const std::string& label, const uint8_t* data, std::size_t size, bool headerOnly)
{
    job.cinfo.err = &job.err.pub;
    SetupErrors(job.err);
    const int failed = RunJpeg(job, data, size, headerOnly, label);
    if (job.created)
        jpeg_destroy_decompress(&job.cinfo);
    if (failed || job.tooLarge)
        return false;
    if (job.err.truncated && !headerOnly) {
        ImageDetail::LogError("JPEG file " + label + " is truncated.");
        return false;
    }
    return true;
}

// Raw rows of 1 or 3 components into engine pixels with the given alpha.
void ExpandToEngineLayout(const uint8_t* raw, int components, std::size_t pixels, uint8_t alpha, uint8_t* out)
{
    if (components == 3) {
        for (std::size_t i = 0; i < pixels; ++i, raw += 3, out += 4) {
            out[0] = raw[2];
            out[1] = raw[1];
            out[2] = raw[0];
            out[3] = alpha;
        }
    } else { // one grey byte per pixel
        for (std::size_t i = 0; i < pixels; ++i, ++raw, out += 4) {
            out[0] = out[1] = out[2] = raw[0];
            out[3] = alpha;
        }
    }
}

} // namespace

bool DecodeJpeg(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                ImageBuffer* buffer)
{
    JpegJob job;
    if (!DecodeRaw(job, label, data, size, info != nullptr))
        return false;
    if (info) {
        info->width = info->origWidth = job.width;
        info->height = info->origHeight = job.height;
        info->components = job.components;
        info->alphaChannel = false;
    }
    if (buffer) {
        buffer->width = buffer->origWidth = job.width;
        buffer->height = buffer->origHeight = job.height;
        buffer->bytesPerPixel = job.components;
    }
    return true;
}

bool DecodeJpegMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                      ImageBuffer* buffer)
{
    ImageBuffer raw;
    if (!DecodeJpeg(label, data, size, info, info ? nullptr : &raw)) {
        ImageDetail::WriteError("File loading error", label);
        return false;
    }
    if (info)
        return true;
    const std::size_t pixels = std::size_t(raw.width) * std::size_t(raw.height);
    if (raw.bytesPerPixel == 4) {
        // Four-component (CMYK) data keeps its bytes.
        std::memcpy(SharedImageBuffer(), SharedDecodeBuffer(), pixels * 4);
    } else if (raw.bytesPerPixel == 3 || raw.bytesPerPixel == 1) {
        ExpandToEngineLayout(SharedDecodeBuffer(), raw.bytesPerPixel, pixels, 255, SharedImageBuffer());
    } else {
        ImageDetail::WriteError("File loading error", label + " (unsupported component count)");
        return false;
    }
    buffer->width = buffer->origWidth = raw.width;
    buffer->height = buffer->origHeight = raw.height;
    buffer->bytesPerPixel = 4;
    return true;
}

bool DecodeJpegPairMemory(const std::string& colorLabel, const uint8_t* color, std::size_t colorSize,
                          const std::string& alphaLabel, const uint8_t* alpha, std::size_t alphaSize,
                          ImageBuffer& buffer)
{
    ImageBuffer colorFacts;
    if (!DecodeJpeg(colorLabel, color, colorSize, nullptr, &colorFacts) ||
        (colorFacts.bytesPerPixel != 3 && colorFacts.bytesPerPixel != 1)) {
        ImageDetail::WriteError("File loading error", colorLabel);
        return false;
    }
    const std::size_t pixels = std::size_t(colorFacts.width) * std::size_t(colorFacts.height);
    ExpandToEngineLayout(SharedDecodeBuffer(), colorFacts.bytesPerPixel, pixels, 0, SharedImageBuffer());

    ImageBuffer alphaFacts;
    if (!DecodeJpeg(alphaLabel, alpha, alphaSize, nullptr, &alphaFacts)) {
        ImageDetail::WriteError("File loading error", alphaLabel);
        return false;
    }
    if (alphaFacts.width != colorFacts.width || alphaFacts.height != colorFacts.height) {
        ImageDetail::WriteError("File loading error",
                                alphaLabel + ": alpha image is " + std::to_string(alphaFacts.width) + "x" +
                                    std::to_string(alphaFacts.height) + ", its colour image " +
                                    std::to_string(colorFacts.width) + "x" + std::to_string(colorFacts.height));
        return false;
    }
    // One alpha byte per pixel, row for row (both images bottom row first);
    // an alpha image saved in colour gives its first component.
    const uint8_t* a = SharedDecodeBuffer();
    const std::size_t stride = std::size_t(alphaFacts.bytesPerPixel);
    uint8_t* out = SharedImageBuffer() + 3;
    for (std::size_t i = 0; i < pixels; ++i, a += stride, out += 4)
        *out = *a;
    buffer.width = buffer.origWidth = colorFacts.width;
    buffer.height = buffer.origHeight = colorFacts.height;
    buffer.bytesPerPixel = 4;
    buffer.hasAlpha = true;
    return true;
}

// ---- writer --------------------------------------------------------------------

namespace {

struct JpegWriteJob {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    std::vector<uint8_t> row;
    bool created = false;
};

int RunJpegWrite(JpegWriteJob& job, unsigned char** out, unsigned long* outSize, int width, int height, int quality)
{
    if (setjmp(job.err.jump))
        return 1;
    jpeg_create_compress(&job.cinfo);
    job.created = true;
    jpeg_mem_dest(&job.cinfo, out, outSize);
    job.cinfo.image_width = JDIMENSION(width);
    job.cinfo.image_height = JDIMENSION(height);
    job.cinfo.input_components = 3;
    job.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job.cinfo);
    jpeg_set_quality(&job.cinfo, quality, TRUE);
    jpeg_start_compress(&job.cinfo, TRUE);
    const uint8_t* image = SharedImageBuffer();
    const std::size_t stride = std::size_t(width) * 4;
    while (job.cinfo.next_scanline < job.cinfo.image_height) {
        // Scan line n is the picture's row n from the top: memory row h-1-n.
        const uint8_t* src = image + stride * std::size_t(height - 1 - int(job.cinfo.next_scanline));
        uint8_t* dst = job.row.data();
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
        JSAMPROW rowPtr = job.row.data();
        jpeg_write_scanlines(&job.cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&job.cinfo);
    return 0;
}

} // namespace

bool SaveJpeg(int width, const std::string& path, int height, int quality)
{
    if (width <= 0 || height <= 0 || std::size_t(width) * std::size_t(height) * 4 > kImageWorkPixels)
        return false;
    // The picture is made in memory, written beside the old one and only
    // then given its name: a crash or a full disk never leaves half a
    // picture under it.
    unsigned char* compressed = nullptr;
    unsigned long compressedSize = 0;
    JpegWriteJob job;
    job.row.resize(std::size_t(width) * 3);
    job.cinfo.err = &job.err.pub;
    SetupErrors(job.err);
    const int failed = RunJpegWrite(job, &compressed, &compressedSize, width, height, quality);
    if (job.created)
        jpeg_destroy_compress(&job.cinfo);
    std::string bytes;
    if (!failed && compressed) {
        bytes.assign(reinterpret_cast<const char*>(compressed), compressedSize);
        // After a failure the buffer may have moved on inside the library:
        // it is left alone then.
        std::free(compressed);
    }
    if (failed || bytes.empty()) {
        ImageDetail::LogError("Could not write JPEG file " + path);
        return false;
    }
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, bytes, error) || !Platform::ReplaceFile(temporary, path, error)) {
        std::remove(temporary.c_str());
        ImageDetail::LogError("Could not write JPEG file " + path + ": " + error);
        return false;
    }
    return true;
}
