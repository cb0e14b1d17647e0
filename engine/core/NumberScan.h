#pragma once

// Number scanning and printing that always uses the "C" locale, whatever
// locale the process has set.

#include <cstddef>
#include <string>

namespace Core
{
    // Like sscanf "%d": leading white space, an optional sign, decimal digits.
    // Out-of-range values are clamped. False (value untouched) when no number starts the text.
    bool ScanInt(const char* text, int& value);
    // Like sscanf "%f". False (value untouched) when no number starts the text.
    bool ScanFloat(const char* text, float& value);
    // Whether the whole text is a value of the named type as the value
    // stores write it ("int", "float", "bool"; white space around the number
    // allowed); any other type name takes any text. A stored value that is
    // not (a "Cash" of "lots") still reads, as 0, but deserves a word in the
    // log.
    bool TextFitsType(const std::string& type, const std::string& text);
    // snprintf of one double with a format of the "%e"/"%f"/"%g" family.
    std::string FormatDouble(const char* format, double value);
}
