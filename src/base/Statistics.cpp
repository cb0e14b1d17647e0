/*
 * Keeps play statistics as tables of text rows. An XML text gives each table its columns and file,
 * the file fills the rows, and the rows are later written back as one whole file. Recording goes
 * through ActiveStatistic to the last row of the active player's table and does nothing while the
 * saving flag is off. An empty path marks a statistic that lives in memory only. Load before
 * writing, because WriteStatFiles replaces the file and would drop rows that were not read first.
 */
#include "base/Statistics.h"

#include "core/XmlDepth.h"

#include "core/Convert.h"
#include "core/File.h"
#include "core/Log.h"
#include "platform/DurableFile.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace Stats {

namespace {

const std::size_t kMaxStatInfoBytes = 4 * 1024 * 1024;
const int kMaxStatInfoDepth = 64;

void LogStat(const std::string& text)
{
    appLog.LogError("Statistics: " + text);
}

// The unsigned copy is needed because std::isalnum is undefined for negative values; the bound of
// 128 keeps non-ASCII bytes out whatever the locale.
bool IsNameCharacter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 128 && (std::isalnum(u) || c == '_');
}

void CutLineBreak(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}

// The tested pieces are joined into a path below the statistics folder, so a separator or ".." is
// refused; a single dot, as in ".txt", passes.
bool UnsafeFilePart(const std::string& text)
{
    return text.find_first_of("/\\") != std::string::npos || text.find("..") != std::string::npos ||
           text.find('\0') != std::string::npos;
}

// The text of a content file (a pack member, else the disk file); false
// when it is missing or larger than `limit`.
bool ReadContentFile(const std::string& name, std::size_t limit, std::string& text, std::string& problem)
{
    // A pack member is in memory and replaces `text`; a disk file is appended piece by piece, so
    // `text` must come in empty.
    File file(name);
    if (file.data) {
        if (static_cast<std::size_t>(file.size) > limit) {
            problem = "larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        text.assign(reinterpret_cast<const char*>(file.data), static_cast<std::size_t>(file.size));
        return true;
    }
    if (!file.handle) {
        problem = "not found";
        return false;
    }
    char piece[65536];
    for (;;) {
        const std::size_t got = std::fread(piece, 1, sizeof piece, file.handle);
        if (got == 0)
            break;
        if (text.size() + got > limit) {
            problem = "larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        text.append(piece, got);
    }
    return true;
}

// The disk file's text. Missing: false with an empty problem.
bool ReadDiskFile(const std::string& path, std::size_t limit, std::string& text, std::string& problem)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Leaves `problem` untouched, which is how LoadStatInfo tells a missing file from one that
    // must not be replaced.
    if (!std::filesystem::exists(status))
        return false;
    if (!std::filesystem::is_regular_file(status)) {
        problem = "not a file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > limit) {
        problem = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Leading bytes that cannot start a name are skipped, a byte order mark for example.
// "Click;CountClick;\n" gives Click and CountClick: the remaining "\n" is cut to an empty piece
// and not added.
std::vector<std::string> SplitColumns(const std::string& header)
{
    std::vector<std::string> columns;
    std::size_t start = 0;
    while (start < header.size() && !IsNameCharacter(header[start]))
        ++start;
    while (start < header.size()) {
        const std::size_t end = header.find(';', start);
        std::string piece = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) {
            CutLineBreak(piece);
            if (!piece.empty())
                columns.push_back(piece);
            break;
        }
        if (piece.empty() || piece == "\n")
            break;
        columns.push_back(piece);
        start = end + 1;
    }
    return columns;
}

// "a;;b;" gives "a", "" and "b". The empty value in the middle must stay, since ReadStatRows
// matches values to columns by position.
std::vector<std::string> SplitValues(const std::string& line)
{
    std::vector<std::string> values;
    std::size_t length = line.size();
    if (length > 0 && line[length - 1] == '\r')
        --length;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(';', start);
        if (end == std::string::npos || end >= length) {
            if (start < length)
                values.push_back(line.substr(start, length - start));
            break;
        }
        values.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

// Counts the rows per "Click" value first, then writes the lines: rows with Click a, b, a get
// CountClick 2, 1, 2. The count is worked out anew each time, so a CountClick value stored in a
// row is ignored.
std::string FormatStatFile(const GameInfo::Statistic& statistic)
{
    const std::vector<std::string> columns = SplitColumns(statistic.header);
    bool counted = false;
    for (const std::string& column : columns)
        counted = counted || column == "CountClick";
    std::unordered_map<std::string, int> clicks;
    if (counted)
        for (const MyDataStore& row : statistic.rows)
            ++clicks[row.getString("Click", "")];

    std::string text = statistic.header;
    for (const MyDataStore& row : statistic.rows) {
        for (const std::string& column : columns) {
            if (column == "CountClick")
                text += IntToString(clicks[row.getString("Click", "")]);
            else
                text += row.getString(column, "");
            text += ';';
        }
        text += '\n';
    }
    text += "end";
    return text;
}

// The file's own header line is not compared with `columns`, so reordering or inserting names in
// "param" changes the meaning of files already written. A line with fewer values leaves the later
// columns unset, and an empty line still adds a row.
void ReadStatRows(const std::string& text, const std::vector<std::string>& columns,
                  std::vector<MyDataStore>& rows)
{
    std::size_t start = text.find('\n');
    if (start == std::string::npos)
        return;
    ++start;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;   // the "end" line, or a line cut short
        const std::vector<std::string> values = SplitValues(text.substr(start, end - start));
        MyDataStore row;
        for (std::size_t k = 0; k < values.size() && k < columns.size(); ++k)
            row.setString(columns[k], values[k]);
        rows.push_back(std::move(row));
        start = end + 1;
    }
}

bool ParseStatInfo(const std::string& text, const std::string& uniqueName,
                   std::map<std::string, GameInfo::Statistic>& statistics)
{
    // Measured before parsing because TinyXML descends into nested elements by recursion, and deep
    // nesting could use up the stack.
    if (XmlNestingDepth(text) > kMaxStatInfoDepth) {
        LogStat("StatInfo.xml is nested deeper than " + std::to_string(kMaxStatInfoDepth) + " elements");
        return false;
    }
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (doc.Error() || !doc.RootElement()) {
        LogStat(std::string("StatInfo.xml is not well-formed (") + doc.ErrorDesc() + ")");
        return false;
    }
    for (const TiXmlElement* element = doc.RootElement()->FirstChildElement("StatInFile"); element;
         element = element->NextSiblingElement("StatInFile")) {
        const char* name = element->Attribute("nameStat");
        const char* param = element->Attribute("param");
        const char* fileName = element->Attribute("fileName");
        const char* typeFile = element->Attribute("typeFile");
        if (!name || !param || !fileName || !typeFile) {
            LogStat("StatInFile " + std::string(name ? name : "") +
                    " lacks nameStat, param, fileName or typeFile; skipped");
            continue;
        }
        if (UnsafeFilePart(fileName) || UnsafeFilePart(typeFile)) {
            LogStat("StatInFile " + std::string(name) + ": the file name " + fileName + typeFile +
                    " names another folder; skipped");
            continue;
        }
        // The first description of a name wins, which also keeps the rows and path of an entry
        // that was there before the call.
        if (statistics.count(name))
            continue;
        GameInfo::Statistic& statistic = statistics[name];
        statistic.header = std::string(param) + "\n";
        if (!uniqueName.empty())
            statistic.path = "Log/" + uniqueName + "/" + fileName + typeFile;
    }
    return true;
}

// The result becomes one folder name in a path, so only digits pass: "1204" is returned as it is,
// while "12a" or a text of more than 18 digits gives an empty name.
std::string StatFolderName(const MyDataStore& values)
{
    const std::string unique = values.getString("uniqueName", "0");
    bool digits = !unique.empty() && unique.size() <= 18;
    for (char c : unique)
        digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        LogStat("the profile's uniqueName \"" + unique + "\" is not a number; its statistics are not kept in files");
        return std::string();
    }
    return unique;
}

} // namespace Stats

// ---- the profile's side ------------------------------------------------------------------

void GameInfo::PlayerInfo::LoadStatInfo(const std::string& name)
{
    std::string text, problem;
    if (!Stats::ReadContentFile("StatInfo.xml", Stats::kMaxStatInfoBytes, text, problem)) {
        appLog.LogError("Statistics: StatInfo.xml " + problem + "; profile " + name + " has no statistics");
        return;
    }
    // A failed parse adds nothing, so its result is not tested. Load a profile once: ReadStatRows
    // appends, and a second pass over the same entries would double their rows.
    Stats::ParseStatInfo(text, Stats::StatFolderName(values), statistics);
    for (auto& item : statistics) {
        Statistic& statistic = item.second;
        if (statistic.path.empty())
            continue;
        const std::string path = userFolder + statistic.path;
        std::string fileText;
        // A missing file does not set `problem`; a text left from an earlier entry would make it
        // look unreadable and clear its path.
        problem.clear();
        if (!Stats::ReadDiskFile(path, Stats::kMaxStatFileBytes, fileText, problem)) {
            if (!problem.empty()) {
                // Kept as it is: a file we cannot read is never replaced.
                appLog.LogError("Statistics: " + path + " is " + problem + "; it is neither read nor written");
                statistic.path.clear();
            }
            continue;
        }
        Stats::ReadStatRows(fileText, Stats::SplitColumns(statistic.header), statistic.rows);
    }
}

// The text goes to a ".tmp" file beside the target and then takes its place, so a failed write
// leaves the previous file as it was. A failure is logged and the loop goes on with the next
// statistic.
void GameInfo::PlayerInfo::WriteStatFiles() const
{
    for (const auto& item : statistics) {
        const Statistic& statistic = item.second;
        if (statistic.path.empty())
            continue;
        const std::string path = userFolder + statistic.path;
        const std::string temporary = path + ".tmp";
        const std::string text = Stats::FormatStatFile(statistic);
        std::string error;
        bool written = Platform::WriteFileSynced(temporary, text, error);
        // The folder may not exist yet, so it is created and the write tried once more; a failure
        // to create it shows up in that second attempt.
        if (!written) {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
            written = Platform::WriteFileSynced(temporary, text, error);
        }
        if (!written || !Platform::ReplaceFile(temporary, path, error)) {
            appLog.LogError("Statistics: " + item.first + " not written: " + error);
            std::remove(temporary.c_str());
        }
    }
}

// ---- recording ----------------------------------------------------------------------------

bool GameInfo::StatisticsOn()
{
    return getGlobalBool("IsSaveStat", false);
}

// Null while recording is off. Otherwise an unknown name is added as an empty statistic, even by
// the reading calls below; it has no path, so WriteStatFiles passes over it.
GameInfo::Statistic* GameInfo::ActiveStatistic(const std::string& name)
{
    if (!StatisticsOn())
        return nullptr;
    return &GetActivePlayer().statistics[name];
}

void GameInfo::NewStatRow(const std::string& statistic)
{
    if (Statistic* s = ActiveStatistic(statistic))
        s->rows.emplace_back();
}

// Writes to the last row, so call NewStatRow first to begin a new record; when there is no row
// yet, the first is made here.
void GameInfo::SetStatValue(const std::string& statistic, const std::string& column, const std::string& value)
{
    Statistic* s = ActiveStatistic(statistic);
    if (!s)
        return;
    if (s->rows.empty())
        s->rows.emplace_back();
    s->rows.back().setString(column, value);
}

// Null is stored as empty text, since building a std::string from a null pointer is undefined.
void GameInfo::SetStatValue(const std::string& statistic, const std::string& column, const char* value)
{
    SetStatValue(statistic, column, std::string(value ? value : ""));
}

void GameInfo::SetStatValue(const std::string& statistic, const std::string& column, float value)
{
    SetStatValue(statistic, column, ToString(value));
}

void GameInfo::SetStatValue(const std::string& statistic, const std::string& column, int value)
{
    SetStatValue(statistic, column, IntToString(value));
}

// Looks at the last row only. "-1" stands for no row or no value in that column; while recording
// is off the answer is an empty text.
std::string GameInfo::GetStatValue(const std::string& statistic, const std::string& column)
{
    Statistic* s = ActiveStatistic(statistic);
    if (!s)
        return std::string();
    if (s->rows.empty() || !s->rows.back().hasValue(column))
        return "-1";
    return s->rows.back().getString(column, "-1");
}

// False also while recording is off, so false does not prove that rows exist.
bool GameInfo::IsStatEmpty(const std::string& statistic)
{
    Statistic* s = ActiveStatistic(statistic);
    return s && s->rows.empty();
}
