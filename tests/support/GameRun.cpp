/*
 * Writes the files of a game run as text, starts the game on them and reads back what it left. In
 * a ShippedGameTest, SetUp makes the home and settings, RunOn writes profile and feed and blocks
 * in RunGame until the game ends, and TearDown cleans up. The profile functions chain:
 * FirstIterationProfile makes the text, and the others edit it by searching for exact strings, so
 * a change to its layout must be repeated in their search strings. The fixture's `pid` is set
 * while the game runs, which lets TearDown end it.
 */
#include "GameRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <thread>
#include <sstream>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2erun {

std::filesystem::path MakeHome(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    // mkdtemp fills in the X's in place and returns a pointer into `pattern`, so the path is built
    // before the string goes.
    const char* made = mkdtemp(&pattern[0]);
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

std::filesystem::path UserFolder(const std::filesystem::path& home)
{
    // XDG_DATA_HOME is the home's "data" (ProgramEnvironment).
    return home / "data" / "Brevant Entertainment" / "Hollowmere";
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // caller starts the game.
    std::ofstream(path, std::ios::binary) << text;
}

void WriteSettings(const std::filesystem::path& runFolder, const std::filesystem::path& content)
{
    WriteText(runFolder / "Settings.xml",
              "<Settings path=\"" + content.string() + "\" locale=\"English\" textSpeed=\"1.0\""
              " codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\" useCompressedData=\"false\""
              " forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
              " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n");
}

std::string ProfileEntry(const std::string& name, const std::string& type, const std::string& value)
{
    return "      <DataElem name=\"" + name + "\" type=\"" + type + "\" value=\"" + value + "\" />\n";
}

std::string FirstIterationProfile(int cash, const std::string& entries, const std::string& progress)
{
    // The amount goes in twice, as the global StartCash and as the player's own Cash. `entries` is
    // pasted in unchanged, so each of its lines needs its own line end, as ProfileEntry gives.
    const std::string c = std::to_string(cash);
    return "<root>\n  <GameInfo version=\"1\">\n"
           "    <DataElem name=\"StartCash\" type=\"int\" value=\"" + c + "\" />\n"
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n" +
           ProfileEntry("ActivePlayer", "string", "Player") + ProfileEntry("ActiveRanch", "string", "0") +
           ProfileEntry("Cash", "int", c) + ProfileEntry("GardenLevelNumber", "int", "0") +
           ProfileEntry("next level type", "string", "match3") + entries +
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"" + progress + "\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

std::string WithLanternsPlaced(const std::string& profile)
{
    std::string placed = profile;
    // The ten spaces of indentation are part of the search, so the purchase goes in as whole lines
    // before the progress line. A profile without that line comes back unchanged.
    const std::string progress = "          <GardenProgress";
    const size_t at = placed.find(progress);
    if (at != std::string::npos)
        placed.replace(at, 0,
                       "          <NewPurchase name=\"Lantern\">\n"
                       "            <Object progress=\"1\" num=\"0\" />\n"
                       "            <Object progress=\"1\" num=\"1\" />\n"
                       "          </NewPurchase>\n");
    return placed;
}

std::string EverythingBoughtProfile(int cash, const std::string& entries)
{
    return WithLanternsPlaced(FirstIterationProfile(cash, entries, "11111111111111111111"));
}

std::string WithPremiumRanch(const std::string& profile)
{
    // Copies the profile up to the end of each matching element, then adds the renamed copy right
    // behind it: <GardenProgress value="01" /> is followed by <GardenPremiumProgress value="01"
    // />. The search runs on `profile`, not on `out`, so the copies are not met again.
    std::string out;
    size_t from = 0;
    const std::string purchaseOpen = "<NewPurchase ", purchaseClose = "</NewPurchase>";
    const std::string progressOpen = "<GardenProgress ";
    while (true) {
        const size_t purchase = profile.find(purchaseOpen, from);
        const size_t progress = profile.find(progressOpen, from);
        // npos is the largest size_t, so the minimum is the nearer match, and npos only when
        // neither element is left.
        const size_t at = std::min(purchase, progress);
        if (at == std::string::npos)
            break;
        const bool isPurchase = at == purchase;
        const size_t end = isPurchase ? profile.find(purchaseClose, at) : profile.find("/>", at);
        // An element without its end stops the loop; the text from `from` on is then appended as
        // it was.
        if (end == std::string::npos)
            break;
        const size_t after = end + (isPurchase ? purchaseClose.size() : 2);
        std::string element = profile.substr(at, after - at);
        out += profile.substr(from, after - from);
        if (isPurchase) {
            element.replace(0, purchaseOpen.size(), "<NewPremiumPurchase ");
            // The closing tag is located from the current size, since the longer opening tag has
            // already moved it.
            element.replace(element.size() - purchaseClose.size(), purchaseClose.size(), "</NewPremiumPurchase>");
        } else {
            element.replace(0, progressOpen.size(), "<GardenPremiumProgress ");
        }
        out += element;
        from = after;
    }
    return out + profile.substr(from);
}

std::string WithDeveloperMode(const std::string& profile)
{
    std::string developer = profile;
    const std::string globals = "<GameInfo version=\"1\">\n";
    // The search includes the line end, so the new element starts on a line of its own.
    const size_t at = developer.find(globals);
    if (at != std::string::npos)
        developer.insert(at + globals.size(), "    <DataElem name=\"DevMode\" type=\"bool\" value=\"1\" />\n");
    return developer;
}

std::string WithStoriesTold(const std::string& profile, const std::vector<std::string>& stories)
{
    std::string told = "<HistoryInfo>";
    for (const std::string& story : stories)
        told += "<History name=\"" + story + "\" />";
    std::string out = profile;
    // Only the empty element matches, so a second call on the same profile changes nothing.
    const std::string none = "<HistoryInfo />";
    const size_t at = out.find(none);
    if (at != std::string::npos)
        out.replace(at, none.size(), told + "</HistoryInfo>");
    return out;
}

pid_t StartProgram(const std::vector<std::string>& args, std::vector<std::string> env,
                   const std::filesystem::path& folder, const std::filesystem::path& errors)
{
    std::vector<char*> envp = PointersTo(env);
    // posix_spawnp wants writable strings, so the arguments are copied. The copy stays as it is
    // from here on, because `argv` points into it.
    std::vector<std::string> arguments = args;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    // Only the closing null is there when `args` is empty, and then there is no program to name.
    if (argv.size() < 2)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The actions run in the child in the order they were added, so a relative `errors` path is
    // resolved in `folder`.
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int RunGame(pid_t& pid, const std::filesystem::path& runFolder, std::vector<std::string> env,
            const std::filesystem::path& errors, int seconds)
{
    // `pid` is the caller's variable and is set before the wait, so a TearDown can find the
    // program.
    pid = StartProgram({GameProgram()}, std::move(env), runFolder, errors);
    if (pid <= 0) {
        pid = -1;
        return -1;
    }
    const int code = Wait(pid, seconds);
    // With -1 a later EndProgram does nothing, rather than signal a number the system may have
    // given to another process.
    pid = -1;
    return code;
}

void EndProgram(pid_t pid)
{
    // A result of 0 means the child still runs. One that has ended is collected by this very call,
    // and one already waited for gives -1; neither is killed.
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(pid, nullptr, 0);
    }
}

bool WaitForText(pid_t pid, const std::filesystem::path& file, const std::string& text, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Whether it still runs is asked first: a line written just before
        // the end is still read below.
        siginfo_t info = {};
        // WNOWAIT leaves the exit status for the later Wait. While the child runs, waitid succeeds
        // and si_pid stays 0; a failing waitid counts as ended.
        const bool ended = pid <= 0 || waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                           info.si_pid == pid;
        if (ReadText(file).find(text) != std::string::npos)
            return true;
        // Tested after the read, so the file is looked at once even with a `pid` of -1 or no
        // seconds to wait.
        if (ended || std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string FrameLogSummary(const std::filesystem::path& frameLog)
{
    std::vector<double> waits;
    long loading = 0;
    // The log's last line before the longest wait (where it happened).
    std::string note, longestNote;
    // Below any real wait, so the first frame sets the longest even if its wait is 0.
    double longest = -1.0;
    std::istringstream lines(ReadText(frameLog));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0) {
            note = line.substr(2);
            continue;
        }
        std::istringstream fields(line);
        long frame = 0, pictures = 0;
        long long fragments = 0, textures = 0;
        int loaded = 0;
        double ms = 0.0, seen = 0.0;
        // A line that does not give all seven numbers is not counted as a frame.
        if (!(fields >> frame >> ms >> pictures >> fragments >> textures >> loaded >> seen))
            continue;
        waits.push_back(seen);
        loading += loaded != 0;
        // Among equal waits the first keeps its note.
        if (seen > longest) {
            longest = seen;
            longestNote = note;
        }
    }
    if (waits.empty())
        return "";
    std::sort(waits.begin(), waits.end());
    const auto at = [&waits](double share) {
        // Nearest rank, counted from 1: of 10 waits the median is rank 5 (index 4), and p99 is
        // ceil(9.9) = 10 (index 9). The clamp keeps the index inside the vector.
        const std::size_t rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(waits.size())));
        return waits[std::min(std::max<std::size_t>(rank, 1), waits.size()) - 1];
    };
    // A wait of exactly 50.0 ms does not count as over.
    const long over = static_cast<long>(waits.end() - std::upper_bound(waits.begin(), waits.end(), 50.0));
    char text[200];
    std::snprintf(text, sizeof text,
                  "%zu frames (%ld while loading): a frame's wait median %.1f ms, p99 %.1f ms, "
                  "%ld over 50 ms, longest %.0f ms",
                  waits.size(), loading, at(0.5), at(0.99), over, waits.back());
    return std::string(text) + (longestNote.empty() ? "" : " after \"" + longestNote.substr(0, 80) + "\"");
}

void ShippedGameTest::SetUp()
{
    home = MakeHome(prefix);
    ASSERT_FALSE(home.empty());
    runFolder = home / "run";
    userFolder = UserFolder(home);
    std::filesystem::create_directories(runFolder);
    ASSERT_NE(display.Name(), "") << display.Problem();
    WriteSettings(runFolder, std::filesystem::path(HM_SOURCE_DIR) / "content");
}

void ShippedGameTest::UsePremiumEdition()
{
    std::string settings = ReadText(runFolder / "Settings.xml");
    const std::string standard = "premium=\"false\"";
    const size_t at = settings.find(standard);
    // Relies on the wording WriteSettings uses. A second call in the same run fails here, as the
    // text is already switched.
    ASSERT_NE(at, std::string::npos) << settings;
    settings.replace(at, standard.size(), "premium=\"true\"");
    WriteText(runFolder / "Settings.xml", settings);
}

void ShippedGameTest::TearDown()
{
    // The game has to be gone before the removal, or it could still write into the home.
    EndProgram(pid);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

std::filesystem::path ShippedContentWith(const std::filesystem::path& folder,
                                         const std::map<std::string, std::string>& files)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // Goes through the top level only; a subfolder becomes one link to the whole shipped folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(HM_SOURCE_DIR) / "content")) {
        const std::string name = entry.path().filename().string();
        // A replaced file must not be linked first, or WriteText would write through the link into
        // the shipped content.
        if (!files.count(name))
            fs::create_symlink(entry.path(), folder / name);
    }
    for (const auto& file : files)
        WriteText(folder / file.first, file.second);
    return folder;
}

void ShippedGameTest::UseContent(const std::filesystem::path& content)
{
    // Writes the settings anew with premium "false", so UsePremiumEdition has to come after this
    // call.
    WriteSettings(runFolder, content);
}

std::string PastLoadScreen(const std::string& feed, int shift)
{
    std::string out = "66 down 512 300\n67 up 512 300\n";
    std::istringstream lines(feed);
    std::string line;
    while (std::getline(lines, line)) {
        // Counts the digits of the frame number at the line's start. With a shift of 70, "5 down
        // 10 20" has one digit and becomes "75 down 10 20"; a line without a number is copied as
        // it is.
        std::size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        if (digits == 0 || shift == 0)
            out += line + "\n";
        else
            out += std::to_string(std::stol(line.substr(0, digits)) + shift) + line.substr(digits) + "\n";
    }
    return out;
}

int ShippedGameTest::RunOn(const std::string& profile, const std::string& feed)
{
    if (!profile.empty())
        WriteText(userFolder / "GameInfo.xml", profile);
    WriteText(home / "feed.txt", pastLoadScreen ? PastLoadScreen(feed) : feed);
    // The error boxes go to the same "boxes.txt" that Complaints reads.
    std::vector<std::string> env = RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
    env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
    if (!frameLog.empty())
        env.push_back("HM_FRAME_LOG=" + frameLog.string());
    return RunGame(pid, runFolder, env, home / "stderr.txt");
}

std::string ShippedGameTest::Complaints() const
{
    // The namespace is needed: a plain Complaints would find this member instead of the free
    // function.
    return e2erun::Complaints(userFolder, home / "boxes.txt");
}

std::string ShippedGameTest::Log() const
{
    return ReadText(userFolder / "log.htm");
}

} // namespace e2erun
