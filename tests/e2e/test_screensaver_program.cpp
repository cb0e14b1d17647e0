// The screensaver program as the desktop starts it: from a folder that
// holds it, the game as "Hollowmere.dat" and the game's Settings.xml (here
// links to the built programs and settings pointing at content/), offscreen
// with null sound. Its switches decide what starts; its exit code tells
// whether the game ran.
#include "E2eRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2erun::ReadText;

class ScreensaverProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_saverprog_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        folder = home / "Games" / "Hollowmere";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        fs::create_directories(folder);
        fs::create_symlink(fs::path(HM_BINARY_DIR) / "HollowmereScreensaver", folder / "HollowmereScreensaver");
        fs::create_symlink(fs::path(HM_BINARY_DIR) / "Hollowmere", folder / "Hollowmere.dat");
        std::string settings = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "Settings.xml");
        Replace(settings, "path=\".\"", "path=\"" + std::string(HM_SOURCE_DIR) + "/content\"");
        Replace(settings, "saveGfxFileInfo=\"true\"", "saveGfxFileInfo=\"false\"");
        std::ofstream(folder / "Settings.xml") << settings;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    // Runs the program with `arguments` from the home folder (not its own)
    // and returns its exit code (-1 when it did not end in time). `name` is
    // its argv[0]: by default its path; a bare name is what a shell that
    // found the program on PATH hands it.
    int Run(const std::vector<std::string>& arguments, const std::string& name = "")
    {
        const std::string program = (folder / "HollowmereScreensaver").string();
        std::vector<std::string> env = e2erun::ProgramEnvironment(home);
        if (!feed.empty())
            env.push_back("HM_INPUT_FEED=" + feed.string());
        std::vector<char*> envp = e2erun::PointersTo(env);
        std::vector<std::string> args = {name.empty() ? program : name};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv = e2erun::PointersTo(args);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
        const std::string out = (home / "stdout.txt").string(), err = (home / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        return spawned == 0 ? e2erun::Wait(pid, e2erun::kDeadlineSeconds) : -1;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::string Output() const { return ReadText(home / "stdout.txt"); }
    std::string Errors() const { return ReadText(home / "stderr.txt"); }

    fs::path home, folder, userFolder, feed;
};

// /s starts the game beside the program in screensaver mode in that folder
// and waits for it: a click ends the game, and the program ends after the
// game has shut down, with its exit code.
TEST_F(ScreensaverProgram, RunStartsTheGameInScreensaverModeAndWaitsForIt)
{
    feed = home / "feed.txt";
    std::ofstream(feed) << "120 down 512 384\n122 up 512 384\n";
    ASSERT_EQ(Run({"/s"}), 0) << Errors();
    const std::string log = Log();
    EXPECT_NE(log.find("Loading ranch/screensaver.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("Application shutdown!"), std::string::npos) << log;
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");
    EXPECT_EQ(Errors().find("HollowmereScreensaver"), std::string::npos) << Errors();
}

TEST_F(ScreensaverProgram, OnlyTheExactRunFormStartsAnything)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/s "}, std::vector<std::string>{"/s", "123"}, std::vector<std::string>{"/a", "12"},
          std::vector<std::string>{"/x"}}) {
        EXPECT_EQ(Run(arguments), 0) << arguments[0];
        EXPECT_FALSE(fs::exists(userFolder / "log.htm")) << arguments[0];
        EXPECT_EQ(Output(), "") << arguments[0];
    }
}

TEST_F(ScreensaverProgram, ConfigureShowsTheNoticeWhichGoesToStandardOutputWithoutADisplay)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/c"}, std::vector<std::string>{}, std::vector<std::string>{"/c:1234"}}) {
        EXPECT_EQ(Run(arguments), 0);
        EXPECT_EQ(Output(), "Please open the game Hollowmere to configure this screensaver.\n");
        EXPECT_FALSE(fs::exists(userFolder / "log.htm"));
    }
}

TEST_F(ScreensaverProgram, WithoutTheGameItEndsWithOneAndSaysWhy)
{
    fs::remove(folder / "Hollowmere.dat");
    EXPECT_EQ(Run({"/s"}), 1);
    EXPECT_EQ(Errors(), "HollowmereScreensaver: " + (folder / "Hollowmere.dat").string() +
                            ": the game cannot be started: No such file or directory\n");
}

TEST_F(ScreensaverProgram, StartedByItsBareNameItStartsNothing)
{
    EXPECT_EQ(Run({"/s"}, "HollowmereScreensaver"), 1);
    EXPECT_NE(Errors().find("not started"), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(userFolder / "log.htm"));
}

} // namespace
