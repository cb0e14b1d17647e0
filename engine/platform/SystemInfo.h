// Facts about the machine for the log's system-information block.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// The kernel release (uname), e.g. "6.1.0-18-amd64"; empty when unknown.
std::string OsRelease();

// Total and free physical memory in KiB; false when it cannot be read.
bool PhysicalMemoryKiB(uint64_t& total, uint64_t& free);

// The folder for per-user data: $XDG_DATA_HOME, else ~/.local/share (no
// trailing slash).
std::string DataHomeFolder();

// The folder for per-user settings: $XDG_CONFIG_HOME, else ~/.config (no
// trailing slash).
std::string ConfigHomeFolder();

} // namespace Platform
