// SDL events become the window messages the window procedure handles.
#include "platform/Events.h"
#include "platform/GlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Platform::WindowMessage;
using Platform::WindowMessageType;

// Checks how SDL events turn into window messages, by sending them through SDL's real queue.
// Translate first empties the queue, so leftovers cannot mix with the result, then pushes one
// event and collects every message polled from it, which may be none, one or several. The fixture
// starts the event system before each test, and Key builds the keyboard events. The key code
// tables are checked directly, without the queue.
std::vector<WindowMessage> Translate(const SDL_Event& event)
{
    WindowMessage m;
    while (Platform::PollMessage(m)) {
    }
    SDL_Event copy = event;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on failure.
    EXPECT_EQ(SDL_PushEvent(&copy), 1);
    std::vector<WindowMessage> out;
    while (Platform::PollMessage(m))
        out.push_back(m);
    return out;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event e;
    // SDL_Event is a union with many fields; clearing it keeps those not set below from holding
    // garbage.
    SDL_zero(e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

class InputEvents : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_TRUE(Platform::InitEvents()); }
};

TEST_F(InputEvents, KeysUseVirtualKeyCodes)
{
    struct Case { SDL_Keycode key; int code; };
    // Letters use their upper-case code, so SDLK_a (97) gives 65. Shift and Ctrl give the codes
    // that do not tell left from right, and keypad digits count from 96, so 5 gives 101.
    const Case cases[] = {{SDLK_a, 65}, {SDLK_z, 90}, {SDLK_0, 48}, {SDLK_F1, 112}, {SDLK_F12, 123},
                          {SDLK_LEFT, 37}, {SDLK_DOWN, 40}, {SDLK_SPACE, 32}, {SDLK_LSHIFT, 16},
                          {SDLK_RCTRL, 17}, {SDLK_DELETE, 46}, {SDLK_KP_5, 101}, {SDLK_LEFTBRACKET, 219}};
    for (const Case& c : cases)
        EXPECT_EQ(Platform::KeyCodeOf(c.key), c.code) << SDL_GetKeyName(c.key);
}

// Every code a key gives leads back to a key that gives it, and a code no
// key gives has none.
TEST_F(InputEvents, CodesLeadBackToTheirKeys)
{
    int withKey = 0;
    // Runs one past both ends of the range 0 to 255, to cover codes outside it as well.
    for (int code = -1; code <= 256; ++code) {
        const int key = Platform::SdlKeyOf(code);
        if (key == 0)
            continue;
        ++withKey;
        // Compares codes rather than keys, since several keys can share one code, as the left and
        // right Shift do in Windows' numbering.
        EXPECT_EQ(Platform::KeyCodeOf(key), code) << code;
    }
    // Without this, a lookup that returned 0 for every code would skip the whole loop and pass.
    EXPECT_GT(withKey, 100);
    for (int code : {-27, 0, 1, 7, 255, 256})
        EXPECT_EQ(Platform::SdlKeyOf(code), 0) << code;
    EXPECT_EQ(Platform::SdlKeyOf(27), SDLK_ESCAPE);
    EXPECT_EQ(Platform::SdlKeyOf(13), SDLK_RETURN);
    EXPECT_EQ(Platform::SdlKeyOf(65), SDLK_a);
}

TEST_F(InputEvents, EnterEscapeAndBackspaceAlsoArriveAsCharacters)
{
    for (int code : {13, 27, 8}) {
        const SDL_Keycode key = code == 13 ? SDLK_RETURN : code == 27 ? SDLK_ESCAPE : SDLK_BACKSPACE;
        const auto out = Translate(Key(SDL_KEYDOWN, key));
        ASSERT_EQ(out.size(), 2u) << code;
        EXPECT_EQ(out[0].type, WindowMessageType::KeyDown);
        EXPECT_EQ(out[0].code, code);
        EXPECT_EQ(out[1].type, WindowMessageType::Char);
        EXPECT_EQ(out[1].code, code);
    }
    const auto up = Translate(Key(SDL_KEYUP, SDLK_ESCAPE));
    // A release brings no second character message.
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, WindowMessageType::KeyUp);
}

TEST_F(InputEvents, AltKeysAreSystemKeys)
{
    const auto out = Translate(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    // Unlike plain Enter, which gives two messages, Enter with Alt gives no character.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::SysKeyDown);
    EXPECT_EQ(out[0].code, 13);
}

TEST_F(InputEvents, TypedTextBecomesCodePageCharacters)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "a\xc3\xa9\xe2\x82\xac\xe4\xb8\xad");   // a, e-acute, euro, a CJK sign
    const auto out = Translate(e);
    // Four characters go in but three messages come out: the CJK sign has no place in the code
    // page and is dropped. The two bytes c3 a9 arrive as the single code 0xE9.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].code, 'a');
    EXPECT_EQ(out[1].code, 0xE9);
    EXPECT_EQ(out[2].code, 0x80);   // the euro's place in Windows-1252
}

TEST_F(InputEvents, MouseButtonsDoubleClicksAndWheel)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 20;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::LeftDown);
    // SDL's click count alone turns the same press into a double click.
    e.button.clicks = 2;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::LeftDoubleClick);
    e.button.button = SDL_BUTTON_RIGHT;
    // The click count is still 2 here, but a release stays an ordinary RightUp.
    e.type = SDL_MOUSEBUTTONUP;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::RightUp);

    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 3;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::Wheel);
    // One wheel notch counts 120, so 3 notches give 360.
    EXPECT_EQ(out[0].delta, 360);
    e.wheel.y = -1;
    // A flipped wheel reports its direction reversed, so the sign is turned back: -1 becomes +1
    // notch, or 120.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].delta, 120);

    // The event members share storage, so the wheel's values must be cleared before the motion
    // fields are set.
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 7;
    e.motion.y = 9;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::MouseMove);
    EXPECT_EQ(out[0].x, 7);
    EXPECT_EQ(out[0].y, 9);
}

TEST_F(InputEvents, WindowEventsAndRaiseRequests)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::Close);

    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::Activate);
    // Losing focus uses the Activate type too; only the active flag tells it from gaining focus.
    EXPECT_FALSE(out[0].active);

    e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
    out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowMessageType::Size);
    EXPECT_TRUE(out[0].maximized);

    Platform::PostRaiseRequest();
    WindowMessage m;
    // Polled directly, because Translate would throw the queued request away when it empties the
    // queue.
    ASSERT_TRUE(Platform::PollMessage(m));
    EXPECT_EQ(m.type, WindowMessageType::Raise);
}

} // namespace
