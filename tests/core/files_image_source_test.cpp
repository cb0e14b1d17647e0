// JPEG and PNG decoding straight from a pack member.
#include "FilesTestUtil.h"

#include "core/PackImageSource.h"
#include "tests/support/JpegCodec.h"

#include <csetjmp>
#include <jerror.h>

using namespace filestest;

namespace {

// A 2x2 RGB image encoded as PNG in memory.
std::string EncodePng()
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over the encoded file in pieces, and the callback appends each one to the
    // string it gets back through the io pointer. The string holds the whole file only after
    // png_write_end.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Two pixels of three bytes make a 6-byte row. The decoding test expects these 12 values back
    // in the same order, top row first.
    unsigned char rows[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 9, 8, 7}};
    for (auto& row : rows) png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Doubles as libpng's error pointer: OnPngError writes the message here before it jumps, so a
// failed decode still returns its reason. ok turns true only once png_read_end has come back.
struct PngResult {
    bool ok = false;
    std::string error;
    std::vector<unsigned char> pixels;
};

// libpng does not allow an error handler to return. The message is stored first, then the jump
// lands in the setjmp of DecodePng, which skips the rest of the decoding.
void OnPngError(png_structp png, png_const_charp message)
{
    static_cast<PngResult*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

PngResult DecodePng(PackMember* member)
{
    PngResult result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &result, OnPngError, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, member, PngPackRead);
        // Tells libpng that the eight signature bytes are already dealt with, so png_read_info
        // neither reads nor checks them. That job falls to the read callback, as a freshly loaded
        // member has its readPosition at the first byte.
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // Three bytes per pixel fit the 8-bit RGB that EncodePng writes: 2 x 2 x 3 = 12 bytes,
        // with row 1 starting at byte 6.
        result.pixels.resize(w * h * 3);
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, result.pixels.data() + y * w * 3, nullptr);
        png_read_end(png, nullptr);
        result.ok = true;
    }
    // Reached both after a full decode and after the jump, so the libpng structs are freed either
    // way.
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

std::string EncodeJpeg()
{
    std::vector<unsigned char> pixels(64 * 64 * 3);
    unsigned noise = 1;
    // A fixed seed gives the same noise in each run; the first step yields 1103527590, whose top
    // byte is 65. Noise compresses badly, so the scan data outweighs the headers and half of the
    // file still has a complete header.
    for (unsigned char& v : pixels) v = static_cast<unsigned char>((noise = noise * 1103515245u + 12345u) >> 24);
    const std::vector<uint8_t> jpeg = testsupport::EncodeJpeg(64, 64, 3, pixels.data(), 75, false);
    return std::string(jpeg.begin(), jpeg.end());
}

// pub has to stay the first member: libjpeg only knows the address of pub, and error_exit casts
// that address back to JpegError to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Decodes the member; the number of rows read, or -1 after a fatal error.
int DecodeJpeg(const PackMember& member, int* warnings)
{
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.pub);
    // The default handler ends the process, and libjpeg does not expect this one to return, hence
    // the jump.
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    // Silences the printing only; libjpeg still counts warnings in num_warnings.
    err.pub.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&d);
    int rows = -1;
    if (setjmp(err.jump) == 0) {
        JpegPackSetSource(&d, &member);
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        std::vector<unsigned char> row(d.output_width * d.output_components);
        rows = 0;
        // jpeg_read_scanlines moves output_scanline forward. The loop has to take every row,
        // because jpeg_finish_decompress treats an early call as an error.
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = row.data();
            rows += static_cast<int>(jpeg_read_scanlines(&d, &r, 1));
        }
        jpeg_finish_decompress(&d);
    }
    *warnings = static_cast<int>(err.pub.num_warnings);
    jpeg_destroy_decompress(&d);
    return rows;
}

}  // namespace

TEST(FilesImageSource, PngDecodesFromMemberAndStaysInside)
{
    const std::string png = EncodePng();
    // The 5-byte member is shorter than the 8-byte signature, while the text member has 16 bytes
    // and fails on their values.
    const std::string tar = MakeTar({{"good.png", png},
                                     {"cut.png", png.substr(0, png.size() / 2)},
                                     {"tiny.png", png.substr(0, 5)},
                                     {"text.png", "not a png at all"}});
    PackedFiles store;
    ASSERT_TRUE(store.AddTarBytes("img.tar", Bytes(tar), tar.size()));
    PackMember member;
    ASSERT_TRUE(store.Load("Good.PNG", member));
    PngResult good = DecodePng(&member);
    ASSERT_TRUE(good.ok) << good.error;
    EXPECT_EQ(good.pixels, (std::vector<unsigned char>{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}));

    struct Case {
        const char* name;
        const char* error;
    };
    for (const Case& c : {Case{"cut.png", "read past the end"}, Case{"tiny.png", "invalid png signature"},
                          Case{"text.png", "invalid png signature"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.Load(c.name, member));
        PngResult bad = DecodePng(&member);
        EXPECT_FALSE(bad.ok);
        EXPECT_NE(bad.error.find(c.error), std::string::npos) << bad.error;
        // The position may come to rest on the end of the member but not beyond it, whatever made
        // the decode fail.
        EXPECT_LE(member.readPosition, member.data + member.size);
    }
    // A null member has to end in the libpng error path with a message of its own.
    PngResult none = DecodePng(nullptr);
    EXPECT_EQ(none.error, "Error in packed textures");
}

TEST(FilesImageSource, JpegDecodesFromMemberAndStopsAtItsEnd)
{
    const std::string jpeg = EncodeJpeg();
    const std::string tar = MakeTar({{"photo.jpg", jpeg}, {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)}});
    PackedFiles store;
    ASSERT_TRUE(store.AddTarBytes("jpg.tar", Bytes(tar), tar.size()));

    PackMember member;
    ASSERT_TRUE(store.Load("PHOTO.JPG", member));
    int warnings = 0;
    EXPECT_EQ(DecodeJpeg(member, &warnings), 64);
    EXPECT_EQ(warnings, 0);

    // A cut image decodes to the end with a warning instead of reading on.
    ASSERT_TRUE(store.Load("cut.jpg", member));
    EXPECT_EQ(DecodeJpeg(member, &warnings), 64);
    EXPECT_GT(warnings, 0);
}
