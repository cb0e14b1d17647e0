#include "platform/MessageBox.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "platform/Termination.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

SDL_Window* g_boxParent = nullptr;

// In a run that nobody watches, HM_MESSAGE_BOX_FILE names a file that
// takes each box as a line "caption: text" in place of the box itself, so
// the run goes on and the test that started it sees the box. True when the
// box was recorded there.
bool RecordBox(const std::string& caption, const std::string& text)
{
    const char* file = std::getenv("HM_MESSAGE_BOX_FILE");
    if (!file || !*file)
        return false;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // One line a box: the text's own line breaks become spaces.
    std::string line = caption + ": " + text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
    return true;
}

void ShowBox(const std::string& caption, const std::string& text)
{
    if (RecordBox(caption, text))
        return;
    // Asked to end (platform/Termination.h): nothing may wait for a click.
    if (TerminationRequested())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), g_boxParent);
}

} // namespace

void InstallMessageBoxHook(void* window)
{
    if (!window || IsOffscreenVideo())
        return;
    g_boxParent = static_cast<SDL_Window*>(window);
    SetErrorBoxHook(&ShowBox);
}

void RemoveMessageBoxHook()
{
    if (GetErrorBoxHook() == &ShowBox)
        SetErrorBoxHook(nullptr);
    g_boxParent = nullptr;
}

void ShowStandaloneErrorBox(const std::string& caption, const std::string& text)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return;
    if (SDL_WasInit(SDL_INIT_VIDEO) && IsOffscreenVideo())
        return;
    if (RecordBox(caption, text) || TerminationRequested())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

void ShowNotice(const std::string& caption, const std::string& text, const std::string& button)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool headless = (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) ||
                          ((!x11 || !*x11) && (!wayland || !*wayland));
    if (!headless) {
        SDL_MessageBoxButtonData ok = {};
        ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        ok.buttonid = 1;
        ok.text = button.c_str();
        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.window = nullptr;
        box.title = caption.c_str();
        box.message = text.c_str();
        box.numbuttons = 1;
        box.buttons = &ok;
        // Video is started for the box so that the desktop's own message
        // box is used; SDL keeps its hands off the signals, so that the
        // notice can still be ended like any program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            int pressed = 0;
            const int shown = SDL_ShowMessageBox(&box, &pressed);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            if (shown == 0)
                return;
        }
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace Platform
