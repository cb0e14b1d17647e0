#include "core/StringUtils.h"

#include <unordered_map>

#include <tinyxml.h>

bool RemovePrefix(std::string& text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

namespace
{
    // Replaces every `from` by `to`, then collapses runs of `to` into one.
    std::string UnifySeparators(const std::string& path, char from, char to)
    {
        std::string out;
        out.reserve(path.size());
        for (char c : path)
        {
            if (c == from)
                c = to;
            if (c == to && !out.empty() && out.back() == to)
                continue;
            out.push_back(c);
        }
        return out;
    }
}

std::string NormalizePath(const std::string& path)
{
    return UnifySeparators(path, '\\', '/');
}

std::string ToBackslashPath(const std::string& path)
{
    return UnifySeparators(path, '/', '\\');
}

std::string RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::string TrimSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitAtChar(const std::string& text, char separator, bool trim)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t at = text.find(separator, start);
        std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        pieces.push_back(trim ? TrimSpaces(piece) : piece);
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return pieces;
}

bool WildcardMatch(const std::string& name, const std::string& pattern)
{
    std::size_t i = 0; // pattern position
    std::size_t p = 0; // name position
    for (;;)
    {
        if (i >= pattern.size())
            return p >= name.size();
        if (p >= name.size())
            return false;
        const char c = pattern[i];
        if (c == '*')
        {
            ++i;
            if (i >= pattern.size())
                return true;
            // The star takes at least one character; the literal after it is
            // matched at its first occurrence only.
            const std::size_t runEnd = pattern.find_first_of("*?", i);
            const std::string literal = pattern.substr(i, runEnd == std::string::npos ? std::string::npos : runEnd - i);
            const std::size_t found = name.find(literal, p + 1);
            if (found == std::string::npos)
                return false;
            p = found;
        }
        else if (c == '?')
        {
            ++i;
            ++p;
        }
        else
        {
            if (c != name[p])
                return false;
            ++i;
            ++p;
        }
    }
}

// ---------------------------------------------------------------------------
// UTF-8

uint32_t Utf8Decode(const std::string& text, std::size_t& pos)
{
    if (pos >= text.size())
        return 0;
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    std::size_t follow;
    uint32_t cp;
    if (b < 0x80)
    {
        ++pos;
        return b;
    }
    else if ((b & 0xE0) == 0xC0)
    {
        follow = 1;
        cp = b & 0x1F;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        follow = 2;
        cp = b & 0x0F;
    }
    else if ((b & 0xF8) == 0xF0)
    {
        follow = 3;
        cp = b & 0x07;
    }
    else
    {
        ++pos;
        return 0;
    }
    if (text.size() - pos - 1 < follow)
    {
        // The text ends inside the sequence: treat the lead byte as invalid.
        ++pos;
        return 0;
    }
    ++pos;
    for (std::size_t k = 0; k < follow; ++k)
        cp = cp * 64 + (static_cast<unsigned char>(text[pos++]) & 0x3F);
    return cp;
}

int Utf8Length(const std::string& text)
{
    int count = 0;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        Utf8Decode(text, pos);
        ++count;
    }
    return count;
}

// Characters first .. first + count - 1. A text that ends before the last
// of them gives everything from `first` on; one that ends before `first`
// gives the whole text.
std::string Utf8Substr(const std::string& text, int first, int count)
{
    if (count <= 0)
        return std::string();
    if (first < 0)
        first = 0;
    std::size_t pos = 0;
    for (int k = 0; k < first; ++k)
    {
        if (pos >= text.size())
            return text;
        Utf8Decode(text, pos);
    }
    if (pos >= text.size())
        return text;
    const std::size_t start = pos;
    for (int k = 0; k < count && pos < text.size(); ++k)
        Utf8Decode(text, pos);
    return text.substr(start, pos - start);
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
    {
        out.push_back(char(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

namespace
{
    using CaseTable = std::unordered_map<uint32_t, uint32_t>;

    CaseTable MakeCaseTable()
    {
        CaseTable t;
        for (uint32_t c = 'A'; c <= 'Z'; ++c)
            t[c] = c + 32;
        // Cyrillic А..Я and Ё
        for (uint32_t c = 0x0410; c <= 0x042F; ++c)
            t[c] = c + 0x20;
        t[0x0401] = 0x0451;
        // Ђ Ј Љ Њ Ћ Џ Є І Ї and Ґ
        for (uint32_t c : {0x0402u, 0x0408u, 0x0409u, 0x040Au, 0x040Bu, 0x040Fu, 0x0404u, 0x0406u, 0x0407u})
            t[c] = c + 0x50;
        t[0x0490] = 0x0491;
        // Latin-1 capitals À..Þ without × and Ñ
        for (uint32_t c = 0x00C0; c <= 0x00DE; ++c)
            if (c != 0x00D7 && c != 0x00D1)
                t[c] = c + 0x20;
        t[0x0178] = 0x00FF; // Ÿ
        t[0x1E9E] = 0x00DF; // capital sharp s
        // Latin Extended-A capitals, each followed by its small letter
        // (İ is followed by the dotless ı).
        for (uint32_t c : {0x0100u, 0x0102u, 0x0104u, 0x0106u, 0x010Cu, 0x010Eu, 0x0110u, 0x0112u, 0x0116u,
                           0x0118u, 0x011Au, 0x011Eu, 0x0122u, 0x012Au, 0x012Eu, 0x0130u, 0x0136u, 0x0139u,
                           0x013Bu, 0x013Du, 0x0141u, 0x0143u, 0x0145u, 0x0147u, 0x014Cu, 0x0150u, 0x0152u,
                           0x0154u, 0x0156u, 0x0158u, 0x015Au, 0x015Eu, 0x0160u, 0x0162u, 0x0164u, 0x016Au,
                           0x016Eu, 0x0170u, 0x0172u, 0x0179u, 0x017Bu, 0x017Du})
            t[c] = c + 1;
        return t;
    }

    // Built once, on first use; the initialisation of a function-local static
    // is safe when several threads get here at once.
    const CaseTable& GetCaseTable()
    {
        static const CaseTable table = MakeCaseTable();
        return table;
    }
}

void BuildCaseTable()
{
    GetCaseTable();
}

std::size_t CaseTableSize()
{
    return GetCaseTable().size();
}

std::string Utf8ToLower(const std::string& text)
{
    const CaseTable& table = GetCaseTable();
    std::string out;
    out.reserve(text.size());
    std::string encoded;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t start = pos;
        const uint32_t cp = Utf8Decode(text, pos);
        const auto it = table.find(cp);
        if (it != table.end())
        {
            // Only the proper encoding of a capital counts; overlong or
            // malformed sequences that decode to one are copied as they are.
            encoded.clear();
            AppendUtf8(encoded, cp);
            if (text.compare(start, pos - start, encoded) == 0)
            {
                AppendUtf8(out, it->second);
                continue;
            }
        }
        out.append(text, start, pos - start);
    }
    return out;
}

bool GetXmlAttribute(const TiXmlElement* element, const std::string& name, std::string& out)
{
    if (!element)
        return false;
    const char* value = element->Attribute(name.c_str());
    if (!value)
        return false;
    out = value;
    return true;
}
