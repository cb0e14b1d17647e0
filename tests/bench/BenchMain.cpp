// The benchmark program's start: the benchmark is named by the link it was
// started by (bench_NAME) or by the first argument.
#include "BenchMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace hmbench {

namespace {

std::map<std::string, Entry>& Entries()
{
    static std::map<std::string, Entry> entries;
    return entries;
}

} // namespace

Registration::Registration(const char* name, Entry entry)
{
    Entries()[name] = entry;
}

} // namespace hmbench

int main(int argc, char** argv)
{
    const char* slash = std::strrchr(argv[0], '/');
    std::string started = slash ? slash + 1 : argv[0];
    const std::string prefix = "bench_";
    const auto& entries = hmbench::Entries();
    if (started.compare(0, prefix.size(), prefix) == 0) {
        const auto it = entries.find(started.substr(prefix.size()));
        if (it != entries.end())
            return it->second(argc, argv);
    } else if (argc >= 2) {
        const auto it = entries.find(argv[1]);
        if (it != entries.end()) {
            // The benchmark sees its name where a program's name stands.
            const std::string name = prefix + argv[1];
            argv[1] = const_cast<char*>(name.c_str());
            return it->second(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: hm_bench NAME [arguments], or bench_NAME [arguments]; the benchmarks:\n");
    for (const auto& entry : entries)
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}
