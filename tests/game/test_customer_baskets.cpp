// Customer baskets, the collector's counter and the developer basket editor.
#include "customers/BusketEditor.h"
#include "customers/CustomerBasket.h"
#include "customers/CustomerTable.h"
#include "base/GameInfo.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"

#include "app/ResourceManager.h"
#include "core/Message.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <rapidxml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestXml = testsupport::ParsedXml;

// Kind 3 stands at x = place * 10 + 1 in each row, so dividing x by 10 gives the place back;
// Places relies on this. The rows for places 4 and -1 and the vegetables 16 and -1 lie just
// outside the table, to show that Load reports and skips them instead of storing them.
const char* const kBasket = R"(<CustomerBusket name="7">
    <attributes textureBack="nothing_back" textureForw="nothing_front"/>
    <PosInBusket id="0"><fruit id="3" x="1" y="2" angle="10"/><fruit id="15" x="5" y="5" angle="0"/></PosInBusket>
    <PosInBusket id="1"><fruit id="3" x="11" y="12" angle="20"/><fruit id="16" x="0" y="0" angle="0"/></PosInBusket>
    <PosInBusket id="2"><fruit id="3" x="21" y="22" angle="30"/><fruit id="-1" x="0" y="0" angle="0"/></PosInBusket>
    <PosInBusket id="3"><fruit id="3" x="31" y="32" angle="40"/></PosInBusket>
    <PosInBusket id="4"><fruit id="3" x="41" y="42" angle="50"/></PosInBusket>
    <PosInBusket id="-1"><fruit id="3" x="51" y="52" angle="60"/></PosInBusket>
  </CustomerBusket>)";

// The order of the members matters. The empty resource manager and the log capture are built
// before the basket, and the basket is loaded in the constructor body, so its warnings land in the
// log. Destruction runs the other way round, so the basket goes while the empty manager is still
// installed.
class Basket : public ::testing::Test
{
protected:
    Basket() : xml(kBasket) { basket.Load(xml.Root()); }
    // The place each content entry came from, by its spot.
    std::vector<int> Places()
    {
        // Meaningful only while the basket holds kind 3: x of 1, 11 and 21 becomes 0, 1 and 2. The
        // entries stay in the order of the AddFruit calls, which lets the tests ask where the
        // newest one went.
        std::vector<int> places;
        for (const BasketFruit& fruit : basket.GetContents())
            places.push_back(fruit.position.x / 10);
        return places;
    }
    // An empty resource manager while the basket lives: earlier tests may
    // have registered chip pictures in the program's one.
    struct EmptyResources {
        // The member manager is already built when this body runs and still alive when the
        // destructor body runs, so the global pointer never refers to a dead manager.
        EmptyResources() { Core::SetResourceManager(&manager); }
        ~EmptyResources() { Core::SetResourceManager(&Core::ProgramResourceManager()); }
        Core::ResourceManagerImpl manager;
    } resources;
    filestest::LogCapture log;
    TestXml xml;
    CustomerBasket basket;
};

TEST_F(Basket, ReadsTheSpotsWithinTheTableOnly)
{
    EXPECT_EQ(basket.GetName(), "7");
    EXPECT_EQ(basket.GetSlot(0, 3).position, IPoint(1, 2));
    EXPECT_FLOAT_EQ(basket.GetSlot(2, 3).angle, 30.0f);
    EXPECT_EQ(basket.GetSlot(3, 3).position, IPoint(31, 32));  // the fourth row of the table
    EXPECT_EQ(basket.GetSlot(0, 15).position, IPoint(5, 5));
    // Loading a spot only fills the table; a slot is not visible until AddFruit puts a vegetable
    // in the contents.
    EXPECT_FALSE(basket.GetSlot(0, 3).visible);
    const std::string text = log.Text();
    EXPECT_NE(text.find("place 4 is not one of 0 to 3"), std::string::npos) << text;
    EXPECT_NE(text.find("place -1 is not one of 0 to 3"), std::string::npos);
    EXPECT_NE(text.find("vegetable 16 is not one of 0 to 15"), std::string::npos);
    EXPECT_NE(text.find("vegetable -1 is not one of 0 to 15"), std::string::npos);
    // Four rows are read, but only places 0 to 2 count as free. Place 3 keeps its spot without
    // being offered to AddFruit.
    EXPECT_EQ(basket.CountFreePlaces(), 3);
}

TEST_F(Basket, FillsFreePlacesLowestFirstAndForcedOnesIntoPlaceZeroOrOne)
{
    // AddFruit draws its place at random, so one seed could pass by luck. The checks below hold
    // for either draw, and forty seeds give both a fair chance to occur.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        basket.Clear();
        basket.AddFruit(3, false);
        ASSERT_LE(Places()[0], 1);  // three free: never the last
        basket.AddFruit(3, false);
        EXPECT_EQ(basket.CountFreePlaces(), 1);
        // Two free: the lower one.
        const int first = Places()[0];
        // With one of places 0 and 1 taken, places 0 and 2 or 1 and 2 are free. The lower one must
        // win, so a first place of 0 gives 1 and a first place of 1 gives 0.
        EXPECT_EQ(Places()[1], first == 0 ? 1 : 0);
        basket.AddFruit(3, false);
        EXPECT_EQ(Places()[2], 2);
        EXPECT_EQ(basket.CountFreePlaces(), 0);
        // With no free place an unforced vegetable is dropped, so the contents stay at three.
        basket.AddFruit(3, false);
        EXPECT_EQ(basket.GetContents().size(), 3u);
        // The forced flag adds a vegetable to a full basket. It shares place 0 or 1 with one
        // already there, so a place may appear twice in the contents and their size may exceed the
        // three places.
        basket.AddFruit(3, true);
        ASSERT_EQ(basket.GetContents().size(), 4u);
        EXPECT_LE(Places()[3], 1);
        for (const BasketFruit& fruit : basket.GetContents()) {
            EXPECT_TRUE(fruit.visible);
            // No Update has run since Clear, so each vegetable is still at the start of its
            // appearing: visible, but with a scale of zero.
            EXPECT_EQ(fruit.appearScale, 0.0f);
        }
    }
}

TEST_F(Basket, KindsWithoutASpotAreCountedWithoutAPicture)
{
    // The range crosses both ends of the table, since -1 and 16 to 20 have no column. Within it
    // only 3 and 15 were given a spot by the XML. The forced add must count the vegetable in each
    // of these cases, because the count does not depend on having somewhere to draw it.
    for (int kind = -1; kind <= 20; ++kind) {
        basket.Clear();
        basket.AddFruit(kind, true);
        ASSERT_EQ(basket.GetContents().size(), 1u) << kind;
        EXPECT_EQ(basket.GetContents()[0].picture, nullptr);  // no chip pictures are loaded here
        basket.Update(0.1f);
        basket.DrawFront();  // nothing to draw, nothing read past the table
    }
}

TEST(BasketOrder, TheMiddleVegetableIsDrawnLast)
{
    // The values follow 3 minus the distance from index n / 2, with whole-number division. For n =
    // 4 the middle is index 2, so the distances 2, 1, 0, 1 give 1, 2, 3, 2. The highest value is
    // drawn last and so lies on top.
    EXPECT_EQ(CustomerBasket::OrderValues(0), std::vector<int>{});
    EXPECT_EQ(CustomerBasket::OrderValues(1), std::vector<int>{3});
    EXPECT_EQ(CustomerBasket::OrderValues(2), (std::vector<int>{2, 3}));
    EXPECT_EQ(CustomerBasket::OrderValues(3), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(CustomerBasket::OrderValues(4), (std::vector<int>{1, 2, 3, 2}));
}

// ---------------------------------------------------------------------------

class Counter : public ::testing::Test
{
protected:
    Counter()
    {
        // The values are read from a local copy, since the callback gets a const reference. The
        // lambda holds the fixture pointer and appends to reports, so it may only run while the
        // fixture lives.
        counter.report = [this](const Message& message) {
            Message copy = message;
            reports.push_back({copy.getIntegerParam(), copy.getVariables().getInt("iter_count")});
            EXPECT_TRUE(message.is("CollectorAddVegetable"));
        };
    }
    // One report of the counter: count is the message's integer parameter, and step is how far the
    // count moved since the report before.
    struct Report
    {
        int count, step;
    };
    CollectorCounter counter;
    std::vector<Report> reports;
};

TEST_F(Counter, ReportsFiveSecondsAfterStartThenThreeSecondsAfterAChange)
{
    TestXml xml(R"(<c><table textureId="none" angle="5" x="1" y="2"/><chipsCount value="0" x="3" y="4" angle="0" font="f"/>
               <purchase value="3" x="5" y="6" angle="0"/></c>)");
    counter.Load(xml.Root());
    EXPECT_TRUE(counter.IsEnabled());
    // A negative count is clamped to zero rather than stored.
    counter.SetCount(-4);
    EXPECT_EQ(counter.GetCount(), 0);
    // 49 steps of 0.1 make 4.9 seconds, just short of the five; the next 0.2 brings the sum to
    // 5.1. Leaving a margin on both sides keeps the test free of rounding in the summed floats.
    for (int i = 0; i < 49; ++i)
        counter.Update(0.1f);
    EXPECT_TRUE(reports.empty());
    counter.Update(0.2f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].count, 0);
    EXPECT_EQ(reports[0].step, 0);  // nothing reported before

    // Setting the value it already has still starts a wait: 0.1 + 3.0 = 3.1 seconds later a second
    // report comes.
    counter.SetCount(0);
    counter.Update(0.1f);
    counter.Update(3.0f);
    ASSERT_EQ(reports.size(), 2u);
    reports.clear();
    // 2, 3 and 5 within a second: one report, three seconds after the first.
    counter.SetCount(2);
    // The wait runs from the first change and later ones do not restart it. 0.4 + 0.4 + 2.1 = 2.9
    // seconds gives no report and another 0.2 does, although the change to 5 is then only 2.3
    // seconds old.
    counter.Update(0.4f);
    counter.SetCount(3);
    counter.Update(0.4f);
    counter.SetCount(5);
    counter.Update(2.1f);
    EXPECT_TRUE(reports.empty());
    counter.Update(0.2f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].count, 5);
    // One step covers the three changes: the last reported count was 0 and it is now 5.
    EXPECT_EQ(reports[0].step, 5);
    // After a report the counter rests until the next SetCount, however much time passes.
    counter.Update(100.0f);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Counter, StaysOffWithoutATable)
{
    // The count alone is not enough: without a table element the counter stays disabled even
    // though chipsCount is given.
    TestXml xml(R"(<c><chipsCount value="4" x="3" y="4" angle="0" font="f"/></c>)");
    counter.Load(xml.Root());
    EXPECT_FALSE(counter.IsEnabled());
    // A null element is accepted as well and leaves the counter off.
    counter.Load(nullptr);
    EXPECT_FALSE(counter.IsEnabled());
}

// ---------------------------------------------------------------------------

const char* const kBasketFile = R"(<?xml version="1.0" ?>
<CustomerBuskets>
    <!-- kept as it is -->
    <CustomerBusket name="1" note="first">
        <attributes textureBack="b1" textureForw="f1" />
        <PosInBusket id="0">
            <fruit id="1" x="10" y="20" angle="5.000000" tag="a" />
            <fruit id="2" x="11" y="21" angle="6.000000" />
        </PosInBusket>
        <PosInBusket id="1">
            <fruit id="1" x="30" y="40" angle="0.000000" />
        </PosInBusket>
    </CustomerBusket>
    <CustomerBusket name="2">
        <attributes textureBack="b2" textureForw="f2" />
    </CustomerBusket>
    <CustomerBusket name="3">
        <attributes textureBack="b3" textureForw="f3" />
        <PosInBusket id="0">
            <fruit id="4" x="1" y="1" angle="1.500000" />
        </PosInBusket>
    </CustomerBusket>
</CustomerBuskets>
)";

// DevMode lives in the global gameInfo, not in the editor, so the destructor has to clear it or
// the tests that run afterwards would start with developer keys switched on.
class Editor : public ::testing::Test
{
protected:
    Editor() { gameInfo.setGlobalBool("DevMode", true); }
    ~Editor() override { gameInfo.setGlobalBool("DevMode", false); }
    void Write(const std::string& text) { filestest::WriteFile(BusketEditWidget::kFile, text); }
    // Sends a key as the editor gets it, the code written as text. In these tests -116, -117, -118
    // and -113 are F5, F6, F7 and F2, and -37 to -40 are left, up, right and down.
    static void Key(BusketEditWidget& editor, int code) { editor.AcceptMessage(Message("KeyPress", std::to_string(code))); }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
};

TEST_F(Editor, F5StepsThroughTheBasketsThereAreAndF6ThroughThePlaces)
{
    Write(kBasketFile);
    BusketEditWidget editor("BusketEditor");
    ASSERT_EQ(editor.GetBaskets().size(), 3u);
    EXPECT_EQ(editor.GetPalette().size(), 15u);
    EXPECT_EQ(editor.GetPalette()[14].position, IPoint(20, 672));
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        Key(editor, -116);
        seen.push_back(editor.GetActiveBasket());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1}));
    std::vector<int> places;
    for (int i = 0; i < 4; ++i) {
        Key(editor, -117);
        places.push_back(editor.GetActivePlace());
    }
    // The first basket is active again after three steps of F5. It lists only places 0 and 1 in
    // the file, yet F6 still walks through three places and wraps from 2 to 0.
    EXPECT_EQ(places, (std::vector<int>{1, 2, 0, 1}));

    // Numbers with gaps: the next one there is, then the lowest.
    Write(R"(<r><CustomerBusket name="5"/><CustomerBusket name="1"/><CustomerBusket name="9"/></r>)");
    // The file is read in the constructor, so it has to be rewritten before this second editor is
    // built. F5 goes by number and not by file order: from 1 to 5, then 9, then back to 1.
    BusketEditWidget gaps("BusketEditor");
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        Key(gaps, -116);
        seen.push_back(gaps.GetActiveBasket());
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 9, 1, 5}));
    // A basket without places takes no key and draws no vegetable.
    Key(gaps, -37);
    EXPECT_EQ(gaps.ActiveFruit(), nullptr);
}

TEST_F(Editor, F7AndArrowsMoveOrTurnTheActiveVegetableAndF2SavesOnlyTheSpots)
{
    Write(kBasketFile);
    BusketEditWidget editor("BusketEditor");
    // The pointer is kept for the rest of the test, which works because no F5 or F6 is pressed to
    // change the active vegetable. It is vegetable 1 of basket 1 at place 0, starting at (10, 20)
    // with angle 5.
    EditorFruit* fruit = editor.ActiveFruit();
    ASSERT_NE(fruit, nullptr);
    Key(editor, -39);
    Key(editor, -39);
    Key(editor, -38);
    Key(editor, -40);
    Key(editor, -40);
    // Two steps right give 10 + 2 = 12. Up raises y and down lowers it, so one up and two down
    // give 20 + 1 - 2 = 19.
    EXPECT_EQ(fruit->position, IPoint(12, 19));
    Key(editor, -118);
    EXPECT_EQ(fruit->mode, EditorFruit::Rotate);
    Key(editor, -39);
    Key(editor, -37);
    Key(editor, -37);
    Key(editor, -38);  // up turns nothing
    // In Rotate mode right adds a degree and left takes one off: 5 + 1 - 2 = 4. The position must
    // not move meanwhile.
    EXPECT_FLOAT_EQ(fruit->angle, 4.0f);
    EXPECT_EQ(fruit->position, IPoint(12, 19));
    Key(editor, -118);
    EXPECT_EQ(fruit->mode, EditorFruit::Move);

    // Without the developer flag the keys do nothing.
    gameInfo.setGlobalBool("DevMode", false);
    Key(editor, -39);
    Key(editor, -113);
    EXPECT_EQ(fruit->position, IPoint(12, 19));
    // F2 must be refused without the flag too: the file still holds the text that was written at
    // the start.
    EXPECT_EQ(filestest::ReadText(BusketEditWidget::kFile), kBasketFile);
    gameInfo.setGlobalBool("DevMode", true);

    Key(editor, -113);
    // The result is compared as whole text, so a change in layout, number format or an attribute
    // the editor does not know would show up as well as a wrong spot.
    EXPECT_EQ(filestest::ReadText(BusketEditWidget::kFile),
              filestest::ReadText(std::string(HM_TEST_DATA) + "/game/baskets_saved.xml"));
    // Saving keeps the previous text in the .bak file and leaves no .tmp file behind.
    EXPECT_EQ(filestest::ReadText(std::string(BusketEditWidget::kFile) + ".bak"), kBasketFile);
    EXPECT_FALSE(std::filesystem::exists(std::string(BusketEditWidget::kFile) + ".tmp"));
}

TEST_F(Editor, AMissingOrHostileFileLeavesTheEditorEmpty)
{
    {
        // No file has been written yet. The editor must still be usable: keys do nothing with no
        // basket to act on, and Save reports failure instead of creating an empty file over
        // nothing.
        BusketEditWidget editor("BusketEditor");
        EXPECT_TRUE(editor.GetBaskets().empty());
        EXPECT_TRUE(editor.GetPalette().empty());
        Key(editor, -116);
        Key(editor, -39);
        EXPECT_FALSE(editor.Save());
        EXPECT_NE(log.Text().find("File CustomerBuskets.xml not found"), std::string::npos);
    }
    // Five thousand open elements that never close. A parser that descends by recursion uses stack
    // for each level, so the depth has to be refused before such a text is parsed.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    Write("<r>" + deep);
    BusketEditWidget editor("BusketEditor");
    EXPECT_TRUE(editor.GetBaskets().empty());
    EXPECT_NE(log.Text().find("nests its elements deeper"), std::string::npos);
}

} // namespace
