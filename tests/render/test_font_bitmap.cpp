// Bitmap fonts: description files, the registry and its aliases, measuring,
// glyph quads and printing on the offscreen device.
#include "TextTestUtil.h"

#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

namespace {

using texttest::ContentFolder;
using texttest::FontTest;
using texttest::LitColumns;
using texttest::LitRows;
using texttest::Runs;
using texttest::RunList;

class FontBitmap : public FontTest {};

TEST_F(FontBitmap, DescriptionGivesHeightSpaceSizeAndMargins)
{
    // File height 20 with a vertical margin of 2: height 16, quads from -2 to 18.
    texttest::LoadTestFont("tall", 20, 2, 0, 0, 1);
    const BitmapFont* font = FindFont("tall");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(IsFontLoaded("tall"));
    EXPECT_EQ(font->height, 16);
    EXPECT_EQ(font->yOffset, 2);
    EXPECT_EQ(font->spaceSize, 4);  // a quarter of the corrected height
    EXPECT_EQ(GetFontHeight("tall"), 16);

    // The horizontal margin moves from the side widths into the glyph width.
    const FontGlyph* a = font->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->a, 0);
    EXPECT_EQ(a->b, 6);
    EXPECT_EQ(a->c, 0);
    EXPECT_FLOAT_EQ(a->uLeft, 0.0f);
    EXPECT_FLOAT_EQ(a->uRight, 6.0f / texttest::kPageWidth);
    // The cell's rows: the top 20 rows of the 32-row page.
    EXPECT_FLOAT_EQ(a->vBottom, 12.0f / texttest::kPageHeight);
    EXPECT_FLOAT_EQ(a->vTop, 1.0f);

    SetCurrentFont("tall");
    BuildTextQuads("A", Color(1, 2, 3, 4));
    ASSERT_EQ(GetBuiltGlyphCount(), 1);
    const Vertex* v = GetBuiltVertices();
    EXPECT_FLOAT_EQ(v[0].y, -2.0f);
    EXPECT_FLOAT_EQ(v[5].y, 18.0f);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[5].x, 6.0f);
    EXPECT_EQ(v[0].color, 0x04010203u);
    // Two triangles: 0 1 2, 2 1 3.
    EXPECT_EQ(v[3].x, v[2].x);
    EXPECT_EQ(v[3].y, v[2].y);
    EXPECT_EQ(v[4].x, v[1].x);
    EXPECT_EQ(v[4].y, v[1].y);

    // Height 15 gives a space of 3; a space size of the element wins when positive.
    texttest::LoadTestFont("fifteen", 15, 0, 0, 0);
    EXPECT_EQ(FindFont("fifteen")->spaceSize, 3);
    texttest::LoadTestFont("given", 15, 0, 0, 7);
    EXPECT_EQ(FindFont("given")->spaceSize, 7);
}

TEST_F(FontBitmap, MeasuringAndBuilding)
{
    texttest::LoadTestFont("m", 10, 0, /*track*/ 1, /*space*/ 3);
    const BitmapFont* font = FindFont("m");
    struct Case {
        const char* text;
        int measured;
        int built;
        int glyphs;
    } cases[] = {
        {"", 0, 0, 0},
        {"AAA", 21, 20, 3},                     // (6 + 1) per capital
        {"   ", 12, 11, 0},                     // n * (space + track), built without the last track
        {"A\xC2\xA0" "A", 18, 17, 2},           // no-break space
        {"A\xC3\xBC" "A", 14, 13, 2},           // "ü" is not in the font: neither drawn nor measured
        {"\xC3\xA9\xE2\x98\xBA", 8, 7, 2},      // other glyph pages
        {"\xF0\x9F\x98\x80", 6, 5, 1},          // U+1F600 is looked up as U+F600
    };
    SetCurrentFont("m");
    for (const Case& c : cases) {
        EXPECT_EQ(GetStringWidthInFont(c.text, font), c.measured) << c.text;
        EXPECT_EQ(GetStringWidth(c.text, "m"), c.measured) << c.text;
        EXPECT_EQ(GetCurrentStringWidth(c.text), c.measured) << c.text;
        BuildTextQuads(c.text);
        EXPECT_EQ(GetBuiltTextWidth(), c.built) << c.text;
        EXPECT_EQ(GetBuiltGlyphCount(), c.glyphs) << c.text;
    }

    // The extra space of justified words is added to every space.
    SetExtraSpaceWidth(2);
    EXPECT_EQ(GetStringWidthInFont("A A", font), 7 + 6 + 7);
    SetExtraSpaceWidth(0);
}

TEST_F(FontBitmap, IgnoreSpacesDrawsTheSpaceGlyphWhenThereIsOne)
{
    texttest::LoadTestFont("plain");
    std::vector<texttest::Glyph> glyphs = texttest::TestGlyphs();
    glyphs.push_back({' ', 0, 2, 0});
    texttest::WriteFont("spaced", texttest::Description(10, 0, 0, glyphs));
    FontMetrics metrics("spaced", 0, 3, false, true);
    LoadFont(metrics);

    SetIgnoreSpaces(true);
    // Without a space glyph U+0020 is skipped; U+00A0 still advances.
    EXPECT_EQ(GetStringWidth("A A", "plain"), 12);
    EXPECT_EQ(GetStringWidth("A\xC2\xA0" "A", "plain"), 15);
    EXPECT_EQ(GetStringWidth("A A", "spaced"), 14);
    SetCurrentFont("spaced");
    BuildTextQuads("A A");
    EXPECT_EQ(GetBuiltGlyphCount(), 3);
    SetIgnoreSpaces(false);
    EXPECT_EQ(GetStringWidth("A A", "spaced"), 15);
}

TEST_F(FontBitmap, PrintTextAtPlacesAlignsAndScales)
{
    texttest::LoadTestFont("p");
    struct Case {
        float scale;
        int align;
        bool vcenter;
        RunList columns;  // lit columns at row 25
        RunList rows;     // lit rows at the first glyph's middle
    } cases[] = {
        // "AB": A at 1..4, B at 7..10 (string width 12), rows 20..29.
        {1.0f, 0, false, {{51, 54}, {57, 60}}, {{20, 29}}},
        {1.0f, 1, false, {{39, 42}, {45, 48}}, {{20, 29}}},
        {1.0f, 2, false, {{45, 48}, {51, 54}}, {{20, 29}}},
        // The horizontal offset is scaled, the vertical centring is not.
        {2.0f, 2, false, {{40, 47}, {52, 59}}, {{20, 39}}},
        {1.0f, 0, true, {{51, 54}, {57, 60}}, {{15, 24}}},
    };
    for (const auto& c : cases) {
        imgtest::BeginFrame();
        SetCurrentFont("p");
        const size_t depth = renderDevice.GetStackDepth();
        PrintTextAt(50.0f, 20.0f, "AB", c.scale, c.align, c.vcenter);
        EXPECT_EQ(renderDevice.GetStackDepth(), depth);
        const RunList columns = Runs(LitColumns(c.vcenter ? 20 : 25));
        const RunList rows = Runs(LitRows(columns.empty() ? 0 : columns[0].first));
        imgtest::EndFrame();
        EXPECT_EQ(columns, c.columns) << "scale " << c.scale << " align " << c.align;
        EXPECT_EQ(rows, c.rows) << "scale " << c.scale << " align " << c.align;
    }

    // The current drawing colour tints the glyphs; an empty string draws nothing.
    imgtest::BeginFrame();
    renderDevice.SetColorARGB(0xFFFF0000);
    SetCurrentFont("p");
    PrintText(50, 20, "A", 1.0f, 0, false);
    PrintTextAtPoint(IPoint(100, 20), "", 1.0f, 0, false);
    const imgtest::Bytes red = imgtest::ReadPixels(52, 25, 1, 1);
    EXPECT_TRUE(LitColumns(25, 90, 140).empty());
    imgtest::EndFrame();
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
}

TEST_F(FontBitmap, VerticalCentringUsesHalfTheHeightRoundedDown)
{
    texttest::LoadTestFont("h15", 15, 0, 0, 0);
    imgtest::BeginFrame();
    SetCurrentFont("h15");
    PrintTextAt(50.0f, 100.0f, "A", 1.0f, 0, true);
    const RunList rows = Runs(LitRows(52));
    imgtest::EndFrame();
    EXPECT_EQ(rows, (RunList{{93, 107}}));  // moved down by 7
}

TEST_F(FontBitmap, OverlongStringsStopAtTheGlyphLimit)
{
    texttest::LoadTestFont("long");
    const std::string text(kMaxTextGlyphs + 5, 'A');
    SetCurrentFont("long");
    BuildTextQuads(text);
    EXPECT_EQ(GetBuiltGlyphCount(), kMaxTextGlyphs);
    // The width counts the A of the first glyph left out.
    EXPECT_EQ(GetBuiltTextWidth(), kMaxTextGlyphs * 6 + 1);
    EXPECT_EQ(folder.Count("String is too long"), 1);
    EXPECT_NE(folder.Log().find(text), std::string::npos);

    VertexBuffer buffer;
    PrintTextToBuffer(Color(), text, buffer);
    EXPECT_EQ(buffer.GetVertexCount(), 6 * kMaxTextGlyphs);
    PrintTextToBuffer(Color(), "", buffer);
    EXPECT_EQ(buffer.GetVertexCount(), 0);

    imgtest::BeginFrame();
    PrintTextAt(0.0f, 10.0f, text, 1.0f, 0, false);  // draws the first 400
    EXPECT_FALSE(LitColumns(15).empty());
    imgtest::EndFrame();
}

TEST_F(FontBitmap, BadDescriptionsAreReportedAndReadOn)
{
    // A wrong character line keeps what it read; the next ones load.
    texttest::WriteFont("bad", "ascent = 8\ndescent = 2\nheight = 10\nxOffset = 0\nyOffset = 0\nnumChars = 3\n"
                               "char = 65; A = 1; B = 4; C = 1; x = 0; y = 7; \n"
                               "char = 66; A = 2; B = x\n"
                               "char = 67; A = 0; B = 3; C = 0; x = 0; y = 7; \n");
    {
        FontMetrics metrics("bad", 0, 0, false, true);
        ASSERT_EQ(metrics.characters.size(), 3u);
        LoadFont(metrics);
    }
    EXPECT_EQ(folder.Count("Font \"bad\". Char coordinates definition at line 1 is wrong."), 1);
    EXPECT_EQ(GetStringWidth("B", "bad"), 2);
    EXPECT_EQ(GetStringWidth("ABC", "bad"), 6 + 2 + 3);

    // More characters announced than lines present; a header value that is
    // no number; a missing description. None of them hangs or crashes.
    texttest::WriteFont("short", "ascent = 8\ndescent = 2\nheight = 10\nxOffset = 0\nyOffset = 0\n"
                                 "numChars = 2000000000\nchar = 65; A = 1; B = 4; C = 1; x = 0; y = 7; \n");
    FontMetrics shortMetrics("short", 0, 0, false, true);
    EXPECT_EQ(shortMetrics.characters.size(), 1u);
    EXPECT_EQ(folder.Count("Font \"short\". Char coordinates definition at line 1 is wrong."), 1);

    texttest::WriteFont("words", "ascent = 8\ndescent = 2\nheight = ten\nxOffset = 0\nyOffset = 0\nnumChars = 0\n");
    FontMetrics words("words", 0, 0, false, true);
    EXPECT_EQ(words.height, 0);
    EXPECT_NE(folder.Log().find("Font \"words\": the header line 3 has no number"), std::string::npos);

    texttest::WritePage("nodesc");
    FontMetrics none("nodesc", 0, 0, false, true);
    EXPECT_TRUE(none.characters.empty());
    EXPECT_NE(folder.Log().find("font/nodesc.txt cannot be read"), std::string::npos);

    // Description text read from memory, as the tools use it.
    FontMetrics memory("mem", texttest::Description(20, 1, 2, texttest::TestGlyphs()), 16, 32);
    EXPECT_EQ(memory.height, 16);
    EXPECT_EQ(memory.texture, nullptr);
}

TEST_F(FontBitmap, RegisteringAgainRefillsAndReports)
{
    // Registered without a texture first: filled again without a message.
    texttest::WriteFont("re", texttest::Description(10, 0, 0, {{'A', 1, 4, 1}, {'B', 1, 4, 1}}));
    {
        FontMetrics metrics("re", 0, 3, false, false);
        LoadFont(metrics);
    }
    EXPECT_FALSE(IsFontLoaded("re"));
    EXPECT_EQ(GetStringWidthInFont("AB", FindFont("re")), 12);
    texttest::WriteFont("re", texttest::Description(10, 0, 0, {{'A', 0, 2, 0}, {'C', 0, 2, 0}}));
    {
        FontMetrics metrics("re", 0, 3, false, true);
        LoadFont(metrics);
    }
    EXPECT_EQ(folder.Count("Font already loaded"), 0);
    EXPECT_TRUE(IsFontLoaded("re"));
    // New metrics for A and C, B as it was.
    EXPECT_EQ(GetStringWidth("ABC", "re"), 2 + 6 + 2);

    {
        FontMetrics metrics("re", 0, 3, false, true);
        LoadFont(metrics);
    }
    EXPECT_EQ(folder.Count("Font already loaded"), 1);
    EXPECT_TRUE(IsFontLoaded("re"));
}

TEST_F(FontBitmap, FontElementsAndAliases)
{
    texttest::WriteFont("base", texttest::Description(10, 0, 0, texttest::TestGlyphs()));
    TiXmlDocument doc;
    doc.Parse("<Fonts>"
              "<font name=\"base\" track=\"2\" spaceSize=\"5\"/>"
              "<font name=\"alias\" aliasOf=\"base\"/>"
              "<font name=\"measure\" upload=\"false\"/>"
              "<font name=\"print\" texturePrint=\"true\"/>"
              "<font name=\"lost\" aliasOf=\"nothing\"/>"
              "</Fonts>");
    texttest::WriteFont("measure", texttest::Description(12, 0, 0, texttest::TestGlyphs()));
    texttest::WriteFont("print", texttest::Description(10, 0, 0, texttest::TestGlyphs()));
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement("font"); e; e = e->NextSiblingElement("font"))
        ReadFontElement(e);

    const BitmapFont* base = FindFont("base");
    const BitmapFont* alias = FindFont("alias");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(base->track, 2);
    EXPECT_EQ(base->spaceSize, 5);
    EXPECT_EQ(alias->texture, base->texture);
    EXPECT_TRUE(alias->sharedTexture);
    EXPECT_FALSE(base->sharedTexture);
    EXPECT_EQ(alias->name, "alias");
    EXPECT_EQ(GetStringWidth("A B", "alias"), GetStringWidth("A B", "base"));
    EXPECT_NE(alias->pages[0], base->pages[0]);  // pages are copied, not shared

    // Without upload the font measures but is not loaded.
    EXPECT_FALSE(IsFontLoaded("measure"));
    EXPECT_EQ(FindFont("measure")->height, 12);
    EXPECT_EQ(FindFont("measure")->texture, nullptr);
    EXPECT_EQ(GetStringWidthInFont("AB", FindFont("measure")), 12);

    // texturePrint keeps the decoded pixels.
    ASSERT_NE(FindFont("print")->texture, nullptr);
    EXPECT_TRUE(IsFontLoaded("print"));
    EXPECT_NE(FindFont("print")->texture->image.pixels, nullptr);
    EXPECT_EQ(FindFont("base")->texture->image.pixels, nullptr);

    EXPECT_EQ(FindFont("lost"), nullptr);
    EXPECT_NE(folder.Log().find("not registered"), std::string::npos);

    // Dropping the alias and the font it shares with frees the texture once.
    UnloadAllFonts();
    EXPECT_EQ(FindFont("alias"), nullptr);
}

TEST_F(FontBitmap, UnknownFontsMakeNoEntryAndAreReportedOnce)
{
    texttest::LoadTestFont("known");
    imgtest::BeginFrame();
    SetCurrentFont("known");
    EXPECT_EQ(GetStringWidth("A", "nofont"), 0);
    EXPECT_EQ(GetFontHeight("nofont"), 0);
    EXPECT_FALSE(CheckFontLoaded("nofont"));
    SetCurrentFont("nofont");
    EXPECT_EQ(GetCurrentFont(), nullptr);
    // Nothing is drawn, not even with the texture still bound from before.
    PrintTextAt(50.0f, 20.0f, "AAAA", 1.0f, 0, false);
    EXPECT_TRUE(LitColumns(25).empty());
    imgtest::EndFrame();
    EXPECT_EQ(FindFont("nofont"), nullptr);
    EXPECT_FALSE(IsFontLoaded("nofont"));
    EXPECT_EQ(folder.Count("Font \"nofont\" is not loaded."), 1);

    // A font registered without a texture is not selected for drawing either.
    texttest::WriteFont("notex", texttest::Description(10, 0, 0, texttest::TestGlyphs()));
    FontMetrics metrics("notex", 0, 3, false, false);
    LoadFont(metrics);
    SetCurrentFont("notex");
    EXPECT_EQ(GetCurrentFont(), nullptr);
    EXPECT_EQ(folder.Count("Font \"notex\" is not loaded."), 1);
}

TEST(FontContent, TheGameFontLoadsAndDraws)
{
    REQUIRE_DEVICE();
    UnloadAllFonts();
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
    {
        FontMetrics metrics("default", 0, 0, false, true);
        EXPECT_GT(metrics.characters.size(), 190u);
        LoadFont(metrics);
    }
    std::filesystem::current_path(previous);
    ASSERT_TRUE(IsFontLoaded("default"));
    const BitmapFont* font = FindFont("default");
    EXPECT_EQ(font->height, 22);
    EXPECT_EQ(font->spaceSize, 5);
    EXPECT_NE(font->FindGlyph(0xE4), nullptr);    // ä
    EXPECT_NE(font->FindGlyph(0x20AC), nullptr);  // €
    EXPECT_GT(GetStringWidth("Hollowmere", "default"), 60);

    imgtest::BeginFrame();
    SetCurrentFont("default");
    PrintTextAt(20.0f, 100.0f, "Hello", 1.0f, 0, false);
    const std::vector<int> lit = LitColumns(110, 0, 120);
    imgtest::EndFrame();
    ASSERT_FALSE(lit.empty());
    EXPECT_GE(lit.front(), 20);
    EXPECT_LT(lit.back(), 20 + GetStringWidth("Hello", "default") + 1);
    UnloadAllFonts();
}

}  // namespace
