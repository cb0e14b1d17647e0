// The play statistics of a profile as text: the descriptions in
// "StatInfo.xml" and the statistics files, tables of ';'-separated values
// under a header line of column names, closed by "end". GameInfo records
// the rows; these functions read and write the texts.
#pragma once

#include "base/GameInfo.h"

#include <map>
#include <string>
#include <vector>

namespace Stats {

// Files larger than this are neither read nor replaced.
const std::size_t kMaxStatFileBytes = 64 * 1024 * 1024;

// The column names of a header: the first starts at the header's first
// letter, digit or '_', each runs to the next ';', and the list ends at an
// empty piece or at what follows the last ';' (a final name without its ';'
// still counts, without its line break).
std::vector<std::string> SplitColumns(const std::string& header);

// The values of a row line, in order: the text before the first ';', then
// the text between each ';' and the next. Text after the last ';' is one
// more value when it is not empty. A trailing "\r" is not part of the line.
std::vector<std::string> SplitValues(const std::string& line);

// The whole file of a statistic: its header as it stands, one line per row
// (each column's value, or nothing, followed by ';'; the column
// "CountClick" holds how many rows share this row's "Click" value), then
// "end" without a line break.
std::string FormatStatFile(const GameInfo::Statistic& statistic);

// Appends the rows of a file's text: the first line (the file's header) is
// skipped, and so is a last line without a line break (the "end" marker).
// Value k of a line is stored under column k as text; values beyond the
// columns are dropped.
void ReadStatRows(const std::string& text, const std::vector<std::string>& columns,
                  std::vector<MyDataStore>& rows);

// Reads the descriptions of "StatInfo.xml" text into `statistics`, each
// with its header ("param" and a line break) and its path below the user
// folder ("Log/" + uniqueName + "/" + fileName + typeFile). A name already
// present keeps its entry. Descriptions without one of the four attributes,
// or whose file name or ending holds '/', '\' or "..", are logged and
// skipped; an empty `uniqueName` gives statistics without a path (nothing is
// read or written for them). False, logged, when the text is not a usable
// XML document.
bool ParseStatInfo(const std::string& text, const std::string& uniqueName,
                   std::map<std::string, GameInfo::Statistic>& statistics);

// The profile's "uniqueName" as the name of its statistics folder: the text
// when it is all digits, "0" when it is missing, otherwise empty (logged).
std::string StatFolderName(const MyDataStore& values);

} // namespace Stats
