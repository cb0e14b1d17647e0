/*
 * Turns numbers into text and back without regard to the process locale, and turns code-page text
 * into UTF-8. The parsers report no errors: unreadable input yields 0, false or whatever was
 * gathered up to that point, so callers can't tell a bad text from a real zero. Text in a code
 * page goes through UTF-16 first and is then encoded as UTF-8, with U+FFFD standing in for
 * whatever can't be converted. The one piece of shared state is the settings object, whose code
 * page is read at each call of the one-argument CodePageToUtf8.
 */
#include "core/Convert.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <locale>
#include <sstream>

#include "core/NumberScan.h"
#include "core/StringUtils.h"

// Plain global without a lock, so a setter must not run while another thread reads the settings.
TextSettings textSettings;

std::string GetLanguage() { return textSettings.language; }
void SetLanguage(const std::string& language) { textSettings.language = language; }
int GetCodePage() { return textSettings.codePage; }
void SetCodePage(int codePage) { textSettings.codePage = codePage; }
bool GetIgnoreSpaces() { return textSettings.ignoreSpaces; }
void SetIgnoreSpaces(bool ignore) { textSettings.ignoreSpaces = ignore; }

// ---------------------------------------------------------------------------
// Numbers to text

namespace
{
    // A new stream takes the global locale, which could bring a decimal comma or digit grouping;
    // the classic locale rules both out. Floating-point values get the stream's six significant
    // digits, so 1234567.0f becomes "1.23457e+06".
    template<class T>
    std::string StreamText(const T& value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }
}

template<> std::string ToString<int>(const int& value) { return StreamText(value); }
template<> std::string ToString<long>(const long& value) { return StreamText(value); }
template<> std::string ToString<unsigned>(const unsigned& value) { return StreamText(value); }
template<> std::string ToString<unsigned long>(const unsigned long& value) { return StreamText(value); }
template<> std::string ToString<unsigned short>(const unsigned short& value) { return StreamText(value); }
template<> std::string ToString<float>(const float& value) { return StreamText(value); }
template<> std::string ToString<double>(const double& value) { return StreamText(value); }
template<> std::string ToString<bool>(const bool& value) { return value ? "1" : "0"; }
template<> std::string ToString<std::string>(const std::string& value) { return value; }

std::string IntToString(int value)
{
    // Digits from the last one up, in unsigned arithmetic so that the most
    // negative int needs no special case.
    const bool negative = value < 0;
    unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Ten digits and a sign are the longest result for a 32-bit int. The buffer fills from its
    // end, and testing after the division lets 0 still produce one digit.
    char buffer[16];
    int pos = sizeof(buffer);
    do
    {
        buffer[--pos] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        buffer[--pos] = '-';
    return std::string(buffer + pos, sizeof(buffer) - pos);
}

std::string FloatToStringE(float value)
{
    return Core::FormatDouble("%e", value);
}

std::string FloatToString(float value)
{
    // Six decimals, cut to eight characters of the magnitude. The cut never
    // reaches into the integer digits, and a negative value keeps its sign.
    if (value == 0.0f)
        return "0.000000";
    // 123.456f prints as "123.456001" and is cut to "123.4560". For "123456792.000000" the point
    // is at index 9, so nine characters stay and no integer digit is lost.
    std::string text = Core::FormatDouble("%.6f", std::fabs(value));
    const std::size_t point = text.find('.');
    const std::size_t keep = point != std::string::npos && point > 8 ? point : 8;
    if (text.size() > keep)
        text.erase(keep);
    // A value that was cut down to zeros gets no sign: -0.0000001f gives "0.000000", not
    // "-0.000000".
    if (value < 0.0f && text.find_first_not_of("0.") != std::string::npos)
        text.insert(0, 1, '-');
    return text;
}

// ---------------------------------------------------------------------------
// Text to numbers

int StringToInt(const std::string& text)
{
    // The scan's outcome is not checked; the starting 0 is the result when it stores nothing.
    int v = 0;
    Core::ScanInt(text.c_str(), v);
    return v;
}

float StringToFloat(const std::string& text)
{
    float v = 0.0f;
    Core::ScanFloat(text.c_str(), v);
    return v;
}

// Not the inverse of ToString<bool>, which writes "1" and "0": both of those read back as false
// here.
bool StringToBool(const std::string& text)
{
    return text == "true";
}

// The leading-zero rule looks at the first character only, so "012" gives 0 while "-012" gives
// -12. A non-digit still adds its distance from '0': "12a" gives 12 * 10 + 49 = 169.
int ParseDecimal(const std::string& text)
{
    if (text.empty())
        return 0;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-')
    {
        negative = true;
        i = 1;
    }
    else if (text[0] == '0')
    {
        return 0;
    }
    // Unsigned arithmetic: an overlong text wraps instead of overflowing.
    unsigned v = 0;
    for (; i < text.size(); ++i)
        v = v * 10u + static_cast<unsigned>(static_cast<int>(static_cast<unsigned char>(text[i])) - '0');
    if (negative)
        v = 0u - v;
    return static_cast<int>(v);
}

// Leading spaces act as padding: " 644" runs through 0, 6, 52 and ends at 420. A trailing space is
// a digit too and multiplies by eight, so "17 " gives 120, not 15.
int OctalStringToInt(const std::string& text)
{
    if (text.empty())
        return 0;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-')
    {
        negative = true;
        i = 1;
    }
    unsigned v = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i] == ' ' ? '0' : text[i];
        v = v * 8u + static_cast<unsigned>(static_cast<int>(static_cast<unsigned char>(c)) - '0');
    }
    if (negative)
        v = 0u - v;
    return static_cast<int>(v);
}

// Text without a leading hex digit gives 0, and so does a "0x" prefix, because reading stops at
// the x. Beyond eight digits the high ones are shifted out: "123456789" gives 0x23456789.
uint32_t HexStringToInt(const std::string& text)
{
    uint32_t v = 0;
    for (char c : text)
    {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            break;
        v = (v << 4) | digit;
    }
    return v;
}

// The decimal part before the mark is ignored. "1.0/0x3F800000" has its mark at index 3, the
// digits start at 6, and those bits are 1.0f. Copying the bytes keeps the exact pattern, which a
// numeric cast would not.
float ParseExactFloat(const std::string& text)
{
    const std::size_t mark = text.find("/0x");
    if (mark == std::string::npos)
        return 0.0f;
    const uint32_t bits = HexStringToInt(text.substr(mark + 3));
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// The plain form: an optional "-", integer digits, one separator character
// (normally "."), decimal digits. Reading stops at the end of the text or at
// the first character that is not a digit where a digit belongs.
float ParseFloat(const std::string& text)
{
    if (text.find("/0x") != std::string::npos)
        return ParseExactFloat(text);

    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // At least one integer digit is required, so ".5" and "-" both give 0.
    if (i >= text.size() || !isDigit(text[i]))
        return 0.0f;

    // Digits are gathered in double precision, which holds any count the
    // format allows exactly; the quotient is rounded to float once.
    double v = 0.0;
    while (i < text.size() && isDigit(text[i]))
        v = v * 10.0 + (text[i++] - '0');
    double d = 1.0;
    // The separator is skipped unseen, whatever it is, and exponents are not understood: "1e5"
    // reads as 1.5. For "12.5", v goes from 12 to 125 while d becomes 10, giving 12.5.
    ++i; // the separator
    while (i < text.size() && isDigit(text[i]))
    {
        v = v * 10.0 + (text[i++] - '0');
        d *= 10.0;
    }
    const float result = static_cast<float>(v / d);
    return negative ? -result : result;
}

// Doubles from 1, so 100 gives 128. The bound at 1 << 30 stops the shift before it overflows int;
// a larger n therefore gets 1 << 30, which is less than n.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// ---------------------------------------------------------------------------
// Code pages

namespace
{
    const char16_t kReplacement = 0xFFFD;

    std::string CodePageName(int codePage)
    {
        // Pages listed here need an iconv name that isn't "CP" plus the number; others follow that
        // pattern, such as 1250 to "CP1250".
        switch (codePage)
        {
        case 0:
            return "CP1252"; // the system's default code page on this build
        case 65001:
            return "UTF-8";
        case 1200:
            return "UTF-16LE";
        case 20127:
            return "ASCII";
        case 28591:
            return "ISO-8859-1";
        default:
            return "CP" + std::to_string(codePage);
        }
    }
}

std::u16string MultiByteToWide(const std::string& text, int codePage)
{
    // Naming the byte order keeps iconv from writing a byte-order mark and fixes the low byte
    // first, which the assembly of the units below relies on.
    iconv_t cd = iconv_open("UTF-16LE", CodePageName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::u16string();

    std::u16string result;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char out[1024];
    while (inLeft > 0)
    {
        char* outPtr = out;
        std::size_t outLeft = sizeof(out);
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Saved at once, because growing the result may change errno before it is tested.
        const int err = errno;
        const std::size_t produced = sizeof(out) - outLeft;
        for (std::size_t k = 0; k + 1 < produced; k += 2)
            result.push_back(char16_t(static_cast<unsigned char>(out[k]) | (static_cast<unsigned char>(out[k + 1]) << 8)));
        if (rc != static_cast<std::size_t>(-1))
            break;
        // The output buffer is full. iconv has already advanced in and inLeft, so the next round
        // carries on with an empty buffer.
        if (err == E2BIG)
            continue;
        // A byte that is not valid in the code page, or a sequence cut short
        // at the end: one replacement character, and go on after the byte.
        result.push_back(kReplacement);
        // Stepping one byte guarantees progress. A UTF-8 text ending in the cut sequence E2 82
        // therefore gives two replacement characters, one per byte. The iconv call after this
        // resets the conversion state.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return result;
}

std::string WideToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of i keeps the low half from being seen again as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = kReplacement; // an unpaired surrogate
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Even UTF-8 input (65001) takes the detour through UTF-16, which replaces its malformed bytes. An
// unknown code page gives an empty string.
std::string CodePageToUtf8(const std::string& text, int codePage)
{
    return WideToUtf8(MultiByteToWide(text, codePage));
}

std::string CodePageToUtf8(const std::string& text)
{
    return CodePageToUtf8(text, textSettings.codePage);
}
