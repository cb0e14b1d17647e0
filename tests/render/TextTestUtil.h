// Helpers of the font and text tests: a scratch content folder that is the
// current folder, the log read back, and a small font whose glyph page is
// opaque white, so that every glyph quad shows as a solid rectangle.
#pragma once

#include "TextureTestUtil.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "render/Font.h"
#include "render/Text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace texttest {

// A fresh folder made the current folder, with the log written into it.
class ContentFolder {
public:
    ContentFolder()
    {
        char tmpl[] = "/tmp/hm_text_XXXXXX";
        path = mkdtemp(tmpl);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
        previousLog = appLog.GetPath();
        appLog.Open(path + "/log.htm", true);
        std::filesystem::create_directories(path + "/font");
    }
    ~ContentFolder()
    {
        appLog.Open(previousLog, false);
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string Log() const { return imgtest::ReadText(path + "/log.htm"); }
    int Count(const std::string& what) const
    {
        const std::string log = Log();
        int n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    }

    std::string path;

private:
    std::filesystem::path previous;
    std::string previousLog;
};

struct Glyph {
    unsigned code;
    int a, b, c;
};

// The test font's characters: capitals advance 6 (A 1, B 4, C 1), small
// letters 5 (0, 4, 1), digits and punctuation 4 (0, 3, 1); "é" (0, 3, 1)
// and U+263A (0, 2, 0) live on other glyph pages, and U+F600 stands for
// any character whose low 16 bits are 0xF600.
inline std::vector<Glyph> TestGlyphs()
{
    std::vector<Glyph> glyphs;
    for (unsigned c = 33; c < 127; ++c) {
        if (c >= 'A' && c <= 'Z')
            glyphs.push_back({c, 1, 4, 1});
        else if (c >= 'a' && c <= 'z')
            glyphs.push_back({c, 0, 4, 1});
        else
            glyphs.push_back({c, 0, 3, 1});
    }
    glyphs.push_back({0xE9, 0, 3, 1});
    glyphs.push_back({0x263A, 0, 2, 0});
    glyphs.push_back({0xF600, 0, 5, 0});
    return glyphs;
}

// The description text: file height `height`, the margins given, and every
// glyph cell at the top left of an opaque white page of 16 x 32 pixels.
inline std::string Description(int height, int xOffset, int yOffset, const std::vector<Glyph>& glyphs,
                               int descent = 2)
{
    std::string text = "ascent = " + std::to_string(height - descent) + "\r\ndescent = " + std::to_string(descent) +
                       "\r\nheight = " + std::to_string(height) + "\r\nxOffset = " + std::to_string(xOffset) +
                       "\r\nyOffset = " + std::to_string(yOffset) + "\r\nnumChars = " +
                       std::to_string(glyphs.size()) + "\r\n";
    const int y = height - descent - 2 * yOffset - 1;
    for (const Glyph& g : glyphs)
        text += "char = " + std::to_string(g.code) + "; A = " + std::to_string(g.a) + "; B = " + std::to_string(g.b) +
                "; C = " + std::to_string(g.c) + "; x = 0; y = " + std::to_string(y) + "; \r\n";
    return text;
}

const int kPageWidth = 16;
const int kPageHeight = 32;

inline void WritePage(const std::string& name)
{
    imgtest::PngSpec png;
    png.width = kPageWidth;
    png.height = kPageHeight;
    png.rows.assign(std::size_t(kPageWidth * kPageHeight * 4), 255);
    imgtest::WriteBytes("font/" + name + ".png", imgtest::MakePng(png));
}

inline void WriteFont(const std::string& name, const std::string& description)
{
    WritePage(name);
    imgtest::WriteBytes("font/" + name + ".txt", imgtest::Bytes(description.begin(), description.end()));
}

// Writes and registers an uploaded font with the given file height and
// margins (space size: the given value, or a quarter of the height).
inline void LoadTestFont(const std::string& name, int height = 10, int yOffset = 0, int track = 0,
                         int spaceSize = 3, int xOffset = 0)
{
    WriteFont(name, Description(height, xOffset, yOffset, TestGlyphs()));
    FontMetrics metrics(name, track, spaceSize, false, true);
    LoadFont(metrics);
}

// Keeps the registry and the text settings of one test to itself.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DEVICE();
        UnloadAllFonts();
        SetIgnoreSpaces(false);
    }
    void TearDown() override
    {
        UnloadAllFonts();
        SetIgnoreSpaces(false);
        SetExtraSpaceWidth(0);
    }

    ContentFolder folder;
};

// Back-buffer columns of the row y that are lit (any channel above 128).
inline std::vector<int> LitColumns(int y, int x0 = 0, int x1 = imgtest::kScreen)
{
    const imgtest::Bytes row = imgtest::ReadPixels(x0, y, x1 - x0, 1);
    std::vector<int> lit;
    for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &row[std::size_t(x - x0) * 4];
        if (p[0] > 128 || p[1] > 128 || p[2] > 128)
            lit.push_back(x);
    }
    return lit;
}

// Back-buffer rows of the column x that are lit.
inline std::vector<int> LitRows(int x, int y0 = 0, int y1 = imgtest::kScreen)
{
    const imgtest::Bytes column = imgtest::ReadPixels(x, y0, 1, y1 - y0);
    std::vector<int> lit;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = &column[std::size_t(y - y0) * 4];
        if (p[0] > 128 || p[1] > 128 || p[2] > 128)
            lit.push_back(y);
    }
    return lit;
}

// Runs [first, last] of consecutive values, as pairs.
inline std::vector<std::pair<int, int>> Runs(const std::vector<int>& values)
{
    std::vector<std::pair<int, int>> runs;
    for (int v : values) {
        if (!runs.empty() && runs.back().second + 1 == v)
            runs.back().second = v;
        else
            runs.push_back({v, v});
    }
    return runs;
}

typedef std::vector<std::pair<int, int>> RunList;

} // namespace texttest
