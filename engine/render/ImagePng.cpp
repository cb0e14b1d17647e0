// PNG reader (libpng) into the engine's pixel layout.
#include "render/Image.h"
#include "render/ImageInternal.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

struct PngSource {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void PngReadMemory(png_structp png, png_bytep out, png_size_t n)
{
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos)
        png_error(png, "read past the end of the data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

void PngError(png_structp png, png_const_charp)
{
    // Return to the reader, which reports the failure in its own words.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Everything that must survive a longjmp lives here, outside the frame that
// calls setjmp.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource src{};
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    std::size_t rowBytes = 0;
    bool tooLarge = false;
    PixelStore* target = nullptr; // the caller's block, or the shared buffers
};

// Returns 0 on success, 1 after a library error. No C++ object with a
// destructor is created between setjmp and the end of this function.
int RunPng(PngJob& job, ImageInfo* info, const std::string& label)
{
    if (setjmp(png_jmpbuf(job.png)))
        return 1;
    png_set_read_fn(job.png, &job.src, PngReadMemory);
    png_set_sig_bytes(job.png, 8);
    png_set_user_limits(job.png, 65535, 65535);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's own checksum is still checked: the second sum over the
    // decompressed data only costs time.
    png_set_option(job.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(job.png, job.info);
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(job.png, job.info, &job.width, &job.height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    if (info) {
        info->width = info->origWidth = int(job.width);
        info->height = info->origHeight = int(job.height);
        info->alphaChannel = true;
        info->components = 4;
        return 0;
    }
    if (!ImageFitsWorkBuffers(label, job.width, job.height)) {
        job.tooLarge = true;
        return 0;
    }

    if (bitDepth == 16)
        png_set_strip_16(job.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(job.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(job.png);
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(job.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job.png);
    png_set_filler(job.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(job.png);
    double fileGamma = 0;
    if (png_get_gAMA(job.png, job.info, &fileGamma))
        png_set_gamma(job.png, 2.2, fileGamma);
    else
        png_set_gamma(job.png, 2.2, 0.45455);
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);

    job.rowBytes = png_get_rowbytes(job.png, job.info);
    if (job.rowBytes != std::size_t(job.width) * 4)
        png_error(job.png, "unexpected row length");
    uint8_t* raw = SharedDecodeBuffer();
    if (job.target) {
        if (!job.target->Allocate(job.rowBytes * job.height))
            png_error(job.png, "no memory for the pixels");
        raw = job.target->data();
    }
    job.rows.resize(job.height); // job outlives a longjmp, so nothing leaks
    // The file's top row is stored last, so the rows end up bottom row first.
    for (png_uint_32 y = 0; y < job.height; ++y)
        job.rows[y] = raw + job.rowBytes * (job.height - 1 - y);
    png_read_image(job.png, job.rows.data());
    return 0;
}

} // namespace

bool DecodePngMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                     ImageBuffer* buffer)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        ImageDetail::LogError("Can't load texture " + label + ". Error while checking signature.");
        return false;
    }
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!job.png) {
        ImageDetail::LogError("Can't load texture " + label + ". Error while allocating memory for reading data.");
        return false;
    }
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        ImageDetail::LogError("Can't load texture " + label + ". Error while reading texture info.");
        return false;
    }
    job.src = PngSource{data, size, 8};
    job.target = buffer ? buffer->decodeInto : nullptr;
    const int failed = RunPng(job, info, label);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (failed) {
        if (job.target)
            job.target->Reset();
        ImageDetail::LogError("Can't load texture " + label + ". Error while reading or decoding file.");
        return false;
    }
    if (info)
        return true;
    if (job.tooLarge)
        return false;
    if (!job.target)
        std::memcpy(SharedImageBuffer(), SharedDecodeBuffer(), job.rowBytes * job.height);
    buffer->width = buffer->origWidth = int(job.width);
    buffer->height = buffer->origHeight = int(job.height);
    buffer->bytesPerPixel = 4;
    buffer->hasAlpha = true;
    return true;
}
