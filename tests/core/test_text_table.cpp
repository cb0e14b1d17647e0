// Language text tables: OpenDocument spreadsheets and XML workbooks, the
// column rules of both, the language column, and damaged archives.
#include "FilesTestUtil.h"

#include "core/Convert.h"
#include "render/TextTable.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>
#include <zip.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using filestest::LogCapture;
using filestest::ScratchFolder;
using filestest::WriteFile;

// Writes a zip archive; `stored` keeps the members uncompressed.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
              bool stored = false)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& m : members) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip(zip, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, m.second.data(), unsigned(m.second.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string Cell(const std::string& text, int repeat = 1)
{
    std::string attr = repeat > 1 ? " table:number-columns-repeated=\"" + std::to_string(repeat) + "\"" : "";
    if (text.empty())
        return "<table:table-cell" + attr + "/>";
    std::string paragraphs;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        paragraphs += "<text:p>" + text.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                      "</text:p>";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "<table:table-cell office:value-type=\"string\"" + attr + ">" + paragraphs + "</table:table-cell>";
}

std::string Row(const std::vector<std::string>& cells)
{
    std::string row = "<table:table-row>";
    for (const std::string& c : cells)
        row += c;
    return row + "</table:table-row>";
}

std::string Content(const std::vector<std::string>& rows)
{
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">\n"
        "<office:body><office:spreadsheet><table:table table:name=\"Texts\">\n";
    for (const std::string& r : rows)
        doc += r + "\n";
    return doc + "</table:table></office:spreadsheet></office:body></office:document-content>\n";
}

// The same table as an XML workbook; "" cells are left out and the next
// cell then names its column.
std::string Workbook(const std::vector<std::vector<std::string>>& rows)
{
    std::string doc = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      "<ss:Worksheet ss:Name=\"Texts\"><Table>\n";
    for (const auto& row : rows) {
        doc += "<Row>";
        bool skipped = false;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i].empty()) {
                skipped = true;
                continue;
            }
            doc += skipped ? "<Cell ss:Index=\"" + std::to_string(i + 1) + "\">" : "<Cell>";
            doc += "<Data ss:Type=\"String\">" + row[i] + "</Data></Cell>";
            skipped = false;
        }
        doc += "</Row>\n";
    }
    return doc + "</Table></ss:Worksheet></Workbook>\n";
}

class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage("English"); }
    void TearDown() override { SetLanguage("English"); }

    ScratchFolder folder;
};

std::string TextOf(Core::TextTable& table, const std::string& id)
{
    auto it = table.texts.find(id);
    return it == table.texts.end() ? "<missing>" : it->second->GetSource();
}

TEST_F(TextTableTest, OdsPicksTheLanguageColumnAndReadsRows)
{
    WriteZip("lang.ods",
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
              {"content.xml",
               Content({Row({Cell("id"), Cell("style"), Cell("English"), Cell("German")}),
                        Row({Cell("hello"), Cell(""), Cell("Hello"), Cell("Hallo")}),
                        Row({Cell("two"), Cell("scale=2"), Cell("first\nsecond"), Cell("erste\nzweite")}),
                        Row({Cell(""), Cell(""), Cell("no id"), Cell("keine")}),
                        Row({Cell("span"), Cell(""),
                             "<table:table-cell><text:p><text:span>Bold</text:span> rest</text:p></table:table-cell>",
                             Cell("x")})})}});

    SetLanguage("German");
    Core::TextTable table;
    ASSERT_TRUE(table.LoadTextsOds("lang.xml"));
    EXPECT_EQ(TextOf(table, "hello"), "Hallo");
    // Paragraphs are joined by one line break.
    EXPECT_EQ(TextOf(table, "two"), "erste\nzweite");
    EXPECT_EQ(table.texts.size(), 3u);  // the row without an id is passed over
    EXPECT_EQ(table.texts["two"]->lines.size(), 2u);
    EXPECT_FLOAT_EQ(table.texts["two"]->style.xScale, 2.0f);
    // An empty style cell leaves the default style.
    EXPECT_EQ(table.texts["hello"]->style.font, "default");
    EXPECT_FLOAT_EQ(table.texts["hello"]->style.xScale, 1.0f);

    SetLanguage("English");
    Core::TextTable english;
    ASSERT_TRUE(english.LoadTextsOds("lang.ods"));
    EXPECT_EQ(TextOf(english, "hello"), "Hello");
    // Only the first child of a paragraph is read: the text of a formatted run.
    EXPECT_EQ(TextOf(english, "span"), "Bold");
}

TEST_F(TextTableTest, RepeatedCellsCountTheColumnsTheyCover)
{
    // Header: id, an empty cell repeated twice (columns 2 and 3), English in 4.
    // Data rows use repeats too; a huge repeat count at a row's end is read
    // without walking the columns one by one.
    WriteZip("rep.ods", {{"content.xml",
                          Content({Row({Cell("id"), Cell("", 2), Cell("English"), Cell("", 1000000000)}),
                                   Row({Cell("a"), Cell("", 2), Cell("Text A"), Cell("", 2000000000)}),
                                   Row({Cell("b"), Cell("color=#FF0000FF"), Cell(""), Cell("Text B")}),
                                   // A repeated cell that begins at the language column stays there.
                                   Row({Cell("c"), Cell(""), Cell(""), Cell("Same", 3), Cell("Next")})})}});
    Core::TextTable table;
    // (Walking three thousand million cells one by one would not end within
    // the test's time limit.)
    ASSERT_TRUE(table.LoadTextsOds("rep.ods"));
    EXPECT_EQ(TextOf(table, "a"), "Text A");
    EXPECT_EQ(TextOf(table, "b"), "Text B");
    EXPECT_EQ(table.texts["b"]->style.color, Color(255, 0, 0, 255));
    EXPECT_EQ(TextOf(table, "c"), "Same");
}

TEST_F(TextTableTest, WorkbookGivesTheSameTextsAsOds)
{
    const std::vector<std::vector<std::string>> rows = {{"id", "", "English", "French"},
                                                        {"hello", "", "Hello", "Bonjour"},
                                                        {"styled", "scale=2", "Big", "Grand"},
                                                        {"late", "", "", "Tard"}};
    std::vector<std::string> odsRows;
    for (const auto& r : rows) {
        std::vector<std::string> cells;
        for (const auto& c : r)
            cells.push_back(Cell(c));
        odsRows.push_back(Row(cells));
    }
    WriteZip("same.ods", {{"content.xml", Content(odsRows)}});
    WriteFile("book.xml", Workbook(rows));

    for (const char* language : {"English", "French"}) {
        SetLanguage(language);
        Core::TextTable ods, xml;
        ASSERT_TRUE(ods.LoadTextsOds("same.ods"));
        ASSERT_TRUE(xml.LoadTextsXml("book.xml"));
        ASSERT_EQ(ods.texts.size(), xml.texts.size()) << language;
        for (const auto& entry : ods.texts) {
            EXPECT_EQ(TextOf(xml, entry.first), entry.second->GetSource()) << language << " " << entry.first;
            EXPECT_FLOAT_EQ(xml.texts[entry.first]->style.xScale, entry.second->style.xScale);
        }
    }
    SetLanguage("French");
    Core::TextTable xml;
    ASSERT_TRUE(xml.LoadTextsXml("book.xml"));
    EXPECT_EQ(TextOf(xml, "late"), "Tard");
}

TEST_F(TextTableTest, LoadTextTriesTheArchiveThenTheWorkbook)
{
    // Only the .xml workbook: the OpenDocument reader takes it as a content
    // document, fails at the root, and the workbook reader reads it.
    WriteFile("only.xml", Workbook({{"id", "", "English"}, {"w", "", "From workbook"}}));
    Core::TextTable table;
    EXPECT_FALSE(table.LoadTextsOds("only.xml"));
    EXPECT_TRUE(table.texts.empty());

    // With an archive of the same base name, the archive is read.
    WriteFile("both.xml", Workbook({{"id", "", "English"}, {"w", "", "From workbook"}}));
    WriteZip("both.ods", {{"content.xml", Content({Row({Cell("id"), Cell(""), Cell("English")}),
                                                   Row({Cell("w"), Cell(""), Cell("From archive")})})}});
    EXPECT_TRUE(table.LoadTextsOds("both.xml"));
    EXPECT_EQ(TextOf(table, "w"), "From archive");

    // A bare content document under the given name is read when no archive exists.
    WriteFile("bare.txt", Content({Row({Cell("id"), Cell(""), Cell("English")}), Row({Cell("bare"), Cell(""), Cell("B")})}));
    EXPECT_TRUE(table.LoadTextsOds("bare.txt"));
    EXPECT_EQ(TextOf(table, "bare"), "B");

    // The script's entry fills the program's table the same way.
    WriteFile("script.xml", Workbook({{"id", "", "English"}, {"text.table.script", "", "Through LoadText"}}));
    Core::LoadText("script.xml");
    EXPECT_EQ(Core::GetTextTable().GetText("text.table.script")->GetSource(), "Through LoadText");

    // Neither file: both readers fail quietly.
    EXPECT_FALSE(table.LoadTextsOds("none.xml"));
    EXPECT_FALSE(table.LoadTextsXml("none.xml"));
}

TEST_F(TextTableTest, ReportsUnknownLanguageDuplicatesAndMissingIds)
{
    LogCapture log;
    WriteZip("dup.ods", {{"content.xml", Content({Row({Cell("id"), Cell(""), Cell("English")}),
                                                  Row({Cell("k"), Cell(""), Cell("first")}),
                                                  Row({Cell("k"), Cell(""), Cell("second")})})}});
    Core::TextTable table;
    ASSERT_TRUE(table.LoadTextsOds("dup.ods"));
    EXPECT_EQ(TextOf(table, "k"), "first");
    EXPECT_NE(log.Text().find("Text resource 'k' already loaded"), std::string::npos);

    // A later table cannot replace a loaded text either.
    WriteFile("dup.xml", Workbook({{"id", "", "English"}, {"k", "", "third"}}));
    ASSERT_TRUE(table.LoadTextsXml("dup.xml"));
    EXPECT_EQ(TextOf(table, "k"), "first");

    SetLanguage("Klingon");
    EXPECT_FALSE(table.LoadTextsOds("dup.ods"));
    EXPECT_FALSE(table.LoadTextsXml("dup.xml"));
    const std::string text = log.Text();
    std::size_t first = text.find("Unknown language Klingon");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("Unknown language Klingon", first + 1), std::string::npos);

    // A missing id is reported at every request and answers the empty text.
    TText* missing = table.GetText("nowhere");
    EXPECT_EQ(missing, &table.emptyText);
    EXPECT_EQ(missing->GetText(), "");
    table.GetText("nowhere");
    const std::string after = log.Text();
    first = after.find("Not found text: nowhere");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(after.find("Not found text: nowhere", first + 1), std::string::npos);
}

TEST_F(TextTableTest, DamagedArchivesAndDocumentsFailWithoutLoading)
{
    const std::string good = Content({Row({Cell("id"), Cell(""), Cell("English")}), Row({Cell("x"), Cell(""), Cell("X")})});
    WriteFile("garbage.ods", std::string("PK\x03\x04") + " this is not really a zip archive");
    WriteZip("nocontent.ods", {{"styles.xml", good}});
    WriteZip("notable.ods", {{"content.xml", "<office:document-content><office:body/></office:document-content>"}});
    WriteZip("wrongroot.ods", {{"content.xml", "<root/>"}});
    WriteZip("noheader.ods", {{"content.xml", "<office:document-content><office:body><office:spreadsheet>"
                                               "<table:table/></office:spreadsheet></office:body>"
                                               "</office:document-content>"}});
    // A stored member whose bytes were changed after its check sum was written.
    WriteZip("badcrc.ods", {{"content.xml", good}}, true);
    {
        std::string bytes = filestest::ReadText("badcrc.ods");
        const std::size_t at = bytes.find("<table:table-row>");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 1] = 'T';
        WriteFile("badcrc.ods", bytes);
    }
    WriteFile("empty.ods", "");

    for (const char* name : {"garbage.ods", "nocontent.ods", "notable.ods", "wrongroot.ods", "noheader.ods",
                             "badcrc.ods", "empty.ods"}) {
        Core::TextTable table;
        EXPECT_FALSE(table.LoadTextsOds(name)) << name;
        EXPECT_TRUE(table.texts.empty()) << name;
    }

    // Workbooks without a sheet, a table or a header row.
    WriteFile("nosheet.xml", "<Workbook/>");
    WriteFile("notable.xml", "<Workbook><Worksheet/></Workbook>");
    WriteFile("norow.xml", "<Workbook><Worksheet><Table/></Worksheet></Workbook>");
    for (const char* name : {"nosheet.xml", "notable.xml", "norow.xml"}) {
        Core::TextTable table;
        EXPECT_FALSE(table.LoadTextsXml(name)) << name;
    }
    // An unprefixed sheet is read too.
    WriteFile("plain.xml", "<Workbook><Worksheet><Table><Row><Cell/><Cell/><Cell><Data>English</Data></Cell></Row>"
                           "<Row><Cell><Data>p</Data></Cell><Cell/><Cell><Data>P</Data></Cell></Row>"
                           "</Table></Worksheet></Workbook>");
    Core::TextTable table;
    EXPECT_TRUE(table.LoadTextsXml("plain.xml"));
    EXPECT_EQ(TextOf(table, "p"), "P");
}

TEST_F(TextTableTest, MalformedXmlRaisesTheParserError)
{
    // The parser's error reaches the caller (the script that asked for the
    // table) instead of an empty table passing for success.
    WriteZip("broken.ods", {{"content.xml", "<office:document-content><office:body>"}});
    WriteFile("broken.xml", "<Workbook><Worksheet>");
    Core::TextTable table;
    EXPECT_THROW(table.LoadTextsOds("broken.ods"), rapidxml::parse_error);
    EXPECT_THROW(table.LoadTextsXml("broken.xml"), rapidxml::parse_error);
}

TEST_F(TextTableTest, TheGameTableHasEveryLanguage)
{
    const std::string file = std::string(HM_SOURCE_DIR) + "/content/text/Texts.xml";
    const char* const play[][2] = {{"English", "Play"}, {"German", "Spielen"}, {"French", "Jouer"}};
    for (const auto& language : play) {
        SetLanguage(language[0]);
        Core::TextTable table;
        ASSERT_TRUE(table.LoadTextsOds(file)) << language[0];
        EXPECT_EQ(table.texts.size(), 11u);
        EXPECT_EQ(TextOf(table, "MenuPlay"), language[1]);
        EXPECT_EQ(table.texts["AskQuit"]->lines.size(), 2u) << language[0];
        EXPECT_TRUE(table.texts["Coins"]->HasVariables());
        EXPECT_FALSE(table.texts["Harvest"]->IsEmpty());
    }
}

}  // namespace
