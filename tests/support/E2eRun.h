// What the end-to-end tests share: reading a file the program wrote, its
// screenshots and the pixels that changed between two, waiting for a started
// program to end (and showing what a run that died left behind), a private X
// display for runs in a real window, the error lines and message boxes of a
// run, and (E2eFeed.h) the feed of its input.
#pragma once

#include "E2eFeed.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace e2erun {

// The whole file, empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text, empty ones left out.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The text of one line of log.htm (what stands before its "<BR>"): the
// markup and the time stamp (written in angle brackets) left out, "&lt;",
// "&gt;" and "&amp;" as the characters they stand for, the white space at
// both ends cut.
inline std::string LogLineText(const std::string& raw)
{
    std::string text;
    bool tag = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<') {
            tag = true;
        } else if (c == '>') {
            tag = false;
        } else if (!tag) {
            if (c == '&') {
                bool replaced = false;
                for (const auto& [entity, plain] :
                     {std::pair<const char*, char>{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}})
                    if (raw.compare(i, std::strlen(entity), entity) == 0) {
                        text.push_back(plain);
                        i += std::strlen(entity) - 1;
                        replaced = true;
                        break;
                    }
                if (replaced)
                    continue;
            }
            text.push_back(c);
        }
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The lines of log.htm as their texts (LogLineText), empty ones left out.
// A line the log wrote again in a row stands once, followed by "(the line
// above came N more times)" (testsupport::CountLogged counts it so).
inline std::vector<std::string> LogLines(const std::string& log)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find("<BR>", start);
        if (end == std::string::npos)
            end = log.size();
        std::string text = LogLineText(log.substr(start, end - start));
        if (!text.empty())
            lines.push_back(std::move(text));
        start = end + 4;
    }
    return lines;
}

// ---- what a run that died leaves behind ----
// A program started by a test keeps its crash reports in the game's user
// folder under its home ("CRASHDUMP") and, built with a sanitizer, the
// sanitizer's reports in its home ("sanitizer.<pid>"); the test removes the
// home at its end. Wait shows every such report on the test's output as the
// program ends, whichever way the test started it.

struct WatchedHomes {
    std::vector<std::filesystem::path> homes;
    std::set<std::filesystem::path> shown;
};

inline WatchedHomes& watchedHomes()
{
    static WatchedHomes watched;
    return watched;
}

// Makes the program started with `env` write its sanitizer reports into
// `home` (the address, thread and undefined-behaviour sanitizers' options
// get the file), and has Wait show them and the crash reports of the
// game's user folder under `home` (XDG_DATA_HOME is its "data").
inline void WatchRuns(const std::filesystem::path& home, std::vector<std::string>& env)
{
    const std::string logPath = "log_path=" + (home / "sanitizer").string();
    for (const char* name : {"ASAN_OPTIONS=", "TSAN_OPTIONS=", "UBSAN_OPTIONS="}) {
        bool found = false;
        for (std::string& entry : env)
            if (entry.rfind(name, 0) == 0) {
                entry += (entry.size() > std::string(name).size() ? ":" : "") + logPath;
                found = true;
            }
        if (!found)
            env.push_back(name + logPath);
    }
    WatchedHomes& watched = watchedHomes();
    for (const std::filesystem::path& known : watched.homes)
        if (known == home)
            return;
    watched.homes.push_back(home);
}

// The text of the sanitizer reports in `home`, one after the other with
// their file names; "" when there is none.
inline std::string SanitizerReports(const std::filesystem::path& home)
{
    std::string out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home, ec))
        if (entry.path().filename().string().rfind("sanitizer.", 0) == 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out += entry.path().filename().string() + ":\n" + text.str() + "\n";
        }
    return out;
}

// Writes to the test's output the crash and sanitizer reports of the
// watched homes that were not shown before, after a line with the exit
// code of the program that ended (128 + signal when a signal killed it).
inline void ShowRunReports(int code)
{
    WatchedHomes& watched = watchedHomes();
    std::string out;
    for (const std::filesystem::path& home : watched.homes) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(
                 home / "data" / "Brevant Entertainment" / "Hollowmere" / "CRASHDUMP", ec))
            files.push_back(entry.path());
        for (const auto& entry : std::filesystem::directory_iterator(home, ec))
            if (entry.path().filename().string().rfind("sanitizer.", 0) == 0)
                files.push_back(entry.path());
        for (const std::filesystem::path& file : files) {
            if (!watched.shown.insert(file).second)
                continue;
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out += "\n" + file.string() + ":\n" + text.str();
        }
    }
    if (!out.empty())
        std::cerr << "A started program ended with exit code " << code << " and left these reports:" << out
                  << std::endl;
}

// Writes to the test's output the last lines of every log.htm under the
// watched homes, with the markup left out (for a run that ran out of time).
inline void ShowLogEnds(std::size_t lines = 60)
{
    for (const std::filesystem::path& home : watchedHomes().homes) {
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() != "log.htm")
                continue;
            std::vector<std::string> kept = LogLines(ReadText(it->path()));
            if (kept.size() > lines)
                kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(lines));
            std::cerr << it->path().string() << " ends with:\n";
            for (const std::string& line : kept)
                std::cerr << "  " << line << "\n";
            std::cerr << std::flush;
        }
    }
}

// The environment for a started program: ours without the XDG_, HM_, HOME
// and SDL_ entries, with its home, data and config folders under `home`,
// the offscreen video driver, the null sound driver, the text-layout check
// on and a drawing call on a wrong thread ending the program; its reports
// are watched (WatchRuns).
inline std::vector<std::string> ProgramEnvironment(const std::filesystem::path& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HM_", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
            entry.rfind("SDL_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("ALSOFT_DRIVERS=null");
    // Every text a frame draws is checked (render/TextCheck.h); the faults
    // are log lines ErrorLines counts.
    env.push_back("HM_TEXT_CHECK=1");
    // A drawing call on a thread that does not own the GL context ends the
    // program, so that the crash report shows the caller.
    env.push_back("HM_GL_THREAD_ABORT=1");
    WatchRuns(home, env);
    return env;
}

// The game program a test starts: the build's own, or the one the test's
// environment names in HM_E2E_GAME (a sanitizer build's, say).
inline std::string GameProgram()
{
    const char* other = std::getenv("HM_E2E_GAME");
    return other && *other ? std::string(other) : std::string(HM_BINARY_DIR) + "/Hollowmere";
}

// How long a test waits for a started program to end or to log a line.
// Only a hung run reaches it: a whole game run draws its frames with software
// GL and takes minutes on a busy machine, so no wait is sized to a run's
// length (the first chapter's run took over 1,200 s beside other runs and
// builds on 8 cores). A feed's wait that is never
// met ends the run itself after two minutes of frames. CTest's own limit for
// one entry is 2700 s.
constexpr int kDeadlineSeconds = 2400;

// A private X display (Xvfb, 1280 x 800 at 24 bits, no TCP) on which a
// started program opens a real window as on a desktop, with the window and
// message-box code a player's run takes. It ends with the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            problem = "no pipe for Xvfb";
            return;
        }
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // Xvfb picks a free display and writes its number to the pipe.
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         "1280x800x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid = -1;
            close(fds[0]);
            problem = "Xvfb cannot be started (tools/setup.sh installs the package xvfb)";
            return;
        }
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
        while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
            pollfd in = {fds[0], POLLIN, 0};
            if (poll(&in, 1, 100) <= 0)
                continue;
            char buffer[16];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) {
            problem = "Xvfb gave no display number";
            return;
        }
        name = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Ends the server at once, as a killed one goes: the programs on it
    // lose their display.
    void Kill()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    // ":N", or "" when there is no display (Problem says why).
    const std::string& Name() const { return name; }
    const std::string& Problem() const { return problem; }

private:
    pid_t pid = -1;
    std::string name, problem;
};

// ProgramEnvironment for a real window on `display` in place of the
// offscreen driver; the message boxes of the run are written to `boxes`
// (see platform/MessageBox.h) instead of waiting for a click.
inline std::vector<std::string> RealWindowEnvironment(const std::filesystem::path& home, const std::string& display,
                                                      const std::filesystem::path& boxes)
{
    std::vector<std::string> env;
    for (const std::string& entry : ProgramEnvironment(home)) {
        if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
            entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("XAUTHORITY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("HM_MESSAGE_BOX_FILE=" + boxes.string());
    // A fed run draws one frame in sixteen (and every frame it shoots):
    // most of a long run's time went into drawing frames nobody looks at.
    // HM_E2E_DRAW_EVERY=1 draws them all.
    const char* every = std::getenv("HM_E2E_DRAW_EVERY");
    env.push_back(std::string("HM_FEED_DRAW_EVERY=") + (every && *every ? every : "16"));
    return env;
}

// The lines of log.htm that report a fault: those the log writes with a red
// title (errors, asserts, boxes), those that speak of an error, an assert
// or something not found, and the text-layout check's faults. Each as its
// text, without the markup.
inline std::vector<std::string> ErrorLines(const std::string& log)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find("<BR>", start);
        if (end == std::string::npos)
            end = log.size();
        const std::string raw = log.substr(start, end - start);
        start = end + 4;
        const std::string text = LogLineText(raw);
        std::string lower, rawLower;
        for (char c : text)
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        for (char c : raw)
            rawLower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        // Lines written in red, whichever way the colour is spelt.
        if (rawLower.find("color = red") != std::string::npos || lower.find("error") != std::string::npos ||
            lower.find("assert") != std::string::npos || lower.find("not found") != std::string::npos ||
            lower.find("text layout fault:") != std::string::npos)
            lines.push_back(text);
    }
    return lines;
}

// Everything a player would have been shown as a fault in a run: the error
// lines of the user folder's log.htm and the message boxes recorded in
// `boxes`, one a line ("log.htm: ..." and "message box: ..."); "" when the
// run was clean.
inline std::string Complaints(const std::filesystem::path& userFolder, const std::filesystem::path& boxes)
{
    std::string out;
    for (const std::string& line : ErrorLines(ReadText(userFolder / "log.htm")))
        out += "log.htm: " + line + "\n";
    std::istringstream in(ReadText(boxes));
    for (std::string line; std::getline(in, line);)
        out += "message box: " + line + "\n";
    return out;
}

// The entries as the null-ended list a started program takes; they point
// into `env`, which must outlive the list.
inline std::vector<char*> PointersTo(std::vector<std::string>& env)
{
    std::vector<char*> pointers;
    for (std::string& entry : env)
        pointers.push_back(&entry[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Exit code (128 + signal when killed by one), or -1 when it did not end in
// time (it is then killed) or there is no process. The reports the run left
// (crash, sanitizer) are shown on the test's output (ShowRunReports).
inline int Wait(pid_t pid, int seconds)
{
    if (pid <= 0)
        return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    int code = -1;
    while (code == -1 && std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (code == -1) {
        // Out of time: an abort first, so the game's crash report shows
        // where it stood, then what its log wrote last.
        kill(pid, SIGABRT);
        const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > grace) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::cerr << "A started program ran past " << seconds << " s and was stopped." << std::endl;
        ShowLogEnds();
    }
    ShowRunReports(code);
    return code;
}

// A binary PPM picture, top row first.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    // The colour at a logical point (y up) as 0xRRGGBB; -1 outside.
    long At(int x, int y) const
    {
        const int row = height - 1 - y;
        if (x < 0 || row < 0 || x >= width || row >= height)
            return -1;
        const size_t at = (static_cast<size_t>(row) * width + x) * 3;
        return static_cast<unsigned char>(pixels[at]) << 16 | static_cast<unsigned char>(pixels[at + 1]) << 8 |
               static_cast<unsigned char>(pixels[at + 2]);
    }
};

inline Picture ReadPicture(const std::filesystem::path& path)
{
    Picture picture;
    const std::string bytes = ReadText(path);
    std::istringstream in(bytes);
    std::string magic;
    int depth = 0;
    in >> magic >> picture.width >> picture.height >> depth;
    in.get();
    if (magic != "P6" || depth != 255)
        return Picture();
    picture.pixels = bytes.substr(static_cast<size_t>(in.tellg()));
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * 3)
        return Picture();
    return picture;
}

// How many points of the box [x0, x1] x [y0, y1] (logical points, y up, the
// edges included), every `step` points in both directions from (x0, y0),
// differ between the two pictures by more than `tolerance` in a colour
// channel; the second picture is read (dx, dy) further on (the same thing
// at another place).
inline int Changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int step = 1,
                   int tolerance = 0, int dx = 0, int dy = 0)
{
    int changed = 0;
    for (int y = y0; y <= y1; y += step)
        for (int x = x0; x <= x1; x += step) {
            const long p = a.At(x, y), q = b.At(x + dx, y + dy);
            if (p < 0 || q < 0) {
                changed += p != q;
                continue;
            }
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// The numbers that follow each "`word` " in the text, in order (places
// where no number follows are passed over): the values a log's lines give
// ("GetState 3", "Cash 150").
inline std::vector<int> NumbersAfter(const std::string& text, const std::string& word)
{
    std::vector<int> values;
    const std::string key = word + " ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const char* digits = text.c_str() + at + key.size();
        if (*digits == '-' || (*digits >= '0' && *digits <= '9'))
            values.push_back(std::atoi(digits));
    }
    return values;
}

// With HM_E2E_KEEP_SHOTS naming a folder in the test's environment, the
// shots (PPM files) of the folder are copied there, to be looked at.
inline void KeepShots(const std::filesystem::path& folder)
{
    const char* keep = std::getenv("HM_E2E_KEEP_SHOTS");
    if (!keep || !*keep)
        return;
    std::error_code ec;
    for (const auto& shot : std::filesystem::directory_iterator(folder, ec))
        if (shot.path().extension() == ".ppm")
            std::filesystem::copy_file(shot.path(), std::filesystem::path(keep) / shot.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
}

// The profile's integer entry ("DataElem" of type int) of that name, -1 when
// it has none.
inline int ProfileInt(const std::string& profile, const std::string& name)
{
    const std::string entry = "name=\"" + name + "\" type=\"int\" value=\"";
    const size_t at = profile.find(entry);
    return at == std::string::npos ? -1 : std::atoi(profile.c_str() + at + entry.size());
}

} // namespace e2erun
