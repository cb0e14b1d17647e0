// Mouse and key input from a file, for runs of the program that nobody
// plays: when the environment variable HM_INPUT_FEED names a file, its lines
// are moves, presses, releases and keys stamped with the frame they belong
// to, pushed into the event queue as the mouse and the keyboard would make
// them. Without the variable the feed is off and costs nothing.
//
// A line is "FRAME WHAT [ARGUMENTS]"; '#' starts a comment:
//   120 move X Y        the mouse moves to the logical point (X, Y)
//   121 down X Y        the left button is pressed there (after a move to it)
//   122 up X Y          and released
//   124 ddown X Y       the left button is pressed as the second press of a
//                       double click (after a "down" and an "up" there)
//   130 rdown X Y       the right button, likewise
//   131 rup X Y
//   140 wheel N         the wheel turns N notches (negative: towards the user)
//   145 key CODE        the key of the virtual-key code CODE (27 Escape, 13
//                       Enter, 65 A...) is pressed and released; like the
//                       keyboard it types no character but Enter, Escape
//                       and Backspace
//   146 type TEXT       the printable characters of TEXT (no spaces, at
//                       most 31) are typed, as text input brings them
//   147 hold CODE       the key of the virtual-key code goes down and stays
//   148 release CODE    down until it is released (Shift held over a typed
//                       character, for example)
//   150 shot FILE       the picture of this frame is saved (binary PPM)
//   200 quit            the window is closed
//   210 test WORD [ARG] the test action registered under WORD runs (a
//                       level is won, say), with the argument ARG if one
//                       is given (FeedTestArgument); only a feed can ask
//                       for it, never a key or a click. An action nobody
//                       registered is logged as an error.
//   220 pass            nothing happens: a chunk of a driven feed (below)
//                       lasts at least to this frame.
//   300 wait TEXT       the feed waits at this frame number until the log
//                       writes a line (not an error) holding TEXT, the rest
//                       of the line; the frames the game runs meanwhile
//                       are not counted, so the lines after it come that
//                       many frames after the state the line reports. The
//                       line must come after the one the wait before met.
//                       A wait held two minutes of frames (7200) is given
//                       up: an error line names it and the window closes.
// Frames count from the first frame after loading (0).
//
// A driven feed: when HM_INPUT_FEED names a folder, a test program plays
// the game step by step, deciding each step on what the log has written.
// The folder receives the feed in chunks, files "000001.feed",
// "000002.feed", ... (each written whole, under another name first and then
// renamed). A chunk's frame numbers count from the frame at which it is
// taken. Once a chunk's events are all played the log writes "Input feed:
// chunk N played at frame F", and the game holds, running no frame and
// moving no game time, until the next chunk is there: the run repeats
// itself however long the test takes to decide.
// When HM_FRAME_LOG names a file as well, the program appends one line a
// frame to it, "FRAME MILLISECONDS PICTURES FRAGMENTS TEXTURES LOADING SEEN
// AT": the frame's update and drawing time (the frame cap's sleep left
// out), the pictures it asked to draw, every fourth frame after loading the
// fragments GL shaded for them (-1 on the other frames and where GL cannot
// count them; counting slows the frame), the bytes of the textures loaded
// at the frame, 1 when the frame was drawn while the game loads (its FRAME
// stands still) and 0 otherwise, the milliseconds from the end of the frame
// before to the end of this one (what the player waited for it; the cap's
// sleep left out) and the milliseconds from the log's opening to the end of
// the frame. Before a frame's line come the lines the log wrote since the
// frame before, each as "# TEXT". The frame benchmarks read it. Points are logical
// screen coordinates, y growing upwards; the program's own mapping turns
// them into window pixels. While a feed runs every frame after loading
// stands for a fixed 1/60 s of game time; the frames drawn while the game
// loads (at start-up, or beside the frames for a screen change) stand for
// none and are not counted; and at frame 0 and after every load every
// thread's random numbers start again from the same seed: frame numbers
// mean the same on every machine, so a run repeats itself.
//
// On real time: with HM_FEED_REAL_TIME=1 as well, the feed leaves the game's
// clock and its random numbers alone and draws every frame, as a player's
// game runs: each frame's game time is the time it really took, and a
// driven feed's chunks are taken as they come, the game never held between
// them. Its frames still count the frames run. Such a run does not repeat
// itself; a test plays it with the display's own pointer, and the screens'
// test actions that find where a thing is drawn ("take") log the point and
// leave the click to that pointer (FeedOnRealTime).
// The feed's own test action "point X,Y" logs where the logical point
// (X, Y) lies in the window's pixels (x from the left, y from the top):
// "Input feed: the point (X, Y) is at (WX, WY) of the window".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <utility>

namespace Platform {

struct FeedEvent
{
    enum Kind { Move, Down, Up, RightDown, RightUp, Wheel, Key, Type, Hold, Release, Shot, Quit, Test, Wait, Pass, DoubleDown };
    long frame = 0;
    Kind kind = Move;
    int x = 0, y = 0;   // Move, Down, Up, RightDown, RightUp, DoubleDown
    int notches = 0;    // Wheel
    int key = 0;        // Key, Hold, Release: virtual-key code
    std::string file;   // Shot
    std::string text;   // Type; Test: the action's word (and " ARG"); Wait: the awaited text
};

// The events of feed text in frame order (lines of one frame keep their
// order). A line that cannot be read is skipped and described in `errors`.
std::vector<FeedEvent> ParseInputFeed(const std::string& text, std::vector<std::string>* errors);

// Logical point to window pixels (x from the left, y from the top).
using FeedPointMapper = std::function<void(int logicalX, int logicalY, int& windowX, int& windowY)>;

// Reads the file HM_INPUT_FEED names; true when a feed runs. A file that
// cannot be read, or is over its size limit, is logged and no feed runs.
bool StartInputFeed(FeedPointMapper toWindow);
// The same from text, for tests; an empty mapper takes the points as they are.
void StartInputFeedFromText(const std::string& text, FeedPointMapper toWindow);
void StopInputFeed();
bool InputFeedRunning();
// Whether a feed runs on real time (HM_FEED_REAL_TIME=1): the game keeps its
// own clock, and the test actions feed no pointer input (FeedClickAt and the
// others log that they leave it to the display's pointer).
bool FeedOnRealTime();
// On real time the game tells the feed the game time each frame after
// loading took; a driven feed's note that a chunk was played then adds the
// game time since the first frame after loading ("Input feed: chunk N
// played at frame F, game time S s"), so a test can let the game's own
// time pass.
void FeedGameTime(float seconds);
// Game time of one frame while a feed runs.
constexpr float kFeedFrameTime = 1.0f / 60.0f;

// Called once at the start of every frame after loading: pushes the events
// of this frame into the event queue and counts the frame.
void FeedInputFrame();
// Whether a driven feed has played its chunks and the next is not there
// yet: the frame is not run. Takes the next chunk when it has come.
bool FeedHolds();
// The number of the frame counted last (0 for the first frame after
// loading; it stays while a wait line waits); -1 while no feed runs.
long FeedFrame();
// Whether the frame fed last is drawn. Every frame is, unless the
// environment variable HM_FEED_DRAW_EVERY holds N from 2 to 60: then only
// the first of every N frames fed (waiting ones counted), every frame
// with a shot and every frame that feeds a pointer move or button (what
// lies under the pointer is found while a frame is drawn), so that long test runs spend less time drawing frames
// nobody looks at. Such a run repeats itself too; but a line the log
// writes while a frame is drawn comes a few frames later, so a wait for it
// is met later than with every frame drawn.
bool FeedFrameDrawn();
// Whether a frame of the loading at start (before the feed counts frames)
// is drawn: every one is, unless HM_FEED_DRAW_EVERY holds N from 2 to 60:
// then the first of every N. A frame not drawn takes little of the
// loader's time, so such a run loads sooner.
bool FeedLoadingFrameDrawn();
// The file a "shot" line of the current frame names, once; "" otherwise.
std::string TakeFeedShot();

// Test actions of the feed's "test WORD" lines. A screen registers what it
// offers while it is shown (the level's "win") and removes it when it goes;
// registering a word again replaces its action. Main thread only.
using FeedTestAction = std::function<void()>;
void RegisterFeedTestAction(const std::string& word, FeedTestAction action);
void UnregisterFeedTestAction(const std::string& word);
// The argument of the test line whose action runs ("" without one).
const std::string& FeedTestArgument();

// Input that a test action feeds as the mouse would make it, at logical
// points, from the frame that runs: a click (the move, the press two
// frames later, the release two after) and a drag (press at the first
// point, release at the second), and a double click (a click, then the
// second press and its release). The game's own hit tests decide what it
// reaches. Nothing happens while no feed runs, nor on real time.
void FeedClickAt(int x, int y);
void FeedDoubleClickAt(int x, int y);
void FeedDrag(int fromX, int fromY, int toX, int toY);
// Events to play the given number of frames after the frame that runs (their frames
// are set from that).
void InsertFeedEvents(const std::vector<std::pair<long, FeedEvent>>& events);

// Writes a binary PPM from RGBA rows given bottom row first (as the back
// buffer is read); false when the file cannot be written.
bool WritePpm(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

} // namespace Platform
