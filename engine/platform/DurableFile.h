// Writing files so that a crash or a full disk never leaves a half-written
// one in place: the new contents go to a file of their own, reach the disk,
// and only then take the old file's name.
#pragma once

#include <string>

namespace Platform {

// Creates or empties `path`, writes the bytes and flushes them to the disk.
// False with the reason in `error` when any step fails; a file left behind
// then is removed.
bool WriteFileSynced(const std::string& path, const std::string& bytes, std::string& error);

// Gives `from` the name `to` in one step (an existing `to` is replaced) and
// flushes the folder, so the new name survives a crash.
bool ReplaceFile(const std::string& from, const std::string& to, std::string& error);

// Makes `to` hold what `from` holds now, replacing an existing `to` in one
// step: a second name for the same file where the file system allows it,
// otherwise a synced copy.
bool KeepCopy(const std::string& from, const std::string& to, std::string& error);

// Gives `from` (a file or a folder) the first name among `to`, `to`.2,
// `to`.3, ... that nothing has yet, so that nothing kept under one of them
// before is ever replaced, and flushes the folder. `taken` is the name given.
bool MoveToFreeName(const std::string& from, const std::string& to, std::string& taken, std::string& error);

} // namespace Platform
