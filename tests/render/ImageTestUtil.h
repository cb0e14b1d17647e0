// Helpers for the image tests: PNG and JPEG files written with libpng and
// libjpeg at test time, a reference JPEG decode straight through libjpeg,
// a scratch folder and a log file to read back.
#pragma once

#include <gtest/gtest.h>

#include "core/Log.h"
#include "tests/support/JpegCodec.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace imgtest {

using Bytes = std::vector<uint8_t>;

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// PNG in memory. `rows` holds the picture top row first in the layout of
// the colour type and bit depth.
struct PngSpec {
    int width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    Bytes rows;
    std::vector<png_color> palette;
    Bytes trnsAlpha; // palette alpha entries
    bool interlaced = false;
};

inline void PngWriteToVector(png_structp png, png_bytep data, png_size_t n)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

inline Bytes MakePng(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "png write failed";
        return {};
    }
    png_set_write_fn(png, &out, PngWriteToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.trnsAlpha.empty())
        png_set_tRNS(png, info, spec.trnsAlpha.data(), int(spec.trnsAlpha.size()), nullptr);
    png_write_info(png, info);
    const std::size_t rowBytes = spec.rows.size() / std::size_t(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.rows.data() + rowBytes * std::size_t(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// JPEG in memory, pixels top row first (components 1 or 3), 4:4:4 sampling.
inline Bytes MakeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 95)
{
    return testsupport::EncodeJpeg(width, height, components, pixels.data(), quality, true);
}

// libjpeg's own decode: raw components, top row first.
inline Bytes RefDecodeJpeg(const Bytes& file, int* width = nullptr, int* height = nullptr, int* comps = nullptr)
{
    Bytes out;
    testsupport::DecodeJpeg(file, out, width, height, comps);
    return out;
}

// A scratch folder for one test and the log redirected into it.
class ScratchDir {
public:
    ScratchDir()
    {
        char tmpl[] = "/tmp/hm_img_XXXXXX";
        path = mkdtemp(tmpl);
        logPath = path + "/log.htm";
        appLog.Open(logPath, true);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string Log() const { return ReadText(logPath); }

    std::string path;
    std::string logPath;
};

} // namespace imgtest
