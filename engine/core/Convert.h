#pragma once

// Conversions between numbers and text, and between code pages, UTF-16 and
// UTF-8. Numbers are always read and written with a "." as the decimal
// point, whatever locale the process runs in.

#include <cstdint>
#include <string>

// The process-wide text settings, set once at start-up.
struct TextSettings
{
    // Language whose text tables are loaded.
    std::string language = "English";
    // Read by the text layout.
    bool ignoreSpaces = false;
    // Code page of typed text; 0 is the system's default (Windows-1252 here).
    int codePage = 0;
};

extern TextSettings textSettings;

std::string GetLanguage();
void SetLanguage(const std::string& language);
int GetCodePage();
void SetCodePage(int codePage);
bool GetIgnoreSpaces();
void SetIgnoreSpaces(bool ignore);

// Numbers to text with the default settings of a standard stream.
template<class T> std::string ToString(const T& value);
template<> std::string ToString<int>(const int& value);
template<> std::string ToString<long>(const long& value);
template<> std::string ToString<unsigned>(const unsigned& value);
template<> std::string ToString<unsigned long>(const unsigned long& value);
template<> std::string ToString<unsigned short>(const unsigned short& value);
template<> std::string ToString<float>(const float& value);
template<> std::string ToString<double>(const double& value);
template<> std::string ToString<bool>(const bool& value);
template<> std::string ToString<std::string>(const std::string& value);

std::string IntToString(int value);
// printf "%e".
std::string FloatToStringE(float value);
// printf "%.6f" of the magnitude cut to its first 8 characters (never inside
// the integer digits), with "-" in front of a negative value; "0.000000" for 0.
std::string FloatToString(float value);

// "%d"; 0 when nothing can be read.
int StringToInt(const std::string& text);
// "%f"; 0 when nothing can be read.
float StringToFloat(const std::string& text);
// True exactly for "true".
bool StringToBool(const std::string& text);
// A leading "-" negates the digits that follow; a leading "0" gives 0.
// The characters are not checked to be digits.
int ParseDecimal(const std::string& text);
// Base 8 with an optional leading "-"; a space counts as the digit 0.
int OctalStringToInt(const std::string& text);
// Hexadecimal digits, most significant first; reading stops at any other character.
uint32_t HexStringToInt(const std::string& text);
// "[-]digits.digits", or "decimal/0xHEX" for an exact bit pattern.
float ParseFloat(const std::string& text);
// "decimal/0xHEX": the float whose bits are HEX.
float ParseExactFloat(const std::string& text);
// Smallest power of two >= n; 1 for n <= 1.
int NextPowerOfTwo(int n);

// Text in a code page (0 = the default, 65001 = UTF-8) to UTF-16; empty on failure.
std::u16string MultiByteToWide(const std::string& text, int codePage);
std::string WideToUtf8(const std::u16string& text);
std::string CodePageToUtf8(const std::string& text, int codePage);
// The same with the code page of the text settings.
std::string CodePageToUtf8(const std::string& text);
