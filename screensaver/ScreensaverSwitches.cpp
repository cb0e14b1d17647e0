/*
 * Matches the argument text against the exact shape of each switch. The switches that carry a
 * handle share one helper, which checks prefix, letter and separator and leaves the rest to
 * ParseWindowHandle, so one stray trailing character fails the whole text.
 */
#include "ScreensaverSwitches.h"

namespace Screensaver {

namespace {

bool IsPrefix(char c)
{
    return c == '/' || c == '-';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "<prefix><letter><blank or ':'><handle>" with the letter one of `letters`.
bool IsSwitchWithHandle(const std::string& text, const char* letters, unsigned long& handle)
{
    // The shortest match has four characters, as in "/p 7"; this also covers the reads of text[1]
    // and text[2] below.
    if (text.size() < 4 || !IsPrefix(text[0]))
        return false;
    bool letter = false;
    for (const char* l = letters; *l; ++l)
        letter = letter || text[1] == *l;
    if (!letter || (text[2] != ' ' && text[2] != ':'))
        return false;
    return ParseWindowHandle(text.substr(3), handle);
}

} // namespace

bool ParseWindowHandle(const std::string& text, unsigned long& handle)
{
    if (text.empty() || !IsDigit(text[0]))
        return false;
    unsigned long number = static_cast<unsigned long>(text[0] - '0');
    for (std::size_t i = 1; i < text.size(); ++i) {
        // Tested before multiplying: 99999999 may still take a ninth digit, 100000000 takes no
        // tenth, so the value fits 32 bits. A zero here is a leading zero, so "07" fails, while
        // "0" alone never enters the loop.
        if (!IsDigit(text[i]) || number >= 100000000UL || number == 0)
            return false;
        number = number * 10 + static_cast<unsigned long>(text[i] - '0');
    }
    handle = number;
    return true;
}

bool IsConfigureSwitch(const std::string& text, unsigned long& handle)
{
    if (text.empty()) {
        handle = 0;
        return true;
    }
    if (text.size() < 2 || !IsPrefix(text[0]) || (text[1] != 'c' && text[1] != 'C'))
        return false;
    if (text.size() == 2) {
        handle = 0;
        return true;
    }
    return IsSwitchWithHandle(text, "cC", handle);
}

bool IsRunSwitch(const std::string& text)
{
    return text.size() == 2 && IsPrefix(text[0]) && (text[1] == 's' || text[1] == 'S');
}

bool IsPreviewSwitch(const std::string& text, unsigned long& handle)
{
    return IsSwitchWithHandle(text, "pPlL", handle);
}

bool IsPasswordSwitch(const std::string& text, unsigned long& handle)
{
    return IsSwitchWithHandle(text, "aA", handle);
}

} // namespace Screensaver
