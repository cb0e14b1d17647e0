#pragma once
// The shipped game played as a player's slow machine plays it: on real time
// (HM_FEED_REAL_TIME, see platform/InputFeed.h: the game's own clock, every
// frame drawn, nothing held), pinned to one core, and clicked with the
// display's own pointer, which a hand moves to the thing, presses and
// releases there, and then rests on it or sweeps over it. Where a thing is
// drawn the game tells through the feed's query actions ("take" logs the next
// thing's point and clicks nothing on real time, "quest" lists the quest's
// things, "point" turns a logical point into the window's pixels); the
// window's place on the screen comes from the X server. A thing the click
// missed is clicked again where it is drawn then. Every wait is for frames
// the game has run, for the game's own time or for a line it logs, never for
// the clock on the wall.

#include "DrivenGame.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;   // Xlib's Display

namespace e2erun {

// The display's own pointer, moved and pressed through the XTest extension
// (the server's real pointer, as a mouse moves it), and the window manager's
// requests a test makes of a window.
class HandPointer
{
public:
    explicit HandPointer(const std::string& display);
    ~HandPointer();
    HandPointer(const HandPointer&) = delete;
    HandPointer& operator=(const HandPointer&) = delete;

    // "" when the display and its XTest extension can be used.
    const std::string& Problem() const { return problem; }
    // The screen pixel of the top-left corner of the inside of the process's
    // window; false while it has no window on the display.
    bool WindowOrigin(pid_t pid, int& x, int& y);
    // Moves the pointer from where it stands to the screen pixel in `moves`
    // steps on a slight curve, a few milliseconds apart, as a hand does.
    void TravelTo(int x, int y, int moves = 8);
    // The left button, pressed or released where the pointer stands.
    void Press();
    void Release();
    // From (x, y) a few pixels to and fro across it, ending on it.
    void SweepOver(int x, int y);
    // Sends the process's window the delete request its close button makes;
    // false when it has no window.
    bool CloseWindow(pid_t pid);

private:
    ::_XDisplay* x = nullptr;
    std::string problem;
};

// Starts the driven game on real time, pinned to one core of those the test
// may use, in a real window on `display` (see DrivenGame::Start).
bool StartOnRealTime(DrivenGame& game, const std::filesystem::path& home, const std::filesystem::path& runFolder,
                     const std::string& display);

// A player with a pointer, on a game started by StartOnRealTime. Each method
// fails with a reason (Failure) when the game ended, hung, logged an error
// of its take, or left a thing untaken after reasonable tries.
class PointerPlayer
{
public:
    PointerPlayer(DrivenGame& game, const std::string& display);

    // Lets the game run that many frames and reads what it logged.
    bool Run(int frames);
    // Runs frames until the log holds a line with the text after the line
    // `from` (a line index), at most `frames` frames; its index, or -1.
    long RunUntil(const std::string& text, long from, int frames);
    // The same for at most `seconds` of the game's own time (or just that
    // long without a text); the game time is the one the feed's notes give.
    long RunFor(double seconds, const std::string& text = "", long from = 0);
    // The game time since the first frame after loading, as last told.
    double GameTime() const;
    // Clicks the logical point (y up) until the log writes the text, at most
    // `tries` times, `gap` frames apart.
    bool ClickUntil(int x, int y, const std::string& text, int tries, int gap);
    // Past the load screen and the main menu's Play, into the ranch shop.
    bool Begin();
    // The shop's Play, back into the hidden-object level left half-way.
    bool BackIntoLevel();
    // Takes every thing the hidden-object level's list still asks for, the
    // balloon and those behind doors included, until the level is won.
    bool HiddenObjectLevel();
    // Takes every thing of the ranch's search being played, until it ends.
    bool Search();
    // Finds the quest's things and uses them from the row until it ends.
    bool Quest();
    // The window's close button; the game's exit code.
    int Close();

    // How many clicks the thing took, by name, in the order taken.
    const std::vector<std::pair<std::string, int>>& Taken() const { return taken; }
    const std::string& Failure() const { return failure; }

private:
    bool Fail(const std::string& why);
    // The window's pixel of the logical point, on the screen.
    bool ScreenPoint(int x, int y, int& sx, int& sy);
    // A hand's click at the logical point: the pointer travels there,
    // presses, releases, and rests on it or sweeps over it.
    bool Click(int x, int y, bool sweep);
    // Answers the tutorial windows that opened since the last call, as
    // their buttons say (after the two seconds a window takes to come up).
    bool Tutorials();
    // Asks the screen's "take": the thing it names and where, or the door
    // to open first ("open" true); false on an error line.
    bool AskTake(std::string& thing, int& x, int& y, bool& open);
    // Takes the things of a list until `done` is logged; a line holding
    // `found` counts a thing's find.
    bool TakeAll(const std::string& found, const std::string& done);

    DrivenGame& game;
    HandPointer hand;
    long cursor = 0;
    long tutorialCursor = 0;
    std::vector<std::pair<std::string, int>> taken;
    std::string failure;
};

} // namespace e2erun
