/*
 * Pins down the string helpers: path and extension handling, prefix, trim and split, wildcard
 * matching, UTF-8 decoding, slicing and lowercasing, and reading an XML attribute. Most tests walk
 * a table of inputs and expected results, and a new edge case is usually one more row. Much of
 * what the rows fix is deliberately narrow behaviour, such as a wildcard that does not backtrack
 * or a decoder that accepts wrong following bytes. Helpers with a reference argument are checked
 * for what they leave in it as well as for what they return.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "core/StringUtils.h"

namespace
{
    using Pieces = std::vector<std::string>;
}

// A run of slashes of either kind becomes a single separator, even at the start, so a leading
// double backslash shrinks to one. RemoveExtension cuts at the last dot unless a forward slash
// follows it.
TEST(FoundationStrings, Paths)
{
    struct Case { const char* in; const char* normal; const char* back; };
    const Case cases[] = {
        {"a\\/b", "a/b", "a\\b"},
        {"a//b///c", "a/b/c", "a\\b\\c"},
        {"\\\\server\\x", "/server/x", "\\server\\x"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.normal, NormalizePath(c.in)) << c.in;
        EXPECT_EQ(c.back, ToBackslashPath(c.in)) << c.in;
    }

    struct ExtCase { const char* in; const char* out; };
    const ExtCase exts[] = {
        {"textures/a.png", "textures/a"},
        {"dir.v2/file", "dir.v2/file"},
        {"a.tar.gz", "a.tar"},
        {"noext", "noext"},
        {"dir\\x.y\\file", "dir\\x"},     // backslashes are not folders here
        {".hidden", ""},
    };
    for (const ExtCase& c : exts)
        EXPECT_EQ(c.out, RemoveExtension(c.in)) << c.in;
}

TEST(FoundationStrings, PrefixTrimAndSplit)
{
    std::string s = "Width: 12";
    EXPECT_TRUE(RemovePrefix(s, "Width: "));
    EXPECT_EQ("12", s);
    // The prefix is longer than the text; a failed removal must leave the text as it was.
    EXPECT_FALSE(RemovePrefix(s, "123"));
    EXPECT_EQ("12", s);
    EXPECT_TRUE(RemovePrefix(s, ""));
    EXPECT_EQ("12", s);

    EXPECT_EQ("a b", TrimSpaces("  a b  "));
    EXPECT_EQ("", TrimSpaces("   "));
    EXPECT_EQ("", TrimSpaces(""));
    // Only spaces are trimmed, so the tab stays and also shields what follows it.
    EXPECT_EQ("\ta", TrimSpaces(" \ta "));

    // The number of pieces is the number of separators plus one, except that empty text gives no
    // piece at all.
    EXPECT_EQ((Pieces{"a", "b", ""}), SplitAtChar("a;b;", ';'));
    EXPECT_EQ((Pieces{}), SplitAtChar("", ';'));
    EXPECT_EQ((Pieces{"", ""}), SplitAtChar(";", ';'));
    EXPECT_EQ((Pieces{"", "x"}), SplitAtChar(";x", ';'));
    EXPECT_EQ((Pieces{"abc"}), SplitAtChar("abc", ';'));
    EXPECT_EQ((Pieces{" a ", " b"}), SplitAtChar(" a , b", ','));
    // The last argument trims each piece; one that becomes empty is still kept.
    EXPECT_EQ((Pieces{"a", "b", ""}), SplitAtChar(" a , b,  ", ',', true));
}

// A star takes at least one character and then stops at the first place where the whole literal
// text after it occurs. In "a.b.tar" that text is ".tar", so the ".b" is passed over; in
// "x.tar.tar" the first ".tar" is used up and the second is left without a pattern. Before a
// question mark a star takes exactly one character, so "*?d" matches "abd" but not "abcd".
TEST(FoundationStrings, WildcardMatch)
{
    struct Case { const char* name; const char* pattern; bool match; };
    const Case cases[] = {
        {"a.tar", "*.tar", true},
        {".tar", "*.tar", false},         // "*" needs at least one character
        {"ab", "a*b", false},
        {"axb", "a*b", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "abc", true},
        {"abc", "ABC", false},            // case matters
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"", "", true},
        {"", "*", false},
        {"x", "*", true},
        {"anything", "*", true},
        {"a.b.tar", "*.tar", true},
        {"x.tar.tar", "*.tar", false},    // first occurrence only, no backtracking
        {"abd", "*?d", true},
        {"abcd", "*?d", false},
        {"ab", "**", true},
        {"a", "**", false},
        {"abc", "?", false},
        {"data/x.png", "data/*.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, WildcardMatch(c.name, c.pattern)) << '"' << c.name << "\" ~ \"" << c.pattern << '"';
}

// A bad or cut-off sequence gives 0 and moves on by one byte, so a loop over damaged text still
// advances. In the last row the two bytes give (3 << 6) | 0 = 0xC0; its length is passed
// explicitly because the zero byte would end a plain literal.
TEST(FoundationStrings, Utf8Decode)
{
    struct Case { std::string text; uint32_t cp; std::size_t next; };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xe2\x82\xac", 0x20AC, 3},
        {"\xf0\x9f\x98\x80", 0x1F600, 4},
        {"\x80z", 0, 1},              // continuation byte as lead
        {"\xf8\x80", 0, 1},           // no such lead
        {"\xc3", 0, 1},               // cut short by the end of the text
        {"\xe2\x82", 0, 1},
        {"\xf0\x9f\x98", 0, 1},
        {std::string("\xc3\0", 2), 0xC0, 2},   // following bytes are not checked
    };
    for (const Case& c : cases)
    {
        std::size_t pos = 0;
        EXPECT_EQ(c.cp, Utf8Decode(c.text, pos)) << c.text.size();
        EXPECT_EQ(c.next, pos) << c.text.size();
    }
    // At the end the position stays put. The result 0 also stands for a bad byte, so a loop has to
    // compare the position with the length.
    std::size_t end = 3;
    EXPECT_EQ(0u, Utf8Decode("abc", end));
    EXPECT_EQ(3u, end);
}

TEST(FoundationStrings, Utf8LengthAndSubstr)
{
    // The literal is split before the b, which would otherwise be read as another hex digit of the
    // escape. Its 5 characters take 1 + 2 + 3 + 1 + 4 = 11 bytes.
    const std::string five = "a\xc3\xa9\xe2\x82\xac" "b\xf0\x9f\x98\x80"; // a é € b 😀
    EXPECT_EQ(5, Utf8Length(five));
    EXPECT_EQ(0, Utf8Length(""));
    EXPECT_EQ(3, Utf8Length("a\xe2\x82"));     // a truncated tail counts byte by byte

    // Both numbers count characters, not bytes. A start at or beyond the length returns the whole
    // text, not an empty one.
    struct Case { int first, count; std::string out; };
    const Case cases[] = {
        {0, 0, ""},
        {2, 0, ""},
        {7, 1, five},                          // starts beyond the end: the whole text
        {5, 1, five},
        {3, 10, "b\xf0\x9f\x98\x80"},          // runs to the end
        {1, 2, "\xc3\xa9\xe2\x82\xac"},
        {0, 1, "a"},
        {4, 1, "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Utf8Substr(five, c.first, c.count)) << c.first << "," << c.count;
    EXPECT_EQ("", Utf8Substr("", 0, 3));
    // A cut-off byte counts as a character of its own, in step with Utf8Length.
    EXPECT_EQ("\xe2", Utf8Substr("a\xe2", 1, 1));
}

// The result can be shorter than the input: the capital sharp s takes three bytes and its small
// form two. The multiplication sign lies among the Latin capitals but has no small form, so it
// must stay.
TEST(FoundationStrings, Utf8ToLower)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Hello World", "hello world"},
        {"\xc3\x91", "\xc3\x91"},                 // Ñ stays
        {"\xc4\xb0", "\xc4\xb1"},                 // İ -> ı
        {"\xc3\x80\xc3\x9e\xc3\x97", "\xc3\xa0\xc3\xbe\xc3\x97"},  // À Þ ×
        {"\xc5\xb8", "\xc3\xbf"},                 // Ÿ -> ÿ
        {"\xe1\xba\x9e", "\xc3\x9f"},             // capital sharp s
        {"\xd0\x90\xd0\xaf\xd0\x81", "\xd0\xb0\xd1\x8f\xd1\x91"},  // А Я Ё
        {"\xd0\x82\xd2\x90\xd0\x87", "\xd1\x92\xd2\x91\xd1\x97"},  // Ђ Ґ Ї
        {"\xc5\x81\xc5\xbd\xc4\x80", "\xc5\x82\xc5\xbe\xc4\x81"},  // Ł Ž Ā
        {"\xc5\x92", "\xc5\x93"},                 // Œ
        {"\xc3\xa9\xd1\x8f", "\xc3\xa9\xd1\x8f"}, // already small
        {"A\xff" "B\xc3", "a\xff" "b\xc3"},       // invalid bytes copied unchanged
        {"\xc1\x81", "\xc1\x81"},                 // an overlong "A" is not a capital
        {"TEXTURES/Big.PNG", "textures/big.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Utf8ToLower(c.in)) << c.in;
    BuildCaseTable();
    // The exact count after an explicit build, whatever the conversions above did before; a new
    // table entry means a new number here.
    EXPECT_EQ(142u, CaseTableSize());
}

TEST(FoundationStrings, GetXmlAttribute)
{
    TiXmlDocument doc;
    doc.Parse("<w name='ok' empty=''/>");
    const TiXmlElement* e = doc.RootElement();
    // The starting value shows that a failed lookup leaves the output alone, while an attribute
    // that is present but empty succeeds and clears it.
    std::string out = "keep";
    EXPECT_FALSE(GetXmlAttribute(e, "missing", out));
    EXPECT_EQ("keep", out);
    EXPECT_TRUE(GetXmlAttribute(e, "name", out));
    EXPECT_EQ("ok", out);
    EXPECT_TRUE(GetXmlAttribute(e, "empty", out));
    EXPECT_EQ("", out);
    EXPECT_FALSE(GetXmlAttribute(nullptr, "name", out));
}
