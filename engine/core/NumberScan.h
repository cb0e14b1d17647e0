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
    // snprintf of one double with a format of the "%e"/"%f"/"%g" family.
    std::string FormatDouble(const char* format, double value);
}
