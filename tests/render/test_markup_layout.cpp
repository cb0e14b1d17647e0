// Marked-up text: style specs, runs and escapes, substitution of variables
// and text references, line breaking, justification, alignment, drawing and
// the list of texts that follow variable changes.
//
// The test font is registered as "default" (file height 10, no margins,
// space 3, track 0): capitals advance 6, small letters 5, digits and
// punctuation 4.
#include "TextTestUtil.h"

#include "core/GameInfo.h"
#include "render/TextTable.h"
#include "tests/support/MapGameInfo.h"

#include <tinyxml.h>

#include <algorithm>
#include <map>

namespace {

using texttest::LitColumns;
using texttest::LitRows;
using texttest::Runs;
using texttest::RunList;

using TestGameInfo = testsupport::MapGameInfo;

class MarkupTest : public texttest::FontTest {
protected:
    void SetUp() override
    {
        texttest::FontTest::SetUp();
        if (IsSkipped())
            return;
        texttest::LoadTestFont("default");
    }
};

std::vector<std::string> LineTexts(const TText& text)
{
    std::vector<std::string> out;
    for (const TLine& line : text.lines)
        out.push_back(line.GetText());
    return out;
}

std::vector<std::string> WordTexts(const TLine& line)
{
    std::vector<std::string> out;
    for (const TWord& word : line.words)
        out.push_back(word.GetText());
    return out;
}

size_t ListedCount(const TText* text)
{
    const auto& list = Core::GetTextTable().registeredTexts;
    return size_t(std::count(list.begin(), list.end(), text));
}

TEST(MarkupSpec, StyleSpecs)
{
    TextStyle style;
    EXPECT_EQ(style.font, "default");
    EXPECT_EQ(style.align, TextStyle::AlignCenter);
    EXPECT_EQ(style.valign, TextStyle::AlignTop);
    EXPECT_EQ(style.color, Color(255, 255, 255, 255));

    ApplyStyleSpec(style, "font=big scale=2 shift=1.5 color=#00FF0080 width=120.5 align=width valign=bottom");
    EXPECT_EQ(style.font, "big");
    EXPECT_FLOAT_EQ(style.xScale, 2.0f);
    EXPECT_FLOAT_EQ(style.yScale, 2.0f);
    EXPECT_FLOAT_EQ(style.shift, 1.5f);
    EXPECT_EQ(style.color, Color(0, 255, 0, 128));
    EXPECT_FLOAT_EQ(style.width, 120.5f);
    EXPECT_EQ(style.align, TextStyle::AlignWidth);
    EXPECT_EQ(style.valign, TextStyle::AlignBottom);

    // Later items win, unknown keys and items without "=" are ignored, and
    // unknown alignments mean centre.
    ApplyStyleSpec(style, "xScale=3 yScale=0.5 nonsense weight=bold align=middle valign=up");
    EXPECT_FLOAT_EQ(style.xScale, 3.0f);
    EXPECT_FLOAT_EQ(style.yScale, 0.5f);
    EXPECT_EQ(style.font, "big");
    EXPECT_EQ(style.align, TextStyle::AlignCenter);
    EXPECT_EQ(style.valign, TextStyle::AlignCenter);

    // Layer attributes leave unknown alignments alone.
    TiXmlDocument doc;
    doc.Parse("<Text font=\"small\" scale=\"2\" xScale=\"4\" align=\"middle\" valign=\"bottom\"/>");
    TextStyle fromXml;
    ReadTextStyleFromXml(doc.RootElement(), fromXml);
    EXPECT_EQ(fromXml.font, "small");
    EXPECT_FLOAT_EQ(fromXml.xScale, 4.0f);
    EXPECT_FLOAT_EQ(fromXml.yScale, 2.0f);
    EXPECT_EQ(fromXml.align, TextStyle::AlignCenter);
    EXPECT_EQ(fromXml.valign, TextStyle::AlignBottom);
}

TEST(MarkupSpec, RunsAndEscapes)
{
    texttest::ContentFolder folder;
    struct Case {
        const char* paragraph;
        std::vector<TextRun> runs;
        bool error;
    } cases[] = {
        {"a {color=#FF0000FF}red{} b", {{"", "a "}, {"color=#FF0000FF", "red"}, {"", " b"}}, false},
        {"{s}t{end}{s2}u{}", {{"s", "t"}, {"s2", "u"}}, false},
        {"\\{x\\}", {{"", "{x}"}}, false},
        // The scan stops at the backslash before "b": the escaped brace keeps its backslash.
        {"a\\b \\{", {{"", "a\\b \\{"}}, false},
        {"{s}a\\{b\\}c{}", {{"s", "a{b}c"}}, false},
        // Without a closing pair the braces are text, without an error.
        {"{color=red}text", {{"", "{color=red}text"}}, false},
        {"{x", {{"", "{x"}}, true},
        {"a{s}b{c", {{"", "a{s}b{c"}}, true},
        {"ok{s}b{}then{x", {{"", "ok"}, {"s", "b"}, {"", "then{x"}}, true},
        {"", {}, false},
        {"{", {{"", "{"}}, true},
        {"}", {{"", "}"}}, false},
        {"\\", {{"", "\\"}}, false},
    };
    for (const Case& c : cases) {
        const int before = folder.Count("syntax error in");
        EXPECT_EQ(SplitTextRuns(c.paragraph), c.runs) << c.paragraph;
        EXPECT_EQ(folder.Count("syntax error in") - before, c.error ? 1 : 0) << c.paragraph;
    }
    EXPECT_NE(folder.Log().find("syntax error in \"{x\""), std::string::npos);
}

TEST(MarkupSpec, SubstitutionOfVariablesAndTexts)
{
    texttest::ContentFolder folder;
    TestGameInfo info;
    info.setString("temp:name", "Ann");
    info.setString("global:coins", "12");
    info.locals["farm"] = "Hollow #x# {y}";

    struct Case {
        const char* source;
        const char* result;
        bool variables;
    } cases[] = {
        {"Hi #temp:name#!", "Hi Ann!", true},
        {"#global:coins# coins, #local:farm#", "12 coins, Hollow #x# {y}", true},
        {"100## sure, 50%% off", "100# sure, 50% off", false},
        {"#missing#", "", true},
        {"one # only", "one # only", false},
        {"%%%%", "%%", false},
    };
    for (const Case& c : cases) {
        std::string text = c.source;
        EXPECT_EQ(SubstituteTextReferences(text), c.variables) << c.source;
        EXPECT_EQ(text, c.result) << c.source;
    }

    // A referenced text is inserted as its source, markup and variables unchanged.
    Core::TextTable& table = Core::GetTextTable();
    table.texts["markup.greeting"] = new TText("", "{color=#FF0000FF}Dear{} #temp:name#");
    table.texts["markup.plain"] = new TText("", "Plain");
    std::string text = "%markup.greeting%, %markup.plain%";
    EXPECT_TRUE(SubstituteTextReferences(text));
    EXPECT_EQ(text, "{color=#FF0000FF}Dear{} #temp:name#, Plain");
    text = "%markup.plain%";
    EXPECT_FALSE(SubstituteTextReferences(text));
    text = "[%markup.none%]";
    SubstituteTextReferences(text);
    EXPECT_EQ(text, "[]");
    EXPECT_EQ(folder.Count("Not found text: markup.none"), 1);

    std::map<std::string, std::string> names;
    CollectTextVariables("#a# ## #b##c# #", names);
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"a", ""}, {"b", ""}, {"c", ""}}));
}

TEST_F(MarkupTest, RunsBecomeWordsInTheirStyles)
{
    TText text("", "a {color=#FF0000FF}red{} b");
    ASSERT_EQ(text.lines.size(), 1u);
    const TLine& line = text.lines[0];
    ASSERT_EQ(WordTexts(line), (std::vector<std::string>{"a ", "red", " b"}));
    EXPECT_EQ(line.words[0].GetStyle().color, Color(255, 255, 255, 255));
    EXPECT_EQ(line.words[1].GetStyle().color, Color(255, 0, 0, 255));
    EXPECT_EQ(line.words[2].GetStyle().color, Color(255, 255, 255, 255));
    EXPECT_EQ(line.words[0].GetSize().width, 8);
    EXPECT_EQ(line.words[1].GetSize().width, 15);
    EXPECT_EQ(line.words[0].GetSize().height, 10);
    EXPECT_EQ(text.GetText(), "a red b");
    EXPECT_EQ(text.GetSize().width, 31);
    EXPECT_EQ(text.GetSize().height, 10);

    // Scale and shift change a word's box.
    TText scaled("", "{scale=2 shift=3}ab{}c");
    EXPECT_EQ(scaled.lines[0].words[0].GetSize().width, 20);
    EXPECT_EQ(scaled.lines[0].words[0].GetSize().height, 23);
    EXPECT_EQ(scaled.GetSize().height, 23);
}

// A text laid out before its font is loaded measures 0 by 0; the log says
// so once per font, so that content that reads a text table before its
// fonts is seen. Once the font is there the text's next draw lays it out
// again as it was laid out: wrapped at its width, each paragraph of a
// layer element in its own style, justified. A text whose font never comes
// stays as it is.
TEST_F(MarkupTest, ATextLaidOutBeforeItsFontIsLaidOutAgainWhenTheFontComes)
{
    TText early("font=LateFontOfTheNote", "Early");
    TText again("font=LateFontOfTheNote", "Again");
    TText wrapped("font=LateFontOfTheNote width=40", "aaa bbb ccc");
    TText justified("font=LateFontOfTheNote width=40 align=width", "aaa bb cc dd");
    TiXmlDocument doc;
    doc.Parse("<Text font=\"LateFontOfTheNote\"><line>Ab</line><line scale=\"2\">cd</line></Text>");
    TText element;
    ReadTextFromXml(doc.RootElement(), element);
    TText never("font=NeverLoadedFont", "Never");
    for (const TText* text : {&early, &wrapped, &element})
        EXPECT_EQ(text->GetSize().width, 0);
    EXPECT_EQ(wrapped.lines.size(), 1u) << "no width to break at";

    texttest::LoadTestFont("LateFontOfTheNote");
    // Measured afresh at the next draw, not before.
    EXPECT_EQ(early.GetSize().width, 0);
    for (TText* text : {&early, &again, &wrapped, &justified, &element, &never})
        text->Draw(0.0f, 100.0f);

    TText late("font=LateFontOfTheNote", "Late");
    EXPECT_EQ(late.GetSize().width, 21);
    EXPECT_EQ(early.GetSize().width, TText("font=LateFontOfTheNote", "Early").GetSize().width);
    EXPECT_EQ(early.GetSize().height, 10);
    EXPECT_EQ(LineTexts(wrapped), (std::vector<std::string>{"aaa bbb", "ccc"}));
    const TText justifiedLate("font=LateFontOfTheNote width=40 align=width", "aaa bb cc dd");
    ASSERT_EQ(LineTexts(justified), LineTexts(justifiedLate));
    EXPECT_EQ(justified.lines[0].GetSize().width, justifiedLate.lines[0].GetSize().width);
    EXPECT_EQ(LineTexts(element), (std::vector<std::string>{"Ab", "cd"}));
    EXPECT_EQ(element.lines[0].GetSize().width, 11);
    EXPECT_EQ(element.lines[1].GetSize().width, 20) << "the second paragraph keeps its scale";
    EXPECT_EQ(element.GetSize().height, 30);
    EXPECT_EQ(never.GetSize().width, 0);
    EXPECT_EQ(folder.Count("Text: \"Early\" is laid out before its font LateFontOfTheNote is loaded"), 1);
    EXPECT_EQ(folder.Count("is laid out before its font LateFontOfTheNote"), 1);
}

TEST_F(MarkupTest, LineBreaking)
{
    struct Case {
        const char* spec;
        const char* source;
        std::vector<std::string> lines;
    } cases[] = {
        {"width=20", "aaa bbb ccc", {"aaa", "bbb", "ccc"}},
        {"width=40", "aaa bbb ccc", {"aaa bbb", "ccc"}},
        // A word wider than the box overflows an empty line...
        {"width=20", "abcdefgh", {"abcdefgh"}},
        // ...and moves whole to the next line when the line has words.
        {"width=20", "ab abcdefgh", {"ab", "abcdefgh"}},
        {"width=20", "aa{color=#FF0000FF}bbbb{}", {"aa", "bbbb"}},
        // A broken run gives one word on each line it reaches.
        {"width=20", "{color=#FF0000FF}aaa bbb{}", {"aaa", "bbb"}},
        // Without a width a paragraph is one line.
        {"", "aaa bbb ccc ddd eee fff", {"aaa bbb ccc ddd eee fff"}},
        {"width=0", "a {s=1}b{} c", {"a b c"}},
        // Paragraphs, a trailing newline, an empty source.
        {"width=20", "aaa\n\nbbb\n", {"aaa", "", "bbb", ""}},
        {"", "", {""}},
        // Unbalanced braces are laid out as text.
        {"width=20", "{x aaa", {"{x", "aaa"}},
        // A first word wider than the box overflows alone; the rest wraps.
        {"width=-5", "aa bb", {"aa", "bb"}},
        {"width=12", "abcdef gh ij", {"abcdef", "gh", "ij"}},
        {"width=12", "abcdef ", {"abcdef "}},
    };
    for (const Case& c : cases) {
        TText text(c.spec, c.source);
        EXPECT_EQ(LineTexts(text), c.lines) << c.spec << " | " << c.source;
    }

    // The blank where a line breaks is dropped, others stay in the words.
    TText kept("width=30", "aa  bb cc dd");
    ASSERT_EQ(LineTexts(kept), (std::vector<std::string>{"aa  bb", "cc dd"}));
    EXPECT_EQ(WordTexts(kept.lines[1]), (std::vector<std::string>{"cc dd"}));

    // An empty last line has the height of its font.
    TText trailing("", "ab\n");
    ASSERT_EQ(trailing.lines.size(), 2u);
    EXPECT_TRUE(trailing.lines[1].words.empty());
    EXPECT_EQ(trailing.lines[1].GetSize().height, 10);
    EXPECT_EQ(trailing.lines[1].GetSize().width, 0);
    EXPECT_EQ(trailing.GetSize().height, 20);
}

TEST_F(MarkupTest, IgnoreSpacesBreaksAnywhere)
{
    SetIgnoreSpaces(true);
    TText text("width=12", "abcdef");
    EXPECT_EQ(LineTexts(text), (std::vector<std::string>{"ab", "cd", "ef"}));
    TText utf8("width=12", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(LineTexts(utf8), (std::vector<std::string>{"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
}

TEST_F(MarkupTest, LayoutAlwaysProgresses)
{
    // Long texts without blanks, many short words, many runs, and more
    // glyphs than one string can hold: every layout ends.
    const std::string longWord(2000, 'a');
    std::string words;
    for (int i = 0; i < 500; ++i)
        words += "ab ";
    // (Colours in the "r;g;b;a" form: two "#" colours in one source would
    // read as a variable reference.)
    std::string runs;
    for (int i = 0; i < 200; ++i)
        runs += "{color=255;0;0;255}x{}y";

    TText one("width=1", longWord);
    EXPECT_EQ(one.lines.size(), 1u);
    TText many("width=1", words);
    EXPECT_EQ(many.lines.size(), 500u);
    TText manyRuns("width=30", runs);
    const std::string all = manyRuns.GetText();
    EXPECT_EQ(std::count(all.begin(), all.end(), 'x'), 200);
    TText braces("width=10", std::string(300, '{') + std::string(300, '}'));
    EXPECT_FALSE(braces.lines.empty());

    imgtest::BeginFrame();
    one.Draw(0.0f, 100.0f);
    many.Draw(0.0f, 100.0f);
    imgtest::EndFrame();
}

TEST_F(MarkupTest, JustifiedLinesFillTheWidth)
{
    // Lines "aa bb cc" (36 wide before spreading) and "dd ee": the first is
    // spread over its two spaces, the last keeps its natural spacing.
    TText text("align=width width=44", "aa bb cc dd ee");
    ASSERT_EQ(LineTexts(text), (std::vector<std::string>{"aa bb cc", "dd ee"}));
    EXPECT_EQ(text.lines[0].extraSpace, 4);
    EXPECT_EQ(text.lines[0].GetSize().width, 44);
    EXPECT_EQ(text.lines[1].extraSpace, 0);
    EXPECT_EQ(text.lines[1].GetSize().width, 23);

    // Every paragraph's last line is spread too, except the text's last;
    // a line without spaces keeps its width.
    TText paragraphs("align=width width=44", "aa bb\nabcdefghij\nx y");
    ASSERT_EQ(paragraphs.lines.size(), 3u);
    EXPECT_EQ(paragraphs.lines[0].GetSize().width, 44);
    EXPECT_EQ(paragraphs.lines[1].extraSpace, 0);
    EXPECT_EQ(paragraphs.lines[1].GetSize().width, 50);
    EXPECT_EQ(paragraphs.lines[2].extraSpace, 0);

    // Other alignments are not spread.
    TText left("align=left width=44", "aa bb cc dd ee");
    EXPECT_EQ(left.lines[0].extraSpace, 0);
}

TEST_F(MarkupTest, DrawingPlacesLinesByAlignment)
{
    // Three lines of heights 11 (a word shifted up by 1), 10 and 10: 31 in
    // all, drawn at (100, 100). Each line is drawn at its lower left corner.
    struct Case {
        const char* spec;
        RunList rows;     // lit rows through the first glyph of each line
        int firstColumn;  // leftmost lit column of the first line
    } cases[] = {
        {"align=left valign=top", {{69, 88}, {90, 99}}, 101},
        {"align=left valign=center", {{84, 103}, {105, 114}}, 101},  // moved up by 31 / 2 = 15
        {"align=left valign=bottom", {{100, 119}, {121, 130}}, 101},
        {"align=right valign=top", {{69, 88}, {90, 99}}, 89},  // "AB" is 12 wide
        {"align=center valign=top", {{69, 88}, {90, 99}}, 95},
        {"align=width valign=top", {{69, 88}, {90, 99}}, 101},
    };
    for (const Case& c : cases) {
        TText text(c.spec, "{shift=1}AB{}\nAB\nAB");
        ASSERT_EQ(text.GetSize().height, 31);
        imgtest::BeginFrame();
        text.Draw(100.0f, 100.0f);
        const RunList rows = Runs(LitRows(c.firstColumn + 1, 0, 160));
        const std::vector<int> columns = LitColumns(c.rows.back().first + 5, 60, 140);
        imgtest::EndFrame();
        EXPECT_EQ(rows, c.rows) << c.spec;
        ASSERT_FALSE(columns.empty()) << c.spec;
        EXPECT_EQ(columns.front(), c.firstColumn) << c.spec;
    }
}

TEST_F(MarkupTest, StyledRunsDrawInTheirColour)
{
    TText text("align=left", "a {color=#FF0000FF}red{} b");
    imgtest::BeginFrame();
    text.Draw(20.0f, 100.0f);
    const imgtest::Bytes row = imgtest::ReadPixels(0, 95, 80, 1);
    imgtest::EndFrame();
    auto at = [&](int x) { return &row[std::size_t(x) * 4]; };
    // "a " covers 20..27, "red" 28..42 (r 28..31, e 33..36, d 38..41), " b" 43..50.
    EXPECT_EQ(at(21)[0], 255);
    EXPECT_EQ(at(21)[1], 255);
    EXPECT_EQ(at(29)[0], 255);
    EXPECT_EQ(at(29)[1], 0);
    EXPECT_EQ(at(29)[2], 0);
    EXPECT_EQ(at(40)[1], 0);
    EXPECT_EQ(at(47)[1], 255);
    EXPECT_EQ(at(24)[0], 0);  // between the glyphs

    // Escaped braces are drawn as braces: "{x}" is three glyphs.
    TText escaped("align=left", "\\{x\\}");
    EXPECT_EQ(escaped.GetText(), "{x}");
    EXPECT_EQ(escaped.GetSize().width, 13);
}

TEST_F(MarkupTest, VariablesLayTheTextOutAgain)
{
    TestGameInfo info;
    info.setString("temp:coins", "5");
    TText text("align=left", "Coins: #temp:coins#");
    EXPECT_EQ(text.GetText(), "Coins: 5");
    EXPECT_TRUE(text.HasVariables());
    EXPECT_EQ(ListedCount(&text), 1u);
    EXPECT_EQ(text.variables, (std::map<std::string, std::string>{{"temp:coins", ""}}));

    TText still("align=left", "No variables");
    EXPECT_EQ(ListedCount(&still), 0u);

    info.setString("temp:coins", "250");
    EXPECT_TRUE(text.IsDirty());
    EXPECT_FALSE(still.IsDirty());
    EXPECT_EQ(text.GetText(), "Coins: 5");  // laid out at the next draw
    imgtest::BeginFrame();
    text.Draw(10.0f, 100.0f);
    imgtest::EndFrame();
    EXPECT_EQ(text.GetText(), "Coins: 250");
    EXPECT_FALSE(text.IsDirty());

    // A width change after a relayout at draw time lays out from the table,
    // whose values stay empty until the next refresh.
    TextStyle wide = text.GetStyle();
    wide.width = 500.0f;
    text.ReplaceStyle(text.GetStyle(), wide);
    EXPECT_EQ(text.GetText(), "Coins: ");

    Core::GetTextTable().UpdateTexts();
    EXPECT_EQ(text.GetText(), "Coins: 250");
}

TEST_F(MarkupTest, ATextStandsInTheListOnce)
{
    TestGameInfo info;
    TText other("", "#temp:a# and #temp:b#");
    {
        TText text("", "#temp:x#");
        EXPECT_EQ(ListedCount(&text), 1u);
        // Assigning a text with variables lays it out and would list it again.
        text.Assign(other);
        text = other;
        EXPECT_EQ(ListedCount(&text), 1u);
        EXPECT_EQ(text.variables.size(), 3u);  // earlier entries stay

        TText copy(text);
        EXPECT_EQ(ListedCount(&copy), 1u);

        TiXmlDocument doc;
        doc.Parse("<Text>#temp:y#</Text>");
        ReadTextFromXml(doc.RootElement(), text);
        ReadTextFromXml(doc.RootElement(), text);
        EXPECT_EQ(ListedCount(&text), 1u);
    }
    // Destroyed texts leave no entry behind; refreshing the list is safe.
    const Core::TextTable& table = Core::GetTextTable();
    EXPECT_EQ(std::count(table.registeredTexts.begin(), table.registeredTexts.end(), &other), 1);
    for (const TText* listed : table.registeredTexts) {
        bool known = listed == &other;
        for (const auto& entry : table.texts)
            known = known || entry.second == listed;
        EXPECT_TRUE(known);
    }
    info.setString("temp:a", "1");
    Core::GetTextTable().UpdateTexts();
    EXPECT_EQ(other.GetText(), "1 and ");
}

TEST_F(MarkupTest, ReplacingTheStyleOfAPlainText)
{
    TText text("width=20 align=left", "aaa{color=#00FF00FF}bbb{}ccc");
    ASSERT_EQ(LineTexts(text), (std::vector<std::string>{"aaa", "bbb", "ccc"}));
    TextStyle oldStyle = text.GetStyle();
    TextStyle newStyle = oldStyle;
    newStyle.width = 200.0f;
    newStyle.color = Color(0, 0, 255, 255);
    newStyle.xScale = 2.0f;
    newStyle.align = TextStyle::AlignRight;
    text.ReplaceStyle(oldStyle, newStyle);

    EXPECT_FLOAT_EQ(text.GetStyle().width, 200.0f);
    EXPECT_EQ(text.GetStyle().align, TextStyle::AlignLeft);  // only the width is taken
    EXPECT_EQ(LineTexts(text), (std::vector<std::string>{"aaa", "bbb", "ccc"}));
    // Words in the old style take the new values; the green word keeps its colour.
    EXPECT_EQ(text.lines[0].words[0].GetStyle().color, Color(0, 0, 255, 255));
    EXPECT_EQ(text.lines[1].words[0].GetStyle().color, Color(0, 255, 0, 255));
    EXPECT_EQ(text.lines[0].words[0].GetSize().width, 30);
    EXPECT_EQ(text.lines[1].words[0].GetSize().width, 30);
}

TEST_F(MarkupTest, TextsFromLayerElements)
{
    TestGameInfo info;
    info.setString("temp:who", "Bo");
    TiXmlDocument doc;
    doc.Parse("<Root>"
              "<Text font=\"default\" align=\"left\" width=\"100\">"
              "<line color=\"#FF0000FF\">ab</line><line scale=\"2\">cd #temp:who#</line></Text>"
              "<Text align=\"right\">Plain {color=#00FF00FF}text{}</Text>"
              "<Text/>"
              "</Root>");
    TiXmlElement* first = doc.RootElement()->FirstChildElement("Text");
    TText lines;
    ReadTextFromXml(first, lines);
    ASSERT_EQ(LineTexts(lines), (std::vector<std::string>{"ab", "cd Bo"}));
    EXPECT_EQ(lines.lines[0].words[0].GetStyle().color, Color(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(lines.lines[1].words[0].GetStyle().xScale, 2.0f);
    EXPECT_EQ(lines.GetSource(), "abcd #temp:who#");
    EXPECT_TRUE(lines.HasVariables());
    EXPECT_TRUE(lines.IsDirty());
    EXPECT_EQ(ListedCount(&lines), 1u);
    // Its first draw lays the joined source out as one paragraph.
    imgtest::BeginFrame();
    lines.Draw(0.0f, 100.0f);
    imgtest::EndFrame();
    EXPECT_EQ(LineTexts(lines), (std::vector<std::string>{"abcd Bo"}));

    TText plain;
    ReadTextFromXml(first->NextSiblingElement("Text"), plain);
    EXPECT_EQ(plain.GetText(), "Plain text");
    EXPECT_EQ(plain.GetStyle().align, TextStyle::AlignRight);
    EXPECT_FALSE(plain.IsDirty());
    EXPECT_EQ(ListedCount(&plain), 0u);

    TText empty;
    ReadTextFromXml(first->NextSiblingElement("Text")->NextSiblingElement("Text"), empty);
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.lines.size(), 1u);
}

TEST_F(MarkupTest, UnknownFontsNeitherMeasureNorDraw)
{
    TText text("align=left font=nofont", "abc {font=default}def{}");
    ASSERT_EQ(text.lines.size(), 1u);
    EXPECT_EQ(text.lines[0].words[0].GetSize().width, 0);
    EXPECT_EQ(text.lines[0].words[0].GetSize().height, 0);
    EXPECT_EQ(text.lines[0].words[1].GetSize().width, 15);
    imgtest::BeginFrame();
    text.Draw(10.0f, 100.0f);
    text.Draw(10.0f, 100.0f);
    // Only "def" is drawn, at the start of the line (its neighbour measures 0).
    const RunList columns = Runs(LitColumns(95, 0, 60));
    imgtest::EndFrame();
    EXPECT_EQ(columns, (RunList{{10, 13}, {15, 18}, {20, 23}}));
    EXPECT_EQ(FindFont("nofont"), nullptr);
    EXPECT_EQ(folder.Count("Font \"nofont\" is not loaded."), 1);
}

}  // namespace
