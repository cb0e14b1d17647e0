#pragma once
// Builds and reads JPEG files in memory for tests and benchmarks, straight
// through libjpeg.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace testsupport {

// JPEG of `pixels` (top row first, `components` 1 or 3 bytes a pixel).
// With `fullChroma` every component keeps full resolution (4:4:4); without
// it the library's default sampling applies.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const uint8_t* pixels, int quality,
                                       bool fullChroma)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (fullChroma)
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(components);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(c.next_scanline) * rowBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

// Decodes a JPEG into `out` (raw components, top row first), reusing its
// storage; the size and component count go where asked.
inline void DecodeJpeg(const std::vector<uint8_t>& file, std::vector<uint8_t>& out, int* width = nullptr,
                       int* height = nullptr, int* comps = nullptr)
{
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    const std::size_t row = std::size_t(d.output_width) * std::size_t(d.output_components);
    out.resize(row * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = out.data() + row * d.output_scanline;
        jpeg_read_scanlines(&d, &r, 1);
    }
    if (width) *width = int(d.output_width);
    if (height) *height = int(d.output_height);
    if (comps) *comps = d.output_components;
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

} // namespace testsupport
