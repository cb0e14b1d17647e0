#pragma once
// Starting the shipped game in an end-to-end test: the folders of a run, its
// settings and profile files, and the program started in its run folder
// and waited for (see E2eRun.h for the environment and the checks).

#include "E2eRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2erun {

// A fresh folder "/tmp/<prefix>XXXXXX"; empty when none can be made.
std::filesystem::path MakeHome(const std::string& prefix);

// The game's user folder (log, profile) under a run's home.
std::filesystem::path UserFolder(const std::filesystem::path& home);

// Writes the text as the file, making its folder first.
void WriteText(const std::filesystem::path& path, const std::string& text);

// The run folder's "Settings.xml" for a game on the content folder:
// English, no splash screens, files read as they are.
void WriteSettings(const std::filesystem::path& runFolder, const std::filesystem::path& content);

// One "DataElem" line of a profile's player.
std::string ProfileEntry(const std::string& name, const std::string& type, const std::string& value);

// A profile of one player, "Player", in the first iteration with `cash` as
// its money and the purchases' levels in kind order as `progress` (nothing
// bought unless given); `entries` (ProfileEntry lines) add to the player's
// values.
std::string FirstIterationProfile(int cash, const std::string& entries = "",
                                  const std::string& progress = "00000000000000000000");

// The profile (of FirstIterationProfile) with the lantern bought: its two
// lanterns stand where buying them puts them.
std::string WithLanternsPlaced(const std::string& profile);

// FirstIterationProfile with every purchase bought at its first level
// (WithLanternsPlaced).
std::string EverythingBoughtProfile(int cash, const std::string& entries = "");

// The profile with each ranch's purchases and progress also as the premium
// edition's ranch (which the premium edition reads instead).
std::string WithPremiumRanch(const std::string& profile);

// The profile (of FirstIterationProfile) in developer mode (the global
// "DevMode": the developers' keys, editors and overlays).
std::string WithDeveloperMode(const std::string& profile);

// The profile (of FirstIterationProfile) with the stories as told: a
// "History" entry each in its "HistoryInfo".
std::string WithStoriesTold(const std::string& profile, const std::vector<std::string>& stories);

// A content folder made at `folder` that is the shipped content (content/)
// but for the given top-level files, written there with the given texts:
// every other entry is a link to the shipped one. Its path.
std::filesystem::path ShippedContentWith(const std::filesystem::path& folder,
                                         const std::map<std::string, std::string>& files);

// The game's load screen stays until it is clicked once its bar is full
// (at most a second of fed frames after loading): the feed with that click
// (frames 66 and 67) before its own lines, whose frames move on by `shift`.
// Feeds that start at frame 70 or later need no shift.
std::string PastLoadScreen(const std::string& feed, int shift = 0);
// The first frame after the load screen's click has taken it away.
constexpr int kPastLoadScreenFrame = 69;

// Starts the program args[0] (a name without a slash is looked for on the
// PATH) with the arguments after it and the environment, in `folder` when
// one is given, with its error output into `errors` when one is given; its
// process id, -1 when it cannot be started. The caller waits for it (Wait).
pid_t StartProgram(const std::vector<std::string>& args, std::vector<std::string> env,
                   const std::filesystem::path& folder = {}, const std::filesystem::path& errors = {});

// Starts the game program (GameProgram) in the run folder with the
// environment (ProgramEnvironment's), its error output into `errors`, and
// waits up to `seconds` for it to end (Wait shows the reports of a run
// that died).
// `pid` names it while it runs (for a TearDown that ends it; -1 after).
// Its exit code as Wait gives it, -1 when it could not be started.
int RunGame(pid_t& pid, const std::filesystem::path& runFolder, std::vector<std::string> env,
            const std::filesystem::path& errors, int seconds = kDeadlineSeconds);

// Ends a started program that still runs (a failed check may leave one).
void EndProgram(pid_t pid);

// Waits until the file (a run's log.htm) holds `text` while the started
// program `pid` runs: true once it does; false when the program ends
// without it or after `seconds`. The program is left to Wait.
bool WaitForText(pid_t pid, const std::filesystem::path& file, const std::string& text,
                 int seconds = kDeadlineSeconds);

// A short account of a frame log (HM_FRAME_LOG; see platform/InputFeed.h)
// for a test's output: how many frames, how many drawn while the game
// loaded, and what the player waited for a frame (median, 99th percentile,
// the frames over 50 ms and the longest wait, with the log's last line
// before it). "" when the file holds no frame.
std::string FrameLogSummary(const std::filesystem::path& frameLog);

// A fixture that plays the shipped game (content/) in a real window on a
// private X display: each test has a fresh home ("/tmp/<prefix>XXXXXX")
// with a run folder whose settings read content/, and the game's user
// folder; a game still running at the end is ended and the home removed.
class ShippedGameTest : public ::testing::Test
{
protected:
    explicit ShippedGameTest(std::string prefix) : prefix(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    // The run's settings switched to the premium edition (extras, bonus
    // levels, the quest guide, its own ranch and manors).
    void UsePremiumEdition();
    // The run's settings pointed at another content folder (see
    // ShippedContentWith).
    void UseContent(const std::filesystem::path& content);
    // Writes the profile (none when it is "": the game makes the player
    // file from the content's, or keeps the one a run before left) and the
    // feed (frames of 1/60 s) and runs the game until it quits; its exit
    // code. The feed is played past the load screen (PastLoadScreen).
    int RunOn(const std::string& profile, const std::string& feed);
    // The faults the runs reported (see e2erun::Complaints); "" when none.
    std::string Complaints() const;
    // The run's log.htm as it stands.
    std::string Log() const;

    VirtualDisplay display;
    std::filesystem::path home, runFolder, userFolder;
    pid_t pid = -1;
    // RunOn plays the feed past the load screen; a test of the load screen
    // itself clears it.
    bool pastLoadScreen = true;
    // When set, RunOn has the game keep its frame log as this file (the
    // home's "frames.txt", say).
    std::filesystem::path frameLog;

private:
    std::string prefix;
};

} // namespace e2erun
