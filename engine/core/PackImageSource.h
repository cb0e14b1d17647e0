#pragma once
// Decoder callbacks that let the JPEG and PNG readers decode a pack member
// straight from memory. Each decoder reads through its own PackMember view.
#include "core/PackedFiles.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

// Installs a source manager over the member on the decompressor (its
// init/term callbacks are JpegPackInitSource, skipping JpegPackSkipInput).
// The member must outlive the decompression.
void JpegPackSetSource(j_decompress_ptr cinfo, const PackMember* member);
void JpegPackInitSource(j_decompress_ptr cinfo);
void JpegPackSkipInput(j_decompress_ptr cinfo, long n);

// PNG read function over the PackMember given as the read function's io
// pointer (png_set_read_fn). The caller tells the reader beforehand that the
// 8 signature bytes are read (png_set_sig_bytes); the first call checks and
// passes over them. Errors go through png_error.
void PngPackRead(png_structp png, png_bytep destination, png_size_t n);
