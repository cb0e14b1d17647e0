/*
 * Checks the conversions between numbers, text and code pages against tables of inputs and
 * expected results. Malformed, empty and overflowing texts are part of the tables: they give a
 * defined value, not an error. Two tests change state that the whole process shares, the C locale
 * and the default code page, and put the old value back so that the tests after them are not
 * affected.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <locale>
#include <string>

#include "core/Convert.h"

// Six decimals cut to eight characters, as the original form; a negative
// value keeps its sign and a large one keeps all of its integer digits.
TEST(FoundationConvert, FloatToStringKeepsSignAndDigits)
{
    // The sign does not count towards the eight characters: 12.5 prints as "12.500000" and is cut
    // to "12.50000", while "-2.500000" stays whole. The cut may fall right after the point, as in
    // "1234567.".
    struct Case { float value; const char* text; };
    const Case cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "0.000000"},
        {1.5f, "1.500000"},
        {-2.5f, "-2.500000"},
        {12.5f, "12.50000"},
        {0.1234567f, "0.123457"},
        {-7.0f, "-7.000000"},
        {1234567.5f, "1234567."},
        {12345678.0f, "12345678"},
        {123456792.0f, "123456792"},   // nine integer digits stay whole
        {-123456792.0f, "-123456792"},
        {0.0000004f, "0.000000"},
        {-0.0000004f, "0.000000"},     // rounds to zero: no sign
        {0.000001f, "0.000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FloatToString(c.value)) << c.value;
}

TEST(FoundationConvert, NumbersToText)
{
    struct IntCase { int value; const char* text; };
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negation would not be an int literal.
    const IntCase ints[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const IntCase& c : ints)
    {
        EXPECT_EQ(c.text, IntToString(c.value));
        EXPECT_EQ(c.text, ToString(c.value));
    }
    EXPECT_EQ("-5", ToString(-5L));
    EXPECT_EQ("4000000000", ToString(4000000000u));
    EXPECT_EQ("65535", ToString<unsigned short>(65535));
    EXPECT_EQ("0.1", ToString(0.1f));
    // ToString keeps six significant digits and turns to exponents for large or small values,
    // unlike FloatToString with its fixed decimals.
    EXPECT_EQ("123457", ToString(123456.7f));
    EXPECT_EQ("1.23457e+06", ToString(1234567.0f));
    EXPECT_EQ("1e-05", ToString(0.00001f));
    EXPECT_EQ("1", ToString(true));
    EXPECT_EQ("0", ToString(false));
    EXPECT_EQ("abc", ToString(std::string("abc")));
    EXPECT_EQ("1.500000e+00", FloatToStringE(1.5f));
    EXPECT_EQ("-2.500000e-03", FloatToStringE(-0.0025f));
}

// Leading spaces are skipped and reading stops at the first character that does not fit. No number
// at all gives 0, and a too large integer stops at the int maximum. Of the texts tried for a bool,
// only the exact "true" counts.
TEST(FoundationConvert, TextToNumbers)
{
    EXPECT_EQ(12, StringToInt("12"));
    EXPECT_EQ(-3, StringToInt("  -3xyz"));
    EXPECT_EQ(0, StringToInt("abc"));
    EXPECT_EQ(0, StringToInt(""));
    EXPECT_EQ(2147483647, StringToInt("99999999999"));
    EXPECT_FLOAT_EQ(1.5f, StringToFloat("1.5"));
    EXPECT_FLOAT_EQ(-0.25f, StringToFloat(" -0.25abc"));
    EXPECT_FLOAT_EQ(1000.0f, StringToFloat("1e3"));
    EXPECT_EQ(0.0f, StringToFloat("x1"));
    EXPECT_TRUE(StringToBool("true"));
    EXPECT_FALSE(StringToBool("True"));
    EXPECT_FALSE(StringToBool("1"));
    EXPECT_FALSE(StringToBool(""));
}

// Each character adds its distance from '0' to ten times the value so far: "12a" is 12 * 10 + (97
// - 48) = 169. A leading 0 gives 0 for "007", but behind a minus the zeros are read through, so
// "-007" is -7.
TEST(FoundationConvert, ParseDecimal)
{
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"007", 0},
        {"0", 0},
        {"-42", -42},
        {"42", 42},
        {"12a", 169},       // characters are not checked to be digits
        {"5", 5},
        {"", 0},
        {"-", 0},
        {"-007", -7},
        {"2147483647", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseDecimal(c.text)) << '"' << c.text << '"';
    // A text with its own terminator inside does not read beyond its size.
    EXPECT_EQ(12, ParseDecimal(std::string("12\0" "9", 2)));
}

// "644" is 6 * 64 + 4 * 8 + 4 = 420, and a trailing space multiplies that by 8 to 3360. Eleven
// sevens are 33 one bits, of which the low 32 remain: -1.
TEST(FoundationConvert, OctalStrings)
{
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"0000644", 420},
        {"   644", 420},
        {"644 ", 3360},    // a trailing space is a 0 digit
        {"", 0},
        {"7", 7},
        {"-10", -8},
        {"-", 0},
        {"00000001750", 1000},
        {"77777777777", -1},   // wraps at 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, OctalStringToInt(c.text)) << '"' << c.text << '"';
}

TEST(FoundationConvert, HexAndExactFloats)
{
    EXPECT_EQ(0xFFu, HexStringToInt("ff"));
    EXPECT_EQ(0xA1B2C3D4u, HexStringToInt("A1b2C3d4"));
    EXPECT_EQ(0x12u, HexStringToInt("12zz"));
    EXPECT_EQ(0u, HexStringToInt(""));

    // The hex part after the slash holds the float's bits and wins over the decimal part:
    // 0x3f800001 is the next float above 1.0. With no hex digits the bits are 0, and so is the
    // result.
    EXPECT_EQ(std::nextafter(1.0f, 2.0f), ParseFloat("1.0/0x3f800001"));
    EXPECT_EQ(std::nextafter(1.0f, 2.0f), ParseExactFloat("1.0/0x3f800001"));
    EXPECT_EQ(-2.0f, ParseExactFloat("-2/0xc0000000"));
    EXPECT_EQ(0.0f, ParseExactFloat("1.0/0x"));
}

TEST(FoundationConvert, ParseFloatPlainForm)
{
    struct Case { const char* text; float value; };
    const Case cases[] = {
        {"-0.25", -0.25f},
        {"3.5", 3.5f},
        {"0.1", 0.1f},
        {"123.456", 123.456f},
        {"10,5", 10.5f},         // any single separator
        {"5", 5.0f},
        {"5.", 5.0f},
        {"1e", 1.0f},
        {"", 0.0f},
        {"-", 0.0f},
        {"abc", 0.0f},
        {"1.5x9", 1.5f},
        {"99999.9999", 99999.9999f},
        {"123456789012.5", 123456789012.5f},
    };
    // Compared exactly, so the parser must reach the same float as the compiler does for the
    // literal.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseFloat(c.text)) << '"' << c.text << '"';
}

TEST(FoundationConvert, NextPowerOfTwo)
{
    struct Case { int n, p; };
    // Zero and negative numbers give 1, and a power of two gives itself. 1 << 30 is the largest
    // power of two an int can hold.
    const Case cases[] = {{1000, 1024}, {1024, 1024}, {0, 1}, {1, 1}, {-5, 1}, {2, 2}, {3, 4},
                          {1 << 30, 1 << 30}, {(1 << 30) - 1, 1 << 30}};
    for (const Case& c : cases)
        EXPECT_EQ(c.p, NextPowerOfTwo(c.n)) << c.n;
}

TEST(FoundationConvert, NumbersIgnoreTheUserLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "de_DE.UTF-8")) << "run tools/setup.sh to make the test locale";
    // The locale really uses a comma.
    EXPECT_STREQ(",", std::localeconv()->decimal_point);

    // Results are only collected here and checked after the old locale is back, so a failed check
    // cannot leave the comma locale to other tests.
    const float read = StringToFloat("1.5");
    const std::string written = FloatToString(1.5f);
    const std::string writtenE = FloatToStringE(1.5f);
    const std::string streamed = ToString(1.5f);
    const float parsed = ParseFloat("2.25");
    const std::u16string wide = MultiByteToWide("\xe4", 0);

    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(1.5f, read);
    EXPECT_EQ("1.500000", written);
    EXPECT_EQ("1.500000e+00", writtenE);
    EXPECT_EQ("1.5", streamed);
    EXPECT_EQ(2.25f, parsed);
    EXPECT_EQ(std::u16string(u"\u00e4"), wide);
}

TEST(FoundationConvert, CodePages)
{
    // Windows-1252: the euro sign sits at 0x80.
    EXPECT_EQ("\xe2\x82\xac", CodePageToUtf8("\x80", 1252));
    // Page 0 reads 0xe9 as Windows-1252 does.
    EXPECT_EQ("a\xc3\xa9", CodePageToUtf8("a\xe9", 0));
    // Windows-1251: Cyrillic.
    EXPECT_EQ("\xd0\x96", CodePageToUtf8("\xc6", 1251));
    // UTF-8 passes through; a broken byte becomes the replacement character.
    EXPECT_EQ("\xc3\xa9", CodePageToUtf8("\xc3\xa9", 65001));
    EXPECT_EQ("x\xef\xbf\xbdy", CodePageToUtf8("x\xffy", 65001));
    EXPECT_EQ("\xef\xbf\xbd", CodePageToUtf8("\xc3", 65001));
    EXPECT_EQ("", CodePageToUtf8("", 1252));
    // An unknown code page gives an empty text.
    EXPECT_EQ(std::u16string(), MultiByteToWide("abc", 99999));

    // Surrogate pairs join; a lone surrogate becomes the replacement character.
    EXPECT_EQ("\xf0\x9f\x98\x80", WideToUtf8(u"\U0001F600"));
    // The literal is split because "a" is a hex digit and would otherwise join the escape before
    // it.
    EXPECT_EQ("\xef\xbf\xbd" "a", WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"));

    // Without a page argument CodePageToUtf8 uses the one set here, so the same byte 0xc6 gives
    // the Cyrillic letter again.
    const int saved = GetCodePage();
    SetCodePage(1251);
    EXPECT_EQ("\xd0\x96", CodePageToUtf8("\xc6"));
    SetCodePage(saved);
}

TEST(FoundationConvert, TextSettingsDefaults)
{
    const TextSettings fresh;
    EXPECT_EQ("English", fresh.language);
    EXPECT_FALSE(fresh.ignoreSpaces);
    EXPECT_EQ(0, fresh.codePage);
}
