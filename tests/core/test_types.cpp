/*
 * Checks the basic value types for colours, points and rectangles against results worked out by
 * hand. Values are built from strings, packed integers, other value types and XML elements of both
 * parsers, then compared field by field or with ==. The cases dwell on the edges: wrapped
 * channels, rounding, inclusive borders and the defaults for absent or unreadable attributes. The
 * tests share only the colour helper and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <rapidxml.hpp>
#include <tinyxml.h>

#include "core/Types.h"

namespace
{
    // The label is printed with a failure, which shows the failing row when the caller loops over
    // a table.
    void ExpectColor(const Color& c, int r, int g, int b, int a, const std::string& what)
    {
        EXPECT_EQ(r, c.red) << what;
        EXPECT_EQ(g, c.green) << what;
        EXPECT_EQ(b, c.blue) << what;
        EXPECT_EQ(a, c.alpha) << what;
    }
}

// After "#" each pair of hex digits fills one channel; otherwise pieces split at ";" are read as
// decimals. Channels with no pair or piece stay 255, but a piece that is present and unreadable
// gives 0. Out-of-range numbers wrap: 300 - 256 = 44.
TEST(FoundationTypes, ColorStrings)
{
    struct Case { const char* text; int r, g, b, a; };
    const Case cases[] = {
        {"", 255, 255, 255, 255},
        {"#", 255, 255, 255, 255},
        {"#12", 0x12, 255, 255, 255},
        {"#123", 0x12, 255, 255, 255},      // a lone digit is not a pair
        {"#FF8000", 255, 128, 0, 255},
        {"#ff800080", 255, 128, 0, 128},
        {"#00000000", 0, 0, 0, 0},
        {"1;2", 1, 2, 255, 255},
        {"255;128;0", 255, 128, 0, 255},
        {"0;0;0;128", 0, 0, 0, 128},
        {"300;0;0", 44, 0, 0, 255},          // low 8 bits
        {"-1;0;0", 255, 0, 0, 255},
        {";;", 0, 0, 0, 255},                // three empty pieces read as 0
        {"a;b;c;d", 0, 0, 0, 0},
        {" 7; 8;9;10;11", 7, 8, 9, 10},      // "%d" skips leading spaces; extra pieces ignored
    };
    for (const Case& c : cases)
        ExpectColor(Color(std::string(c.text)), c.r, c.g, c.b, c.a, c.text);
}

TEST(FoundationTypes, ColorValuesAndModulation)
{
    ExpectColor(Color(), 255, 255, 255, 255, "default");
    // The packed form is ARGB, so leaving out the top byte means alpha 0, unlike the string
    // "#FF8000", which gives 255.
    ExpectColor(Color(0xFF8000u), 255, 128, 0, 0, "no alpha bits");
    ExpectColor(Color(0xFFFF8000u), 255, 128, 0, 255, "opaque");
    ExpectColor(Color(256 + 1, -1, 2), 1, 255, 2, 255, "wrapped ints");
    EXPECT_EQ(0x80FF8000u, Color(255, 128, 0, 128).ToARGB());

    Color c(255, 128, 0, 255);
    // Channels are multiplied as fractions of 255: 255 * 128 / 255 = 128, and 128 * 128 / 255 =
    // 64.25, kept as 64. Alpha is scaled in the same way.
    c *= Color(128, 128, 128, 128);
    ExpectColor(c, 128, 64, 0, 128, "modulated");
}

// Halves move away from zero on both sides, so 1.5 gives 2 and -1.5 gives -2. Plain truncation
// would give 1 and -1.
TEST(FoundationTypes, FPointToIPointRoundsHalfAwayFromZero)
{
    struct Case { float x, y; int ix, iy; };
    const Case cases[] = {
        {1.5f, -1.5f, 2, -2},
        {-0.4f, 0.49f, 0, 0},
        {2.4999f, -2.5001f, 2, -3},
        {0.0f, -0.0f, 0, 0},
        {1e6f + 0.5f, -1e6f - 0.5f, 1000001, -1000001},
    };
    for (const Case& c : cases)
    {
        const IPoint p = FPoint(c.x, c.y).ToIPoint();
        EXPECT_EQ(c.ix, p.x) << c.x;
        EXPECT_EQ(c.iy, p.y) << c.y;
    }
}

TEST(FoundationTypes, PointArithmetic)
{
    IPoint a(3, 4);
    a += IPoint(1, 1);
    EXPECT_EQ(IPoint(4, 5), a);
    EXPECT_EQ(IPoint(1, 2), a - IPoint(3, 3));
    EXPECT_EQ(IPoint(-4, -5), -a);
    EXPECT_TRUE(IPoint(1, 2) != IPoint(1, 3));
    EXPECT_FALSE(IPoint(1, 2) != IPoint(1, 2));
    EXPECT_EQ(Vector3(4, 5, 0), a.ToVector3());

    const FPoint f(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(5.0f, f.Length());
    EXPECT_FLOAT_EQ(5.0f, FPoint(0, 0).Distance(f));
    EXPECT_EQ(FPoint(1.5f, 2.0f), f / 2.0f);
    EXPECT_EQ(FPoint(6.0f, 8.0f), 2.0f * f);
    EXPECT_EQ(FPoint(6.0f, -4.0f), f.Scaled(2.0f, -1.0f));
    // A quarter turn takes +x to +y. The comparison needs a tolerance because the float angle is
    // not exactly half of pi.
    const FPoint r = FPoint(1.0f, 0.0f).Rotated(1.57079632679f);
    EXPECT_NEAR(0.0f, r.x, 1e-6f);
    EXPECT_NEAR(1.0f, r.y, 1e-6f);
    const Vector3 v = FPoint(1.5f, -2.0f);
    EXPECT_EQ(Vector3(1.5f, -2.0f, 0.0f), v);

    // Exact comparison: the smallest difference counts.
    EXPECT_FALSE(FPoint(1.0f, 1.0f) == FPoint(std::nextafter(1.0f, 2.0f), 1.0f));
}

TEST(FoundationTypes, Rectangles)
{
    // Both borders belong to the rectangle: x runs from 10 to 10 + 30 = 40 and y from 20 to 60, so
    // 41 is the first x outside.
    const IRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.Contains(IPoint(40, 60)));
    EXPECT_TRUE(r.Contains(IPoint(10, 20)));
    EXPECT_FALSE(r.Contains(IPoint(41, 60)));
    EXPECT_FALSE(r.Contains(IPoint(10, 19)));

    // FRect takes x start, x end, y start, y end. The start and the size are each cut toward zero:
    // 10.5 - 0.9 = 9.6 gives width 9, and 2.0 + 0.5 = 2.5 gives height 2.
    EXPECT_EQ(IRect(0, 0, 9, 2), IRect(FRect(0.9f, 10.5f, -0.5f, 2.0f)));
    EXPECT_EQ(IRect(0, 0, 9, 2), FRect(0.9f, 10.5f, -0.5f, 2.0f).ToIRect());
    const FRect f(IRect(1, 2, 3, 4));
    EXPECT_EQ(1.0f, f.xStart);
    EXPECT_EQ(4.0f, f.xEnd);
    EXPECT_EQ(2.0f, f.yStart);
    EXPECT_EQ(6.0f, f.yEnd);

    // Orientations 1 and 3 swap width and height and keep the position. Other values, even 4 and
    // -1, change nothing.
    for (int orientation : {0, 1, 2, 3, 4, -1})
    {
        IRect o(1, 2, 3, 4);
        o.ApplyOrientation(orientation);
        const bool swapped = orientation == 1 || orientation == 3;
        EXPECT_EQ(swapped ? IRect(1, 2, 4, 3) : IRect(1, 2, 3, 4), o) << orientation;
    }

    IRect g(10, 10, 5, 5);
    // Each side moves out by 2, so the start drops to 8 and the size grows by 4 to 9.
    g.Inflate(2);
    EXPECT_EQ(IRect(8, 8, 9, 9), g);
    EXPECT_EQ(IRect(0, 1, 9, 9), g.MovedTo(0, 1));
}

TEST(FoundationTypes, ReadFromTinyXml)
{
    TiXmlDocument doc;
    doc.Parse("<r><full x='5' y='-6' width='7' height='8' r='1' g='2' b='3' a='4'/>"
              "<none/><bad x='abc' y='12px' r='zz' g='300'/></r>");
    const TiXmlElement* full = doc.RootElement()->FirstChildElement("full");
    const TiXmlElement* none = doc.RootElement()->FirstChildElement("none");
    const TiXmlElement* bad = doc.RootElement()->FirstChildElement("bad");

    EXPECT_EQ(IPoint(5, -6), IPoint(full));
    EXPECT_EQ(IRect(5, -6, 7, 8), IRect(full));
    ExpectColor(Color(full), 1, 2, 3, 4, "full");

    EXPECT_EQ(IPoint(0, 0), IPoint(none));
    EXPECT_EQ(IRect(), IRect(none));
    ExpectColor(Color(none), 255, 255, 255, 255, "none");

    // A number is read up to the first character that does not fit, so "12px" gives 12 and "abc"
    // leaves 0.
    EXPECT_EQ(IPoint(0, 12), IPoint(bad));
    ExpectColor(Color(bad), 255, 44, 255, 255, "unreadable stays 255");
}

TEST(FoundationTypes, ReadFromRapidXml)
{
    // The parser writes into this buffer and its nodes point into it, so it must be a writable
    // array that outlives the document.
    char text[] = "<r><p x='3' y='-4' width='10' height='11'/><f x='1.25' y='-2.5'/><none/></r>";
    rapidxml::xml_document<> doc;
    doc.parse<0>(text);
    const rapidxml::xml_node<>* root = doc.first_node();

    EXPECT_EQ(IPoint(3, -4), IPoint(root->first_node("p")));
    EXPECT_EQ(IRect(3, -4, 10, 11), IRect(root->first_node("p")));
    EXPECT_EQ(FPoint(1.25f, -2.5f), FPoint(root->first_node("f")));
    EXPECT_EQ(FPoint(), FPoint(root->first_node("none")));
    EXPECT_EQ(IPoint(), IPoint(root->first_node("none")));
}
