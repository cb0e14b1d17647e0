// How much memory the running program holds.
#pragma once

#include <cstdint>

namespace Platform {

// The process's resident memory (its working set) in bytes; 0 when it cannot
// be read.
uint64_t ProcessWorkingSetBytes();

} // namespace Platform
