// XML documents through the file layer and the attribute readers.
#include "FilesTestUtil.h"

#include "core/File.h"
#include "core/Xml.h"

using namespace filestest;

namespace {

// Checks how XML text gets from a pack or the disk into a document, how failures are reported, and
// how attributes turn into typed values. AddXmlPack fills the process-wide PackedFiles instance,
// while disk files are written under a ScratchFolder, so a test can offer both sources for one
// name. LogCapture watches the log and BoxCapture the error boxes, the latter through the shared
// shownBoxes list. Both have to be alive before the load they watch.
void AddXmlPack()
{
    // The static initialiser runs once per process, so repeated calls do not add the pack again.
    // The result is kept, and each later call still checks it.
    static bool added = [] {
        const std::string tar = MakeTar({
            {"hmxmltest/both.xml", "<Root from=\"pack\"/>"},
            {"hmxmltest/crlf.xml", "<Root>\r\n<A/>\r\n</Root>"},
            {"hmxmltest/empty.xml", ""},
        });
        return PackedFiles::Instance().AddTarBytes("hmxmltest.tar", Bytes(tar), tar.size());
    }();
    ASSERT_TRUE(added);
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// RecordBox gets no context argument, so the list lives outside the tests. BoxCapture empties it
// on construction, which keeps boxes of an earlier test out of the counts.
std::vector<std::pair<std::string, std::string>> shownBoxes;

void RecordBox(const std::string& caption, const std::string& text)
{
    shownBoxes.emplace_back(caption, text);
}

// Records the error boxes shown during a test.
struct BoxCapture {
    BoxCapture()
    {
        shownBoxes.clear();
        previous = GetErrorBoxHook();
        SetErrorBoxHook(RecordBox);
    }
    // Puts back the hook found at construction, so later tests don't go on recording.
    ~BoxCapture() { SetErrorBoxHook(previous); }
    ErrorBoxHook previous;
};

}  // namespace

TEST(FilesXml, PackComesBeforeDisk)
{
    AddXmlPack();
    ScratchFolder scratch;
    // The same path exists in the pack; the value of "from" tells which of the two was read.
    WriteFile("hmxmltest/both.xml", "<Root from=\"disk\"/>");
    WriteFile("HMXmlTest/Disk.XML", "<Root>\r\n<Item a=\"x\"/>\r\n</Root>");
    WriteFile("hmxmltest/empty.xml", "<Root from=\"disk\"/>");

    Xml::TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("HMXMLTEST\\Both.xml"));
    EXPECT_EQ(GetXmlAttributeString(doc.RootElement(), "from"), "pack");
    // The document keeps the path exactly as the caller spelled it, with its case and backslash.
    EXPECT_EQ(std::string(doc.Value()), "HMXMLTEST\\Both.xml");

    // A member of size 0 counts as absent: the disk file is read.
    ASSERT_TRUE(doc.LoadFile("hmxmltest/empty.xml"));
    EXPECT_EQ(GetXmlAttributeString(doc.RootElement(), "from"), "disk");

    // Disk names are case-free; the disk text loses its CRs as text mode gives it.
    ASSERT_TRUE(doc.LoadFile("hmxmltest\\disk.xml"));
    EXPECT_EQ(GetXmlAttributeString(doc.RootElement()->FirstChildElement("Item"), "a"), "x");
    // This file exists only in the pack, so here the CRLF line ends come from pack bytes.
    ASSERT_TRUE(doc.LoadFile("hmxmltest/crlf.xml"));
    EXPECT_NE(doc.RootElement()->FirstChildElement("A"), nullptr);
}

TEST(FilesXml, FailuresAreReportedOnce)
{
    ScratchFolder scratch;
    WriteFile("bad.xml", "<Root><Open></Root>");
    WriteFile("zero.xml", "");
    BoxCapture boxes;
    {
        LogCapture log;
        Xml::TiXmlDocument doc;
        EXPECT_FALSE(doc.LoadFile("missing.xml"));
        // A missing file is not a parse error: LoadFile returns false, but the document stays
        // empty and without an error state.
        EXPECT_FALSE(doc.Error());
        EXPECT_EQ(doc.FirstChild(), nullptr);
        EXPECT_EQ(Count(log.Text(), "File not found"), 1);
        EXPECT_NE(log.Text().find("missing.xml"), std::string::npos);
    }
    // The list runs on through the three blocks: one box after the missing file, two after the bad
    // one, and still two after the empty one.
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], std::make_pair(std::string("File not found"), std::string("missing.xml")));
    {
        LogCapture log;
        Xml::TiXmlDocument doc;
        EXPECT_FALSE(doc.LoadFile("bad.xml"));
        EXPECT_TRUE(doc.Error());
        // Row numbers start at 1 once the parser has found a position, so 0 would mean that the
        // place was lost.
        EXPECT_GT(doc.ErrorRow(), 0);
        EXPECT_EQ(Count(log.Text(), "bad.xml: Error while parsing XML-file"), 1);
    }
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[1].first, "XML");
    {
        LogCapture log;
        Xml::TiXmlDocument doc;
        EXPECT_FALSE(doc.LoadFile("zero.xml"));  // an empty file: no message
        EXPECT_EQ(log.Text().find("zero.xml"), std::string::npos);
    }
    EXPECT_EQ(shownBoxes.size(), 2u);
}

// Nesting deeper than any content is refused before a parser goes down it.
TEST(FilesXml, DeepNestingIsRefusedBeforeParsing)
{
    // nested(2, "<a>", "</a>") gives "<a><a></a></a>". An empty close leaves the elements open,
    // and a self-closing open tag gives a row of siblings.
    auto nested = [](int levels, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    // The messages expected below spell out 256, so a change of this constant has to be matched
    // there.
    const int limit = Xml::kMaxNesting;
    // Depth has to count open elements, not tags: 2000 siblings never get deeper than 2. Tags
    // inside comments, CDATA and processing instructions don't count, and a "/>" or ">" inside a
    // quoted value must not end the tag.
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"at the limit", nested(limit, "<a>", "</a>"), true},
        {"one deeper", nested(limit + 1, "<a>", "</a>"), false},
        {"never closed", nested(limit + 1, "<a>", ""), false},
        {"siblings", "<r>" + nested(1000, "<a/>", "") + nested(1000, "<b></b>", "") + "</r>", true},
        {"attribute values", nested(limit + 1, "<a t=\"/>\" u='>' v = \"x\">", "</a>"), false},
        {"empty elements with attributes", "<r>" + nested(1000, "<a t=\"x\" />", "") + "</r>", true},
        {"comments", "<r><!--" + nested(1000, "<a>", "") + "--></r>", true},
        {"CDATA", "<r><![CDATA[" + nested(1000, "<a>", "") + "]]></r>", true},
        {"declarations", "<?xml version=\"1.0\"?><!DOCTYPE r><r><?pi <a><a>?></r>", true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // The return value and the log line go together: the line appears exactly when the text is
        // refused.
        EXPECT_EQ(Xml::CheckNesting(c.text.data(), c.text.size(), "case.xml"), c.read) << c.what;
        EXPECT_EQ(log.Text().find("case.xml: elements nested more than 256 deep; the file is not read") !=
                      std::string::npos,
                  !c.read)
            << c.what;
    }

    // A well-formed document of 100 000 levels is refused at once, with the
    // document in an error state.
    ScratchFolder scratch;
    WriteFile("deep.xml", nested(100000, "<a>", "</a>"));
    BoxCapture boxes;
    LogCapture log;
    Xml::TiXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile("deep.xml"));
    EXPECT_TRUE(doc.Error());
    EXPECT_EQ(doc.FirstChild(), nullptr);
    EXPECT_EQ(Count(log.Text(), "deep.xml: elements nested more than 256 deep"), 1);
    // Unlike the parse error of bad.xml, a refusal for depth goes to the log without an error box.
    EXPECT_TRUE(shownBoxes.empty());
}

TEST(FilesXml, AttributeReaders)
{
    TiXmlDocument doc;
    doc.Parse("<E t='true' T='True' one='1' yes='yes' px='12px' word='px' f='2.5' neg='-3'/>");
    const TiXmlElement* e = doc.RootElement();
    ASSERT_NE(e, nullptr);

    EXPECT_EQ(GetXmlAttributeString(e, "px"), "12px");
    EXPECT_EQ(GetXmlAttributeString(e, "none"), "");
    // This reader takes only the exact text "true"; even "1" gives false, unlike ReadBoolAttribute
    // below.
    for (const char* name : {"T", "one", "yes", "none"}) EXPECT_FALSE(GetXmlBoolAttribute(e, name)) << name;
    EXPECT_TRUE(GetXmlBoolAttribute(e, "t"));

    struct BoolCase {
        const char* name;
        bool present, value;
    };
    for (const BoolCase& c : {BoolCase{"t", true, true}, BoolCase{"one", true, true}, BoolCase{"T", true, false},
                              BoolCase{"yes", true, false}, BoolCase{"none", false, true}}) {
        // Starts as true so that both effects show: "T" and "yes" are present and overwrite it
        // with false, while the absent attribute leaves it alone. The return value tells presence,
        // not the value read.
        bool out = true;
        EXPECT_EQ(ReadBoolAttribute(e, c.name, out), c.present) << c.name;
        EXPECT_EQ(out, c.value) << c.name;
    }

    int i = 77;
    // Leading digits are enough, so "12px" gives 12. Text without a number still counts as present
    // and gives 0, so true does not mean that a number was found.
    EXPECT_TRUE(ReadIntAttribute(e, "px", i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(ReadIntAttribute(e, "word", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(ReadIntAttribute(e, "neg", i));
    EXPECT_EQ(i, -3);
    i = 77;
    EXPECT_FALSE(ReadIntAttribute(e, "none", i));
    EXPECT_EQ(i, 77);

    float f = 9.f;
    EXPECT_TRUE(ReadFloatAttribute(e, "f", f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_TRUE(ReadFloatAttribute(e, "word", f));
    EXPECT_EQ(f, 0.f);
    // Set again because the "word" read left 0, which would hide whether an absent attribute
    // changes the value.
    f = 9.f;
    EXPECT_FALSE(ReadFloatAttribute(e, "none", f));
    EXPECT_EQ(f, 9.f);
}
