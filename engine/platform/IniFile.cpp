/*
 * Looks up or sets one setting in a text file of sections by holding the whole file as a list of
 * lines. Reading and writing share the same loader and line parsers, so both agree on what counts
 * as a header, a key or a comment. Both walk the lines from the top and remember the section they
 * are in. A write edits that list, builds the full text from it and puts it in place through a
 * temporary file. No state is kept between calls, so each one loads the file again.
 */
#include "platform/IniFile.h"

#include "platform/DurableFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace Platform {

namespace {

const std::uintmax_t kMaxIniSize = 1024 * 1024;

// Missing and Unreadable differ for the writer: it starts a new file from Missing but stops at
// Unreadable, so a file it could not load is not replaced by one holding a single entry.
enum class ReadState { Missing, Read, Unreadable };

ReadState ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error)
{
    std::error_code code;
    if (!std::filesystem::exists(path, code))
        return ReadState::Missing;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) {
        error = path + ": " + code.message();
        return ReadState::Unreadable;
    }
    if (size > kMaxIniSize) {
        error = path + " is larger than 1 MiB";
        return ReadState::Unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return ReadState::Unreadable;
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the '\r' of a CRLF ending on the line. A rewrite ends each line with '\n'
        // alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return ReadState::Read;
}

std::string Trim(const std::string& text)
{
    // [begin, end) shrinks from both sides; text of blanks only ends with begin == end and gives
    // "". The casts matter because isspace is undefined for negative char values.
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The section a header line opens; false for other lines.
bool SectionOf(const std::string& line, std::string& section)
{
    const std::string trimmed = Trim(line);
    // The size test comes first: front() needs a character, and size() - 2 below must not wrap.
    // "[]" passes and names the section "".
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    section = Trim(trimmed.substr(1, trimmed.size() - 2));
    return true;
}

// The key and value of a "key=value" line; false for other lines.
bool KeyOf(const std::string& line, std::string& key, std::string& value)
{
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
        return false;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return false;
    key = Trim(trimmed.substr(0, equals));
    value = Trim(trimmed.substr(equals + 1));
    return true;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

// The first match from the top wins, and a section whose header is repeated is searched in each of
// its parts. `value` is left alone when nothing matches.
bool ReadIniValue(const std::string& path, const std::string& section, const std::string& key, std::string& value)
{
    std::vector<std::string> lines;
    std::string error;
    if (ReadLines(path, lines, error) != ReadState::Read)
        return false;
    std::string current;
    for (const std::string& line : lines) {
        std::string name, text;
        if (SectionOf(line, name))
            current = name;
        else if (SameName(current, section) && KeyOf(line, name, text) && SameName(name, key)) {
            value = text;
            return true;
        }
    }
    return false;
}

bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value, std::string& error)
{
    // A key such as "a=b" would be read back as key "a", and a line break would split the entry
    // over two lines.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || Trim(key).empty() ||
        key.find('=') != std::string::npos) {
        error = "a line break or a bad key in the setting " + key;
        return false;
    }
    std::vector<std::string> lines;
    if (ReadLines(path, lines, error) == ReadState::Unreadable)
        return false;

    const std::string entry = key + "=" + value;
    std::string current;
    // The section "" has no header to find, so it counts as seen and its first key can go to the
    // top of the file.
    bool sectionSeen = section.empty();
    std::size_t insertAt = std::string::npos;   // after the section's last key line
    bool done = false;
    if (section.empty())
        insertAt = 0;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, text;
        if (SectionOf(lines[i], name)) {
            current = name;
            if (SameName(current, section)) {
                sectionSeen = true;
                insertAt = i + 1;
            }
        } else if (SameName(current, section) && KeyOf(lines[i], name, text)) {
            // Adding y to "[A]", "x=1", "", "[B]": the header sets 1, x moves it to 2, and y lands
            // before the blank line.
            insertAt = i + 1;
            if (SameName(name, key)) {
                lines[i] = entry;
                done = true;
            }
        }
    }
    if (!done) {
        if (!sectionSeen) {
            if (!lines.empty() && !Trim(lines.back()).empty())
                lines.push_back(std::string());
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            // insertAt is a real index here, since sectionSeen is only true once it has been set.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        }
    }

    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code code;
    if (!folder.empty())
        std::filesystem::create_directories(folder, code);
    const std::string temporary = path + ".tmp";
    if (!WriteFileSynced(temporary, text.str(), error))
        return false;
    if (!ReplaceFile(temporary, path, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Platform
