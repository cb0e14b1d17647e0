// The screensaver program's argument text from outside: any bytes through
// the four switch tests and the program's entry with a recording launcher,
// notice and preview. Nothing may crash, only the four exact show forms may
// launch, and a handle is written only on acceptance and never above nine
// digits.
#include "ScreensaverModes.h"
#include "ScreensaverSwitches.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const unsigned long kUntouched = 0xFFFFFFFFUL;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A handle test: untouched on refusal, at most nine digits on acceptance.
template <typename Test>
void CheckHandle(const std::string& text, Test test)
{
    unsigned long handle = kUntouched;
    if (test(text, handle))
        Check(handle <= Screensaver::kLargestWindowHandle);
    else
        Check(handle == kUntouched);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckHandle(text, Screensaver::IsConfigureSwitch);
    CheckHandle(text, Screensaver::IsPreviewSwitch);
    CheckHandle(text, Screensaver::IsPasswordSwitch);
    CheckHandle(text, Screensaver::ParseWindowHandle);
    const bool runForm = text == "/s" || text == "-s" || text == "/S" || text == "-S";
    Check(Screensaver::IsRunSwitch(text) == runForm);

    int launches = 0, notices = 0, previews = 0;
    Screensaver::Services services;
    services.launch = [&launches](const std::string&) {
        ++launches;
        return 0;
    };
    services.notice = [&notices](unsigned long owner) {
        ++notices;
        Check(owner <= Screensaver::kLargestWindowHandle);
    };
    services.preview = [&previews](unsigned long window) {
        ++previews;
        Check(window <= Screensaver::kLargestWindowHandle);
        return 0;
    };
    Screensaver::ScreensaverMain(text, "/opt/Games/X/saver", services);
    Check(launches == (runForm ? 1 : 0));
    Check(launches + notices + previews <= 1);
    return 0;
}
