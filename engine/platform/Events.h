// Window events in the shape the engine's window code handles: SDL events
// become messages like those of a classic desktop window procedure
// (activation, close, size, paint, keys and characters, mouse in client
// pixels, double clicks, the wheel in units of 120 per notch).
//
// Key codes follow the Windows virtual-key numbering (letters and digits are
// their capital ASCII codes, 13 Enter, 27 Escape, 37..40 the arrows, 112.. the
// function keys); KeyCodeOf maps SDL keys to them.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

enum class WindowMessageType
{
    None,
    Close,          // the close box, the window manager's quit, a signal
    Size,           // `maximized` tells whether the window was maximised
    Activate,       // `active`, `minimized`
    Paint,          // the window needs drawing again
    KeyDown,        // `code`: virtual key
    KeyUp,
    Char,           // `code`: character in the configured code page
    SysKeyDown,     // a key pressed with Alt held
    MouseMove,      // `x`, `y`: client pixels, y from the top edge
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    Wheel,          // `delta`: 120 per notch, positive away from the user
    EnterSizeMove,  // a modal move/size loop starts (not produced under SDL)
    ExitSizeMove,
    Raise,          // a second start of the program asked to be shown
    DisplayChange,  // displays or their usable areas changed
    Quit
};

struct WindowMessage
{
    WindowMessageType type = WindowMessageType::None;
    int code = 0;
    int x = 0, y = 0;
    int delta = 0;
    bool active = false;
    bool minimized = false;
    bool maximized = false;
};

// Starts SDL's event handling (with the video subsystem).
bool InitEvents();

// Takes the next message without waiting; false when none is waiting.
bool PollMessage(WindowMessage& message);
// Waits for the next message; false only when waiting failed.
bool WaitMessage(WindowMessage& message);

// Asks the running program to show its window; safe from any thread.
void PostRaiseRequest();
// Asks the window's loop to close, as its close box does, from any thread
// (a termination request, platform/Termination.h). Before the events have
// started, the first message taken once they have is the close.
void PostCloseRequest();

// Virtual-key code of an SDL key code (SDL_Keycode); 0 for keys without one.
int KeyCodeOf(int sdlKey);
// The SDL key code (SDL_Keycode) a virtual-key code stands for, so that
// KeyCodeOf gives the code back; 0 for codes without a key.
int SdlKeyOf(int keyCode);

// Unicode code point to a character code of the code page (0 or 1252:
// Windows-1252; 65001: the code point itself). 0 when it has none.
int CharCodeOf(uint32_t codePoint, int codePage);

// Shift and Control held now.
bool IsShiftHeld();
bool IsControlHeld();

// Keeps mouse events coming while a button is held outside the window.
void CaptureMouse(bool on);

// Mouse position relative to the window's client area; false when the
// position cannot be read.
bool MouseInWindow(void* window, int& x, int& y);
// Client size of the window in pixels.
void ClientSize(void* window, int& width, int& height);

// System cursors and cursor visibility.
enum class SystemCursor { Arrow, Hand };
void SetSystemCursor(SystemCursor cursor);
void ShowSystemCursor(bool show);

// Shows, restores and raises the window and gives it the input focus.
void BringToFront(void* window);

} // namespace Platform
