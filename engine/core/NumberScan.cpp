/*
 * Converts between numbers and text with a point as the decimal mark, whatever locale the user
 * has. The float scans hand a shared "C" locale object to the parser, while printing switches the
 * thread's own locale for the length of the call. The two scans accept text that merely starts
 * with a number; the type check also looks at what follows it.
 */
#include "core/NumberScan.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace
{
    // The "C" locale object, made once and kept for the life of the process.
    locale_t CLocale()
    {
        static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return loc;
    }

    // Switches the calling thread to the "C" locale for the lifetime of the object.
    class CLocaleScope
    {
    public:
        // uselocale returns the locale it replaces, and the destructor puts that one back on early
        // returns too. A copy would restore it twice, hence the deleted copies.
        CLocaleScope() : previous(uselocale(CLocale())) {}
        ~CLocaleScope() { uselocale(previous); }
        CLocaleScope(const CLocaleScope&) = delete;
        CLocaleScope& operator=(const CLocaleScope&) = delete;

    private:
        locale_t previous;
    };
}

namespace Core
{
    bool ScanInt(const char* text, int& value)
    {
        if (!text)
            return false;
        char* end = nullptr;
        errno = 0;
        // Parsing in 64 bits leaves room to notice an int overflow: 3000000000 is read whole and
        // then clamped to 2147483647. Still longer numbers saturate inside strtoll and end at the
        // same limits.
        const long long v = std::strtoll(text, &end, 10);
        if (end == text)
            return false;
        if (v > INT_MAX)
            value = INT_MAX;
        else if (v < INT_MIN)
            value = INT_MIN;
        else
            value = static_cast<int>(v);
        return true;
    }

    bool ScanFloat(const char* text, float& value)
    {
        if (!text)
            return false;
        char* end = nullptr;
        const float v = strtof_l(text, &end, CLocale());
        if (end == text)
            return false;
        value = v;
        return true;
    }

    bool TextFitsType(const std::string& type, const std::string& text)
    {
        const char* start = text.c_str();
        char* end = nullptr;
        if (type == "int") {
            errno = 0;
            std::strtoll(start, &end, 10);
        } else if (type == "float") {
            strtod_l(start, &end, CLocale());
        } else if (type == "bool") {
            return text == "0" || text == "1" || text == "true" || text == "false";
        } else {
            return true;
        }
        // As an int, "12 " passes, "1.5" stops at the point and fails below, and empty text
        // converts nothing and fails here.
        if (end == start)
            return false;
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
            ++end;
        return *end == '\0';
    }

    std::string FormatDouble(const char* format, double value)
    {
        CLocaleScope scope;
        char buffer[512];
        const int n = std::snprintf(buffer, sizeof(buffer), format, value);
        if (n < 0)
            return std::string();
        // n leaves out the closing NUL, so 511 characters fit and 512 need the second pass. Its
        // string holds one extra byte for the NUL until resize drops it.
        if (static_cast<std::size_t>(n) < sizeof(buffer))
            return std::string(buffer, n);
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(&big[0], big.size(), format, value);
        big.resize(static_cast<std::size_t>(n));
        return big;
    }
}
