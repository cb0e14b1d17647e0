// The start-up settings file from outside, and the command line after it.
// The input is the text of "Settings.xml", then, after a zero byte, the
// arguments separated by zero bytes. Reading must never fail other than by
// answering false, a second reading must give the same settings, and the
// screensaver test must hold exactly for the two words.
#include "program/GameSettings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Same(const GameSettings& a, const GameSettings& b)
{
    return a.path == b.path && a.locale == b.locale && std::memcmp(&a.textSpeed, &b.textSpeed, sizeof(float)) == 0 &&
           a.codepage == b.codepage && a.ignoreSpaces == b.ignoreSpaces && a.numOfSplashes == b.numOfSplashes &&
           a.useCompressedData == b.useCompressedData && a.forceNativeResolution == b.forceNativeResolution &&
           a.loadStream == b.loadStream && a.premium == b.premium && a.clearLog == b.clearLog &&
           a.saveGfxFileInfo == b.saveGfxFileInfo && a.moreButton == b.moreButton && a.sitePath == b.sitePath &&
           a.goToSite == b.goToSite;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string text = input.substr(0, split);

    GameSettings first, second;
    StartupNotes notes;
    std::string error;
    const bool read = ParseGameSettings(text, first, notes, error);
    if (read != ParseGameSettings(text, second, notes, error))
        std::abort();
    if (read && !Same(first, second))
        std::abort();
    if (!read && error.empty())
        std::abort();

    std::vector<std::string> words = {"Hollowmere"};
    if (split != std::string::npos) {
        std::string rest = input.substr(split + 1);
        for (std::size_t at = 0; at <= rest.size();) {
            const std::size_t end = rest.find('\0', at);
            words.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    const bool screensaver = IsScreensaverCommandLine(int(argv.size()), argv.data());
    const bool expected = words.size() >= 2 && (words[1] == "/screensaver" || words[1] == "-screensaver");
    if (screensaver != expected)
        std::abort();
    return 0;
}
