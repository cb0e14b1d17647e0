#include "platform/InputFeed.h"

#include "core/Log.h"
#include "core/LogLineWatch.h"
#include "platform/Events.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace Platform {

namespace {

// A feed is a short script of a test: these bounds keep a wrong file from
// taking the program's memory.
constexpr std::size_t kMaxFeedBytes = 1 << 20;
constexpr std::size_t kMaxFeedEvents = 100000;
constexpr long kMaxFrame = 10000000;
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxNotches = 1000;
constexpr int kMaxKeyCode = 255;

// The texts the feed's "wait" lines wait for, in order, and how many of
// them the log has written (each by a line written after the one the wait
// before it met). The log's lines come from any thread.
struct FeedWaits
{
    std::mutex mutex;
    std::vector<std::string> texts;
    std::size_t met = 0;
};

FeedWaits& Waits()
{
    static FeedWaits* waits = new FeedWaits;   // the log may write up to the process's end
    return *waits;
}

// Set while the feed writes a line of its own that names a wait's text.
thread_local bool g_feedNotice = false;

void WatchLogLine(const std::string& text)
{
    if (g_feedNotice)
        return;
    FeedWaits& waits = Waits();
    std::lock_guard<std::mutex> guard(waits.mutex);
    if (waits.met < waits.texts.size() && text.find(waits.texts[waits.met]) != std::string::npos)
        ++waits.met;
}

void ResetWaits(std::vector<std::string> texts)
{
    // The feed sets and clears its own watch only: a program may watch the
    // log for lines of its own while no feed runs.
    if (!texts.empty())
        SetLogLineWatch(&WatchLogLine);
    else if (GetLogLineWatch() == &WatchLogLine)
        SetLogLineWatch(nullptr);
    FeedWaits& waits = Waits();
    std::lock_guard<std::mutex> guard(waits.mutex);
    waits.texts = std::move(texts);
    waits.met = 0;
}

// The waits of a driven feed's next chunk, after those of the chunks before.
void AddWaits(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    if (GetLogLineWatch() != &WatchLogLine)
        SetLogLineWatch(&WatchLogLine);
    FeedWaits& waits = Waits();
    std::lock_guard<std::mutex> guard(waits.mutex);
    waits.texts.insert(waits.texts.end(), texts.begin(), texts.end());
}

std::size_t WaitsMet()
{
    FeedWaits& waits = Waits();
    std::lock_guard<std::mutex> guard(waits.mutex);
    return waits.met;
}

constexpr std::size_t kMaxWaitText = 200;
constexpr long kWaitNoticeFrames = 3600;
// A wait still unmet after this many frames (two minutes of game time) will
// not be met: the feed says so as an error and ends the run.
constexpr long kWaitGiveUpFrames = 2 * kWaitNoticeFrames;

struct FeedState
{
    bool running = false;
    std::vector<FeedEvent> events;
    std::size_t next = 0;
    std::size_t waitsPassed = 0;
    long frame = 0;
    long held = 0;   // frames the current wait line has held
    long ticks = 0;  // every frame fed, waiting ones too
    long loadingTicks = 0;  // frames of the loading at start
    long drawEvery = 1;
    // HM_FEED_REAL_TIME=1: the game keeps its own clock (FeedOnRealTime),
    // and tells the feed the game time that passed (FeedGameTime).
    bool realTime = false;
    double gameTime = 0.0;
    bool pointerFed = false;  // this frame fed a pointer move or button
    FeedPointMapper toWindow;
    std::string shot;
    // A driven feed: the folder its chunks come into, the number of the
    // chunk played last, and whether its end was logged.
    std::string chunkFolder;
    long chunk = 0;
    bool chunkEndLogged = false;
    // The argument of the test action that runs.
    std::string testArgument;
    // Events a test action fed, with the frame (counted as `ticks`: a wait
    // does not hold them) each comes in.
    std::vector<std::pair<long, FeedEvent>> fed;
};

FeedState& State()
{
    static FeedState state;
    return state;
}

bool ReadInt(std::istringstream& in, long low, long high, long& value)
{
    if (!(in >> value))
        return false;
    return value >= low && value <= high;
}

SDL_Event MouseMotion(int x, int y)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event KeyEvent(bool down, int code)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SdlKeyOf(code);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    return e;
}

SDL_Event MouseButton(bool down, Uint8 button, int x, int y)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

void Push(SDL_Event e)
{
    if (SDL_PushEvent(&e) < 0)
        appLog.LogError(std::string("Input feed: an event could not be queued: ") + SDL_GetError());
}

void PushEvent(const FeedEvent& event, const FeedPointMapper& toWindow)
{
    int x = event.x, y = event.y;
    if (toWindow)
        toWindow(event.x, event.y, x, y);
    switch (event.kind) {
    case FeedEvent::Move:
        Push(MouseMotion(x, y));
        break;
    case FeedEvent::Down:
    case FeedEvent::DoubleDown:
    case FeedEvent::Up:
    case FeedEvent::RightDown:
    case FeedEvent::RightUp: {
        // Buttons act where the mouse last moved to: the move comes first.
        Push(MouseMotion(x, y));
        const bool down = event.kind == FeedEvent::Down || event.kind == FeedEvent::DoubleDown ||
                          event.kind == FeedEvent::RightDown;
        const bool left = event.kind != FeedEvent::RightDown && event.kind != FeedEvent::RightUp;
        SDL_Event button = MouseButton(down, left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, x, y);
        // The second press of a double click, as the mouse counts it.
        if (event.kind == FeedEvent::DoubleDown)
            button.button.clicks = 2;
        Push(button);
        break;
    }
    case FeedEvent::Wheel: {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = event.notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
        break;
    }
    case FeedEvent::Key:
        Push(KeyEvent(true, event.key));
        Push(KeyEvent(false, event.key));
        break;
    case FeedEvent::Hold:
    case FeedEvent::Release:
        Push(KeyEvent(event.kind == FeedEvent::Hold, event.key));
        break;
    case FeedEvent::Type: {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, event.text.data(), std::min(event.text.size(), sizeof e.text.text - 1));
        Push(e);
        break;
    }
    case FeedEvent::Quit: {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_QUIT;
        Push(e);
        break;
    }
    case FeedEvent::Shot:
    case FeedEvent::Test:
    case FeedEvent::Wait:
    case FeedEvent::Pass:
        break;
    }
}

// The events test actions fed whose frame has come, in their order.
void PushFedEvents(FeedState& state)
{
    std::size_t taken = 0;
    while (taken < state.fed.size() && state.fed[taken].first <= state.ticks) {
        const FeedEvent& event = state.fed[taken].second;
        if (event.kind == FeedEvent::Move || event.kind == FeedEvent::Down || event.kind == FeedEvent::Up)
            state.pointerFed = true;
        PushEvent(event, state.toWindow);
        ++taken;
    }
    state.fed.erase(state.fed.begin(), state.fed.begin() + static_cast<std::ptrdiff_t>(taken));
}

std::map<std::string, FeedTestAction>& TestActions()
{
    // Never destroyed: widgets that withdraw their actions may be destroyed
    // with the program's other statics, after a map of static storage.
    static auto* actions = new std::map<std::string, FeedTestAction>;
    return *actions;
}

// The feed's own action "point X,Y": where the logical point lies in the
// window's pixels.
void LogWindowPoint(const std::string& argument)
{
    std::istringstream in(argument);
    long x = 0, y = 0;
    char comma = 0;
    std::string rest;
    if (!ReadInt(in, -kMaxCoordinate, kMaxCoordinate, x) || !(in >> comma) || comma != ',' ||
        !ReadInt(in, -kMaxCoordinate, kMaxCoordinate, y) || (in >> rest)) {
        appLog.LogError("Input feed: \"point\" takes X,Y, not \"" + argument + "\"");
        return;
    }
    int wx = static_cast<int>(x), wy = static_cast<int>(y);
    if (State().toWindow)
        State().toWindow(static_cast<int>(x), static_cast<int>(y), wx, wy);
    appLog.WriteBlack("Input feed: the point (" + std::to_string(x) + ", " + std::to_string(y) + ") is at (" +
                      std::to_string(wx) + ", " + std::to_string(wy) + ") of the window");
}

void RunTestAction(const std::string& line)
{
    // "WORD" or "WORD ARGUMENT".
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    State().testArgument = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (word == "point") {
        LogWindowPoint(State().testArgument);
        return;
    }
    auto it = TestActions().find(word);
    if (it == TestActions().end() || !it->second) {
        appLog.LogError("Input feed: no test action \"" + word + "\" on this screen");
        return;
    }
    appLog.WriteBlack("Input feed: test action " + line);
    FeedTestAction action = it->second;   // the action may unregister itself
    action();
}

// The kind of event a feed line's word names; false for no known word.
bool FeedEventKind(const std::string& what, FeedEvent::Kind& kind)
{
    static const struct {
        const char* word;
        FeedEvent::Kind kind;
    } kinds[] = {{"move", FeedEvent::Move},   {"down", FeedEvent::Down},       {"up", FeedEvent::Up},
                 {"rdown", FeedEvent::RightDown}, {"rup", FeedEvent::RightUp}, {"wheel", FeedEvent::Wheel},
                 {"key", FeedEvent::Key},     {"type", FeedEvent::Type},   {"hold", FeedEvent::Hold},   {"release", FeedEvent::Release},   {"shot", FeedEvent::Shot},   {"quit", FeedEvent::Quit},
                 {"test", FeedEvent::Test},   {"wait", FeedEvent::Wait},
                 {"pass", FeedEvent::Pass},   {"ddown", FeedEvent::DoubleDown}};
    bool known = false;
    for (const auto& k : kinds)
        if (what == k.word) {
            kind = k.kind;
            known = true;
        }
    return known;
}

// The arguments of an event of a known kind, read from the rest of its
// line into `event`; false when they are missing or out of bounds.
bool ReadFeedArguments(std::istringstream& in, FeedEvent& event)
{
    bool ok = true;
    long a = 0, b = 0;
    switch (event.kind) {
    case FeedEvent::Wheel:
        ok = ReadInt(in, -kMaxNotches, kMaxNotches, a);
        event.notches = static_cast<int>(a);
        break;
    case FeedEvent::Key:
    case FeedEvent::Hold:
    case FeedEvent::Release:
        // Only a code some key gives.
        ok = ReadInt(in, 1, kMaxKeyCode, a) && SdlKeyOf(static_cast<int>(a)) != 0;
        event.key = static_cast<int>(a);
        break;
    case FeedEvent::Shot:
        ok = static_cast<bool>(in >> event.file);
        break;
    case FeedEvent::Type:
        ok = static_cast<bool>(in >> event.text) && event.text.size() < 32 &&
             std::all_of(event.text.begin(), event.text.end(), [](char c) { return c > ' ' && c < 127; });
        break;
    case FeedEvent::Quit:
    case FeedEvent::Pass:
        break;
    case FeedEvent::Test: {
        // A word, and maybe one argument after it.
        std::string argument;
        ok = static_cast<bool>(in >> event.text) && event.text.size() < 32 &&
             std::all_of(event.text.begin(), event.text.end(), [](char c) { return c > ' ' && c < 127; });
        if (ok && (in >> argument)) {
            ok = argument.size() <= kMaxWaitText &&
                 std::all_of(argument.begin(), argument.end(), [](char c) { return c > ' ' && c < 127; });
            event.text += " " + argument;
        }
        break;
    }
    case FeedEvent::Wait: {
        // The rest of the line, spaces inside it kept.
        std::getline(in >> std::ws, event.text);
        while (!event.text.empty() && std::isspace(static_cast<unsigned char>(event.text.back())))
            event.text.pop_back();
        ok = !event.text.empty() && event.text.size() <= kMaxWaitText &&
             std::all_of(event.text.begin(), event.text.end(), [](char c) { return c >= ' ' && c < 127; });
        break;
    }
    default:
        ok = ReadInt(in, -kMaxCoordinate, kMaxCoordinate, a) && ReadInt(in, -kMaxCoordinate, kMaxCoordinate, b);
        event.x = static_cast<int>(a);
        event.y = static_cast<int>(b);
        break;
    }
    return ok;
}

} // namespace

std::vector<FeedEvent> ParseInputFeed(const std::string& text, std::vector<std::string>* errors)
{
    std::vector<FeedEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto complain = [&](const std::string& what) {
        if (errors)
            errors->push_back("line " + std::to_string(number) + ": " + what);
    };
    while (std::getline(lines, line)) {
        ++number;
        const std::size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream in(line);
        std::string first;
        if (!(in >> first))
            continue;
        if (events.size() >= kMaxFeedEvents) {
            complain("too many events, the rest is left out");
            break;
        }
        std::istringstream frameText(first);
        FeedEvent event;
        std::string what;
        if (!ReadInt(frameText, 0, kMaxFrame, event.frame) || !frameText.eof() || !(in >> what)) {
            complain("expected a frame number and an event");
            continue;
        }
        if (!FeedEventKind(what, event.kind)) {
            complain("unknown event \"" + what + "\"");
            continue;
        }
        const bool ok = ReadFeedArguments(in, event);
        std::string rest;
        if (!ok || (in >> rest)) {
            complain("bad arguments of \"" + what + "\"");
            continue;
        }
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const FeedEvent& l, const FeedEvent& r) { return l.frame < r.frame; });
    return events;
}

namespace {

// A feed file's text, at most kMaxFeedBytes; false (logged) when it cannot
// be read or is larger.
bool ReadFeedText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        appLog.LogError("Input feed: cannot read " + path);
        return false;
    }
    text.assign(kMaxFeedBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    if (static_cast<std::size_t>(file.gcount()) > kMaxFeedBytes) {
        appLog.LogError("Input feed: " + path + " is larger than 1 MB");
        return false;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

// The file of a driven feed's chunk `number`.
std::string ChunkPath(const std::string& folder, long number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.feed", number);
    return folder + name;
}

// Takes the driven feed's next chunk when its file is there: its events
// follow, their frames counted from the frame to come.
bool TakeNextChunk(FeedState& state)
{
    const std::string path = ChunkPath(state.chunkFolder, state.chunk + 1);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    ++state.chunk;
    state.chunkEndLogged = false;
    std::string text;
    if (!ReadFeedText(path, text))
        return true;   // logged; the chunk counts as played
    std::vector<std::string> errors;
    std::vector<FeedEvent> events = ParseInputFeed(text, &errors);
    for (const std::string& error : errors)
        appLog.LogError("Input feed: chunk " + std::to_string(state.chunk) + ": " + error);
    std::vector<std::string> waits;
    for (FeedEvent& event : events) {
        event.frame += state.frame;
        if (event.kind == FeedEvent::Wait)
            waits.push_back(event.text);
    }
    AddWaits(waits);
    state.events.insert(state.events.end(), events.begin(), events.end());
    return true;
}

} // namespace

bool StartInputFeed(FeedPointMapper toWindow)
{
    StopInputFeed();
    const char* path = std::getenv("HM_INPUT_FEED");
    if (!path || !*path)
        return false;
    struct stat info;
    const bool driven = stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    std::string text;
    if (!driven && !ReadFeedText(path, text))
        return false;
    StartInputFeedFromText(text, std::move(toWindow));
    if (driven)
        State().chunkFolder = path;
    if (const char* real = std::getenv("HM_FEED_REAL_TIME"); real && std::strcmp(real, "1") == 0)
        State().realTime = true;
    if (const char* every = std::getenv("HM_FEED_DRAW_EVERY")) {
        char* end = nullptr;
        const long n = std::strtol(every, &end, 10);
        if (end != every && *end == '\0' && n >= 1 && n <= 60)
            State().drawEvery = n;
        else
            appLog.LogError(std::string("Input feed: HM_FEED_DRAW_EVERY is not a number from 1 to 60: ") + every);
    }
    if (State().realTime)
        appLog.WriteBlack("Input feed: on real time");
    if (driven)
        appLog.WriteBlack(std::string("Input feed: chunks from ") + path);
    else
        appLog.WriteBlack("Input feed: " + std::to_string(State().events.size()) + " events from " + path);
    return true;
}

bool FeedHolds()
{
    FeedState& state = State();
    if (!state.running || state.chunkFolder.empty() || state.next < state.events.size() || !state.fed.empty())
        return false;
    if (!state.chunkEndLogged) {
        state.chunkEndLogged = true;
        g_feedNotice = true;
        std::string played = "Input feed: chunk " + std::to_string(state.chunk) + " played at frame " +
                             std::to_string(state.frame);
        if (state.realTime) {
            char time[48];
            std::snprintf(time, sizeof time, ", game time %.3f s", state.gameTime);
            played += time;
        }
        appLog.WriteBlack(played);
        g_feedNotice = false;
    }
    // On real time the game never holds: a chunk is played when it comes.
    return !TakeNextChunk(state) && !state.realTime;
}

void FeedClickAt(int x, int y)
{
    FeedEvent move, down, up;
    move.kind = FeedEvent::Move;
    down.kind = FeedEvent::Down;
    up.kind = FeedEvent::Up;
    move.x = down.x = up.x = x;
    move.y = down.y = up.y = y;
    InsertFeedEvents({{0, move}, {2, down}, {4, up}});
}

void FeedDoubleClickAt(int x, int y)
{
    FeedEvent move, down, up, again;
    move.kind = FeedEvent::Move;
    down.kind = FeedEvent::Down;
    up.kind = FeedEvent::Up;
    again.kind = FeedEvent::DoubleDown;
    move.x = down.x = up.x = again.x = x;
    move.y = down.y = up.y = again.y = y;
    InsertFeedEvents({{0, move}, {2, down}, {4, up}, {6, again}, {8, up}});
}

void FeedDrag(int fromX, int fromY, int toX, int toY)
{
    FeedEvent events[4];
    events[0].kind = FeedEvent::Move;
    events[1].kind = FeedEvent::Down;
    events[2].kind = FeedEvent::Move;
    events[3].kind = FeedEvent::Up;
    for (int i = 0; i < 4; ++i) {
        events[i].x = i < 2 ? fromX : toX;
        events[i].y = i < 2 ? fromY : toY;
    }
    InsertFeedEvents({{0, events[0]}, {2, events[1]}, {6, events[2]}, {8, events[3]}});
}

void InsertFeedEvents(const std::vector<std::pair<long, FeedEvent>>& events)
{
    FeedState& state = State();
    if (!state.running)
        return;
    if (state.realTime) {
        if (!events.empty())
            appLog.WriteBlack("Input feed: on real time a test action's pointer input is left to the display's pointer");
        return;
    }
    for (const auto& [after, event] : events) {
        // After the events of its frame that are there already.
        const long tick = state.ticks + after;
        const auto at = std::upper_bound(state.fed.begin(), state.fed.end(), tick,
                                         [](long t, const std::pair<long, FeedEvent>& other) { return t < other.first; });
        state.fed.insert(at, {tick, event});
    }
}

const std::string& FeedTestArgument()
{
    return State().testArgument;
}

void StartInputFeedFromText(const std::string& text, FeedPointMapper toWindow)
{
    std::vector<std::string> errors;
    FeedState& state = State();
    state = FeedState();
    state.events = ParseInputFeed(text, &errors);
    for (const std::string& error : errors)
        appLog.LogError("Input feed: " + error);
    state.toWindow = std::move(toWindow);
    state.running = true;
    std::vector<std::string> waits;
    for (const FeedEvent& event : state.events)
        if (event.kind == FeedEvent::Wait)
            waits.push_back(event.text);
    ResetWaits(std::move(waits));
}

void StopInputFeed()
{
    State() = FeedState();
    ResetWaits({});
}

bool InputFeedRunning()
{
    return State().running;
}

bool FeedOnRealTime()
{
    const FeedState& state = State();
    return state.running && state.realTime;
}

void FeedGameTime(float seconds)
{
    FeedState& state = State();
    if (state.running && state.realTime && seconds > 0.0f)
        state.gameTime += seconds;
}

void FeedInputFrame()
{
    FeedState& state = State();
    if (!state.running)
        return;
    ++state.ticks;
    state.pointerFed = false;
    while (state.next < state.events.size() && state.events[state.next].frame <= state.frame) {
        if (state.events[state.next].kind == FeedEvent::Wait) {
            // Until the log has written the line, this frame number stays.
            if (WaitsMet() <= state.waitsPassed) {
                // A wait that is never met would hold the run to its end:
                // the log says now and then what it waits for.
                if (++state.held % kWaitNoticeFrames == 0) {
                    g_feedNotice = true;
                    const std::string what = "Input feed: frame " + std::to_string(state.frame) + " waited for \"" +
                                             state.events[state.next].text + "\" " + std::to_string(state.held) +
                                             " frames";
                    if (state.held >= kWaitGiveUpFrames) {
                        appLog.LogError(what + "; it gives up and ends the run");
                        FeedEvent quit;
                        quit.kind = FeedEvent::Quit;
                        PushEvent(quit, state.toWindow);
                        state.next = state.events.size();
                    } else {
                        appLog.WriteBlack(what + " and still waits");
                    }
                    g_feedNotice = false;
                }
                PushFedEvents(state);
                return;
            }
            state.held = 0;
            ++state.waitsPassed;
            ++state.next;
            continue;
        }
        const FeedEvent& event = state.events[state.next++];
        if (event.kind == FeedEvent::Shot)
            state.shot = event.file;
        else if (event.kind == FeedEvent::Test)
            RunTestAction(std::string(event.text));   // the action may add events
        else {
            // What lies under the pointer is found while a frame is drawn.
            if (event.kind == FeedEvent::Move || event.kind == FeedEvent::Down || event.kind == FeedEvent::Up ||
                event.kind == FeedEvent::DoubleDown)
                state.pointerFed = true;
            PushEvent(event, state.toWindow);
        }
    }
    PushFedEvents(state);
    ++state.frame;
}

long FeedFrame()
{
    const FeedState& state = State();
    return state.running ? state.frame - 1 : -1;
}

bool FeedFrameDrawn()
{
    const FeedState& state = State();
    return !state.running || state.realTime || state.drawEvery <= 1 || !state.shot.empty() || state.pointerFed ||
           state.ticks % state.drawEvery == 1 % state.drawEvery;
}

bool FeedLoadingFrameDrawn()
{
    FeedState& state = State();
    return !state.running || state.realTime || state.drawEvery <= 1 || state.loadingTicks++ % state.drawEvery == 0;
}

std::string TakeFeedShot()
{
    std::string shot;
    shot.swap(State().shot);
    return shot;
}

void RegisterFeedTestAction(const std::string& word, FeedTestAction action)
{
    TestActions()[word] = std::move(action);
}

void UnregisterFeedTestAction(const std::string& word)
{
    TestActions().erase(word);
}

bool WritePpm(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    if (width <= 0 || height <= 0 || rgbaBottomUp.size() < static_cast<std::size_t>(width) * height * 4)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> row(static_cast<std::size_t>(width) * 3);
    bool ok = true;
    for (int y = height - 1; y >= 0 && ok; --y) {
        const uint8_t* from = &rgbaBottomUp[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            row[x * 3] = from[x * 4];
            row[x * 3 + 1] = from[x * 4 + 1];
            row[x * 3 + 2] = from[x * 4 + 2];
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && ok;
}

} // namespace Platform
