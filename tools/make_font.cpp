// Draws the glyph page of a bitmap font from a TrueType font and writes the
// two files the engine reads: <out>.png (white glyphs, coverage in alpha)
// and <out>.txt (the metrics of every character).
//
// Build and run (the results are committed, so the game's build does not
// need this tool):
//   g++ -O2 -std=c++17 tools/make_font.cpp -o /tmp/make_font $(pkg-config --cflags --libs freetype2 libpng)
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 18 content/font/default
// The fonts of the engine's buttons and lists:
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 20 content/font/ButtonNormal
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 22 content/font/ButtonActive
// The game's pause text and developer overlay:
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 32 content/font/BigMoney
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 14 content/font/arial
// The quest paper's tasks:
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf 18 content/font/QuestPaper
// The hub shop's not-enough-money text:
//   /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 24 content/font/NoMoney
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kMargin = 1;      // empty pixels around every glyph cell (xOffset, yOffset)
const int kPageWidth = 256;

struct Cell {
    unsigned code;
    int a, b, c;             // space before, glyph width, space after
    int left, top;           // cell position in the page, from the top left
    int bitmapTop;           // rows of the glyph above the baseline
    std::vector<unsigned char> coverage;
    int rows;
};

std::vector<unsigned> CharacterSet()
{
    std::vector<unsigned> codes;
    for (unsigned c = 32; c < 127; ++c)
        codes.push_back(c);
    for (unsigned c = 160; c < 256; ++c)
        codes.push_back(c);
    for (unsigned c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu})
        codes.push_back(c);
    return codes;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[std::size_t(y) * std::size_t(width) * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s font.ttf pixel-size output-base\n", argv[0]);
        return 2;
    }
    const int pixelSize = std::atoi(argv[2]);
    const std::string out = argv[3];

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) {
        std::fprintf(stderr, "cannot open %s at %d pixels\n", argv[1], pixelSize);
        return 1;
    }
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int descent = int((-face->size->metrics.descender + 63) >> 6);
    const int cellHeight = ascent + descent + 2 * kMargin;

    std::vector<Cell> cells;
    int penX = 0, penY = 0;
    for (unsigned code : CharacterSet()) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 && code != 32)
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Cell cell;
        cell.code = code;
        const int advance = int((slot->advance.x + 32) >> 6);
        cell.b = int(slot->bitmap.width);
        cell.a = cell.b > 0 ? slot->bitmap_left : 0;
        cell.c = advance - cell.a - cell.b;
        cell.bitmapTop = slot->bitmap_top;
        cell.rows = int(slot->bitmap.rows);
        cell.coverage.resize(std::size_t(cell.b) * std::size_t(cell.rows));
        for (int y = 0; y < cell.rows; ++y)
            for (int x = 0; x < cell.b; ++x)
                cell.coverage[std::size_t(y) * std::size_t(cell.b) + std::size_t(x)] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        const int cellWidth = cell.b + 2 * kMargin;
        if (penX + cellWidth > kPageWidth) {
            penX = 0;
            penY += cellHeight;
        }
        cell.left = penX;
        cell.top = penY;
        penX += cellWidth;
        cells.push_back(cell);
    }
    int pageHeight = 1;
    while (pageHeight < penY + cellHeight)
        pageHeight *= 2;

    // White everywhere, so filtering at glyph edges never darkens them.
    std::vector<unsigned char> rgba(std::size_t(kPageWidth) * std::size_t(pageHeight) * 4, 255);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0;
    for (const Cell& cell : cells) {
        const int originX = cell.left + kMargin;
        const int originY = cell.top + kMargin + ascent - cell.bitmapTop;
        for (int y = 0; y < cell.rows; ++y) {
            const int py = originY + y;
            if (py < cell.top || py >= cell.top + cellHeight)
                continue;
            for (int x = 0; x < cell.b; ++x)
                rgba[(std::size_t(py) * kPageWidth + std::size_t(originX + x)) * 4 + 3] =
                    cell.coverage[std::size_t(y) * std::size_t(cell.b) + std::size_t(x)];
        }
    }
    if (!WritePng(out + ".png", kPageWidth, pageHeight, rgba)) {
        std::fprintf(stderr, "cannot write %s.png\n", out.c_str());
        return 1;
    }

    FILE* txt = std::fopen((out + ".txt").c_str(), "wb");
    if (!txt) {
        std::fprintf(stderr, "cannot write %s.txt\n", out.c_str());
        return 1;
    }
    std::fprintf(txt, "ascent = %d\r\ndescent = %d\r\nheight = %d\r\nxOffset = %d\r\nyOffset = %d\r\nnumChars = %d\r\n",
                 ascent, descent, cellHeight, kMargin, kMargin, int(cells.size()));
    for (const Cell& cell : cells) {
        // The reader turns y into the cell's bottom row counted from the
        // image's bottom: imageHeight - (y + descent + 2 * margin) - 1.
        const int y = cell.top + cellHeight - descent - 2 * kMargin - 1;
        std::fprintf(txt, "char = %u; A = %d; B = %d; C = %d; x = %d; y = %d; \r\n", cell.code, cell.a, cell.b,
                     cell.c, cell.left, y);
    }
    std::fclose(txt);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::printf("%s: %zu characters, page %dx%d, cell height %d\n", out.c_str(), cells.size(), kPageWidth,
                pageHeight, cellHeight);
    return 0;
}
