#include "platform/ProcessMemory.h"

#include <cstdio>
#include <unistd.h>

namespace Platform {

std::uint64_t WorkingSetBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (read != 2)
        return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    return resident * static_cast<std::uint64_t>(pageSize > 0 ? pageSize : 4096);
}

} // namespace Platform
