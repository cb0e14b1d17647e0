// Game variables: prefix dispatch, typed global access, and DataElem
// elements written and read back.
#include "core/GameInfo.h"
#include "render/TextTable.h"
#include "tests/support/MapGameInfo.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

using TestGameInfo = testsupport::MapGameInfo;

// The inner block matters: the instance must be destroyed before the second check, which shows
// that the global pointer is set on construction and is null again after destruction.
TEST(TextGameInfo, ConstructorRecordsTheInstance)
{
    {
        TestGameInfo info;
        EXPECT_EQ(gameInfoInstance, &info);
    }
    EXPECT_EQ(gameInfoInstance, nullptr);
}

// A "global:", "local:", "temp:" or "const:" prefix picks the store and is cut from the key. A
// name without one lands among the temporaries, so "plain" and "temp:plain" reach the same
// element.
TEST(TextGameInfo, PrefixChoosesTheStore)
{
    TestGameInfo info;
    info.setString("global:g", "G");
    info.setString("local:l", "L");
    info.setString("temp:t", "T");
    info.setString("plain", "P");
    info.setString("const:c", "C");
    // The constant is put straight into the map, since setString with a "const:" name stores
    // nothing.
    info.consts["k"].setString("K");

    EXPECT_EQ(info.globals["g"].stringValue, "G");
    EXPECT_EQ(info.globals["g"].kind, DataElem::String);
    EXPECT_EQ(info.locals["l"], "L");
    EXPECT_EQ(info.temps["t"].stringValue, "T");
    EXPECT_EQ(info.temps["plain"].stringValue, "P");
    // Looked up with find, because indexing would create the very entry whose absence is checked.
    EXPECT_TRUE(info.consts.find("c") == info.consts.end());

    EXPECT_EQ(info.getValueText("global:g", "d"), "G");
    EXPECT_EQ(info.getValueText("local:l", "d"), "L");
    EXPECT_EQ(info.getValueText("local:none", "d"), "d");
    EXPECT_EQ(info.getValueText("temp:plain", "d"), "P");  // plain names are temporary
    EXPECT_EQ(info.getValueText("plain", "d"), "P");
    EXPECT_EQ(info.getValueText("const:k", "d"), "K");
    EXPECT_EQ(info.getValueText("const:c", "d"), "d");
    EXPECT_EQ(info.getValueText("global:absent", "d"), "d");
    // Prefixes count only at the start and are case-sensitive.
    info.setString("Global:x", "case");
    // The prefix stands in the middle here, so the whole name, colon included, becomes the key of
    // a temporary.
    info.setString("a global:y", "middle");
    EXPECT_EQ(info.temps["Global:x"].stringValue, "case");
    EXPECT_EQ(info.temps["a global:y"].stringValue, "middle");
    EXPECT_FALSE(info.hasGlobal("x"));
}

// An element keeps a separate field for each type. A setter changes its own field and the kind,
// while a typed getter reads its field whatever the kind is. The default is returned only when the
// name is absent.
TEST(TextGameInfo, TypedAccessReadsTheFieldNotAConversion)
{
    TestGameInfo info;
    info.setGlobalInt("n", 5);
    EXPECT_EQ(info.getGlobalInt("n", 0), 5);
    EXPECT_EQ(info.getValueText("global:n", "d"), "");  // the (empty) string field
    info.setGlobalString("n", "text");
    EXPECT_EQ(info.getGlobalInt("n", 0), 5);  // the int field keeps its value
    EXPECT_EQ(info.globals["n"].kind, DataElem::String);
    info.setGlobalBool("b", true);
    EXPECT_TRUE(info.getBool("b"));
    EXPECT_FALSE(info.getBool("absent"));
    EXPECT_TRUE(info.getGlobalBool("absent", true));
    EXPECT_EQ(info.getGlobalInt("absent", 7), 7);
    EXPECT_FLOAT_EQ(info.getGlobalFloat("absent", 1.5f), 1.5f);
    // "b" exists as a bool, so its untouched float field answers 0 and the default 1.5 is not
    // used.
    EXPECT_FLOAT_EQ(info.getGlobalFloat("b", 1.5f), 0.0f);
    EXPECT_EQ(info.getGlobalText("n", "d"), "text");
}

// setString marks texts that contain variables as dirty, and Relayout then puts the current values
// in. Texts without variables are left alone.
TEST(TextGameInfo, SetStringRefreshesTextsWithVariables)
{
    TestGameInfo info;
    TText shown("", "Coins: #temp:coins#");
    TText plain("", "No variables");
    ASSERT_TRUE(shown.HasVariables());
    ASSERT_FALSE(shown.IsDirty());

    // Even a change that stores nothing lays the texts out again.
    info.setString("const:coins", "3");
    EXPECT_TRUE(shown.IsDirty());
    EXPECT_FALSE(plain.IsDirty());

    info.setString("coins", "12");
    // The bare name "coins" was stored as a temporary, so "#temp:coins#" becomes 12. The dirty
    // flag is down again after this, which the last check relies on to show that setGlobalInt does
    // not raise it.
    shown.Relayout();
    EXPECT_EQ(shown.GetText(), "Coins: 12");

    // The typed setters do not.
    info.setGlobalInt("coins", 1);
    EXPECT_FALSE(shown.IsDirty());
}

// Stream printing leaves out indentation and line breaks, so a whole element can be compared with
// one string literal.
std::string Print(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    element.Accept(&printer);
    return printer.CStr();
}

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal. Copying the bytes avoids
// reading a float through a pointer of another type.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The elements go through printed text and a fresh parse, not just through the element tree, so
// escaping and number formatting are tested as well.
TEST(TextGameInfo, DataElemsRoundTripEveryTypeExactly)
{
    DataElemMap written;
    // The lowest int has no positive counterpart, so code that read the digits first and negated
    // afterwards would overflow.
    written["i"].setInt(std::numeric_limits<int>::min());
    written["s"].setString("a \"quoted\" <text> & more");
    written["b0"].setBool(false);
    written["b1"].setBool(true);
    written["p"].setPoint(IPoint(-3, 40000));
    written["r"].setRect(IRect(1, -2, 300, 4));
    // Indexing alone creates an element of kind None, which must survive the trip too.
    written["none"];
    // These values are hard to carry as decimal text: 0.1 and 1/3 have no exact binary form,
    // 16777217 rounds to 16777216 as a float, and 1.0e-45f is the smallest denormal. Too few
    // printed digits would change the bits of some of them.
    const float floats[] = {0.1f,        1.0f / 3.0f, 16777217.0f, -0.0f,     FLT_MAX, FLT_MIN,
                            1.0e-45f,    123456.789f, -2.5e-7f,    3.14159274f, 1.0e20f, 0.0f};
    for (std::size_t i = 0; i < sizeof floats / sizeof floats[0]; ++i)
        written["f" + std::to_string(i)].setFloat(floats[i]);

    TiXmlElement root("Player");
    WriteDataElems(&root, written);
    TiXmlDocument doc;
    doc.Parse(Print(root).c_str());
    ASSERT_FALSE(doc.Error());

    DataElemMap read;
    ReadDataElems(doc.RootElement(), read);
    // The sizes are compared before the loop, because indexing the read map below inserts a None
    // element for a missing name and would hide the loss of "none".
    ASSERT_EQ(read.size(), written.size());
    for (const auto& entry : written) {
        const DataElem& a = entry.second;
        const DataElem& b = read[entry.first];
        EXPECT_EQ(b.kind, a.kind) << entry.first;
        switch (a.kind) {
        case DataElem::Int: EXPECT_EQ(b.intValue, a.intValue); break;
        case DataElem::Float: EXPECT_EQ(Bits(b.floatValue), Bits(a.floatValue)) << entry.first; break;
        case DataElem::String: EXPECT_EQ(b.stringValue, a.stringValue); break;
        case DataElem::Bool: EXPECT_EQ(b.boolValue, a.boolValue); break;
        case DataElem::Point:
            EXPECT_EQ(b.pointValue.x, a.pointValue.x);
            EXPECT_EQ(b.pointValue.y, a.pointValue.y);
            break;
        case DataElem::Rect:
            EXPECT_EQ(b.rectValue.x, a.rectValue.x);
            EXPECT_EQ(b.rectValue.y, a.rectValue.y);
            EXPECT_EQ(b.rectValue.width, a.rectValue.width);
            EXPECT_EQ(b.rectValue.height, a.rectValue.height);
            break;
        // None carries no value, so the kind check above is enough.
        default: break;
        }
    }
}

TEST(TextGameInfo, DataElemXmlForm)
{
    DataElemMap elems;
    // The names are added in the order b, r, n, f, so the expected b, f, n, r shows that the
    // output follows the map's sorting and not the order of insertion.
    elems["b"].setBool(true);
    elems["r"].setRect(IRect(1, 2, 3, 4));
    elems["n"];
    elems["f"].setFloat(0.5f);
    TiXmlElement root("G");
    WriteDataElems(&root, elems);
    // Name order, attributes in the order name, type, values.
    EXPECT_EQ(Print(root), "<G><DataElem name=\"b\" type=\"bool\" value=\"1\" />"
                           "<DataElem name=\"f\" type=\"float\" value=\"0.5\" />"
                           "<DataElem name=\"n\" type=\"none\" />"
                           "<DataElem name=\"r\" type=\"rect\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" /></G>");
}

// Reading is lenient: an unknown type, a missing value or an unreadable number still gives an
// element, while a child without a name or with another tag is passed over.
TEST(TextGameInfo, ReadingDataElems)
{
    TiXmlDocument doc;
    doc.Parse("<G>"
              "<DataElem name=\"t\" type=\"bool\" value=\"True\"/>"
              "<DataElem name=\"one\" type=\"bool\" value=\"1\"/>"
              "<DataElem name=\"u\" type=\"mystery\" value=\"5\"/>"
              "<DataElem name=\"m\" type=\"int\"/>"
              "<DataElem name=\"bad\" type=\"float\" value=\"abc\"/>"
              "<DataElem type=\"int\" value=\"9\"/>"
              "<DataElem name=\"twice\" type=\"int\" value=\"1\"/>"
              "<DataElem name=\"twice\" type=\"string\" value=\"second\"/>"
              "<Other name=\"skip\" type=\"int\" value=\"2\"/>"
              "</G>");
    TestGameInfo info;
    // Set beforehand so that the read has something to remove.
    info.setGlobalInt("old", 3);
    info.ReadGlobals(doc.RootElement());
    EXPECT_FALSE(info.hasGlobal("old"));  // reading replaces the store
    EXPECT_FALSE(info.getGlobalBool("t", true));  // only "true" and "1" are true
    EXPECT_TRUE(info.getGlobalBool("one", false));
    // The unknown type keeps its name in the store but gets no value, although the XML gives 5.
    EXPECT_EQ(info.globals["u"].kind, DataElem::None);
    EXPECT_EQ(info.globals["m"].kind, DataElem::Int);
    // The element exists without a value attribute, so its int field is 0 and the default 7 does
    // not apply.
    EXPECT_EQ(info.getGlobalInt("m", 7), 0);
    EXPECT_FLOAT_EQ(info.getGlobalFloat("bad", 7.0f), 0.0f);
    // For a repeated name the later element wins, in kind as well as in value.
    EXPECT_EQ(info.globals["twice"].kind, DataElem::String);
    EXPECT_EQ(info.getGlobalText("twice", ""), "second");
    EXPECT_FALSE(info.hasGlobal(""));  // an element without a name is skipped
    EXPECT_FALSE(info.hasGlobal("skip"));
    // The six are t, one, u, m, bad and twice. The old global, the nameless element and the
    // "Other" child are not among them.
    EXPECT_EQ(info.globals.size(), 6u);

    TiXmlElement out("G");
    info.WriteGlobals(&out);
    int count = 0;
    for (TiXmlElement* e = out.FirstChildElement("DataElem"); e; e = e->NextSiblingElement("DataElem"))
        ++count;
    // Each stored element is written, including "u" with its kind None, so a save does not drop
    // names whose type was not understood.
    EXPECT_EQ(count, 6);
}

}  // namespace
