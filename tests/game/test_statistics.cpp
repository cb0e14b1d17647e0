// Play statistics: recording rows, the files written on save and read back
// when a profile is loaded, and what happens to bad descriptions and files.
#include "base/Statistics.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The third entry repeats the name "Time" with other columns and another file, to show that a
// repeated name does not replace the first. The two file types differ so that the ending is seen
// to come from the description.
const char kStatInfo[] = "<StatInfo>\n"
                         "  <StatInFile nameStat=\"Time\" param=\"Lvl;Iter;GardenT;\" fileName=\"Time\" typeFile=\".txt\"/>\n"
                         "  <StatInFile nameStat=\"Clicks\" param=\"Click;CountClick;\" fileName=\"Clicks\" typeFile=\".csv\"/>\n"
                         "  <StatInFile nameStat=\"Time\" param=\"Other;\" fileName=\"Second\" typeFile=\".txt\"/>\n"
                         "</StatInfo>\n";

// Tests the statistics through a real profile: the description file is in place before a profile
// is made, rows are recorded through info, and saved files are read back as text.
class Statistics : public gametest::ProfileTest {
protected:
    Statistics() { filestest::WriteFile(folder.path / "StatInfo.xml", kStatInfo); }

    // A profile made while statistics are on.
    void NewProfile(const std::string& name)
    {
        // The switch has to be on before the player is added, because adding the player is what
        // starts the first "Time" row. A profile made with it off has the statistics but no rows.
        info.setGlobalBool("IsSaveStat", true);
        ASSERT_TRUE(info.AddNewPlayer(name));
    }
    std::string StatFile(const std::string& name)
    {
        // Files lie in a folder named after the profile's uniqueName, not after the player's name,
        // so this follows whichever profile is active.
        return filestest::ReadText(userFolder + "Log/" + info.getLocalString("uniqueName", "?") + "/" + name);
    }
};

TEST_F(Statistics, NothingIsRecordedWhileStatisticsAreOff)
{
    ASSERT_TRUE(info.AddNewPlayer("Ann"));
    info.NewStatRow("Time");
    info.SetStatValue("Time", "Lvl", 3);
    // With statistics off the answer is an empty string, not the "-1" that a missing value gives
    // when they are on.
    EXPECT_EQ(info.GetStatValue("Time", "Lvl"), "");
    // Answers false although there are no rows, so a caller that starts a row whenever the
    // statistic is empty does nothing while statistics are off.
    EXPECT_FALSE(info.IsStatEmpty("Time"));
    EXPECT_TRUE(info.GetActivePlayer().statistics.at("Time").rows.empty());
    ASSERT_TRUE(info.Save());
    EXPECT_FALSE(std::filesystem::exists(userFolder + "Log"));
}

TEST_F(Statistics, ANewProfileStartsItsTimeRowAndSavingWritesTheFiles)
{
    NewProfile("Ann");
    const GameInfo::Statistic& time = info.GetActivePlayer().statistics.at("Time");
    EXPECT_EQ(time.header, "Lvl;Iter;GardenT;\n");   // the first description of a name wins
    // The stored path is relative to the user folder; StatFile puts that folder in front of it.
    EXPECT_EQ(time.path, "Log/" + info.getLocalString("uniqueName", "?") + "/Time.txt");
    ASSERT_EQ(time.rows.size(), 1u);
    for (const char* column : {"Lvl", "Iter", "GardenT"})
        EXPECT_EQ(info.GetStatValue("Time", column), "0");

    info.NewStatRow("Time");
    info.SetStatValue("Time", "Lvl", 3);
    // GardenT is left unset in this row and is written as an empty value, which gives "3;7;;" in
    // the file below.
    info.SetStatValue("Time", "Iter", "7");
    // CountClick is not set here. It comes out as the number of rows with the same Click: two rows
    // of "a" both get 2 and the single "b" gets 1.
    for (const char* click : {"a", "a", "b"}) {
        info.NewStatRow("Clicks");
        info.SetStatValue("Clicks", "Click", std::string(click));
    }
    ASSERT_TRUE(info.Save());
    EXPECT_EQ(StatFile("Time.txt"), "Lvl;Iter;GardenT;\n0;0;0;\n3;7;;\nend");
    EXPECT_EQ(StatFile("Clicks.csv"), "Click;CountClick;\na;2;\na;2;\nb;1;\nend");
    // No temporary file may be left beside the finished one after a save.
    EXPECT_FALSE(std::filesystem::exists(userFolder + "Log/" + info.getLocalString("uniqueName", "?") +
                                         "/Time.txt.tmp"));
}

TEST_F(Statistics, ValuesAnswerTheLastRowAndEmptyStatisticsAreMadeOnUse)
{
    NewProfile("Ann");
    EXPECT_TRUE(info.IsStatEmpty("Fresh"));
    EXPECT_EQ(info.GetStatValue("Fresh", "x"), "-1");
    // Setting a value in a statistic that does not exist makes both the statistic and its first
    // row.
    info.SetStatValue("Fresh", "x", 2.5f);
    EXPECT_EQ(info.GetActivePlayer().statistics.at("Fresh").rows.size(), 1u);
    EXPECT_EQ(info.GetStatValue("Fresh", "x"), "2.5");
    EXPECT_EQ(info.GetStatValue("Fresh", "y"), "-1");
    info.SetStatValue("Fresh", "x", 1.0f / 3.0f);
    // Floats are written with up to six significant digits and no padding, so 2.5 stays "2.5" and
    // a third becomes "0.333333".
    EXPECT_EQ(info.GetStatValue("Fresh", "x"), "0.333333");
    info.NewStatRow("Fresh");
    // A new row takes over nothing from the one before, so the value just set is no longer the
    // answer.
    EXPECT_EQ(info.GetStatValue("Fresh", "x"), "-1");
    // A statistic without a description has no file.
    ASSERT_TRUE(info.Save());
    // The two files are those described for Time and Clicks. Clicks has its file although this
    // test records no row in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userFolder + "Log/" +
                                                                info.getLocalString("uniqueName", "?")),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(Statistics, LoadingAProfileReadsItsFilesBack)
{
    NewProfile("Ann");
    info.NewStatRow("Time");
    info.SetStatValue("Time", "Iter", std::string(300, 'i'));   // longer than any line buffer
    info.NewStatRow("Time");
    info.SetStatValue("Time", "GardenT", "5");   // the first value stays empty
    ASSERT_TRUE(info.Save());

    GameInfo other;
    other.Load();
    // Points the shared instance back at the global object, so that nothing goes on using other,
    // which is destroyed at the end of this test.
    gameInfoInstance = &gameInfo;
    const auto& rows = other.GetActivePlayer().statistics.at("Time").rows;
    // The first row is the one started with the profile; the two made above follow it.
    ASSERT_EQ(rows.size(), 3u);
    // The fallback "?" tells an empty value from a missing one: an empty field in the file has to
    // come back as a stored empty string.
    EXPECT_EQ(rows[1].getString("Lvl", "?"), "");
    EXPECT_EQ(rows[1].getString("Iter", "?"), std::string(300, 'i'));
    EXPECT_EQ(rows[2].getString("Lvl", "?"), "");
    EXPECT_EQ(rows[2].getString("Iter", "?"), "");
    EXPECT_EQ(rows[2].getString("GardenT", "?"), "5");
}

TEST(StatisticFiles, RowsAreSplitByPositionAndTheEndMarkerIsNoRow)
{
    EXPECT_EQ(Stats::SplitColumns("Lvl;Iter;GardenT;\n"), (std::vector<std::string>{"Lvl", "Iter", "GardenT"}));
    // Leading spaces are dropped and the list ends at the first empty name, so B after the double
    // separator is not a column.
    EXPECT_EQ(Stats::SplitColumns("  A;;B;\n"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Stats::SplitColumns("A;B\n"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(Stats::SplitColumns(";;\n").empty());

    std::vector<MyDataStore> rows;
    // The first line is taken as the header and skipped. The carriage return after "1;2;" adds no
    // value, "extra" has no column and is dropped, and the blank line counts as a row without
    // values.
    Stats::ReadStatRows("A;B;\n1;2;\r\n;x;extra;\n\nend", {"A", "B"}, rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].getString("B", "?"), "2");
    EXPECT_EQ(rows[1].getString("A", "?"), "");
    EXPECT_EQ(rows[1].getString("B", "?"), "x");
    EXPECT_EQ(rows[1].GetEntries().size(), 2u);
    EXPECT_TRUE(rows[2].GetEntries().empty());

    rows.clear();
    // The last line is left out whatever it says, so a file cut off before its end marker loses
    // that line instead of yielding half a row.
    Stats::ReadStatRows("A;\nno end marker", {"A"}, rows);
    Stats::ReadStatRows("", {"A"}, rows);
    EXPECT_TRUE(rows.empty());
}

TEST_F(Statistics, BadDescriptionsAndNamesKeepFilesInsideTheProfilesFolder)
{
    // Replaces the fixture's description file, which works because it is read when the profile is
    // made, in NewProfile below.
    filestest::WriteFile(folder.path / "StatInfo.xml",
                         "<StatInfo>\n"
                         "  <StatInFile nameStat=\"Up\" param=\"A;\" fileName=\"../../escape\" typeFile=\".txt\"/>\n"
                         "  <StatInFile nameStat=\"Slash\" param=\"A;\" fileName=\"x\" typeFile=\"/y.txt\"/>\n"
                         "  <StatInFile nameStat=\"NoParam\" fileName=\"x\" typeFile=\".txt\"/>\n"
                         "  <StatInFile nameStat=\"Good\" param=\"A;\" fileName=\"good\" typeFile=\".txt\"/>\n"
                         "</StatInfo>\n");
    NewProfile("Ann");
    const auto& statistics = info.GetActivePlayer().statistics;
    // Up and Slash are refused for a folder separator, whether it stands in fileName or in
    // typeFile, and NoParam for its missing attribute. One bad entry does not stop the reading,
    // since Good comes last and is still there.
    EXPECT_EQ(statistics.count("Up") + statistics.count("Slash") + statistics.count("NoParam"), 0u);
    EXPECT_EQ(statistics.count("Good"), 1u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("StatInFile Up: the file name ../../escape.txt names another folder"), std::string::npos);
    EXPECT_NE(text.find("StatInFile NoParam lacks nameStat, param, fileName or typeFile"), std::string::npos);

    // A unique name that is not a number gives no files at all.
    info.setLocalString("uniqueName", "../../etc");
    info.GetActivePlayer().statistics.clear();
    // Loads the descriptions again under the changed unique name. The statistic itself stays
    // usable in memory; its empty path means that it has no file.
    info.GetActivePlayer().LoadStatInfo("Ann");
    EXPECT_EQ(info.GetActivePlayer().statistics.at("Good").path, "");
    EXPECT_NE(log.Text().find("uniqueName \"../../etc\" is not a number"), std::string::npos);

    // No description file: logged, the profile has no statistics.
    std::filesystem::remove(folder.path / "StatInfo.xml");
    info.GetActivePlayer().statistics.clear();
    info.GetActivePlayer().LoadStatInfo("Ann");
    EXPECT_TRUE(info.GetActivePlayer().statistics.empty());
    EXPECT_NE(log.Text().find("StatInfo.xml not found; profile Ann has no statistics"), std::string::npos);
}

} // namespace
