// How much memory the program holds.
#pragma once

#include <cstdint>

namespace Platform {

// The working set of the process in bytes (resident pages of
// /proc/self/statm); 0 when it cannot be read.
std::uint64_t WorkingSetBytes();

} // namespace Platform
