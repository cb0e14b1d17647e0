/*
 * Checks the named-value store through its public face: typed setters put a type name and a text
 * into an entry, and getters convert that text back to whatever type is asked for. Each test
 * builds its own store and judges it by getter results, by the entry map from GetEntries, or both.
 * The XML tests either save a store, print the tree and parse it again, or load hand-written
 * elements with faults in them. The locale test changes a process-wide setting and has to put it
 * back, and the last test reads the captured log.
 */
#include "base/MyDataStore.h"

#include "../core/FilesTestUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <string>

namespace {

TEST(DataStore, GettersAnswerDefaultsAndNeverCreate)
{
    // One missing name is used for all the getters, so the last two checks cover them together: a
    // getter that inserted its default would leave an entry behind.
    MyDataStore store;
    EXPECT_EQ(store.getInt("n", 7), 7);
    EXPECT_FLOAT_EQ(store.getFloat("n", 1.5f), 1.5f);
    EXPECT_TRUE(store.getBool("n", true));
    EXPECT_EQ(store.getString("n", "d"), "d");
    EXPECT_EQ(store.getSizeArray("n"), 0);
    EXPECT_EQ(store.getArrayElem("n", 0), "");
    EXPECT_FALSE(store.hasValue("n"));
    EXPECT_TRUE(store.GetEntries().empty());
}

// What each setter stores, and how every getter reads it back.
TEST(DataStore, ValueFormsReadThroughEveryGetter)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(MyDataStore&);
        const char* type;
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // The rows fix the conversion rules. Only the texts "1" and "true" read as true, so int 5 and
    // "TRUE" are false. Numbers are read from the front of the text: "42abc" gives 42, "2.5" as
    // int gives 2, and "yes" gives 0. Floats keep six significant digits, so 3.14159265f is stored
    // as "3.14159".
    const Case cases[] = {
        {"bool true", [](MyDataStore& s) { s.setBool("v", true); }, "bool", "1", 1, 1.0f, true},
        {"bool false", [](MyDataStore& s) { s.setBool("v", false); }, "bool", "0", 0, 0.0f, false},
        {"int", [](MyDataStore& s) { s.setInt("v", 5); }, "int", "5", 5, 5.0f, false},
        {"negative int", [](MyDataStore& s) { s.setInt("v", -12); }, "int", "-12", -12, -12.0f, false},
        {"float", [](MyDataStore& s) { s.setFloat("v", 2.5f); }, "float", "2.5", 2, 2.5f, false},
        {"float six digits", [](MyDataStore& s) { s.setFloat("v", 3.14159265f); }, "float", "3.14159", 3, 3.14159f,
         false},
        {"string true", [](MyDataStore& s) { s.setString("v", "true"); }, "string", "true", 0, 0.0f, true},
        {"string 1", [](MyDataStore& s) { s.setString("v", "1"); }, "string", "1", 1, 1.0f, true},
        {"string yes", [](MyDataStore& s) { s.setString("v", "yes"); }, "string", "yes", 0, 0.0f, false},
        {"string TRUE", [](MyDataStore& s) { s.setString("v", "TRUE"); }, "string", "TRUE", 0, 0.0f, false},
        {"number prefix", [](MyDataStore& s) { s.setString("v", "42abc"); }, "string", "42abc", 42, 42.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyDataStore store;
        c.set(store);
        const MyDataStore::Entry& entry = store.GetEntries().at("v");
        EXPECT_EQ(entry.type, c.type);
        EXPECT_EQ(store.getString("v", "x"), c.text);
        // The defaults differ from the expected results: 99 is in no row, and the bool default is
        // the opposite of the wanted value. A getter that fell back on its default would fail
        // here.
        EXPECT_EQ(store.getInt("v", 99), c.asInt);
        EXPECT_FLOAT_EQ(store.getFloat("v", 99.0f), c.asFloat);
        EXPECT_EQ(store.getBool("v", !c.asBool), c.asBool);
    }
}

TEST(DataStore, FloatsAreWrittenWithADotWhateverTheLocale)
{
    // With a null locale, setlocale only reports the current one. The name is copied because a
    // later setlocale call may overwrite the returned buffer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "de_DE.UTF-8")) << "run tools/setup.sh to make the test locale";
    MyDataStore store;
    // German writes a decimal comma. Formatting that followed the locale would store "0,25", and
    // parsing that followed it would stop at the dot of "1.75" and give 1.
    store.setFloat("v", 0.25f);
    store.setString("w", "1.75");
    EXPECT_EQ(store.getString("v", ""), "0.25");
    EXPECT_FLOAT_EQ(store.getFloat("w", 0.0f), 1.75f);
    // The locale belongs to the whole process, so later tests would inherit it. The checks above
    // are EXPECTs, so a failure still reaches this line.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(DataStore, ListsKeepTypeAndValueAndSettersDropThem)
{
    MyDataStore store;
    store.setInt("n", 4);
    // Adding elements to an existing value leaves its type and text alone, so one entry can hold
    // int 4 and a list of two.
    store.addArrayElem("n", "a");
    store.addArrayElem("n", "b");
    EXPECT_EQ(store.GetEntries().at("n").type, "int");
    EXPECT_EQ(store.getInt("n", 0), 4);
    EXPECT_EQ(store.getSizeArray("n"), 2);
    EXPECT_EQ(store.getArrayElem("n", 1), "b");
    EXPECT_EQ(store.getArrayElem("n", 2), "");
    EXPECT_EQ(store.getArrayElem("n", -1), "");

    store.clearArray("n");
    EXPECT_EQ(store.getSizeArray("n"), 0);
    EXPECT_EQ(store.getInt("n", 0), 4);

    store.addArrayElem("list", "x");
    EXPECT_EQ(store.GetEntries().at("list"), (MyDataStore::Entry{"vector", "", {"x"}}));

    store.setInt("list", 1);
    EXPECT_EQ(store.getSizeArray("list"), 0);

    // Clearing a list under an unknown name must not create an entry.
    store.clearArray("missing");
    EXPECT_FALSE(store.hasValue("missing"));
}

TEST(DataStore, SaveAndLoadGiveEqualEntries)
{
    MyDataStore store;
    store.setBool("b", true);
    store.setFloat("f", -0.5f);
    // Quotes, angle brackets and the ampersand have to be escaped on saving and restored on
    // parsing.
    store.setString("s", "a \"quoted\" <text> & more");
    store.addArrayElem("list", "one");
    // An empty element counts as an element and must keep its place between the other two.
    store.addArrayElem("list", "");
    store.addArrayElem("list", "three");

    TiXmlElement parent("Player");
    store.Save(&parent);
    // A value without elements has no list element.
    const TiXmlElement* first = parent.FirstChildElement("DataElem");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("name"), "b");
    EXPECT_EQ(first->FirstChildElement("Vector"), nullptr);

    // Through text, as the profile file holds it.
    TiXmlPrinter printer;
    parent.Accept(&printer);
    TiXmlDocument doc;
    doc.Parse(printer.CStr());
    ASSERT_FALSE(doc.Error());

    MyDataStore loaded;
    // Load replaces what the store held; if it merged, this entry would make the comparison below
    // fail.
    loaded.setInt("stale", 1);
    loaded.Load(doc.RootElement());
    EXPECT_EQ(loaded.GetEntries(), store.GetEntries());
}

TEST(DataStore, LoadKeepsTheFirstOfANameAndSkipsIncompleteElements)
{
    TiXmlDocument doc;
    doc.Parse(R"(<p>
        <DataElem name="a" type="int" value="1"/>
        <DataElem name="a" type="int" value="2"/>
        <DataElem name="noType" value="3"/>
        <DataElem type="int" value="4"/>
        <DataElem name="noValue" type="int"/>
        <DataElem name="list" type="vector" value=""><Vector><value val="x"/><value/><value val="y"/></Vector></DataElem>
    </p>)");
    ASSERT_FALSE(doc.Error());
    MyDataStore store;
    store.Load(doc.RootElement());
    EXPECT_EQ(store.getInt("a", 0), 1);
    EXPECT_FALSE(store.hasValue("noType"));
    EXPECT_FALSE(store.hasValue("noValue"));
    // Only "a" and "list" remain. The count is what catches the element without a name, which
    // could not be looked up.
    EXPECT_EQ(store.GetEntries().size(), 2u);
    EXPECT_EQ(store.GetEntries().at("list").elements, (std::vector<std::string>{"x", "y"}));
}

// A value whose text does not fit its type still reads (as 0, or false), and
// its text stays; the log names it.
TEST(DataStore, AValueOfTheWrongTypeIsLoggedWithItsName)
{
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    TiXmlDocument doc;
    doc.Parse(R"(<p>
        <DataElem name="Cash" type="int" value="lots"/>
        <DataElem name="Rain" type="float" value="heavy"/>
        <DataElem name="Hints" type="bool" value="yes"/>
        <DataElem name="Level" type="int" value=" 12 "/>
        <DataElem name="Speed" type="float" value="2.5"/>
        <DataElem name="Sound" type="bool" value="true"/>
        <DataElem name="Name" type="string" value="lots"/>
        <DataElem name="List" type="vector" value=""/>
    </p>)");
    ASSERT_FALSE(doc.Error());
    MyDataStore store;
    store.Load(doc.RootElement());
    // The default 7 is for missing names; an entry with unreadable text gives 0.
    EXPECT_EQ(store.getInt("Cash", 7), 0);
    EXPECT_EQ(store.getString("Cash", ""), "lots");
    const std::string text = log.Text();
    for (const char* name : {"Cash of type int holds \"lots\"", "Rain of type float holds \"heavy\"",
                             "Hints of type bool holds \"yes\""})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
    // "Level" shows that blanks around a number are accepted. The search includes the "DataElem "
    // prefix because words like "Name" or "List" could stand elsewhere in the log.
    for (const char* name : {"Level", "Speed", "Sound", "Name", "List"})
        EXPECT_EQ(text.find(std::string("DataElem ") + name), std::string::npos) << name << "\n" << text;
}

} // namespace
