/*
 * Turns SDL events into WindowMessage values and maps key and character codes between SDL's
 * numbering and the engine's. PollMessage and WaitMessage first empty the g_pending queue, then
 * look for a termination request or a lost display, and only then fetch SDL events, which
 * Translate appends to the queue. The queue has no lock, so messages are to be taken on one
 * thread; PostCloseRequest and PostRaiseRequest reach that thread through SDL's own event queue.
 * InitEvents registers the raise event, and until then g_raiseEvent holds the value that means
 * "not started".
 */
#include "platform/Events.h"

#include "core/Convert.h"
#include "platform/DisplayLoss.h"
#include "platform/Termination.h"

#include <SDL.h>

#include <atomic>
#include <deque>

namespace Platform {

namespace {

// One SDL event can give more than one message (a key gives its key message
// and, for Enter, Escape and Backspace, a character); extras wait here.
std::deque<WindowMessage> g_pending;
// Written once when events start; read by the thread that posts raises.
std::atomic<Uint32> g_raiseEvent{(Uint32)-1};
// A termination request has become a close (an SDL quit event or a message
// made here); one close is enough.
std::atomic<bool> g_closePosted{false};

WindowMessage Make(WindowMessageType type)
{
    WindowMessage m;
    m.type = type;
    return m;
}

// The close of a termination request (or of the display's loss) that came
// before the events could carry it.
bool TakeTermination(WindowMessage& message)
{
    // The exchange must stay last: it runs only when there is a request, so an idle poll does not
    // use up the one close.
    if (!(TerminationRequested() || DisplayLost()) || g_closePosted.exchange(true))
        return false;
    message = Make(WindowMessageType::Close);
    return true;
}

// Decodes UTF-8 and queues one Char for each character the code page has. Bytes C3 A9 give 3, then
// (3 << 6) | 0x29 = 0xE9. A stray lead byte is skipped.
void PushChars(const char* utf8)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
        else { ++p; continue; }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The byte that breaks a sequence is not consumed, so the outer loop reads it again as
            // a lead byte. The closing zero also fails this test, which keeps `p` from running
            // past the end of a cut-off text.
            if ((*p & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (!ok)
            continue;
        int code = CharCodeOf(cp, GetCodePage());
        if (code > 0) {
            WindowMessage m = Make(WindowMessageType::Char);
            m.code = code;
            g_pending.push_back(m);
        }
    }
}

// Appends the messages for one event to g_pending; there may be none, one or several, so callers
// have to check the queue afterwards.
void Translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        g_pending.push_back(Make(WindowMessageType::Close));
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            g_pending.push_back(Make(WindowMessageType::Close));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            WindowMessage m = Make(WindowMessageType::Size);
            m.maximized = true;
            g_pending.push_back(m);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            WindowMessage m = Make(WindowMessageType::Activate);
            m.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_Window* w = SDL_GetWindowFromID(e.window.windowID);
            // SDL finds no window for an id whose window has been destroyed; `minimized` is then
            // false.
            m.minimized = w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
            g_pending.push_back(m);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: {
            WindowMessage m = Make(WindowMessageType::Activate);
            m.active = false;
            m.minimized = true;
            g_pending.push_back(m);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            g_pending.push_back(Make(WindowMessageType::Paint));
            break;
        default:
            break;
        }
        break;
    case SDL_DISPLAYEVENT:
        g_pending.push_back(Make(WindowMessageType::DisplayChange));
        break;
    case SDL_KEYDOWN: {
        const int code = KeyCodeOf(e.key.keysym.sym);
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Code 18 is the Alt key itself. This branch leaves the case early, so Alt+Enter gives a
        // SysKeyDown but no KeyDown and no Char.
        if (alt || code == 18) {
            if (code) {
                WindowMessage m = Make(WindowMessageType::SysKeyDown);
                m.code = code;
                g_pending.push_back(m);
            }
            break;
        }
        if (code) {
            WindowMessage m = Make(WindowMessageType::KeyDown);
            m.code = code;
            g_pending.push_back(m);
        }
        // Text input leaves these out; the window procedure expects them as
        // characters too.
        if (code == 13 || code == 27 || code == 8) {
            WindowMessage m = Make(WindowMessageType::Char);
            m.code = code;
            g_pending.push_back(m);
        }
        break;
    }
    case SDL_KEYUP: {
        const int code = KeyCodeOf(e.key.keysym.sym);
        if (code) {
            WindowMessage m = Make(WindowMessageType::KeyUp);
            m.code = code;
            g_pending.push_back(m);
        }
        break;
    }
    case SDL_TEXTINPUT:
        // With Alt held the key has already gone out as SysKeyDown, so its text is dropped.
        if (!(SDL_GetModState() & KMOD_ALT))
            PushChars(e.text.text);
        break;
    case SDL_MOUSEMOTION: {
        WindowMessage m = Make(WindowMessageType::MouseMove);
        m.x = e.motion.x;
        m.y = e.motion.y;
        g_pending.push_back(m);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        WindowMessage m;
        if (e.button.button == SDL_BUTTON_LEFT) {
            // Every second click of a series is a double click, in place
            // of its press.
            if (down)
                m.type = (e.button.clicks >= 2 && e.button.clicks % 2 == 0)
                             ? WindowMessageType::LeftDoubleClick
                             : WindowMessageType::LeftDown;
            else
                m.type = WindowMessageType::LeftUp;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            m.type = down ? WindowMessageType::RightDown : WindowMessageType::RightUp;
        } else {
            // Leaves before the push below; otherwise another button would queue a message of type
            // None.
            break;
        }
        m.x = e.button.x;
        m.y = e.button.y;
        g_pending.push_back(m);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        // A flipped wheel reports the opposite sign. Undoing it keeps positive as away from the
        // user: a flipped -2 becomes 2 notches, a delta of 240.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely sideways scroll has y = 0 and gives no message.
        if (notches != 0) {
            WindowMessage m = Make(WindowMessageType::Wheel);
            m.delta = notches * 120;
            g_pending.push_back(m);
        }
        break;
    }
    default:
        // The raise event's number is given out at run time, so it cannot be a case label.
        if (e.type == g_raiseEvent)
            g_pending.push_back(Make(WindowMessageType::Raise));
        break;
    }
}

bool TakePending(WindowMessage& message)
{
    if (g_pending.empty())
        return false;
    message = g_pending.front();
    g_pending.pop_front();
    return true;
}

} // namespace

bool InitEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // A repeated call keeps the event type already registered, which other threads may be posting
    // with.
    if (g_raiseEvent == (Uint32)-1)
        g_raiseEvent = SDL_RegisterEvents(1);
    return true;
}

bool PollMessage(WindowMessage& message)
{
    // Both sources come before the video check, so a termination request yields its Close even
    // when SDL's video is not running.
    if (TakePending(message) || TakeTermination(message))
        return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_Event e;
    // Goes on past events that translate to nothing, so false means that SDL's queue has run dry.
    while (SDL_PollEvent(&e)) {
        Translate(e);
        if (TakePending(message))
            return true;
    }
    return false;
}

bool WaitMessage(WindowMessage& message)
{
    if (TakePending(message) || TakeTermination(message))
        return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_Event e;
    for (;;) {
        // TakeTermination is not asked again in this loop. A request that comes during the wait
        // has to arrive as an SDL event, which is why PostCloseRequest pushes SDL_QUIT.
        if (!SDL_WaitEvent(&e))
            return false;
        Translate(e);
        if (TakePending(message))
            return true;
    }
}

// The order of the two tests matters: before the events start, the flag stays unset, so
// TakeTermination can still make the close. Setting it first would lose that close.
void PostCloseRequest()
{
    // Until the events start, the first message taken is the close.
    if (g_raiseEvent == (Uint32)-1 || g_closePosted.exchange(true))
        return;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void PostRaiseRequest()
{
    // Read once, so the value tested is the value posted. A raise request made before the events
    // start is dropped.
    const Uint32 type = g_raiseEvent;
    if (type == (Uint32)-1)
        return;
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    SDL_PushEvent(&e);
}

namespace {

// SDL keys with a virtual-key code outside the runs of letters, digits,
// function keys and keypad digits. Where two keys share a code, the first
// row is the one a code stands for.
const struct {
    SDL_Keycode key;
    int code;
} kSpecialKeys[] = {
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},
    {SDLK_CLEAR, 12},
    {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},
    {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},
    {SDLK_HOME, 36},
    {SDLK_LEFT, 37},
    {SDLK_UP, 38},
    {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},
    {SDLK_PRINTSCREEN, 44},
    {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},
    {SDLK_LGUI, 91},
    {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},
    {SDLK_KP_0, 96},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

} // namespace

int KeyCodeOf(int key)
{
    // SDL's letter keys are lower-case ASCII, so 'q' (113) becomes 81. Key and code are separate
    // numberings: 112 is the P key as an SDL key but F1 as a code.
    if (key >= 'a' && key <= 'z')
        return key - 'a' + 'A';
    if (key >= '0' && key <= '9')
        return key;
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 112 + (key - SDLK_F1);
    // A run of its own, because SDL's F13 does not directly follow F12, though code 124 follows
    // 123.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return 124 + (key - SDLK_F13);
    // SDL numbers keypad 0 after keypad 9, so the run starts at 1 (keypad 5 gives 101) and 0 has a
    // row in the table.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 97 + (key - SDLK_KP_1);
    for (const auto& row : kSpecialKeys)
        if (row.key == key)
            return row.code;
    return 0;
}

// The inverse of KeyCodeOf, with the same runs. Where keys share a code the first row wins: 13
// gives SDLK_RETURN, not SDLK_KP_ENTER.
int SdlKeyOf(int code)
{
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 'a';
    if (code >= '0' && code <= '9')
        return code;
    if (code >= 112 && code <= 123)
        return SDLK_F1 + (code - 112);
    if (code >= 124 && code <= 135)
        return SDLK_F13 + (code - 124);
    // Codes 97..105 are keypad digits here, not the lower-case letters with the same ASCII values.
    if (code >= 97 && code <= 105)
        return SDLK_KP_1 + (code - 97);
    for (const auto& row : kSpecialKeys)
        if (row.code == code)
            return row.key;
    return 0;
}

// Any page other than 65001 is treated as Windows-1252.
int CharCodeOf(uint32_t cp, int codePage)
{
    if (codePage == 65001)
        return static_cast<int>(cp);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Windows-1252's letters and signs in 0x80..0x9F.
    static const uint16_t high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
        0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    // The index is the offset from 0x80: 0x20AC at 0 gives 0x80, 0x2019 at 18 gives 0x92. Zero
    // marks a slot without a character.
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == cp)
            return 0x80 + i;
    return 0;
}

bool IsShiftHeld()
{
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

bool IsControlHeld()
{
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

void CaptureMouse(bool on)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool MouseInWindow(void* window, int& x, int& y)
{
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w)
        return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &wx, &wy);
    // Global position minus the window's, so it also works with the pointer outside: mouse (500,
    // 300) and window (450, 320) give (50, -20).
    x = gx - wx;
    y = gy - wy;
    return true;
}

void ClientSize(void* window, int& width, int& height)
{
    width = height = 0;
    if (window)
        SDL_GetWindowSize(static_cast<SDL_Window*>(window), &width, &height);
}

void SetSystemCursor(SystemCursor cursor)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Each cursor is created on first use and kept for later calls. If creation fails the slot
    // stays null, so the next call tries again.
    static SDL_Cursor* arrow = nullptr;
    static SDL_Cursor* hand = nullptr;
    SDL_Cursor*& slot = cursor == SystemCursor::Hand ? hand : arrow;
    if (!slot)
        slot = SDL_CreateSystemCursor(cursor == SystemCursor::Hand ? SDL_SYSTEM_CURSOR_HAND
                                                                   : SDL_SYSTEM_CURSOR_ARROW);
    if (slot && SDL_GetCursor() != slot)
        SDL_SetCursor(slot);
}

void ShowSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void BringToFront(void* window)
{
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w)
        return;
    SDL_ShowWindow(w);
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(w);
    // Comes last, so the window is already shown and restored when it is raised.
    SDL_RaiseWindow(w);
}

} // namespace Platform
