#include "PointerRun.h"

#include "GameRun.h"
#include "GameWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace e2erun {

namespace {

// Where the game draws what the player clicks on the way (logical points,
// y up): the main menu's Play (the load screen takes a click anywhere once
// its bar is full), the shop's Play, the middle of the screen.
constexpr int kMiddleX = 512, kMiddleY = 384;
constexpr int kMenuPlayX = 160, kMenuPlayY = 470;
constexpr int kShopPlayX = 890, kShopPlayY = 50;

// How many clicks a thing may take before the run fails: a hand on a
// moving thing misses now and then.
constexpr int kClicksAThing = 8;
// Game time to let pass after a click for the find to be counted, and while
// a thing taken is still on its way (a thing's flight to the list, the
// farmer's boy fetching a quest's thing).
constexpr double kSecondsForAFind = 4.0;
constexpr double kSecondsOnTheWay = 30.0;
// What a quest's find shows has faded in after this much game time.
constexpr double kSecondsToShow = 4.5;
// A hand comes to rest over a thing before it presses.
constexpr double kSecondsToSettle = 0.3;
// A tutorial window comes up and takes a click after two seconds.
constexpr double kSecondsForAWindow = 2.5;
// A query ("take", "point", "quest") is answered in the frames after it is
// asked; a take looks again for a thing it cannot see for up to 120.
constexpr int kFramesForAnAnswer = 240;

// A window the game closes while a test asks about it is no fault of the
// test: X errors are let pass.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Number(const std::string& text)
{
    return std::atoi(text.c_str());
}

} // namespace

// ---- the hand ---------------------------------------------------------------------------------

HandPointer::HandPointer(const std::string& display)
{
    XSetErrorHandler(&IgnoreXError);
    x = XOpenDisplay(display.c_str());
    if (!x) {
        problem = "the display " + display + " cannot be opened";
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor))
        problem = "the display has no XTest extension";
}

HandPointer::~HandPointer()
{
    if (x)
        XCloseDisplay(x);
}

bool HandPointer::WindowOrigin(pid_t pid, int& sx, int& sy)
{
    if (!x)
        return false;
    const Window window = e2erun::GameWindowOf(x, pid);
    Window child = 0;
    return window && XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &sx, &sy, &child);
}

void HandPointer::TravelTo(int tx, int ty, int moves)
{
    if (!x)
        return;
    Window root = 0, child = 0;
    int fx = 0, fy = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &fx, &fy, &wx, &wy, &mask);
    if (std::abs(fx - tx) + std::abs(fy - ty) < 24) {
        // A hand on the spot already comes back to it from a little aside.
        fx = tx + 30;
        fy = ty + 18;
        XTestFakeMotionEvent(x, -1, fx, fy, CurrentTime);
        XFlush(x);
        Pause(15);
    }
    // A hand's path bows a little to the side of the straight line and
    // slows down as it comes near.
    const double dx = tx - fx, dy = ty - fy;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double bow = std::min(40.0, length / 8.0);
    for (int i = 1; i <= moves; ++i) {
        const double t = 1.0 - std::pow(1.0 - double(i) / moves, 2.0);
        const double side = std::sin(t * M_PI) * bow;
        const double px = fx + dx * t + (length > 0 ? -dy / length * side : 0.0);
        const double py = fy + dy * t + (length > 0 ? dx / length * side : 0.0);
        const int mx = i == moves ? tx : int(std::lround(px)), my = i == moves ? ty : int(std::lround(py));
        XTestFakeMotionEvent(x, -1, mx, my, CurrentTime);
        XFlush(x);
        Pause(15);
    }
    XSync(x, False);
}

void HandPointer::Press()
{
    if (!x)
        return;
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
}

void HandPointer::Release()
{
    if (!x)
        return;
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

void HandPointer::SweepOver(int sx, int sy)
{
    if (!x)
        return;
    for (int offset : {6, 12, 6, 0, -6, -12, -6, 0}) {
        XTestFakeMotionEvent(x, -1, sx + offset, sy + offset / 3, CurrentTime);
        XFlush(x);
        Pause(20);
    }
    XSync(x, False);
}

bool HandPointer::CloseWindow(pid_t pid)
{
    if (!x)
        return false;
    const Window window = e2erun::GameWindowOf(x, pid);
    if (!window)
        return false;
    e2erun::SendCloseRequest(x, window);
    return true;
}

// ---- the game on real time ----------------------------------------------------------------------

bool StartOnRealTime(DrivenGame& game, const std::filesystem::path& home, const std::filesystem::path& runFolder,
                     const std::string& display)
{
    // One core of those the test may use, as a player's slow machine has;
    // the game and the driver's threads inherit it from the starting
    // thread, which takes its own cores back afterwards.
    cpu_set_t allowed, one;
    CPU_ZERO(&allowed);
    CPU_ZERO(&one);
    const bool pinned = sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    if (pinned) {
        std::vector<int> cores;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed))
                cores.push_back(c);
        CPU_SET(cores[static_cast<std::size_t>(getpid()) % cores.size()], &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    const bool started = game.Start(home, runFolder, display, {"HM_FEED_REAL_TIME=1"});
    if (pinned)
        sched_setaffinity(0, sizeof allowed, &allowed);
    return started;
}

PointerPlayer::PointerPlayer(DrivenGame& game, const std::string& display) : game(game), hand(display)
{
    if (!hand.Problem().empty())
        Fail(hand.Problem());
}

bool PointerPlayer::Fail(const std::string& why)
{
    if (failure.empty())
        failure = why;
    return false;
}

bool PointerPlayer::Run(int frames)
{
    if (!failure.empty())
        return false;
    if (!game.Play(Chunk().Pass(frames)))
        return Fail(game.Problem());
    return true;
}

double PointerPlayer::GameTime() const
{
    static const std::string mark = ", game time ";
    const auto& lines = game.Lines();
    for (std::size_t i = lines.size(); i-- > 0;) {
        const std::size_t at = lines[i].find(mark);
        if (at != std::string::npos && lines[i].find("Input feed: chunk ") != std::string::npos)
            return std::atof(lines[i].c_str() + at + mark.size());
    }
    return 0.0;
}

long PointerPlayer::RunFor(double seconds, const std::string& text, long from)
{
    const double start = GameTime();
    // A game whose time stands still (paused) ends the wait after as many
    // frames as 600 a second would take.
    for (int ran = 0;; ran += 3) {
        const long at = text.empty() ? -1 : game.Find(text, from);
        if (at >= 0 || GameTime() - start >= seconds || ran > 600 * (seconds + 1.0) || !Run(3))
            return at;
    }
}

long PointerPlayer::RunUntil(const std::string& text, long from, int frames)
{
    for (int ran = 0;; ran += 5) {
        const long at = game.Find(text, from);
        if (at >= 0 || ran >= frames || !Run(5))
            return at;
    }
}

bool PointerPlayer::ScreenPoint(int lx, int ly, int& sx, int& sy)
{
    const long from = static_cast<long>(game.Lines().size());
    if (!failure.empty() || !game.Play(Chunk().Test("point " + std::to_string(lx) + "," + std::to_string(ly))))
        return Fail(game.Problem());
    static const std::regex answer(R"(Input feed: the point \((-?\d+), (-?\d+)\) is at \((-?\d+), (-?\d+)\))");
    const long at = RunUntil("Input feed: the point (", from, kFramesForAnAnswer);
    std::smatch m;
    if (at < 0 || !std::regex_search(game.Lines()[static_cast<std::size_t>(at)], m, answer))
        return Fail("the feed did not say where the point (" + std::to_string(lx) + ", " + std::to_string(ly) +
                    ") is in the window");
    int ox = 0, oy = 0;
    if (!hand.WindowOrigin(game.Pid(), ox, oy))
        return Fail("the game's window is not on the display");
    sx = ox + Number(m[3]);
    sy = oy + Number(m[4]);
    return true;
}

bool PointerPlayer::Click(int lx, int ly, bool sweep)
{
    int sx = 0, sy = 0;
    if (!ScreenPoint(lx, ly, sx, sy))
        return false;
    hand.TravelTo(sx, sy);
    // The hand comes to rest over it for a moment while the game draws the
    // pointer there (what lies under the pointer is found as a frame is
    // drawn), and holds the button down for a frame of the game's.
    RunFor(kSecondsToSettle);
    if (!failure.empty())
        return false;
    hand.Press();
    if (!Run(1))
        return false;
    hand.Release();
    if (sweep)
        hand.SweepOver(sx, sy);
    // The release reaches the game in its next frames.
    return Run(3);
}

bool PointerPlayer::ClickUntil(int lx, int ly, const std::string& text, int tries, int gap)
{
    const long from = static_cast<long>(game.Lines().size());
    for (int i = 0; i < tries; ++i) {
        if (!Click(lx, ly, false))
            return false;
        if (RunUntil(text, from, gap) >= 0)
            return true;
    }
    return Fail(std::to_string(tries) + " clicks at (" + std::to_string(lx) + ", " + std::to_string(ly) +
                ") brought no \"" + text + "\"");
}

bool PointerPlayer::Begin()
{
    // The load screen takes a click once its bar is full, and the main
    // menu's Play then slides to the shop.
    return ClickUntil(kMenuPlayX, kMenuPlayY, "GetState 3", 30, 60) && Run(30);
}

bool PointerPlayer::BackIntoLevel()
{
    return ClickUntil(kShopPlayX, kShopPlayY, "Upload group: ISpy", 5, 120) &&
           RunUntil(": the player looks for the things", cursor, 1200) >= 0;
}

bool PointerPlayer::Tutorials()
{
    static const std::regex opens(R"(Tutorial window (\S+) opens)");
    static const std::regex buttons(R"(Tutorial buttons:(.*))");
    static const std::regex ok(R"((OK|skip) at \((-?\d+), (-?\d+)\))");
    for (; tutorialCursor < static_cast<long>(game.Lines().size()); ++tutorialCursor) {
        std::smatch m;
        if (!std::regex_search(game.Lines()[static_cast<std::size_t>(tutorialCursor)], m, opens))
            continue;
        const long named = RunUntil("Tutorial buttons:", tutorialCursor, kFramesForAnAnswer);
        const std::string text = named >= 0 ? game.Lines()[static_cast<std::size_t>(named)] : std::string();
        RunFor(kSecondsForAWindow);
        if (!failure.empty())
            return false;
        std::smatch at;
        if (std::regex_search(text, at, ok)) {
            if (!Click(Number(at[2]), Number(at[3]), false))
                return false;
        } else if (text.find("a click goes on") != std::string::npos && !Click(kMiddleX, kMiddleY, false)) {
            return false;
        }
        RunFor(1.0);
        if (!failure.empty())
            return false;
    }
    return true;
}

bool PointerPlayer::AskTake(std::string& thing, int& x, int& y, bool& open)
{
    const long from = static_cast<long>(game.Lines().size());
    if (!failure.empty() || !game.Play(Chunk().Test("take")))
        return Fail(game.Problem());
    static const std::regex point(R"(Input feed: take (\S+) at \((-?\d+), (-?\d+)\))");
    static const std::regex door(R"(Input feed: take (\S+): open \S+ at \((-?\d+), (-?\d+)\))");
    for (int ran = 0; ran <= kFramesForAnAnswer; ran += 5) {
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size(); ++i) {
            const std::string& line = game.Lines()[i];
            std::smatch m;
            open = std::regex_search(line, m, door);
            if (open || std::regex_search(line, m, point)) {
                thing = m[1];
                x = Number(m[2]);
                y = Number(m[3]);
                return true;
            }
            if (line.find("Input feed: take:") != std::string::npos ||
                line.find(" has no visible point") != std::string::npos)
                return Fail("the take answered: " + line);
        }
        if (!Run(5))
            return false;
    }
    return Fail("the take named no thing");
}

bool PointerPlayer::TakeAll(const std::string& found, const std::string& done)
{
    static const std::regex ofAll(R"( found, (\d+) of (\d+))");
    static const std::regex left(R"(OnFindItem .*?(-?\d+)$)");
    // Whether the find's line counts the list's last thing.
    auto last = [](const std::string& line) {
        std::smatch m;
        if (std::regex_search(line, m, ofAll))
            return m[1] == m[2];
        return std::regex_search(line, m, left) && Number(m[1]) <= 0;
    };
    long counted = static_cast<long>(game.Lines().size());
    std::string thing;
    int tries = 0;
    for (int click = 0;; ++click) {
        if (game.Find(done, cursor) >= 0)
            return true;
        if (!Tutorials())
            return false;
        std::string next;
        int x = 0, y = 0;
        bool open = false;
        if (!AskTake(next, x, y, open))
            return false;
        if (next != thing) {
            if (!thing.empty())
                taken.emplace_back(thing, tries);
            thing = next;
            tries = 0;
        }
        if (++tries > kClicksAThing)
            return Fail(thing + " was clicked " + std::to_string(kClicksAThing) + " times and never taken");
        // Rest on the thing after one click, sweep over it after the next.
        if (!Click(x, y, tries % 2 == 0))
            return false;
        if (open)
            continue;
        const long at = RunFor(kSecondsForAFind, found, counted);
        if (at >= 0) {
            counted = at + 1;
            if (last(game.Lines()[static_cast<std::size_t>(at)])) {
                taken.emplace_back(thing, tries);
                return RunUntil(done, cursor, kFramesForAnAnswer) >= 0 || Fail("the last find never ended the list");
            }
            continue;
        }
        // Not counted yet: the next take tells whether the click took it
        // (another thing is named: this one is on its way to the list, whose
        // count must follow) or missed it (the same thing again).
        std::string again;
        if (!AskTake(again, x, y, open))
            return false;
        if (again == thing)
            continue;
        const long late = RunFor(kSecondsOnTheWay, found, counted);
        if (late < 0)
            return Fail(thing + " was taken by a click but the list never counted it");
        counted = late + 1;
    }
}

bool PointerPlayer::HiddenObjectLevel()
{
    cursor = static_cast<long>(game.Lines().size());
    return TakeAll(" found, ", "The hidden-object level is won") && Run(120);
}

bool PointerPlayer::Search()
{
    cursor = static_cast<long>(game.Lines().size());
    return TakeAll("RanchISpyLogic OnFindItem", "RanchISpyLogic OnEmptyItems") && Run(120);
}

bool PointerPlayer::Quest()
{
    cursor = static_cast<long>(game.Lines().size());
    static const std::regex named(R"(Input feed: the quest (\S+) has)");
    static const std::regex item(R"(quest item (\S+) \((\S+)\) at \((-?\d+), (-?\d+)\))");
    static const std::regex row(R"(row item (\S+) at \((-?\d+), (-?\d+)\))");
    std::string name, thing;
    int tries = 0;
    // The line before the last click on a thing, while its find is awaited.
    long clicked = -1;
    for (int step = 0; game.Find(": FinishQuest", cursor) < 0; ++step) {
        if (step == 80)
            return Fail("the quest did not end after 80 steps");
        if (!Tutorials())
            return false;
        long from = static_cast<long>(game.Lines().size());
        const long listed =
            game.Play(Chunk().Test("quest")) ? RunUntil("Input feed: the quest ", from, kFramesForAnAnswer) : -1;
        std::smatch quest;
        if (listed < 0 || !std::regex_search(game.Lines()[static_cast<std::size_t>(listed)], quest, named))
            return Fail("the quest did not list its things");
        name = quest[1];
        // The things a player looks for (the others wait for what is found).
        std::string next;
        int x = -1, y = -1;
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && x < 0; ++i) {
            std::smatch m;
            if (std::regex_search(game.Lines()[i], m, item) && m.str(2).find("Find") != std::string::npos &&
                Number(m[3]) >= 0) {
                next = m[1];
                x = Number(m[3]);
                y = Number(m[4]);
            }
        }
        if (clicked >= 0 && next != thing) {
            // The click took it (a thing taken is no longer offered): the
            // farmer's boy fetches it, and its find comes when he hands it
            // over; what it shows comes then.
            if (RunFor(kSecondsOnTheWay, "Find Quest Item", clicked) < 0)
                return Fail(thing + " was taken by a click but never found");
            clicked = -1;
            taken.emplace_back(thing, tries);
            thing.clear();
            RunFor(kSecondsToShow);
            if (!failure.empty())
                return false;
            continue;
        }
        if (x >= 0) {
            if (next != thing) {
                thing = next;
                tries = 0;
            }
            if (++tries > kClicksAThing)
                return Fail(thing + " was clicked " + std::to_string(kClicksAThing) + " times and never taken");
            clicked = static_cast<long>(game.Lines().size());
            if (!Click(x, y, tries % 2 == 0) || !Run(10))
                return false;
            continue;
        }
        // Nothing to look for: a thing of the row goes where it is used.
        from = static_cast<long>(game.Lines().size());
        if (!game.Play(Chunk().Test("row")) || !Run(10))
            return Fail(game.Problem());
        std::smatch m;
        bool used = false;
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && !used; ++i)
            if (std::regex_search(game.Lines()[i], m, row)) {
                used = true;
                if (!Click(Number(m[2]), Number(m[3]), false))
                    return false;
            }
        RunFor(used ? kSecondsToShow : 1.0);
        if (!failure.empty())
            return false;
    }
    // The quest's photo or page, closed by a click, ends its story.
    return Run(60) && ClickUntil(kMiddleX, kMiddleY, "AfterHistory " + name, 10, 120);
}

int PointerPlayer::Close()
{
    if (!hand.CloseWindow(game.Pid()))
        Fail("the game's window was not there to close");
    const int code = Wait(game.Pid(), kDeadlineSeconds);
    return code;
}

} // namespace e2erun
