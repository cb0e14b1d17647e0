/*
 * Runs GameInfo through saving and loading, and checks both the profile file on disk and the state
 * read back from it. The fixture supplies info, a log and helpers that read, replace or preset
 * that file. A usual test fills a profile or presets a file, calls Save or Load, then compares
 * getters, file text or log lines. Where a fresh reader is needed, a second GameInfo is built
 * beside the fixture's own. Save and Load share a working file and its backup, so the order of
 * calls within a test matters.
 */
#include "base/GameInfo.h"

#include "GameTestSupport.h"
#include "TestText.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using GameInfoFile = gametest::ProfileTest;

// Everything one profile can hold, on the active profile.
void FillProfile(GameInfo& info)
{
    // An active profile has to exist first, because the calls below write to whichever one is
    // active. The caller adds Ann right before.
    info.setLocalInt("Cash", 42);
    info.setLocalFloat("Rain", 0.125f);
    info.GetActivePlayer().values.addArrayElem("Trophies", "gold");
    info.GetActivePlayer().scriptValues.setString("quest", "fence & gate");
    info.GetActivePlayer().scriptValues.addArrayElem("done", "a");
    info.GetActivePlayer().scriptValues.addArrayElem("done", "b");
    // This has more digits than the file keeps. It comes back as 1234.57, which is why the
    // round-trip test checks the time on its own.
    info.GetActivePlayer().totalTime = 1234.5678f;
    info.ShowHint("h<1>");
    info.AddHistory("intro");
    info.SetBonusLevelInfo(GameInfo::BonusLevel{3, 2, 1});
    TiXmlElement level("SavedLevel");
    level.SetAttribute("type", "ispy");
    TiXmlElement inner("Cell");
    inner.SetAttribute("x", 4);
    level.InsertEndChild(inner);
    // The element dies when this function returns, while Save runs later in the caller, so the
    // profile must hold a copy of its own.
    info.SetSavedLevel(&level);
    TiXmlElement search("SavedRanchISpy");
    search.SetAttribute("nameISpy", "barn");
    info.SetSavedRanchISpy(&search);
    info.SetGardenProgress("12300000000000000000");
    info.SetPurchase("Lantern", {{1, 0}, {2, 7}});
    info.SetDogName("Rex");
    info.AddRanch("1");
    info.SetRanchName("1", "Second");
}

TEST_F(GameInfoFile, SaveThenLoadGivesTheSameProfiles)
{
    info.setGlobalInt("StartCash", 300);
    info.AddNewPlayer("Ann");
    FillProfile(info);
    info.AddNewPlayer("Bob");
    info.setLocalString("note", "line\nbreak");
    // Adding Bob made him active. Going back to Ann makes the active name differ from the last one
    // added, so loading must take it from the file.
    info.setActivePlayer("Ann");
    ASSERT_TRUE(info.Save());
    const std::string written = ReadProfile();

    // Declared before the second GameInfo so that it is destroyed after it, since locals go in
    // reverse order. The other tests that build a GameInfo of their own keep this order too.
    gametest::RestoreGameInfoInstance restore;
    GameInfo loaded;
    loaded.Load();
    EXPECT_EQ(loaded.getName(), "Ann");
    ASSERT_EQ(loaded.GetPlayers().size(), 2u);
    EXPECT_EQ(loaded.getGlobalInt("StartCash", 0), 300);
    for (const auto& item : info.GetPlayers()) {
        SCOPED_TRACE(item.first);
        const GameInfo::PlayerInfo& a = *item.second;
        const GameInfo::PlayerInfo& b = *loaded.GetPlayers().at(item.first);
        EXPECT_EQ(a.values.GetEntries(), b.values.GetEntries());
        EXPECT_EQ(a.scriptValues.GetEntries(), b.scriptValues.GetEntries());
        EXPECT_EQ(a.shownHints, b.shownHints);
        EXPECT_EQ(a.seenStory, b.seenStory);
        EXPECT_EQ(a.bonusLevels.size(), b.bonusLevels.size());
        EXPECT_EQ(a.activeRanchId, b.activeRanchId);
        ASSERT_EQ(a.ranches.size(), b.ranches.size());
        for (const auto& ranch : a.ranches) {
            const GameInfo::RanchRecord& other = b.ranches.at(ranch.first);
            EXPECT_EQ(ranch.second.id, other.id);
            EXPECT_EQ(ranch.second.ranchName, other.ranchName);
            EXPECT_EQ(ranch.second.dogName, other.dogName);
            EXPECT_EQ(ranch.second.progress, other.progress);
            EXPECT_EQ(ranch.second.purchases, other.purchases);
        }
    }
    EXPECT_FLOAT_EQ(loaded.GetTotalTime(), 1234.57f);
    EXPECT_EQ(loaded.GetBonusLevels().at(3).star, 2);
    EXPECT_EQ(loaded.GetBonusLevels().at(3).show, 1);
    EXPECT_EQ(loaded.GetSavedLevelType(), "ispy");
    ASSERT_NE(loaded.GetSavedLevel(), nullptr);
    EXPECT_NE(loaded.GetSavedLevel()->FirstChildElement("Cell"), nullptr);
    EXPECT_EQ(loaded.GetSavedRanchISpyName(), "barn");
    EXPECT_EQ(loaded.GetSavedQuest(), nullptr);
    EXPECT_EQ(loaded.GetPurchase("Lantern"), (GameInfo::PurchaseList{{1, 0}, {2, 7}}));

    // A second save of what was read writes the same file.
    ASSERT_TRUE(loaded.Save());
    // The texts can match exactly because the time is rounded only once: 1234.57 is written again
    // as 1234.57.
    EXPECT_EQ(ReadProfile(), written);
}

// Fixes the element order for a player who has just been added. Sections that hold nothing yet,
// such as a saved level or purchases, are absent from the expected lists because nothing is
// written for them.
TEST_F(GameInfoFile, TheWrittenLayout)
{
    info.AddNewPlayer("Ann");
    ASSERT_TRUE(info.Save());
    TiXmlDocument doc;
    doc.Parse(ReadProfile().c_str());
    ASSERT_FALSE(doc.Error());
    const TiXmlElement* root = doc.RootElement();
    EXPECT_STREQ(root->Value(), "root");
    EXPECT_EQ(doc.FirstChild(), root) << "no declaration";
    const char* order[] = {"GameInfo", "Players", "ActivePlayer"};
    const TiXmlElement* child = root->FirstChildElement();
    for (const char* name : order) {
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->Value(), name);
        child = child->NextSiblingElement();
    }
    const TiXmlElement* player = root->FirstChildElement("Players")->FirstChildElement("Player");
    std::string children;
    for (const TiXmlElement* e = player->FirstChildElement(); e; e = e->NextSiblingElement())
        if (std::string(e->Value()) != "DataElem")
            children += std::string(e->Value()) + " ";
    EXPECT_EQ(children, "Lua_Info ShowedHints HistoryInfo Bonuses Ranches ");
    const TiXmlElement* ranch = player->FirstChildElement("Ranches")->FirstChildElement("OneRanch");
    std::string ranchChildren;
    for (const TiXmlElement* e = ranch->FirstChildElement(); e; e = e->NextSiblingElement())
        ranchChildren += std::string(e->Value()) + " ";
    EXPECT_EQ(ranchChildren, "GardenProgress DogName RanchName ");
    EXPECT_STREQ(ranch->Attribute("ranchId"), "0");
}

// Save puts the assert counter, OldLevelSystem and NeedDrawActiveSound back in memory, while
// NeedDrawDebag is checked only after Load.
TEST_F(GameInfoFile, SavingResetsTheDeveloperSwitchesAndLoadingClearsDebugDrawing)
{
    info.AddNewPlayer("Ann");
    info.setLocalInt("NumOfAssert", 4);
    info.setBool("OldLevelSystem", true);
    info.setBool("NeedDrawActiveSound", true);
    info.setBool("NeedDrawDebag", true);
    ASSERT_TRUE(info.Save());
    // Each fallback differs from the expected answer (-1 against 0, true against false), so the
    // check passes only if the value is really stored and not merely missing.
    EXPECT_EQ(info.getLocalInt("NumOfAssert", -1), 0);
    EXPECT_FALSE(info.getGlobalBool("OldLevelSystem", true));
    EXPECT_FALSE(info.getGlobalBool("NeedDrawActiveSound", true));
    info.Load();
    EXPECT_FALSE(info.getGlobalBool("NeedDrawDebag", true));
}

// Save must leave the profile named ~NewPlayer out of the file and also stop using it in memory.
// With Ann present she becomes the active profile; alone, no name is left, neither in memory nor
// in the file.
TEST_F(GameInfoFile, ANewPlayerBeingMadeIsNeverWritten)
{
    struct Case {
        bool withAnn;
        const char* written;
        const char* activeAfter;
    } const cases[] = {{true, "Ann", "Ann"}, {false, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withAnn ? "with Ann" : "alone");
        gametest::RestoreGameInfoInstance restore;
        GameInfo game;
        if (c.withAnn) {
            game.AddNewPlayer("Ann");
            game.setLocalInt("Cash", 9);
        }
        game.AddNewPlayer("~NewPlayer");
        ASSERT_EQ(game.getName(), "~NewPlayer");
        ASSERT_TRUE(game.Save());
        EXPECT_EQ(game.getName(), c.activeAfter);
        TiXmlDocument doc;
        doc.Parse(ReadProfile().c_str());
        ASSERT_FALSE(doc.Error());
        // The ActivePlayer element is written even when no profile is left. EXPECT_STREQ tells a
        // missing attribute, which is null, from an empty one, so the name has to be there and
        // empty.
        EXPECT_STREQ(doc.RootElement()->FirstChildElement("ActivePlayer")->Attribute("name"), c.written);
        EXPECT_EQ(ReadProfile().find("~NewPlayer"), std::string::npos);
        if (c.withAnn) {
            EXPECT_EQ(game.getLocalInt("Cash", 0), 9);
        }
    }
}

// Stage values have a load call of their own. Save writes none before they have been loaded, and
// loading from a file that lacks them gives five times 120.
TEST_F(GameInfoFile, StageValues)
{
    info.AddNewPlayer("Ann");
    ASSERT_TRUE(info.Save());
    EXPECT_EQ(ReadProfile().find("LoadGarden_"), std::string::npos);
    info.LoadGardenState();
    EXPECT_EQ(info.GetStageValues(), (std::vector<int>{120, 120, 120, 120, 120}));

    UseProfileFixture("good.xml");
    info.LoadGardenState();
    EXPECT_EQ(info.GetStageValues(), (std::vector<int>{100, 120, 300, 120, 120}));
    // Stages follow the count of non-zero digits in steps of four. Four ones give iteration 2 and
    // the second value, 120; eight ones give the third value, 300. Five stages of four cover the
    // 20 digits.
    info.SetGardenProgress(std::string(4, '1') + std::string(16, '0'));
    EXPECT_EQ(info.getGardenIter(), 2);
    EXPECT_EQ(info.GetGardenStageValue(), 120);
    info.SetGardenProgress(std::string(8, '1') + std::string(12, '0'));
    EXPECT_EQ(info.GetGardenStageValue(), 300);

    ASSERT_TRUE(info.Save());
    EXPECT_NE(ReadProfile().find("LoadGarden_1=\"100\" LoadGarden_2=\"120\" LoadGarden_3=\"300\""), std::string::npos);
}

// The file holds repeated entries, and the rule depends on their kind: for a value or a ranch id
// the first one counts, while a later Player replaces an earlier one as a whole.
TEST_F(GameInfoFile, ReadingAFile)
{
    UseProfileFixture("good.xml");
    info.Load();
    EXPECT_EQ(info.GetVersion(), 3);
    EXPECT_FALSE(info.getGlobalBool("NeedDrawDebag", true));
    EXPECT_EQ(info.getName(), "Ann");
    EXPECT_EQ(info.getLocalInt("Cash", 0), 120) << "the first of a name wins";
    EXPECT_FLOAT_EQ(info.GetTotalTime(), 12.5f);
    EXPECT_EQ(info.GetActivePlayer().scriptValues.getArrayElem("quests", 1), "second");
    EXPECT_TRUE(info.HintWasShowed("h2"));
    EXPECT_FALSE(info.HistoryWasNotShow("intro"));
    EXPECT_EQ(info.GetSavedLevelType(), "match3");
    EXPECT_EQ(info.GetSavedQuestName(), "Fence");
    EXPECT_EQ(info.GetBonusLevels().at(5).show, 0);
    EXPECT_EQ(info.GetActiveRanchId(), "1");
    EXPECT_EQ(info.GetNumberOfRanches(), 2);
    EXPECT_EQ(info.GetRanch("1").ranchName, "Second") << "a second OneRanch of an id is dropped";
    // Read progress passes the check: the normal one against 3...
    EXPECT_EQ(info.GetGardenProgress(), "3" + std::string(19, '1'));
    // ...the premium one against the check text, and defaults to zeros.
    const GameInfo::RanchRecord first = info.GetRanch("0");
    EXPECT_EQ(first.premiumProgress, "222" + std::string(17, '0'));
    EXPECT_EQ(info.GetRanch("1").premiumProgress, std::string(20, '0'));
    EXPECT_EQ(first.dogName, "Rex");
    EXPECT_EQ(first.purchases.size(), 1u) << "a Hive list starting unbought is not read";
    EXPECT_EQ(first.premiumPurchases.at("Beds"), (GameInfo::PurchaseList{{1, 1}}))
        << "kept to be written back as read";
    info.setActivePlayer("Bob");
    EXPECT_EQ(info.getLocalInt("Cash", 0), 2) << "a later Player replaces an earlier one";
}

// In premium mode the same getters answer from the premium fields of a ranch. The mode is set
// before Load so that reading already happens in it.
TEST_F(GameInfoFile, ThePremiumEditionKeepsItsOwnRanchState)
{
    UseProfileFixture("good.xml");
    info.SetPremiumMode(true);
    info.Load();
    EXPECT_EQ(info.GetRanch("0").premiumPurchases.at("Beds"), (GameInfo::PurchaseList{{1, 1}}));
    info.SetActiveRanch("0");
    EXPECT_EQ(info.GetGardenProgress(), "222" + std::string(17, '0'));
    ASSERT_TRUE(info.Save());
    const std::string text = ReadProfile();
    EXPECT_NE(text.find("<GardenPremiumProgress value=\"22200000000000000000\""), std::string::npos);
    EXPECT_NE(text.find("<NewPremiumPurchase name=\"Beds\">"), std::string::npos);

}

// One user folder serves both editions: the standard edition writes back
// the premium ranch it read (and leaves it alone); a ranch that never had
// one gets none.
TEST_F(GameInfoFile, TheStandardEditionWritesBackThePremiumRanchAsItWasRead)
{
    UseProfileFixture("good.xml");
    info.Load();
    info.SetActiveRanch("0");
    // These two changes touch the standard progress and purchases of the same ranch, so the
    // searches below would notice if they spilled into the premium fields.
    info.SetGardenProgress("1" + std::string(19, '0'));
    info.SetPurchase("Fence", {{1, 0}});
    info.AddRanch("7");
    ASSERT_TRUE(info.Save());
    const std::string text = ReadProfile();
    EXPECT_NE(text.find("<GardenPremiumProgress value=\"22200000000000000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("<NewPremiumPurchase name=\"Beds\">"), std::string::npos) << text;
    // A count of one also covers ranch 1, whose premium progress was only filled in with zeros on
    // reading and must not be written as if the file had held it.
    EXPECT_EQ(testsupport::Count(text, "<GardenPremiumProgress"), 1) << "the new ranch has none";

    gametest::RestoreGameInfoInstance restore;
    GameInfo premium;
    premium.SetPremiumMode(true);
    premium.Load();
    premium.SetActiveRanch("0");
    EXPECT_EQ(premium.GetGardenProgress(), "222" + std::string(17, '0'));
    EXPECT_EQ(premium.GetPurchase("Beds"), (GameInfo::PurchaseList{{1, 1}}));
}

// Loading replaces what was in memory: Ann is gone although ActivePlayer still names her. Values
// set afterwards go to a profile that belongs to no player, so they are accepted in memory but not
// saved.
TEST_F(GameInfoFile, AFileWithoutProfilesLeavesAnUnnamedDetachedOne)
{
    info.AddNewPlayer("Ann");
    WriteProfile("<root><GameInfo version=\"1\"/><Players/><ActivePlayer name=\"Ann\"/></root>");
    info.Load();
    EXPECT_TRUE(info.NoPlayers());
    EXPECT_EQ(info.getName(), "");
    info.setLocalInt("Cash", 1);
    ASSERT_TRUE(info.Save());
    EXPECT_EQ(ReadProfile().find("Cash"), std::string::npos);
}

TEST_F(GameInfoFile, BadItemsAreSkippedAndLogged)
{
    UseProfileFixture("hostile.xml");
    info.Load();
    ASSERT_EQ(info.getNumberOfPlayers(), 1);
    EXPECT_EQ(info.getName(), "");
    info.setActivePlayer("Eve");
    EXPECT_FALSE(info.getLocalBool("lost", false));
    EXPECT_FALSE(info.GetActivePlayer().values.hasValue("Cash"));
    EXPECT_EQ(info.GetTotalTime(), 0.0f);
    EXPECT_EQ(info.GetActivePlayer().shownHints, (std::set<std::string>{"kept"}));
    ASSERT_EQ(info.GetBonusLevels().size(), 1u);
    EXPECT_EQ(info.GetBonusLevels().at(0).star, 2);
    EXPECT_EQ(info.GetNumberOfRanches(), 1);
    const GameInfo::RanchRecord ranch = info.GetRanch("r");
    // Two digits instead of 20 are reported in the log but kept as read, neither padded nor
    // cleared.
    EXPECT_EQ(ranch.progress, "12");
    EXPECT_EQ(ranch.dogName, "Bobik");
    EXPECT_EQ(ranch.ranchName, "Joe's Farm");
    EXPECT_EQ(ranch.purchases.size(), 1u);
    EXPECT_EQ(ranch.purchases.at("Fence"), (GameInfo::PurchaseList{{0, 1}}));

    const std::string text = log.Text();
    for (const char* line : {"GameInfo without version", "Player without name skipped",
                             "TotalTime \"soon\" is not a number", "DataElem without name, type or value skipped",
                             "ShowedHints of Eve: entry without name skipped", "number \"x\" is not a number",
                             "bonus level without number skipped", "bonus level without star skipped",
                             "OneRanch without ranchId skipped", "NewPurchase of ranch r without name skipped",
                             "Fence: Object without progress skipped", "Fence: Object without num skipped",
                             "second list of Fence skipped", "progress \"12\" has 2 digits",
                             "ranch r without DogName value", "no ActivePlayer name"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Nothing was treated as damage.
    EXPECT_FALSE(fs::exists(ProfileFile() + ".damaged"));
}

// A damaged working file is moved away and the backup answers instead. The backup is one save
// behind, so the answer is 77 and not 78.
TEST_F(GameInfoFile, ADamagedWorkingCopyIsSetAsideAndTheBackupRead)
{
    info.AddNewPlayer("Ann");
    info.setLocalInt("Cash", 77);
    ASSERT_TRUE(info.Save());
    info.setLocalInt("Cash", 78);
    ASSERT_TRUE(info.Save());
    ASSERT_TRUE(fs::exists(ProfileFile() + ".bak"));

    const std::string damaged = filestest::ReadText(std::string(HM_TEST_DATA) + "/game/damaged.xml");
    WriteProfile(damaged);
    gametest::RestoreGameInfoInstance restore;
    GameInfo loaded;
    loaded.Load();
    EXPECT_EQ(loaded.getName(), "Ann");
    EXPECT_EQ(loaded.getLocalInt("Cash", 0), 77);
    // Load only reads the backup and does not put a new working file in its place. That is left to
    // the next Save.
    EXPECT_FALSE(fs::exists(ProfileFile()));
    EXPECT_EQ(filestest::ReadText(ProfileFile() + ".damaged"), damaged);
    EXPECT_NE(log.Text().find("not well-formed"), std::string::npos);
    EXPECT_NE(log.Text().find("reading the backup"), std::string::npos);

    // The next save writes a working copy again and leaves the backup alone.
    const std::string backup = filestest::ReadText(ProfileFile() + ".bak");
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(filestest::ReadText(ProfileFile() + ".bak"), backup);
    EXPECT_NE(ReadProfile().find("value=\"77\""), std::string::npos);
}

// A well-formed file whose elements nest `depth` deep, with end tags inside
// attribute values, comments, CDATA and declarations, which must not count.
std::string Nested(int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"></a></a>\"?><root><GameInfo version=\"1\"/>";
    // Per level there is one real opening tag against five false end tags of the same name: one in
    // an attribute, two in the comment, one in the CDATA section and one in the declaration. A
    // scanner that counted them would see the depth fall instead of rise.
    for (int i = 0; i < depth; ++i)
        text += "<a x=\"</b>\" y='</a>'><!-- </a></a> --><![CDATA[</a>]]><!x </a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</root>";
}

// Save normally turns the working file into the backup. A damaged one must be overwritten without
// that step, or the last readable copy would be lost.
TEST_F(GameInfoFile, DamagedBytesNeverBecomeTheBackup)
{
    info.AddNewPlayer("Ann");
    ASSERT_TRUE(info.Save());
    ASSERT_TRUE(info.Save());
    const std::string backup = filestest::ReadText(ProfileFile() + ".bak");
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"truncated", "<root><GameInfo version=\"1\"><Dat"},
        {"no GameInfo", "<root><Players/></root>"},
        {"empty", ""},
        {"nested too deeply", Nested(300)},
    };
    // Each damaged copy is kept under a name of its own: none replaces one
    // kept before.
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfile(c.bytes);
        ASSERT_TRUE(info.Save());
        EXPECT_EQ(filestest::ReadText(ProfileFile() + ".bak"), backup);
        // Save has just replaced the damaged file with a readable one, so the bytes are put back
        // for Load to find.
        WriteProfile(c.bytes);
        gametest::RestoreGameInfoInstance restore;
        GameInfo loaded;
        loaded.Load();
        EXPECT_EQ(loaded.getName(), "Ann") << "the backup is read";
        ++kept;
        // The four rounds give the endings .damaged, .damaged.2, .damaged.3 and .damaged.4. The
        // number rises by one a round, so Save keeps no copy of the damaged file it overwrites;
        // only Load does.
        const std::string name = ProfileFile() + ".damaged" + (kept == 1 ? "" : "." + std::to_string(kept));
        EXPECT_EQ(filestest::ReadText(name), c.bytes);
        EXPECT_NE(log.Text().find("set aside as " + name), std::string::npos);
    }
    EXPECT_EQ(filestest::ReadText(ProfileFile() + ".damaged"), cases[0].bytes);
}

// The counterpart of the 300 levels refused above: 150 levels with the same false end tags are
// accepted, so the limit lies between the two.
TEST_F(GameInfoFile, DeepButReasonableNestingIsRead)
{
    WriteProfile(Nested(150));
    info.Load();
    EXPECT_FALSE(fs::exists(ProfileFile() + ".damaged"));
    EXPECT_TRUE(fs::exists(ProfileFile()));
}

TEST_F(GameInfoFile, AFailedWriteKeepsTheOldFile)
{
    info.AddNewPlayer("Ann");
    ASSERT_TRUE(info.Save());
    const std::string before = ReadProfile();
    // A folder in the way of the temporary file makes the write fail. Every
    // failure is logged; the player is told once, in a box that names the
    // folder.
    gametest::ErrorBoxCapture boxes;
    fs::create_directory(ProfileFile() + ".tmp");
    info.AddNewPlayer("Bob");
    EXPECT_FALSE(info.Save());
    EXPECT_FALSE(info.Save());
    EXPECT_EQ(ReadProfile(), before);
    EXPECT_EQ(testsupport::CountLogged(log.Text(), "not saved, the old file stays"), 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(userFolder), std::string::npos) << boxes.boxes[0].text;
    fs::remove(ProfileFile() + ".tmp");
    EXPECT_TRUE(info.Save());
    EXPECT_NE(ReadProfile().find("Bob"), std::string::npos);
    EXPECT_FALSE(fs::exists(ProfileFile() + ".tmp"));
}

// Save reports success without touching anything. The assert counter stays at 2, so the return
// comes before the reset that an ordinary save does.
TEST_F(GameInfoFile, NothingIsWrittenInScreensaverMode)
{
    info.AddNewPlayer("Ann");
    info.setLocalInt("NumOfAssert", 2);
    info.SetScreenSaverMode(true);
    EXPECT_TRUE(info.Save());
    EXPECT_FALSE(fs::exists(ProfileFile()));
    EXPECT_EQ(info.getLocalInt("NumOfAssert", 0), 2);
}

// A missing file differs from one without content: the player in memory stays, and the stage list
// remains empty instead of being filled with 120s. Asking for the current stage still answers 120
// as a fallback.
TEST_F(GameInfoFile, AMissingFileChangesNothing)
{
    info.AddNewPlayer("Ann");
    info.Load();
    info.LoadGardenState();
    EXPECT_EQ(info.getName(), "Ann");
    EXPECT_TRUE(info.GetStageValues().empty());
    EXPECT_EQ(info.GetGardenStageValue(), 120);
}

} // namespace

namespace {

// The file the game ships as the first working copy.
TEST_F(GameInfoFile, TheShippedTemplateReads)
{
    // The template is read from the source tree, so an edit to it that makes the reader complain
    // fails here.
    WriteProfile(filestest::ReadText(std::string(HM_SOURCE_DIR) + "/content/GameInfo.xml"));
    info.Load();
    EXPECT_EQ(info.GetVersion(), 1);
    EXPECT_EQ(info.getGlobalInt("StartCash", 0), 500);
    EXPECT_EQ(info.getName(), "Player");
    EXPECT_EQ(info.getLocalInt("Cash", 0), 500);
    EXPECT_EQ(info.GetActiveRanchId(), "0");
    EXPECT_EQ(log.Text().find("GameInfo.xml: "), std::string::npos) << log.Text();
    EXPECT_TRUE(info.AddNewPlayer("Second"));
    EXPECT_EQ(info.getLocalString("uniqueName", ""), "1");
}

} // namespace
