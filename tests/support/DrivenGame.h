#pragma once
// The shipped game played step by step by a test, as a player plays it: the
// test reads what the game's log has written, decides, and sends the next
// step's input as a chunk of the driven feed (platform/InputFeed.h). The
// game holds between chunks, running no frame, so a run repeats itself
// however long the test takes to decide; every wait for the game is for a
// line it logs, never for a time (a deadline only ends a run that hangs).

#include "E2eRun.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2erun {

// One step's input, its frames counted from the frame the game takes it at.
class Chunk
{
public:
    // Frames of game time to let pass.
    Chunk& Pass(int frames);
    // A press and release at the logical point (y from the bottom), after a
    // move there, as the mouse makes them; then `after` frames.
    Chunk& Click(int x, int y, int after = 30);
    // The key's virtual-key code pressed and released.
    Chunk& Key(int code, int after = 30);
    // The screen's test action, with an argument when one is given.
    Chunk& Test(const std::string& word, int after = 1);
    // Holds the chunk until the log writes a line holding the text (a line
    // still to come: see DrivenGame::Seen for the ones already written).
    Chunk& Wait(const std::string& text, int after = 1);
    // The picture of the frame, as a binary PPM.
    Chunk& Shot(const std::filesystem::path& file);
    std::string Text() const;

private:
    int frame = 0;
    std::string lines;
};

class DrivenGame
{
public:
    DrivenGame() = default;
    ~DrivenGame();
    DrivenGame(const DrivenGame&) = delete;
    DrivenGame& operator=(const DrivenGame&) = delete;

    // Starts the game program (GameProgram) in `runFolder`, in a real
    // window on `display`, its home, user folder and feed under `home`, with
    // `env` added to the environment; waits until it has loaded and holds
    // for its first chunk. False when it could not start or ended first
    // (Problem says why).
    bool Start(const std::filesystem::path& home, const std::filesystem::path& runFolder, const std::string& display,
               const std::vector<std::string>& env = {});
    // Starts the game again as it was started last (after Quit): the
    // player's next session. Lines() starts again with its log; the last
    // session's log is kept.
    bool Restart();
    // The logs of every session, the last one's last.
    std::vector<std::filesystem::path> Logs() const;
    // Plays the chunk and waits until the game has played it: the lines the
    // log wrote meanwhile are added to Lines(). False when the game ended or
    // did not finish the chunk before the deadline.
    bool Play(const Chunk& chunk);
    // Closes the window, as the player does, and waits for the program's
    // end; its exit code (as Wait gives it).
    int Quit();
    // Waits for the end that the test brought about otherwise (a signal,
    // the window manager's close, the display gone); its exit code.
    int WaitForEnd();

    // Every line the log has written, as text, in order.
    const std::vector<std::string>& Lines() const { return lines; }
    // The index of the first line after `from` holding `text`; -1 when none.
    long Find(const std::string& text, long from = 0) const;
    // How many times the log wrote a line holding `text` from the line
    // `from` on, a line written again in a row counted by its note
    // (testsupport::CountLogged).
    int Count(const std::string& text, long from = 0) const;
    // The frame the game holds at.
    long Frame() const { return frame; }
    const std::string& Problem() const { return problem; }
    const std::filesystem::path& UserFolder() const { return userFolder; }
    pid_t Pid() const { return pid; }

private:
    void ReadLog();
    bool WaitPlayed(long chunk);

    std::filesystem::path home, feedFolder, userFolder, runFolder;
    std::string display;
    std::vector<std::string> env;
    pid_t pid = -1;
    long chunks = 0;
    int sessions = 0;
    long frame = 0;
    std::size_t logOffset = 0;
    std::string partial;
    std::vector<std::string> lines;
    std::string problem;
};

} // namespace e2erun
