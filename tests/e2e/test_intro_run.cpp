// The shipped content's intro movie, run in the game program offscreen with
// null sound: a script added to a copy of the content opens the intro, sends
// the skip button's press once the subtitles have run, and notes the
// cross-fades' ends; the game closes itself after the way back. The intro is
// reached in developer mode (F9 on the game's demo layer), which the copy's
// start script turns on first; the intro leads back to the demo layers.
#include "E2eRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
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

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

const char* const kDriver = R"lua(
-- Added by the test: open the intro, skip it, note the ends, close.
function IntroTestNote(text)
	local f = io.open(os.getenv("HM_E2E_NOTES"), "a")
	if f then f:write(text, "\n") f:close() end
end
local shown, closed = IntroShown, IntroClosed
function IntroShown() IntroTestNote("intro shown") shown() end
function IntroClosed()
	IntroTestNote("intro closed " .. Screen:getMainLayerName())
	closed()
	timeMachine:doString("CloseApplication()", 300)
end
timeMachine:doString("OpenIntro()", 300)
-- Whatever happens, the game ends.
timeMachine:doString("CloseApplication()", 20000)
timeMachine:doString("IntroTestNote('skip') messageManager:putMessage(Message('SkipButton', 'press'))", 5500)
)lua";

TEST(IntroRun, TheIntroPlaysItsSubtitlesAndASkipFadesBack)
{
    char pattern[] = "/tmp/hm_e2e_intro_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path home = made;
    const fs::path content = home / "content";
    const fs::path run = home / "run";
    const fs::path notes = home / "notes.txt";
    const fs::path userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
    fs::copy(fs::path(HM_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const std::string start = ReadText(content / "start.lua");
    std::ofstream(content / "start.lua", std::ios::trunc) << "gameInfo:setBool(\"DevMode\", true)\n"
                                                          << start << kDriver;
    fs::create_directories(run);
    std::ofstream(run / "Settings.xml")
        << "<Settings path=\"" << content.string()
        << "\" locale=\"English\" textSpeed=\"1.0\" codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\""
           " useCompressedData=\"false\" forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
           " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n";

    std::vector<std::string> env = e2erun::ProgramEnvironment(home);
    env.push_back("HM_E2E_NOTES=" + notes.string());
    std::vector<char*> envp = e2erun::PointersTo(env);
    std::string program = e2erun::GameProgram();
    char* argv[] = {&program[0], nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, run.c_str());
    const std::string errors = (home / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    const int code = e2erun::Wait(pid, e2erun::kDeadlineSeconds);
    const bool ended = code != -1;
    const std::string log = ReadText(userFolder / "log.htm");
    const std::string noted = ReadText(notes);
    EXPECT_TRUE(ended) << noted << log;
    EXPECT_EQ(code, 0) << ReadText(errors);
    EXPECT_EQ(noted, "intro shown\nskip\nintro closed GameDemo\n") << log;
    const size_t first = log.find("Movie subtitle Intro_1");
    const size_t second = log.find("Movie subtitle Intro_2");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    const size_t error = log.find("ERROR");
    EXPECT_EQ(error, std::string::npos) << log.substr(error == std::string::npos ? 0 : error, 600);

    std::error_code ec;
    fs::remove_all(home, ec);
}

} // namespace
