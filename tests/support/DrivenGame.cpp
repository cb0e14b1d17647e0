/*
 * Runs the game as a child process, feeds it numbered input files and follows it through its log.
 * A Chunk collects the text of one step and moves its own frame counter on with each call. Start
 * spawns the game and waits for chunk 0; Play then writes 000001.feed and so on, and returns when
 * the log reports that chunk as played. ReadLog adds finished log lines to `lines`, which
 * WaitPlayed watches and Find and Count search. Play, Quit and WaitForEnd return at once when pid
 * is not positive.
 */
#include "DrivenGame.h"

#include "E2eFeed.h"
#include "GameRun.h"
#include "TestText.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2erun {

namespace {

// A chunk that is not played in this long hangs: only a run that hangs
// meets it.
constexpr int kChunkDeadlineSeconds = 900;

} // namespace

// ---- the chunk ------------------------------------------------------------------------------

Chunk& Chunk::Pass(int frames)
{
    // The counter moves first, so the line names the frame where the pause ends: Pass(30) at frame
    // 10 writes "40 pass".
    frame += frames;
    lines += std::to_string(frame) + " pass\n";
    return *this;
}

Chunk& Chunk::Click(int x, int y, int after)
{
    lines += e2erun::Click(frame, x, y);
    // Four frames are added for the click itself, so the default of 30 moves the chunk on by 34.
    return Pass(4 + after);
}

Chunk& Chunk::Key(int code, int after)
{
    lines += std::to_string(frame) + " key " + std::to_string(code) + "\n";
    return Pass(after);
}

Chunk& Chunk::Test(const std::string& word, int after)
{
    lines += std::to_string(frame) + " test " + word + "\n";
    return Pass(after);
}

Chunk& Chunk::Wait(const std::string& text, int after)
{
    lines += std::to_string(frame) + " wait " + text + "\n";
    return Pass(after);
}

Chunk& Chunk::Shot(const std::filesystem::path& file)
{
    lines += std::to_string(frame) + " shot " + file.string() + "\n";
    return Pass(1);
}

std::string Chunk::Text() const
{
    return lines;
}

// ---- the game -------------------------------------------------------------------------------

DrivenGame::~DrivenGame()
{
    EndProgram(pid);
}

bool DrivenGame::Restart()
{
    // The last session's log is kept beside the new one (Sessions).
    ++sessions;
    std::error_code ec;
    // The first Restart makes log.session1.htm, the names that Logs lists. An error is ignored, so
    // a log that is not there does not stop the restart.
    std::filesystem::rename(userFolder / "log.htm", userFolder / ("log.session" + std::to_string(sessions) + ".htm"), ec);
    return Start(home, runFolder, display, env);
}

std::vector<std::filesystem::path> DrivenGame::Logs() const
{
    std::vector<std::filesystem::path> logs;
    for (int k = 1; k <= sessions; ++k)
        logs.push_back(userFolder / ("log.session" + std::to_string(k) + ".htm"));
    logs.push_back(userFolder / "log.htm");
    return logs;
}

bool DrivenGame::Start(const std::filesystem::path& homeFolder, const std::filesystem::path& run,
                       const std::string& screen, const std::vector<std::string>& extra)
{
    home = homeFolder;
    runFolder = run;
    display = screen;
    env = extra;
    feedFolder = home / "feed";
    userFolder = e2erun::UserFolder(home);
    std::error_code ec;
    // Chunk numbers start again with each run, so files left from the last session would carry the
    // same names as new ones.
    std::filesystem::remove_all(feedFolder, ec);
    std::filesystem::create_directories(feedFolder);
    std::filesystem::create_directories(userFolder);
    std::vector<std::string> all = RealWindowEnvironment(home, display, home / "boxes.txt");
    all.push_back("HM_INPUT_FEED=" + feedFolder.string());
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char*> envp = PointersTo(all);
    std::string program = GameProgram();
    char* argv[] = {&program[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added: the test's own working folder stays as it
    // is, and a relative path for stderr would be resolved inside runFolder.
    posix_spawn_file_actions_addchdir_np(&actions, runFolder.c_str());
    const std::string errors = (home / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // After a failed spawn the value of pid is unspecified; -1 keeps later calls from waiting
        // for some other process.
        pid = -1;
        problem = "the game program could not be started";
        return false;
    }
    chunks = 0;
    logOffset = 0;
    partial.clear();
    lines.clear();
    // Loaded, the game holds for its first chunk.
    return WaitPlayed(0);
}

bool DrivenGame::Play(const Chunk& chunk)
{
    if (pid <= 0)
        return false;
    ++chunks;
    char name[32];
    std::snprintf(name, sizeof name, "%06ld.feed", chunks);
    // Written under another name and renamed when closed, so the .feed name never shows a
    // half-written chunk. The inner block is there to close the stream before the rename.
    const std::filesystem::path part = feedFolder / "part";
    {
        std::ofstream out(part, std::ios::binary);
        out << chunk.Text();
    }
    std::filesystem::rename(part, feedFolder / name);
    return WaitPlayed(chunks);
}

int DrivenGame::Quit()
{
    if (pid <= 0)
        return -1;
    ++chunks;
    char name[32];
    std::snprintf(name, sizeof name, "%06ld.feed", chunks);
    const std::filesystem::path part = feedFolder / "part";
    std::ofstream(part, std::ios::binary) << "0 quit\n";
    std::filesystem::rename(part, feedFolder / name);
    const int code = Wait(pid, kDeadlineSeconds);
    pid = -1;
    // Read after the end, so that the lines logged while closing are in Lines() too.
    ReadLog();
    return code;
}

int DrivenGame::Count(const std::string& text, long from) const
{
    return testsupport::CountLogged(lines, text, static_cast<std::size_t>(std::max(0L, from)));
}

int DrivenGame::WaitForEnd()
{
    if (pid <= 0)
        return -1;
    const int code = Wait(pid, kDeadlineSeconds);
    pid = -1;
    ReadLog();
    return code;
}

// The search includes the line `from` itself: to find the next match, pass the last result plus
// one. A negative `from` counts as 0.
long DrivenGame::Find(const std::string& text, long from) const
{
    // The feed's own notes on a long wait quote the awaited text: they are
    // not the line awaited.
    for (std::size_t i = static_cast<std::size_t>(std::max(0L, from)); i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos &&
            (lines[i].find("Input feed: frame ") == std::string::npos ||
             lines[i].find(" waited for \"") == std::string::npos))
            return static_cast<long>(i);
    return -1;
}

void DrivenGame::ReadLog()
{
    std::ifstream in(userFolder / "log.htm", std::ios::binary);
    if (!in)
        return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < static_cast<std::streamoff>(logOffset)) {
        // The log started again (a new run of the game in this home).
        logOffset = 0;
        partial.clear();
    }
    if (size == static_cast<std::streamoff>(logOffset))
        return;
    in.seekg(static_cast<std::streamoff>(logOffset));
    std::string text(static_cast<std::size_t>(size) - logOffset, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    logOffset += text.size();
    // The game may be in the middle of a line: from "a<BR>b" the line "a" is taken and "b" waits
    // here for the rest.
    partial += text;
    for (std::size_t end; (end = partial.find("<BR>")) != std::string::npos;) {
        const std::string line = LogLineText(partial.substr(0, end));
        partial.erase(0, end + 4);
        if (!line.empty())
            lines.push_back(line);
    }
}

bool DrivenGame::WaitPlayed(long chunk)
{
    // The words after the number keep chunk 1 from matching the line of chunk 12.
    const std::string played = "Input feed: chunk " + std::to_string(chunk) + " played at frame ";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kChunkDeadlineSeconds);
    // Only lines that arrive from now on are examined; Start has emptied `lines`, so for chunk 0
    // that is the whole log.
    std::size_t checked = lines.size();
    for (;;) {
        // Whether it still runs is asked first: a line written just before
        // the end is still read below.
        int status = 0;
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        ReadLog();
        for (; checked < lines.size(); ++checked) {
            const std::size_t at = lines[checked].find(played);
            if (at != std::string::npos) {
                frame = std::atol(lines[checked].c_str() + at + played.size());
                return true;
            }
        }
        if (ended) {
            // A signal is reported as a shell does it: SIGABRT, number 6, gives 134.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ShowRunReports(code);
            // waitpid has already collected the child, so its id must not be waited for or
            // signalled again.
            pid = -1;
            problem = "the game ended (exit code " + std::to_string(code) + ") before it played chunk " +
                      std::to_string(chunk);
            return false;
        }
        if (std::chrono::steady_clock::now() > until) {
            problem = "the game did not play chunk " + std::to_string(chunk) + " in " +
                      std::to_string(kChunkDeadlineSeconds) + " s";
            kill(pid, SIGABRT);
            Wait(pid, 30);
            pid = -1;
            ShowLogEnds();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace e2erun
