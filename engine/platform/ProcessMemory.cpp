/*
 * Multiplies the resident page count that the kernel reports in /proc/self/statm by the page size.
 */
#include "platform/ProcessMemory.h"

#include <cstdio>
#include <unistd.h>

namespace Platform {

uint64_t ProcessWorkingSetBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &total, &resident);
    std::fclose(file);
    const long page = sysconf(_SC_PAGESIZE);
    if (read != 2 || page <= 0)
        return 0;
    // With 4096-byte pages, 2560 resident pages give 10485760 bytes.
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(page);
}

} // namespace Platform
