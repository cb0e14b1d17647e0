// Decode-and-upload throughput of the engine's image path (lookup, decode
// into the shared buffer, GL upload) for PNG and JPEG, beside libpng and
// libjpeg-turbo decoding the same files alone. Prints MiB of decoded pixels
// per second and the ratio engine / library.
//
// Usage: bench_image_decode [size] [iterations]   (default 1024, 20)
#include "BenchMain.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/support/JpegCodec.h"

#include <GL/gl.h>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A picture with smooth gradients and some noise, so neither codec gets an
// unrealistically easy or hard input.
Bytes MakePicture(int w, int h)
{
    // The size is worked out in size_t, so the product is not formed in int.
    Bytes rgb(std::size_t(w) * std::size_t(h) * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The fixed seed gives the same picture, and so the same input for both decoders, on
            // every run.
            seed = seed * 214013u + 2531011u;
            const int noise = int((seed >> 16) & 15);
            uint8_t* p = rgb.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
            // The mask wraps instead of clamping. At x = 1023 of 1024 the gradient is 254, and
            // noise of 15 makes 269, which becomes 13; the bright edges of red and green therefore
            // carry sharp speckles. Blue has no noise added.
            p[0] = uint8_t((x * 255 / w + noise) & 255);
            p[1] = uint8_t((y * 255 / h + noise) & 255);
            p[2] = uint8_t(((x + y) * 127 / w) & 255);
        }
    return rgb;
}

void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// libpng hands over the encoded file in pieces; each is appended to the vector that was registered
// as the io pointer.
void PngAppend(png_structp png, png_bytep d, png_size_t n)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), d, d + n);
}

Bytes EncodePng(const Bytes& rgb, int w, int h)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are tightly packed at three bytes a pixel, so the offset is y * w * 3 with no padding.
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgb.data() + std::size_t(y) * std::size_t(w) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(const Bytes& rgb, int w, int h)
{
    return testsupport::EncodeJpeg(w, h, 3, rgb.data(), 90, false);
}

// A read position over bytes owned by someone else; the vector must outlive the decode.
struct PngMem {
    const Bytes* data;
    std::size_t pos;
};

void PngReadMem(png_structp png, png_bytep out, png_size_t n)
{
    PngMem* m = static_cast<PngMem*>(png_get_io_ptr(png));
    std::memcpy(out, m->data->data() + m->pos, n);
    // The position moves by just what was copied, so the next request continues where this one
    // ended.
    m->pos += n;
}

// libpng alone: the same output format (B, G, R, A rows).
void LibPngDecode(const Bytes& file, Bytes& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngMem mem{&file, 0};
    png_set_read_fn(png, &mem, PngReadMem);
    png_read_info(png, info);
    // The filler adds an opaque fourth byte to each RGB pixel, and the swap below then makes the
    // order B, G, R, A.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // This must follow the two transforms and precede the row size query. Only then does
    // png_get_rowbytes count four bytes a pixel, 4096 for a width of 1024 rather than 3072.
    png_read_update_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const std::size_t row = png_get_rowbytes(png, info);
    // The caller keeps the buffer between passes, so after the warm-up the resize needs no new
    // memory. The row pointers are taken afterwards because a resize may move the storage.
    out.resize(row * h);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = out.data() + row * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
}

// libjpeg-turbo alone: raw RGB rows.
void LibJpegDecode(const Bytes& file, Bytes& out)
{
    testsupport::DecodeJpeg(file, out);
}

template <class F>
double SecondsFor(int iterations, F f)
{
    f(); // warm-up
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i)
        f();
    // This is the total for all iterations, not the mean; the rates below multiply by the
    // iteration count to match.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

HM_BENCH(image_decode)
{
    const int size = argc > 1 ? std::atoi(argv[1]) : 1024;
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 20;
    // atoi gives 0 for text that is not a number, so such arguments also end in the usage message.
    if (size <= 0 || size > 2048 || iterations <= 0) {
        std::fprintf(stderr, "usage: %s [size 1..2048] [iterations]\n", argv[0]);
        return 2;
    }
    // The last argument 0 leaves a driver already set in the environment alone.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string dir = std::filesystem::temp_directory_path() / "hm_bench_images";
    std::filesystem::create_directories(dir);
    appLog.Open(dir + "/log.htm", true);

    const Bytes rgb = MakePicture(size, size);
    const Bytes png = EncodePng(rgb, size, size), jpg = EncodeJpeg(rgb, size, size);
    WriteFile(dir + "/picture_png.png", png);
    WriteFile(dir + "/picture_jpg.jpg", jpg);

    Platform::GlWindow window;
    // The window is opened only if video came up, and the device is created only on an open
    // window. Any failure leaves gl false, and the timed work then skips the upload.
    bool gl = Platform::InitVideo() && window.Open("bench", 64, 64, true);
    if (gl) {
        renderDevice.Create(64, 64, &window);
        gl = renderDevice.IsCreated();
    }
    if (!gl)
        std::printf("no GL device: the engine figures are decode only\n");

    // Both formats are counted at four bytes a pixel, 4 MiB for 1024 x 1024, although the JPEG
    // library writes three. The ratio is thus one of times.
    const double mib = double(size) * double(size) * 4.0 / (1024.0 * 1024.0);
    std::printf("%dx%d, %d iterations; PNG file %zu bytes, JPEG file %zu bytes\n", size, size, iterations,
                png.size(), jpg.size());
    std::printf("%-6s %22s %22s %8s\n", "format", "engine decode+upload", "library decode alone", "ratio");

    // The engine gets a path and the library gets bytes already in memory, so only the engine's
    // figure includes finding and reading the file.
    struct Format {
        const char* name;
        std::string path;
        const Bytes* file;
        void (*library)(const Bytes&, Bytes&);
    } formats[] = {
        {"PNG", dir + "/picture_png.png", &png, LibPngDecode},
        {"JPEG", dir + "/picture_jpg.jpg", &jpg, LibJpegDecode},
    };
    for (const Format& f : formats) {
        const double engine = SecondsFor(iterations, [&] {
            Render::Texture t(f.path, false, 1);
            if (gl) {
                t.Upload(true);
                // GL may return before the upload is done; waiting here brings that work into the
                // measured time.
                glFinish();
                t.Release();
            }
        });
        ImageBuffer check;
        // Decoding once more outside the clock shows whether the engine can read the file at all.
        // Without this, a quick failure would be printed as a high rate.
        if (!LoadImageFile(f.path, check) || check.width != size) {
            std::printf("%s: the engine could not decode the file\n", f.name);
            continue;
        }
        Bytes out;
        const double library = SecondsFor(iterations, [&] { f.library(*f.file, out); });
        // 4 MiB over 20 iterations in 0.4 s gives 200 MiB/s. A ratio above 1 means that the engine
        // was faster.
        const double engineRate = mib * iterations / engine, libraryRate = mib * iterations / library;
        std::printf("%-6s %17.1f MiB/s %17.1f MiB/s %8.2f\n", f.name, engineRate, libraryRate,
                    engineRate / libraryRate);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
