// The match-3 screen played by the runner as its own process, offscreen, on
// a content folder made of the game's match-3 files: the first level starts,
// and its cells and chips are on the screenshot; a new player meets the
// tutorial's first step.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using e2erun::ReadText;

using e2erun::Wait;

// The colour at the logical point (x, y) of the 1024 x 768 screen as red,
// green and blue.
void At(const e2erun::Picture& picture, int x, int y, int rgb[3])
{
    const long colour = picture.At(x, y);
    rgb[0] = int(colour >> 16 & 255);
    rgb[1] = int(colour >> 8 & 255);
    rgb[2] = int(colour & 255);
}

class Match3Run : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = e2erun::MakeHome("hm_e2e_match3_");
        ASSERT_FALSE(home.empty());
        content = home / "content";
        // The game's match-3 files, and a start script that opens the screen.
        const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
        fs::create_directories(content / "textures");
        fs::copy(game / "match3", content / "match3", fs::copy_options::recursive);
        for (const char* file : {"match3setting.xml", "Binuses_GUI.xml", "match3Levels.xml", "ChipsSets.xml",
                                 "CustomersSettings.xml", "CompleteLevelEffect.xml", "match3.lua",
                                 "FlyPieceEffect.xml", "StartLevelEffect.xml", "VegetablesOnTable.xml"})
            fs::copy_file(game / file, content / file);
        for (const char* file : {"cur_normal.png", "cur_active.png", "cur_press.png"})
            fs::copy_file(game / "textures" / file, content / "textures" / file);
        // The pictures of the level interface around the board and the controls
        // it uses (its layout only where a test copies it).
        fs::copy(game / "controls", content / "controls", fs::copy_options::recursive);
        fs::copy(game / "textures" / "particles", content / "textures" / "particles", fs::copy_options::recursive);
        fs::copy(game / "textures" / "controls", content / "textures" / "controls", fs::copy_options::recursive);
        fs::create_directories(content / "font");
        for (const char* file : {"Stat_Money.png", "Stat_Money.txt", "Boom.png", "Boom.txt"})
            fs::copy_file(game / "font" / file, content / "font" / file);
        std::ofstream(content / "start.lua") << "LoadResource(\"match3/resources.xml\")\n"
                                                "LoadResource(\"match3/interface/resources.xml\")\n"
                                                "LoadResource(\"match3/table/resources.xml\")\n"
                                                "LoadResource(\"controls/resources.xml\")\n"
                                                "LoadEffects(\"match3/Match3Effects.xml\")\n"
                                                "GUI:LoadLayers(\"match3/layers.xml\")\n"
                                                "OpenMatch3Level()\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    pid_t Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args{std::string(HM_BINARY_DIR) + "/tests/hm_match3_run", content.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        const pid_t pid = e2erun::StartProgram(args, e2erun::ProgramEnvironment(home));
        EXPECT_GT(pid, 0);
        return pid;
    }

    fs::path home, content;
};

TEST_F(Match3Run, TheFirstLevelStartsWithItsCellsAndChips)
{
    const fs::path shot = home / "shot.ppm";
    // The cells have appeared after about 1.6 s, the chips after 2.7 s.
    const pid_t pid = Start({"--shot", shot.string(), "--shot-after", "3.5", "--frames", "5000"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(home / "data/Brevant Entertainment/Hollowmere/log.htm");
    EXPECT_NE(log.find("Start Match3 Level 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    const e2erun::Picture picture = e2erun::ReadPicture(shot);
    ASSERT_EQ(picture.width, 1024);
    // Level 0 is 7 × 6 cells about the board's centre (644, 483).
    const int columns = 7, rows = 6, cell = 45;
    const int originX = 644 - static_cast<int>(columns * 0.5f * cell);
    const int originY = 483 - static_cast<int>(rows * 0.5f * cell);
    // The light colours of chips 1 to 5.
    const int chipColours[5][3] = {{236, 70, 60}, {250, 150, 40}, {250, 222, 70}, {120, 204, 80}, {160, 90, 200}};
    int chips = 0, cells = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            int rgb[3];
            At(picture, originX + cell * c, originY + cell * r, rgb);
            for (const auto& colour : chipColours)
                if (std::abs(rgb[0] - colour[0]) + std::abs(rgb[1] - colour[1]) + std::abs(rgb[2] - colour[2]) < 90) {
                    ++chips;
                    break;
                }
            // A cell's corner, beside its chip: the board picture or a piece.
            At(picture, originX + cell * c - 19, originY + cell * r - 19, rgb);
            cells += rgb[0] + rgb[1] + rgb[2] > 250;
        }
    EXPECT_GE(chips, 36) << "of " << columns * rows << " cells";
    EXPECT_EQ(cells, columns * rows);
    // Right of the board, where the interface draws nothing either.
    int outside[3];
    At(picture, 900, 100, outside);
    EXPECT_LT(outside[0] + outside[1] + outside[2], 30);
}

// A level of three seconds runs out untouched: the interface's timer jar
// reports the time-out, the screen ends the level, and the statistics screen
// hears of it with the level's time.
TEST_F(Match3Run, AShortLevelTimesOutAndTheStatisticsHearOfIt)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    for (const char* file : {"match3InterfaceSettings.xml", "Match3FermerSettings.xml"})
        fs::copy_file(game / file, content / file);
    std::ofstream(content / "match3Levels.xml", std::ios::trunc)
        << "<Levels><Level id='short' time='3'><Line>AAAAAAA</Line><Line>agaaaaa</Line><Line>aagaaaa</Line>"
           "<Line>aaaaaaa</Line><Line>aaaaaaa</Line><Line>aaaagaa</Line></Level></Levels>";
    std::ofstream(content / "statistic.xml")
        << "<Layers><Layer name='Match3Statistic'><Resource><group>Controls</group></Resource><Controls>"
           "<Match3Statistic name='Statistic' static='true'><texture name='controls_button_normal'/>"
           "<position x='0' y='0'/></Match3Statistic></Controls></Layer></Layers>";
    std::ofstream(content / "start.lua", std::ios::trunc) << "LoadResource(\"match3/resources.xml\")\n"
                                                             "LoadResource(\"match3/interface/resources.xml\")\n"
                                                              "LoadResource(\"match3/table/resources.xml\")\n"
                                                             "LoadResource(\"controls/resources.xml\")\n"
                                                             "LoadEffects(\"match3/Match3Effects.xml\")\n"
                                                             "GUI:LoadLayers(\"statistic.xml\")\n"
                                                             "GUI:LoadLayers(\"match3/layers.xml\")\n"
                                                             "OpenMatch3Level()\n"
        // The clock starts as with the player's first move.
        "GUI:getLayer(\"Match3\"):getWidget(\"Match3\"):AcceptMessage(Message(\"start clock\"))\n";
    // The runner closes itself half a second after the statistics hear of it.
    const pid_t pid = Start({});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(home / "data/Brevant Entertainment/Hollowmere/log.htm");
    EXPECT_NE(log.find("Start Match3 Level 0"), std::string::npos) << log;
    EXPECT_NE(log.find("The statistics heard of the level's end: level time 3 s"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// A new player on the second level: after the board has come to rest the
// tutorial opens its first step beside a possible move. The board refuses
// presses while the window is younger than its second; a release after
// that closes it, and the clock is unlocked again.
TEST_F(Match3Run, ANewPlayerMeetsTheFirstTutorialStep)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    fs::copy_file(game / "TutorialMatch3.xml", content / "TutorialMatch3.xml");
    for (const char* file : {"arial.png", "arial.txt"})
        fs::copy_file(game / "font" / file, content / "font" / file);
    std::ofstream(content / "fonts.xml") << "<Resources><Fonts><font name='arial'/></Fonts></Resources>";
    std::ofstream(content / "start.lua", std::ios::trunc) << "LoadResource(\"fonts.xml\")\n"
                                                             "LoadResource(\"match3/resources.xml\")\n"
                                                             "LoadResource(\"match3/interface/resources.xml\")\n"
                                                             "LoadResource(\"match3/tutorial/resources.xml\")\n"
                                                             "LoadResource(\"match3/table/resources.xml\")\n"
                                                             "LoadText(\"match3/tutorial/texts.xml\")\n"
                                                             "LoadResource(\"controls/resources.xml\")\n"
                                                             "LoadEffects(\"match3/Match3Effects.xml\")\n"
                                                             "GUI:LoadLayers(\"match3/layers.xml\")\n"
                                                             "OpenMatch3Level()\n";
    // A cell in the middle of the 6 × 6 board about (644, 483), as window
    // pixels from the top left.
    const int cellX = 644 - 3 * 45 + 2 * 45, cellY = 483 - 3 * 45 + 2 * 45;
    const std::string x = std::to_string(cellX), y = std::to_string(768 - cellY);
    const fs::path shot = home / "shot.ppm";
    const pid_t pid = Start({"--new-profile", "1", "--shot", shot.string(), "--step-shot", "1.2", "--step-click",
                             "0.3", x, y, "--step-click", "2.0", x, y, "--frames", "5000"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(home / "data/Brevant Entertainment/Hollowmere/log.htm");
    EXPECT_NE(log.find("Start Match3 Level 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    const size_t opened = log.find("The tutorial step \"TutorialMatch3First\" opened at (");
    ASSERT_NE(opened, std::string::npos) << log;
    const size_t early = log.find("s into the tutorial step: the board refused the press; the step is open");
    const size_t late = log.find("s into the tutorial step: the board took the press; the step is closing");
    const size_t closed = log.find("The tutorial step \"TutorialMatch3First\" closed");
    ASSERT_NE(early, std::string::npos) << log;
    ASSERT_NE(late, std::string::npos) << log;
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_LT(opened, early);
    EXPECT_LT(early, late);
    EXPECT_LT(late, closed);

    // The window on the screenshot: its frame's ink border and parchment.
    int left = 0, bottom = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + opened, "The tutorial step \"TutorialMatch3First\" opened at (%d, %d), %d x %d",
                          &left, &bottom, &width, &height),
              4);
    ASSERT_GE(width, 200);
    // Small beside the move it points at: less than half as large as the 6 x 6
    // board of 45-pixel cells, so that most of the board stays in sight.
    EXPECT_LT(width * height * 2, 270 * 270) << width << " x " << height;
    const e2erun::Picture picture = e2erun::ReadPicture(shot);
    ASSERT_EQ(picture.width, 1024);
    // Inside the frame, below the text: parchment.
    for (const int px : {left + 40, left + width - 40}) {
        int rgb[3];
        At(picture, px, bottom + 40, rgb);
        EXPECT_GT(rgb[0], 200) << px;
        EXPECT_GT(rgb[1], 190) << px;
        EXPECT_GT(rgb[0], rgb[2] + 25) << px;
    }
}

// Customers on the first level, with the game's scripts: twelve golden cells
// put vegetables on the table, customers come, take by hand, pay into the
// jar and leave; the customers' script notes every event in the log.
TEST_F(Match3Run, CustomersComeTakeAndPay)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    for (const char* file : {"CustomerBuskets.xml", "CustomerVegetable.xml", "Match3Bubble_Settings.xml",
                             "match3InterfaceSettings.xml", "Match3FermerSettings.xml"})
        fs::copy_file(game / file, content / file);
    fs::copy(game / "customers", content / "customers", fs::copy_options::recursive);
    std::ofstream(content / "start.lua", std::ios::trunc)
        << "LoadResource(\"match3/resources.xml\")\n"
           "LoadResource(\"match3/interface/resources.xml\")\n"
           "LoadResource(\"match3/table/resources.xml\")\n"
           "LoadResource(\"controls/resources.xml\")\n"
           "LoadResource(\"customers/resources.xml\")\n"
           "LoadText(\"customers/texts.xml\")\n"
           "LoadEffects(\"match3/Match3Effects.xml\")\n"
           "GUI:LoadLayers(\"match3/layers.xml\")\n"
           "gameInfo:ShowHint(\"FirstMatch33\")\n"
           "OpenMatch3Level()\n"
           "local screen = GUI:getLayer(\"Match3\"):getWidget(\"Match3\")\n"
           "for i = 1, 12 do\n"
           "  local cell = Message(\"KillGoldenCell\")\n"
           "  cell:getVariables():setString(\"nameAnim\", \"chip\" .. (i % 3 + 1))\n"
           "  cell:getVariables():setPoint(\"pos\", IPoint(600, 400))\n"
           "  screen:AcceptMessage(cell)\n"
           "end\n";
    const pid_t pid = Start({"--game-script", "--seconds", "30"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(home / "data/Brevant Entertainment/Hollowmere/log.htm");
    for (const char* line : {"CustomersMatch3Logic: OnCreateCustomer", "CustomersMatch3Logic: OnTakeVegetableInHand",
                             "CustomersMatch3Logic: OnMoneyCustomer", "CustomersMatch3Logic: OnGoHomeCustomer",
                             "CustomersMatch3Logic: OnDeleteCustomer"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
}

// A collector level of three customers: the script's matches fill their
// baskets one by one, and after the third the level ends.
TEST_F(Match3Run, ACollectorLevelEndsWithItsLastCustomer)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    for (const char* file : {"CustomerBuskets.xml", "CustomerVegetable.xml", "Match3Bubble_Settings.xml",
                             "match3InterfaceSettings.xml", "Match3FermerSettings.xml"})
        fs::copy_file(game / file, content / file);
    fs::copy(game / "customers", content / "customers", fs::copy_options::recursive);
    std::ofstream(content / "statistic.xml")
        << "<Layers><Layer name='Match3Statistic'><Resource><group>Controls</group></Resource><Controls>"
           "<Match3Statistic name='Statistic' static='true'><texture name='controls_button_normal'/>"
           "<position x='0' y='0'/></Match3Statistic></Controls></Layer></Layers>";
    std::ofstream(content / "start.lua", std::ios::trunc)
        << "LoadResource(\"match3/resources.xml\")\n"
           "LoadResource(\"match3/interface/resources.xml\")\n"
           "LoadResource(\"match3/table/resources.xml\")\n"
           "LoadResource(\"controls/resources.xml\")\n"
           "LoadResource(\"customers/resources.xml\")\n"
           "LoadEffects(\"match3/Match3Effects.xml\")\n"
           "GUI:LoadLayers(\"statistic.xml\")\n"
           "GUI:LoadLayers(\"match3/layers.xml\")\n"
           "gameInfo:ShowHint(\"FirstMatch33\")\n"
           "gameInfo:setLocalString(\"next level type\", \"collector\")\n"
           "gameInfo:setLocalInt(\"CurCollectorLevel\", 1)\n"
           "OpenMatch3Level()\n"
           // Every vegetable the level's customers want, as the board would
           // send them once each has come.
           "local logic = CustomersMatch3Logic\n"
           "function CustomersMatch3Logic(message)\n"
           "  logic(message)\n"
           "  if message:getPublisher() == \"OnStartStand\" then\n"
           "    local match = Message(\"MatchCollectorVegetable\")\n"
           "    match:getVariables():setString(\"nameAnim\", \"chip1\")\n"
           "    match:getVariables():setPoint(\"pos\", IPoint(600, 400))\n"
           "    local screen = GUI:getLayer(\"Match3\"):getWidget(\"Match3\")\n"
           "    for kind = 1, 3 do\n"
           "      match:getVariables():setString(\"nameAnim\", \"chip\" .. kind)\n"
           "      screen:AcceptMessage(match)\n"
           "    end\n"
           "  end\n"
           "end\n";
    const pid_t pid = Start({"--game-script", "--seconds", "25"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(home / "data/Brevant Entertainment/Hollowmere/log.htm");
    EXPECT_NE(log.find("Start Match3 Level 12"), std::string::npos) << log;
    std::size_t created = 0;
    for (std::size_t at = log.find("OnCreateCustomer"); at != std::string::npos; at = log.find("OnCreateCustomer", at + 1))
        ++created;
    EXPECT_EQ(created, 3u) << log;
    EXPECT_NE(log.find("CustomersMatch3Logic: CollectorAddVegetable"), std::string::npos) << log;
    // The level ended: the statistics heard of it, and the runner closed.
    EXPECT_NE(log.find("The statistics heard of the level's end"), std::string::npos) << log;
}

} // namespace
