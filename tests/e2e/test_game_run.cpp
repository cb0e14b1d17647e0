// The game program started as its own process with null sound, with the
// user folders in a temporary place: offscreen, or in a real window on a
// private X display for the runs that walk the game as a player does (their
// log and message boxes must report no fault). The test content notes every
// script it runs; its start script closes the game shortly after.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;
using e2erun::WriteText;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const char* const kMutexName = "Ranch-EF87148F-A844-4157-911D-701D288E5C31";

class GameRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_game_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        content = home / "content";
        runFolder = home / "run";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        notes = home / "notes.txt";
        fs::copy(fs::path(HM_TEST_DATA) / "game" / "content", content, fs::copy_options::recursive);
        fs::create_directories(runFolder);
        settings = {{"path", content.string()},
                    {"locale", "English"},
                    {"textSpeed", "1.0"},
                    {"codepage", "0"},
                    {"ignoreSpaces", "false"},
                    {"numOfSplashes", "0"},
                    {"useCompressedData", "false"},
                    {"forceNativeResolution", "false"},
                    {"loadStream", "true"},
                    {"premium", "false"},
                    {"SitePath", "https://example.org/"},
                    {"GoToSite", "false"}};
    }
    void TearDown() override
    {
        // A game a failed check left running is ended here.
        for (pid_t pid : started) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    void WriteSettings()
    {
        std::string text = "<Settings";
        for (const auto& [name, value] : settings)
            text += " " + name + "=\"" + value + "\"";
        WriteText(runFolder / "Settings.xml", text + "/>\n");
    }

    // The following starts open a real window on a private X display.
    void UseRealWindow()
    {
        display = std::make_unique<e2erun::VirtualDisplay>();
        ASSERT_NE(display->Name(), "") << display->Problem();
    }

    // Starts the game in the run folder; returns its process id. Without a
    // real window, `videoDriver` is the SDL video driver.
    pid_t Start(const std::vector<std::string>& arguments = {}, const std::string& videoDriver = "offscreen")
    {
        std::vector<std::string> env;
        if (display) {
            env = e2erun::RealWindowEnvironment(home, display->Name(), home / "boxes.txt");
        } else {
            env = e2erun::ProgramEnvironment(home);
            for (std::string& entry : env)
                if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0)
                    entry = "SDL_VIDEODRIVER=" + videoDriver;
        }
        env.push_back("HM_E2E_NOTES=" + notes.string());
        env.push_back("HM_E2E_CLOSE_MS=" + std::to_string(closeAfterMs));
        if (!feed.empty())
            env.push_back("HM_INPUT_FEED=" + feed.string());
        std::vector<char*> envp = e2erun::PointersTo(env);

        std::vector<std::string> args = {e2erun::GameProgram()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& s : args)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, runFolder.c_str());
        const std::string output = (home / "stdout.txt").string();
        const std::string errors = (home / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }

    // Exit code, or -1 when it did not end in time (it is then killed).
    static int Wait(pid_t pid, int seconds) { return e2erun::Wait(pid, seconds); }

    // Waits until the log holds `text`; false after `seconds`.
    bool WaitForLog(const std::string& text, int seconds) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    int Run(const std::vector<std::string>& arguments = {})
    {
        WriteSettings();
        const pid_t pid = Start(arguments);
        EXPECT_GT(pid, 0);
        return pid > 0 ? Wait(pid, e2erun::kDeadlineSeconds) : -1;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    // The error lines of the log and the message boxes of the runs.
    std::string Complaints() const { return e2erun::Complaints(userFolder, home / "boxes.txt"); }
    std::vector<std::string> Notes() const { return Lines(ReadText(notes)); }
    std::string Errors() const { return ReadText(home / "stderr.txt"); }

    // Gives the game the mouse input of `lines` (see platform/InputFeed.h),
    // after the click that takes the load screen away; the lines' frames
    // move on by `shift`.
    void Feed(const std::string& lines, int shift = 0)
    {
        feed = home / "feed.txt";
        WriteText(feed, e2erun::PastLoadScreen(lines, shift));
    }

    fs::path home, content, runFolder, userFolder, notes, feed;
    std::unique_ptr<e2erun::VirtualDisplay> display;
    std::map<std::string, std::string> settings;
    int closeAfterMs = 300;
    std::vector<pid_t> started;
};

std::vector<std::string> GameScriptNotes(const char* startScript)
{
    return {"gui.lua",         "Preload_Start.lua",    "history.lua",          "Dialog_Logic.lua",
            "Vurir.lua",       "Tom.lua",              "Linda.lua",            "Person_Logic.lua",
            "LP_Logic.lua",    "TalkAbsent.lua",       "TalkAppear.lua",       "TalkGood.lua",
            "Tom_ActiveTalk.lua", "Vurir_ActiveTalk.lua", "Linda_ActiveTalk.lua", "TrophyRoom.lua",
            "morphing_editor.lua", "Quests.lua",       "RanchISpy_Logic.lua",  startScript,
            "SkeletalAnimation.lua"};
}

TEST_F(GameRun, StartsRunsTheScriptsInOrderAndSavesAtExit)
{
    ASSERT_EQ(Run(), 0) << Errors();

    const std::string log = Log();
    EXPECT_NE(log.find("Application start!"), std::string::npos) << log;
    EXPECT_NE(log.find("Application shutdown!"), std::string::npos) << log;

    std::vector<std::string> expected = GameScriptNotes("start.lua");
    expected.push_back("top First");
    EXPECT_EQ(Notes(), expected);

    // The exit save wrote the profile with the load screen's count.
    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(saved.find("loadScreenCalls"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Tester\""), std::string::npos);
}

TEST_F(GameRun, ScreensaverArgumentRunsItsStartScriptWithoutSplashesAndSavesNothing)
{
    // One splash asked for, and no picture for it: only a splash phase with
    // pictures would reach for it.
    settings["numOfSplashes"] = "1";
    settings["loadStream"] = "false";
    ASSERT_EQ(Run({"/screensaver", "extra"}), 0) << Errors();

    std::vector<std::string> expected = GameScriptNotes("start_ss.lua");
    expected.push_back("top Saver");
    EXPECT_EQ(Notes(), expected);
    const std::string log = Log();
    EXPECT_EQ(log.find("splash1"), std::string::npos) << log;
    EXPECT_EQ(ReadText(userFolder / "GameInfo.xml"), ReadText(content / "GameInfo.xml"));
}

TEST_F(GameRun, OnlyTheExactScreensaverWordCounts)
{
    ASSERT_EQ(Run({"/Screensaver"}), 0) << Errors();
    const std::vector<std::string> notes = Notes();
    ASSERT_GE(notes.size(), 20u);
    EXPECT_EQ(notes[19], "start.lua");
}

TEST_F(GameRun, SecondStartShowsTheFirstAndEndsWithZeroWithoutTouchingTheLog)
{
    closeAfterMs = 4000;
    WriteSettings();
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    // It listens for later starts from before its log is opened.
    ASSERT_TRUE(WaitForLog("System information", e2erun::kDeadlineSeconds)) << Errors();
    ASSERT_TRUE(fs::exists(userFolder / (std::string(kMutexName) + ".lock")));

    const pid_t second = Start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(Wait(second, e2erun::kDeadlineSeconds), 0);
    const std::string afterSecond = Log();
    EXPECT_EQ(Wait(first, e2erun::kDeadlineSeconds), 0) << Errors();

    // The second start opened no log: the first one's lines are all there.
    EXPECT_NE(afterSecond.find("System information"), std::string::npos) << afterSecond;
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountLogged(log, "Application start!"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Application shutdown!"), 1);
}

TEST_F(GameRun, LogIsEmptiedAtEveryStartUnlessClearLogIsFalse)
{
    ASSERT_EQ(Run(), 0) << Errors();
    settings["clearLog"] = "false";
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_EQ(testsupport::CountLogged(Log(), "Application start!"), 2);
    settings.erase("clearLog");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_EQ(testsupport::CountLogged(Log(), "Application start!"), 1);
}

TEST_F(GameRun, MissingOrBrokenSettingsEndWithOneBeforeTheLog)
{
    struct Case
    {
        const char* what;
        const char* text;   // null: no Settings.xml at all
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not well-formed", "<Settings path=\"."},
        {"no element", "<!-- nothing -->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(runFolder / "Settings.xml");
        fs::remove(home / "stderr.txt");
        if (c.text)
            WriteText(runFolder / "Settings.xml", c.text);
        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 1);
        EXPECT_NE(Errors().find("Settings.xml"), std::string::npos) << Errors();
        EXPECT_FALSE(fs::exists(userFolder / "log.htm"));
    }
}

TEST_F(GameRun, WorkingCopyOfAnotherVersionIsKeptBeforeTheDefaultReplacesIt)
{
    const std::string old = "<root><GameInfo version=\"2\"/><Players><Player name=\"Old\"/></Players>"
                            "<ActivePlayer name=\"Old\"/></root>";
    WriteText(userFolder / "GameInfo.xml", old);
    settings["loadStream"] = "false";
    ASSERT_EQ(Run(), 0) << Errors();

    EXPECT_EQ(ReadText(userFolder / "GameInfo.xml.v2.bak"), old);
    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(saved.find("version=\"3\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"Old\""), std::string::npos);
    EXPECT_NE(Log().find("GameInfo.xml.v2.bak"), std::string::npos);
}

TEST_F(GameRun, SplashesWithoutTheirLayerEndWithThePreload)
{
    WriteText(content / "Splashes.xml", "<Layers><Layer name=\"Other\"/></Layers>");
    ASSERT_EQ(Run(), 0) << Errors();
    const std::vector<std::string> notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "top First");
    EXPECT_NE(Log().find("no layer \"Splashes\""), std::string::npos) << Log();
}

// A message box in a real window (here: a layer that names a picture no
// file declares) is recorded for the test in place of waiting for a click:
// the run goes on to its end, and the box and its log line are named.
TEST_F(GameRun, AMessageBoxInARealWindowIsRecordedAndTheRunGoesOn)
{
    WriteText(content / "missing.xml", "<Layers><Layer name=\"Missing\"><Controls><Panel name=\"p\">"
                                       "<texture name=\"#NoSuchPicture\"/></Panel></Controls></Layer></Layers>");
    std::ofstream(content / "start.lua", std::ios::app) << "GUI:LoadLayers(\"missing.xml\")\n";
    WriteSettings();
    UseRealWindow();
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    EXPECT_EQ(ReadText(home / "boxes.txt"), "Resource not found. id=NoSuchPicture: Resource not found. id=NoSuchPicture\n");
    const std::string complaints = Complaints();
    EXPECT_NE(complaints.find("log.htm: "), std::string::npos) << complaints;
    EXPECT_NE(complaints.find("message box: Resource not found. id=NoSuchPicture"), std::string::npos) << complaints;
    EXPECT_EQ(testsupport::CountLogged(Log(), "Application shutdown!"), 1) << Log();
}

TEST_F(GameRun, WithoutOpenGLTheGameEndsWithOne)
{
    WriteSettings();
    const pid_t pid = Start({}, "dummy");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 1);
    const std::string log = Log();
    EXPECT_NE(log.find("OpenGL Version:"), std::string::npos) << log;
    EXPECT_NE(log.find("Required OpenGL 3.3 or later"), std::string::npos);
    EXPECT_EQ(log.find("Application start!"), std::string::npos);
    EXPECT_NE(Errors().find("Required OpenGL 3.3 or later"), std::string::npos);
}

// The shipped content folder, in the game and in screensaver mode, in a
// real window up to its first screen after loading (the hub over the ranch;
// the screensaver's ranch) and closed as a desktop closes it (a termination
// signal).
TEST_F(GameRun, ShippedContentShowsItsFirstLayerWithoutErrors)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* firstLayerFile;
    } cases[] = {{{}, "Loading hub/shop_layer.xml"}, {{"-screensaver"}, "Loading ranch/screensaver.xml"}};
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    UseRealWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLayerFile);
        fs::remove(userFolder / "log.htm");
        fs::remove(home / "boxes.txt");
        const pid_t pid = Start(c.arguments);
        ASSERT_GT(pid, 0);
        const bool loaded = e2erun::WaitForText(pid, userFolder / "log.htm", "The game is loaded");
        kill(pid, SIGTERM);
        EXPECT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0) << Errors();
        ASSERT_TRUE(loaded) << Log();
        EXPECT_NE(Log().find(c.firstLayerFile), std::string::npos) << Log();
        // Every text is read after the font it is measured in.
        EXPECT_EQ(Log().find("is laid out before its font"), std::string::npos) << Log();
        EXPECT_EQ(Complaints(), "");
    }
}

// The game on the shipped content opens the ranch over its first screens
// and runs it: every object type of the ranch's file is made, and nothing
// is reported.
TEST_F(GameRun, ShippedContentOpensTheRanch)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    // Two seconds of frames after loading, then the window is closed.
    feed = home / "feed.txt";
    WriteText(feed, "120 quit\n");
    EXPECT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string log = Log();
    ASSERT_NE(log.find("Loading ranch/layers.xml"), std::string::npos) << log;
    ASSERT_NE(log.find("The game is loaded"), std::string::npos) << log;
    // Every object type of the file is made.
    EXPECT_EQ(log.find("are not made yet"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// Tom on the shipped ranch, past the menu (in the menu he waits): his
// script runs him to the lawn, where he trips and falls; the frames from
// the fall on (from when the log has it) are kept to be looked at.
TEST_F(GameRun, TomRunsAndFallsOnTheShippedRanch)
{
    UseRealWindow();
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    const int first = 101, step = 30, last = 341;
    std::string lines = "100 wait Tom: Tom_Logic falls 1\n";
    for (int frame = first; frame <= last; frame += step)
        lines += std::to_string(frame) + " shot " + (home / ("tom_" + std::to_string(frame) + ".ppm")).string() + "\n";
    WriteText(userFolder / "GameInfo.xml", e2erun::FirstIterationProfile(150));
    Feed("70 move 160 470\n72 down 160 470\n74 up 160 470\n" + lines + std::to_string(last + 1) + " quit\n");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string log = Log();
    EXPECT_NE(log.find("Tom: Tom_Logic falls 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_TRUE(fs::exists(home / ("tom_" + std::to_string(last) + ".ppm")));
    if (const char* keep = getenv("HM_E2E_KEEP_SHOTS"))
        for (int frame = first; frame <= last; frame += step) {
            const std::string name = "tom_" + std::to_string(frame) + ".ppm";
            std::error_code ec;
            fs::copy_file(home / name, fs::path(keep) / name, fs::copy_options::overwrite_existing, ec);
        }
}

// The shipped ranch with the fruit garden bought: its swaying crown is
// drawn and takes a click, and a shot is taken once the rain the ranch
// starts on entry has come (it begins within 25 s of game time).
TEST_F(GameRun, TheCrownTakesAClickAndTheShippedRanchRains)
{
    UseRealWindow();
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    WriteText(userFolder / "GameInfo.xml", e2erun::FirstIterationProfile(150, "", "00000000000000100000"));
    const fs::path before = home / "crown.ppm", rain = home / "crown_rain.ppm";
    // The ranch is looked at once Linda has gone to it, the crown clicked,
    // and the rain shot some 5 s after the ranch has logged its start.
    Feed("70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 5 5\n100 wait Linda: to the ranch\n190 shot " +
         before.string() +
         "\n200 move 100 500\n202 down 100 500\n204 up 100 500\n206 wait Garden: the crown\n"
         "207 wait Garden: the rain starts\n507 shot " +
         rain.string() + "\n510 quit\n");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string log = Log();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_NE(log.find("shakes at a click"), std::string::npos) << log;
    EXPECT_NE(log.find("Garden: the rain starts"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    // Green over everything else where it was clicked. Butterflies cross
    // the place at random, so a cross of points 40 pixels apart is looked
    // at and most of them must be green.
    const Picture shot = ReadPicture(before);
    ASSERT_EQ(shot.width, 1024);
    int green = 0;
    std::string seen;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {-40, 0}, {40, 0}, {0, -40}, {0, 40}}) {
        const long c = shot.At(100 + dx, 500 + dy);
        green += (c >> 8 & 255) > (c >> 16 & 255) && (c >> 8 & 255) > (c & 255);
        char hex[8];
        snprintf(hex, sizeof hex, "%06lx ", c & 0xffffff);
        seen += hex;
    }
    EXPECT_GE(green, 3) << seen;
    EXPECT_EQ(ReadPicture(rain).width, 1024);
}

// A run fed its input repeats itself: its random numbers start from the
// same seed each time, and its frames stand for the same time, so two runs
// of one feed on the shipped content show the same pictures (the menu with
// its clouds and birds, then the ranch with its persons and animals).
TEST_F(GameRun, AFedRunRepeatsItself)
{
    UseRealWindow();
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    std::vector<std::string> pictures;
    for (int run = 0; run < 2; ++run) {
        const fs::path menu = home / ("menu" + std::to_string(run) + ".ppm"),
                       ranch = home / ("ranch" + std::to_string(run) + ".ppm");
        WriteText(userFolder / "GameInfo.xml", e2erun::FirstIterationProfile(150));
        Feed("250 shot " + menu.string() + "\n300 move 160 470\n302 down 160 470\n304 up 160 470\n900 shot " +
             ranch.string() + "\n910 quit\n");
        ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
        EXPECT_EQ(Complaints(), "");
        pictures.push_back(ReadPicture(menu).pixels);
        pictures.push_back(ReadPicture(ranch).pixels);
        ASSERT_EQ(pictures.back().size(), size_t(1024 * 768 * 3));
    }
    EXPECT_TRUE(pictures[0] == pictures[2]) << "the menus differ";
    EXPECT_TRUE(pictures[1] == pictures[3]) << "the ranches differ";
}

} // namespace

// ---- the hidden-object screen ----------------------------------------------------------

namespace {

// The start-up test content with the game's hidden-object files and a start
// script that opens the screen over a stand-in ranch layer (see its head for
// what ISPY_E2E_MODE selects). With the cursors, the statistics settings and
// the match-3 sounds (the end of a level sounds like a match-3 level's) the
// run is as clean as the game's.
void AddISpyContent(const fs::path& content)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    const auto recursive = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* folder : {"ispy", "effects", "controls", "textures/ispy_screen", "textures/banka", "textures/controls",
                               "textures/particles", "textures/cursors", "textures/game", "font", "match3"}) {
        fs::create_directories(content / folder);
        fs::copy(game / folder, content / folder, recursive);
    }
    for (const char* file : {"ISpySettings.xml", "DialogWindowBeforeISpy.xml", "game/preload.xml", "game/resources.xml", "StatInfo.xml",
                             "CursorSettings.xml", "textures/cur_normal.png", "textures/cur_active.png",
                             "textures/cur_press.png"}) {
        fs::create_directories((content / file).parent_path());
        fs::copy_file(game / file, content / file, fs::copy_options::overwrite_existing);
    }
    for (const char* file : {"start.lua", "garden.xml"})
        fs::copy_file(fs::path(HM_TEST_DATA) / "ispy" / file, content / file, fs::copy_options::overwrite_existing);
}

// Complaints about the hidden-object screen's own files in the log.
void ExpectNoISpyComplaints(const std::string& log)
{
    for (const char* word : {"ISpyWidget", "ISpyShoppingList", "ISpyInterface", "ISpyField", "Assertion failed",
                             "Not found text", "Resource not found", "not loaded", "Unknown widget type"})
        EXPECT_EQ(log.find(word), std::string::npos) << word << "\n" << log;
}

struct ModeScope {
    explicit ModeScope(const char* mode) { setenv("ISPY_E2E_MODE", mode, 1); }
    ~ModeScope() { unsetenv("ISPY_E2E_MODE"); }
};

} // namespace

TEST_F(GameRun, HiddenObjectFindsEndTheLevelAndEndLevelFollowsFiveSecondsLater)
{
    AddISpyContent(content);
    WriteSettings();
    UseRealWindow();
    ModeScope mode("play");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();

    // Game time in tenths of a second.
    int lastFind = -1, end = -1;
    for (const std::string& line : Notes()) {
        if (line.rfind("find ", 0) == 0)
            lastFind = std::atoi(line.c_str() + 5);
        else if (line.rfind("end level ", 0) == 0)
            end = std::atoi(line.c_str() + 10);
    }
    ASSERT_GT(lastFind, 0) << ReadText(notes);
    ASSERT_GT(end, 0) << ReadText(notes);
    // The last item lifts for a second and flies to its line; five seconds
    // after it lands the screen queues "end level".
    EXPECT_GE(end - lastFind, 60);
    EXPECT_LE(end - lastFind, 100);
    ExpectNoISpyComplaints(Log());
    EXPECT_EQ(Complaints(), "");
}

TEST_F(GameRun, HiddenObjectLevelLeftAfterTwoFindsIsSavedAndResumed)
{
    AddISpyContent(content);
    WriteSettings();
    UseRealWindow();
    {
        ModeScope mode("two");
        ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    }
    const std::string first = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(first.find("<SavedLevel type=\"ISpy\" countPurchasesGive=\"2\" currentISpyLevel=\"Ch1\""),
              std::string::npos)
        << first;

    // Opened again, the screen resumes the level (a fresh one would be saved
    // with no finds) and keeps it when left.
    ModeScope mode("resume");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string second = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(second.find("<SavedLevel type=\"ISpy\" countPurchasesGive=\"2\""), std::string::npos) << second;
    ExpectNoISpyComplaints(Log());
    EXPECT_EQ(Complaints(), "");
}

// A click on the hint jar sends its butterfly out to a wanted item: about
// four seconds later (the lid opens for a second while the butterfly leaves
// the jar, then flies to the hint for 2.5 s and stays there for a second)
// its blue wings show away from the jar where the picture before the click
// had none, and the jar cannot be clicked again for its recharge.
TEST_F(GameRun, HiddenObjectHintJarSendsItsButterflyToAWantedItem)
{
    AddISpyContent(content);
    WriteSettings();
    UseRealWindow();
    ModeScope mode("hint");
    const fs::path before = home / "before.ppm", after = home / "after.ppm";
    Feed("170 shot " + before.string() + "\n180 move 937 57\n182 down 937 57\n184 up 937 57\n435 shot " +
         after.string() + "\n");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const Picture a = ReadPicture(before), b = ReadPicture(after);
    ASSERT_EQ(a.width, 1024);
    ASSERT_EQ(b.width, 1024);
    auto wing = [](long c) {
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), bl = int(c & 255);
        return bl > 200 && g > 140 && g < 225 && r > 70 && r < 150;
    };
    // Away from the jar and its dangling lid in the bottom right corner.
    int changed = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (x < 680 || y > 160)
                changed += b.At(x, y) != a.At(x, y) && wing(b.At(x, y));
    EXPECT_GT(changed, 40) << changed;
    ExpectNoISpyComplaints(Log());
    EXPECT_EQ(Complaints(), "");
}

// ---- a match-3 level left by quitting --------------------------------------------------

namespace {

// The "Level" element of the profile's saved level, or "".
std::string SavedBoard(const std::string& profile)
{
    const size_t saved = profile.find("<SavedLevel");
    if (saved == std::string::npos)
        return "";
    const size_t begin = profile.find("<Level ", saved);
    const size_t end = profile.find("</Level>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return "";
    return profile.substr(begin, end + 8 - begin);
}

} // namespace

// Play in the hub's main menu, then Play in its shop: frames at 60 per
// second of game time, the panels slide in 0.4 s.
const char* const kPlayTwice = "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                               "160 move 890 50\n162 down 890 50\n164 up 890 50\n"
                               "166 wait Album: the level comes over the ranch\n";

TEST_F(GameRun, AMatch3LevelLeftByQuittingIsSavedAndResumed)
{
    // The shipped game opens the profile's match-3 level from the hub.
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    Feed(kPlayTwice);
    auto runAndQuit = [&] {
        // The last run's log must not answer for this one.
        fs::remove(userFolder / "log.htm");
        const pid_t pid = Start();
        EXPECT_GT(pid, 0);
        const bool dealt = e2erun::WaitForText(pid, userFolder / "log.htm", "is dealt");
        kill(pid, SIGTERM);
        EXPECT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0) << Errors();
        return dealt;
    };
    ASSERT_TRUE(runAndQuit()) << Log();
    const std::string first = ReadText(userFolder / "GameInfo.xml");
    const std::string board = SavedBoard(first);
    ASSERT_NE(board, "") << first;
    EXPECT_NE(first.find("type=\"match3\""), std::string::npos);
    EXPECT_NE(Log().find("Save Match3 Level"), std::string::npos);

    // Started again, the screen lays out the saved board (a new level would
    // deal other chips) and saves it again when left.
    ASSERT_TRUE(runAndQuit()) << Log();
    const std::string second = ReadText(userFolder / "GameInfo.xml");
    EXPECT_EQ(SavedBoard(second), board) << second;
    EXPECT_EQ(Log().find("The saved level is not played"), std::string::npos) << Log();
}

// ---- the ranch's progress kept across runs ---------------------------------------------

namespace {

// The text of the attribute `attribute` of the first element that starts
// with `element` after `from`; "" when there is none.
std::string AttributeAfter(const std::string& text, const std::string& element, const std::string& attribute,
                           size_t from = 0)
{
    const size_t at = text.find(element, from);
    if (at == std::string::npos)
        return "";
    const size_t value = text.find(attribute + "=\"", at);
    if (value == std::string::npos)
        return "";
    const size_t begin = value + attribute.size() + 2;
    return text.substr(begin, text.find('"', begin) - begin);
}

// The design choices of one purchase as "progress/num" pairs.
std::vector<std::string> DesignChoices(const std::string& profile, const std::string& purchase)
{
    std::vector<std::string> pairs;
    const size_t begin = profile.find("<NewPurchase name=\"" + purchase + "\">");
    const size_t end = profile.find("</NewPurchase>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return pairs;
    for (size_t at = profile.find("<Object ", begin); at < end; at = profile.find("<Object ", at + 1))
        pairs.push_back(AttributeAfter(profile, "<Object ", "progress", at) + "/" +
                        AttributeAfter(profile, "<Object ", "num", at));
    return pairs;
}

std::string GardenRain(const std::string& profile)
{
    return AttributeAfter(profile, "<DataElem name=\"GardenRain\"", "value");
}

// Replaces the one `from` in `text`; false when it is not there.
bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

} // namespace

// The shipped game keeps the ranch's progress in the profile whichever way
// the ranch is left: by Escape in the hub over it, and by quitting while it
// is shown. The first run leaves by Escape, the second quits from the ranch
// and so also shows that the first run's progress came back.
TEST_F(GameRun, TheRanchIsSavedWhenLeftAndRestartsWithTheSameProgress)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    // The template profile with other levels (the hive's and the lantern's
    // are 2), the lantern's design choice unset, the hive's at 1, and a rain
    // strength the ranch never has.
    const std::string progress = "21302100200000002000";
    std::string profile = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml");
    ASSERT_TRUE(ReplaceOnce(profile, "<GardenProgress value=\"" + AttributeAfter(profile, "<GardenProgress", "value"),
                            "<GardenProgress value=\"" + progress));
    const size_t lantern = profile.find("<NewPurchase name=\"Lantern\">");
    ASSERT_NE(lantern, std::string::npos);
    const std::string lanternChoice = "progress=\"" + AttributeAfter(profile, "<Object ", "progress", lantern) + "\"";
    ASSERT_NE(profile.find(lanternChoice, lantern), std::string::npos);
    profile.replace(profile.find(lanternChoice, lantern), lanternChoice.size(), "progress=\"0\"");
    const std::string marker = "name=\"GardenRain\" type=\"float\" value=\"0.77\"";
    ASSERT_TRUE(ReplaceOnce(profile, "name=\"GardenRain\" type=\"float\" value=\"" + GardenRain(profile) + "\"",
                            marker));
    WriteText(userFolder / "GameInfo.xml", profile);
    ASSERT_EQ(DesignChoices(profile, "Lantern"), std::vector<std::string>{"0/0"});
    ASSERT_EQ(DesignChoices(profile, "Hive"), std::vector<std::string>{"1/0"});

    // The hub is up in its main menu well before frame 90 (see kPlayTwice).
    struct Run {
        const char* how;
        const char* feed;
        bool escape;
    } runs[] = {{"Escape in the hub, then quit", "90 key 27\n100 quit\n", true},
                {"quit in the ranch", "100 quit\n", false}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.how);
        fs::remove(userFolder / "log.htm");
        Feed(run.feed);
        ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
        const std::string log = Log();
        EXPECT_NE(log.find("Loading ranch/layers.xml"), std::string::npos) << log;
        EXPECT_EQ(log.find("The hub is left") != std::string::npos, run.escape) << log;
        EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

        const std::string saved = ReadText(userFolder / "GameInfo.xml");
        EXPECT_EQ(AttributeAfter(saved, "<GardenProgress", "value"), progress) << saved;
        // A set choice stays; an unset one takes its purchase's level.
        EXPECT_EQ(DesignChoices(saved, "Lantern"), std::vector<std::string>{"2/0"}) << saved;
        EXPECT_EQ(DesignChoices(saved, "Hive"), std::vector<std::string>{"1/0"}) << saved;
        // The ranch wrote its own rain strength.
        const std::string rain = GardenRain(saved);
        EXPECT_NE(rain, "") << saved;
        EXPECT_NE(rain, "0.77") << saved;

        // The next run must write the rain again to pass.
        std::string again = saved;
        ASSERT_TRUE(ReplaceOnce(again, "name=\"GardenRain\" type=\"float\" value=\"" + rain + "\"", marker));
        WriteText(userFolder / "GameInfo.xml", again);
    }
}

// ---- the hub -------------------------------------------------------------------------------

namespace {

} // namespace

// The game as a player starts it (tools/run.sh): the shipped Settings.xml
// with its two splashes, a fresh user folder, a real window. After the
// splashes the hub's main menu shows over the ranch; Play slides the menu
// away and the ranch shop in; Play in the shop opens the match-3 level. The
// layer script logs the hub's state at each Play. The run lasts 25 s of game
// time, and neither the log nor a message box may report a fault.
TEST_F(GameRun, AsAPlayerStartsItTheMenuFollowsTheSplashesAndPlayLeadsToALevel)
{
    // The shipped settings with the content folder for "." and without the
    // image cache, which other runs on the same folder write as well.
    std::string shipped = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "Settings.xml");
    ASSERT_TRUE(ReplaceOnce(shipped, "path=\".\"", "path=\"" + std::string(HM_SOURCE_DIR) + "/content\""));
    ASSERT_TRUE(ReplaceOnce(shipped, "saveGfxFileInfo=\"true\"", "saveGfxFileInfo=\"false\""));
    ASSERT_NE(shipped.find("numOfSplashes=\"2\""), std::string::npos) << shipped;
    WriteText(runFolder / "Settings.xml", shipped);
    UseRealWindow();
    const fs::path menuShot = home / "menu.ppm", shopShot = home / "shop.ppm", levelShot = home / "level.ppm";
    // The load screen's click comes first (frame 66): everything after it.
    Feed("60 shot " + menuShot.string() + "\n150 shot " + shopShot.string() + "\n" + kPlayTwice + "700 shot " +
             levelShot.string() + "\n1500 quit\n",
         40);
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string log = Log();
    const size_t splashes = log.find("Loading Splashes.xml"), hub = log.find("Loading hub/shop_layer.xml");
    const size_t menu = log.find("GetState 3"), shop = log.find("GetState 1"), level = log.find("Start Match3 Level");
    ASSERT_NE(splashes, std::string::npos) << log;
    ASSERT_NE(hub, std::string::npos) << log;
    ASSERT_NE(menu, std::string::npos) << log;
    ASSERT_NE(shop, std::string::npos) << log;
    ASSERT_NE(level, std::string::npos) << log;
    EXPECT_LT(splashes, hub);
    EXPECT_LT(menu, shop);
    EXPECT_LT(shop, level);
    EXPECT_EQ(Complaints(), "");

    const Picture inMenu = ReadPicture(menuShot), inShop = ReadPicture(shopShot), inLevel = ReadPicture(levelShot);
    ASSERT_EQ(inMenu.width, 1024);
    ASSERT_EQ(inShop.width, 1024);
    ASSERT_EQ(inLevel.width, 1024);
    // The frame's wooden left panel around every screen.
    for (const Picture* picture : {&inMenu, &inShop, &inLevel})
        EXPECT_EQ(picture->At(14, 384), 0x825932) << std::hex << picture->At(14, 384);
    // The main menu's left board with Play stands where the shop shows the
    // ranch; the shop's board with the slots stands where the menu shows it.
    EXPECT_NE(inMenu.At(100, 300), inShop.At(100, 300));
    EXPECT_NE(inShop.At(512, 60), inMenu.At(512, 60));
    // The level's board (7 x 6 cells of 45 pixels about (622, 460)) covers
    // the ranch: most of its points differ from the shop's picture.
    int changed = 0, points = 0;
    for (int y = 348; y < 348 + 6 * 45; y += 9)
        for (int x = 487; x < 487 + 7 * 45; x += 9, ++points)
            changed += inLevel.At(x, y) != inShop.At(x, y);
    EXPECT_GT(changed, points * 3 / 4) << changed << " of " << points;
}

// The ranch's butterflies fly over the ranch behind the hub's menu: of
// frames half a second apart, taken from the moment the log has a butterfly
// take off, some differ in pixels of the butterflies' wing colours (a wing
// moves or flaps). Where they fly depends on the random numbers drawn
// before, so one may take off and fly for a while behind the menu's panels:
// four flights followed for two seconds each leave little chance that every
// one stays hidden.
TEST_F(GameRun, ButterfliesFlyOverTheRanch)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    UseRealWindow();
    std::string feed;
    std::vector<std::pair<fs::path, fs::path>> pairs;
    int frame = 70;
    for (int flight = 0; flight < 4; ++flight, frame += 1) {
        feed += std::to_string(frame) + " wait Butterfly: Butterfly takes off\n";
        for (int n = 0; n < 4; ++n, frame += 30) {
            const std::string name = std::to_string(flight) + "_" + std::to_string(n);
            pairs.emplace_back(home / ("a" + name + ".ppm"), home / ("b" + name + ".ppm"));
            feed += std::to_string(frame) + " shot " + pairs.back().first.string() + "\n" +
                    std::to_string(frame + 30) + " shot " + pairs.back().second.string() + "\n";
        }
    }
    Feed(feed + std::to_string(frame + 1) + " quit\n");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    EXPECT_EQ(Complaints(), "");
    // The four looks' forewing, hindwing and spot colours.
    const long colours[] = {0xF5A028, 0xE6781E, 0x5A96F0, 0x3C6ED2, 0xFAE650, 0xF0C83C, 0xE66EAA, 0xC85096};
    auto wing = [&](long c) {
        for (long w : colours)
            if (std::abs(int(c >> 16 & 255) - int(w >> 16 & 255)) < 10 &&
                std::abs(int(c >> 8 & 255) - int(w >> 8 & 255)) < 10 && std::abs(int(c & 255) - int(w & 255)) < 10)
                return true;
        return false;
    };
    int best = 0;
    for (const auto& pair : pairs) {
        const Picture a = ReadPicture(pair.first), b = ReadPicture(pair.second);
        ASSERT_EQ(a.width, 1024);
        int changed = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                changed += a.At(x, y) != b.At(x, y) && (wing(a.At(x, y)) || wing(b.At(x, y)));
        best = std::max(best, changed);
    }
    EXPECT_GT(best, 20) << best;
}

// The main menu's Options opens the options layer over the hub, its Back
// leads back to the menu, and Exit closes the game (the run needs no quit
// line), in a real window without a fault.
TEST_F(GameRun, TheMainMenusOptionsLeadBackAndExitClosesTheGame)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    UseRealWindow();
    const fs::path menuShot = home / "menu.ppm", optionsShot = home / "options.ppm", backShot = home / "back.ppm";
    // Options at (160, 380), Back at (140, 58), Exit at (160, 290); the
    // menu is shot once its title has dropped in and come to rest.
    Feed("240 shot " + menuShot.string() + "\n250 move 160 380\n252 down 160 380\n254 up 160 380\n340 shot " +
         optionsShot.string() + "\n350 move 140 58\n352 down 140 58\n354 up 140 58\n440 shot " +
         backShot.string() + "\n450 move 160 290\n452 down 160 290\n454 up 160 290\n");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string log = Log();
    EXPECT_NE(log.find("Loading hub/options.xml"), std::string::npos) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Application shutdown!"), 1) << log;
    EXPECT_EQ(Complaints(), "");

    const Picture inMenu = ReadPicture(menuShot), inOptions = ReadPicture(optionsShot), back = ReadPicture(backShot);
    ASSERT_EQ(inMenu.width, 1024);
    ASSERT_EQ(inOptions.width, 1024);
    ASSERT_EQ(back.width, 1024);
    // The options' sky above the ranch's place, then the menu as it was.
    int changed = 0, same = 0, points = 0;
    for (int y = 600; y < 740; y += 10)
        for (int x = 300; x < 700; x += 10, ++points) {
            changed += inOptions.At(x, y) != inMenu.At(x, y);
            same += back.At(x, y) == inMenu.At(x, y);
        }
    EXPECT_GT(changed, points * 3 / 4) << changed << " of " << points;
    EXPECT_GT(same, points / 2) << same << " of " << points;
}

// Developer mode (the profile's global "DevMode"): the game still opens in
// the hub's main menu, Escape leaves the hub for the demo layers under it,
// and the game's demo layer leads to the players screen, in a real window
// without a fault.
TEST_F(GameRun, InDeveloperModeEscapeLeadsFromTheHubToTheDemoLayersAndThePlayersScreen)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    std::string profile = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml");
    ASSERT_TRUE(ReplaceOnce(profile, "<GameInfo version=\"1\">",
                            "<GameInfo version=\"1\">\n        <DataElem name=\"DevMode\" type=\"bool\" value=\"1\" />"));
    WriteText(userFolder / "GameInfo.xml", profile);
    UseRealWindow();
    const fs::path hubShot = home / "hub.ppm", demoShot = home / "demo.ppm", playersShot = home / "players.ppm";
    // The "Players" button of the game's demo layer: 200 x 48 at (712, 150).
    Feed("30 shot " + hubShot.string() + "\n60 key 27\n90 shot " + demoShot.string() +
             "\n100 move 812 174\n102 down 812 174\n104 up 812 174\n400 shot " + playersShot.string() +
             "\n420 quit\n",
         40);
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    const std::string log = Log();
    EXPECT_NE(log.find("Loading game/game_layers.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("The hub is left"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");

    const Picture inHub = ReadPicture(hubShot), inDemo = ReadPicture(demoShot), inPlayers = ReadPicture(playersShot);
    ASSERT_EQ(inHub.width, 1024);
    ASSERT_EQ(inDemo.width, 1024);
    ASSERT_EQ(inPlayers.width, 1024);
    // The hub's frame first; the demo layer's plain green (34, 68, 40) where
    // the frame was; then the players screen in its place.
    EXPECT_EQ(inHub.At(14, 384), 0x825932) << std::hex << inHub.At(14, 384);
    EXPECT_EQ(inDemo.At(14, 384), 0x224428) << std::hex << inDemo.At(14, 384);
    int changed = 0, points = 0;
    for (int y = 20; y < 760; y += 20)
        for (int x = 20; x < 1010; x += 20, ++points)
            changed += inPlayers.At(x, y) != inDemo.At(x, y);
    EXPECT_GT(changed, points / 2) << changed << " of " << points;
}

// The dialogue before the kitchen's hidden-object level, as a player meets
// it in developer mode: the first screen's "Hidden objects" opens the level
// the profile names; the farmer's bubble pops in beside his portrait over
// the shade, a click past the tutorial note's "OK" and a phrase's first
// second brings Tom's bubble on the right, the next click ends the
// dialogue and the shade fades away. In a real window, without a fault
// (but the tutorial windows' widget type, which is not built yet).
TEST_F(GameRun, TheKitchenLevelsDialogueShowsTwoSpeakersAndClicksEndIt)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    std::string profile = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml");
    ASSERT_TRUE(ReplaceOnce(profile, "<GameInfo version=\"1\">",
                            "<GameInfo version=\"1\">\n        <DataElem name=\"DevMode\" type=\"bool\" value=\"1\" />"));
    ASSERT_TRUE(ReplaceOnce(profile, "<DataElem name=\"Cash\" type=\"int\" value=\"500\" />",
                            "<DataElem name=\"Cash\" type=\"int\" value=\"500\" />\n"
                            "            <DataElem name=\"CurISpyLevelName\" type=\"string\" value=\"Ch1_kitchen\" />"));
    WriteText(userFolder / "GameInfo.xml", profile);
    UseRealWindow();
    const fs::path first = home / "first.ppm", second = home / "second.ppm", ended = home / "ended.ppm";
    // Escape leads to the demo layer; its "Hidden objects" button is 200 x 48
    // at (712, 220). The level and its dialogue start with the release (frame
    // 64); 1.5 s later the farmer speaks. The tutorial note's "OK" is at
    // (512, 345); the clicks at 202 and 302 move the dialogue on and end it.
    Feed("30 key 27\n60 move 812 244\n62 down 812 244\n64 up 812 244\n154 shot " + first.string() +
             "\n170 move 512 345\n172 down 512 345\n174 up 512 345\n200 move 600 200\n202 down 600 200\n"
             "204 up 600 200\n264 shot " + second.string() + "\n300 down 600 200\n302 up 600 200\n430 shot " +
             ended.string() + "\n440 quit\n",
         40);
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    std::string complaints;
    for (const std::string& line : Lines(Complaints()))
        if (line.find("Unknown widget type \"TrainWindow\"") == std::string::npos)
            complaints += line + "\n";
    EXPECT_EQ(complaints, "");

    const Picture inFirst = ReadPicture(first), inSecond = ReadPicture(second), inEnded = ReadPicture(ended);
    ASSERT_EQ(inFirst.width, 1024);
    ASSERT_EQ(inSecond.width, 1024);
    ASSERT_EQ(inEnded.width, 1024);
    // The bubble's pale blue fill (the frame "HintWindow") against the warm
    // wall of the kitchen.
    auto bubble = [](long c) {
        const int r = int(c >> 16 & 255), b = int(c & 255);
        return c >= 0 && r >= 200 && b - r >= 15;
    };
    // The farmer's bubble (from (184, 504), 125 high, its first 44 columns
    // left clear beside the portrait) under its text; Tom's (mirrored, its
    // fill ending at x 802, from y 474) between his text and his ring.
    const struct {
        int x, y;
    } farmer{400, 530}, tom{790, 536};
    EXPECT_TRUE(bubble(inFirst.At(farmer.x, farmer.y))) << std::hex << inFirst.At(farmer.x, farmer.y);
    EXPECT_FALSE(bubble(inFirst.At(tom.x, tom.y))) << std::hex << inFirst.At(tom.x, tom.y);
    EXPECT_FALSE(bubble(inSecond.At(farmer.x, farmer.y))) << std::hex << inSecond.At(farmer.x, farmer.y);
    EXPECT_TRUE(bubble(inSecond.At(tom.x, tom.y))) << std::hex << inSecond.At(tom.x, tom.y);
    EXPECT_FALSE(bubble(inEnded.At(farmer.x, farmer.y))) << std::hex << inEnded.At(farmer.x, farmer.y);
    EXPECT_FALSE(bubble(inEnded.At(tom.x, tom.y))) << std::hex << inEnded.At(tom.x, tom.y);
    // The shade has gone: the floor is lighter than under it.
    const long shaded = inSecond.At(500, 150), clear = inEnded.At(500, 150);
    EXPECT_GT(clear >> 16 & 255, (shaded >> 16 & 255) + 5) << std::hex << shaded << " " << clear;
}

// A collector level left by quitting keeps its customers: the saved level
// names the customer on screen with what it still wants, and the level
// started again puts it back with that count (changed here between the runs
// to tell it from a new arrival) and saves it again when left.
TEST_F(GameRun, ACollectorLevelLeftByQuittingKeepsItsCustomers)
{
    const fs::path shipped = fs::path(HM_SOURCE_DIR) / "content";
    fs::remove_all(content);
    fs::copy(shipped, content, fs::copy_options::recursive);
    std::string start = ReadText(content / "start.lua");
    // The level comes from the hub: Play in the menu, then in the shop.
    const std::string open = "\tOpenHub()\n";
    ASSERT_NE(start.find(open), std::string::npos);
    start.replace(start.find(open), open.size(),
                  "\tgameInfo:setLocalString(\"next level type\", \"collector\")\n"
                  "\tgameInfo:setLocalInt(\"CurCollectorLevel\", 1)\n" + open);
    std::ofstream(content / "start.lua", std::ios::trunc) << start;
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    Feed(kPlayTwice);
    // Quits once the board is dealt and the log holds `text`.
    auto runAndQuit = [&](const char* text) {
        // The previous run's log would answer at once.
        std::error_code ec;
        fs::remove(userFolder / "log.htm", ec);
        const pid_t pid = Start();
        EXPECT_GT(pid, 0);
        const fs::path log = userFolder / "log.htm";
        const bool seen = e2erun::WaitForText(pid, log, "is dealt") && e2erun::WaitForText(pid, log, text);
        kill(pid, SIGTERM);
        EXPECT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0) << Errors();
        return seen;
    };
    auto customers = [](const std::string& profile) {
        const size_t at = profile.find("<Customers ");
        return at == std::string::npos ? std::string() : profile.substr(at, profile.find("</Customers>", at) - at);
    };
    ASSERT_TRUE(runAndQuit("OnCreateCustomer av1Basket")) << Log();
    const std::string first = customers(ReadText(userFolder / "GameInfo.xml"));
    EXPECT_NE(first.find("maxCountCustomers=\"2\""), std::string::npos) << first;
    EXPECT_NE(first.find("Name=\"av1Basket\" CountVeg=\"6\""), std::string::npos) << first;

    std::string profile = ReadText(userFolder / "GameInfo.xml");
    const std::string wanted = "Name=\"av1Basket\" CountVeg=\"6\"";
    ASSERT_NE(profile.find(wanted), std::string::npos);
    profile.replace(profile.find(wanted), wanted.size(), "Name=\"av1Basket\" CountVeg=\"4\"");
    std::ofstream(userFolder / "GameInfo.xml", std::ios::trunc) << profile;

    ASSERT_TRUE(runAndQuit("is dealt")) << Log();
    const std::string second = customers(ReadText(userFolder / "GameInfo.xml"));
    EXPECT_NE(second.find("Name=\"av1Basket\" CountVeg=\"4\""), std::string::npos) << second;
    EXPECT_EQ(second.find("Name=\"av1Basket\" CountVeg=\"6\""), std::string::npos) << second;
    EXPECT_NE(Log().find("Save Match3 Level"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Assertion failed"), std::string::npos) << Log();
}

// ---- the match-3 level statistics -----------------------------------------------------------

TEST_F(GameRun, AWonMatch3LevelIsWrittenToTheStatisticsFileAndPaid)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    const auto recursive = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* folder :
         {"match3", "controls", "textures/controls", "textures/particles", "font", "customers", "hub", "textures/hub"}) {
        fs::create_directories(content / folder);
        fs::copy(game / folder, content / folder, recursive);
    }
    for (const char* file : {"match3setting.xml", "Binuses_GUI.xml", "match3Levels.xml", "ChipsSets.xml",
                             "CustomersSettings.xml", "CustomerBuskets.xml", "CompleteLevelEffect.xml", "match3.lua",
                             "match3InterfaceSettings.xml", "Match3FermerSettings.xml", "VegetablesOnTable.xml",
                             "CustomerVegetable.xml", "FlyPieceEffect.xml", "StartLevelEffect.xml",
                             "Statistics.xml"})
        fs::copy_file(game / file, content / file, fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(HM_TEST_DATA) / "match3_stat" / "start.lua", content / "start.lua",
                  fs::copy_options::overwrite_existing);
    WriteSettings();
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    // The screen came up, its close reached "Hide" and "End statistic".
    const std::vector<std::string> seen = Notes();
    ASSERT_GE(seen.size(), 3u) << ReadText(notes) << Log();
    EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()),
              (std::vector<std::string>{"show statistic", "hide statistic", "end statistic"}))
        << ReadText(notes) << Log();

    // The player's number names the folder; the header and the level's line.
    const std::string stat = ReadText(userFolder / "Log" / "0" / "Match3Stat.ods");
    ASSERT_FALSE(stat.empty()) << Log();
    const size_t headerEnd = stat.find("\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    EXPECT_EQ(stat.substr(0, 5), "nameL");
    EXPECT_EQ(stat[headerEnd - 1], ';');
    const std::string line = stat.substr(headerEnd + 2);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << stat;
    EXPECT_GE(std::count(line.begin(), line.end(), ';'), 18) << stat;

    // The level's money is paid, at least 503.
    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    const std::string cashEntry = "name=\"Cash\" type=\"int\" value=\"";
    const size_t cash = saved.find(cashEntry);
    ASSERT_NE(cash, std::string::npos) << saved;
    EXPECT_GE(std::atoi(saved.c_str() + cash + cashEntry.size()), 503) << saved;
    const std::string log = Log();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    // The statistics screen reports nothing beside the total it shows.
    std::string reports = log;
    for (size_t at; (at = reports.find("Match3Statistic: the screen shows")) != std::string::npos;)
        reports.erase(at, 15);
    EXPECT_EQ(reports.find("Match3Statistic"), std::string::npos) << log;
}

// The developer's tools in the hub (developer mode on): F8 shows the
// level-type chooser's green column over the main menu, a click on "ISpy"
// hides it and the choice is in the profile after the game ends; "f"
// finishes a level at once and adds a "HotPlay" line, and Shift+"f" puts the
// player file back, so the money is as before.
TEST_F(GameRun, DeveloperKeysChooseTheNextLevelTypeAndFinishALevelAndTakeItBack)
{
    settings["path"] = std::string(HM_SOURCE_DIR) + "/content";
    settings["saveGfxFileInfo"] = "false";
    WriteSettings();
    std::string profile = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml");
    ASSERT_TRUE(ReplaceOnce(profile, "<GameInfo version=\"1\">",
                            "<GameInfo version=\"1\">\n        <DataElem name=\"DevMode\" type=\"bool\" value=\"1\" />"));
    WriteText(userFolder / "GameInfo.xml", profile);
    UseRealWindow();
    const fs::path before = home / "before.ppm", shown = home / "shown.ppm", hidden = home / "hidden.ppm";
    // The column's rows are 100 x 20 downward from (512, 384): "ISpy" is the
    // second, y 344 to 364.
    Feed("30 shot " + before.string() + "\n40 key 119\n50 shot " + shown.string() +
         "\n60 move 550 354\n62 down 550 354\n64 up 550 354\n80 shot " + hidden.string() + "\n90 quit\n",
         e2erun::kPastLoadScreenFrame);
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    EXPECT_EQ(Complaints(), "");
    const Picture inBefore = ReadPicture(before), inShown = ReadPicture(shown), inHidden = ReadPicture(hidden);
    ASSERT_EQ(inShown.width, 1024);
    ASSERT_EQ(inHidden.width, 1024);
    EXPECT_EQ(inShown.At(605, 370), 0x00C800) << std::hex << inShown.At(605, 370);
    EXPECT_EQ(inShown.At(605, 330), 0x00C800) << std::hex << inShown.At(605, 330);
    EXPECT_EQ(inHidden.At(605, 370), inBefore.At(605, 370));
    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(saved.find("name=\"next level type\" type=\"string\" value=\"ISpy\""), std::string::npos) << saved;

    // The hot finish and its revert, on the profile as it was.
    WriteText(userFolder / "GameInfo.xml", profile);
    const fs::path plain = home / "plain.ppm", finished = home / "finished.ppm";
    Feed("30 shot " + plain.string() + "\n40 type f\n50 shot " + finished.string() +
         "\n60 hold 16\n60 type F\n60 release 16\n80 quit\n");
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    // The revert reads the tutorial layers again, whose window type is not
    // built yet.
    std::string complaints;
    for (const std::string& line : Lines(Complaints()))
        if (line.find("Unknown widget type \"TrainWindow\"") == std::string::npos)
            complaints += line + "\n";
    EXPECT_EQ(complaints, "");
    const Picture inPlain = ReadPicture(plain), inFinished = ReadPicture(finished);
    ASSERT_EQ(inFinished.width, 1024);
    // The "HotPlay" title and its line in the upper left corner.
    EXPECT_GT(e2erun::Changed(inFinished, inPlain, 27, 600, 199, 639, 2), 20);
    const std::string after = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(after.find("<DataElem name=\"Cash\" type=\"int\" value=\"500\" />"), std::string::npos) << after;
    EXPECT_EQ(after.find("name=\"AfterISpy\" type=\"bool\" value=\"1\""), std::string::npos) << after;
}

// ---- the end movie ---------------------------------------------------------------------------

// A layer with the end-movie widget over the start-up test content, as a
// layer file makes it: "Play" starts its video (the sample clip's four flat
// quadrants, drawn at 640 x 480 in the middle of the screen) and its music
// inside the frame around every screen; a click closes the game at once.
TEST_F(GameRun, TheEndMoviePlaysInsideTheFrameAndAClickClosesTheGame)
{
    const fs::path game = fs::path(HM_SOURCE_DIR) / "content";
    const auto recursive = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* folder : {"controls", "textures/controls", "textures/cursors"}) {
        fs::create_directories(content / folder);
        fs::copy(game / folder, content / folder, recursive);
    }
    for (const char* file : {"StatInfo.xml", "CursorSettings.xml", "textures/cur_normal.png", "textures/cur_active.png",
                             "textures/cur_press.png", "video/sample.ogg", "loadscreen/garden_track1.ogg"}) {
        fs::create_directories((content / file).parent_path());
        fs::copy_file(game / file, content / file, fs::copy_options::overwrite_existing);
    }
    WriteText(content / "end_movie.xml",
              "<Layers><Layer name=\"EndMovie\"><Script>EndMovieMessage</Script><Controls>"
              "<EndMoviePlayerWidget name=\"Movie\">"
              "<Video file=\"video/sample.ogg\" width=\"640\" height=\"480\"><Pos x=\"192\" y=\"144\"/></Video>"
              "</EndMoviePlayerWidget></Controls></Layer></Layers>\n");
    WriteText(content / "end_movie_sounds.xml",
              "<Resources><Sounds><sample id=\"TrialMovieTrack\" path=\"loadscreen/garden_track1.ogg\" mode=\"stream\""
              " volumeMode=\"music\"/></Sounds></Resources>\n");
    // The layer's script closes the game when the movie asks for it.
    WriteText(content / "start.lua", "Note(\"start.lua\")\n"
                                     "function EndMovieMessage(message)\n"
                                     "  if message:is(\"CloseWindow\") then CloseApplication() end\n"
                                     "end\n"
                                     "LoadResource(\"controls/resources.xml\")\n"
                                     "LoadResource(\"end_movie_sounds.xml\")\n"
                                     "GUI:LoadLayers(\"end_movie.xml\")\n"
                                     "Screen:RemoveLayer(\"LoadScreen\")\n"
                                     "Screen:pushLayer(\"EndMovie\")\n"
                                     "GUI:getLayer(\"EndMovie\"):getWidget(\"Movie\"):AcceptMessage(Message(\"Play\"))\n");
    WriteSettings();
    UseRealWindow();
    const fs::path shot = home / "movie.ppm", late = home / "late.ppm";
    // Nothing but the click ends the run: a shot long after it would be
    // taken by a game the click left running.
    feed = home / "feed.txt";
    WriteText(feed, e2erun::FeedSteps(0).Pass(45).Shot(shot).Pass(10).Click(512, 384).Pass(600).Shot(late).Quit());
    ASSERT_EQ(Wait(Start(), e2erun::kDeadlineSeconds), 0) << Errors();
    EXPECT_EQ(Complaints(), "");
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(late)) << "the click did not close the game";
    e2erun::KeepShots(home);

    const Picture picture = ReadPicture(shot);
    ASSERT_EQ(picture.width, 1024);
    // The frame's wooden left panel, drawn over the movie.
    EXPECT_EQ(picture.At(14, 384), 0x825932) << std::hex << picture.At(14, 384);
    // The clip's four quadrants, each flat and unlike the others.
    const long quadrants[4] = {picture.At(352, 504), picture.At(672, 504), picture.At(352, 264), picture.At(672, 264)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(quadrants[i], 0x101010) << i;
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(quadrants[i], quadrants[j]) << i << " " << j;
    }
    EXPECT_EQ(picture.At(340, 500), quadrants[0]);
    EXPECT_EQ(picture.At(684, 276), quadrants[3]);
}
