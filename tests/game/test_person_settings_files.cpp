// The characters' settings files read from disk: Linda's shipped file fills
// every common table without a report, and hostile copies of it (required
// parts missing, names outside the tables, cut off, nested too deep, too
// large) are reported and read as far as they can be.
#include "TestPerson.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The trailing slash lets the tests append a bare file name. The string is built during static
// initialisation, before a test body can use it.
const std::string kData = std::string(HM_TEST_DATA) + "/persons/";

// Each test gets a new fixture, so tables and captured log lines do not carry over. The
// constructor body runs after the members are built, so mapsLoaded is set once the person exists
// but before a test calls ReadCommonSettings. The log is declared first and therefore also covers
// the person's construction and destruction.
class PersonSettingsFile : public ::testing::Test
{
protected:
    PersonSettingsFile() { PersParent::mapsLoaded = true; }
    filestest::LogCapture log;
    persontest::TestPerson person;
};

// The report count comes first, with the captured log as its message, so a misread file explains
// the wrong sizes that follow.
TEST_F(PersonSettingsFile, LindasFileFillsEveryTable)
{
    person.ReadCommonSettings(std::string(HM_SOURCE_DIR) + "/content/Linda_Settings.xml");
    EXPECT_EQ(testsupport::Count(log.Text(), "Assertion failed"), 0) << log.Text();
    EXPECT_EQ(person.continueAnims.size(), 5u);
    EXPECT_EQ(person.idleAnims.size(), 5u);
    EXPECT_TRUE(person.tutorialAnims.empty());
    EXPECT_EQ(person.walkAnimRates.size(), 5u);
    EXPECT_EQ(person.walkAnimations.size(), 5u);
    // The stands, the glasses push, the three talk poses and their transitions.
    EXPECT_EQ(person.animations.size(), 40u);
    // The size is checked before the lookups by name, because operator[] on a map adds an entry
    // for a missing key and would change the count.
    ASSERT_EQ(person.animOffsets.size(), 5u);
    EXPECT_EQ(person.animOffsets["Linda_Ochki1"].second.x, 40);
    EXPECT_EQ(person.animOffsets["Linda_Ochki3"].second.x, 30);
    EXPECT_EQ(person.outPurchasePoints[PersParent::GetPurchaseKind("Bench", false)].size(), 2u);
    EXPECT_EQ(person.outPurchasePoints.size(), 4u);
    EXPECT_EQ(person.activePhrases.size(), 3u);
    EXPECT_EQ(person.activePhrases["LindaComeHere"][0].kind, PhraseAction::Walk);
    EXPECT_FLOAT_EQ(person.activePhrases["LindaComeHere"][0].walkTimeScale, 1.5f);
    EXPECT_TRUE(person.activePhrases["LindaComeHere"][1].hearts);
    EXPECT_TRUE(person.activePhrases["LindaLookAtFlowers"][1].reversed);
    EXPECT_EQ(person.phrasePacks["LindaMorning"].size(), 2u);
    // A wrong count stops the test here, so the indexing of talks 0 and 2 below stays within the
    // vector.
    ASSERT_EQ(person.purchaseTalks.size(), 3u);
    EXPECT_EQ(person.purchaseTalks[0].type, 1);
    EXPECT_TRUE(person.purchaseTalks[0].conditions[0].equal);
    EXPECT_EQ(person.purchaseTalks[2].conditions.size(), 2u);
    EXPECT_EQ(person.stateWeights.size(), 3u);
    EXPECT_FLOAT_EQ(person.stateWeights["Stand"].onSelectMul, 0.1f);
    EXPECT_FLOAT_EQ(person.stateWeights["Walk"].onSelectMul, 0.2f);
}

// A bad entry costs just itself: against the shipped file, walk rates fall from 5 to 4, offsets
// from 5 to 4 and purchase points from 4 to 3, while the entries around them are still read.
TEST_F(PersonSettingsFile, MissingPartsAreReportedAndSkipped)
{
    person.ReadCommonSettings(kData + "missing_parts.xml");
    const std::string text = log.Text();
    // A rate, an offset, a purchase name, the unknown action, the pack list,
    // a phrase's actions and a state's probability.
    EXPECT_EQ(testsupport::Count(text, "Assertion failed"), 7) << text;
    EXPECT_NE(text.find("PackTalking"), std::string::npos);
    EXPECT_NE(text.find("Dance"), std::string::npos);
    EXPECT_EQ(person.walkAnimRates.size(), 4u);
    EXPECT_EQ(person.animOffsets.size(), 4u);
    EXPECT_EQ(person.outPurchasePoints.size(), 3u);
    EXPECT_EQ(person.activePhrases["LindaHello"].size(), 2u);
    EXPECT_TRUE(person.phrasePacks.empty());
    EXPECT_EQ(person.purchaseTalks.size(), 2u);
    EXPECT_EQ(person.stateWeights.size(), 2u);
}

// An entry with an unknown purchase name is kept, not dropped. The index kPurchaseKinds stands in
// for the name, and it is expected in a talk's subject, in a talk's condition and as the key of an
// out point.
TEST_F(PersonSettingsFile, NamesOutsideTheTablesAreReported)
{
    person.ReadCommonSettings(kData + "unknown_names.xml");
    const std::string text = log.Text();
    EXPECT_EQ(testsupport::Count(text, "No such purchase: "), 3) << text;
    EXPECT_EQ(testsupport::Count(text, "No such talk type as: PurchaseAppear"), 1) << text;
    ASSERT_EQ(person.purchaseTalks.size(), 3u);
    EXPECT_EQ(person.purchaseTalks[0].aboutPurchase, int(PersParent::kPurchaseKinds));
    EXPECT_EQ(person.purchaseTalks[0].type, 6);
    EXPECT_EQ(person.purchaseTalks[2].conditions[0].kind, int(PersParent::kPurchaseKinds));
    EXPECT_EQ(person.outPurchasePoints[int(PersParent::kPurchaseKinds)].size(), 1u);
}

TEST_F(PersonSettingsFile, FilesThatCannotBeReadLeaveTheTablesEmpty)
{
    // The oversized file is well-formed XML with 5 MB of blanks inside one element, so its size is
    // the reason for refusing it, not its syntax.
    filestest::ScratchFolder folder;
    // Beyond the 4 MB a settings file may have.
    filestest::WriteFile(folder.path / "large.xml", "<S><WalkAnimV>" + std::string(5 * 1024 * 1024, ' ') + "</WalkAnimV></S>");
    for (const std::string& file : {kData + "truncated.xml", kData + "deep.xml", (folder.path / "large.xml").string(),
                                    kData + "absent.xml"}) {
        // A new person for each file keeps one file's result from hiding or faking another's. The
        // shared log collects the reports of all four.
        persontest::TestPerson fresh;
        fresh.ReadCommonSettings(file);
        EXPECT_TRUE(fresh.walkAnimations.empty()) << file;
        EXPECT_TRUE(fresh.walkAnimRates.empty()) << file;
        EXPECT_TRUE(fresh.continueAnims.empty()) << file;
        EXPECT_TRUE(fresh.stateWeights.empty()) << file;
    }
    const std::string text = log.Text();
    EXPECT_NE(text.find("truncated.xml: Error while parsing XML-file"), std::string::npos) << text;
    EXPECT_NE(text.find("deep.xml"), std::string::npos) << text;
    EXPECT_NE(text.find("large.xml"), std::string::npos) << text;
    // A file that does not exist is passed over silently, unlike the three that exist but cannot
    // be used.
    EXPECT_EQ(text.find("absent.xml"), std::string::npos) << text;
}

} // namespace
