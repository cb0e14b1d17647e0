// Small settings files of "key=value" lines under "[section]" headers, read
// and changed one value at a time. Keys before the first header belong to
// the section "". Section and key names compare without regard to case.
#pragma once

#include <string>

namespace Platform {

// The value of `key` in `section`. False when the file cannot be read or
// has no such key. Files over 1 MiB are not read.
bool ReadIniValue(const std::string& path, const std::string& section, const std::string& key, std::string& value);

// Sets `key` in `section` to `value`: an existing line is replaced, a
// missing key is added at the end of its section, a missing section at the
// end of the file. Every other line stays as it was. The folders and the
// file are made when missing; the file is replaced whole (written to a
// synced temporary file first). False, with the reason, when a name or the
// value holds a line break, the file cannot be read, or writing fails.
bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value, std::string& error);

} // namespace Platform
